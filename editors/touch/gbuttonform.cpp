/*
 * Lets the user tie numbered pictures to PLUs, functions, look-up PLUs and cooking entries, change
 * a picture's background colour and position, and replace its bitmap. A row picked in a link grid
 * sets LinkRow and moves the picture cursor; a press on a picture then writes its number to that
 * row through assign. Link changes gather in links_ and replaced bitmaps in pictures_ until
 * WriteModData sends both out beside the job; FormClose puts unsaved bitmaps back. ReadEdf must
 * follow MakeListData, because it pairs the function rows with the job's records. Busy keeps
 * handlers from answering changes that the form makes itself.
 */
#include "editors/touch/gbuttonform.h"

#include "app/core/corefiles.h"
#include "app/core/recordcompose.h"
#include "app/core/edffile.h"
#include "app/core/jobfamily.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/merge.h"
#include "app/core/plufilterfields.h"
#include "app/core/presetline.h"
#include "app/helpsystem.h"
#include "app/job/editorbase.h"
#include "common/filelayer.h"
#include "common/services.h"
#include "common/ui/dialogservice.h"
#include "controls/gridstoremodel.h"
#include "controls/stringgridex.h"
#include "editors/frame/filterchoices.h"
#include "editors/frame/plulistrows.h"
#include "editors/touch/core/touchcodec.h"
#include "editors/touch/core/touchlayout.h"
#include "editors/touch/core/touchstate.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QMdiArea>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <unordered_set>

namespace editors {

using common::ui::DialogService;

namespace {

constexpr int kHelpContext = 155;

// The help context is set only while the help file in use is named orvik.chm, in any letter case;
// with another help file it is 0, so the form does not point into a file whose topics are numbered
// differently.
FrameSettings gbuttonSettings()
{
    FrameSettings s;
    s.RecordCode = 5160;
    s.Title = {10, 206, 1, "Graphic Button Form"};
    const QString help = QFileInfo(orvik::HelpSystem::instance().helpFile()).fileName();
    s.HelpContext = help.compare(QLatin1String("orvik.chm"), Qt::CaseInsensitive) == 0 ? kHelpContext : 0;
    s.HasGrid = false;
    s.Font = FontScope::Window;
    return s;
}

// A ColorRef keeps red in its lowest byte, then green, then blue: 0xFF8040 gives red 0x40, green
// 0x80 and blue 0xFF. The function below packs in the same order, so the two must change together.
QColor toQColor(touch::ColorRef c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
touch::ColorRef toColorRef(const QColor& c) { return touch::ColorRef(c.red() | (c.green() << 8) | (c.blue() << 16)); }

// An empty list comes back as it is, because begin() + 1 would step past the end of it.
std::vector<std::string> withoutFirst(const std::vector<std::string>& items)
{
    return items.empty() ? items : std::vector<std::string>(items.begin() + 1, items.end());
}

// The job's 9010 lines as the job holds them now, in its order: each line
// of the job file replaced by the edit that waits for it beside the job, a
// PLU whose deletion waits left out, and the PLUs only the waiting edits
// hold after them.
std::vector<std::string> pluLinesAsTheyStand(const std::string& edf, const std::string& mod)
{
    // The map is keyed by record and carries no job order, so the loop below walks the job file
    // for the order and takes only the text from here.
    const orvik::RecordsByKey standing = orvik::JobRecordsAsTheyStand(edf, mod, "9010:\r\n");
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    const orvik::EdfLines lines(edf);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.substr(0, 5) != "9010:")
            continue;
        const std::string key = orvik::PendingKey(9010, line);
        // A key missing from the map is a PLU whose deletion waits, so its line is skipped. The
        // insert into seen lets a key that the job file repeats through only once, at its first
        // place.
        if (const auto s = standing.find(key); s != standing.end() && seen.insert(key).second)
            out.push_back(s->second);
    }
    std::vector<std::string> added;
    for (const auto& [key, line] : standing)
        if (!seen.count(key))
            added.push_back(line);
    // Sorting by text gives the added PLUs the same order on each call, whatever order the map
    // yields them in.
    std::sort(added.begin(), added.end());
    out.insert(out.end(), added.begin(), added.end());
    return out;
}

// Builds a two-column grid, name and image number, under one heading row. It has no parent yet:
// the layout of the page it is put on takes it over. Sorting is allowed only for a grid whose rows
// are matched by name when a link is made, since the others find their list entry from the row
// number.
controls::TStringGridEx* makeLinkGrid(const char* name, bool sorts)
{
    auto* g = new controls::TStringGridEx;
    g->setObjectName(QString::fromLatin1(name));
    g->setColCount(2);
    g->setRowCount(2);
    g->setFixedRows(1);
    g->setFixedCols(0);
    g->setGridStyle(controls::gsStriped);
    g->setStripeColor(QColor(0xE0, 0xFF, 0xFF));
    g->setOptions((g->Options() | controls::goRowSelect) & ~(controls::goEditing | controls::goRangeSelect));
    g->setSortOps(sorts ? controls::soBoth : controls::soNon);
    for (int c = 0; c < 2; ++c)
        g->GridColumns()[c]->setCanEdit(false);
    return g;
}

}  // namespace

