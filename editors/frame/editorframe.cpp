#include "editors/frame/editorframe.h"
#include "app/core/savereads.h"
#include "editors/frame/placement.h"

#include "app/core/corefiles.h"
#include "app/core/edffile.h"
#include "app/core/jobfamily.h"
#include "app/core/joblists.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/merge.h"
#include "app/core/recordcompose.h"
#include "app/formtext.h"
#include "app/helpsystem.h"
#include "common/filelayer.h"
#include "common/inifile.h"
#include "common/texttable.h"
#include "common/ui/dialogservice.h"
#include "controls/ecrnameedit.h"
#include "controls/wheelpanel.h"
#include "controls/gridstoremodel.h"
#include "controls/stringgridex.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QHeaderView>
#include <QStyle>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <set>
#include <unordered_set>
#include <functional>
#include <stdexcept>
#include <vector>

namespace editors {

using common::ui::DialogService;
using orvik::corefiles::bytesPath;
using orvik::corefiles::qpath;

QString Text(const TextRef& ref)
{
    if (ref.item > 0) {
        QString t = common::FormText(uint16_t(ref.section), ref.form, ref.item);
        if (!t.isEmpty())
            return t;
    }
    return QString::fromLatin1(ref.builtIn);
}

QString WidestNameText(int chars) { return QString(std::max(chars, 0), QLatin1Char('X')); }

int WholeNameEditWidth(const QLineEdit& edit, int chars)
{
    if (auto* name = qobject_cast<const controls::TEcrNameEdit*>(&edit))
        return name->WholeNameWidth(chars);
    const QMargins text = edit.textMargins();
    // The frame on each side, the edit's own margin of 2 pixels each side and the cursor.
    return edit.fontMetrics().horizontalAdvance(WidestNameText(chars)) + text.left() + text.right() + 2 * 2 + 1 +
           2 * edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &edit);
}

QString LargestAmountText(int digits, int decimals, char separator)
{
    if (digits <= 0)
        return {};
    return QString::fromStdString(orvik::FormatDecimalText(std::string(size_t(digits), '9'), decimals, separator));
}

