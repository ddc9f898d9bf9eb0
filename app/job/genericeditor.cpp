/*
 * Filters a job file's lines by record code and shows the matches in a grid: the constructor sets
 * up the grid with its heading alone, and EditorOpened later reads the file and fills it.
 */
#include "app/job/genericeditor.h"

#include "app/core/edffile.h"
#include "app/core/presetline.h"
#include "common/codepage.h"
#include "controls/stringgridex.h"

#include <QFile>
#include <QVBoxLayout>

#include <algorithm>

namespace job {

std::vector<std::string> ReadRecordLines(const QString& edfPath, const std::vector<int>& codes)
{
    // Declared outside the try, so lines matched before a failure are still returned.
    std::vector<std::string> out;
    try {
        orvik::EdfLines lines(QFile::encodeName(edfPath).toStdString());
        for (std::string_view line : lines) {
            int code = orvik::ParsePresetLine(line).FileCode;
            // Copied into a string of its own, because the view must not be relied on once `lines`
            // is destroyed.
            if (std::find(codes.begin(), codes.end(), code) != codes.end())
                out.emplace_back(line);
        }
    } catch (const std::exception&) {
        // An unreadable job shows an empty list; the window stays usable.
    }
    return out;
}

GenericRecordForm::GenericRecordForm(EditorHost& host, const EditorClass& cls, TActionA* entry)
    : EditorBase(host, cls, entry), grid_(new controls::TStringGridEx(this))
{
    grid_->setObjectName(QStringLiteral("DataGrid"));
    grid_->setColCount(1);
    grid_->setRowCount(2);
    grid_->setFixedCols(0);
    grid_->setFixedRows(1);
    grid_->setOptions(controls::DefaultGridOptions | controls::goColSizing | controls::goThumbTracking);
    grid_->setCells(0, 0, ClassName());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);
    resize(480, 320);
}

QAbstractItemView* GenericRecordForm::DataGrid() const { return grid_; }

// Counted apart from the grid's rows, since an empty list still has a blank row; 0 until
// EditorOpened has run.
int GenericRecordForm::RecordCount() const { return records_; }

void GenericRecordForm::EditorOpened()
{
    const std::vector<std::string> lines = ReadRecordLines(EdfFile(), Class().codes);
    records_ = int(lines.size());
    // One heading row plus at least one data row: 0 records give 2 rows, 5 give 6.
    grid_->setRowCount(std::max(records_, 1) + 1);
    for (int i = 0; i < records_; ++i)
        grid_->setCellBytes(0, i + 1, lines[std::size_t(i)]);
    grid_->AutoSizeColumns();
}

EditorBase* GenericRecordForm::Create(EditorHost& host, const EditorClass& cls, TActionA* entry)
{
    return new GenericRecordForm(host, cls, entry);
}

}  // namespace job
