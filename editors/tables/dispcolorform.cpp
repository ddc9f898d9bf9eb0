/*
 * Edits the screen colours of record code 1001 in a grid beside a mock-up of the register screen.
 * DispControl builds the controls, SetDataToGrid collects one item per record, and the first
 * ShowRow fills the grid and paints the mock-up. items_ holds the colours in record order, while
 * view_, listsAll_ and has820_ decide which items the grid lists, so a grid row must go through
 * ItemOfRow to reach its item. A double click in the grid or mock-up leads to ChangColor, and
 * WriteModData stores the records plus, on 16-bit screens, the exact colours in the ini file.
 */
#include "editors/tables/dispcolorform.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/paratable.h"
#include "common/inifile.h"
#include "common/filelayer.h"
#include "common/ui/dialogservice.h"
#include "controls/strcolgrid.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace editors {

using common::EcrColorDepth;
using common::RgbColor;
using orvik::DispColorView;

namespace {

constexpr int kCodeRecord = 1001;
constexpr int kMirrorCode = 101;   // the system flags the 8-bit codes are mirrored into

// HasGrid is off because DispControl builds the form's own three-column grid, which DataGrid()
// hands out.
FrameSettings settings()
{
    FrameSettings s;
    s.RecordCode = kCodeRecord;
    s.Title = {0, 0, 0, "Screen Color"};
    s.HelpContext = 106;
    s.Parser = LayoutParser::Plain;
    s.HasGrid = false;
    s.InitDataFallback = false;
    s.Font = FontScope::Window;
    return s;
}

QColor toQ(RgbColor c) { return QColor(c.r, c.g, c.b); }
RgbColor fromQ(const QColor& c) { return {std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue())}; }
// A platform colour value (blue in the high byte).
QColor platform(unsigned v) { return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)); }

void setTextColor(QLabel* l, const QColor& c)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}
// A child widget does not paint its own Window colour by default; without the auto-fill the
// palette change would not show.
void setBackColor(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}
// The mock-up keeps its current colours only in the palettes; changDispColor and fixCursorText
// read them back through these two.
QColor textColor(const QWidget* w) { return w->palette().color(QPalette::WindowText); }
QColor backColor(const QWidget* w) { return w->palette().color(QPalette::Window); }

// Callers pick lines by position, so the order within the section is what ties a name to its item.
std::vector<std::string> padLines(const char* header)
{
    std::vector<std::string> out;
    for (const std::string& l : orvik::ReadPadSection(orvik::PadPathOf(orvik::jobState().ParaPath), header))
        out.push_back(orvik::StripComment(l));
    return out;
}

}  // namespace

TEditDispColorForm::TEditDispColorForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
    : EditorFrame(host, cls, entry, settings())
{
    resize(630, 355);
}

job::EditorBase* TEditDispColorForm::Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry)
{
    return new TEditDispColorForm(host, cls, entry);
}

QAbstractItemView* TEditDispColorForm::DataGrid() const { return dataGrid_; }

// Rows and items both count from 1. The result has to match the order in which fillList lists the
// items: in the table plan, for instance, row 1 holds item 8.
int TEditDispColorForm::ItemOfRow(int row) const
{
    return orvik::DispColorItemOfRow(row, view_, has820_, listsAll_);
}

// checkedId() is -1 when no button is checked; that counts as colour, index 0.
int TEditDispColorForm::ColorRgIndex() const { return colorGroup_->checkedId() < 0 ? 0 : colorGroup_->checkedId(); }

// A missing or disabled button is ignored, so 16-bit screens stay in colour. setChecked does not
// emit idClicked, hence the explicit repaint.
void TEditDispColorForm::SetColorRgIndex(int index)
{
    if (QAbstractButton* b = colorGroup_->button(index); b && b->isEnabled())
        b->setChecked(true);
    updateDisplay();
}

// ---- controls ------------------------------------------------------------------

