#include "app/job/genericeditor.h"

#include "app/core/edffile.h"
#include "app/core/presetline.h"
#include "common/codepage.h"

#include <QFile>
#include <QListView>
#include <QStringListModel>
#include <QVBoxLayout>

#include <algorithm>

namespace job {

std::vector<std::string> ReadRecordLines(const QString& edfPath, const std::vector<int>& codes)
{
    std::vector<std::string> out;
    try {
        orvik::EdfLines lines(QFile::encodeName(edfPath).toStdString());
        for (std::string_view line : lines) {
            int code = orvik::ParsePresetLine(line).FileCode;
            if (std::find(codes.begin(), codes.end(), code) != codes.end())
                out.emplace_back(line);
        }
    } catch (const std::exception&) {
        // An unreadable job shows an empty list; the window stays usable.
    }
    return out;
}

GenericRecordForm::GenericRecordForm(EditorHost& host, const EditorClass& cls, TActionA* entry)
    : EditorBase(host, cls, entry), view_(new QListView(this)), model_(new QStringListModel(this))
{
    view_->setObjectName(QStringLiteral("DataGrid"));
    view_->setModel(model_);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setUniformItemSizes(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    resize(480, 320);
}

QAbstractItemView* GenericRecordForm::DataGrid() const { return view_; }

int GenericRecordForm::RecordCount() const { return model_->rowCount(); }

void GenericRecordForm::EditorOpened()
{
    QStringList rows;
    for (const std::string& line : ReadRecordLines(EdfFile(), Class().codes))
        rows << common::DecodeText(line);
    model_->setStringList(rows);
}

EditorBase* GenericRecordForm::Create(EditorHost& host, const EditorClass& cls, TActionA* entry)
{
    return new GenericRecordForm(host, cls, entry);
}

}  // namespace job