TEditGraphicButtonForm::TEditGraphicButtonForm(job::EditorHost& host, const job::EditorClass& cls,
                                               job::TActionA* entry)
    : EditorFrame(host, cls, entry, gbuttonSettings())
{
    // The image grid takes the window's height and scrolls on its own, its
    // scroll bar in view; the controls beside it scroll where a small
    // screen's workspace cannot show them all.
    auto* row = new QHBoxLayout(EditPane());
    row->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new job::WorkspaceScrollArea(EditPane());

    imgGrid_ = new controls::TStringGridEx(EditPane());
    imgGrid_->setObjectName(QStringLiteral("GBtnImgGrid"));
    imgGrid_->setAccessibleName(QStringLiteral("Graphic button images"));
    imgGrid_->setFixedRows(0);
    imgGrid_->setFixedCols(0);
    // The grid paints nothing in the cells itself; drawCell must fill the whole rectangle it is
    // given, blank cells included.
    imgGrid_->setDefaultDrawing(false);
    imgGrid_->setSortOps(controls::soNon);
    // Image slots of the model's size: no column is widened by hand.
    imgGrid_->setOptions(imgGrid_->Options() & ~(controls::goEditing | controls::goRangeSelect | controls::goColSizing));
    imgGrid_->setColor(QColor(0xC0, 0xC0, 0xC0));
    imgGrid_->OnDrawCell = [this](QPainter& p, int col, int r, const QRect& rect, controls::TGridDrawState) {
        drawCell(p, col, r, rect);
    };
    auto cellAt = [this](int x, int y, int& col, int& r) { imgGrid_->MouseToCell(x, y, col, r); };
    imgGrid_->OnMouseDown = [this, cellAt](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
        int col = -1, r = -1;
        cellAt(x, y, col, r);
        GBtnImgGridMouseDown(b, col, r);
    };
    imgGrid_->OnMouseUp = [this, cellAt](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
        int col = -1, r = -1;
        cellAt(x, y, col, r);
        GBtnImgGridMouseUp(b, col, r);
    };
    imgGrid_->OnDblClick = [this] { GBtnImgGridDblClick(); };
    imgGrid_->OnTopLeftChanged = [this] { imgGrid_->viewport()->update(); };
    // The filter passes the grid's resize events to FormResize, which counts the columns again.
    imgGrid_->installEventFilter(this);
    row->addWidget(imgGrid_, 1);

    auto* side = new QWidget(scroll);
    side->setObjectName(QStringLiteral("Panel2"));
    auto* col = new QVBoxLayout(side);
    col->setContentsMargins(2, 0, 0, 0);
    pages_ = new QTabWidget(side);
    pages_->setObjectName(QStringLiteral("ListPageControl"));
    // Puts the widgets on a new tab page with equal stretch. The tab text stays empty here and is
    // set by SetCaption, which goes by tab index, so the order of these calls fixes what tabs 0 to
    // 3 mean throughout the form.
    auto page = [&](const char* name, std::initializer_list<QWidget*> widgets) {
        auto* p = new QWidget;
        p->setObjectName(QString::fromLatin1(name));
        auto* l = new QVBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        for (QWidget* w : widgets)
            l->addWidget(w, 1);
        pages_->addTab(p, QString());
    };
    pluGrid_ = makeLinkGrid("PLULGrid", false);
    pluGrid_->setAccessibleName(QStringLiteral("PLU links"));
    // Holds the filtered PLUs on the same page as the full list. One of the two is hidden at a
    // time, and whether this one is hidden is what tells the form that a filter is on.
    linkPluGrid_ = makeLinkGrid("LinkPluGrid", false);
    linkPluGrid_->hide();
    funcGrid_ = makeLinkGrid("FuncLGrid", true);
    lkGrid_ = makeLinkGrid("LkLGrid", false);
    cookGrid_ = makeLinkGrid("CookLGrid", false);
    funcGrid_->setAccessibleName(QStringLiteral("Function links"));
    lkGrid_->setAccessibleName(QStringLiteral("Look Up links"));
    cookGrid_->setAccessibleName(QStringLiteral("Cooking links"));
    page("PLUSheet", {pluGrid_, linkPluGrid_});
    page("FuncSheet", {funcGrid_});
    page("LkSheet", {lkGrid_});
    page("CookSheet", {cookGrid_});
    auto hookRows = [this](controls::TStringGridEx* g, int tab) {
        g->OnSelectCell = [this, tab](int, int r, bool&) { LinkGridSelectCell(tab, r); };
    };
    hookRows(pluGrid_, 0);
    // Both PLU grids report as tab 0; LinkGridSelectCell tells them apart with FilterShown.
    hookRows(linkPluGrid_, 0);
    hookRows(funcGrid_, 1);
    hookRows(lkGrid_, 2);
    hookRows(cookGrid_, 3);
    // Connected after the pages are in, because adding the first page already makes it current and
    // emits this signal, at a time when the grids hold no data.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int tab) { ListPageControlChange(tab); });
    col->addWidget(pages_, 1);

    // The PLU filter.
    auto* filter = new QGroupBox(side);
    filter->setObjectName(QStringLiteral("FilterBox"));
    auto* fl = new QGridLayout(filter);
    setCheckBox_ = new QCheckBox(QStringLiteral("Show PLUs with"), filter);
    setCheckBox_->setObjectName(QStringLiteral("SetCheckBox"));
    fl->addWidget(setCheckBox_, 0, 0, 1, 2);
    const char* radios[3] = {"PluGRoundBtn", "PluCRoundBtn", "PluKRoundBtn"};
    const char* combos[3] = {"PluGroupCb", "PluCategoryCb", "PluKPCb"};
    const char* captions[3] = {"Group", "Category", "Kitchen Printer"};
    for (int k = 0; k < 3; ++k) {
        radio_[k] = new QRadioButton(QString::fromLatin1(captions[k]), filter);
        radio_[k]->setObjectName(QString::fromLatin1(radios[k]));
        radio_[k]->setEnabled(false);
        combo_[k] = new QComboBox(filter);
        combo_[k]->setObjectName(QString::fromLatin1(combos[k]));
        combo_[k]->setAccessibleName(QString::fromLatin1(captions[k]));  // read by its round button's words
        combo_[k]->setEnabled(false);
        fl->addWidget(radio_[k], k + 1, 0);
        fl->addWidget(combo_[k], k + 1, 1);
        // The signal is clicked, not toggled, so only the button the user presses runs the
        // handler, and not the one that loses its mark by that press.
        connect(radio_[k], &QRadioButton::clicked, this, [this, k] { FilterRadioClick(k); });
        // Filling the boxes in ReadInitData also changes their index. The test of the round button
        // and the check box keeps that, and a change in a box not in use, from running the filter.
        connect(combo_[k], &QComboBox::currentIndexChanged, this, [this, k] {
            if (radio_[k]->isChecked() && setCheckBox_->isChecked())
                ApplyFilter();
        });
    }
    connect(setCheckBox_, &QCheckBox::clicked, this, &TEditGraphicButtonForm::SetCheckBoxClick);
    col->addWidget(filter);

    // The image's attributes.
    auto* attrs = new QWidget(side);
    auto* al = new QHBoxLayout(attrs);
    al->setContentsMargins(0, 0, 0, 0);
    colorBtn_ = new QPushButton(QStringLiteral("Background Color"), attrs);
    colorBtn_->setObjectName(QStringLiteral("ColorBtn"));
    colorGrid_ = new TColorGrid16(attrs);
    colorGrid_->setObjectName(QStringLiteral("BtnColorGrid"));
    // The press comes before the colour change it causes, so BtnColorGridChange can tell by this
    // flag whether the right button, which picks the background, made the change.
    colorGrid_->OnMouseDown = [this](Qt::MouseButton b) { BgPickArmed = b == Qt::RightButton; };
    colorGrid_->OnChange = [this] { BtnColorGridChange(); };
    positionBtn_ = new QPushButton(attrs);
    positionBtn_->setObjectName(QStringLiteral("PositionBtn"));
    al->addWidget(colorBtn_);
    al->addWidget(colorGrid_, 1);
    al->addWidget(positionBtn_);
    connect(colorBtn_, &QPushButton::clicked, this, &TEditGraphicButtonForm::ColorBtnClick);
    connect(positionBtn_, &QPushButton::clicked, this, &TEditGraphicButtonForm::PositionBtnClick);
    col->addWidget(attrs);
    noLinkBtn_ = new QPushButton(side);
    noLinkBtn_->setObjectName(QStringLiteral("NoLinkBtn"));
    connect(noLinkBtn_, &QPushButton::clicked, this, &TEditGraphicButtonForm::NoLinkBtnClick);
    col->addWidget(noLinkBtn_);
    fixCBox_ = new QCheckBox(side);
    fixCBox_->setObjectName(QStringLiteral("FixCBox"));
    connect(fixCBox_, &QCheckBox::clicked, this, &TEditGraphicButtonForm::FixCBoxClick);
    col->addWidget(fixCBox_);
    scroll->setWidget(side);
    row->addWidget(scroll);
    // The window's least height, 600, holds for the controls with the tool
    // bar above them; a smaller workspace scrolls them.
    const QToolBar* bar = findChild<QToolBar*>(QStringLiteral("ToolBar1"), Qt::FindDirectChildrenOnly);
    const int margins = 2 * 2;  // Panel1's
    // With a tool bar 36 pixels high the least height is 600 - 4 - 36 = 560; without a tool bar it
    // is 596.
    side->setMinimumHeight(600 - margins - (bar ? bar->sizeHint().height() : 0));
    resize(925, 705);
}