void TEditDispColorForm::DispControl()
{
    const int model = orvik::jobState().ModelCode;
    listsAll_ = orvik::DispColorListsAll(model);
    depth_ = common::EcrColorDepthFromParam(orvik::GetParaText(1213));
    if (const orvik::TParaDat* d = ParaDat())
        width_ = orvik::DispColorCodeWidth(model, d->RecBytes);
    // One field with letter H is enough for the records to be read as colour codes; without it
    // SetDataToGrid gives the items black.
    for (const orvik::ParaField& f : ExParList())
        hasH_ = hasH_ || f.Letter == 'H';
    names_ = padLines("#810");
    list820_ = padLines("#820");
    // A "#820" section adds items from 16 on to the register list and brings the PREVIOUS line
    // into the mock-up.
    has820_ = !list820_.empty();

    auto* outer = new QHBoxLayout(EditPane());
    outer->setContentsMargins(0, 0, 0, 0);
    auto* left = new QVBoxLayout;
    selView_ = new QComboBox(EditPane());
    selView_->setObjectName(QStringLiteral("Sel_Text_Color"));
    selView_->setAccessibleName(QStringLiteral("Text colours shown"));
    selView_->addItems({QStringLiteral("Register Mode Text Color"), QStringLiteral("Table Plan Text Color")});
    selView_->setEnabled(!listsAll_);
    // Connected after addItems, which moves the index from -1 to 0: switchView would otherwise run
    // before the grid and the mock-up exist.
    connect(selView_, &QComboBox::currentIndexChanged, this, [this](int i) { switchView(i); });
    left->addWidget(selView_);

    dataGrid_ = new controls::TStrColGrid(EditPane());
    dataGrid_->setObjectName(QStringLiteral("DataGrid"));
    dataGrid_->setAccessibleName(QStringLiteral("Colours"));
    dataGrid_->setColCount(3);
    dataGrid_->setRowCount(2);
    dataGrid_->setFixedRows(1);
    dataGrid_->setFixedCols(0);
    // Cells cannot be typed into, so the code, the swatch and the item change together through
    // ChangColor.
    dataGrid_->setOptions(dataGrid_->Options() & ~controls::TGridOptions(controls::goEditing));
    dataGrid_->setColWidths(0, 205);
    dataGrid_->setColWidths(1, 31);
    dataGrid_->setColWidths(2, 40);
    dataGrid_->OnDblClick = [this] { ChangColor(dataGrid_->Row()); };
    dataGrid_->OnKeyPress = [this](QChar& key) {
        if (key == QLatin1Char('\r') || key == QLatin1Char('\n')) {
            ChangColor(dataGrid_->Row());
            key = QChar();
        }
    };
    left->addWidget(dataGrid_, 1);
    outer->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    colorRg_ = new QGroupBox(EditPane());
    colorRg_->setObjectName(QStringLiteral("ColorRg"));
    colorGroup_ = new QButtonGroup(colorRg_);
    auto* rgLayout = new QVBoxLayout(colorRg_);
    for (int i = 0; i < 2; ++i) {
        auto* b = new QRadioButton(colorRg_);
        b->setObjectName(QStringLiteral("ColorRg%1").arg(i));
        colorGroup_->addButton(b, i);
        rgLayout->addWidget(b);
    }
    colorGroup_->button(0)->setChecked(true);
    connect(colorGroup_, &QButtonGroup::idClicked, this, [this](int) { updateDisplay(); });
    right->addWidget(colorRg_);
    auto* screen = new QWidget(EditPane());
    // Has to come before the el_ lookups below, since it is what fills el_.
    buildMockUp(screen);
    right->addWidget(screen, 1);
    outer->addLayout(right, 1);

    if (depth_ == EcrColorDepth::Bits16) {
        // The 16-bit screens: icon and status strips, no monochrome choice,
        // no date, receipt or price panels.
        colorGroup_->button(1)->setEnabled(false);
        el_["IconStrip"]->show();
        el_["StatusStrip"]->show();
        el_["DatePanel"]->hide();
        el_["ReceiptPanel"]->hide();
        el_["PricePanel"]->hide();
    } else {
        // Only a stored 1 selects monochrome; a missing or different value leaves the colour
        // button checked.
        const int stored = common::IniReadInt(ClassName().toStdString(), "ColorRg.ItemIndex", 0, IniFile());
        if (stored == 1)
            colorGroup_->button(1)->setChecked(true);
    }
}

