/*
 * Holds the steps that sheet imports and exports share: choosing the file, reading its heading
 * row, pairing its columns with targets in a dialog, showing progress and reporting what was left
 * out. Each step hands its result back to the caller, which decides the order. What outlasts a
 * call is the one matcher of ColumnMatcher and, in the job state, the progress bar and the dialog
 * folders.
 */
#include "editors/frame/sheetexchange.h"

#include "app/core/codepagenote.h"
#include "app/core/corefiles.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/dialogs/plulistform.h"
#include "app/helpsystem.h"
#include "common/codepage.h"
#include "common/ui/dialogservice.h"
#include "controls/stringgridex.h"
#include "editors/frame/editorframe.h"


#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>

#include <algorithm>
#include <memory>

namespace editors {

using common::ui::DialogService;

// Only whether each argument is above zero matters, not its size. With neither above zero the
// general register sentence stands, followed by the kanji note if there is one; otherwise the
// character set's sentence comes first, then the code page's with its notes.
QString LostCharactersNotice(int codePage, int charSet)
{
    const QString registerLacks =
        Text({10, 240, 13, "Characters the register's character set cannot hold were left out of the imported texts."});
    if (codePage <= 0 && charSet <= 0) {
        QString text = registerLacks;
        if (const QString note = orvik::KanjiCodePageNote(); !note.isEmpty())
            text += QStringLiteral(" ") + note;
        return text;
    }
    QStringList parts;
    if (charSet > 0)
        parts << (orvik::JobHoldsKanjiOfItsTable()
                      ? Text({10, 240, 26, "Characters the job's kanji table lacks were left out of the imported texts: "
                                           "the register holds only the kanji of the job's table, shown and extended "
                                           "in Options > Kanji Character Map."})
                      : registerLacks);
    if (codePage > 0) {
        parts << Text({10, 240, 28, "Characters the program's code page (%1) cannot hold were left out of the imported "
                                    "texts."})
                     .arg(common::CodePage());
        for (const QString& note : {orvik::KanjiCodePageNote(), orvik::SingleByteJobCodePageNote()})
            if (!note.isEmpty())
                parts << note;
    }
    return parts.join(QLatin1Char(' '));
}

// Empty heading cells are skipped, but each entry keeps its real column: the cells "A", "" and "C"
// give columns 0 and 2. A table without rows gives an empty list.
std::vector<SheetHeading> SheetHeadings(const sheet::SheetTable& firstRow)
{
    std::vector<SheetHeading> out;
    if (firstRow.rowCount() == 0)
        return out;
    for (int c = 0; c < firstRow.columnCount(); ++c) {
        const std::string_view text = firstRow.cell(0, c);
        if (!text.empty())
            out.push_back({std::string(text), c});
    }
    return out;
}

BarProgress::BarProgress() = default;

// The bar goes back to 0 only if a step was reported, so an object that was never called leaves
// the bar alone.
BarProgress::~BarProgress()
{
    if (started_)
        orvik::jobState().Progress.position(0);
}

// May be called for every row: the bar moves only when a hundredth of the total has passed since
// the last step shown, when 50 ms have passed, or at the end. With a total of 1000, a step shown
// at 20 sets the next one to 30. The first call also sets the range.
void BarProgress::operator()(std::size_t done, std::size_t total)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!started_) {
        // Capped at 2^30, as the position is below, so that the cast to int cannot overflow.
        orvik::jobState().Progress.range(0, int(std::min<std::size_t>(total, 1u << 30)));
        started_ = true;
    }
    // The end is always shown, however soon it follows the last step shown.
    if (done >= next_ || done >= total || now - shown_ >= 50) {
        orvik::jobState().Progress.position(int(std::min<std::size_t>(done, 1u << 30)));
        next_ = done + std::max<std::size_t>(1, total / 100);
        shown_ = now;
    }
}

// One matcher for the whole run of the program, made at the first call; every caller shares it, so
// what one changes in it the next one finds.
ImportMatcher& ColumnMatcher()
{
    static ImportMatcher matcher;
    return matcher;
}

