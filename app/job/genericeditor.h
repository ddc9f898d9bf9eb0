// The record window that stands in for an editor class not built yet: it
// carries the class name it stands for, lists the entry's record lines
// read-only in a one-column grid (printed, previewed and searched like any
// editor's grid) and holds no edits.
#pragma once

#include "app/job/editorbase.h"

namespace controls { class TStringGridEx; }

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
    controls::TStringGridEx* grid_;
    int records_ = 0;
};

// The record lines of an EDF whose code is one of codes, as bytes.
std::vector<std::string> ReadRecordLines(const QString& edfPath, const std::vector<int>& codes);

}  // namespace job