TEditGraphicButtonForm::~TEditGraphicButtonForm() = default;

// Builds the form and loads its data in one go. It returns null after showing the message if a
// step throws, so the caller gets either a loaded form or none.
job::EditorBase* TEditGraphicButtonForm::Create(job::EditorHost& host, const job::EditorClass& cls,
                                                job::TActionA* entry)
{
    auto* w = new TEditGraphicButtonForm(host, cls, entry);
    try {
        // MakeListData returns at once while Busy is set, which would leave the lists empty.
        w->Busy = false;
        w->ReadInitData();
        w->MakeListData();
        w->ReadEdf(entry ? entry->EdfName : QString());
    } catch (const std::exception& ex) {
        // The form is gone before the message shows, so the message takes the host's area as its
        // parent.
        delete w;
        DialogService::error(host.MdiArea(), QApplication::applicationName(), QString::fromLocal8Bit(ex.what()));
        return nullptr;
    }
    return w;
}

// ---- creation ---------------------------------------------------------------------

int TEditGraphicButtonForm::clientWidth() const
{
    // The scroll bar's width is taken off whether or not the bar shows. Otherwise its coming or
    // going would change the column count, and with it the row count that decides whether the bar
    // is needed.
    const int bar = imgGrid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, imgGrid_);
    return std::max(0, imgGrid_->contentsRect().width() - bar);
}

// Takes the size, number and file prefix of the images from the parameters and lays out the image
// grid by them. Cell arithmetic elsewhere divides by columns_, so this must run before a cell is
// drawn or a cursor placed.
void TEditGraphicButtonForm::ReadInitData()
{
    const std::string p1213 = orvik::GetParaText(1213);
    const touch::ImageSet set = touch::ImageSetForParams(p1213, orvik::GetParaText(1214));
    ImageCount = set.count;
    ImageWidth = set.width;
    ImageHeight = set.height;
    NumberFontSize = set.numberFontSize;
    ImagePrefix = set.prefix;
    depth_ = int(common::EcrColorDepthFromParam(p1213));
    // Each cell is 8 pixels wider and higher than its image. With images 64 wide, the least grid
    // width below comes to 2 * 72 = 144, plus the frame and the scroll bar.
    imgGrid_->setDefaultColWidth(ImageWidth + 8);
    imgGrid_->setDefaultRowHeight(ImageHeight + 8);
    // Two images across at least, with the grid's own scroll bar.
    imgGrid_->setMinimumWidth(2 * (ImageWidth + 8) + 2 * imgGrid_->frameWidth() +
                              imgGrid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, imgGrid_));
    columns_ = touch::ImageGridColumns(clientWidth(), ImageWidth);
    imgGrid_->setColCount(columns_);
    imgGrid_->setRowCount(touch::ImageGridRows(ImageCount, columns_));
    const orvik::TParaDat* attrs = orvik::FindParaDat(orvik::jobTables().Para, 5160);
    // A missing 5160 entry or a negative count gives 0 records. The count is what links_ has to
    // tell which images can take a colour and position.
    links_.AttrRecords = attrs ? std::max(0, int(attrs->RecCount)) : 0;
    ImageFolder = touch::ImageFolder(orvik::jobState().ProgramDir);
    // From here on pictures_ is given bare file names, while slotFile puts the same folder in
    // front of them itself.
    pictures_.SetFolder(ImageFolder);
    links_.ClearChanges();

    const orvik::DataLists& l = orvik::jobTables().Lists;
    // The group and kitchen printer boxes get an extra choice for PLUs without a link; the
    // category box has none, so its null caption also turns the count passed along to 0.
    auto fill = [](QComboBox* cb, const std::vector<std::string>& items, const char* unlinked) {
        editors::FillFilterCombo(cb, editors::FilterChoices(items, unlinked ? 1 : 0, unlinked), 0);
    };
    fill(combo_[0], l.GroupAList2.items, "No Linked to Group");
    fill(combo_[1], l.CategoryNameList.items, nullptr);
    fill(combo_[2], l.KpNameList.items, "No Linked to KP");
}

// Copies the job's lists into links_, so that edits stay with the form until WriteModData puts
// them back. The lists are parallel: entry i of the names, images and codes belongs to the same
// item.
void TEditGraphicButtonForm::MakeListData()
{
    if (Busy)
        return;
    const orvik::DataLists& l = orvik::jobTables().Lists;
    links_.ImageColors = l.GButtonOList.items;
    links_.ImageAligns = l.GButtonFList.items;
    links_.Plu.Names = l.PluNameList.items;
    links_.Plu.Images = l.PluGFieldList.items;
    links_.PluCodes = l.PluCodeList.items;
    links_.Func.Names = l.GButtonFuncList4.items;
    links_.Func.Images = l.GButtonFuncList1.items;
    links_.FuncCodes = l.GButtonFuncList5.items;
    // The first name of the look-up and cooking lists is dropped while their image lists are taken
    // whole, so image 0 goes with the second name of the job's list.
    links_.LookUp.Names = withoutFirst(l.LookUpPluNameList.items);
    links_.LookUp.Images = l.GButtonFuncList2.items;
    links_.Cook.Names = withoutFirst(l.CookingList.items);
    links_.Cook.Images = l.GButtonFuncList3.items;
    // What has just been loaded counts as unchanged; only later edits make links_ dirty.
    links_.ClearChanges();
}