// Lays the labels out top to bottom with r as the running grid row: a left-hand label uses r, and
// its right-hand partner uses r++ to close the line.
void TEditDispColorForm::buildMockUp(QWidget* parent)
{
    auto* lay = new QVBoxLayout(parent);
    lay->setContentsMargins(0, 0, 0, 0);
    back_ = new QWidget(parent);
    back_->setObjectName(QStringLiteral("BackPanel"));
    setBackColor(back_, Qt::white);
    lay->addWidget(back_, 1);
    auto* g = new QGridLayout(back_);
    g->setSpacing(0);
    g->setContentsMargins(2, 2, 2, 2);
    // Registers each label under its object name and watches it for double clicks. Other methods
    // find labels by these exact names; looking up an unknown one in el_ would give a null
    // pointer.
    auto label = [&](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromLatin1(text), back_);
        l->setObjectName(QString::fromLatin1(name));
        l->installEventFilter(this);
        el_[l->objectName()] = l;
        return l;
    };
    int r = 0;
    g->addWidget(label("TopPanel", " Location "), r++, 0, 1, 2);
    g->addWidget(label("IconStrip", "TBL  BILL  SEAT"), r++, 0, 1, 2);
    g->addWidget(label("SheetCl", "SEAT 1"), r++, 0, 1, 2);
    g->addWidget(label("VoidCl", "VOID"), r++, 0, 1, 2);
    g->addWidget(label("TextCl", "ITEM 1"), r, 0);
    g->addWidget(label("TextPrice", "1.00"), r++, 1);
    g->addWidget(label("CrCl", "ITEM 2"), r, 0);
    g->addWidget(label("CrText", "CORR"), r++, 1);
    g->addWidget(label("TransCl", "ITEM 3"), r, 0);
    g->addWidget(label("TransText", "TRANS"), r++, 1);
    g->addWidget(label("CookCl", "  COOK 1"), r++, 0, 1, 2);
    g->addWidget(label("PvItmCl", "PREVIOUS"), r, 0);
    g->addWidget(label("PvItmPrice", "2.00"), r++, 1);
    g->addWidget(label("CurCl", "ITEM 4"), r, 0);
    g->addWidget(label("CurPrice", "3.00"), r++, 1);
    for (int i = 0; i < 8; ++i) {
        const std::string n = "TPLabel" + std::to_string(i + 1);
        tpLabels_[size_t(i)] = label(n.c_str(), "");
        // Eight labels fill four rows of two: i = 5 lands in row r + 2, right column. The row
        // counter moves past all four afterwards.
        g->addWidget(tpLabels_[size_t(i)], r + i / 2, i % 2);
        // Stored negated and negated again in eventFilter: the third label holds -3 and opens row
        // 3.
        dblRow_[tpLabels_[size_t(i)]] = -(i + 1);   // table-state label n: row n
    }
    r += 4;
    g->setRowStretch(r++, 1);
    g->addWidget(label("ModePanel", "R"), r, 0);
    g->addWidget(label("PricePanel", "21.00"), r++, 1);
    g->addWidget(label("DatePanel", "01/01 12:00"), r, 0);
    g->addWidget(label("TotalPanel", "SUBTOTAL"), r++, 1);
    g->addWidget(label("ReceiptPanel", "#0001"), r++, 0, 1, 2);
    g->addWidget(label("StatusStrip", "READY"), r++, 0, 1, 2);
    // The panel itself is watched too, so that a double click between the labels can open the
    // background colour.
    back_->installEventFilter(this);
    el_["IconStrip"]->hide();
    el_["StatusStrip"]->hide();
    el_["VoidCl"]->hide();
    el_["PvItmCl"]->hide();
    el_["PvItmPrice"]->hide();
    el_["CurCl"]->setAutoFillBackground(true);
    el_["CurPrice"]->setAutoFillBackground(true);
    for (QLabel* l : tpLabels_)
        l->hide();
}

void TEditDispColorForm::SetCaption()
{
    colorRg_->setTitle(QStringLiteral("Screen Color Image"));
    colorGroup_->button(0)->setText(QStringLiteral("Color (Vesh-Gorl,Durn,Fring series)"));
    colorGroup_->button(1)->setText(QStringLiteral("Monochrome (Vesh-Pask,Kelv,Lumb series)"));
    setViewTexts();
}

