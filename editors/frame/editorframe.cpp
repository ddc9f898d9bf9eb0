#include "editors/frame/editorframe.h"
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

std::string padCode(int code)
{
    std::string s = std::to_string(code);
    if (s.size() < 4)
        s.insert(0, 4 - s.size(), '0');
    return s;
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

std::string EditorFrame::LineAsShown(std::string_view line) const
{
    if (notes_.empty())
        return std::string(line);
    const std::string key = orvik::RecordKeyOf(line);
    RecordKey k;
    if (key.size() < 6 || std::from_chars(key.data(), key.data() + 4, k.Code).ec != std::errc()
        || std::from_chars(key.data() + 5, key.data() + key.size(), k.RecNo).ec != std::errc())
        return std::string(line);
    const auto noted = notes_.find(k);
    if (noted == notes_.end())
        return std::string(line);
    if (noted->second.whole)
        return noted->second.line;
    // The fields over the job's line, as the save lays them over it.
    const auto laid = laid_.find(k);
    return orvik::ComposeFields(laid == laid_.end() ? line : std::string_view(laid->second), noted->second.fields, line);
}

std::string EditorFrame::DataAsShown(int code, int recNo, std::string_view data) const
{
    if (notes_.empty() || !notes_.count({code, recNo}))
        return std::string(data);
    const std::string head = padCode(code) + ":" + std::to_string(recNo) + "/";
    const std::string line = LineAsShown(head + std::string(data));
    const size_t slash = line.find('/');
    return slash == std::string::npos ? std::string() : line.substr(slash + 1);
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
    if (!grid_)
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

// ---- writing -----------------------------------------------------------------

void EditorFrame::WriteRecords(std::vector<ModRecord>& out)
{
    for (int row = 1; row <= DataRowCount(); ++row)
        out.push_back({RowRecordNo(row), RowData(row)});
}

std::string EditorFrame::lineOf(const ModRecord& r) const
{
    return padCode(r.Code ? r.Code : settings_.RecordCode) + ":" + std::to_string(r.RecNo) + "/" + r.Data;
}

void EditorFrame::keepLaidRecords()
{
    laid_.clear();
    if (!FrameWritesRecords())
        return;
    std::vector<ModRecord> now;
    WriteRecords(now);
    for (const ModRecord& r : now)
        laid_[{r.Code ? r.Code : settings_.RecordCode, r.RecNo}] = lineOf(r);
}

void EditorFrame::noteEveryRecord(bool whole)
{
    if (!FrameWritesRecords())
        return;
    std::vector<ModRecord> now;
    WriteRecords(now);
    for (const ModRecord& r : now) {
        const RecordKey key{r.Code ? r.Code : settings_.RecordCode, r.RecNo};
        std::string line = lineOf(r);
        const auto laid = laid_.find(key);
        if (!whole && laid != laid_.end() && laid->second == line)
            continue;
        Noted& noted = notes_[key];
        std::optional<std::vector<orvik::FieldEdit>> changed;
        if (!whole && !noted.whole && laid != laid_.end())
            changed = orvik::FieldsChanged(laid->second, line);
        if (!changed) {
            noted.whole = true;
            noted.fields.clear();
            noted.line = line;
        } else {
            for (orvik::FieldEdit& f : *changed) {
                const auto same = std::find_if(noted.fields.begin(), noted.fields.end(), [&](const orvik::FieldEdit& n) {
                    return n.Letter == f.Letter && n.Index == f.Index;
                });
                if (same != noted.fields.end())
                    same->Bytes = std::move(f.Bytes);   // what it held before the first edit stays
                else
                    noted.fields.push_back(std::move(f));
            }
        }
        laid_[key] = std::move(line);
    }
}

void EditorFrame::MarkModified()
{
    modified_ = true;
    if (reading_)
        return;   // the window reading the job: no edit of its user
    // The edit as it is made: the fields it changed of each record, against the
    // record as the window laid it just before (both made through the same maps).
    noteEveryRecord(false);
    // And again once the handler that told of it has ended: a window may tell
    // of an edit before it has made all of it.
    if (!noteQueued_) {
        noteQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            if (noteQueued_ && !reading_)
                noteEveryRecord(false);
            noteQueued_ = false;
        });
    }
}