// Each pair returned is an index into targets, then an index into sources. A cancelled dialog
// gives nullopt, while an accepted one without a usable pair gives an empty list, so callers can
// tell the two apart.
std::optional<std::vector<ColumnPair>> RunColumnMatchingDialog(QWidget* parent, const std::vector<std::string>& sources,
                                                               const std::vector<std::string>& targets, int mode,
                                                               const QString& caption)
{
    std::unique_ptr<orvik::TEditPluListForm> dlg;
    if (mode == 3) {
        // The dialog offers the headings from the second on: the code column's
        // heading (left out of sources) goes first.
        std::vector<std::string> headings{std::string()};
        headings.insert(headings.end(), sources.begin(), sources.end());
        dlg.reset(orvik::TEditPluListForm::CreatePluImportMap(parent, headings));
    } else {
        dlg.reset(orvik::TEditPluListForm::CreateImportMap(parent, targets, sources));
    }
    const int rows = std::max(dlg->PluDataGrid()->RowCount(), dlg->TitleGrid()->RowCount());
    // 20 pixels a row and 100 besides, at least 600, but never taller than the
    // screen: the lists scroll.
    dlg->PlaceOnScreen(std::max(20 * rows + 100, 600));
    dlg->setWindowTitle(caption);
    dlg->exec();
    const bool accepted = dlg->Accepted();
    // The pairs are copied out here because the dialog is destroyed below, before they are used.
    const std::vector<orvik::PluColumnMatch::Pair> chosen = accepted ? dlg->Pairs() : std::vector<orvik::PluColumnMatch::Pair>();
    // The import's work follows at once: the dialog leaves the screen first,
    // so that the window under it, its status bar's progress included, is
    // shown again while the rows are read.
    dlg.reset();
    QGuiApplication::sync();
    // Repaints are let through, but keys and clicks wait, so the user cannot start another action
    // between the dialog and the import.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!accepted)
        return std::nullopt;
    std::vector<ColumnPair> out;
    for (const orvik::PluColumnMatch::Pair& p : chosen) {
        const auto t = std::find(targets.begin(), targets.end(), p.Code);
        // Mode 3 numbers the sources from 0 in the list given (the code heading
        // first), mode 4 from 1.
        const int source = p.Source - 1;
        // A Source of 1 is sources[0] in both modes. In mode 3 the blank first heading has number
        // 0, becomes -1 here and is dropped, as is a pair whose code is not among the targets.
        if (t == targets.end() || source < 0 || source >= int(sources.size()))
            continue;
        out.push_back({int(t - targets.begin()), source});
    }
    return out;
}

// A cancelled dialog returns an empty name and leaves the folder remembered under the key as it
// was.
QString ChooseImportFile(QWidget* parent, const char* key)
{
    const orvik::JobState& st = orvik::jobState();
    const QString start = QString::fromLocal8Bit(st.JobDialogFolder("OpenDialog", key));
    const QString filter = QStringLiteral("Excel File(*.xlsx;*.xls)|*.xlsx;*.xls|CSV File(*.csv)|*.csv");
    const QString name = DialogService::openFileName(parent, QString(), start, DialogService::dialogFilter(filter));
    if (!name.isEmpty())
        st.StoreDialogFolder("OpenDialog", key, orvik::corefiles::bytesPath(name));
    return name;
}