// Reads the job once, line by line, for what the job tables do not give: the group, category and
// kitchen printer of each PLU line, and the function code of each 5161 record. It throws if the
// job cannot be read, which Create turns into a message.
void TEditGraphicButtonForm::ReadEdf(const QString& edfFile)
{
    const orvik::EdfLines lines(orvik::corefiles::bytesPath(edfFile));
    if (!lines.exists())
        throw std::runtime_error("Cannot read " + orvik::corefiles::bytesPath(edfFile));
    const orvik::ProgressSink& progress = orvik::jobState().Progress;
    progress.range(0, int(lines.size()));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    links_.PluGroupNos.clear();
    links_.PluCategoryNos.clear();
    links_.PluKpNos.clear();
    links_.FuncRecordCodes.clear();
    const orvik::PluFilterFields fields(orvik::jobTables().PluParaList);
    for (size_t i = 0; i < lines.size(); ++i) {
        if ((i & 1023) == 0)
            progress.position(int(i));
        const std::string_view line = lines[i];
        if (line.substr(0, 5) == "5161:") {
            // The function each record holds, for pairing the Function rows with their records.
            const orvik::TPresetDat rec = orvik::ParsePresetLine(line);
            // The record number sizes the list, so the limit keeps a damaged line from asking for
            // a huge one, and 0 or less from indexing before its start.
            if (rec.RecNo >= 1 && rec.RecNo <= 100000) {
                if (links_.FuncRecordCodes.size() < size_t(rec.RecNo))
                    links_.FuncRecordCodes.resize(size_t(rec.RecNo));
                // Record 7 goes to entry 6. Records may come in any order or leave gaps; the
                // entries of missing ones stay empty.
                links_.FuncRecordCodes[size_t(rec.RecNo) - 1] = std::string(touch::TaggedField(rec.Data, 'C'));
            }
            continue;
        }
        if (line.substr(0, 5) != "9010:")
            continue;
        // Every 9010 line gives one entry, empty where the field is missing,
        // so that entry i stays the i-th PLU's.
        const std::string_view data = line.substr(5);
        links_.PluGroupNos.push_back(fields.Value(data, 'L').value_or(std::string()));
        links_.PluCategoryNos.push_back(fields.Value(data, 'G').value_or(std::string()));
        links_.PluKpNos.push_back(fields.Value(data, 'K').value_or(std::string()));
    }
    // Needs the whole of FuncRecordCodes, so it waits until the last line is read. The image list
    // passed here is in record order, while the grid's rows follow the function names.
    links_.PairFuncRows(orvik::jobTables().Lists.GButtonFuncList1.items);
    progress.position(0);
    QApplication::restoreOverrideCursor();
}

void TEditGraphicButtonForm::SetData(const QString&)
{
    // The job was read by the creation (ReadEdf).
}

void TEditGraphicButtonForm::SetCaption()
{
    auto t = [](int item, const char* builtIn) { return Text({10, 206, item, builtIn}); };
    pages_->setTabText(0, t(5, "PLU"));
    pages_->setTabText(1, t(2, "Function"));
    pages_->setTabText(2, t(3, "Look Up PLU"));
    pages_->setTabText(3, t(4, "Cooking"));
    positionBtn_->setText(t(13, "Position"));
    noLinkBtn_->setText(t(15, "No Link"));
    fixCBox_->setText(t(18, "No jump to the assigned image."));
}

// Fills the four link grids from links_. List entry i stands in row i + 1 under the heading, and
// assign counts back by the same rule: row 3 is entry 2.
void TEditGraphicButtonForm::SetGridData()
{
    const QString image = Text({10, 206, 16, "Image"});
    struct Kind {
        controls::TStringGridEx* grid;
        touch::LinkList* list;
        QString heading;
    };
    const Kind kinds[] = {{funcGrid_, &links_.Func, Text({10, 206, 2, "Function"})},
                          {lkGrid_, &links_.LookUp, Text({10, 206, 3, "Look Up PLU"})},
                          {cookGrid_, &links_.Cook, Text({10, 206, 4, "Cooking"})},
                          {pluGrid_, &links_.Plu, Text({10, 206, 5, "PLU"})}};
    for (const Kind& k : kinds) {
        const size_t n = k.list->Names.size();
        // A name without an image entry starts as "0000", so the loop below and later writes by
        // row find an entry for each name.
        if (k.list->Images.size() < n)
            k.list->Images.resize(n, "0000");
        controls::GridStore& store = k.grid->Store();
        store.SetRowCount(int(n) + 1);
        for (size_t i = 0; i < n; ++i) {
            store.SetCell(0, int(i) + 1, k.list->Names[i]);
            store.SetCell(1, int(i) + 1, k.list->Images[i]);
        }
        // The cells were written straight to the store, so the grid is told once here instead of
        // once for each cell.
        k.grid->Changed();
        k.grid->setCells(0, 0, k.heading);
        k.grid->setCells(1, 0, image);
        k.grid->AutoSizeColumns();
    }
}

void TEditGraphicButtonForm::DataRead()
{
    SetGridData();
    // Turning to the first page would otherwise run ListPageControlChange, which moves the focus
    // and the cursor by itself.
    Busy = true;
    pages_->setCurrentIndex(0);
    SelectedImage = touch::DecValue(pluGrid_->CellBytes(1, 1), 0);
    ImgNumToPoint(SelectedImage);
    Busy = false;
    BgPickArmed = false;
    // Comes last, so the form opens as unmodified whatever the filling above has set off.
    ClearModified();
}

// ---- cells and the cursor ------------------------------------------------------------

std::string TEditGraphicButtonForm::slotFile(int n) const
{
    return ImageFolder + ImagePrefix + touch::ImageNoText(n) + ".bmp";
}