// Switches the mock-up between the register and table-plan views. It takes the table labels' texts
// from the grid, so after a view change fillList must run first.
void TEditDispColorForm::setViewTexts()
{
    const bool plan = view_ == DispColorView::TablePlan;
    for (const char* n : {"SheetCl", "TextCl", "TextPrice", "CrCl", "CrText", "TransCl", "TransText", "CookCl",
                          "CurCl", "CurPrice"})
        el_[QString::fromLatin1(n)]->setVisible(!plan);
    el_["PvItmCl"]->setVisible(!plan && has820_);
    el_["PvItmPrice"]->setVisible(!plan && has820_);
    for (int i = 0; i < 8; ++i) {
        tpLabels_[size_t(i)]->setVisible(plan);
        // Label i + 1 shows the name in grid row i + 1. With a RowCount of 6, labels 1 to 5 get
        // names and 6 to 8 are blank.
        tpLabels_[size_t(i)]->setText(plan && i + 1 < dataGrid_->RowCount() ? dataGrid_->Cells(0, i + 1) : QString());
    }
    el_["TopPanel"]->setText(plan ? QStringLiteral("CLERK 001") : QStringLiteral(" Location "));
    el_["PricePanel"]->setText(plan ? QString() : has820_ ? QStringLiteral("22.00") : QStringLiteral("21.00"));
    el_["ModePanel"]->setText(plan ? QStringLiteral("SP") : QStringLiteral("R"));
    el_["TotalPanel"]->setText(plan ? QStringLiteral("--MORE--") : QStringLiteral("SUBTOTAL"));
    if (depth_ == EcrColorDepth::Bits16)
        el_["IconStrip"]->setText(plan ? QStringLiteral("TBL  BILL  SEAT") : QStringLiteral("PLU  DEPT  QTY"));
}

// Replaces the sample texts by the "#811" lines, matched by position to targets. Missing lines
// leave their labels as they were, and lines past the eleventh are ignored. It runs after
// setViewTexts, which would otherwise overwrite the TopPanel text.
void TEditDispColorForm::setDisplayCaption()
{
    const std::vector<std::string> t = padLines("#811");
    static const char* const targets[] = {"SheetCl", "VoidCl", "TextCl", "TextPrice", "CookCl", "CrCl",
                                          "CrText", "TransCl", "TransText", "CurCl", "CurPrice"};
    for (size_t i = 0; i < 11 && i < t.size(); ++i)
        el_[QString::fromLatin1(targets[i])]->setText(QString::fromLocal8Bit(t[i].c_str()));
    el_["TopPanel"]->setText(QStringLiteral("Std Menu                   Std Price"));
    el_["VoidCl"]->show();
}

// ---- reading -------------------------------------------------------------------

void TEditDispColorForm::SetDataToGrid(const orvik::TPresetDat& data, int)
{
    // Records are appended as they arrive, so item n is items_[n - 1] throughout, and WriteRecords
    // numbers them the same way.
    Item it;
    it.Text = data.Data;
    it.Color = hasH_ ? toQ(common::EcrColorToRgb(orvik::DispColorCodeOf(data.Data), depth_)) : QColor(Qt::black);
    items_.push_back(it);
}

void TEditDispColorForm::ShowRow(int)
{
    // Loading happens once. A second pass would read the stored 16-bit patterns again and
    // overwrite colours changed but not yet saved.
    if (loaded_)
        return;
    loaded_ = true;
    // Patterns come before fillList because the 16-bit swatches are drawn from the item's colour,
    // not from its code.
    if (depth_ == EcrColorDepth::Bits16)
        readPatterns();
    fillList();
    setViewTexts();
    if (listsAll_)
        setDisplayCaption();
    updateDisplay();
    dataGrid_->setRow(1);
}

// A 16-bit code cannot hold a full 24-bit colour, so the exact one is read from the ini file, with
// a default per item. Items past kColorPatternItems keep the colour derived from their code.
void TEditDispColorForm::readPatterns()
{
    for (int item = 1; item <= orvik::kColorPatternItems && item <= int(items_.size()); ++item) {
        const std::string v = common::IniRead(orvik::kColorPatternSection, orvik::ColorPatternKey(item),
                                              orvik::ColorPatternDefault(item), IniFile());
        items_[size_t(item - 1)].Color = toQ(orvik::ColorPatternToRgb(v));
    }
}