QMessageBox::StandardButton AskSaveChanges(QWidget* window, const QString& edfFile)
{
    if (orvik::jobState().DropEditsAtClose)
        return QMessageBox::No;
    const orvik::JobState& st = orvik::jobState();
    if (st.ReadOnly) {
        // Nothing of a read-only job is written: the edits go, or the window stays.
        // A register's window of a site job has no Save As that keeps its edits (the
        // copy is the network's job file alone): Cancel only keeps the window.
        const bool registerWindow = st.MultiSiteJob && orvik::corefiles::qpath(st.EdfPath) != edfFile;
        const QString text = (registerWindow
                                  ? Text({10, 241, 83, "The job is open read-only: the changes to \"%1\" cannot be "
                                                       "saved into it, nor kept by File > Save As, which copies only "
                                                       "the network's job file.\nDiscard them? (Cancel keeps the "
                                                       "window open.)"})
                                  : Text({10, 241, 24, "The job is open read-only: the changes to \"%1\" cannot be "
                                                       "saved into it.\nDiscard them? (Cancel keeps them, to be saved "
                                                       "under another name with File > Save As.)"}))
                                 .arg(QFileInfo(edfFile).fileName());
        return DialogService::message(window, QMessageBox::Warning, window->windowTitle(), text,
                                      QMessageBox::Discard | QMessageBox::Cancel)
                       == QMessageBox::Discard
                   ? QMessageBox::No
                   : QMessageBox::Cancel;
    }
    const QString text = Text({10, 902, 1, "Save changes to \""}) + QFileInfo(edfFile).fileName()
                         + Text({10, 902, 2, "\" ?"});
    return DialogService::message(window, QMessageBox::Warning, window->windowTitle(), text,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

namespace {
// The window's edits written beside the job, a failure shown in a box; with
// wayOut the box names Save As, which keeps the edits under another name.
bool writeModData(job::EditorBase& editor, bool wayOut)
{
    // Edits the next save could not take are not left beside the job.
    if (editor.Host().RefuseJobWrite())
        return false;
    try {
        editor.WriteModData();
        return true;
    } catch (const std::exception& ex) {
        // The edits stay in the window.
        QString text = QString::fromLocal8Bit(ex.what());
        if (wayOut)
            text += QLatin1Char('\n') + Text({10, 241, 41, "File > Save As saves it under another name."});
        DialogService::error(&editor, QApplication::applicationName(), text);
        return false;
    }
}
}  // namespace

bool WriteModDataShowingError(job::EditorBase& editor) { return writeModData(editor, true); }

bool WriteModDataToSend(job::EditorBase& editor) { return writeModData(editor, false); }

namespace {

QString withExt(const QString& path, const char* ext)
{
    return qpath(orvik::ChangeFileExt(bytesPath(path), ext));
}


// The main window's progress bar while a file is read: at most every 1 %
// of the lines or every 50 ms, back to 0 afterwards (also on an exception).
class ReadProgress {
public:
    explicit ReadProgress(int total) : total_(total), step_(std::max(1, (total + 99) / 100))
    {
        orvik::jobState().Progress.range(0, total_);
        orvik::jobState().Progress.position(0);
        timer_.start();
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~ReadProgress()
    {
        orvik::jobState().Progress.position(0);
        QApplication::restoreOverrideCursor();
    }
    void at(int line)
    {
        if (line >= next_ || ((line & 255) == 0 && timer_.elapsed() >= 50)) {
            orvik::jobState().Progress.position(line);
            next_ = line + step_;
            timer_.restart();
        }
    }

private:
    int total_;
    int step_;
    int next_ = 0;
    QElapsedTimer timer_;
};

constexpr const char* kListHeader = "----------";

// The edit pane beside the grid where its controls need more room than the
// window leaves them: it takes no focus of its own and shows the control that
// takes the focus (by Tab, a mnemonic or the program).
class PaneScrollArea : public QScrollArea {
public:
    explicit PaneScrollArea(QWidget* parent) : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("PaneScroll"));
        controls::WheelScrollsPanel(this);
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setFocusPolicy(Qt::NoFocus);
        viewport()->setFocusPolicy(Qt::NoFocus);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            // The focus given back by the window's frame after a click on a
            // part that takes none (this scroll bar's arrows) leaves the view
            // where it was scrolled to.
            if (old && old->isAncestorOf(this))
                return;
            if (now && widget() && widget()->isAncestorOf(now))
                showWhole(now);
        });
    }

private:
    // The control whole, with its frame: QScrollArea::ensureWidgetVisible
    // brings a line edit's text cursor into view, which leaves the top of a
    // box above the view cut off (how far the pane was scrolled before
    // decided whether it showed whole).
    void showWhole(QWidget* control)
    {
        const QRect box(control->mapTo(widget(), QPoint(0, 0)), control->size());
        auto bring = [](QScrollBar* bar, int from, int length, int view) {
            if (from + length > bar->value() + view)
                bar->setValue(from + length - view);
            if (from < bar->value())
                bar->setValue(from);
        };
        bring(horizontalScrollBar(), box.left(), box.width(), viewport()->width());
        bring(verticalScrollBar(), box.top(), box.height(), viewport()->height());
    }
};

}  // namespace