// Paints one cell from the form's state alone. Cells are numbered along the rows from 0, the cell
// for no image, so the grid has ImageCount + 1 cells in use.
void TEditGraphicButtonForm::drawCell(QPainter& p, int col, int row, const QRect& rect)
{
    const int n = col + row * columns_;
    // With 12 images in 5 columns, the cell at column 3, row 2 is 3 + 2 * 5 = 13, past the last
    // image, and is filled in plain grey.
    if (n > ImageCount) {
        p.fillRect(rect, QColor(0xC0, 0xC0, 0xC0));
        return;
    }
    ImageCellLook look;
    look.image = n;
    look.cursor = col == CurCol && row == CurRow;
    look.focused = n == SelectedImage;
    look.slotWidth = ImageWidth;
    look.slotHeight = ImageHeight;
    look.numberFontSize = NumberFontSize;
    // A font set in pixels reports a point size of -1; 8 stands in for it.
    look.windowFontSize = font().pointSize() > 0 ? font().pointSize() : 8;
    // Cell 0 has no bitmap, colour or position of its own, so the look keeps its defaults there.
    if (n >= 1) {
        look.picture = cache_.Picture(QFile::decodeName(QByteArray::fromStdString(slotFile(n))));
        const auto depth = common::EcrColorDepth(depth_);
        look.background = toQColor(touch::EcrHexToColor(links_.ImageColor(n), touch::EcrCodeToColor(146, depth), depth));
        look.align = links_.ImageAlign(n);
    }
    PaintImageCell(p, rect, look);
}

void TEditGraphicButtonForm::repaintCursor()
{
    // Both cells need a repaint: the one the cursor left, to remove its mark, and the one it is on
    // now. Callers therefore move CurCol and CurRow to PrevCol and PrevRow before they set new
    // ones.
    imgGrid_->viewport()->update(imgGrid_->CellRect(PrevCol, PrevRow));
    imgGrid_->viewport()->update(imgGrid_->CellRect(CurCol, CurRow));
    // The images after the model's last colour and position record take
    // neither: the controls say so.
    const QString why = QString::fromStdString(links_.NoAttrReason(SelectedImage));
    for (QWidget* w : std::initializer_list<QWidget*>{colorBtn_, colorGrid_, positionBtn_}) {
        w->setEnabled(why.isEmpty());
        w->setToolTip(why);
    }
}

// Moves the cursor to an image by its number, the reverse of PointToImgNum. In 5 columns image 13
// is at column 13 % 5 = 3, row 13 / 5 = 2. A negative number leaves the cursor where it is.
void TEditGraphicButtonForm::ImgNumToPoint(int n)
{
    if (n < 0)
        return;
    PrevCol = CurCol;
    PrevRow = CurRow;
    CurCol = n % columns_;
    CurRow = n / columns_;
    // NoJump stops only the focus and the scrolling; the mark still moves. The row test covers a
    // link to an image number beyond those the grid has rows for.
    if (!NoJump && CurRow < imgGrid_->RowCount()) {
        imgGrid_->FocusCell(CurCol, CurRow);
        imgGrid_->scrollTo(imgGrid_->Model()->index(CurRow, CurCol));
    }
    repaintCursor();
}

// Does not scroll or set the focus, since the cell was just pressed and is already in view.
void TEditGraphicButtonForm::PointToImgNum(int col, int row)
{
    SelectedImage = col + row * columns_;
    PrevCol = CurCol;
    PrevRow = CurRow;
    CurCol = col;
    CurRow = row;
    repaintCursor();
}

// A new column count moves the images to other cells, so the cursor is worked out again from the
// image number: image 13 goes from column 3, row 2 in 5 columns to column 1, row 3 in 4 columns.
void TEditGraphicButtonForm::FormResize()
{
    if (Busy || ImageWidth <= 0)
        return;
    columns_ = touch::ImageGridColumns(clientWidth(), ImageWidth);
    imgGrid_->setColCount(columns_);
    imgGrid_->setRowCount(touch::ImageGridRows(ImageCount, columns_));
    PrevCol = CurCol;
    PrevRow = CurRow;
    CurCol = std::max(SelectedImage, 0) % columns_;
    CurRow = std::max(SelectedImage, 0) / columns_;
    imgGrid_->viewport()->update();
}

bool TEditGraphicButtonForm::eventFilter(QObject* watched, QEvent* event)
{
    // The grid's own size counts: it changes after the window's, through the layouts.
    if (watched == imgGrid_ && event->type() == QEvent::Resize)
        FormResize();
    return EditorFrame::eventFilter(watched, event);
}

// ---- links ---------------------------------------------------------------------------

controls::TStringGridEx* TEditGraphicButtonForm::linkGrid(int tab) const
{
    switch (tab) {
    // Tab 0 has two grids, and the one on screen is the one whose rows LinkRow counts.
    case 0: return FilterShown() ? linkPluGrid_ : pluGrid_;
    case 1: return funcGrid_;
    case 2: return lkGrid_;
    case 3: return cookGrid_;
    default: return nullptr;
    }
}

int TEditGraphicButtonForm::activeTab() const { return pages_->currentIndex(); }

// Asks isHidden, not isVisible: a grid on a page that is not in front is not visible, yet the
// filter is still on.
bool TEditGraphicButtonForm::FilterShown() const { return !linkPluGrid_->isHidden(); }

// Follows a row picked in a link grid: keeps the row as the target of the next link and moves the
// picture cursor to the image it is linked to.
void TEditGraphicButtonForm::LinkGridSelectCell(int tab, int row)
{
    if (Busy)
        return;
    Busy = true;
    LinkRow = row;
    if (tab == 0 && FilterShown()) {
        const std::string name = linkPluGrid_->CellBytes(0, row);
        // The heading, or the blank row of a filter without matches, names no PLU; the cursor goes
        // to the cell for no image.
        if (row == 0 || name.empty()) {
            ImgNumToPoint(0);
            Busy = false;
            return;
        }
        // A filtered row number says nothing about the PLU's place in the full list, so the PLU is
        // found by name and its image is read from the full grid, at index + 1.
        const int i = links_.PluIndexByName(name);
        SelectedImage = touch::DecValue(pluGrid_->CellBytes(1, i + 1), 0);
    } else {
        controls::TStringGridEx* g = tab == 0 ? pluGrid_ : linkGrid(tab);
        SelectedImage = g ? touch::DecValue(g->CellBytes(1, row), 0) : 0;
    }
    ImgNumToPoint(SelectedImage);
    Busy = false;
}

void TEditGraphicButtonForm::ListPageControlChange(int tab)
{
    if (Busy)
        return;
    Busy = true;
    controls::TStringGridEx* g = tab == 0 ? pluGrid_ : linkGrid(tab);
    if (g) {
        SelectedImage = touch::DecValue(g->CellBytes(1, 1), 0);
        // FocusCell can report the new row, but LinkGridSelectCell does nothing while Busy is set,
        // so LinkRow is set by hand below.
        if (g->RowCount() > 1)
            g->FocusCell(0, 1);
        ImgNumToPoint(SelectedImage);
        LinkRow = 1;
    }
    Busy = false;
}

