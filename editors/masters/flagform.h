// TEditFlagForm: the system function flags (101), the ESF data selection
// table (102), report security (103) and program security (104). Every
// record is one byte of yes/no bits; the flags and their bit texts come
// from the model's ".PAD" section, so the window knows nothing of their
// meaning. Its search runs over those texts (FindNext, FindPrevius).
#pragma once

#include "app/core/masterrecord.h"
#include "editors/frame/editorframe.h"

#include <map>

class QListWidget;

namespace editors {

struct FlagFormClass {
    const char* ClassName = "";
    int Record = 0;
    const char* Section = "";
    TextRef Title;
    int HelpContext = 0;
};
const std::vector<FlagFormClass>& FlagFormClasses();

class TEditFlagForm : public EditorFrame {
    Q_OBJECT
public:
    TEditFlagForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry, const FlagFormClass& c);
    static job::EditorBase* Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);

    const std::vector<std::string>& FlagTextList() const { return flagTextList_; }
    int FlagNumber(int row) const;
    std::vector<RecordKey> RecordsOfRow(int row) const override;
    void SysFlagClickCheck();
    bool FindNext(const QString& text, bool matchCase) override;
    bool FindPrevius(const QString& text, bool matchCase) override;
    void WriteModData() override;

protected:
    void DispControl() override;
    void GridControl() override;
    void SetCaption() override;
    void SetData(const QString& fileName) override;
    void SetDataToGrid(const orvik::TPresetDat& data, int row) override;
    void DataRead() override;
    void ShowRow(int row) override;
    void WriteRecords(std::vector<ModRecord>& out) override;

private:
    bool find(const QString& text, bool matchCase, bool forward);
    bool systemFlags() const { return class_.Record == 101 || class_.Record == 102; }

    FlagFormClass class_;
    std::vector<std::string> flagTextList_;
    std::map<int, std::string> read_;  // the EDF's values by flag number
    orvik::FlagTexts shown_;
    QListWidget* sysFlag_ = nullptr;
};

}  // namespace editors
