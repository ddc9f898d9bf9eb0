// The spreadsheet import: the first worksheet of a .csv, .xlsx or .xls file read
// through ReadSheet, as the column matching dialog reads it (every column, then
// chosen columns and a row limit). Input: one byte for the file type ('c' .csv,
// 'x' .xlsx, anything else .xls), then the file. A read gives a status or a
// table; a failed read leaves the table empty and says why; chosen columns and
// a row limit give at most that many columns and rows.
#include "fuzzcommon.h"

#include "common/sheet/sheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size == 0)
        return 0;
    const char kind = char(bytes[0]);
    const char *name = kind == 'c' ? "in.csv" : kind == 'x' ? "in.xlsx" : "in.xls";
    const std::string file = fuzz::path(name);
    fuzz::write(file, std::string_view(reinterpret_cast<const char *>(bytes) + 1, size - 1));
    const QString path = QFile::decodeName(QByteArray::fromStdString(file));

    sheet::SheetTable all;
    const sheet::SheetStatus status = sheet::ReadSheet(path, sheet::ReadRequest(), all);
    if (!status.ok()) {
        fuzz::check(all.rowCount() == 0, "a failed read leaves the table empty");
        fuzz::check(!status.text.empty(), "a failed read says why");
    } else {
        for (int r = 0; r < all.rowCount(); ++r)
            for (int c = 0; c < all.columnCount(); ++c)
                (void)all.cell(r, c);
    }

    sheet::ReadRequest some;
    some.columns = {2, 0};
    some.maxRows = 3;
    sheet::SheetTable chosen;
    const sheet::SheetStatus second = sheet::ReadSheet(path, some, chosen);
    // A read of the first rows may stop before a damaged part further on.
    fuzz::check(second.error == status.error || (status.error == sheet::SheetError::Damaged && second.ok()),
                "the same file gives the same status");
    if (second.ok()) {
        fuzz::check(chosen.rowCount() <= 3, "the row limit holds");
        fuzz::check(chosen.columnCount() <= 2, "only the chosen columns are kept");
    }
    fuzz::clear();
    return 0;
}
