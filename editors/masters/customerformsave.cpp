// The customer file editor: deleting, inactive customers and saving.
#include "editors/masters/customerform.h"

#include "app/core/corefiles.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/masterrecord.h"
#include "app/core/merge.h"
#include "app/core/recordcompose.h"
#include "app/formtext.h"
#include "app/helpsystem.h"
#include "common/codepage.h"
#include "common/filelayer.h"
#include "controls/labelbuddies.h"
#include "common/services.h"
#include "common/ui/dialogservice.h"
#include "common/ui/errorbox.h"
#include "controls/ecrnameedit.h"
#include "controls/stringgridex.h"
#include "editors/frame/sheetexchange.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace editors {

using common::ui::DialogService;

// ---- deleting and inactive customers --------------------------------------------------------

void TEditCustomerFileForm::DelBtnClick()
{
    if (Empty() || !Grid()->isEnabled())
        return;
    if (custFileType_ == 1)
        type1Delete();
    else
        type0Delete();
    SetDelBtnCondition();
}

void TEditCustomerFileForm::type0Delete()
{
    const int row = CurRow();
    if (row < 1 || row > DataRowCount())
        return;
    const std::string number = plan_.Column('R') >= 0 ? Grid()->CellBytes(plan_.Column('R'), row) : std::string();
    QString text = Text({10, 902, 7, "Do you delete ? ["}) + common::DecodeText(number);
    if (plan_.Column('N') >= 0)
        text += QStringLiteral(" : ") + common::DecodeText(Grid()->CellBytes(plan_.Column('N'), row));
    text += Text({10, 902, 8, "]"});
    if (DialogService::question(this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    Grid()->Store().RemoveRows(row, 1);
    Grid()->Changed();
    deleted_.push_back(number);
    rebuildNumberIndex();
    if (Empty()) {
        showEmptyState(true);
        ShowRow(0);
        return;
    }
    focusRow(std::min(row, DataRowCount()));
}

void TEditCustomerFileForm::type1Delete()
{
    const QString text = Text({10, 902, 5, "Do you delete all inactivated customers?"}) + QStringLiteral("\n\n") +
                         Text({10, 901, 114, "<<< Attention! >>>"}) + QStringLiteral("\n") +
                         Text({10, 901, 115,
                               "   In order to delete customers completely, take Z1-73, Z2-74 and Z2-86 reports."});
    if (DialogService::question(this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    controls::GridStore& store = Grid()->Store();
    std::vector<std::string> removed;
    for (int r = DataRowCount(); r >= 1; --r) {
        if (plan_.StatusCol >= 0 && customer::Inactive(store.Cell(plan_.StatusCol, r), inactiveMask_)) {
            removed.push_back(CvtSendData(r));
            store.RemoveRows(r, 1);
        }
    }
    deleted_.insert(deleted_.end(), removed.rbegin(), removed.rend());
    Grid()->Changed();
    rebuildNumberIndex();
    if (Empty()) {
        showEmptyState(true);
        ShowRow(0);
        return;
    }
    focusRow(std::min(CurRow(), DataRowCount()));
}

void TEditCustomerFileForm::focusRow(int row)
{
    // The grid's current cell follows, on a shown column, so the next
    // Delete takes the row the pane shows.
    Grid()->FocusCell(std::max(Grid()->Col(), 1), row);
    DispUpdateEditValue();
    SetDataEdt(row);
}

void TEditCustomerFileForm::InABtnClick()
{
    if (custFileType_ != 1 || Empty() || plan_.StatusCol < 0)
        return;
    const int row = CurRow();
    if (row < 1 || row > DataRowCount())
        return;
    Grid()->setCellBytes(plan_.StatusCol, row,
                         customer::ToggleInactive(Grid()->CellBytes(plan_.StatusCol, row), inactiveMask_));
    SetEditStatus(row);
    Grid()->viewport()->update();
    SetDelBtnCondition();
}

int TEditCustomerFileForm::CountInActiveDate() const
{
    if (plan_.StatusCol < 0)
        return 0;
    int n = 0;
    for (int r = 1; r <= DataRowCount(); ++r)
        n += customer::Inactive(Grid()->Store().Cell(plan_.StatusCol, r), inactiveMask_) ? 1 : 0;
    return n;
}

void TEditCustomerFileForm::SetDelBtnCondition()
{
    if (custFileType_ == 1)
        delBtn_->setEnabled(!Empty() && CountInActiveDate() > 0);
    else
        delBtn_->setEnabled(!Empty());
}

// ---- saving ----------------------------------------------------------------------------------

std::string TEditCustomerFileForm::CvtSendData(int row) const
{
    std::vector<std::string> cells(std::size_t(plan_.ColumnCount));
    for (int c = 1; c < plan_.ColumnCount; ++c)
        cells[std::size_t(c)] = Grid()->CellBytes(c, row);
    std::vector<std::string> raw;
    std::vector<bool> present;
    customer::UnpackRaw(rowRaw(row), plan_.Items.size(), raw, present);
    return customer::WriteLine(plan_, cells, raw, present, form_);
}

bool TEditCustomerFileForm::HasChanges() const
{
    if (!deleted_.empty())
        return true;
    for (int r = 1; r <= DataRowCount(); ++r)
        if (Grid()->Store().Cell(0, r) == "1")
            return true;
    return false;
}

void TEditCustomerFileForm::keepMadeLines()
{
    made_.clear();
    for (int r = 1; r <= DataRowCount(); ++r) {
        std::string line = CvtSendData(r);
        std::string key = orvik::RecordKeyOf(line);
        made_[std::move(key)] = std::move(line);
    }
}

void TEditCustomerFileForm::ShowJobAsItStands()
{
    // Marked rows and deletions are the user's: they are saved over the job as it stands then.
    if (HasChanges())
        return;
    EditorFrame::ShowJobAsItStands();
}

void TEditCustomerFileForm::writeChangedRows(bool withDeletions)
{
    common::LineWriter writer;
    if (withDeletions) {
        std::vector<std::string> numbers = deleted_;
        std::sort(numbers.begin(), numbers.end());
        for (const std::string& n : numbers)
            writer.writeLine(std::to_string(customer::kRecordCode) + ":V" + orvik::PcToEcrText(n));
    }
    // The marked customers: only the fields their user changed, over the job's records as they stand.
    std::vector<int> rows;
    std::vector<orvik::RecordEdit> edits;
    for (int r = 1; r <= DataRowCount(); ++r)
        if (Grid()->Store().Cell(0, r) == "1") {
            std::string mine = CvtSendData(r);
            const auto made = made_.find(orvik::RecordKeyOf(mine));
            edits.push_back({made == made_.end() ? std::string() : made->second, std::move(mine)});
            rows.push_back(r);
        }
    for (const std::string& line : orvik::ComposeEdits(orvik::corefiles::bytesPath(EdfFile()),
                                                       orvik::corefiles::bytesPath(ModFile()), edits))
        writer.writeLine(line);
    if (!writer.data().empty()) {
        QString error;
        if (!common::AppendFileBytes(ModFile(), writer.data(), common::kModeShared, &error))
            throw std::runtime_error(error.toLocal8Bit().toStdString());
    }
    for (int r : rows)
        Grid()->Store().SetCell(0, r, "0");
    for (orvik::RecordEdit& e : edits) {
        std::string key = orvik::RecordKeyOf(e.mine);
        made_[std::move(key)] = std::move(e.mine);
    }
    if (withDeletions)
        deleted_.clear();
    Grid()->Changed();
}

void TEditCustomerFileForm::type1Save()
{
    if (deleted_.empty())
        return;
    std::vector<std::string> lines = deleted_;
    std::sort(lines.begin(), lines.end());
    const QString folder = QFileInfo(EdfFile()).absolutePath();
    QString error;
    const QString mod = common::MakeTempFile(folder, &error);
    const QString send = mod.isEmpty() ? QString() : common::MakeTempFile(folder, &error);
    struct Cleanup {
        QString a, b;
        ~Cleanup()
        {
            if (!a.isEmpty())
                QFile::remove(a);
            if (!b.isEmpty())
                QFile::remove(b);
        }
    } cleanup{mod, send};
    if (mod.isEmpty() || send.isEmpty())
        throw std::runtime_error(error.toLocal8Bit().toStdString());
    common::LineWriter deletions;
    for (const std::string& l : lines)
        deletions.writeLine(std::to_string(customer::kRecordCode) + ":V" +
                            common::GetCodeField(std::string_view(l).substr(l.find(':') + 1)));
    if (!common::AppendFileBytes(mod, deletions.data(), common::kModeShared, &error))
        throw std::runtime_error(error.toLocal8Bit().toStdString());
    // The customers leave the EDF first; only then do their records go to
    // the send file, so a failed merge keeps them for the next save.
    const int rc = orvik::MergeModIntoJob(orvik::corefiles::bytesPath(EdfFile()), orvik::corefiles::bytesPath(mod),
                                          orvik::corefiles::bytesPath(send), orvik::jobState().ModelCode);
    if (rc != 0)
        throw std::runtime_error(common::ErrorCodeText(rc));
    common::LineWriter records;
    for (const std::string& l : lines)
        records.writeLine(l);
    if (!common::AppendFileBytes(SedFile(), records.data(), common::kModeShared, &error))
        throw std::runtime_error(error.toLocal8Bit().toStdString());
    deleted_.clear();
}

void TEditCustomerFileForm::WriteModData()
{
    if (custFileType_ == 1) {
        type1Save();
        writeChangedRows(false);
    } else {
        writeChangedRows(true);
    }
    noteJobNumbers();
    rebuildNumberIndex();
    if (!Empty())
        SetDataEdt(std::min(std::max(CurRow(), 1), DataRowCount()));
}

}  // namespace editors
