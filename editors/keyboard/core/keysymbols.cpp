// Key symbols: the default corner symbols of the key tables, the character
// keys of records 210 and 211, and the symbol text and font of every register
// code kept in the job's register character table file (.ecm).
#include "editors/keyboard/core/keyboardjob.h"

#include "common/filelayer.h"

#include <QFile>
#include <QFileInfo>

#include <charconv>
#include <cstdio>

namespace keyboard {

namespace {

QString qpath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// The whole text must be hex digits: an empty text, trailing characters such as in "4G", or a
// value above 0x7FFFFFFF gives def instead.
int hexOr(std::string_view text, int def)
{
    unsigned v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 16);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size() && v <= 0x7FFFFFFF ? int(v) : def;
}

std::string hex2(unsigned v)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X", v & 0xFF);
    return buf;
}

}  // namespace

// ---- default symbols and character keys ------------------------------------------------

void KeyboardJob::LoadKeyPre()
{
    // Clearing comes first so that slots nothing sets afterwards read as empty instead of keeping
    // symbols from an earlier load.
    Sheet.fillSymbols(kEmptySymbol);
    const SheetSetup setup = family_->setup(kind_, KeyboardType);
    SetKySy(setup.symbolTable);
    if (familyId() != FamilyId::Kelv)
        SetKySy(setup.editingKeyTable.empty() ? setup.symbolTable : setup.editingKeyTable);
}

// Each line of the character key table ties a record number to a sheet position. Record n is read
// from entry n - 1 of both lists, 210 into slot 3 and 211 into slot 4. A record without a line
// leaves its slot as it was, while a line that is not valid hex makes the slot empty (255).
void KeyboardJob::LoadKeyChar()
{
    if (!family_->characterKeys())
        return;
    std::vector<std::string> lines;
    LoadKeyTable(family_->setup(kind_, KeyboardType).characterKeyTable, lines);
    for (const std::string& text : lines) {
        const CharacterKeyLine line = ParseCharacterKeyLine(text);
        TKeyCell* cell = Sheet.cell(line.col, line.row);
        if (line.record < 1 || !cell)
            continue;
        const std::size_t i = std::size_t(line.record - 1);
        if (Records.Rec210List.Loaded && Records.Rec210List.has(i))
            cell->symbol(3) = std::uint8_t(hexOr(Records.Rec210List.lines[i], 255));
        if (Records.Rec211List.Loaded && Records.Rec211List.has(i))
            cell->symbol(4) = std::uint8_t(hexOr(Records.Rec211List.lines[i], 255));
    }
}

// The reverse of LoadKeyChar, walking the same table so that both agree on which cell belongs to
// which record. Only records that already have a line are rewritten; a symbol set on a key without
// one is not stored. Values come out as two hex digits, so 10 becomes 0A and an empty slot FF.
void KeyboardJob::SaveKeyChar()
{
    if (!family_->characterKeys())
        return;
    std::vector<std::string> lines;
    LoadKeyTable(family_->setup(kind_, KeyboardType).characterKeyTable, lines);
    for (const std::string& text : lines) {
        const CharacterKeyLine line = ParseCharacterKeyLine(text);
        const TKeyCell* cell = Sheet.cell(line.col, line.row);
        if (line.record < 1 || !cell)
            continue;
        const std::size_t i = std::size_t(line.record - 1);
        if (Records.Rec210List.Loaded && Records.Rec210List.has(i))
            Records.Rec210List.lines[i] = hex2(cell->symbol(3));
        if (Records.Rec211List.Loaded && Records.Rec211List.has(i))
            Records.Rec211List.lines[i] = hex2(cell->symbol(4));
    }
}

// ---- symbol data and the .ecm file ---------------------------------------------------------

void SymbolData::setText(int code, std::string_view text)
{
    if (valid(code))
        texts_[std::size_t(code - 1)] = std::string(text);
}

void SymbolData::setFont(int code, std::string_view font)
{
    if (valid(code))
        fonts_[std::size_t(code - 1)] = std::string(font);
}