EditorFrame::EditorFrame(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry,
                         const FrameSettings& settings)
    : EditorBase(host, cls, entry), settings_(settings)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    auto button = [&](const char* name, void (EditorFrame::*slot)()) {
        auto* b = new QToolButton(toolBar);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        connect(b, &QToolButton::clicked, this, slot);
        toolBar->addWidget(b);
        return b;
    };
    sendBtn_ = button("SendBtn", &EditorFrame::SendBtnClick);
    helpBtn_ = button("HelpBtn", &EditorFrame::HelpBtnClick);
    closeBtn_ = button("CloseBtn", &EditorFrame::CloseBtnClick);
    outer->addWidget(toolBar);

    panel1_ = new QWidget;
    panel1_->setObjectName(QStringLiteral("Panel1"));
    auto* panelLayout = new QVBoxLayout(panel1_);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    editPane_ = new QWidget(panel1_);
    editPane_->setObjectName(QStringLiteral("EditPane"));

    if (settings_.HasGrid) {
        auto* title = new QWidget(panel1_);
        title->setObjectName(QStringLiteral("Panel3"));
        title->setAutoFillBackground(true);
        QPalette pal = title->palette();
        pal.setColor(QPalette::Window, Qt::black);
        pal.setColor(QPalette::WindowText, Qt::white);
        title->setPalette(pal);
        auto* titleLayout = new QHBoxLayout(title);
        titleLayout->setContentsMargins(4, 2, 4, 2);
        auto label = [&](const char* name) {
            auto* l = new QLabel(title);
            l->setObjectName(QString::fromLatin1(name));
            titleLayout->addWidget(l);
            return l;
        };
        label1_ = label("Label1");
        tilNoLb_ = label("TilNoLb");
        tilNameLb_ = label("TilNameLb");
        // The title shows the name as it is typed: the label shows what room
        // the title has, and a long name never widens the panel, so that the
        // edit pane's controls keep their place while the user types.
        tilNameLb_->setMinimumWidth(1);
        titleLayout->addStretch(1);
        label1_->setText(Text(settings_.NumberLabel));
        panelLayout->addWidget(title);

        grid_ = new controls::TStringGridEx;
        grid_->setObjectName(QStringLiteral("DataGrid"));
        grid_->setOptions(settings_.GridOptions | controls::goColSizing);   // every column widens by hand
        grid_->OnClick = [this] { DispUpdateEditValue(); };
        grid_->OnMouseUp = [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { dataGridMouseUp(x, y); };
        // Escape in a cell editor takes the typing back: the window counts as
        // changed only as it did before, and the pane shows the row again.
        connect(grid_, &controls::TCustomStringGrid::cellEditStarted, this, [this] {
            if (noteQueued_ && !reading_)
                noteEveryRecord(false);
            noteQueued_ = false;
            modifiedAtEdit_ = modified_;
            notesAtEdit_ = notes_;
            laidAtEdit_ = laid_;
        });
        connect(grid_, &controls::TCustomStringGrid::cellEditCancelled, this, [this](int, int row) {
            modified_ = modifiedAtEdit_;
            notes_ = notesAtEdit_;
            laid_ = laidAtEdit_;
            if (row == curRow_)
                SetDataEdt(row);
        });
        splitter_ = new QSplitter(Qt::Horizontal, this);
        splitter_->setObjectName(QStringLiteral("Splitter1"));
        splitter_->setChildrenCollapsible(false);
        splitter_->addWidget(grid_);
        splitter_->addWidget(panel1_);
        splitter_->setStretchFactor(0, 1);
        splitter_->setStretchFactor(1, 0);
        outer->addWidget(splitter_, 1);
    } else {
        outer->addWidget(panel1_, 1);
    }
    if (settings_.HasGrid && settings_.PanelWidth > 0) {
        // A panel of a designed width scrolls where its controls need more,
        // so that it never takes the grid's room.
        auto* scroll = new PaneScrollArea(panel1_);
        scroll->setWidget(editPane_);
        panelLayout->addWidget(scroll, 1);
    } else {
        panelLayout->addWidget(editPane_, 1);
    }
    resize(settings_.HasGrid ? 560 : 200, settings_.HasGrid ? 360 : 260);
}

EditorFrame::~EditorFrame() = default;

void EditorFrame::SetPanelFloor(int width)
{
    // A spacer rather than a minimum width: an explicit minimum would also
    // hold the panel below what a longer title or caption needs later.
    if (auto* box = qobject_cast<QBoxLayout*>(panel1_->layout()))
        box->addSpacerItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed));
}

