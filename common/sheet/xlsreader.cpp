// The first worksheet of an .xls workbook through libfreexl.
#include "common/sheet/sheetsink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <freexl.h>

#include <cstring>
#include <tuple>
#include <vector>

namespace sheet::detail {

namespace {

class XlsHandle {
public:
    ~XlsHandle()
    {
        if (handle)
            freexl_close(handle);
    }
    const void* handle = nullptr;
};

SheetStatus openFailure(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return Failure(SheetError::Missing);
    case FREEXL_INVALID_CFBF_HEADER:
        return Failure(SheetError::Foreign);
    case FREEXL_INSUFFICIENT_MEMORY:
        return Failure(SheetError::Damaged, "out of memory");
    default:
        return Failure(SheetError::Damaged);
    }
}

// Whether the workbook stream begins with a FILEPASS record: a workbook saved
// with a password (XOR obfuscation or RC4 encryption). The stream starts on a
// sector boundary of the compound file with the globals' BOF record, and
// FILEPASS, when there, is the record right after it.
bool hasFilePass(const QByteArray& head)
{
    static const char bof[] = "\x09\x08\x10\x00\x00\x06\x05\x00";
    for (qsizetype at = 512; at + 24 <= head.size(); at += 512)
        if (std::memcmp(head.constData() + at, bof, 8) == 0) {
            const auto* next = reinterpret_cast<const unsigned char*>(head.constData() + at + 20);
            return next[0] == 0x2F && next[1] == 0x00;
        }
    return false;
}

}  // namespace

SheetStatus ReadXls(const QString& path, CellSink& sink)
{
    {
        // Only a compound file can be an .xls workbook.
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly))
            return Failure(SheetError::Missing);
        const QByteArray head = probe.read(1 << 20);
        if (!head.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
            return Failure(SheetError::Foreign);
        if (hasFilePass(head))
            return Failure(SheetError::Protected);
    }
    if (XlsWorkbookUnsound(path))
        return Failure(SheetError::Damaged);
    // The library is given the sheets' sizes as far as their cells reach, not
    // the larger ones a file may claim: it sets up every cell of the size. (A
    // copy that cannot be written leaves the library the file as it is.)
    QTemporaryFile fitted(QDir::tempPath() + QStringLiteral("/orvik-sheet-XXXXXX.xls"));
    QString opened = path;
    if (const QByteArray bytes = XlsFittedToCells(path);
        !bytes.isEmpty() && fitted.open() && fitted.write(bytes) == bytes.size() && fitted.flush())
        opened = fitted.fileName();
    XlsHandle xls;
    const int openResult = freexl_open(QFile::encodeName(opened).constData(), &xls.handle);
    if (openResult != FREEXL_OK)
        return openFailure(openResult);
    unsigned int info = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return Failure(SheetError::Protected);
    unsigned int sheets = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        return Failure(SheetError::Damaged, "no worksheet");
    if (freexl_select_active_worksheet(xls.handle, 0) != FREEXL_OK)
        return Failure(SheetError::Damaged, "no worksheet");
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(xls.handle, &rows, &columns) != FREEXL_OK)
        return Failure(SheetError::Damaged);
    // freexl gives formula cells as empty: their stored results come from the
    // file itself (within the sheet's dimensions, which count formula cells too).
    // The sheet's records also tell which rows and columns hold cells: only
    // those are visited, whatever size the sheet claims.
    const char* sheetName = nullptr;
    XlsCells cells;
    if (freexl_get_worksheet_name(xls.handle, 0, &sheetName) == FREEXL_OK && sheetName)
        cells = ReadXlsCells(path, sheetName);
    const std::map<std::pair<int, int>, FormulaResult>& formulas = cells.formulas;
    // The rows to visit with their columns: those of the records, or (a workbook
    // older than BIFF8) every row and column of the claimed size.
    std::vector<std::tuple<unsigned int, unsigned short, unsigned short>> spans;
    if (cells.found) {
        for (const auto& [row, span] : cells.rows)
            if (unsigned(row) < rows && span.first < columns)
                spans.emplace_back(unsigned(row), span.first, std::min<int>(span.second + 1, columns));
    } else {
        for (unsigned int r = 0; r < rows; ++r)
            spans.emplace_back(r, 0, columns);
    }

    for (const auto& [r, from, to] : spans) {
        if (!sink.wantRow(int(r)))
            break;
        for (unsigned short c = from; c < to; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(xls.handle, r, c, &value) != FREEXL_OK)
                return Failure(SheetError::Damaged);
            const bool want = sink.wantColumn(c);
            std::string text;
            char marks = 0;
            if (value.type == FREEXL_CELL_NULL) {
                const auto formula = formulas.find({int(r), int(c)});
                if (formula == formulas.end())
                    continue;
                if (formula->second.number) {
                    text = formula->second.text;
                    marks = SheetTable::NumberCell;
                } else {
                    bool lost = false;
                    text = want ? FromUtf8(formula->second.text, &lost) : formula->second.text;
                    marks = lost ? SheetTable::LostCharacters : 0;
                }
            }
            switch (value.type) {
            case FREEXL_CELL_NULL:
                break;
            case FREEXL_CELL_INT:
                text = std::to_string(value.value.int_value);
                marks = SheetTable::NumberCell;
                break;
            case FREEXL_CELL_DOUBLE:
                text = NumberText(value.value.double_value);
                marks = SheetTable::NumberCell;
                break;
            default:  // strings, dates and times as freexl gives them (UTF-8)
                if (value.value.text_value) {
                    bool lost = false;
                    text = want ? FromUtf8(value.value.text_value, &lost) : std::string(value.value.text_value);
                    marks = lost ? SheetTable::LostCharacters : 0;
                }
                break;
            }
            // A text that lost every character still tells the reader so.
            if (text.empty() && !(marks & SheetTable::LostCharacters))
                continue;
            const bool fine = want ? sink.cell(int(r), c, text, marks) : sink.present(int(r), c);
            if (!fine)
                return Failure(SheetError::Damaged);
        }
    }
    return {};
}

}  // namespace sheet::detail