void TEditDispColorForm::fillList()
{
    const int n = int(items_.size());
    std::vector<int> rows;   // items listed, in grid-row order
    if (listsAll_) {
        for (int i = 1; i <= n; ++i)
            rows.push_back(i);
    } else if (view_ == DispColorView::TablePlan) {
        // Items 8 to 15 become rows 1 to 8; with only 12 items, rows 1 to 5 are filled.
        for (int i = 8; i <= 15 && i <= n; ++i)
            rows.push_back(i);
    } else {
        for (int i = 1; i <= 7 && i <= n; ++i)
            rows.push_back(i);
        // The "#820" items follow only once all seven are there.
        if (has820_ && n >= 7)
            for (int i = 16; i <= n && i < 16 + int(list820_.size()); ++i)
                rows.push_back(i);
    }
    listed_ = int(rows.size());
    // One data row stays even when nothing is listed, so selecting row 1 remains possible. listed_
    // is then 0, which makes ChangColor refuse that blank row.
    dataGrid_->setRowCount(1 + std::max(1, listed_));
    dataGrid_->setCells(0, 0, QStringLiteral("Item"));
    dataGrid_->setCells(1, 0, QStringLiteral("Code"));
    dataGrid_->setCells(2, 0, QString());
    if (listed_ == 0)
        for (int c = 0; c < 3; ++c)
            dataGrid_->setCells(c, 1, QString());
    for (int r = 1; r <= listed_; ++r) {
        const int item = rows[size_t(r - 1)];
        const Item& it = items_[size_t(item - 1)];
        const int code = orvik::DispColorCodeOf(it.Text);
        dataGrid_->setCells(1, r, QString::fromStdString(orvik::DispColorCodeText(code, depth_)));
        dataGrid_->SetCellAlignment(1, r, controls::taCenter);
        const QColor swatch =
            depth_ == EcrColorDepth::Bits16 ? it.Color : toQ(common::EcrColorToRgb(code, depth_));
        dataGrid_->SetCellColor(2, r, swatch);
        // Names: "#810" lines 1-7 and 8-15, "#820" for the further items.
        std::string name;
        if (listsAll_ || item <= 15) {
            if (item - 1 < int(names_.size()))
                name = names_[size_t(item - 1)];
        } else if (item - 16 < int(list820_.size())) {
            name = list820_[size_t(item - 16)];
        }
        dataGrid_->setCells(0, r, QString::fromLocal8Bit(name.c_str()));
    }
}

// ---- the mock-up ---------------------------------------------------------------

QColor TEditDispColorForm::shown(const QColor& c) const
{
    // Greying affects the preview only; the item's colour, its code and the grid swatch keep the
    // real colour.
    if (depth_ == EcrColorDepth::Bits8 && ColorRgIndex() == 1)
        return toQ(orvik::DispColorGrey(fromQ(c)));
    return c;
}

void TEditDispColorForm::updateDisplay()
{
    const bool mono = depth_ == EcrColorDepth::Bits8 && ColorRgIndex() == 1;
    setTextColor(el_["PricePanel"], mono ? platform(0x959595) : platform(0x00FF00));
    // Blue is in the high byte, so 0x0000FF is red here.
    setTextColor(el_["ReceiptPanel"], mono ? platform(0x4C4C4C) : platform(0x0000FF));
    // Every element of the view, listed or not: rows beyond the list take the
    // item line's colour.
    const int rows = view_ == DispColorView::TablePlan ? 8 : listsAll_ ? 7 : has820_ ? 8 : 7;
    // Row 1 must be painted first, because unlisted rows copy the colour TextCl has at that
    // moment. With five items in the register list, rows 6 and 7 take the new colour of item 1.
    for (int r = 1; r <= std::max(rows, listed_); ++r)
        changDispColor(r);
    // The table-plan list starts at item 8, so no row there paints the background; item 2 supplies
    // it as in register mode.
    if (view_ == DispColorView::TablePlan && items_.size() >= 2)
        setBackColor(back_, shown(items_[1].Color));
    fixCursorText();
}

