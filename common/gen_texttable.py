#!/usr/bin/env python3
"""Turns the tab-separated built-in text files of one binary into a C++ table.

Each line: section<TAB>form<TAB>item<TAB>text, numbers in decimal, the text as
bytes in windows-1252 (everything after the third TAB). Lines starting with '#'
and blank lines are skipped. In the text, \\t \\n \\r \\\\ and \\xHH are escapes;
any other backslash stands for itself.
"""
import sys


def fail(where, message):
    sys.stderr.write(f"{where}: error: {message}\n")
    sys.exit(1)


def looks_like_utf8(data):
    """True when data decodes as UTF-8 with a non-ASCII character (a file saved as UTF-8)."""
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        return False
    return any(ord(ch) > 0x7F for ch in text)


def unescape(text, where):
    out = bytearray()
    i = 0
    while i < len(text):
        c = text[i]
        if c == 0x5C and i + 1 < len(text):
            n = text[i + 1]
            simple = {0x74: 0x09, 0x6E: 0x0A, 0x72: 0x0D, 0x5C: 0x5C}
            if n in simple:
                out.append(simple[n])
                i += 2
                continue
            if n == 0x78 and i + 3 < len(text):
                try:
                    out.append(int(text[i + 2:i + 4].decode("ascii"), 16))
                    i += 4
                    continue
                except ValueError:
                    fail(where, "bad \\x escape")
        out.append(c)
        i += 1
    if 0 in out:
        fail(where, "a text may not hold the byte 0")
    return bytes(out)


def c_literal(data):
    parts = []
    for b in data:
        if b in (0x22, 0x5C):
            parts.append("\\" + chr(b))
        elif b == 0x3F:
            parts.append("\\?")  # no trigraphs
        elif 0x20 <= b < 0x7F:
            parts.append(chr(b))
        else:
            parts.append(f"\\{b:03o}")
    return '"' + "".join(parts) + '"'


def parse_number(field, where, low, high):
    try:
        value = int(field.decode("ascii"), 10)
    except (UnicodeDecodeError, ValueError):
        fail(where, f"not a decimal number: {field!r}")
    if not low <= value <= high:
        fail(where, f"number out of range: {value}")
    return value


def main():
    args = sys.argv[1:]
    if len(args) < 2 or args[0] != "--output":
        sys.stderr.write("usage: gen_texttable.py --output FILE.cpp [FILE.tsv ...]\n")
        return 2
    output, sources = args[1], args[2:]
    table = {}
    for path in sources:
        with open(path, "rb") as f:
            data = f.read()
        for number, raw in enumerate(data.splitlines(), 1):
            where = f"{path}:{number}"
            if not raw.strip() or raw.startswith(b"#"):
                continue
            fields = raw.split(b"\t", 3)
            if len(fields) != 4:
                fail(where, "expected section<TAB>form<TAB>item<TAB>text")
            key = (parse_number(fields[0], where, 0, 65535),
                   parse_number(fields[1], where, -2**31, 2**31 - 1),
                   parse_number(fields[2], where, -2**31, 2**31 - 1))
            if looks_like_utf8(fields[3]):
                fail(where, "the text looks like UTF-8; the file must be windows-1252")
            text = unescape(fields[3], where)
            if key in table:
                if table[key][0] == text:
                    continue  # the same text given twice does no harm
                fail(where, f"key {key[0]}/{key[1]}/{key[2]} already has another text at {table[key][1]}")
            table[key] = (text, where)

    lines = ["// Generated from the built-in text files; do not edit.",
             '#include "common/texttable.h"', "", "namespace {", ""]
    if table:
        lines.append("const common::BuiltInText kTexts[] = {")
        for key in sorted(table):
            lines.append(f"    {{{key[0]}, {key[1]}, {key[2]}, {c_literal(table[key][0])}}},")
        lines.append("};")
        lines.append("const common::BuiltInTable kTable{kTexts, sizeof kTexts / sizeof kTexts[0]};")
    else:
        lines.append("const common::BuiltInTable kTable{};")
    lines += ["",
              "struct Registrar {",
              "    Registrar() { common::RegisterBuiltInTexts(kTable); }",
              "};",
              "const Registrar registrar;", "", "}  // namespace", ""]
    text = "\n".join(lines)
    try:
        with open(output, "r", encoding="latin-1") as f:
            if f.read() == text:
                return 0
    except OSError:
        pass
    with open(output, "w", encoding="latin-1", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
