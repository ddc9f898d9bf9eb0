// The record window that stands in for an editor class not built yet: it
// carries the class name it stands for, lists the entry's record lines
// read-only and holds no edits.
#pragma once

#include "app/job/editorbase.h"

class QListView;
class QStringListModel;

namespace job {

class GenericRecordForm : public EditorBase {
    Q_OBJECT
public:
    GenericRecordForm(EditorHost& host, const EditorClass& cls, TActionA* entry);
    void WriteModData() override {}
    QAbstractItemView* DataGrid() const override;
    void EditorOpened() override;
    int RecordCount() const;

    static EditorBase* Create(EditorHost& host, const EditorClass& cls, TActionA* entry);

private:
    QListView* view_;
    QStringListModel* model_;
};

// The record lines of an EDF whose code is one of codes, as bytes.
std::vector<std::string> ReadRecordLines(const QString& edfPath, const std::vector<int>& codes);

}  // namespace job
