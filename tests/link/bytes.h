// Readable byte strings for link tests: "<SOH>R-N<STX>X01<CR><ETX>" and "<x7F>".
#pragma once

#include <QByteArray>
#include <QString>

#include <cstring>

namespace linktest {

// Plain characters are copied, and a name in angle brackets becomes one byte. Each "<" needs its
// ">", and an unknown name that does not start with x adds nothing.
inline QByteArray B(const char *text)
{
    static const struct {
        const char *name;
        char value;
    } names[] = {{"SOH", 0x01}, {"STX", 0x02}, {"ETX", 0x03}, {"EOT", 0x04}, {"ENQ", 0x05}, {"ACK", 0x06},
                 {"LF", 0x0A},  {"CR", 0x0D},  {"DLE", 0x10}, {"NAK", 0x15}, {"ETB", 0x17}};
    QByteArray out;
    for (const char *p = text; *p;) {
        if (*p == '<') {
            const char *end = std::strchr(p, '>');
            // For "<SOH>" end lies 4 past p, so the name is the 3 characters between the brackets.
            const QByteArray name(p + 1, int(end - p - 1));
            bool found = false;
            for (const auto &n : names)
                if (name == n.name) {
                    out.append(n.value);
                    found = true;
                }
            // "x7F" loses its x, and "7F" read in base 16 gives byte 127.
            if (!found && name.startsWith('x'))
                out.append(char(name.mid(1).toInt(nullptr, 16)));
            p = end + 1;
        } else {
            out.append(*p++);
        }
    }
    return out;
}

// XOR of all bytes (the large-register check character).
inline char XorAll(const QByteArray &bytes)
{
    char x = 0;
    for (char c : bytes)
        x ^= c;
    return x;
}

// The readable form of bytes, for failure messages.
inline std::string Show(const QByteArray &bytes)
{
    std::string out;
    // Taken as unsigned, a byte from 0x80 up prints as two digits, such as <x80>, instead of a
    // sign-extended number.
    for (unsigned char c : bytes) {
        if (c >= 32 && c < 127)
            out += char(c);
        else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "<x%02X>", c);
            out += buf;
        }
    }
    return out;
}

} // namespace linktest