// Links the image to the row at LinkRow of the open page, in the grid and in links_ alike; image 0
// takes the link away. The form is marked modified only at the end, so a refused link, which
// returns earlier, leaves it as it was.
void TEditGraphicButtonForm::assign(int image)
{
    // Row 0 is the heading, and no row has been picked below that.
    if (LinkRow <= 0)
        return;
    const std::string t = touch::ImageNoText(image);
    const int tab = activeTab();
    // A PLU whose deletion waits for the next save takes no link: it would
    // go with the PLU.
    auto refusedPlu = [this](int i) {
        const std::string code = i >= 0 && size_t(i) < links_.PluCodes.size() ? links_.PluCodes[size_t(i)] : std::string();
        if (!touch::PluDeletionWaits(ModFile(), code))
            return false;
        DialogService::warning(this, windowTitle(),
                               Text({10, 206, 41, "PLU %1 is deleted by an edit made earlier that waits for the next "
                                                  "save: an image linked to it would not be saved."})
                                   .arg(QString::fromStdString(code)));
        return true;
    };
    if (tab == 0) {
        if (FilterShown()) {
            const std::string name = linkPluGrid_->CellBytes(0, LinkRow);
            if (name.empty()) {
                ImgNumToPoint(0);
                return;
            }
            const int i = links_.PluIndexByName(name);
            if (i < 0 || refusedPlu(i))
                return;
            linkPluGrid_->setCellBytes(1, LinkRow, t);
            // The full grid gets the number too: it is the grid shown once the filter is lifted,
            // and the one from which LinkGridSelectCell reads a filtered PLU's image.
            pluGrid_->setCellBytes(1, i + 1, t);
            links_.LinkPlu(i, image);
        } else {
            if (LinkRow > int(links_.Plu.Names.size()) || refusedPlu(LinkRow - 1))
                return;
            pluGrid_->setCellBytes(1, LinkRow, t);
            links_.LinkPlu(LinkRow - 1, image);
        }
    } else if (tab == 1) {
        if (LinkRow > int(links_.Func.Names.size()))
            return;
        // The grid may be sorted: the row is matched by its name.
        const int i = links_.FuncIndexByName(funcGrid_->CellBytes(0, LinkRow));
        // The link is tried before the cell is written, so a refused one leaves the old number on
        // screen.
        if (!links_.LinkFunc(i, image)) {
            // No record of the job holds this function: the link has nowhere to go.
            DialogService::warning(this, QApplication::applicationName(),
                                   QStringLiteral("No record of the job holds the function \"%1\": its image link "
                                                  "cannot be kept.")
                                       .arg(funcGrid_->Cells(0, LinkRow)));
            return;
        }
        funcGrid_->setCellBytes(1, LinkRow, t);
    } else {
        touch::LinkList& list = tab == 2 ? links_.LookUp : links_.Cook;
        if (LinkRow > int(list.Names.size()))
            return;
        linkGrid(tab)->setCellBytes(1, LinkRow, t);
        // These two grids do not sort, so the row gives the entry directly.
        list.Set(LinkRow - 1, t);
    }
    MarkModified();
}

void TEditGraphicButtonForm::GBtnImgGridMouseDown(Qt::MouseButton button, int col, int row)
{
    // The right button is left to GBtnImgGridMouseUp, so loading a picture with it does not change
    // a link.
    if (button == Qt::RightButton || Busy || col < 0 || row < 0)
        return;
    const int n = col + row * columns_;
    if (n > ImageCount)
        return;   // a blank cell after the last image: nothing to link or load
    ClickCol = col;
    ClickRow = row;
    Busy = true;
    PointToImgNum(col, row);
    // Kept for a double click, whose handler is not told the cell.
    LoadSlot = SelectedImage;
    assign(SelectedImage);
    Busy = false;
}

// The right button loads a picture into the cell under it. Neither the cursor nor the links
// change; only LoadSlot is set before the double click handler is used for the rest.
void TEditGraphicButtonForm::GBtnImgGridMouseUp(Qt::MouseButton button, int col, int row)
{
    if (button != Qt::RightButton || col < 0 || row < 0)
        return;
    const int n = col + row * columns_;
    if (n > ImageCount)
        return;
    LoadSlot = n;
    GBtnImgGridDblClick();
}

void TEditGraphicButtonForm::NoLinkBtnClick()
{
    if (Busy)
        return;
    Busy = true;
    SelectedImage = 0;
    ImgNumToPoint(0);
    assign(0);
    Busy = false;
}

void TEditGraphicButtonForm::FixCBoxClick() { NoJump = fixCBox_->isChecked(); }

// ---- attributes ------------------------------------------------------------------------

void TEditGraphicButtonForm::attrChanged()
{
    // The selected image's cell is repainted through the cursor, which marks it, so the new colour
    // or position shows at once.
    repaintCursor();
    MarkModified();
}

void TEditGraphicButtonForm::ColorBtnClick()
{
    // Image 0 stands for no image and has no attributes to change.
    if (SelectedImage <= 0)
        return;
    const auto depth = common::EcrColorDepth(depth_);
    // The same call as in drawCell, so the dialog opens on the colour that the cell shows.
    // Cancelling it leaves the image and the modified state alone.
    QColor c = toQColor(touch::EcrHexToColor(links_.ImageColor(SelectedImage), touch::EcrCodeToColor(146, depth), depth));
    if (!DialogService::color(this, QString(), c))
        return;
    links_.SetImageColor(SelectedImage, touch::ColorToEcrHex(toColorRef(c), depth));
    attrChanged();
}

void TEditGraphicButtonForm::BtnColorGridChange()
{
    // A left press in the colour grid clears BgPickArmed, so changes it makes there do not touch
    // the image.
    if (!BgPickArmed || SelectedImage <= 0)
        return;
    links_.SetImageColor(SelectedImage,
                         touch::ColorToEcrHex(toColorRef(colorGrid_->BackgroundColor()), common::EcrColorDepth(depth_)));
    attrChanged();
}

void TEditGraphicButtonForm::PositionBtnClick()
{
    if (SelectedImage <= 0)
        return;
    links_.TogglePosition(SelectedImage);
    attrChanged();
}

// ---- the PLU filter -----------------------------------------------------------------