QString ChooseExportFile(QWidget* parent, const char* key)
{
    const orvik::JobState& st = orvik::jobState();
    const QString start = QString::fromLocal8Bit(st.JobDialogFolder("SaveDialog", key));
    QString name = DialogService::saveFileName(parent, QString(), start,
                                               DialogService::dialogFilter(QStringLiteral("Excel File(*.xlsx)|*.xlsx")));
    if (name.isEmpty())
        return name;
    // A name typed as "prices" becomes "prices.xlsx", while "PRICES.XLSX" stays as it is; the
    // folder is then stored from the finished name.
    if (!name.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        name += QStringLiteral(".xlsx");
    st.StoreDialogFolder("SaveDialog", key, orvik::corefiles::bytesPath(name));
    return name;
}

void ShowSheetError(QWidget* parent, const sheet::SheetStatus& status)
{
    // Password protection gets its own advice; any other error shows the status's own text.
    const QString reason =
        status.error == sheet::SheetError::Protected
            ? Text({10, 240, 10, "The workbook is protected by a password. Save it in the spreadsheet program without a "
                                 "password and import it again."})
            : QString::fromStdString(status.text);
    DialogService::error(parent, Text({10, 240, 1, "Excel Error"}),
                         Text({10, 240, 1, "Excel Error"}) + QStringLiteral("\n") + reason);
}

void OpenExportedFile(const QString& path) { orvik::HelpSystem::instance().openDocument(path); }

// "Reason: 3 (rows 4, 8, 9)", at most 20 rows named.
static QString ReasonLine(const LeftOut& r)
{
    // A reason that says where its count goes ("%1 rows not imported: ...").
    QString text = r.Reason.contains(QStringLiteral("%1")) ? r.Reason.arg(r.Count)
                                                            : r.Reason + QStringLiteral(": ") + QString::number(r.Count);
    // Columns count only when there is one for each entry of Rows, where a row may then repeat:
    // rows 4, 8, 8 with columns A, B, C read "row 4: A; row 8: B, C".
    if (!r.Rows.empty() && r.Columns.size() == r.Rows.size()) {
        // "row 4: Std Prices 1; row 8: F1, KP", rows in the order first met.
        std::vector<int> order;
        std::vector<QStringList> headings;
        for (std::size_t i = 0; i < r.Rows.size(); ++i) {
            // The two vectors run in step: a row's place in order is also the place of its
            // headings. A heading met twice for one row is named once.
            const auto at = std::find(order.begin(), order.end(), r.Rows[i]);
            const QString heading = common::DecodeText(r.Columns[i]);
            if (at == order.end()) {
                order.push_back(r.Rows[i]);
                headings.push_back({heading});
            } else if (!headings[std::size_t(at - order.begin())].contains(heading)) {
                headings[std::size_t(at - order.begin())] << heading;
            }
        }
        QStringList parts;
        for (std::size_t i = 0; i < order.size() && i < 20; ++i)
            parts << Text({10, 240, 17, "row"}) + QStringLiteral(" ") + QString::number(order[i]) + QStringLiteral(": ") +
                         headings[i].join(QStringLiteral(", "));
        // The limit of 20 counts different rows here, not entries.
        if (order.size() > 20)
            parts << QStringLiteral("...");
        return text + QStringLiteral(" (") + parts.join(QStringLiteral("; ")) + QStringLiteral(")");
    }
    // Without matching columns the row numbers are listed as they come, repeats included: 25
    // entries show the first 20 and "...".
    if (!r.Rows.empty()) {
        QStringList rows;
        for (std::size_t i = 0; i < r.Rows.size() && i < 20; ++i)
            rows << QString::number(r.Rows[i]);
        if (r.Rows.size() > 20)
            rows << QStringLiteral("...");
        text += QStringLiteral(" (") + Text({10, 240, 3, "rows"}) + QStringLiteral(" ") + rows.join(QStringLiteral(", ")) +
                QStringLiteral(")");
    }
    return text;
}

// Says nothing when the count is zero, so callers can pass the result on without testing it first.
void ReportTaken(QWidget* parent, const QString& caption, const QString& text, const LeftOut& what)
{
    if (what.Count > 0)
        DialogService::information(parent, caption, text + QStringLiteral("\n") + ReasonLine(what));
}

// Sorts the reasons into two texts by CellsOnly, puts each under its own sentence and shows both
// in one warning. Reasons with a count of zero are skipped, and if none remains no dialog appears.
void ReportLeftOut(QWidget* parent, const QString& caption, const std::vector<LeftOut>& reasons)
{
    // Rows left out whole first, then cells refused in rows that came in.
    QString rows, cells;
    for (const LeftOut& r : reasons) {
        if (r.Count <= 0)
            continue;
        QString& text = r.CellsOnly ? cells : rows;
        if (!text.isEmpty())
            text += QStringLiteral("\n");
        text += ReasonLine(r);
    }
    QString message;
    if (!rows.isEmpty())
        message = Text({10, 240, 2, "Some rows of the file were not imported."}) + QStringLiteral("\n") + rows;
    if (!cells.isEmpty()) {
        if (!message.isEmpty())
            message += QStringLiteral("\n");
        message += Text({10, 240, 21, "Some cells of the file were not imported; the other cells of their rows were."}) +
                   QStringLiteral("\n") + cells;
    }
    if (message.isEmpty())
        return;
    DialogService::warning(parent, caption, message);
}

}  // namespace editors