QAbstractItemView* EditorFrame::DataGrid() const { return grid_; }

const orvik::TParaDat* EditorFrame::ParaDat() const
{
    if (paraIndex_ < 0)
        return nullptr;
    return &orvik::jobTables().Para[size_t(paraIndex_)];
}

int EditorFrame::DataRowCount() const { return grid_ ? grid_->RowCount() - 1 : 0; }

int EditorFrame::RecordNoDigits() const
{
    const orvik::TParaDat* p = ParaDat();
    const int count = p ? p->RecCount : 0;
    return int(std::to_string(std::max(count, 1)).size());
}

int EditorFrame::RowRecordNo(int row) const
{
    if (!grid_)
        return row;
    const std::string cell = grid_->CellBytes(0, row);
    int n = 0;
    bool digits = !cell.empty();
    for (char c : cell) {
        if (c < '0' || c > '9' || n > 100000000) {
            digits = false;
            break;
        }
        n = n * 10 + (c - '0');
    }
    return digits ? n : row;
}

std::vector<RecordKey> EditorFrame::RecordsOfRow(int row) const
{
    return {{settings_.RecordCode, RowRecordNo(row)}};
}

int EditorFrame::RowOfRecord(const RecordKey& key) const
{
    for (int row = 1; row <= DataRowCount(); ++row) {
        const std::vector<RecordKey> keys = RecordsOfRow(row);
        if (std::find(keys.begin(), keys.end(), key) != keys.end())
            return row;
    }
    return 0;
}

void EditorFrame::SetPageControl(QTabWidget* pages)
{
    pageControl_ = pages;
    if (pages)
        pages->setObjectName(QStringLiteral("PageControl1"));
}

// ---- set-up ------------------------------------------------------------------

namespace {

// The open windows that take the job's name lists anew once a save replaced one
// (a group renamed in its window shows in every window beside it), whether or not
// they come to the front.
struct ListWatcher {
    QPointer<QObject> window;
    std::function<void()> refresh;
};
std::vector<ListWatcher>& listWatchers()
{
    static std::vector<ListWatcher> watchers;
    return watchers;
}

// Once, after the save that replaced the lists has ended.
void refreshListWatchers()
{
    static bool queued = false;
    if (queued)
        return;
    queued = true;
    QTimer::singleShot(0, qApp, [] {
        queued = false;
        std::vector<ListWatcher>& all = listWatchers();
        all.erase(std::remove_if(all.begin(), all.end(), [](const ListWatcher& w) { return w.window.isNull(); }), all.end());
        const std::vector<ListWatcher> now = all;
        for (const ListWatcher& w : now)
            if (w.window)
                w.refresh();
    });
}

void watchJobLists(QObject* window, std::function<void()> refresh)
{
    orvik::SetJobListReplacedHook(refreshListWatchers);
    listWatchers().push_back({window, std::move(refresh)});
}

}  // namespace

void EditorFrame::EditorOpened()
{
    if (job::EditorHost* h = &Host(); h->MdiArea()) {
        connect(h->MdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
            if (sub && sub->widget() == this && !updating_ && !closed_)
                FormActivate();
        });
    }
    watchJobLists(this, [this] {
        if (!updating_ && !closed_)
            FormActivate();
    });
    try {
        setUp();
    } catch (const std::exception& ex) {
        // The window stays open with what was read so far.
        updating_ = false;
        reading_ = false;
        if (settings_.ShowSetupErrors)
            DialogService::error(this, QApplication::applicationName(), QString::fromLocal8Bit(ex.what()));
    }
}

void EditorFrame::EdfFileRetargeted()
{
    iniFile_ = withExt(EdfFile(), orvik::SideFileExt(orvik::JobFileRole::WindowList));
    sedFile_ = withExt(EdfFile(), orvik::SideFileExt(orvik::JobFileRole::SendData));
    modFile_ = withExt(EdfFile(), orvik::SideFileExt(orvik::JobFileRole::Pending));
}