void TEditGraphicButtonForm::SetCheckBoxClick()
{
    const bool on = setCheckBox_->isChecked();
    for (int k = 0; k < 3; ++k) {
        radio_[k]->setEnabled(on);
        // The boxes all go off first; the one beside the marked round button is turned on again
        // below. With no button marked, the full list stays until one is clicked.
        combo_[k]->setEnabled(false);
    }
    if (!on) {
        linkPluGrid_->hide();
        pluGrid_->show();
        return;
    }
    for (int k = 0; k < 3; ++k)
        if (radio_[k]->isChecked()) {
            combo_[k]->setEnabled(true);
            ApplyFilter();
        }
}

// Leaves only the box beside the clicked button enabled, then shows the list by that box's present
// choice.
void TEditGraphicButtonForm::FilterRadioClick(int kind)
{
    if (!radio_[kind]->isChecked()) {
        combo_[kind]->setEnabled(false);
        return;
    }
    for (int k = 0; k < 3; ++k)
        combo_[k]->setEnabled(k == kind);
    ApplyFilter();
}

// Returns places in the full PLU list, not the PLUs themselves, so that the caller can take both
// name and image from links_. The kind letter picks the values to test and the way they are
// compared with the target.
std::vector<std::size_t> GButtonFilterRows(const touch::GButtonLinks &links, char kind, int target)
{
    const touch::PluFilterKind k = touch::PluFilterKindOf(kind);
    return FilteredPluRows(links.FilterValues(kind), links.Plu.Names.size(),
                           [&](std::string_view v) { return touch::PluFilterMatches(k, v, target); });
}

void TEditGraphicButtonForm::ApplyFilter()
{
    int kind = -1;
    for (int k = 0; k < 3; ++k)
        if (radio_[k]->isChecked())
            kind = k;
    // Without a marked round button there is nothing to filter by, and the grids stay as they are.
    if (kind < 0)
        return;
    // The buttons stand in the order group, category, kitchen printer, and the letters are the
    // field tags that ReadEdf read these values by: L, G and K.
    const char letter = "LGK"[kind];
    const int target = touch::FilterTarget(letter, combo_[kind]->currentIndex(), combo_[kind]->count());
    const std::vector<std::size_t> rows = GButtonFilterRows(links_, letter, target);
    controls::GridStore& store = linkPluGrid_->Store();
    // Three matches give 4 rows with the heading. No match gives 2, the second one blank.
    store.SetRowCount(std::max<int>(int(rows.size()), 1) + 1);
    // Row 1 is cleared first, since without matches it would keep the PLU of the last filter and
    // could still take a link. Its empty name is what LinkGridSelectCell and assign stop at.
    store.SetCell(0, 1, "");
    store.SetCell(1, 1, "");
    for (size_t r = 0; r < rows.size(); ++r) {
        const size_t i = rows[r];
        store.SetCell(0, int(r) + 1, links_.Plu.Names[i]);
        store.SetCell(1, int(r) + 1, i < links_.Plu.Images.size() ? links_.Plu.Images[i] : "0000");
    }
    linkPluGrid_->Changed();
    linkPluGrid_->setCells(0, 0, Text({10, 206, 5, "PLU"}));
    linkPluGrid_->setCells(1, 0, Text({10, 206, 16, "Image"}));
    linkPluGrid_->AutoSizeColumns();
    pluGrid_->hide();
    linkPluGrid_->show();
}

// ---- pictures -------------------------------------------------------------------------

QString TEditGraphicButtonForm::LoadImageFile()
{
    if (Busy)
        return {};
    // Clears Busy on every way out of the function, the early returns and an exception included.
    struct Guard {
        bool& b;
        explicit Guard(bool& f) : b(f) { b = true; }
        ~Guard() { b = false; }
    } guard(Busy);
    orvik::JobState& st = orvik::jobState();
    const QString start = QString::fromLocal8Bit(st.DialogFolder("OpenDialog", "GraphicBtn_Open"));
    const QString file = DialogService::openFileName(this, QString(), start, QStringLiteral("BMP File(*.BMP)|*.bmp"));
    if (file.isEmpty())
        return {};
    const QString error = QStringLiteral("Error !");
    if (!QFileInfo(file).isFile()) {
        DialogService::error(this, error, QStringLiteral("File not found"));
        return {};
    }
    std::string head;
    QFile f(file);
    // At most 64 << 20 = 67108864 bytes are read. If the file does not open, head stays empty and
    // goes to the check as it is.
    if (f.open(QIODevice::ReadOnly))
        head = f.read(64 << 20).toStdString();   // the whole picture: its size is checked too
    f.close();
    // Stored before the picture is checked, so the next dialog starts in this folder even if this
    // picture is refused.
    st.StoreDialogFolder("OpenDialog", "GraphicBtn_Open", QFile::encodeName(file).toStdString());
    const touch::BmpCheck check = touch::CheckBmpHeader(head, ImageWidth, ImageHeight);
    if (check != touch::BmpCheck::Ok) {
        DialogService::error(this, error, QString::fromLatin1(touch::BmpCheckMessage(check)));
        return {};
    }
    return file;
}

void TEditGraphicButtonForm::GBtnImgGridDblClick()
{
    // LoadSlot comes from the last press on the image grid. Cell 0 and the blank cells have no
    // bitmap to replace.
    if (LoadSlot <= 0 || LoadSlot > ImageCount)
        return;
    const QString file = LoadImageFile();
    if (file.isEmpty())
        return;
    std::string error;
    const std::string name = ImagePrefix + touch::ImageNoText(LoadSlot) + ".bmp";
    // The bitmap is replaced now, before any save, which is why pictures_ must be able to restore
    // it when the form closes without saving.
    if (!pictures_.Replace(name, QFile::encodeName(file).toStdString(), error))
        DialogService::error(this, QApplication::applicationName(), QString::fromLocal8Bit(error));
    else
        MarkModified();
    imgGrid_->viewport()->update();
}

// ---- saving and closing -------------------------------------------------------------------