void EditorFrame::ClearModified()
{
    modified_ = false;
    notes_.clear();
    keepLaidRecords();
}

std::vector<RecordKey> EditorFrame::NotedRecords() const
{
    std::vector<RecordKey> out;
    for (const auto& [key, noted] : notes_)
        out.push_back(key);
    return out;
}

std::vector<std::string> EditorFrame::currentLines() const
{
    std::vector<RecordKey> keys = BoxedRecords();
    if (grid_ && curRow_ >= 1 && curRow_ <= DataRowCount())
        for (const RecordKey& k : RecordsOfRow(curRow_))
            keys.push_back(k);
    std::vector<std::string> out;
    for (const RecordKey& k : keys) {
        const auto laid = laid_.find(k);
        out.push_back(laid == laid_.end() ? std::string() : laid->second);
    }
    return out;
}

void EditorFrame::showCurrentAnew(const std::vector<std::string>& before)
{
    QWidget* focus = QApplication::focusWidget();
    const bool inPane = focus && editPane_->isAncestorOf(focus);
    if (inPane && FrameWritesRecords() && currentLines() == before) {
        // The record the pane shows is as it was: the box the user is in keeps
        // its text, caret and any composition.
        if (grid_ && tilNoLb_)
            tilNoLb_->setText(grid_->Cells(0, curRow_));
        return;
    }
    auto* edit = inPane ? qobject_cast<QLineEdit*>(focus) : nullptr;
    const QString text = edit ? edit->text() : QString();
    const int caret = edit ? edit->cursorPosition() : 0;
    SetDataEdt(curRow_);
    if (edit && edit->text() == text)
        edit->setCursorPosition(caret);
}

void EditorFrame::WriteModData()
{
    if (!modified_)
        return;
    // An edit a window finished after telling of it (a dialog's choice, a row
    // it completed) is noted as its user left it.
    noteEveryRecord(false);
    noteQueued_ = false;
    const std::vector<std::string> shownBefore = currentLines();
    if (grid_ && settings_.SortOnWrite && grid_->RowCount() > 2) {
        // Record-number order, whatever heading the user sorted by. The
        // record the pane shows stays the current one (the next edit goes to
        // it), and no heading claims the order any more.
        const controls::TSortOptions saved = grid_->SortOptions();
        grid_->SortOptions().SortStyle = controls::ssNumeric;
        curRow_ = grid_->SortByColumnFollowing(0, true, curRow_);
        grid_->SortOptions() = saved;
        grid_->ClearSortMark();
    }
    std::vector<ModRecord> records;
    WriteRecords(records);
    // The fields the user changed, laid over each record as the job holds it
    // now; a record the job lacks (one the window made, a cut file, a table
    // shorter than the window's) as the window shows it.
    std::vector<std::string> lines(records.size());
    std::vector<std::string_view> views(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        lines[i] = lineOf(records[i]);
        views[i] = lines[i];
    }
    const std::vector<std::optional<std::string>> held =
        orvik::JobLinesNow(bytesPath(EdfFile()), bytesPath(modFile_), views);
    common::LineWriter writer;
    bool any = false;
    for (size_t i = 0; i < records.size(); ++i) {
        const ModRecord& r = records[i];
        const auto noted = notes_.find({r.Code ? r.Code : settings_.RecordCode, r.RecNo});
        if (noted == notes_.end() && held[i])
            continue;
        std::string line = !held[i] || noted->second.whole
                               ? lines[i]
                               : orvik::ComposeFields(lines[i], noted->second.fields, std::string_view(*held[i]));
        if (held[i] && line == *held[i])
            continue;
        writer.writeLine(line);
        any = true;
    }
    if (any) {
        QString error;
        if (!common::AppendFileBytes(modFile_, writer.data(), common::kModeShared, &error))
            throw std::runtime_error(error.toLocal8Bit().toStdString());
    }
    notes_.clear();
    laid_.clear();
    for (const ModRecord& r : records)
        laid_[{r.Code ? r.Code : settings_.RecordCode, r.RecNo}] = lineOf(r);
    modified_ = false;
    if (orvik::NamedList* list = NameList(); list && !records.empty()) {
        list->items.clear();
        list->items.emplace_back(kListHeader);
        for (const ModRecord& r : records)
            list->items.push_back(NameListEntry(r));
        list->made = true;
    }
    if (grid_)
        showCurrentAnew(shownBefore);
}