// Paints the labels that belong to one grid row. The row numbers here and in eventFilter describe
// the same assignment, so a change in one needs the same change in the other.
void TEditDispColorForm::changDispColor(int row)
{
    QColor c;
    if (row >= 1 && row <= listed_)
        c = shown(items_[size_t(ItemOfRow(row) - 1)].Color);
    else
        c = textColor(el_["TextCl"]);
    auto text = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            setTextColor(el_[QString::fromLatin1(n)], c);
    };
    if (view_ == DispColorView::TablePlan && !listsAll_) {
        if (row >= 1 && row <= 8)
            setTextColor(tpLabels_[size_t(row - 1)], c);
        return;
    }
    if (listsAll_) {
        switch (row) {
        case 1:
            text({"TextCl", "TextPrice", "CurCl", "CurPrice"});
            // Unlisted rows borrow the item line's colour, so they must follow when ChangColor
            // repaints row 1 alone. With five items listed this repaints rows 6 and 7. The loop
            // starts at row 2 at the earliest, so it cannot re-enter this case.
            if (listed_ < 7)
                for (int r = std::max(listed_, 1) + 1; r <= 7; ++r)
                    changDispColor(r);
            break;
        case 2: setBackColor(back_, c); break;
        case 3:
            setBackColor(el_["CurCl"], c);
            setBackColor(el_["CurPrice"], c);
            break;
        case 4: text({"CrCl", "CrText"}); break;
        case 5: text({"SheetCl", "VoidCl"}); break;
        case 6: text({"TransCl", "TransText"}); break;
        case 7: text({"CookCl"}); break;
        default: break;
        }
        return;
    }
    // From row 5 on the order differs from the full list: transfer, cooking, then the sheet line,
    // which here also sets the cursor line's text. Row 8 exists for the first "#820" item.
    switch (row) {
    case 1: text({"TextCl", "TextPrice"}); break;
    case 2: setBackColor(back_, c); break;
    case 3:
        setBackColor(el_["CurCl"], c);
        setBackColor(el_["CurPrice"], c);
        break;
    case 4: text({"CrCl", "CrText"}); break;
    case 5: text({"TransCl", "TransText"}); break;
    case 6: text({"CookCl"}); break;
    case 7: text({"SheetCl", "CurCl", "CurPrice"}); break;
    case 8: text({"PvItmCl", "PvItmPrice"}); break;
    default: break;
    }
}

// Keeps the cursor line readable when its text and background are the same colour, by inverting
// the text: white on white becomes black on white. Only the palette changes, not the item.
void TEditDispColorForm::fixCursorText()
{
    for (const char* n : {"CurCl", "CurPrice"}) {
        QLabel* l = el_[QString::fromLatin1(n)];
        const QColor t = textColor(l);
        if (backColor(l).rgb() == t.rgb())
            setTextColor(l, QColor::fromRgb(t.rgb() ^ 0xFFFFFFu));
    }
}

// The order matters: setViewTexts reads the names fillList has just written, and updateDisplay
// needs the new listed_. Row 1 is selected at the end because the previous row may not exist in
// the new list.
void TEditDispColorForm::switchView(int index)
{
    if (listsAll_)
        return;
    view_ = index == 1 ? DispColorView::TablePlan : DispColorView::RegisterMode;
    fillList();
    setViewTexts();
    updateDisplay();
    dataGrid_->setRow(1);
}

// Turns a double click on the mock-up into the grid row that colours the clicked element. Elements
// without a row leave row at 0 and the event goes to the base class.
bool TEditDispColorForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonDblClick)
        return EditorFrame::eventFilter(watched, event);
    const QString n = watched->objectName();
    int row = 0;
    if (auto it = dblRow_.find(watched); it != dblRow_.end()) {
        row = -it->second;   // table-state label
    } else if (n == QLatin1String("TextCl") || n == QLatin1String("TextPrice")) {
        row = 1;
    } else if (watched == back_) {
        row = 2;
    } else if (n == QLatin1String("CurCl") || n == QLatin1String("CurPrice")) {
        row = 3;
    } else if (n == QLatin1String("CrCl") || n == QLatin1String("CrText")) {
        row = 4;
    } else if (n == QLatin1String("TransCl") || n == QLatin1String("TransText")) {
        // The lists number this element differently: row 6 when all items are listed, row 5 in the
        // register list.
        row = listsAll_ ? 6 : 5;
    } else if (n == QLatin1String("CookCl")) {
        row = listsAll_ ? 7 : 6;
    } else if (n == QLatin1String("SheetCl") || n == QLatin1String("VoidCl")) {
        row = listsAll_ ? 5 : 7;
    } else if (n == QLatin1String("PvItmCl") || n == QLatin1String("PvItmPrice")) {
        row = 8;
    }
    if (row > 0) {
        ChangColor(row);
        return true;
    }
    return EditorFrame::eventFilter(watched, event);
}

