/*
 * Two grid windows in which the cells are read-only and the current row is edited through boxes
 * beside the grid. Both follow the same path: SetDataToGrid splits a record into cells, ShowRow
 * copies the current row into the boxes, and a change in a box goes back into the cell and marks
 * the window modified. The Updating mark keeps changes made by the code from being taken for
 * edits. The cheque window also treats its last record apart, as the dot spacing, and writes all
 * its records itself; the media window supplies the data of one row at a time through RowData.
 */
#include "editors/tables/linkforms.h"

#include "app/core/jobtables.h"
#include "app/core/settingcodec.h"
#include "common/codepage.h"
#include "common/services.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace editors {

namespace {

void stripedGrid(controls::TStringGridEx* g, int columns)
{
    g->ResetColumns();
    g->setColCount(columns);
    g->setGridStyle(controls::gsStriped);
    g->setStripeColor(QColor(0xFF, 0xFF, 0xC0));
    g->setSortOps(controls::soBoth);
}

void column(controls::TStringGridEx* g, int col, const QString& heading, controls::TAlignment a)
{
    g->setCells(col, 0, heading);
    // Cells are closed to typing, so a value can only get in through the boxes, where its range or
    // its list is checked.
    if (controls::TGridColumn* c = g->GridColumns()[col]) {
        c->setAlignment(a);
        c->setCanEdit(false);
    }
}

}  // namespace

// ---- cheque layout -------------------------------------------------------------

TEditChequeForm::TEditChequeForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
    : EditorFrame(host, cls, entry, [] {
          // The lambda runs at once, because the frame needs its settings before any member of
          // this class exists.
          FrameSettings s;
          s.RecordCode = 702;
          s.Title = {0, 0, 0, "Cheque Printing Format"};
          s.HelpContext = 23;
          s.Font = FontScope::Grid;
          s.NumberLabel = {0, 0, 0, "Item#-"};
          return s;
      }())
{
}

job::EditorBase* TEditChequeForm::Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
{
    return new TEditChequeForm(host, cls, entry);
}

void TEditChequeForm::DispControl()
{
    SetPanelFloor(179);
    auto* form = new QVBoxLayout(EditPane());
    auto edit = [&](const char* name, const char* caption, double max) {
        auto* e = new controls::TVornNumericEdit(EditPane());
        e->setObjectName(QString::fromLatin1(name));
        e->setDecimals(0);
        // Two digits still allow values beyond each maximum, such as 47 for a column limit of 46,
        // hence the clamping.
        e->setMaxLength(2);
        e->setMinValue(0);
        e->setMaxValue(max);
        // An entry outside the range becomes the maximum: as it is typed
        // (below), and when the edit is left.
        e->OnInvalidEntry = [e, max] { e->setValue(max); };
        auto* label = new QLabel(QString::fromLatin1(caption), EditPane());
        label->setBuddy(e);
        form->addWidget(label);
        form->addWidget(e);
        return e;
    };
    lineEdt_ = edit("LineEdt", "&Line", 20);
    columnEdt_ = edit("ColumnEdt", "&Column", 46);
    dotSpcEdt_ = edit("DotSpcEdt", "&Dot Space", 20);
    // OnChange and OnValidChange share one handler, so the cell follows whichever of the two the
    // edit raises. The column numbers 1 and 2 are those set up in GridControl.
    lineEdt_->OnChange = [this] { cellEdited(1, lineEdt_); };
    lineEdt_->OnValidChange = lineEdt_->OnChange;
    columnEdt_->OnChange = [this] { cellEdited(2, columnEdt_); };
    columnEdt_->OnValidChange = columnEdt_->OnChange;
    dotSpcEdt_->OnChange = [this] {
        if (Updating())
            return;
        // Set before the clamp, since setting the value may raise OnChange again; the nested call
        // then returns at the test above.
        UpdatingScope scope(*this);
        clampToMax(dotSpcEdt_);
        MarkModified();
    };
    dotSpcEdt_->OnValidChange = dotSpcEdt_->OnChange;
    form->addStretch(1);
}

void TEditChequeForm::GridControl()
{
    controls::TStringGridEx* g = Grid();
    stripedGrid(g, 3);
    column(g, 0, QStringLiteral("Item"), controls::taCenter);
    column(g, 1, QStringLiteral("Line"), controls::taRightJustify);
    column(g, 2, QStringLiteral("Column"), controls::taRightJustify);
}