void EditorFrame::setUp()
{
    updating_ = true;
    paraIndex_ = orvik::FindParaIndex(orvik::jobTables().Para, settings_.RecordCode);
    EdfFileRetargeted();
    restorePlacement();
    if (settings_.Parser != LayoutParser::None) {
        exParList_.clear();
        const std::string layout = ParaDat() ? ParaDat()->Layout : std::string();
        // A field without "_" ends the list (code 38), which is not an error here.
        if (settings_.Parser == LayoutParser::Plain)
            orvik::ParseFieldLayoutPlain(layout, exParList_);
        else
            orvik::ParseFieldLayout(layout, exParList_);
    }
    DispControl();
    if (grid_) {
        grid_->setFixedRows(0);
        grid_->setRowCount(1);
        if (settings_.FixedPitch) {
            QFont f = grid_->font();
            f.setFixedPitch(true);
            f.setStyleHint(QFont::TypeWriter);
            grid_->setFont(f);
        }
    }
    GridControl();
    if (!Text(settings_.Title).isEmpty()) {
        QString title = Text(settings_.Title);
        if (Action() && !Action()->EcrName.isEmpty())
            title += QStringLiteral(" - ") + Action()->EcrName;
        setWindowTitle(title);
    }
    if (grid_)
        grid_->setAccessibleName(windowTitle());
    sendBtn_->setText(Text({0, 1, 7, "Send"}));
    helpBtn_->setText(Text({0, 1, 11, "Help"}));
    closeBtn_->setText(Text({0, 1, 12, "Close"}));
    SetCaption();
    if (pageControl_ && !pendingPage_.isEmpty())
        if (auto* page = pageControl_->findChild<QWidget*>(pendingPage_); page && pageControl_->indexOf(page) >= 0)
            pageControl_->setCurrentWidget(page);

    notes_.clear();
    laid_.clear();
    reading_ = true;
    readJob(true);
    DataRead();
    keepLaidRecords();
    reading_ = false;
    // The initial data stand in for records the job lacks: all of them are new.
    if (modified_)
        noteEveryRecord(true);
    curRow_ = 1;
    if (grid_) {
        grid_->setFixedRows(1);
        if (grid_->RowCount() > 1)
            grid_->FocusCell(0, 1);
        SizeColumnsToContents();
        FitGridFloor();
        placeSplitter();
    }
    updating_ = false;
    SetDataEdt(curRow_);
}

void EditorFrame::SizeColumnsToContents()
{
    if (grid_)
        grid_->AutoSizeColumns();
}

void EditorFrame::FitGridFloor()
{
    if (!grid_)
        return;
    // The first two shown columns (a list's number or code and its name),
    // and room for the widest other one: the current cell is never left
    // under fixed columns for want of room.
    int columns = 0, widest = 0;
    for (int col = 0, shown = 0; col < grid_->ColCount(); ++col) {
        if (grid_->isColumnHidden(col))
            continue;
        const int width = grid_->horizontalHeader()->sectionSize(col);
        if (shown++ < 2)
            columns += width;
        else
            widest = std::max(widest, width);
    }
    columns += grid_->FixedCols() > 0 ? std::min(widest, 200) : 0;
    const int rowHeads = grid_->verticalHeader()->isVisible() ? grid_->verticalHeader()->width() : 0;
    grid_->setMinimumWidth(columns + rowHeads + 2 * grid_->frameWidth() +
                           grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid_));
}

void EditorFrame::placeSplitter()
{
    if (!splitter_ || panelPlaced_)
        return;
    // The pane's controls as set up (shown, their lengths set) ask for their room first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (layout())
        layout()->activate();
    if (settings_.PanelWidth <= 0) {
        // No designed width: the pane at no less than what its controls need.
        const int need = editPane_->minimumSizeHint().width() + 8;
        const QList<int> sizes = splitter_->sizes();
        if (sizes.size() == 2 && sizes[1] < need) {
            const int total = splitter_->width() - splitter_->handleWidth();
            splitter_->setSizes({std::max(total - need, grid_->minimumWidth()), need});
        }
        return;
    }
    // The designed width, or what the pane's controls need where that is more.
    const int panel = std::max(settings_.PanelWidth, editPane_->minimumSizeHint().width() + 8);
    const int total = splitter_->width() - splitter_->handleWidth();
    splitter_->setSizes({std::max(total - panel, grid_->minimumWidth()), panel});
}