void EditorFrame::ShowJobAsItStands()
{
    if (closed_ || closing_ || paraIndex_ < 0)
        return;
    if (!RereadsJob()) {
        // What the window shows stays; its next edit is told from it as it is
        // now made (a map changed since shows no name as changed).
        keepLaidRecords();
        return;
    }
    // The view: the current record through the window's map, the column, the scroll and the sort.
    const std::vector<RecordKey> current =
        grid_ && curRow_ >= 1 && curRow_ <= DataRowCount() ? RecordsOfRow(curRow_) : std::vector<RecordKey>();
    const std::vector<std::string> shownBefore = currentLines();
    const int col = grid_ ? grid_->Col() : 0;
    const int scroll = grid_ ? grid_->verticalScrollBar()->value() : 0;
    const int hscroll = grid_ ? grid_->horizontalScrollBar()->value() : 0;
    const int sortCol = grid_ ? grid_->SortedHeadingCol() : -1;
    const bool sorted = grid_ && grid_->SortedHeadingShown() && sortCol > 0;
    const bool ascending = grid_ && grid_->GlyphAscending();
    {
        UpdatingScope scope(*this);
        if (grid_)
            grid_->setRowCount(1);
        ReadingAnew();
        // The job as it stands, the user's unsaved fields laid over its lines as they are read.
        struct Reading {
            bool& on;
            ~Reading() { on = false; }
        } reading{reading_ = true};
        readJob(false);
        DataRead();
        keepLaidRecords();
        if (grid_) {
            // The view takes the rows read anew, its columns as the user left them.
            QHeaderView* head = grid_->horizontalHeader();
            std::vector<std::pair<int, bool>> columns;
            for (int c = 0; c < head->count(); ++c)
                columns.emplace_back(head->sectionSize(c), head->isSectionHidden(c));
            grid_->Model()->Reset();
            for (int c = 0; c < head->count() && c < int(columns.size()); ++c) {
                head->setSectionHidden(c, columns[size_t(c)].second);
                if (!columns[size_t(c)].second)
                    head->resizeSection(c, columns[size_t(c)].first);
            }
            if (sorted) {
                const controls::TSortOptions saved = grid_->SortOptions();
                grid_->SortByColumnFollowing(sortCol, ascending, 1);
                grid_->SortOptions() = saved;
            }
        }
    }
    if (!grid_) {
        showCurrentAnew(shownBefore);
        return;
    }
    curRow_ = 1;
    for (const RecordKey& key : current)
        if (const int row = RowOfRecord(key); row > 0) {
            curRow_ = row;
            break;
        }
    if (DataRowCount() >= 1) {
        grid_->FocusCell(std::max(col, grid_->FixedCols()), curRow_);
        grid_->verticalScrollBar()->setValue(scroll);
        grid_->horizontalScrollBar()->setValue(hscroll);
    }
    showCurrentAnew(shownBefore);
}

// ---- buttons -----------------------------------------------------------------

void EditorFrame::SendBtnClick()
{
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