void TEditDispColorForm::ChangColor(int row)
{
    MarkModified();
    // The mock-up can show elements the list lacks, such as row 8 with only seven items listed;
    // those have no item to edit.
    if (row < 1 || row > listed_)
        return;
    Item& it = items_[size_t(ItemOfRow(row) - 1)];
    // The dialog starts from the current colour and returns the pick in the same variable; a
    // cancel leaves the item untouched.
    QColor chosen = it.Color;
    if (!common::ui::DialogService::color(this, QString(), chosen))
        return;
    const int code = common::RgbToEcrColor(fromQ(chosen), depth_);
    const std::string text = orvik::DispColorCodeText(code, depth_);
    it.Text = text;
    // An 8-bit item shows the colour its code stands for, which may differ from the pick. A 16-bit
    // item keeps the exact pick for writePatterns to store.
    it.Color = depth_ == EcrColorDepth::Bits16 ? chosen : toQ(common::EcrColorToRgb(code, depth_));
    dataGrid_->setCells(1, row, QString::fromStdString(text));
    dataGrid_->SetCellColor(2, row, it.Color);
    changDispColor(row);
    if (view_ == DispColorView::TablePlan && ItemOfRow(row) == 2)
        setBackColor(back_, shown(it.Color));
    // The new colour may have made the cursor line's text equal to its background, so the check
    // follows the repaint.
    fixCursorText();
    dataGrid_->viewport()->update();
}

// ---- writing -------------------------------------------------------------------

void TEditDispColorForm::WriteRecords(std::vector<ModRecord>& out)
{
    // All items are written, changed or not, as records 1, 2, 3 and so on in the order they were
    // read.
    for (size_t r = 0; r < items_.size(); ++r)
        out.push_back({int(r) + 1, orvik::DispColorRecordData(items_[r].Text, width_)});
    if (depth_ != EcrColorDepth::Bits8 || items_.empty())
        return;
    // Mirror into the system flags from the number after the layout's colon:
    // records of their own, so only the items the user changed reach them.
    orvik::ParaTable table;
    int start = 0;
    // A result of 0 means the table was loaded. If loading fails or the record is not found, start
    // stays 0 and the mirror is left out without an error.
    if (orvik::LoadParaTable(orvik::jobState().ParaPath, table) == 0)
        if (const orvik::TParaDat* d = orvik::FindParaDat(table, kCodeRecord))
            start = orvik::DispColorMirrorStart(d->Layout);
    if (start == 0)
        return;
    // With a start of 50, items 1 to 3 go to records 50, 51 and 52 of the mirror code, with the
    // same data as their own records.
    for (size_t r = 0; r < items_.size(); ++r)
        out.push_back({start + int(r), orvik::DispColorRecordData(items_[r].Text, width_), kMirrorCode});
}

void TEditDispColorForm::WriteModData()
{
    EditorFrame::WriteModData();   // the 1001 lines and their mirror; throws and keeps Modified on failure
    // Reached only when the records were written; after a throw the ini file keeps the old
    // patterns and so does not run ahead of the records.
    if (depth_ == EcrColorDepth::Bits16)
        writePatterns();
}

// Uses the same section, keys and item limit as readPatterns. Unchanged items are written too, so
// a default that was read becomes a stored value.
void TEditDispColorForm::writePatterns()
{
    for (int item = 1; item <= orvik::kColorPatternItems && item <= int(items_.size()); ++item)
        common::IniWriteString(orvik::kColorPatternSection, orvik::ColorPatternKey(item),
                               orvik::RgbToColorPattern(fromQ(items_[size_t(item - 1)].Color)), IniFile());
}

// Saves the preview choice under the section and key DispControl reads. It is a display setting,
// kept apart from the colour data that WriteModData stores.
void TEditDispColorForm::FormClose()
{
    common::IniWriteString(ClassName().toStdString(), "ColorRg.ItemIndex", std::to_string(ColorRgIndex()),
                           IniFile());
}

}  // namespace editors
