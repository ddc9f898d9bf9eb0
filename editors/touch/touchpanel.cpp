// The touch editor's selectors and key panel: which controls each variant
// shows, the key-type and key-name selectors, the panel of the selected key
// (PLU per menu page, clerk, macro steps), the caption, large-font and colour
// buttons, the size buttons and the layout file dialogs. Every edit goes
// through the touch state, which sets the change flags.
#include "editors/keyboard/keylistmodel.h"
#include "editors/touch/touchform.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/paratable.h"
#include "app/helpsystem.h"
#include "common/codepage.h"
#include "common/ui/dialogservice.h"
#include "common/ui/errorbox.h"
#include "controls/ecrnameedit.h"
#include "controls/numericedit.h"
#include "controls/stringgridex.h"
#include "editors/frame/editorframe.h"
#include "editors/touch/gbuttonpaint.h"
#include "editors/touch/touchpreview.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace touch {

using common::ui::DialogService;
using editors::Text;
using keyboard::JobListModel;

namespace {

const char *const kNoItem = "----------";
constexpr int kMacroHelpContext = 133;

struct TextRefItem {
    int item;
    const char *text;
};

QString decoded(const std::string &s) { return common::DecodeText(s); }

template <typename W> W *named(QWidget *parent, const char *name)
{
    auto *w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QColor qcolor(ColorRef c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
ColorRef colorRef(const QColor &c) { return ColorRef(c.red()) | ColorRef(c.green()) << 8 | ColorRef(c.blue()) << 16; }

// The key-type lines of a ".PAD" section.
QStringList padLines(const char *section)
{
    QStringList out;
    const std::string pad = orvik::PadPathOf(orvik::jobState().ParaPath);
    if (pad.empty() || !QFile::exists(QFile::decodeName(QByteArray::fromStdString(pad))))
        return out;
    for (const std::string &l : orvik::ReadPadSection(pad, section))
        if (!l.empty())
            out << decoded(l);
    return out;
}

void setRowFromGrey(QLabel *l, bool grey)
{
    l->setStyleSheet(grey ? QStringLiteral("color: rgb(128, 128, 128)") : QString());
}

} // namespace

// ---- building ----------------------------------------------------------------------------

void TEditTouchTovelForm::BuildPanel(QVBoxLayout *left)
{
    QWidget *p = panel1_;
    // Key type and key name.
    auto *keys = new QGridLayout;
    assKeyLb_ = named<QLabel>(p, "AssKeyLb");
    baseKeyName_ = named<QLabel>(p, "BaseKeyName");
    keyTypeCb_ = named<QComboBox>(p, "KeyTypeCb");
    keyTypeList_ = named<QListWidget>(p, "KeyTypeList");
    keyTypeList_->setMaximumHeight(58);
    fixKeyCh_ = named<QCheckBox>(p, "FixKeyCh");
    keyNameCb_ = named<QComboBox>(p, "KeyNameCb");
    btnCbPickUpBtn_ = named<QPushButton>(p, "BtnCb_PickUpBtn");
    btnCbPickUpBtn_->setText(QStringLiteral("..."));
    keys->addWidget(assKeyLb_, 0, 0);
    keys->addWidget(baseKeyName_, 0, 1, 1, 2);
    keys->addWidget(keyTypeCb_, 1, 0, 1, 2);
    keys->addWidget(keyTypeList_, 2, 0, 1, 3);
    keys->addWidget(fixKeyCh_, 3, 0, 1, 3);
    keys->addWidget(keyNameCb_, 4, 0, 1, 2);
    keys->addWidget(btnCbPickUpBtn_, 4, 2);
    left->addLayout(keys);
    connect(keyTypeCb_, &QComboBox::activated, this, [this] { KeyTypeCbChange(); });
    connect(keyNameCb_, &QComboBox::activated, this, [this] { KeyNameCbChange(); });
    connect(keyTypeList_, &QListWidget::currentRowChanged, this, [this](int row) {
        keyTypeListIndex_ = row;
        if (updating_ || row < 0 || row >= keyTypeCb_->count())
            return;
        keyTypeCb_->setCurrentIndex(row);
        KeyTypeCbChange();
    });
    connect(fixKeyCh_, &QCheckBox::toggled, this, [this](bool on) { fixKeyType_ = on; });

    // Caption, large font, double width, colours.
    auto *cap = new QGridLayout;
    btnCapEdit_ = new controls::TEcrNameEdit(p);
    btnCapEdit_->setObjectName(QStringLiteral("BtnCapEdit"));
    largeBtn_ = named<QPushButton>(p, "LargeBtn");
    largeBtn_->setCheckable(true);
    dbBtn_ = named<QPushButton>(p, "DbBtn");
    dbBtn_->setText(QStringLiteral("W"));
    fontClrBtn_ = named<QPushButton>(p, "FontClrBtn");
    backClrBtn_ = named<QPushButton>(p, "BackClrBtn");
    cap->addWidget(btnCapEdit_, 0, 0, 1, 2);
    cap->addWidget(dbBtn_, 0, 2);
    cap->addWidget(largeBtn_, 1, 0);
    cap->addWidget(fontClrBtn_, 1, 1, 1, 2);
    cap->addWidget(backClrBtn_, 2, 0, 1, 3);
    left->addLayout(cap);
    colorGrid_ = new editors::TColorGrid16(p);
    colorGrid_->setObjectName(QStringLiteral("ColorGrid"));
    left->addWidget(colorGrid_);
    // Left click: the font colour; right click: the background colour.
    colorGrid_->OnMouseDown = [this](Qt::MouseButton button) { colourButton_ = button; };
    colorGrid_->OnChange = [this] {
        if (!colorGrid_->isEnabled())
            return;
        if (colourButton_ == Qt::RightButton)
            ApplyBackColour(colorGrid_->BackgroundColor());
        else
            ApplyFontColour(colorGrid_->ForegroundColor());
    };
    btnCapEdit_->Filter = [](std::string &text, int &caret) { return orvik::FilterEcrText(text, caret); };
    btnCapEdit_->OnChange = [this] { BtnCapEditChange(); };
    connect(largeBtn_, &QPushButton::clicked, this, [this] { LargeBtnClick(); });
    connect(fontClrBtn_, &QPushButton::clicked, this, [this] { FontClrBtnClick(); });
    connect(backClrBtn_, &QPushButton::clicked, this, [this] { BackClrBtnClick(); });
    connect(dbBtn_, &QPushButton::clicked, this, [this] { btnCapEdit_->InsertDoubleWidth(); });

    // The eighteen size buttons: one exclusive group.
    btnSizePnl_ = named<QWidget>(p, "BtnSizePnl");
    auto *sizes = new QGridLayout(btnSizePnl_);
    sizes->setContentsMargins(0, 0, 0, 0);
    sizes->setSpacing(1);
    sizeGroup_ = new QButtonGroup(this);
    sizeGroup_->setExclusive(true);
    for (int w = 1; w <= 3; ++w)
        for (int h = 1; h <= 6; ++h) {
            auto *b = new QToolButton(btnSizePnl_);
            b->setObjectName(QStringLiteral("T%1%2Btn").arg(w).arg(h));
            b->setText(QStringLiteral("%1x%2").arg(w).arg(h));
            b->setCheckable(true);
            sizeGroup_->addButton(b, 16 * w + h);
            sizes->addWidget(b, w - 1, h - 1);
            sizeBtns_[16 * w + h] = b;
            connect(b, &QToolButton::clicked, this, [this, w, h] { SizeBtnClick(w, h); });
        }
    left->addWidget(btnSizePnl_);

    // The PLU panel: per menu page, or the hard PLU key's own PLU.
    pluPanel_ = named<QWidget>(p, "PluPanel");
    auto *plu = new QGridLayout(pluPanel_);
    plu->setContentsMargins(0, 0, 0, 0);
    menuBox_ = named<QWidget>(pluPanel_, "MenuBox");
    auto *menu = new QHBoxLayout(menuBox_);
    menu->setContentsMargins(0, 0, 0, 0);
    menuLb_ = named<QLabel>(menuBox_, "MenuLb");
    menuCb_ = named<QComboBox>(menuBox_, "MenuCb");
    menu->addWidget(menuLb_);
    menu->addWidget(menuCb_, 1);
    menuList_ = named<QListWidget>(pluPanel_, "MenuList");
    menuList_->setMaximumHeight(60);
    pluListBtn_ = named<QPushButton>(pluPanel_, "PluListBtn");
    pluNoLb_ = named<QLabel>(pluPanel_, "PluNoLb");
    pluNoCb_ = named<QComboBox>(pluPanel_, "PluNoCb");
    pluNameLb_ = named<QLabel>(pluPanel_, "PluNameLb");
    pluNameCb_ = named<QComboBox>(pluPanel_, "PluNameCb");
    pluPickUpBtn_ = named<QPushButton>(pluPanel_, "Plu_PickUpBtn");
    pluNameCopyBtn_ = named<QPushButton>(pluPanel_, "Plu_NameCopyBtn");
    pluNameLb2_ = named<QLabel>(pluPanel_, "PluNameLb2");
    pluCdNameEdt2_ = named<QLineEdit>(pluPanel_, "PluCdNameEdt2");
    pluCdNameEdt2_->setReadOnly(true);
    plu->addWidget(menuBox_, 0, 0, 1, 2);
    plu->addWidget(menuList_, 1, 0, 1, 2);
    plu->addWidget(pluListBtn_, 2, 0, 1, 2);
    plu->addWidget(pluNoLb_, 3, 0);
    plu->addWidget(pluNoCb_, 3, 1);
    plu->addWidget(pluNameLb_, 4, 0);
    plu->addWidget(pluNameCb_, 4, 1);
    plu->addWidget(pluPickUpBtn_, 5, 0);
    plu->addWidget(pluNameCopyBtn_, 5, 1);
    plu->addWidget(pluNameLb2_, 6, 0);
    plu->addWidget(pluCdNameEdt2_, 6, 1);
    left->addWidget(pluPanel_);
    connect(pluNoCb_, &QComboBox::activated, this, [this] { PluNoCbChange(); });
    connect(pluNameCb_, &QComboBox::activated, this, [this] { PluNameCbChange(); });
    connect(menuCb_, &QComboBox::activated, this, [this] { MenuCbChange(); });
    connect(menuList_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (updating_ || row < 0)
            return;
        menuCb_->setCurrentIndex(row);
        MenuCbChange();
    });

    // The clerk panel.
    clerkPanel_ = named<QWidget>(p, "ClerkPanel");
    auto *clerk = new QGridLayout(clerkPanel_);
    clerk->setContentsMargins(0, 0, 0, 0);
    clerkNoLb_ = named<QLabel>(clerkPanel_, "ClerkNoLb");
    clerkNoCb_ = named<QComboBox>(clerkPanel_, "ClerkNoCb");
    clerkNameLb_ = named<QLabel>(clerkPanel_, "ClerkNameLb");
    clerkNameCb_ = named<QComboBox>(clerkPanel_, "ClerkNameCb");
    clerkPickUpBtn_ = named<QPushButton>(clerkPanel_, "Clerk_PickUpBtn");
    clerkListBtn_ = named<QPushButton>(clerkPanel_, "ClerkListBtn");
    clerk->addWidget(clerkNoLb_, 0, 0);
    clerk->addWidget(clerkNoCb_, 0, 1);
    clerk->addWidget(clerkNameLb_, 1, 0);
    clerk->addWidget(clerkNameCb_, 1, 1);
    clerk->addWidget(clerkPickUpBtn_, 2, 0);
    clerk->addWidget(clerkListBtn_, 2, 1);
    left->addWidget(clerkPanel_);
    connect(clerkNoCb_, &QComboBox::activated, this, [this] { ClerkNoCbChange(); });
    connect(clerkNameCb_, &QComboBox::activated, this, [this] { ClerkNameCbChange(); });

    // The macro arrangement panel.
    arrangePanel_ = named<QWidget>(p, "ArrangePanel");
    auto *arrange = new QGridLayout(arrangePanel_);
    arrange->setContentsMargins(0, 0, 0, 0);
    argRgtLbx_ = named<QListWidget>(arrangePanel_, "ArgRgtLbx");
    argRgtLbx_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    argRgtLbx_->setMaximumHeight(95);
    addBtn_ = named<QPushButton>(arrangePanel_, "AddBtn");
    addBtn_->setCheckable(true);
    delBtn_ = named<QPushButton>(arrangePanel_, "DelBtn");
    macroListBtn_ = named<QPushButton>(arrangePanel_, "MacroListBtn");
    arrange->addWidget(macroListBtn_, 0, 0, 1, 2);
    arrange->addWidget(argRgtLbx_, 1, 0, 1, 2);
    arrange->addWidget(addBtn_, 2, 0);
    arrange->addWidget(delBtn_, 2, 1);
    left->addWidget(arrangePanel_);
    connect(addBtn_, &QPushButton::clicked, this, [this] { AddBtnClick(); });
    connect(macroListBtn_, &QPushButton::clicked, this, [this] { MacroListBtnClick(); });
    connect(clerkListBtn_, &QPushButton::clicked, this, [this] { ClerkListBtnClick(); });
    connect(delBtn_, &QPushButton::clicked, this, [this] { DelBtnClick(); });

    // The media panel (kept as the form has it: never shown).
    mediaPanel_ = named<QWidget>(p, "MediaPanel");
    auto *media = new QHBoxLayout(mediaPanel_);
    mediaNoCb_ = named<QComboBox>(mediaPanel_, "MediaNoCb");
    mediaNameCb_ = named<QComboBox>(mediaPanel_, "MediaNameCb");
    media->addWidget(mediaNoCb_);
    media->addWidget(mediaNameCb_);
    mediaPanel_->hide();
    left->addWidget(mediaPanel_);
    connect(mediaNoCb_, &QComboBox::activated, this, [this] { MediaNoCbChange(); });

    // The look-up panel of the condiment and look-up screens.
    lookUpPanel_ = named<QWidget>(p, "LookUpPanel");
    auto *lk = new QGridLayout(lookUpPanel_);
    lk->setContentsMargins(0, 0, 0, 0);
    lkPLUCb_ = named<QComboBox>(lookUpPanel_, "LkPLUCb");
    lkPluLb_ = named<QLabel>(lookUpPanel_, "LkPluLb");
    lkPLUNoCb_ = named<QComboBox>(lookUpPanel_, "LkPLUNoCb");
    lkPLUNameCb_ = named<QComboBox>(lookUpPanel_, "LkPLUNameCb");
    lkPLUPickUpBtn_ = named<QPushButton>(lookUpPanel_, "LkPLUPickUpBtn");
    lk->addWidget(lkPLUCb_, 0, 0, 1, 2);
    lk->addWidget(lkPluLb_, 1, 0, 1, 2);
    lk->addWidget(lkPLUNoCb_, 2, 0);
    lk->addWidget(lkPLUNameCb_, 2, 1);
    lk->addWidget(lkPLUPickUpBtn_, 3, 0);
    lookUpPanel_->hide();
    left->addWidget(lookUpPanel_);
    // The PLU boxes show the job's lists (up to 100,000 entries): no sizing over the items.
    for (QComboBox *cb : {pluNoCb_, pluNameCb_, lkPLUNoCb_, lkPLUNameCb_, clerkNoCb_, clerkNameCb_}) {
        cb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        cb->setMinimumContentsLength(12);
    }
    connect(lkPLUCb_, &QComboBox::activated, this, [this](int i) {
        st_->LookUpItem = std::max(0, i);
        if (image_)
            image_->updateCanvas();
        KeyListDisplay(st_->SelCol, st_->SelRow);
    });

    // Table-plan numbers.
    tablePanel_ = named<QWidget>(p, "TablePanel");
    auto *tp = new QGridLayout(tablePanel_);
    tp->setContentsMargins(0, 0, 0, 0);
    tableNumLb_ = named<QLabel>(tablePanel_, "TableNumLb");
    seatNumLb_ = named<QLabel>(tablePanel_, "SeatNumLb");
    groupNumLb_ = named<QLabel>(tablePanel_, "GroupNumLb");
    tableNumEdt_ = named<controls::TVornNumericEdit>(tablePanel_, "TableNumEdt");
    seatNumEdt_ = named<controls::TVornNumericEdit>(tablePanel_, "SeatNumEdt");
    groupNumEdt_ = named<controls::TVornNumericEdit>(tablePanel_, "GroupNumEdt");
    tp->addWidget(tableNumLb_, 0, 0);
    tp->addWidget(tableNumEdt_, 0, 1);
    tp->addWidget(seatNumLb_, 1, 0);
    tp->addWidget(seatNumEdt_, 1, 1);
    tp->addWidget(groupNumLb_, 2, 0);
    tp->addWidget(groupNumEdt_, 2, 1);
    tablePanel_->hide();
    left->addWidget(tablePanel_);

    // PLU filters and the key-name grid.
    auto *filters = new QHBoxLayout;
    groupCb_ = named<QComboBox>(p, "GroupCb");
    categoryCb_ = named<QComboBox>(p, "CategoryCb");
    kpCb_ = named<QComboBox>(p, "KPCb");
    filters->addWidget(groupCb_);
    filters->addWidget(categoryCb_);
    filters->addWidget(kpCb_);
    left->addLayout(filters);
    lkupScrCopyBtn_ = named<QPushButton>(p, "LkupScrCopyBtn");
    lkupScrCopyBtn_->hide();
    left->addWidget(lkupScrCopyBtn_);
    keyNameGrid_ = new controls::TStringGridEx(p);
    keyNameGrid_->setObjectName(QStringLiteral("KeyNameGrid"));
    keyNameGrid_->setMinimumHeight(120);
    left->addWidget(keyNameGrid_, 1);
    keyNameGrid_->OnClick = [this] { KeyNameGridClick(); };
    // A wheel scroll moves the current row: the click it causes assigns nothing.
    keyNameGrid_->OnMouseWheelDown = [this](Qt::KeyboardModifiers, QPoint, bool &) { skipGridClick_ = true; };
    keyNameGrid_->OnMouseWheelUp = [this](Qt::KeyboardModifiers, QPoint, bool &) { skipGridClick_ = true; };
    BuildPickups(left);
}

// ---- arrangement per variant ------------------------------------------------------------------

void TEditTouchTovelForm::DispControlPanel()
{
    const bool was = updating_;
    updating_ = true;
    if (st_->ScreenType == Condiment || st_->ScreenType == LookUp)
        DispControlLookUP();
    else
        DispControlScreen();
    fixKeyCh_->setChecked(true);
    fixKeyType_ = true;
    updating_ = was;
}

void TEditTouchTovelForm::DispControlLookUP()
{
    const auto &lists = orvik::jobTables().Lists;
    lookUpPanel_->show();
    for (QWidget *w : {static_cast<QWidget *>(keyTypeCb_), static_cast<QWidget *>(keyTypeList_),
                       static_cast<QWidget *>(fixKeyCh_)})
        w->hide();
    opnBtn_->setEnabled(false);
    savBtn_->setEnabled(false);
    for (auto &[code, b] : sizeBtns_)
        b->setEnabled(false);
    for (QWidget *w : {static_cast<QWidget *>(pluPanel_), static_cast<QWidget *>(clerkPanel_),
                       static_cast<QWidget *>(arrangePanel_), static_cast<QWidget *>(keyNameCb_),
                       static_cast<QWidget *>(btnCbPickUpBtn_), static_cast<QWidget *>(baseKeyName_),
                       static_cast<QWidget *>(assKeyLb_)})
        w->hide();
    lkPLUNoCb_->setModel(new JobListModel(lists.PluCodeList, JobListModel::WithNoItem, lkPLUNoCb_));
    lkPLUNameCb_->setModel(new JobListModel(lists.PluNameList, JobListModel::WithNoItem, lkPLUNameCb_));
    lkPLUNoCb_->setCurrentIndex(0);
    lkPLUNameCb_->setCurrentIndex(0);
    lkPLUNoCb_->setToolTip(lkPLUNoCb_->currentText());
    lkPLUNameCb_->setToolTip(lkPLUNameCb_->currentText());

    // The grid: PLU codes and names side by side.
    const int rows = lkPLUNoCb_->count();
    keyNameGrid_->setColCount(2);
    keyNameGrid_->setRowCount(rows + 1);
    keyNameGrid_->setFixedRows(1);
    keyNameGrid_->setCells(0, 0, Text({10, 149, 40, "PLU Code"}));
    keyNameGrid_->setCells(1, 0, Text({10, 149, 41, "PLU Name"}));
    const JobListModel *codes = static_cast<const JobListModel *>(lkPLUNoCb_->model());
    const JobListModel *names = static_cast<const JobListModel *>(lkPLUNameCb_->model());
    for (int r = 0; r < rows; ++r) {
        keyNameGrid_->setCells(0, r + 1, codes->data(codes->index(r), Qt::DisplayRole).toString());
        keyNameGrid_->setCells(1, r + 1, names->data(names->index(r), Qt::DisplayRole).toString());
    }
    keyNameGrid_->AutoSizeColumns();
}

void TEditTouchTovelForm::DispControlScreen()
{
    TouchEditorState &st = *st_;
    const int type = st.ScreenType;
    const auto &lists = orvik::jobTables().Lists;
    const bool tablePlan = type == TablePlan, colour = type == TouchColor;

    // Key types from the parameter file.
    keyTypeCb_->clear();
    keyTypeList_->clear();
    keyTypeList_->setMaximumHeight(tablePlan ? (st.TablePlanImages ? 45 : 30) : 58);
    const QStringList types = padLines(tablePlan || colour ? "#120" : type == LookUp2 ? "#122" : "#105");
    keyTypeCb_->addItems(types);
    keyTypeList_->addItems(types);
    if (!types.isEmpty()) {
        keyTypeCb_->setCurrentIndex(0);
        keyTypeList_->setCurrentRow(0);
    }
    keyTypeListIndex_ = types.isEmpty() ? -1 : 0;
    lookUpPanel_->hide();

    const bool full = type == Reg || type == Reg2 || type == LookUp2;
    keyTypeCb_->setEnabled(full || tablePlan);
    keyTypeList_->setEnabled(full || (tablePlan && !st.CsChosen));
    fixKeyCh_->setVisible(full);
    if (type == XZ1Z2)
        for (QWidget *w : {static_cast<QWidget *>(gImgNameLb_), static_cast<QWidget *>(gBtnImgPBtn_),
                           static_cast<QWidget *>(gPosBtn_)})
            w->hide();
    if (tablePlan) {
        baseKeyName_->hide();
        assKeyLb_->hide();
        colorGrid_->setEnabled(false);
        const bool images = st.TablePlanImages && orvik::jobState().PluGFieldUsed && keyTypeListIndex_ != 2;
        for (QWidget *w : {static_cast<QWidget *>(gImgNameLb_), static_cast<QWidget *>(gBtnImgPBtn_),
                           static_cast<QWidget *>(gPosBtn_)})
            w->setVisible(images);
    }
    if (type == LookUp2) {
        for (QWidget *w : {static_cast<QWidget *>(pluListBtn_), static_cast<QWidget *>(pluNoCb_),
                           static_cast<QWidget *>(pluNoLb_), static_cast<QWidget *>(pluNameCb_),
                           static_cast<QWidget *>(pluNameLb_), static_cast<QWidget *>(pluNameLb2_),
                           static_cast<QWidget *>(pluCdNameEdt2_)})
            w->hide();
        lkupScrCopyBtn_->show();
    }
    if (colour) {
        for (QWidget *w : {static_cast<QWidget *>(keyTypeCb_), static_cast<QWidget *>(baseKeyName_),
                           static_cast<QWidget *>(assKeyLb_), static_cast<QWidget *>(keyTypeList_),
                           static_cast<QWidget *>(fixKeyCh_), static_cast<QWidget *>(keyNameGrid_),
                           static_cast<QWidget *>(gImgNameLb_), static_cast<QWidget *>(gBtnImgPBtn_),
                           static_cast<QWidget *>(gPosBtn_)})
            w->hide();
    }

    // Key names and the grid.
    keyNameCb_->clear();
    QStringList names;
    if (!tablePlan && !colour) {
        for (const auto &[name, index] : st.FuncBtnList.BtnDataFillStrings()) {
            keyNameCb_->addItem(decoded(name), index);
            names << decoded(name);
        }
    } else if (tablePlan) {
        for (size_t i = 0; i < st.LocationNames.size(); ++i)
            keyNameCb_->addItem(decoded(st.LocationNames[i]), int(i));
    }
    keyNameGrid_->setColCount(1);
    keyNameGrid_->setRowCount(std::max<int>(int(names.size()), 1) + 1);
    keyNameGrid_->setFixedRows(1);
    keyNameGrid_->setCells(0, 0, tablePlan && st.TablePlanImages ? QStringLiteral("Location")
                                                                 : (types.isEmpty() ? QString() : types.front()));
    for (int i = 0; i < names.size(); ++i)
        keyNameGrid_->setCells(0, i + 1, names[i]);
    keyNameGrid_->AutoSizeColumns();
    if (keyNameCb_->count() > 0)
        keyNameCb_->setCurrentIndex(0);

    // PLU, clerk, media and menu selectors over the job's lists.
    pluNoCb_->setModel(new JobListModel(lists.PluCodeList, JobListModel::WithNoItem, pluNoCb_));
    pluNameCb_->setModel(new JobListModel(lists.PluNameList, JobListModel::WithNoItem, pluNameCb_));
    pluNoCb_->setCurrentIndex(0);
    pluNameCb_->setCurrentIndex(0);
    pluNoCb_->setToolTip(pluNoCb_->currentText());
    pluNameCb_->setToolTip(pluNameCb_->currentText());
    clerkNameCb_->setModel(new JobListModel(lists.ClerkNameList, JobListModel::WithoutFirst, clerkNameCb_));
    clerkNoCb_->setModel(new JobListModel(lists.ClerkNameList, JobListModel::Numbers, clerkNoCb_));
    clerkNoCb_->setCurrentIndex(clerkNoCb_->count() > 0 ? 0 : -1);
    clerkNameCb_->setCurrentIndex(clerkNameCb_->count() > 0 ? 0 : -1);
    if (!lists.MediaNameList.items.empty()) {
        mediaNameCb_->setModel(new JobListModel(lists.MediaNameList, JobListModel::WithoutFirst, mediaNameCb_));
        mediaNoCb_->setModel(new JobListModel(lists.MediaNameList, JobListModel::Numbers, mediaNoCb_));
    }
    std::vector<std::string> menus;
    orvik::ReadParaRecordList1322(menus);
    menuCb_->clear();
    menuList_->clear();
    for (const std::string &m : menus) {
        menuCb_->addItem(decoded(m));
        menuList_->addItem(decoded(m));
    }
    if (menuCb_->count() > 0) {
        menuCb_->setCurrentIndex(0);
        menuList_->setCurrentRow(0);
    }
    st.MenuPage = 0;

    // PLU filters.
    auto fill = [](QComboBox *cb, const orvik::NamedList &list) {
        cb->clear();
        for (const std::string &s : list.items)
            cb->addItem(decoded(s));
        cb->setCurrentIndex(cb->count() > 0 ? 0 : -1);
        cb->setMaxVisibleItems(std::min(cb->count() + 1, 30));
    };
    fill(groupCb_, lists.GroupAList2);
    fill(categoryCb_, lists.CategoryNameList);
    fill(kpCb_, lists.KpNameList);
    if (groupCb_->count() > 0)
        groupCb_->removeItem(0);
    groupCb_->addItem(QStringLiteral("No Linked to Group"));
    if (kpCb_->count() > 0)
        kpCb_->removeItem(0);
    kpCb_->addItem(QStringLiteral("No Linked to KP"));

    // Size buttons, in the order of the rules.
    auto set = [this](std::initializer_list<int> codes, bool on) {
        for (int c : codes)
            sizeBtns_[c]->setEnabled(on);
    };
    for (auto &[code, b] : sizeBtns_)
        b->setEnabled(true);
    if (st.BigCaptionModel || orvik::jobState().PluGFieldUsed)
        set({0x15, 0x16, 0x25, 0x26, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36}, false);
    if (st.TwoLayoutModel || st.Model11x12) {
        set({0x14, 0x15, 0x16, 0x23, 0x24, 0x25, 0x26, 0x32, 0x33, 0x34, 0x35, 0x36}, false);
        set({0x11, 0x12, 0x13, 0x21, 0x22, 0x31}, true);
    }
    if (tablePlan && st.TablePlanImages && st.Model11x12) {
        set({0x14, 0x23, 0x24}, false);
        set({0x11, 0x12, 0x13, 0x21, 0x22, 0x31}, true);
    } else if (tablePlan && st.TablePlanImages) {
        set({0x31}, false);
        set({0x11, 0x12, 0x13, 0x14, 0x21, 0x22, 0x23, 0x24}, true);
    } else if (tablePlan) {
        for (auto &[code, b] : sizeBtns_)
            b->setEnabled(false);
    }
    btnSizePnl_->setVisible(!colour);

    if (tablePlan) {
        largeBtn_->hide();
        largeBtn_->setChecked(false);
        btnCapEdit_->setBytes({});
        btnCapEdit_->setEnabled(false);
        keyTypeCb_->setEnabled(true);
        for (QWidget *w : {static_cast<QWidget *>(dbBtn_), static_cast<QWidget *>(keyNameCb_),
                           static_cast<QWidget *>(btnCbPickUpBtn_)})
            w->hide();
        keyTypeList_->show();
        tablePanel_->show();
        fontClrBtn_->setEnabled(false);
        backClrBtn_->setEnabled(false);
    }
    if (colour) {
        for (QWidget *w : {static_cast<QWidget *>(keyTypeCb_), static_cast<QWidget *>(keyNameCb_),
                           static_cast<QWidget *>(largeBtn_), static_cast<QWidget *>(btnCbPickUpBtn_)})
            w->hide();
        fontClrBtn_->setEnabled(true);
        backClrBtn_->setEnabled(true);
    }
    opnBtn_->setEnabled(!tablePlan && !colour);
    savBtn_->setEnabled(!tablePlan && !colour);
    if (type == XZ1Z2 || type == SignOn || tablePlan || colour)
        pluNameCopyBtn_->hide();

    addBtn_->setEnabled(false);
    delBtn_->setEnabled(false);
    macroListBtnOn_ = macroListMode_ = clerkListBtnOn_ = clerkListMode_ = false;
    btnCapEdit_->setMaxLength(st.CaptionLength);
    btnCapEdit_->KanjiMode = orvik::jobState().KanjiMode;
    btnCapEdit_->DoubleWidthChar = orvik::jobState().DoubleWidthChar;
    for (QWidget *w : {static_cast<QWidget *>(pluPanel_), static_cast<QWidget *>(clerkPanel_),
                       static_cast<QWidget *>(arrangePanel_)})
        w->hide();
}

void TEditTouchTovelForm::SetCaptionTexts()
{
    sendBtn_->setText(Text({0, 1, 7, "Send"}));
    helpBtn_->setText(Text({0, 1, 11, "Help"}));
    closeBtn_->setText(Text({0, 1, 12, "Close"}));
    printBtn_->setText(QStringLiteral("Print"));
    opnBtn_->setText(Text({10, 180, 6, "Open"}));
    savBtn_->setText(Text({10, 180, 7, "Save As"}));
    clerkNoLb_->setText(Text({10, 180, 8, "Clerk &Code"}));
    clerkNameLb_->setText(Text({10, 180, 9, "Clerk &Name"}));
    menuLb_->setText(Text({10, 180, 10, "&Menu"}));
    pluNoLb_->setText(Text({10, 180, 11, "PLU &Code"}));
    pluNameLb_->setText(Text({10, 180, 12, "PLU &Name"}));
    addBtn_->setText(Text({10, 180, 13, "&Add"}));
    delBtn_->setText(Text({10, 180, 14, "&Del"}));
    largeBtn_->setText(Text({10, 180, 15, "&Large Font"}));
    fontClrBtn_->setText(Text({10, 180, 16, "&Font Color"}));
    backClrBtn_->setText(Text({10, 180, 17, "&Background Color"}));
    static const char *const hints[] = {
        "1 Button Size", "2 Button Size", "3 Button Size", "4 Button Size", "5 Button Size", "6 Button Size",
        "2 Button Size (1x2)", "4 Button Size (2x2)", "6 Button Size (3x2)", "8 Button Size (4x2)",
        "10 Button Size (5x2)", "12 Button Size (6x2)", "3 Button Size (1x3)", "6 Button Size (2x3)",
        "9 Button Size (3x3)", "12 Button Size (4x3)", "15 Button Size (5x3)", "18 Button Size (6x3)"};
    for (int w = 1; w <= 3; ++w)
        for (int h = 1; h <= 6; ++h) {
            const int i = (w - 1) * 6 + h - 1;
            sizeBtns_[16 * w + h]->setToolTip(Text({10, 180, 18 + i, hints[i]}));
        }
    btnCbPickUpBtn_->setToolTip(Text({0, 1, 19, "P&ickup"}));
    for (QPushButton *b : {pluPickUpBtn_, clerkPickUpBtn_, lkPLUPickUpBtn_})
        b->setText(Text({0, 1, 18, "&Pickup"}));
    pluNameCopyBtn_->setText(Text({0, 1, 22, "&Copy from PLU Name"}));
    lkPluLb_->setText(Text({10, 150, 17, "Assigned PLU"}));
    tableNumLb_->setText(Text({10, 193, 2, "TABLE PLAN :"}));
    seatNumLb_->setText(Text({10, 193, 3, "SEAT PER TABLE :"}));
    groupNumLb_->setText(Text({10, 193, 4, "GROUP :"}));
    fixKeyCh_->setText(Text({10, 180, 47, "Fix previous used key type"}));
    pluListBtn_->setText(Text({10, 180, 43, "PLU List"}));
    clerkListBtn_->setText(Text({10, 180, 45, "Clerk List"}));
    macroListBtn_->setText(Text({10, 180, 46, "Macro List"}));
    assKeyLb_->setText(Text({10, 180, 48, "Assigned Key"}));
    pluNameLb2_->setText(Text({10, 150, 17, "Assigned PLU"}));
    gPosBtn_->setText(Text({10, 180, 49, "Image Align"}));
    gBtnImgPBtn_->setText(QStringLiteral("..."));
}

// ---- the selectors ------------------------------------------------------------------------------

int TEditTouchTovelForm::KeyTypeOf(int key) const
{
    const TouchEditorState &st = *st_;
    if (st.InRange(key, st.HardPluBase, st.HardPluCount))
        return 1;
    if (st.InRange(key, st.LookUpKeyBase, st.LookUpKeyCount))
        return 2;
    if (st.InRange(key, st.CookingKeyBase, st.CookingKeyCount))
        return 3;
    return 0;
}

TBtnDataList *TEditTouchTovelForm::KeyTypeListOf(int type)
{
    TouchEditorState &st = *st_;
    switch (type) {
    case 1: return st.ScreenType == LookUp2 ? &st.LkupPluKeyList : &st.HardPluKeyList;
    case 2: return &st.LookUpKeyBtnList;
    case 3: return &st.CookingKeyBtnList;
    default: return &st.FuncBtnList;
    }
}

void TEditTouchTovelForm::FillKeyNames(int type)
{
    keyNameCb_->clear();
    for (const auto &[name, index] : KeyTypeListOf(type)->BtnDataFillStrings())
        keyNameCb_->addItem(decoded(name), index);
}

void TEditTouchTovelForm::SetComboBox(int col, int row)
{
    switch (st_->ScreenType) {
    case Condiment:
    case LookUp: SetComboBoxLookUp(); break;
    case TouchColor: break;
    default: SetComboBoxScreen(col, row); break;
    }
}

void TEditTouchTovelForm::SetComboBoxScreen(int col, int row)
{
    TouchEditorState &st = *st_;
    if (st.KeyGrid.empty() || col < 1 || row < 1 || col > st.Cols || row > st.Rows || st.ScreenType == TablePlan)
        return;
    const bool was = updating_;
    updating_ = true;
    const int key = st.Cell(col, row).KeyNo;
    const int t = KeyTypeOf(key);
    const int selected = keyTypeCb_->currentIndex();
    const bool lookUp2 = st.ScreenType == LookUp2;
    if (t != selected || (lookUp2 && (t == 0 || t == 1))) {
        if (fixKeyType_) {
            TBtnData b;
            baseKeyName_->setText(KeyTypeListOf(t)->BtnDataFindCode(key, b) ? decoded(b.ListName) : QString());
        } else if (t < keyTypeCb_->count() || keyTypeCb_->count() == 0) {
            FillKeyNames(t);
            keyNameGrid_->setColCount(1);
            keyNameGrid_->setRowCount(std::max(keyNameCb_->count(), 1) + 1);
            keyNameGrid_->setCells(0, 0, t < keyTypeList_->count() ? keyTypeList_->item(t)->text() : QString());
            for (int i = 0; i < keyNameCb_->count(); ++i)
                keyNameGrid_->setCells(0, i + 1, keyNameCb_->itemText(i));
            keyNameGrid_->setColWidths(0, 250);
            if (t < keyTypeList_->count()) {
                keyTypeList_->setCurrentRow(t);
                keyTypeListIndex_ = t;
            }
            keyNameCb_->setCurrentIndex(keyNameCb_->count() > 0 ? 0 : -1);
            if (t < keyTypeCb_->count())
                keyTypeCb_->setCurrentIndex(t);
        }
    }
    const int now = std::max(0, keyTypeCb_->currentIndex());
    TBtnDataList *list = KeyTypeListOf(now);
    const int found = list->IndexOfCode(key);
    if (found >= 0) {
        const int item = keyNameCb_->findData(found);
        keyNameCb_->setCurrentIndex(item);
        if (item >= 0) {
            QFont f = baseKeyName_->font();
            f.setPointSize(9);
            baseKeyName_->setFont(f);
            baseKeyName_->setText(keyNameCb_->itemText(item));
        }
    }
    if (st.KeyRecord != 5105) {
        FillKeyNames(now);
        keyNameCb_->setCurrentIndex(-1);
    }
    updating_ = was;
}

void TEditTouchTovelForm::SetComboBoxLookUp()
{
    TouchEditorState &st = *st_;
    const bool was = updating_;
    updating_ = true;
    const int keep = lkPLUCb_->currentIndex();
    lkPLUCb_->clear();
    for (int i = 0; i < st.LookUpPluList.Count(); ++i)
        if (const TLookUpPLUData *d = st.LookUpPluList.GetItem(i))
            lkPLUCb_->addItem(decoded(d->Name));
    lkPLUCb_->setCurrentIndex(lkPLUCb_->count() == 0 ? -1 : std::clamp(keep, 0, lkPLUCb_->count() - 1));
    lkPLUCb_->setMaxVisibleItems(std::min(lkPLUCb_->count() + 1, 20));
    st.LookUpItem = std::max(0, lkPLUCb_->currentIndex());
    updating_ = was;
}

void TEditTouchTovelForm::KeyTypeCbChange()
{
    TouchEditorState &st = *st_;
    const int type = std::max(0, keyTypeCb_->currentIndex());
    if (st.ScreenType == TablePlan) {
        st.KeyTypeIndex = type;
        const bool tables = type == 0;
        for (QWidget *w : {static_cast<QWidget *>(keyNameCb_), static_cast<QWidget *>(tableNumEdt_),
                           static_cast<QWidget *>(seatNumEdt_), static_cast<QWidget *>(groupNumEdt_),
                           static_cast<QWidget *>(cvtBtn_)})
            w->setEnabled(tables);
        fontClrBtn_->setEnabled(!tables);
        backClrBtn_->setEnabled(!tables);
        st.SelectCells(1, 1, 1, 1);
        st.SelCol = st.SelRow = 1;
        DispKeyImg();
        DspPreImg(1, 1);
        DispNumberToEditBox();
        return;
    }
    const int keep = keyNameCb_->currentIndex();
    FillKeyNames(type);
    keyNameCb_->setCurrentIndex(keyNameCb_->count() == 0 ? -1 : std::clamp(keep, 0, keyNameCb_->count() - 1));
    KeyNameCbChange();
}

void TEditTouchTovelForm::KeyNameCbChange()
{
    TouchEditorState &st = *st_;
    if (st.ScreenType == TablePlan) {
        st.LocationPage = std::max(0, keyNameCb_->currentIndex());
        st.AssignKey(0);
        DispKeyImg();
        DspPreImg(1, 1);
        DispNumberToEditBox();
        return;
    }
    const int item = keyNameCb_->currentIndex();
    if (item < 0 || st.KeyGrid.empty() || st.SelCol < 1 || st.SelRow < 1)
        return;
    const int type = std::max(0, keyTypeCb_->currentIndex());
    TBtnData *b = KeyTypeListOf(type)->BtnDataItem(keyNameCb_->itemData(item).toInt());
    if (!b)
        return;
    updating_ = true;
    st.Cell(st.SelCol, st.SelRow).KeyNo = b->Code;
    NameDispUpdate(st.SelCol, st.SelRow);
    DispKeyNumCh();
    ImgEdtUpdate(st.SelCol, st.SelRow);
    if (st.InRange(b->Code, st.HardPluBase, st.HardPluCount))
        pluNameCopyBtn_->setEnabled(pluNameCb_->currentIndex() > 0);
    if (st.ScreenType == LookUp2)
        st.CurLkupScreen = lkPluCb2_->currentIndex();
    st.Modified = st.ButtonsChanged = true;
    updating_ = false;
    st.AddMode = false;
    addBtn_->setChecked(false);
}

void TEditTouchTovelForm::KeyNameGridClick()
{
    if (skipGridClick_) {
        skipGridClick_ = false;
        return;
    }
    if (updating_)
        return;
    const int row = keyNameGrid_->Row();
    if (row < 1)
        return;   // the heading row
    TouchEditorState &st = *st_;
    if (clerkListMode_) {
        const int i = clerkNameCb_->findText(keyNameGrid_->Cells(1, row), Qt::MatchExactly);
        if (i >= 0) {
            clerkNoCb_->setCurrentIndex(i);
            clerkNameCb_->setCurrentIndex(i);
            ClerkNameCbChange();
        }
        return;
    }
    if (macroListMode_) {
        const std::string text = common::EncodeText(keyNameGrid_->Cells(0, row));
        for (const auto &[t, number] : st.MacroNameList)
            if (t == text) {
                if (st.AddMode)
                    AddMacro(number);
                break;
            }
        return;
    }
    if (st.ScreenType == Condiment || st.ScreenType == LookUp) {
        if (row - 1 < lkPLUNoCb_->count()) {
            lkPLUNoCb_->setCurrentIndex(row - 1);
            LkPluNoCbChange();
        }
        return;
    }
    if (row - 1 >= keyNameCb_->count())
        return;   // the empty row of an empty list
    keyNameCb_->setCurrentIndex(row - 1);
    KeyNameCbChange();
}

void TEditTouchTovelForm::NameDispUpdate(int col, int row)
{
    const TouchEditorState &st = *st_;
    if (!st.KeyGrid.empty() && col >= 1 && row >= 1 && col <= st.Cols && row <= st.Rows &&
        st.Cell(col, row).SizeCode == 255)
        return;
    KeyListDisplay(col, row);
}

// ---- the panel of the selected key ----------------------------------------------------------------

int TEditTouchTovelForm::PluRowOf(const std::string &code) const
{
    const auto &items = orvik::jobTables().Lists.PluCodeList.items;
    const bool ownHeader = !items.empty() && items.front() == kNoItem;
    for (size_t i = ownHeader ? 1 : 0; i < items.size(); ++i)
        if (items[i] == code)
            return int(i) + (ownHeader ? 0 : 1);
    return 0;
}

void TEditTouchTovelForm::StepsToArgList(int key)
{
    const TouchEditorState &st = *st_;
    argRgtLbx_->clear();
    const size_t slot = size_t(key - st.MacroBase);
    if (slot >= st.MacroKeyList.size())
        return;
    const std::string &text = st.MacroKeyList[slot];
    size_t pos = !text.empty() && text[0] == 'M' ? 1 : 0;
    while (pos + 4 <= text.size()) {
        const int n = ReadSw4(std::string_view(text).substr(pos, 4));
        if (n == 0)
            break;
        QString name = QStringLiteral("%1").arg(n, 4, 16, QLatin1Char('0')).toUpper();
        for (const auto &[t, number] : st.MacroNameList)
            if (number == n) {
                name = decoded(t);
                break;
            }
        argRgtLbx_->addItem(name);
        pos += 5;
    }
}

void TEditTouchTovelForm::KeyListDisplay(int col, int row)
{
    TouchEditorState &st = *st_;
    const auto &lists = orvik::jobTables().Lists;
    switch (st.ScreenType) {
    case Reg: case Reg2: helpContextNow_ = 128; break;
    case XZ1Z2: helpContextNow_ = 129; break;
    case SignOn: helpContextNow_ = 130; break;
    case Condiment: helpContextNow_ = 111; break;
    case LookUp: helpContextNow_ = 114; break;
    case LookUp2: helpContextNow_ = 144; break;
    default: helpContextNow_ = 142; break;
    }
    struct SetContext {
        TEditTouchTovelForm *f;
        ~SetContext() { orvik::SetHelpContext(f, f->HelpContextNow()); }
    } setContext{this};
    const bool inGrid = !st.KeyGrid.empty() && col >= 1 && row >= 1 && col <= st.Cols && row <= st.Rows;
    if (st.ScreenType == Condiment || st.ScreenType == LookUp) {
        const TLookUpPLUData *item = st.LookUpPluList.GetItem(st.LookUpItem);
        if (!item)
            return;
        const int p = inGrid ? st.LookUpXYToCnt(col, row) : -1;
        int rowIndex = 0;
        const bool found = p >= 0 && p < int(item->Items.size());
        if (found)
            rowIndex = PluRowOf(st.PadPluCode(item->Items[size_t(p)]));
        lkPLUNoCb_->setCurrentIndex(rowIndex);
        lkPLUNameCb_->setCurrentIndex(rowIndex);
        lkPLUNoCb_->setEnabled(false);
        lkPLUNameCb_->setEnabled(false);
        lkPluLb_->setEnabled(false);
        lkPLUPickUpBtn_->hide();
        lkPLUNoCb_->setToolTip(lkPLUNameCb_->currentText());
        lkPLUNameCb_->setToolTip(lkPLUNameCb_->currentText());
        if (found)
            pluNameCopyBtn_->setEnabled(lkPLUNameCb_->currentIndex() > 0);
        return;
    }
    if (!inGrid || st.ScreenTab >= 0) {
        for (QWidget *w : {static_cast<QWidget *>(pluPanel_), static_cast<QWidget *>(clerkPanel_),
                           static_cast<QWidget *>(arrangePanel_), static_cast<QWidget *>(mediaPanel_)})
            w->hide();
        return;
    }
    const int kn = st.Cell(col, row).KeyNo;
    if (st.InRange(kn, st.HardPluBase, st.HardPluCount)) {
        pluPanel_->show();
        clerkPanel_->hide();
        mediaPanel_->hide();
        arrangePanel_->hide();
        std::string code;
        const bool menus = JudgePluMenuDisplay(st.ScreenType);
        const size_t place = size_t(kn - st.HardPluBase);
        if (menus) {
            const int page = std::max(0, menuList_->currentRow());
            menuCb_->setCurrentIndex(page);
            st.MenuPage = page;
            if (page < 5 && place < st.MenuList[size_t(page)].size())
                code = st.MenuList[size_t(page)][place];
            for (QWidget *w : {static_cast<QWidget *>(menuLb_), static_cast<QWidget *>(menuBox_),
                               static_cast<QWidget *>(menuList_), static_cast<QWidget *>(pluListBtn_)})
                w->setVisible(st.ScreenType != LookUp2 || w != pluListBtn_);
            for (QWidget *w : {static_cast<QWidget *>(pluNoCb_), static_cast<QWidget *>(pluNameCb_),
                               static_cast<QWidget *>(pluNoLb_), static_cast<QWidget *>(pluNameLb_),
                               static_cast<QWidget *>(pluPickUpBtn_)})
                w->hide();
        } else {
            code = st.ScreenType == LookUp2 ? baseKeyName_->text().toStdString().substr(
                                                  0, size_t(std::max(0, st.PluCodeWidth())))
                                            : std::to_string(kn - st.HardPluBase + 1);
            for (QWidget *w : {static_cast<QWidget *>(menuLb_), static_cast<QWidget *>(menuBox_),
                               static_cast<QWidget *>(menuList_), static_cast<QWidget *>(pluListBtn_)})
                w->hide();
            if (st.ScreenType != LookUp2)
                for (QWidget *w : {static_cast<QWidget *>(pluNoCb_), static_cast<QWidget *>(pluNameCb_),
                                   static_cast<QWidget *>(pluNoLb_), static_cast<QWidget *>(pluNameLb_)})
                    w->show();
            pluNoCb_->setEnabled(false);
            pluNameCb_->setEnabled(false);
            setRowFromGrey(pluNoLb_, true);
            setRowFromGrey(pluNameLb_, true);
            pluPickUpBtn_->hide();
        }
        const int r = code.empty() ? 0 : PluRowOf(st.PadPluCode(code));
        pluNoCb_->setCurrentIndex(r);
        pluNameCb_->setCurrentIndex(r);
        pluNoCb_->setToolTip(pluNameCb_->currentText());
        pluNameCb_->setToolTip(pluNameCb_->currentText());
        pluNameCopyBtn_->setEnabled(pluNameCb_->currentIndex() > 0);
        return;
    }
    if (st.MacroCount >= 1 && st.InRange(kn, st.MacroBase, st.MacroCount)) {
        arrangePanel_->show();
        pluPanel_->hide();
        clerkPanel_->hide();
        mediaPanel_->hide();
        StepsToArgList(kn);
        helpContextNow_ = kMacroHelpContext;
        return;
    }
    if (st.ClerkKeyCount >= 1 && st.InRange(kn, st.ClerkKeyBase, st.ClerkKeyCount)) {
        clerkPanel_->show();
        pluPanel_->hide();
        arrangePanel_->hide();
        mediaPanel_->hide();
        clerkNoCb_->setEnabled(false);
        clerkNameCb_->setEnabled(false);
        setRowFromGrey(clerkNoLb_, true);
        setRowFromGrey(clerkNameLb_, true);
        clerkPickUpBtn_->hide();
        const size_t slot = size_t(kn - st.ClerkKeyBase);
        const int clerk = slot < st.ClerkKeyTable.size() ? st.ClerkKeyTable[slot] : 0;
        const auto &codes = lists.ClerkCodeList.items;
        auto find = [&](const std::string &t) {
            for (size_t i = 0; i < codes.size(); ++i)
                if (codes[i] == t)
                    return int(i);
            return -1;
        };
        int f = find(std::to_string(clerk));
        if (f < 0) {
            char padded[16];
            std::snprintf(padded, sizeof padded, "%04d", clerk);
            f = find(padded);
        }
        if (f <= 0 || f > clerkNoCb_->count())
            f = 1;
        clerkNoCb_->setCurrentIndex(f - 1);
        clerkNameCb_->setCurrentIndex(f - 1);
        return;
    }
    for (QWidget *w : {static_cast<QWidget *>(pluPanel_), static_cast<QWidget *>(clerkPanel_),
                       static_cast<QWidget *>(arrangePanel_), static_cast<QWidget *>(mediaPanel_),
                       static_cast<QWidget *>(pluNameLb2_), static_cast<QWidget *>(pluCdNameEdt2_)})
        w->hide();
    pluNameCopyBtn_->setEnabled(false);
}

void TEditTouchTovelForm::SelectSizeButton(int code)
{
    if (!IsKeySize(code))
        code = 0x11;
    if (QToolButton *b = sizeBtns_[code])
        b->setChecked(true);
}

int TEditTouchTovelForm::PressedSize() const { return sizeGroup_->checkedId() > 0 ? sizeGroup_->checkedId() : 0; }

void TEditTouchTovelForm::ImgEdtUpdate(int col, int row)
{
    if (panelBusy_)
        return;
    panelBusy_ = true;
    TouchEditorState &st = *st_;
    preImg_->show();
    const bool inGrid = !st.KeyGrid.empty() && col >= 1 && row >= 1 && col <= st.Cols && row <= st.Rows;
    const TBtnData *b = inGrid ? st.NumToPKeyImgDat(col, row) : nullptr;
    const QString pluText = pluNoCb_->currentText() + QStringLiteral(" ") + pluNameCb_->currentText();
    if (b) {
        SelectSizeButton(st.Cell(col, row).SizeCode);
        if (st.ScreenType == TablePlan || st.ScreenType == TouchColor) {
            if (keyTypeListIndex_ == 1 || st.ScreenType == TouchColor) {
                fontClrBtn_->setEnabled(true);
                backClrBtn_->setEnabled(true);
            }
        } else {
            btnCapEdit_->setBytes(b->Caption);
            pluCdNameEdt2_->setText(pluText);
            largeBtn_->setEnabled(true);
            largeBtn_->setChecked(b->Large);
            btnCapEdit_->setEnabled(true);
            btnCapEdit_->setPalette(QPalette());
            dbBtn_->setEnabled(true);
            fontClrBtn_->setEnabled(true);
            backClrBtn_->setEnabled(true);
        }
        if (st.ScreenType == TablePlan && st.TablePlanImages && keyTypeListIndex_ == 1) {
            fontClrBtn_->setEnabled(false);
            backClrBtn_->setEnabled(false);
        }
        fontDialogStart_ = qcolor(b->FontColor);
        backDialogStart_ = qcolor(b->BackColor);
    } else {
        btnCapEdit_->setBytes({});
        QPalette face = btnCapEdit_->palette();
        face.setColor(QPalette::Base, QColor(192, 192, 192));
        btnCapEdit_->setPalette(face);
        btnCapEdit_->setEnabled(false);
        pluCdNameEdt2_->setText(pluText);
        largeBtn_->setChecked(false);
        largeBtn_->setEnabled(false);
        dbBtn_->setEnabled(false);
        fontDialogStart_ = Qt::black;
        backDialogStart_ = QColor(192, 192, 192);
        const bool tab = st.CsLayout && st.ScreenTab >= 1 && st.ScreenTab <= 3;
        const bool on = st.ScreenType == TouchColor || tab;
        fontClrBtn_->setEnabled(on);
        backClrBtn_->setEnabled(on);
        if (tab) {
            fontDialogStart_ = qcolor(st.ScreenFontColor[size_t(st.ScreenTab)]);
            backDialogStart_ = qcolor(st.ScreenBackColor[size_t(st.ScreenTab)]);
        }
    }
    if (orvik::jobState().KanjiMode == 99)
        largeBtn_->setEnabled(false);
    DspPreImg(st.SelCol, st.SelRow);
    panelBusy_ = false;
}

void TEditTouchTovelForm::BtnCapLargeFalse() { largeBtn_->setChecked(false); }

void TEditTouchTovelForm::EnableSizeButtons(bool)
{
    TouchEditorState &st = *st_;
    if (st.ScreenType == TouchColor) {
        btnSizePnl_->hide();
        return;
    }
    if (st.ScreenType == Condiment || st.ScreenType == LookUp)
        return;
    const std::vector<int> offered = st.SizesOffered();
    for (auto &[code, b] : sizeBtns_)
        b->setEnabled(std::find(offered.begin(), offered.end(), code) != offered.end());
    const bool tab = st.CsLayout && st.ScreenTab >= 1;
    if (st.ScreenType != TablePlan) {
        keyTypeCb_->setEnabled(!tab && keyTypeCb_->count() > 0 &&
                               (st.ScreenType == Reg || st.ScreenType == Reg2 || st.ScreenType == LookUp2));
        keyNameCb_->setEnabled(!tab);
        btnCbPickUpBtn_->setEnabled(!tab);
        btnCapEdit_->setEnabled(!tab);
        dbBtn_->setEnabled(!tab);
        largeBtn_->setEnabled(!tab && orvik::jobState().KanjiMode != 99);
    }
}

void TEditTouchTovelForm::AreaSelected()
{
    TouchEditorState &st = *st_;
    for (QWidget *w : {static_cast<QWidget *>(pluPanel_), static_cast<QWidget *>(clerkPanel_),
                       static_cast<QWidget *>(mediaPanel_), static_cast<QWidget *>(arrangePanel_)})
        w->hide();
    EnableSizeButtons(false);
    if (!tabStripHit_)
        ImgEdtUpdate(st.SelCol, st.SelRow);
    preImg_->hide();
    btnCapEdit_->setEnabled(false);
    largeBtn_->setEnabled(false);
    dbBtn_->setEnabled(false);
    if (!tabStripHit_ && st.ScreenType != TablePlan && st.ScreenType != TouchColor && keyNameCb_->isVisible())
        keyNameCb_->setFocus();
}

// ---- PLU, clerk, media and menu boxes --------------------------------------------------------------

void TEditTouchTovelForm::PluNoCbChange()
{
    pluNameCb_->setCurrentIndex(pluNoCb_->currentIndex());
    PluNameCbChange();
}

void TEditTouchTovelForm::PluNameCbChange()
{
    if (updating_)
        return;
    TouchEditorState &st = *st_;
    pluNoCb_->setCurrentIndex(pluNameCb_->currentIndex());
    pluNoCb_->setToolTip(pluNameCb_->currentText());
    pluNameCb_->setToolTip(pluNameCb_->currentText());
    const int row = pluNoCb_->currentIndex();
    const auto *codes = dynamic_cast<const JobListModel *>(pluNoCb_->model());
    const std::string code = row <= 0 || !codes ? std::string() : codes->bytes(row);
    st.MenuPage = std::max(0, menuCb_->currentIndex());
    st.PluCodeChosen(code);
    NameDispUpdate(st.SelCol, st.SelRow);
    DispKeyNumCh();
    ImgEdtUpdate(st.SelCol, st.SelRow);
    if (st.ScreenType != LookUp2)
        pluCdNameEdt2_->setText(pluNoCb_->currentText() + QStringLiteral(" ") + pluNameCb_->currentText());
    st.Modified = true;
}

void TEditTouchTovelForm::ClerkNoCbChange()
{
    clerkNameCb_->setCurrentIndex(clerkNoCb_->currentIndex());
    ClerkNameCbChange();
}

void TEditTouchTovelForm::ClerkNameCbChange()
{
    if (updating_)
        return;
    clerkNoCb_->setCurrentIndex(clerkNameCb_->currentIndex());
    st_->ClerkChosen(std::max(0, clerkNameCb_->currentIndex()));
}

void TEditTouchTovelForm::MediaNoCbChange() { mediaNameCb_->setCurrentIndex(mediaNoCb_->currentIndex()); }

void TEditTouchTovelForm::MenuCbChange()
{
    TouchEditorState &st = *st_;
    st.MenuPage = std::max(0, menuCb_->currentIndex());
    {
        const bool was = updating_;
        updating_ = true;
        menuList_->setCurrentRow(st.MenuPage);
        updating_ = was;
    }
    NameDispUpdate(st.SelCol, st.SelRow);
    DispKeyImg();
    ImgEdtUpdate(st.SelCol, st.SelRow);
}

// ---- macro steps ------------------------------------------------------------------------------------

void TEditTouchTovelForm::AddBtnClick()
{
    TouchEditorState &st = *st_;
    if (st.AddMode) {
        st.AddMode = false;
        addBtn_->setChecked(false);
        return;
    }
    st.AddMode = true;
    addBtn_->setChecked(true);
    if (!macroListMode_)
        MacroListBtnClick();
}

void TEditTouchTovelForm::ShowKeyKindInGrid()
{
    const int type = std::max(0, keyTypeCb_->currentIndex());
    TBtnDataList *list = KeyTypeListOf(type);
    const auto names = list->BtnDataFillStrings();
    const bool was = updating_;
    updating_ = true;
    keyNameGrid_->setColCount(1);
    keyNameGrid_->setRowCount(std::max<int>(int(names.size()), 1) + 1);
    keyNameGrid_->setFixedRows(1);
    keyNameGrid_->setColWidths(0, 250);
    keyNameGrid_->setCells(0, 0, type < keyTypeList_->count() ? keyTypeList_->item(type)->text() : QString());
    keyNameGrid_->setCells(0, 1, QString());
    for (size_t i = 0; i < names.size(); ++i)
        keyNameGrid_->setCells(0, int(i) + 1, decoded(names[i].first));
    keyNameGrid_->AutoSizeColumns();
    updating_ = was;
}

void TEditTouchTovelForm::ClerkListBtnClick()
{
    const bool was = updating_;
    if (!clerkListBtnOn_) {
        clerkListBtnOn_ = clerkListMode_ = true;
        macroListMode_ = false;
        clerkListBtn_->setText(Text({10, 180, 42, "Function Button"}));
        updating_ = true;
        const int n = clerkNameCb_->count();
        keyNameGrid_->setColCount(2);
        keyNameGrid_->setRowCount(std::max(n, 1) + 1);
        keyNameGrid_->setFixedRows(1);
        keyNameGrid_->setCells(0, 0, Text({10, 141, 9, "No."}));
        keyNameGrid_->setCells(1, 0, Text({10, 141, 10, "Clerk/Cashier Name"}));
        keyNameGrid_->setCells(0, 1, QString());
        keyNameGrid_->setCells(1, 1, QString());
        for (int i = 0; i < n; ++i) {
            keyNameGrid_->setCells(0, i + 1, i < clerkNoCb_->count() ? clerkNoCb_->itemText(i) : QString());
            keyNameGrid_->setCells(1, i + 1, clerkNameCb_->itemText(i));
        }
        keyNameGrid_->AutoSizeColumns();
        updating_ = was;
        return;
    }
    clerkListBtnOn_ = clerkListMode_ = false;
    ShowKeyKindInGrid();
    clerkListBtn_->setText(Text({10, 180, 45, "Clerk List"}));
}

void TEditTouchTovelForm::MacroListBtnClick()
{
    const TouchEditorState &st = *st_;
    const bool was = updating_;
    if (!macroListBtnOn_) {
        macroListBtnOn_ = macroListMode_ = true;
        clerkListMode_ = false;
        macroListBtn_->setText(Text({10, 180, 42, "Function Button"}));
        addBtn_->setEnabled(true);
        delBtn_->setEnabled(true);
        updating_ = true;
        keyNameGrid_->setColCount(1);
        keyNameGrid_->setRowCount(std::max<int>(int(st.MacroNameList.size()), 1) + 1);
        keyNameGrid_->setFixedRows(1);
        keyNameGrid_->setCells(0, 0, Text({10, 180, 46, "Macro List"}));
        keyNameGrid_->setCells(0, 1, QString());
        for (size_t i = 0; i < st.MacroNameList.size(); ++i)
            keyNameGrid_->setCells(0, int(i) + 1, decoded(st.MacroNameList[i].first));
        keyNameGrid_->AutoSizeColumns();
        keyNameGrid_->FocusCell(0, 1);
        updating_ = was;
        return;
    }
    macroListBtnOn_ = macroListMode_ = false;
    ShowKeyKindInGrid();
    macroListBtn_->setText(Text({10, 180, 46, "Macro List"}));
    addBtn_->setEnabled(false);
    delBtn_->setEnabled(false);
}

void TEditTouchTovelForm::StoreArgList()
{
    std::vector<std::string> names;
    for (int i = 0; i < argRgtLbx_->count(); ++i)
        names.push_back(common::EncodeText(argRgtLbx_->item(i)->text()));
    const bool was = updating_;
    updating_ = true;
    st_->SvArgRgtLbx(names);
    updating_ = was;
}

void TEditTouchTovelForm::DelBtnClick()
{
    if (argRgtLbx_->selectedItems().isEmpty())
        return;
    for (int i = argRgtLbx_->count() - 1; i >= 0; --i)
        if (argRgtLbx_->item(i)->isSelected())
            delete argRgtLbx_->takeItem(i);
    StoreArgList();
    argRgtLbx_->setFocus();
}

// ---- caption, large font, colours ---------------------------------------------------------------------

void TEditTouchTovelForm::BtnCapEditChange()
{
    TouchEditorState &st = *st_;
    if (panelBusy_ || !st.KeySel.single())
        return;
    panelBusy_ = true;
    int caret = btnCapEdit_->CaretByte();
    bool beeped = false;
    const std::string text = st.BtnCapEditChange(btnCapEdit_->Bytes(), caret, beeped);
    if (beeped)
        common::ui::Beep();
    btnCapEdit_->setBytes(text);
    btnCapEdit_->setCaretByte(caret);
    if (const TBtnData *b = st.NumToPKeyImgDat(st.SelCol, st.SelRow); b && !b->Large)
        largeBtn_->setChecked(false);
    DspPreImg(st.SelCol, st.SelRow);
    DispKeyNumCh();
    panelBusy_ = false;
}

void TEditTouchTovelForm::LargeBtnClick()
{
    TouchEditorState &st = *st_;
    if (gridLetterTyped_) {
        gridLetterTyped_ = false;
        largeBtn_->setChecked(!largeBtn_->isChecked());
        keyNameGrid_->setFocus();
        return;
    }
    st.LargeBtnClick();
    const TBtnData *b = st.NumToPKeyImgDat(st.SelCol, st.SelRow);
    largeBtn_->setChecked(b && b->Large);
    DspPreImg(st.SelCol, st.SelRow);
    DispKeyNumCh();
}

void TEditTouchTovelForm::FontClrBtnClick()
{
    if (gridLetterTyped_) {
        gridLetterTyped_ = false;
        keyNameGrid_->setFocus();
        return;
    }
    QColor c = fontDialogStart_.isValid() ? fontDialogStart_ : QColor(Qt::black);
    if (!DialogService::color(this, fontClrBtn_->text(), c))
        return;
    ApplyFontColour(c);
}

void TEditTouchTovelForm::ApplyFontColour(const QColor &c)
{
    TouchEditorState &st = *st_;
    st.FontColorChosen(colorRef(c));
    fontDialogStart_ = c;
    const bool tab = st.CsLayout && st.ScreenTab >= 1;
    if (st.ScreenType == TablePlan || st.ScreenType == TouchColor)
        st.TableColoursChanged = true;
    else if (!tab)
        st.ButtonsChanged = true;
    st.Modified = true;
    DspPreImg(st.SelCol, st.SelRow);
    if (image_)
        image_->updateCanvas();
}

void TEditTouchTovelForm::BackClrBtnClick()
{
    if (gridLetterTyped_) {
        gridLetterTyped_ = false;
        keyNameGrid_->setFocus();
        return;
    }
    TouchEditorState &st = *st_;
    QColor c = backDialogStart_.isValid() ? backDialogStart_ : QColor(192, 192, 192);
    const bool imageControls = gPosBtn_->isVisible() && gPosBtn_->isEnabled();
    if (imageControls && st.PreviewImageNo > 0) {
        const size_t i = size_t(st.PreviewImageNo - 1);
        const std::string text = i < st.ImageBackList.size() ? st.ImageBackList[i] : std::string();
        c = qcolor(EcrHexToColor(text, EcrCodeToColor(146, st.ColorDepth), st.ColorDepth));
    }
    if (!DialogService::color(this, backClrBtn_->text(), c))
        return;
    ApplyBackColour(c);
}

void TEditTouchTovelForm::ApplyBackColour(const QColor &c)
{
    TouchEditorState &st = *st_;
    const bool imageControls = gPosBtn_->isVisible() && gPosBtn_->isEnabled();
    st.BackColorChosen(colorRef(c));
    backDialogStart_ = c;
    const bool tab = st.CsLayout && st.ScreenTab >= 1;
    if (!(imageControls && st.PreviewImageNo > 0)) {
        if (st.ScreenType == TablePlan || st.ScreenType == TouchColor)
            st.TableColoursChanged = true;
        else if (!tab)
            st.ButtonsChanged = true;
        st.Modified = true;
    }
    DspPreImg(st.SelCol, st.SelRow);
    if (image_)
        image_->updateCanvas();
}

// ---- sizes --------------------------------------------------------------------------------------------

void TEditTouchTovelForm::SizeBtnClick(int w, int h)
{
    TouchEditorState &st = *st_;
    const bool done = st.SizeButton(w, h);
    if (done) {
        st.Modified = st.ButtonsChanged = st.PositionsChanged = true;
        if (image_)
            image_->updateCanvas();
        ImgEdtUpdate(st.SelCol, st.SelRow);
    }
    // The pressed button shows the selected key's size (a refused size is released).
    if (!st.KeyGrid.empty() && st.SelCol >= 1 && st.SelRow >= 1 && st.SelCol <= st.Cols && st.SelRow <= st.Rows)
        SelectSizeButton(st.Cell(st.SelCol, st.SelRow).SizeCode);
}

// ---- layout files ----------------------------------------------------------------------------------------

namespace {

// The layout-file filter of a screen (10, 180, item), empty for screens without files.
QString layoutFilter(int screenType)
{
    static const std::pair<int, TextRefItem> filters[] = {
        {Reg, {3, "Touch Screen Layout - REG Mode (*.TLR)|*.TLR"}},
        {XZ1Z2, {4, "Touch Screen Layout - X/Z1/Z2 Mode (*.TLX)|*.TLX"}},
        {SignOn, {5, "Touch Screen Layout - Sign On Screen (*.TLS)|*.TLS"}},
        {Reg2, {37, "Touch Screen Layout - REG Mode 2nd (*.TR2)|*.TR2"}},
        {LookUp2, {38, "Touch Screen Layout - Lookup Screen (*.TLL)|*.TLL"}},
    };
    for (const auto &[type, f] : filters)
        if (type == screenType)
            return DialogService::dialogFilter(Text({10, 180, f.item, f.text}));
    return {};
}

} // namespace

void TEditTouchTovelForm::OpnBtnClick()
{
    TouchEditorState &st = *st_;
    const QString filter = layoutFilter(st.ScreenType);
    if (filter.isEmpty())
        return;
    const orvik::JobState &js = orvik::jobState();
    const QString start = QFile::decodeName(QByteArray::fromStdString(js.DialogFolder("OpenDialog", "Edit_TouchScreen")));
    const QString file = DialogService::openFileName(this, QString(), start, filter);
    if (file.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int r = st.OpenBtnFile(QFile::encodeName(file).toStdString());
    QApplication::restoreOverrideCursor();
    js.StoreDialogFolder("OpenDialog", "Edit_TouchScreen", QFile::encodeName(file).toStdString());
    if (r != 0) {
        // A file of another screen names its category first.
        if (r == 48)
            common::ui::ShowErrorCode(48, this);
        common::ui::ShowErrorCode(116, this);
        return;
    }
    DispKeyImg();
    NameDispUpdate(st.SelCol, st.SelRow);
    ImgEdtUpdate(st.SelCol, st.SelRow);
    st.Modified = st.ButtonsChanged = st.PositionsChanged = true;
}

void TEditTouchTovelForm::SavBtnClick()
{
    TouchEditorState &st = *st_;
    const QString filter = layoutFilter(st.ScreenType);
    if (filter.isEmpty())
        return;
    const orvik::JobState &js = orvik::jobState();
    const QString start = QFile::decodeName(QByteArray::fromStdString(js.DialogFolder("SaveDialog", "Edit_TouchScreen")));
    const QString file = DialogService::saveFileName(this, QString(), start, filter);
    if (file.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    try {
        st.SaveBtnFile(QFile::encodeName(file).toStdString());
    } catch (const std::exception &ex) {
        error = QString::fromLocal8Bit(ex.what());
    }
    QApplication::restoreOverrideCursor();
    js.StoreDialogFolder("SaveDialog", "Edit_TouchScreen", QFile::encodeName(file).toStdString());
    if (!error.isEmpty())
        DialogService::error(this, QApplication::applicationName(), error);
}

} // namespace touch