// ---- reading -------------------------------------------------------------------

void EditorFrame::readJob(bool opening)
{
    SetData(EdfFile());
    if (settings_.InitDataFallback && grid_ && grid_->RowCount() == 1) {
        // Nothing of the code in the job: the model's initial data stands in
        // and counts as a change, also when the model has no such file.
        const QString init = Host().InitDataFileName();
        if (!init.isEmpty())
            SetData(init);
        modified_ = true;
    } else if (opening) {
        modified_ = false;
    }
}

void EditorFrame::SetData(const QString& fileName)
{
    if (fileName.isEmpty() || !QFile::exists(fileName))
        return;
    curRow_ = 1;
    orvik::EdfLines lines(bytesPath(fileName));
    ReadProgress progress(int(lines.size()));
    const int digits = RecordNoDigits();
    int taken = 0;
    orvik::TPresetDat data;
    struct Refresh {
        controls::TStringGridEx* grid;
        ~Refresh()
        {
            if (grid)
                grid->Changed();
        }
    } refresh{grid_};
    std::string shown;
    for (size_t i = 0; i < lines.size(); ++i) {
        progress.at(int(i));
        orvik::ParsePresetLine(lines[i], data);
        if (data.FileCode != settings_.RecordCode) {
            if (taken > 0 && settings_.Read == ReadScope::Block)
                break;
            continue;
        }
        ++taken;
        // The user's unsaved fields over the job's record: the window places it as it places any.
        std::string_view line = lines[i];
        if (!notes_.empty()) {
            shown = LineAsShown(line);
            line = shown;
            orvik::ParsePresetLine(line, data);
        }
        if (!TakesLine(line, data))
            continue;
        if (grid_) {
            controls::GridStore& store = grid_->Store();
            const int row = store.RowCount();
            store.SetRowCount(row + 1);
            std::string no = std::to_string(data.RecNo > 0 ? data.RecNo : row);
            if (int(no.size()) < digits)
                no.insert(0, size_t(digits) - no.size(), '0');
            store.SetCell(0, row, no);
            SetDataToGrid(data, row);
            ++curRow_;
        } else {
            SetDataToGrid(data, taken);
        }
    }
    curRow_ = 1;
}

// ---- the grid selection ------------------------------------------------------

void EditorFrame::DispUpdateEditValue()
{
    // The frame moving its own rows (a save's record-number order, the sort
    // a reading anew takes back) passes rows that are not the user's: the
    // pane stays on the current record, which the frame follows itself.
    if (!grid_ || movingRows_)
        return;
    curCol_ = grid_->Col();
    if (grid_->Row() != curRow_) {
        curRow_ = grid_->Row();
        SetDataEdt(curRow_);
    }
}

void EditorFrame::dataGridMouseUp(int x, int y)
{
    int col = 0, row = 0;
    grid_->MouseToCell(x, y, col, row);
    if (row == 0)
        SetDataEdt(curRow_);  // a heading click sorted the rows under the pane
}

void EditorFrame::SetDataEdt(int row)
{
    UpdatingScope scope(*this);
    if (grid_ && tilNoLb_)
        tilNoLb_->setText(grid_->Cells(0, row));
    ShowRow(row);
}

// ---- buttons -----------------------------------------------------------------

void EditorFrame::SendBtnClick()
{
    // One save: the merge lays the edits over the job as they were laid.
    const orvik::SaveReads save;
    if (WriteModDataToSend(*this))
        Host().SendEditedData(sedFile_);
}

void EditorFrame::HelpBtnClick() { orvik::ShowHelpContext(settings_.HelpContext); }