void SymbolData::setDefaults(const Family& family)
{
    const SymbolTable table = family.symbolTable();
    const int last = family.lastDefaultSymbolCode();
    for (int code = 1; code <= kCodes; ++code) {
        if (code <= last) {
            setText(code, GetAsciiCharData(table, code));
            setFont(code, GetAsciiCharFont(table, code));
            continue;
        }
        // Above the last default code the text comes from the character table, whose first byte
        // stands for code 32: code 133 reads entry 101. Bytes below 32 give an empty text.
        const unsigned char ch = code - 32 < int(table_.size()) ? (unsigned char)table_[std::size_t(code - 32)] : 0;
        setText(code, ch >= 32 ? std::string {' ', char(ch), ' '} : std::string());
        setFont(code, "Times New Roman");
    }
}

// Fills the character table first, because setDefaults() reads it when the file supplies no
// complete set of symbols.
void SymbolData::load(const std::string& ecmPath, const std::string& jobCharTable, const Family& family)
{
    table_ = jobCharTable;
    table_.resize(kTableSize, '\0');
    std::string bytes;
    const bool exists = !ecmPath.empty() && common::ReadFileBytes(qpath(ecmPath), bytes);
    // Equal lengths on both sides keep table_ at kTableSize; a shorter file replaces just the
    // leading bytes and the job's table supplies the rest.
    if (exists)
        table_.replace(0, std::min(bytes.size(), kTableSize), bytes, 0, std::min(bytes.size(), kTableSize));
    bool read = false;
    if (exists && bytes.size() > kTableSize) {
        // Entries are collected in local lists and taken over only when all kCodes were read, so a
        // truncated file leads to defaults throughout, not a mix.
        std::vector<std::string> texts, fonts;
        std::size_t at = kTableSize;
        for (int code = 1; code <= kCodes; ++code) {
            if (at + 3 > bytes.size())
                break;
            // An entry is three header bytes, then text and font name. A 3-byte text with a
            // 15-byte font has the header 18, 3, 15 and takes 21 bytes; the first byte is not
            // checked here.
            const std::size_t symLen = (unsigned char)bytes[at + 1], fontLen = (unsigned char)bytes[at + 2];
            if (at + 3 + symLen + fontLen > bytes.size())
                break;
            texts.push_back(bytes.substr(at + 3, symLen));
            fonts.push_back(bytes.substr(at + 3 + symLen, fontLen));
            at += 3 + symLen + fontLen;
        }
        if (int(texts.size()) == kCodes) {
            texts_ = std::move(texts);
            fonts_ = std::move(fonts);
            read = true;
        }
    }
    if (!read)
        setDefaults(family);
}

std::string SymbolData::fileBytes(const std::string& tablePart) const
{
    std::string out = tablePart;
    out.resize(kTableSize, '\0');
    for (int code = 1; code <= kCodes; ++code) {
        // Both lengths must fit in one byte, hence the cut to 255. Their sum may not, so it wraps:
        // 255 + 15 is stored as 14.
        const std::string sym = text(code).substr(0, 255), font = this->font(code).substr(0, 255);
        out += char((sym.size() + font.size()) % 256);
        out += char(sym.size());
        out += char(font.size());
        out += sym;
        out += font;
    }
    return out;
}

bool SymbolData::write(const std::string& ecmPath, std::string* error) const
{
    std::string existing;
    // A table part already on disk is carried over unchanged, so only symbols and fonts are
    // replaced in such a file. table_ is used when the file cannot be read or is shorter than the
    // table.
    const bool full = common::ReadFileBytes(qpath(ecmPath), existing) && existing.size() >= kTableSize;
    const std::string tablePart = full ? existing.substr(0, kTableSize) : table_;
    QString reason;
    if (common::ReplaceFileAtomic(qpath(ecmPath), fileBytes(tablePart), common::kModeShared, &reason))
        return true;
    if (error)
        *error = reason.toLocal8Bit().toStdString();
    return false;
}

}  // namespace keyboard
