// The controls of the large-register PLU window: toolbar additions, the
// nine pages of the edit pane, Panel5, and the change handlers' wiring.
#include "editors/plu/plukelvform.h"
#include "editors/plu/pluwindowparts.h"
#include "editors/touch/gbuttonpaint.h"

#include "app/core/jobtables.h"
#include "controls/ecrnameedit.h"
#include "controls/labelbuddies.h"
#include "controls/numberspinbox.h"
#include "controls/numericedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QListWidget>
#include <QProgressBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace editors {

namespace {
// The values index sheets_ and forms and give the tab order, because buildPane adds the tabs from
// 0 to 8. The object names run one higher: Stock is 7, and its page is TabSheet8. A new page also
// needs the array sizes and the bound of the loop that makes the sheets raised from 9.
enum Page { Setup, Price, Cooking, Flag, Others, Information, Kds, Stock, GButton };
}

// Creates the widgets first and connects the change handlers last, so the ranges, tabs and check
// states set while building reach no handler. It can run once per window: it puts a new layout on
// EditPane(), and Qt refuses a second layout on the same widget.
void TEditPluKelvForm::buildPane()
{
    AddToolButtons();

    auto* outer = new QVBoxLayout(EditPane());
    outer->setContentsMargins(0, 0, 0, 0);
    pages_ = new QTabWidget(EditPane());
    // The captions show whole; where the panel is narrower than its tabs, they scroll.
    pages_->setUsesScrollButtons(true);
    pages_->setElideMode(Qt::ElideNone);
    SetPageControl(pages_);
    outer->addWidget(pages_, 1);
    std::array<QFormLayout*, 9> forms{};
    for (int i = 0; i < 9; ++i) {
        // Made without a parent: addTab below hands the page to the tab widget, which then deletes
        // it. sheets_ keeps plain pointers for later use and owns nothing.
        sheets_[std::size_t(i)] = new QWidget;
        sheets_[std::size_t(i)]->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        forms[std::size_t(i)] = new QFormLayout(sheets_[std::size_t(i)]);
        pages_->addTab(sheets_[std::size_t(i)], QString());
    }
    // Returns the widget it has named, so that a label can be made, named and put in a row in one
    // expression.
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    auto spin = [&](const char* name, int max) {
        auto* s = new controls::TNumberSpinBox;
        s->setObjectName(QString::fromLatin1(name));
        // QSpinBox clamps to this range: setValue(12000) on a box made with 9999 gives 9999, so a
        // larger number in a cell can't be shown as it stands.
        s->setRange(0, max);
        return s;
    };
    auto combo = [&](const char* name) {
        auto* c = new QComboBox;
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    auto numeric = [&](const char* name, int decimals) {
        auto* e = new controls::TVornNumericEdit;
        e->setObjectName(QString::fromLatin1(name));
        e->setDecimals(decimals);
        return e;
    };
    auto checkList = [&](const char* name) {
        auto* l = new QListWidget;
        l->setObjectName(QString::fromLatin1(name));
        // Makes eight rows, a to h, shared by the PLU flags, the kitchen printer flags and the
        // display IDs. The rows can be ticked but not selected or edited. The first setCheckState
        // is what makes Qt draw a check box, so it is needed even for an unticked row.
        for (char c = 'a'; c <= 'h'; ++c) {
            auto* item = new QListWidgetItem(QString(QLatin1Char(c)) + QLatin1Char('.'), l);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        return l;
    };
    // Read once while the pane is built and used for the nine prices and the E amount. Mpwedt has
    // its own fixed three decimals.
    const int decimals = orvik::jobTables().Decimals[0].Decimals;

    nameEdt_ = pluparts::NameEdit("PluNameEdt");
    nameEdt2_ = pluparts::NameEdit("PluNameEdt2");
    groupCb_ = combo("GroupACb");
    catCb_ = combo("CatCb");
    haloEdt_ = spin("HALOEdt", 98);
    mpwEdt_ = numeric("Mpwedt", 3);
    pceCntEdt_ = spin("PceCntEdt", 9999);
    // A control with its button on the right (pick-up or double width).
    auto withButton = [&](QWidget* w, const char* name, const QString& text, const QString& hint,
                          std::function<void()> click) {
        return pluparts::WithButton(w, name, text, hint, this, std::move(click));
    };
    const QString pickHint = Text({0, 1, 19, "P&ickup"});
    // The kind is captured by value because the click comes long after this method has returned.
    // It must be one of the numbers PickUp knows, since nothing else tells it which field the
    // button belongs to.
    auto pickUp = [&](QWidget* w, const char* name, int kind) {
        return withButton(w, name, QStringLiteral("..."), pickHint, [this, kind] { PickUp(kind); });
    };
    const QString dbHint = QStringLiteral("Double Width Character");
    // The order of this list is the order of the rows on the page. The labels get an object name
    // but no text here.
    for (auto [label, w] : std::initializer_list<std::pair<const char*, QWidget*>>{
             {"PluNameLb", withButton(nameEdt_, "DbBtn", QStringLiteral("W"), dbHint, [this] { nameEdt_->InsertDoubleWidth(); })},
             {"PluNameLb2", withButton(nameEdt2_, "DbBtn2", QStringLiteral("W"), dbHint, [this] { nameEdt2_->InsertDoubleWidth(); })},
             {"GroupLb", pickUp(groupCb_, "Group_PickUpBtn", 1)}, {"CatLb", pickUp(catCb_, "Category_PickUpBtn", 2)},
             {"HALOLb", haloEdt_}, {"MpwLb", mpwEdt_}, {"PceCntLb", pceCntEdt_}})
        forms[Setup]->addRow(named(new QLabel, label), w);

    // The two digits are k / 3 + 1 and k % 3 + 1, so k = 5 is PriceEdt23. The same k later goes to
    // priceChanged, so the order of the names must stay in step with it.
    static const char* priceNames[9] = {"PriceEdt11", "PriceEdt12", "PriceEdt13", "PriceEdt21", "PriceEdt22",
                                        "PriceEdt23", "PriceEdt31", "PriceEdt32", "PriceEdt33"};
    for (int k = 0; k < 9; ++k) {
        priceEdt_[std::size_t(k)] = numeric(priceNames[k], decimals);
        priceLb_[std::size_t(k)] = new QLabel;
        forms[Price]->addRow(priceLb_[std::size_t(k)], priceEdt_[std::size_t(k)]);
    }

    cookCb_ = combo("CookInstGrpCb");
    forms[Cooking]->addRow(named(new QLabel, "CookInstGrpLb"), pickUp(cookCb_, "CookInst_PickUpBtn", 3));
    condiHeadLb_ = new QLabel;
    condiHeadLb_->setObjectName(QStringLiteral("CondiLb"));
    forms[Cooking]->addRow(condiHeadLb_);
    toppingLb_ = new QLabel(QStringLiteral("[PF-5.g = Yes, Look Up PLU Flag-1.e = Yes]"));
    toppingLb_->setObjectName(QStringLiteral("ToppingLb"));
    toppingLb_->setVisible(false);
    forms[Cooking]->addRow(toppingLb_);
    for (int k = 0; k < 5; ++k) {
        // A form layout appends its rows in the order of the calls, so the link label has to be
        // added inside the loop, just before the fifth row, to stand above it.
        if (k == 4) {
            // The link key's label stands above the fifth combo when it is shown.
            linkLb_ = new QLabel;
            linkLb_->setObjectName(QStringLiteral("LinkLb"));
            linkLb_->setVisible(false);
            forms[Cooking]->addRow(linkLb_);
        }
        condiCb_[std::size_t(k)] = combo(("CondiGrp" + std::to_string(k + 1) + "Cb").c_str());
        condiLim_[std::size_t(k)] = spin(("CondiLimEd" + std::to_string(k + 1)).c_str(), 99);
        condiLim_[std::size_t(k)]->setAccessibleName(QStringLiteral("Limit %1").arg(k + 1));
        // A form row takes one field widget, so the combo, its pick-up button and the limit share
        // this container. The combo has the stretch and takes the spare width.
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("CondiRow%1").arg(k + 1));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(condiCb_[std::size_t(k)], 1);
        auto* pick = new QToolButton(row);
        pick->setObjectName(QStringLiteral("CondiGrp%1_PickUpBtn").arg(k + 1));
        pick->setText(QStringLiteral("..."));
        pick->setToolTip(pickHint);
        // Condiment kinds start at 11, so the third row (k = 2) asks for kind 13.
        connect(pick, &QToolButton::clicked, this, [this, k] { PickUp(11 + k); });
        h->addWidget(pick);
        h->addWidget(condiLim_[std::size_t(k)]);
        condiLb_[std::size_t(k)] = new QLabel(QStringLiteral("&%1").arg(k + 1));
        condiLb_[std::size_t(k)]->setObjectName(QStringLiteral("CondiLb%1").arg(k + 1));
        // Set by hand because the row's field is the plain container, which takes no input itself.
        // The mnemonic &1 to &5 then leads to the combo.
        condiLb_[std::size_t(k)]->setBuddy(condiCb_[std::size_t(k)]);
        forms[Cooking]->addRow(condiLb_[std::size_t(k)], row);
    }
    // The heading's letter goes to the first of its combos.
    condiHeadLb_->setBuddy(condiCb_[0]);

    // A bare tab bar without pages: the one list below it is refilled for the chosen tab by the
    // currentChanged handler further down.
    flagTabs_ = new QTabBar;
    flagTabs_->setObjectName(QStringLiteral("TabControl1"));
    pluFlag_ = checkList("PluFlag");
    pluFlag_->setAccessibleName(QStringLiteral("Flag"));
    forms[Flag]->addRow(flagTabs_);
    forms[Flag]->addRow(pluFlag_);

    extPriceEdt_ = numeric("ExtPriceEdt", decimals);
    mdisCb_ = combo("MDisCb");
    kpFlag_ = checkList("KpFlagEdt");
    forms[Others]->addRow(named(new QLabel, "ExtPriceLb"), extPriceEdt_);
    forms[Others]->addRow(named(new QLabel, "MDisLb"), pickUp(mdisCb_, "MDis_PickUpBtn", 16));
    forms[Others]->addRow(named(new QLabel, "KpLb"), kpFlag_);

    auto* memory = new QGroupBox;
    memory->setObjectName(QStringLiteral("GroupBox1"));
    auto* memLayout = new QVBoxLayout(memory);
    for (int i = 0; i < 3; ++i) {
        infoLb_[std::size_t(i)] = new QLabel;
        infoLb_[std::size_t(i)]->setObjectName(QStringLiteral("InfoLb%1").arg(i + 1));
        memLayout->addWidget(infoLb_[std::size_t(i)]);
    }
    memLayout->addWidget(named(new QLabel, "GaugeLb"));
    gauge_ = new QProgressBar;
    gauge_->setObjectName(QStringLiteral("Gauge1"));
    memLayout->addWidget(gauge_);
    forms[Information]->addRow(memory);

    kdsCatEdt_ = spin("KDSCategoryEdt", 9999);
    kdsTabs_ = new QTabBar;
    kdsTabs_->setObjectName(QStringLiteral("TabControl2"));
    // The order matters, because the handler passes the tab's index plus one to dispKdsIdData: ID
    // 25-32 is 1 and ID 1-8 is 4. The tabs are added before the signal is connected, as the first
    // tab added to an empty bar becomes current and emits currentChanged.
    for (const char* t : {"ID 25-32", "ID 17-24", "ID  9-16", "ID  1- 8"})
        kdsTabs_->addTab(QString::fromLatin1(t));
    kdsId_ = checkList("KDSIdEdt");
    kdsId_->setAccessibleName(QStringLiteral("Kitchen Display ID"));
    forms[Kds]->addRow(named(new QLabel, "KDSCategoryLb"), kdsCatEdt_);
    forms[Kds]->addRow(kdsTabs_);
    forms[Kds]->addRow(kdsId_);

    stockRCb_ = combo("StockRCb");
    forms[Stock]->addRow(named(new QLabel, "StockRLb"), pickUp(stockRCb_, "Stock_PickupBtn", 17));
    buildStockPanel(sheets_[Stock]);

    // The range is wider than the model's image set. GBtnEBoxChange turns a number above
    // images_.count into 0: with 200 images, 250 becomes 0.
    gBtnEdt_ = spin("GBtnEBox", 9999);
    forms[GButton]->addRow(named(new QLabel, "GBtnLb"),
                           withButton(gBtnEdt_, "GBtnImgPBtn", QStringLiteral("..."), pickHint,
                                      [this] { GBtnImgPBtnClick(); }));
    imgNameLb_ = new QLabel;
    imgNameLb_->setObjectName(QStringLiteral("ImgNameLb"));
    forms[GButton]->addRow(imgNameLb_);
    preGBtnImg_ = new QLabel;
    preGBtnImg_->setObjectName(QStringLiteral("PreGBtnImg"));
    // A QLabel has no double-click signal, so the window's eventFilter catches the event and opens
    // the image picker.
    preGBtnImg_->installEventFilter(this);
    forms[GButton]->addRow(preGBtnImg_);
    gBtnEdt_->installEventFilter(this);
    positionBtn_ = new QPushButton(QStringLiteral("Image Align"));
    positionBtn_->setObjectName(QStringLiteral("PositionBtn"));
    connect(positionBtn_, &QPushButton::clicked, this, [this] { PositionBtnClick(); });
    colorBtn_ = new QPushButton(QStringLiteral("Background Color"));
    colorBtn_->setObjectName(QStringLiteral("ColorBtn"));
    connect(colorBtn_, &QPushButton::clicked, this, [this] { ColorBtnClick(); });
    forms[GButton]->addRow(colorBtn_, positionBtn_);
    btnColorGrid_ = new TColorGrid16;
    btnColorGrid_->setObjectName(QStringLiteral("BtnColorGrid"));
    // Only the background colour is chosen here (right mouse button).
    auto rightPress = std::make_shared<bool>(false);
    // Both callbacks outlive this method, so the flag lives in a shared pointer they each hold.
    // The grid has to report the press before the change; a left press sets the flag back to
    // false, and the change after it is ignored.
    btnColorGrid_->OnMouseDown = [rightPress](Qt::MouseButton button) { *rightPress = button == Qt::RightButton; };
    btnColorGrid_->OnChange = [this, rightPress] {
        if (*rightPress)
            BtnColorGridChange();
    };
    auto* colorLb = new QLabel(QStringLiteral("Right click for BG Color (BG)"));
    colorLb->setObjectName(QStringLiteral("BtnColorLb"));
    forms[GButton]->addRow(btnColorGrid_, colorLb);
    // Each label's mnemonic reaches the first input of its row, which it names.
    for (QFormLayout* form : forms)
        controls::BuddyFormLabels(form);

    // Panel5 below the pages, in the pane's scroll area (its rows would make
    // the window taller than a laptop's workspace where the panel is narrow):
    // the list filter box, each choice named by the column it compares, and
    // the copy, import and export buttons.
    BuildPanel5(outer, {{"PluGRoundBtn", "PluGroupCb", QStringLiteral("Group")},
                 {"PluCRoundBtn", "PluCategoryCb", QStringLiteral("Category")},
                 {"PluKRoundBtn", "PluKPCb", QStringLiteral("Kitchen Printer")}});
    // The filter's choices fold away while "Show PLUs with" is off, so that
    // the copy, import and export buttons below them are in view at opening
    // on a laptop's screen; ticked, the choices show and are scrolled to, but
    // never so far that the pages' tab row leaves the view (the rest of the
    // choices is reached with the pane's scroll bar).
    auto showChoices = [this](bool on) {
        for (QRadioButton* r : filterRadio_)
            r->parentWidget()->setVisible(on);
    };
    // The toggled signal comes with a change of state, so the folded state at opening has to be
    // set here.
    showChoices(false);
    connect(setCheckBox_, &QCheckBox::toggled, this, showChoices);
    // Unlike toggled, clicked is not emitted when code sets the box. The choices therefore follow
    // the box however it changes, while the pane scrolls just for the user's own click.
    connect(setCheckBox_, &QCheckBox::clicked, this, [this](bool on) {
        if (!on)
            return;
        // Queued so that the layout can take in the rows just shown before their positions are
        // used. With this window as the context object, the call is dropped if the window is gone
        // by then.
        QMetaObject::invokeMethod(this, [this] {
            auto* scroll = findChild<QScrollArea*>(QStringLiteral("PaneScroll"));
            if (!scroll || !scroll->widget())
                return;
            QScrollBar* bar = scroll->verticalScrollBar();
            const int was = bar->value();
            // The tab row's place in the scrolled content, which is also the scroll value that
            // puts it at the top edge of the view.
            const int tabsTop = pages_->tabBar()->mapTo(scroll->widget(), QPoint(0, 0)).y();
            scroll->ensureWidgetVisible(filterCb_.back(), 0, 4);
            // Limits a downward scroll. From 0 with the tabs at 40, a scroll to 120 is cut back to
            // 40, and one to 30 stays. If the user was already at 60, past the tabs, the view
            // stays at 60 and does not jump back.
            if (bar->value() > was)
                bar->setValue(std::min(bar->value(), std::max(was, tabsTop)));
        }, Qt::QueuedConnection);
    });

    // Change handlers: each returns while the pane is being filled.
    nameEdt_->OnChange = [this] { nameChanged(nameEdt_, 'N'); };
    nameEdt2_->OnChange = [this] { nameChanged(nameEdt2_, 'n'); };
    for (int k = 0; k < 9; ++k) {
        // Copied into a local so that the callbacks capture the pointer and k by value; each price
        // then reports its own index.
        auto* edit = priceEdt_[std::size_t(k)];
        readsAsAmount(edit, 'P');
        edit->OnChange = [this, k, edit] { priceChanged(k, edit); };
        edit->OnValidChange = [this, k, edit] { priceChanged(k, edit); };
    }
    // A combo's activated signal comes from the user's choice and not from setCurrentIndex, so
    // filling the lists writes no cell.
    connect(groupCb_, &QComboBox::activated, this, [this] { comboChanged(groupCb_, 'L'); });
    connect(catCb_, &QComboBox::activated, this, [this] { comboChanged(catCb_, 'G'); });
    connect(cookCb_, &QComboBox::activated, this, [this] { comboChanged(cookCb_, 'I'); });
    // A spin box also emits valueChanged when code sets a new value. Showing a row must therefore
    // run under an UpdatingScope, or it would count as an edit.
    connect(haloEdt_, &QSpinBox::valueChanged, this, [this](int v) { numberChanged('H', v); });
    connect(pages_, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    connect(flagTabs_, &QTabBar::currentChanged, this, [this](int) {
        UpdatingScope scope(*this);
        // The group number is the last character of the tab's caption, so a caption must end in
        // its digit: one ending in 3 shows group 3. With no current tab, group 1 is shown.
        dispFlagData(flagTabs_->currentIndex() >= 0 ? flagTabs_->tabText(flagTabs_->currentIndex()).right(1).toInt() : 1);
    });
    connect(kdsTabs_, &QTabBar::currentChanged, this, [this](int i) {
        UpdatingScope scope(*this);
        dispKdsIdData(i + 1);
    });
    // itemChanged fires for a new text as well as for a tick, so code that relabels or fills these
    // lists has to hold an UpdatingScope.
    connect(pluFlag_, &QListWidget::itemChanged, this, [this] { checkListChanged(pluFlag_, 'F'); });
    connect(kpFlag_, &QListWidget::itemChanged, this, [this] { checkListChanged(kpFlag_, 'K'); });
    connect(kdsId_, &QListWidget::itemChanged, this, [this] { checkListChanged(kdsId_, 'J'); });
    for (int k = 0; k < 5; ++k) {
        connect(condiCb_[std::size_t(k)], &QComboBox::activated, this, [this, k] { condiComboChanged(k); });
        connect(condiLim_[std::size_t(k)], &QSpinBox::valueChanged, this, [this, k] { condiLimitChanged(k); });
    }
    readsAsAmount(extPriceEdt_, 'E');
    extPriceEdt_->OnChange = [this] { amountChanged(extPriceEdt_, 'E'); };
    // Takes the handler OnChange has at this moment, so it must follow the line above. A later
    // change to OnChange would not reach it.
    extPriceEdt_->OnValidChange = extPriceEdt_->OnChange;
    mpwEdt_->OnChange = [this] { mpwChanged(); };
    connect(pceCntEdt_, &QSpinBox::valueChanged, this, [this](int v) { numberChanged('Y', v); });
    connect(kdsCatEdt_, &QSpinBox::valueChanged, this, [this](int v) { numberChanged('A', v); });
    // After a pick, GBtnImgPBtnClick calls the same handler itself, as no signal comes when the
    // number is unchanged. A second run finds the cell already equal and returns before marking
    // the row.
    connect(gBtnEdt_, &QSpinBox::valueChanged, this, [this] { GBtnEBoxChange(); });
    connect(mdisCb_, &QComboBox::activated, this, [this] { comboChanged(mdisCb_, 'T'); });
    connect(stockRCb_, &QComboBox::activated, this, [this] { stockRateChanged(); });
}

}  // namespace editors