void EditorFrame::CloseBtnClick() { close(); }

void EditorFrame::SetFont()
{
    const QFont f = orvik::toQFont(orvik::jobState().Font);
    if (grid_ && settings_.Font != FontScope::Grid && !grid_->testAttribute(Qt::WA_SetFont)) {
        // The grid keeps the font it was made with.
        QFont own = grid_->font();
        own.setFamily(own.family());
        own.setPointSizeF(own.pointSizeF());
        grid_->setFont(own);
    }
    setFont(f);
    if (settings_.Font == FontScope::Window)
        return;
    if (grid_ && settings_.Font == FontScope::Grid) {
        QFont gf = f;
        if (settings_.FixedPitch) {
            gf.setFixedPitch(true);
            gf.setStyleHint(QFont::TypeWriter);
        }
        grid_->setFont(gf);
    }
    if (label1_) {
        QFont bold = f;
        bold.setBold(true);
        for (QLabel* l : {label1_, tilNoLb_, tilNameLb_}) {
            l->setFont(bold);
            QPalette pal = l->palette();
            pal.setColor(QPalette::WindowText, Qt::white);
            l->setPalette(pal);
        }
    }
}

// ---- closing -------------------------------------------------------------------

bool EditorFrame::closeQuery()
{
    if (!HasChanges())
        return true;
    const auto answer = AskSaveChanges(this, EdfFile());
    if (answer == QMessageBox::Yes) {
        const orvik::SaveReads save;
        // A failed write keeps the edits, and the window stays open.
        if (!WriteModDataShowingError(*this))
            return false;
        Host().BuildSendFiles();
        return true;
    }
    if (answer == QMessageBox::No) {
        modified_ = false;
        notes_.clear();
        return true;
    }
    return false;
}

void EditorFrame::closeEvent(QCloseEvent* event)
{
    if (!closed_) {
        closing_ = true;
        const bool close = closeQuery();
        closing_ = false;
        if (!close) {
            event->ignore();
            return;
        }
        closed_ = true;
        savePlacement();
        FormClose();
    }
    EditorBase::closeEvent(event);
}

// ---- placement in the job's .ini ---------------------------------------------

void EditorFrame::restorePlacement()
{
    if (iniFile_.isEmpty() || !QFile::exists(iniFile_))
        return;
    common::IniDocument ini;
    if (!ini.load(iniFile_))
        return;
    const std::string section = ClassName().toStdString();
    if (!ini.hasSection(section))
        return;
    auto number = [&](const char* key) {
        const std::string v = ini.readString(section, key);
        bool ok = false;
        const int n = QString::fromStdString(v).toInt(&ok);
        return ok ? n : -1;
    };
    ApplyChildGeometry(ini, section, qobject_cast<QMdiSubWindow*>(parentWidget()));
    if (layout())
        layout()->activate();
    const int panel = number("Panel1.Width");
    if (splitter_ && panel > 0) {
        const int total = std::max(splitter_->width(), panel + 40);
        splitter_->setSizes({total - panel, panel});
        panelPlaced_ = true;
    }
    pendingPage_ = QString::fromStdString(ini.readString(section, "PageControl1.ActivePage"));
}

void EditorFrame::savePlacement()
{
    // A job open read-only gets nothing written beside it, its window places neither.
    if (iniFile_.isEmpty() || orvik::jobState().ReadOnly)
        return;
    common::IniDocument ini;
    ini.load(iniFile_);
    const std::string section = ClassName().toStdString();
    auto put = [&](const char* key, int v) { ini.setValue(section, key, std::to_string(v)); };
    PutChildGeometry(ini, section, qobject_cast<QMdiSubWindow*>(parentWidget()));
    put("Panel1.Width", panel1_->width());
    if (settings_.StoresActivePage && pageControl_ && pageControl_->currentWidget())
        ini.setValue(section, "PageControl1.ActivePage", pageControl_->currentWidget()->objectName().toStdString());
    ini.save(iniFile_);
}

}  // namespace editors