void TEditGraphicButtonForm::WriteModData()
{
    // Saves in two parts, links and then pictures. An error in either is thrown before
    // ClearModified, so the form still counts as modified and the save can be tried again.
    if (!Modified())
        return;
    bool linksDropped = false;
    if (links_.Dirty()) {
        // A PLU line takes its image on the line as the job holds it now,
        // with the edits that wait beside the job (a PLU whose deletion
        // waits has none).
        std::optional<std::vector<std::string>> standing;
        // Shared by the calls of the function below, each of which hands out the next PLU line.
        size_t next = 0;
        std::vector<std::string> dropped;
        const std::string text = links_.ModText(
            [&](std::string_view& line) {
                // The job is read at the first line asked for, so a save that asks for none does
                // not read it. The views handed out point into standing, which therefore lives
                // outside the function.
                if (!standing) {
                    QApplication::setOverrideCursor(Qt::WaitCursor);
                    standing = pluLinesAsTheyStand(orvik::corefiles::bytesPath(EdfFile()),
                                                   orvik::corefiles::bytesPath(ModFile()));
                    QApplication::restoreOverrideCursor();
                }
                if (next >= standing->size())
                    return false;
                line = (*standing)[next++];
                return true;
            },
            &dropped);
        if (!dropped.empty())
            warnDroppedLinks(dropped);
        linksDropped = !dropped.empty();
        QString why;
        // Written before the job's lists are touched and before the changes are cleared, so a
        // failed write loses nothing: the lists stay as they were and links_ stays dirty. The text
        // is empty when there is nothing to send.
        if (!text.empty() && !common::AppendFileBytes(ModFile(), text, common::kModeShared, &why))
            throw std::runtime_error(why.toLocal8Bit().toStdString());
        orvik::DataLists& l = orvik::jobTables().Lists;
        if (links_.AttrDirty) {
            orvik::ReplaceJobList(l.GButtonOList, links_.ImageColors);
            orvik::ReplaceJobList(l.GButtonFList, links_.ImageAligns);
        }
        // The grid's function images follow the names, while the job's list follows the records,
        // so they are put back in record order first. The other lists already match and are taken
        // whole.
        if (links_.Func.Dirty)
            orvik::ReplaceJobList(l.GButtonFuncList1, links_.FuncRecordImages(l.GButtonFuncList1.items));
        if (links_.LookUp.Dirty)
            orvik::ReplaceJobList(l.GButtonFuncList2, links_.LookUp.Images);
        if (links_.Cook.Dirty)
            orvik::ReplaceJobList(l.GButtonFuncList3, links_.Cook.Images);
        if (links_.Plu.Dirty)
            orvik::ReplaceJobList(l.PluGFieldList, links_.Plu.Images);
        // Clearing here, before the pictures are handled, keeps a second try after a picture error
        // from writing the links twice.
        links_.ClearChanges();
    }
    if (pictures_.Pending()) {
        std::string list;
        for (const std::string& f : pictures_.SentFiles())
            list += f + "\r\n";
        const QString seb = orvik::corefiles::qpath(orvik::SideFilePath(orvik::jobState().EdfPath, orvik::JobFileRole::BitmapList));
        QString why;
        // The list of files is written before Commit. If writing fails, the pictures are still
        // pending, and FormClose can put the old ones back.
        if (!list.empty() && !common::AppendFileBytes(seb, list, common::kModeShared, &why))
            throw std::runtime_error(why.toLocal8Bit().toStdString());
        std::string error;
        if (!pictures_.Commit(error))
            throw std::runtime_error(error);
    }
    ClearModified();
    // The PLUs whose links went are no longer the job's: the list shows the job.
    if (linksDropped)
        ShowJobAsItStands();
}

// Lists the PLU codes under the message, one on each line.
void TEditGraphicButtonForm::warnDroppedLinks(const std::vector<std::string>& codes)
{
    QString list;
    for (const std::string& c : codes)
        list += QLatin1Char('\n') + QString::fromStdString(c);
    DialogService::warning(this, windowTitle(),
                           Text({10, 206, 40, "The job no longer holds these PLUs: the images linked to them are not saved."})
                               + list);
}

void TEditGraphicButtonForm::ShowJobAsItStands()
{
    // Works in three steps: the PLU rows are read into rows, links_ takes them over and reports
    // the PLUs that are gone, and the grids are filled again with the user's place kept.
    if (Busy)
        return;
    // The PLUs as the job now holds them, with the user's unsaved links over them.
    touch::GButtonLinks::PluRows rows;
    const orvik::PluFilterFields fields(orvik::jobTables().PluParaList);
    // Nothing of the form has changed up to here, so a job that cannot be read simply leaves the
    // list as it is.
    try {
        for (const std::string& line : pluLinesAsTheyStand(orvik::corefiles::bytesPath(EdfFile()),
                                                           orvik::corefiles::bytesPath(ModFile()))) {
            // Cuts off "9010:", whose length is 5; each line returned begins with it.
            const std::string_view data = std::string_view(line).substr(5);
            rows.Codes.emplace_back(touch::TaggedField(data, 'R'));
            rows.Names.push_back(orvik::jobTables().Chars.EcrToPcText(touch::TaggedField(data, 'N')));
            // The tags differ by letter case: g holds the image link, G the category. A line
            // without g has no link and gets "0000", as in SetGridData.
            bool hasG = false;
            const std::string_view g = touch::TaggedField(data, 'g', &hasG);
            rows.Images.push_back(hasG ? std::string(g) : std::string("0000"));
            rows.Groups.push_back(fields.Value(data, 'L').value_or(std::string()));
            rows.Categories.push_back(fields.Value(data, 'G').value_or(std::string()));
            rows.Kps.push_back(fields.Value(data, 'K').value_or(std::string()));
        }
    } catch (const std::exception&) {
        return;
    }
    // The row and tab the user was on, by the PLU's code.
    const int tab = pages_->currentIndex();
    const int row = pluGrid_->Row();
    // The row number may mean another PLU after the refill, so the code is kept instead. The
    // heading row gives an empty code.
    const std::string code = row >= 1 && size_t(row - 1) < links_.PluCodes.size() ? links_.PluCodes[size_t(row - 1)] : std::string();
    const bool modified = Modified();
    const std::vector<std::string> gone = links_.TakePluRows(std::move(rows));
    // Set only now, after the links are merged, and held while the grids, row and tab change, so
    // that the handlers do not move LinkRow or the cursor.
    Busy = true;
    SetGridData();
    // A filtered list shown is made again from the PLUs as they now stand.
    if (FilterShown())
        ApplyFilter();
    const auto at = std::find(links_.PluCodes.begin(), links_.PluCodes.end(), code);
    if (at != links_.PluCodes.end() && !FilterShown())
        pluGrid_->setRow(int(at - links_.PluCodes.begin()) + 1);
    pages_->setCurrentIndex(tab);
    Busy = false;
    // A refill is not an edit by the user: a form that was unmodified before it stays so.
    if (!modified)
        ClearModified();
    if (!gone.empty())
        warnDroppedLinks(gone);
}

void TEditGraphicButtonForm::FormClose()
{
    if (pictures_.Pending()) {
        // Closed without saving: the replaced pictures go back.
        std::string error;
        // If the pictures cannot be put back, the user is told, and closing goes on.
        if (!pictures_.Restore(error))
            DialogService::error(this, QApplication::applicationName(), QString::fromLocal8Bit(error));
    }
    Host().SetColumnOptionEnabled(true);
}

}  // namespace editors
