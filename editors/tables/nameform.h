// TEditNameForm: the grid editor of the register's text tables (messages,
// names, logos, category names, cooking instructions ...), one text per
// record, and of the four tables with record formats of their own: user
// name and password (422), screen-saver message (424), clerk iButton or
// bar-code numbers (425) and hourly report time zones (708).
//
// Every class of the family is one row of NameTableClasses(); they share this
// window. Rows keep the record numbers of the lines they were read from and
// each cell is written under its own line's number.
#pragma once

#include "editors/frame/editorframe.h"

#include <map>
#include <string>
#include <vector>

class QLabel;
class QToolButton;

namespace controls { class TEcrNameEdit; }

namespace editors {

struct NameTableClass {
    const char* ClassName = "";
    int Record = 0;
    const char* Template = "";
    int Index = 0;
    int HelpContext = 0;
    TextRef Title;
};
// The family: class, record, template action, index, help context, title.
const std::vector<NameTableClass>& NameTableClasses();

class TEditNameForm : public EditorFrame {
    Q_OBJECT
public:
    enum class Kind { Ordinary, KanjiPair, UserName, ScreenMessage, Barcode, TimeZone };

    TEditNameForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry,
                  const NameTableClass& table);
    // The factory of every class of NameTableClasses().
    static job::EditorBase* Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);

    Kind TableKind() const { return kind_; }
    bool HexMode() const { return hexMode_; }
    // Data columns of the grid (column 0 is the number).
    int DataColumns() const;
    // The column NameEdt edits (1 or 2).
    int EditCol() const { return editCol_; }
    // The alignment kept for a row while the window is open (0: none).
    int RowAlignment(int row) const;

    void LefBtnClick();
    void CenBtnClick();
    void RgtBtnClick();
    void DbBtnClick();

protected:
    void DispControl() override;
    void GridControl() override;
    void SetCaption() override;
    void SetDataToGrid(const orvik::TPresetDat& data, int row) override;
    void DataRead() override;
    void ShowRow(int row) override;
    void WriteRecords(std::vector<ModRecord>& out) override;
    void ReadingAnew() override;
    // A kanji model's row shows two records, its two data cells.
    std::vector<RecordKey> RecordsOfRow(int row) const override;

public:
    void WriteModData() override;

private:
    // What the grid does not show of a row, kept by its column-0 text.
    struct RowSide {
        int RecNo[2] = {0, 0};   // the lines' numbers of the data cells
        int Align = 0;           // 1 left, 2 centre, 3 right
        std::string Password;    // 422: the cell shows a mask
        std::string Original;    // 425: the data as read
        bool Changed = false;    // 425: typed into since reading
        bool FromLine = false;   // 425: read from a line
        // The bytes of a data cell as read, kept when the character table
        // does not give them back (codes shown as "?").
        std::string Read[2];
        bool Kept[2] = {false, false};
        // A data cell typed into (or aligned) since reading: saved padded
        // with blanks to the record's width.
        bool Typed[2] = {false, false};
    };
    RowSide& side(int row);
    // A kanji pair row's two record numbers.
    std::pair<int, int> pairRecords(int row) const;
    const RowSide* findSide(int row) const;
    std::string cellText(int col, int row) const;  // the real text (422 passwords unmasked)
    // A name cell's record bytes: as read while the cell shows what they show.
    std::string nameBytes(int col, int row) const;
    // The cell's text in register codes (the bytes read when it still shows them).
    std::string storedBytes(int col, int row) const;
    void keepRead(int row, int side, std::string_view data);
    void setCellText(int col, int row, const std::string& text);
    void nameChanged();
    void name2Changed();
    void markTyped(int col);  // the current row's data cell of col
    void alignGridText(int mode);
    void gridClicked(int oldRow);
    void padHexRow(int row);
    void replaceLists();
    int recordBytes() const;
    int fieldBytes(int col) const;   // the register bytes of the column's field
    char timeSeparator() const { return timeSep_; }

    NameTableClass table_;
    Kind kind_ = Kind::Ordinary;
    bool hexMode_ = false;
    char timeSep_ = ':';
    bool twoTimes_ = false;
    int pendingPair_ = 0;  // kanji pair: the row whose second cell the next line fills
    int editCol_ = 1;
    std::map<std::string, RowSide> sides_;

    QLabel* nameLb_ = nullptr;
    controls::TEcrNameEdit* nameEdt_ = nullptr;
    QLabel* name2Lb_ = nullptr;
    controls::TEcrNameEdit* name2Edt_ = nullptr;
    QToolButton* lefBtn_ = nullptr;
    QToolButton* cenBtn_ = nullptr;
    QToolButton* rgtBtn_ = nullptr;
    QToolButton* dbBtn_ = nullptr;
};

}  // namespace editors