void TEditChequeForm::SetData(const QString& fileName)
{
    // The frame first reads every line into the grid, the dot spacing included; only afterwards is
    // it known which line was the last.
    EditorFrame::SetData(fileName);
    // The last line read is the dot spacing, not an item.
    const int last = DataRowCount();
    if (last < 1) {
        // No line at all: nothing to show and nothing to write to.
        for (QWidget* w : {static_cast<QWidget*>(lineEdt_), static_cast<QWidget*>(columnEdt_),
                           static_cast<QWidget*>(dotSpcEdt_)})
            w->setEnabled(false);
        return;
    }
    // Record number and text must be taken before the row is dropped below. A number other than 0
    // is also what lets WriteRecords and BoxedRecords work.
    dotRecNo_ = RowRecordNo(last);
    dotSpcEdt_->setText(Grid()->Cells(1, last));
    // The row count includes the heading row 0. With 5 lines read, rows 0 to 5 exist; a count of 5
    // leaves rows 0 to 4, so row 5 with the dot spacing goes and 4 items stay.
    Grid()->setRowCount(last);
}

void TEditChequeForm::SetDataToGrid(const orvik::TPresetDat& data, int row)
{
    const orvik::ChequeHalves h = orvik::SplitCheque(data.Data);
    // Both lengths are kept for writing, where the two halves are joined again. Each line
    // overwrites them, so those of the last line read apply to all records.
    firstLength_ = h.FirstLength;
    secondLength_ = h.SecondLength;
    Grid()->Store().SetCell(1, row, h.First);
    Grid()->Store().SetCell(2, row, h.Second);
}

void TEditChequeForm::ShowRow(int row)
{
    // Row 0 is the heading and an empty grid has no item row; in both cases the boxes keep their
    // text.
    if (row < 1 || row > DataRowCount())
        return;
    lineEdt_->setText(Grid()->Cells(1, row));
    columnEdt_->setText(Grid()->Cells(2, row));
}

void TEditChequeForm::cellEdited(int col, controls::TVornNumericEdit* edit)
{
    // ShowRow also sets these edits, and text shown for a row must not count as a change to it.
    if (Updating() || CurRow() < 1 || CurRow() > DataRowCount())
        return;
    UpdatingScope scope(*this);
    // Clamped before the copy, so the cell gets the corrected number: 25 typed as the line arrives
    // in the cell as 20.
    clampToMax(edit);
    Grid()->setCells(col, CurRow(), edit->text());
    MarkModified();
}

void TEditChequeForm::clampToMax(controls::TVornNumericEdit* edit)
{
    // No path to the record (Send, a save, closing) carries a value beyond the range.
    if (edit->ValueValid() && edit->Value() > edit->MaxValue())
        edit->setValue(edit->MaxValue());
}

std::vector<RecordKey> TEditChequeForm::BoxedRecords() const
{
    // 0 means that no dot spacing was read, so there is no record to report.
    if (dotRecNo_ == 0)
        return {};
    return {{RecordCode(), dotRecNo_}};
}

void TEditChequeForm::WriteRecords(std::vector<ModRecord>& out)
{
    // Without a dot spacing record there were no lines at all, so there are no items to write
    // either.
    if (dotRecNo_ == 0)
        return;
    for (int row = 1; row <= DataRowCount(); ++row)
        out.push_back({RowRecordNo(row), orvik::ChequeData(Grid()->CellBytes(1, row), firstLength_,
                                                           Grid()->CellBytes(2, row), secondLength_)});
    // The dot spacing is no longer a grid row, so it is added from its box under the record number
    // saved in SetData. It uses only the first half; the second is written as "0".
    out.push_back({dotRecNo_, orvik::ChequeData(common::EncodeText(dotSpcEdt_->text()), firstLength_, "0",
                                                secondLength_)});
}

// ---- media links ---------------------------------------------------------------

TEditMediaLinkForm::TEditMediaLinkForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
    : EditorFrame(host, cls, entry, [] {
          FrameSettings s;
          s.RecordCode = 212;
          s.Title = {10, 215, 1, "Preset Tender Key Link To Media"};
          s.HelpContext = 0;
          s.Parser = LayoutParser::Plain;
          s.Font = FontScope::TitleLabels;
          s.NumberLabel = {10, 215, 2, "Number-"};
          return s;
      }())
{
}

job::EditorBase* TEditMediaLinkForm::Create(job::EditorHost& host, const job::EditorClass& cls,
                                            job::TActionA* entry)
{
    return new TEditMediaLinkForm(host, cls, entry);
}

void TEditMediaLinkForm::DispControl()
{
    // Cleared first, because the loop only ever turns it on: one H field in the layout is enough
    // to make the numbers hexadecimal.
    hex_ = false;
    for (const orvik::ParaField& f : ExParList())
        hex_ = hex_ || f.Letter == 'H';
    // RowData passes this on as the record size; it is 0 when there is no layout record.
    bytes_ = ParaDat() ? ParaDat()->RecBytes : 0;
    SetPanelFloor(179);
    auto* l = new QVBoxLayout(EditPane());
    nameLb_ = new QLabel(EditPane());
    nameLb_->setObjectName(QStringLiteral("NameLb"));
    mediaLstCb_ = new QComboBox(EditPane());
    mediaLstCb_->setObjectName(QStringLiteral("MediaLstCb"));
    mediaLstCb_->setEditable(false);
    mediaLstCb_->setMaxVisibleItems(16);
    nameLb_->setBuddy(mediaLstCb_);
    l->addWidget(nameLb_);
    l->addWidget(mediaLstCb_);
    l->addStretch(1);
    loadNames();
    connect(mediaLstCb_, &QComboBox::activated, this, [this] { MediaLstCbChange(); });
}

void TEditMediaLinkForm::loadNames()
{
    // A list not made yet leaves the box as it is instead of emptying it.
    const orvik::NamedList& list = orvik::jobTables().Lists.MediaNameList;
    if (!list.made)
        return;
    const int index = mediaLstCb_->currentIndex();
    UpdatingScope scope(*this);
    mediaLstCb_->clear();
    for (const std::string& n : list.items)
        mediaLstCb_->addItem(common::DecodeText(n));
    // The choice is kept by position, since the position is the number stored in the cell. If
    // position 5 was chosen and only 4 names remain, nothing is selected.
    mediaLstCb_->setCurrentIndex(index < mediaLstCb_->count() ? index : -1);
}

void TEditMediaLinkForm::GridControl()
{
    controls::TStringGridEx* g = Grid();
    stripedGrid(g, 2);
    column(g, 0, Text({10, 215, 4, "No."}), controls::taCenter);
    column(g, 1, Text({10, 215, 5, "Media"}), controls::taRightJustify);
}

void TEditMediaLinkForm::SetCaption() { nameLb_->setText(Text({10, 215, 3, "&Media"})); }

void TEditMediaLinkForm::SetDataToGrid(const orvik::TPresetDat& data, int row)
{
    Grid()->Store().SetCell(1, row, orvik::MediaLinkText(data.Data, hex_));
}

void TEditMediaLinkForm::ShowRow(int row)
{
    if (row < 1 || row > DataRowCount())
        return;
    // The cell holds the position in the name list, counted from 0, so 3 shows the fourth name.
    // Text that is no decimal number is shown as position 0; the cell itself is not touched.
    const std::optional<int> n = common::DecimalValue(Grid()->CellBytes(1, row), false);
    const int index = n ? *n : 0;
    // A number without an item keeps its cell and shows no name.
    if (index >= 0 && index < mediaLstCb_->count()) {
        mediaLstCb_->setCurrentIndex(index);
        TilNameLb()->setText(mediaLstCb_->itemText(index));
    } else {
        mediaLstCb_->setCurrentIndex(-1);
        TilNameLb()->setText(QString());
    }
}

void TEditMediaLinkForm::MediaLstCbChange()
{
    if (Updating() || CurRow() < 1 || CurRow() > DataRowCount() || mediaLstCb_->currentIndex() < 0)
        return;
    UpdatingScope scope(*this);
    // Writes the position, not the name. It is always decimal here, whatever hex_ says;
    // MediaLinkData gets hex_ when the row is turned into record data.
    Grid()->setCells(1, CurRow(), QString::number(mediaLstCb_->currentIndex()));
    TilNameLb()->setText(mediaLstCb_->currentText());
    MarkModified();
}

void TEditMediaLinkForm::FormActivate()
{
    // The names may have changed while another window was in front. The pointer is tested because
    // activation can come before DispControl has made the box.
    if (mediaLstCb_ && mediaLstCb_->isVisible())
        loadNames();
}

std::string TEditMediaLinkForm::RowData(int row) const
{
    return orvik::MediaLinkData(Grid()->CellBytes(1, row), hex_, bytes_, common::SystemDecimalSeparator());
}

}  // namespace editors
