// The touch editor's panel: the controls it is built of and which of them each
// screen variant shows, with the caption texts of the variant.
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
#include "controls/gridstore.h"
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
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "editors/touch/touchpanel_p.h"
namespace touch {

using common::ui::DialogService;
using editors::Text;
using keyboard::JobListModel;

using namespace panel;

namespace {

// The key-type lines of a ".PAD" section.
QStringList padLines(const char *section)
{
    // The lines keep their order in the section with empty ones dropped, so a row in the result
    // counts only non-empty lines. A missing path, a missing file and a section without text all
    // give the same empty list, which DispControlScreen takes as "no key types here".
    QStringList out;
    // The path is held as bytes in a std::string. It goes through QFile::decodeName for the
    // existence test, so a name with non-ASCII letters is read in the file system's encoding,
    // while ReadPadSection gets the bytes unchanged.
    const std::string pad = orvik::PadPathOf(orvik::jobState().ParaPath);
    if (pad.empty() || !QFile::exists(QFile::decodeName(QByteArray::fromStdString(pad))))
        return out;
    for (const std::string &l : orvik::ReadPadSection(pad, section))
        if (!l.empty())
            out << decoded(l);
    return out;
}

// A list kept to a few rows, but never lower than a list can show itself.
void capHeight(QListWidget *list, int pixels)
{
    // The larger value wins: a request for 58 pixels stays 58 where the list's minimum hint is 50,
    // and becomes 70 where the hint is 70.
    list->setMaximumHeight(std::max(pixels, list->minimumSizeHint().height()));
}

} // namespace

// ---- building ----------------------------------------------------------------------------

void TEditTouchTovelForm::BuildPanel(QVBoxLayout *left)
{
    // Creates the controls once, with panel1_ or a sub-panel as parent, and connects them to their
    // handlers. Most captions come later from SetCaptionTexts, and DispControlPanel decides what
    // is shown and enabled. Both use the pointers without a null test, so this must have run
    // first.
    QWidget *p = panel1_;
    // Key type and key name.
    auto *keys = new QGridLayout;
    assKeyLb_ = named<QLabel>(p, "AssKeyLb");
    baseKeyName_ = named<QLabel>(p, "BaseKeyName");
    keyTypeCb_ = named<QComboBox>(p, "KeyTypeCb");
    keyTypeList_ = named<QListWidget>(p, "KeyTypeList");
    capHeight(keyTypeList_, 58);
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
    // These boxes have no label of their own, so the accessible name is what a screen reader can
    // announce for them.
    keyTypeCb_->setAccessibleName(QStringLiteral("Key type"));
    keyTypeList_->setAccessibleName(QStringLiteral("Key types"));
    keyNameCb_->setAccessibleName(QStringLiteral("Key name"));
    btnCbPickUpBtn_->setAccessibleName(QStringLiteral("Pick Key name"));
    left->addLayout(keys);
    // QComboBox::activated comes only from a choice by the user, not from setCurrentIndex. The
    // code can therefore refill and preset the combo boxes without starting their handlers.
    connect(keyTypeCb_, &QComboBox::activated, this, [this] { KeyTypeCbChange(); });
    connect(keyNameCb_, &QComboBox::activated, this, [this] { KeyNameCbChange(); });
    // Unlike activated, currentRowChanged also fires when code clears the list or sets its row.
    // The row is therefore always recorded, but the handler runs only outside an update.
    connect(keyTypeList_, &QListWidget::currentRowChanged, this, [this](int row) {
        keyTypeListIndex_ = row;
        // Row -1 means that no row is current, as after clear(). The upper bound is the combo's
        // count because DispControlScreen fills combo and list with the same lines, and a row must
        // exist in both.
        if (updating_ || row < 0 || row >= keyTypeCb_->count())
            return;
        KeyTypeListClick();
    });
    // toggled also fires when code changes the check mark, where clicked would not.
    // DispControlPanel sets the mark while updating_ is true.
    connect(fixKeyCh_, &QCheckBox::toggled, this, [this] { FixKeyChClick(); });

    // Caption, large font, double width, colours.
    auto *cap = new QGridLayout;
    btnCapEdit_ = new controls::TEcrNameEdit(p);
    btnCapEdit_->setObjectName(QStringLiteral("BtnCapEdit"));
    largeBtn_ = named<QPushButton>(p, "LargeBtn");
    // A checkable button keeps its state between clicks, so it shows whether the large font is on.
    // "W" beside it is a plain push button and holds no state of its own.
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
    btnCapEdit_->setAccessibleName(QStringLiteral("Caption"));
    // "W" stands beside the caption: Tab goes there from the caption.
    QWidget::setTabOrder(btnCapEdit_, dbBtn_);
    left->addLayout(cap);
    colorGrid_ = new editors::TColorGrid16(p);
    colorGrid_->setObjectName(QStringLiteral("ColorGrid"));
    left->addWidget(colorGrid_);
    // Left click: the font colour; right click: the background colour. The
    // swatches serve as the colour buttons do: disabled with both of them, and
    // a click of a button's kind does nothing while that button is disabled.
    colorGrid_->OnMouseDown = [this](Qt::MouseButton button) { colourButton_ = button; };
    // The change callback does not say which mouse button caused it, so the kind is read from
    // colourButton_, stored by the mouse-down callback above.
    colorGrid_->OnChange = [this] {
        if (!colorGrid_->isEnabled())
            return;
        // The enabled test is nested on purpose: a right click with the background button disabled
        // must end here. Joined to the outer condition with &&, it would fall through to the else
        // branch and change the font colour instead.
        if (colourButton_ == Qt::RightButton) {
            if (backClrBtn_->isEnabled())
                ApplyBackColour(colorGrid_->BackgroundColor());
        } else if (fontClrBtn_->isEnabled()) {
            ApplyFontColour(colorGrid_->ForegroundColor());
        }
    };
    // The state is worked out from both buttons every time, so the order in which they are
    // switched does not matter: with one disabled the swatches stay usable, with both disabled
    // they go off. Code that sets colorGrid_ directly must leave the buttons in an agreeing state,
    // or the next run of this callback undoes it.
    auto *follow = new panel::EnabledFollower(this, [this] {
        colorGrid_->setEnabled(fontClrBtn_->isEnabled() || backClrBtn_->isEnabled());
    });
    fontClrBtn_->installEventFilter(follow);
    backClrBtn_->installEventFilter(follow);
    // Text and caret are passed by reference, so the filter can drop or change characters and move
    // the caret to match in one step.
    btnCapEdit_->Filter = [](std::string &text, int &caret) { return orvik::FilterEcrText(text, caret); };
    btnCapEdit_->OnChange = [this] { BtnCapEditChange(); };
    connect(largeBtn_, &QPushButton::clicked, this, [this] { LargeBtnClick(); });
    connect(fontClrBtn_, &QPushButton::clicked, this, [this] { FontClrBtnClick(); });
    connect(backClrBtn_, &QPushButton::clicked, this, [this] { BackClrBtnClick(); });
    connect(dbBtn_, &QPushButton::clicked, this, [this] { DbBtnClick(); });

    // The eighteen size buttons: one exclusive group.
    btnSizePnl_ = named<QWidget>(p, "BtnSizePnl");
    auto *sizes = new QGridLayout(btnSizePnl_);
    sizes->setContentsMargins(0, 0, 0, 0);
    sizes->setSpacing(1);
    sizeGroup_ = new QButtonGroup(this);
    sizeGroup_->setExclusive(true);
    // The outer loop is the first size digit, 1 to 3, and the inner loop the second, 1 to 6.
    // SetCaptionTexts walks the same two ranges, so a change here must be made there too.
    for (int w = 1; w <= 3; ++w)
        for (int h = 1; h <= 6; ++h) {
            auto *b = new QToolButton(btnSizePnl_);
            b->setObjectName(QStringLiteral("T%1%2Btn").arg(w).arg(h));
            b->setText(QStringLiteral("%1x%2").arg(w).arg(h));
            b->setCheckable(true);
            // The code puts the two numbers into one hexadecimal digit each: w = 2, h = 3 gives 16
            // * 2 + 3 = 35 = 0x23. It is the group id, the key of sizeBtns_ and the notation of
            // the size rules in DispControlScreen. It stays unique as long as h is below 16.
            sizeGroup_->addButton(b, 16 * w + h);
            // Three rows of six: the button for w = 2, h = 3 lands in row 1, column 2.
            sizes->addWidget(b, w - 1, h - 1);
            sizeBtns_[16 * w + h] = b;
            // w and h are captured by value because the loop variables are gone by the time a
            // click arrives. clicked is not emitted by setChecked, so code can show a key's size
            // in the group without resizing the key.
            connect(b, &QToolButton::clicked, this, [this, w, h] { SizeBtnClick(w, h); });
        }
    left->addWidget(btnSizePnl_);

    // The PLU panel: per menu page, or the hard PLU key's own PLU.
    pluPanel_ = named<QWidget>(p, "PluPanel");
    // The layout belongs to pluPanel_ itself, so hiding the panel takes its contents along. A
    // child hidden on its own stays hidden when the panel is shown again; DispControlScreen relies
    // on this for the second look-up screen.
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
    capHeight(menuList_, 60);
    menuList_->setAccessibleName(QStringLiteral("Menu pages"));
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
    // Each label's mnemonic reaches its input, which it names.
    menuLb_->setBuddy(menuCb_);
    pluNoLb_->setBuddy(pluNoCb_);
    pluNameLb_->setBuddy(pluNameCb_);
    pluNameLb2_->setBuddy(pluCdNameEdt2_);
    left->addWidget(pluPanel_);
    connect(pluNoCb_, &QComboBox::activated, this, [this] { PluNoCbChange(); });
    connect(pluNameCb_, &QComboBox::activated, this, [this] { PluNameCbChange(); });
    connect(menuCb_, &QComboBox::activated, this, [this] { MenuCbChange(); });
    // This signal also fires when code fills the list or moves its row, so updating_ must be true
    // during such changes or MenuListClick runs for a page the user did not pick.
    connect(menuList_, &QListWidget::currentRowChanged, this, [this] {
        if (!updating_)
            MenuListClick();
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
    // Extended selection lets the user mark several entries with Shift or Ctrl, so code that works
    // on this list must not assume a single selected row.
    argRgtLbx_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    capHeight(argRgtLbx_, 95);
    argRgtLbx_->setAccessibleName(QStringLiteral("Arrangement"));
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
    mediaNoCb_->setAccessibleName(QStringLiteral("Media code"));
    mediaNameCb_->setAccessibleName(QStringLiteral("Media name"));
    media->addWidget(mediaNoCb_);
    media->addWidget(mediaNameCb_);
    // The boxes are still created and connected although the panel is hidden, because
    // DispControlScreen gives them models without checking the pointers.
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
    lkPLUCb_->setAccessibleName(QStringLiteral("Look-up item"));
    lkPLUNoCb_->setAccessibleName(QStringLiteral("Assigned PLU code"));
    lkPLUNameCb_->setAccessibleName(QStringLiteral("Assigned PLU name"));
    // Starts hidden. DispControlLookUP shows the panel and DispControlScreen hides it again, so
    // the two arrangements do not show it together with the key-type controls.
    lookUpPanel_->hide();
    left->addWidget(lookUpPanel_);
    // The PLU boxes show the job's lists (up to 100,000 entries): no sizing over the items.
    for (QComboBox *cb : {pluNoCb_, pluNameCb_, lkPLUNoCb_, lkPLUNameCb_, clerkNoCb_, clerkNameCb_}) {
        cb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        cb->setMinimumContentsLength(12);
    }
    connect(lkPLUCb_, &QComboBox::activated, this, [this](int i) {
        // A negative index, which a combo without a choice reports, becomes item 0, so LookUpItem
        // never goes negative here.
        st_->LookUpItem = std::max(0, i);
        // image_ is tested because the panel can work without a preview. The canvas is redrawn for
        // the new item first, then the key fields are refreshed for the selected cell.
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
    tableNumLb_->setBuddy(tableNumEdt_);
    seatNumLb_->setBuddy(seatNumEdt_);
    groupNumLb_->setBuddy(groupNumEdt_);
    tablePanel_->hide();
    left->addWidget(tablePanel_);

    // PLU filters ("Show PLUs with" a group, category or kitchen printer) and the key-name grid.
    setBox_ = named<QCheckBox>(p, "SetBox");
    left->addWidget(setBox_);
    auto *filters = new QGridLayout;
    gRoundBtn_ = named<QRadioButton>(p, "GRoundBtn");
    cRoundBtn_ = named<QRadioButton>(p, "CRoundBtn");
    kRoundBtn_ = named<QRadioButton>(p, "KRoundBtn");
    // Radio buttons under one parent exclude each other without a QButtonGroup. The group filter
    // is the starting choice; setChecked emits no clicked signal, so presetting it applies no
    // filter.
    gRoundBtn_->setChecked(true);
    groupCb_ = named<QComboBox>(p, "GroupCb");
    categoryCb_ = named<QComboBox>(p, "CategoryCb");
    kpCb_ = named<QComboBox>(p, "KPCb");
    filters->addWidget(gRoundBtn_, 0, 0);
    filters->addWidget(groupCb_, 0, 1);
    filters->addWidget(cRoundBtn_, 1, 0);
    filters->addWidget(categoryCb_, 1, 1);
    filters->addWidget(kRoundBtn_, 2, 0);
    filters->addWidget(kpCb_, 2, 1);
    filters->setColumnStretch(1, 1);
    groupCb_->setAccessibleName(QStringLiteral("Show PLUs of group"));
    categoryCb_->setAccessibleName(QStringLiteral("Show PLUs of category"));
    kpCb_->setAccessibleName(QStringLiteral("Show PLUs of kitchen printer"));
    left->addLayout(filters);
    // clicked, not toggled: DispControlScreen clears this box from code, and that must not run the
    // filter handler.
    connect(setBox_, &QCheckBox::clicked, this, [this] { SetBoxClick(); });
    connect(gRoundBtn_, &QRadioButton::clicked, this, [this] { GRoundBtnClick(); });
    connect(cRoundBtn_, &QRadioButton::clicked, this, [this] { CRoundBtnClick(); });
    connect(kRoundBtn_, &QRadioButton::clicked, this, [this] { KRoundBtnClick(); });
    connect(groupCb_, &QComboBox::activated, this, [this] { GroupCbChange(); });
    connect(categoryCb_, &QComboBox::activated, this, [this] { CategoryCbChange(); });
    connect(kpCb_, &QComboBox::activated, this, [this] { KPCbChange(); });
    connect(pluListBtn_, &QPushButton::clicked, this, [this] { PluListBtnClick(); });
    lkupScrCopyBtn_ = named<QPushButton>(p, "LkupScrCopyBtn");
    // Hidden until DispControlScreen finds the second look-up screen, the one variant that shows
    // it.
    lkupScrCopyBtn_->hide();
    left->addWidget(lkupScrCopyBtn_);
    keyNameGrid_ = new controls::TStringGridEx(p);
    keyNameGrid_->setObjectName(QStringLiteral("KeyNameGrid"));
    keyNameGrid_->setMinimumHeight(120);
    keyNameGrid_->setAccessibleName(QStringLiteral("Key names"));
    // Stretch 1 hands the grid the spare height of the column, and the minimum of 120 pixels keeps
    // some rows visible when there is none.
    left->addWidget(keyNameGrid_, 1);
    keyNameGrid_->OnClick = [this] { KeyNameGridClick(); };
    keyNameGrid_->OnMouseDown = [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        KeyNameGridMouseDown(x, y);
    };
    // A wheel scroll moves the current row: the click it causes assigns nothing.
    keyNameGrid_->OnMouseWheelDown = [this](Qt::KeyboardModifiers, QPoint, bool &) { skipGridClick_ = true; };
    keyNameGrid_->OnMouseWheelUp = [this](Qt::KeyboardModifiers, QPoint, bool &) { skipGridClick_ = true; };
    keyNameGrid_->OnKeyDown = [this](int &key, Qt::KeyboardModifiers shift) {
        // key is a reference, so zeroing it tells the grid that the key is used up. A key the
        // handler declines is left as it was.
        if (KeyNameGridKeyDown(key, shift))
            key = 0;
    };
    // Called last, when the pickup buttons and the boxes beside them exist.
    BuildPickups(left);
}

// ---- arrangement per variant ------------------------------------------------------------------

void TEditTouchTovelForm::DispControlPanel()
{
    // The old value is kept and put back instead of plain false, because a caller may already be
    // inside an update. Clearing the flag here would let signals through for the rest of that
    // caller's work.
    const bool was = updating_;
    updating_ = true;
    // The key caption takes the caption width in bytes on every screen (the
    // look-up screens edit their PLUs' captions with it too).
    btnCapEdit_->setMaxLength(st_->CaptionLength);
    btnCapEdit_->KanjiMode = orvik::jobState().KanjiMode;
    btnCapEdit_->DoubleWidthChar = orvik::jobState().DoubleWidthChar;
    // LookUp2 is not in this test in spite of its name: it has a key grid and key types, so it is
    // arranged by DispControlScreen like the registration screens.
    if (st_->ScreenType == Condiment || st_->ScreenType == LookUp)
        DispControlLookUP();
    else
        DispControlScreen();
    fixKeyCh_->setChecked(true);
    // Set directly as well, because setChecked emits toggled only when the state changes. With the
    // box already ticked no signal would come, and the member could keep an older value.
    fixKeyType_ = true;
    updating_ = was;
}

// Arranges the panel for the condiment and look-up screens, where the user assigns PLUs to look-up
// items. The key-type, size, clerk and macro controls are hidden or disabled, the PLU boxes get
// fresh models, and the record's fields choose the pages.
void TEditTouchTovelForm::DispControlLookUP()
{
    const auto &lists = orvik::jobTables().Lists;
    lookUpPanel_->show();
    // The casts give the braced list a single element type. Without them the pointers differ in
    // type and the range-for does not compile.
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
    // The combo is passed as the model's parent. QComboBox deletes a replaced model whose parent
    // it is, so repeated calls for other screens do not pile up models.
    lkPLUNoCb_->setModel(new JobListModel(lists.PluCodeList, JobListModel::WithNoItem, lkPLUNoCb_));
    lkPLUNameCb_->setModel(new JobListModel(lists.PluNameList, JobListModel::WithNoItem, lkPLUNameCb_));
    lkPLUNoCb_->setCurrentIndex(0);
    lkPLUNameCb_->setCurrentIndex(0);
    // Read after the index is set, because the tool tip repeats the text now selected. The box has
    // a fixed minimum of twelve characters, so a long entry may be cut off in it.
    lkPLUNoCb_->setToolTip(lkPLUNoCb_->currentText());
    lkPLUNameCb_->setToolTip(lkPLUNameCb_->currentText());
    ShowLookUpFieldPages();

    // The grid: PLU codes and names side by side.
    ShowPluListInGrid();
}

// The item's pages by the record's fields: the name page for an N field, whose
// edit takes at most the field's width and the caption width; the flag page for an F field, with as
// many flag tabs as the field has values.
void TEditTouchTovelForm::ShowLookUpFieldPages()
{
    // Both pages start as absent and are shown only if a field with their letter turns up, so a
    // record without N and F fields hides both tabs.
    bool name = false, flags = false;
    for (const orvik::ParaField &f : st_->KeyRecordFields) {
        if (f.Letter == 'F') {
            flags = true;
            // Tabs are taken from the end, so the first ones keep their positions: with eight tabs
            // and a count of 3, tabs 7 down to 3 go and 0 to 2 stay. A count of 0 still leaves one
            // tab.
            while (flagPanel_->count() > std::max(1, f.Count))
                flagPanel_->removeTab(flagPanel_->count() - 1);
        } else if (f.Letter == 'N') {
            name = true;
            // At most the field, and no more than a key's caption holds (as the REG caption).
            const int caption = st_->CaptionLength > 0 ? st_->CaptionLength : f.Width;
            // Example: field width 20 and caption length 16 allow 16. With a caption length of 0,
            // the line above uses the field width, so the limit is 20 instead of 0. The outer max
            // keeps a negative width from reaching the edit.
            captionEdt_->setMaxLength(std::max(0, std::min(f.Width, caption)));
            captionEdt_->KanjiMode = orvik::jobState().KanjiMode;
        }
    }
    // Each page's index is looked up at the moment of use. Hiding a tab does not shift the others,
    // so the second lookup is unaffected by the first call.
    lkTabs_->setTabVisible(lkTabs_->indexOf(setupPage_), name);
    lkTabs_->setTabVisible(lkTabs_->indexOf(flagPage_), flags);
}

// Arranges the panel for the screens handled here: registration, reports, sign-on, table plan,
// colours and the second look-up screen. General settings come first and the blocks for single
// variants override them, so blocks must not be moved freely. DispControlPanel holds updating_
// true meanwhile, which keeps the many list changes from running the edit handlers.
void TEditTouchTovelForm::DispControlScreen()
{
    TouchEditorState &st = *st_;
    const int type = st.ScreenType;
    const auto &lists = orvik::jobTables().Lists;
    const bool tablePlan = type == TablePlan, colour = type == TouchColor;

    // Key types from the parameter file.
    keyTypeCb_->clear();
    // Clearing a list with a current row reports row -1 to the slot from BuildPanel, which stores
    // it. The index is therefore assigned again once the new lines are in.
    keyTypeList_->clear();
    capHeight(keyTypeList_, tablePlan ? (st.TablePlanImages ? 45 : 30) : 58);
    // The table plan and the colour screen take their key kinds from "#121"
    // when the text file has it ("#120" also holds the ESF flag groups).
    QStringList types;
    if (tablePlan || colour) {
        // The fallback depends on the result being empty, so a missing "#121" section and one with
        // no text in it are treated alike.
        types = padLines("#121");
        if (types.isEmpty())
            types = padLines("#120");
    } else {
        types = padLines(type == LookUp2 ? "#122" : "#105");
    }
    // Combo and list receive the same lines in the same order. The handlers use one row number for
    // both, so neither may be filtered or sorted alone.
    keyTypeCb_->addItems(types);
    keyTypeList_->addItems(types);
    if (!types.isEmpty()) {
        keyTypeCb_->setCurrentIndex(0);
        keyTypeList_->setCurrentRow(0);
    }
    // Assigned explicitly because without key types no row is set and no signal reports it; -1
    // then stands for "no type".
    keyTypeListIndex_ = types.isEmpty() ? -1 : 0;
    lookUpPanel_->hide();

    // These three variants let the user choose any key type. On the others the type boxes are
    // disabled, except on the table plan, which has its own rule in the next two lines.
    const bool full = type == Reg || type == Reg2 || type == LookUp2;
    keyTypeCb_->setEnabled(full || tablePlan);
    // On the table plan the list is usable only while CsChosen is false; the combo box does not
    // depend on that flag.
    keyTypeList_->setEnabled(full || (tablePlan && !st.CsChosen));
    fixKeyCh_->setVisible(full);
    if (type == XZ1Z2)
        for (QWidget *w : {static_cast<QWidget *>(gImgNameLb_), static_cast<QWidget *>(gBtnImgPBtn_),
                           static_cast<QWidget *>(gPosBtn_)})
            w->hide();
    if (tablePlan) {
        baseKeyName_->hide();
        assKeyLb_->hide();
        // Agrees with the two colour buttons disabled further down. Left enabled, they would make
        // the follower from BuildPanel switch the swatches on again.
        colorGrid_->setEnabled(false);
        const bool images = st.TablePlanImages && orvik::jobState().PluGFieldUsed && keyTypeListIndex_ != 2;
        for (QWidget *w : {static_cast<QWidget *>(gImgNameLb_), static_cast<QWidget *>(gBtnImgPBtn_),
                           static_cast<QWidget *>(gPosBtn_)})
            w->setVisible(images);
    }
    // Single children of the PLU panel are hidden here, not the panel. When the panel is shown
    // later, these fields stay away and the remaining ones, such as the menu page list, appear.
    if (type == LookUp2) {
        for (QWidget *w : {static_cast<QWidget *>(pluListBtn_), static_cast<QWidget *>(pluNoCb_),
                           static_cast<QWidget *>(pluNoLb_), static_cast<QWidget *>(pluNameCb_),
                           static_cast<QWidget *>(pluNameLb_), static_cast<QWidget *>(pluNameLb2_),
                           static_cast<QWidget *>(pluCdNameEdt2_)})
            w->hide();
        lkupScrCopyBtn_->show();
        // A grid without cells shows no screen to copy.
        lkupScrCopyBtn_->setEnabled(!st.KeyGrid.empty() && st.Cols > 0 && st.Rows > 0);
    }
    if (colour) {
        for (QWidget *w : {static_cast<QWidget *>(keyTypeCb_), static_cast<QWidget *>(baseKeyName_),
                           static_cast<QWidget *>(assKeyLb_), static_cast<QWidget *>(keyTypeList_),
                           static_cast<QWidget *>(fixKeyCh_), static_cast<QWidget *>(keyNameGrid_),
                           static_cast<QWidget *>(gImgNameLb_), static_cast<QWidget *>(gBtnImgPBtn_),
                           static_cast<QWidget *>(gPosBtn_)})
            w->hide();
    }

    // Key names and the grid (on the table plan its locations).
    keyNameCb_->clear();
    if (!tablePlan && !colour) {
        FillKeyNames(0);
        ShowKeyKindInGrid(0);
    } else if (tablePlan) {
        // Only the locations whose tables the model holds: a table typed on
        // any other would have no record to go to.
        const size_t pages = std::min(st.LocationNames.size(), size_t(std::max(0, st.TablePlanPages())));
        // The location's index is stored as item data, so it can be read from the item without
        // relying on its row.
        for (size_t i = 0; i < pages; ++i)
            keyNameCb_->addItem(decoded(st.LocationNames[i]), int(i));
        // The grid store holds encoded bytes, so the heading is encoded first. Without images it
        // is the first key type's text, or empty when there are no types, which also avoids
        // front() on an empty list.
        const std::string heading = common::EncodeText(
            st.TablePlanImages ? QStringLiteral("Location") : (types.isEmpty() ? QString() : types.front()));
        RebuildGrid(1, [&](controls::GridStore &store) {
            // One column, with the heading in row 0, so location i stands in row i + 1. Without
            // any pages the heading row still exists.
            store.Resize(1, int(pages) + 1);
            store.SetCell(0, 0, heading);
            for (size_t i = 0; i < pages; ++i)
                store.SetCell(0, int(i) + 1, st.LocationNames[i]);
        });
    }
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
    // Without clerks there is no row 0, so -1 leaves both boxes with nothing selected.
    clerkNoCb_->setCurrentIndex(clerkNoCb_->count() > 0 ? 0 : -1);
    clerkNameCb_->setCurrentIndex(clerkNameCb_->count() > 0 ? 0 : -1);
    // With no media names the two boxes keep the models they had; their panel is not on display.
    if (!lists.MediaNameList.items.empty()) {
        mediaNameCb_->setModel(new JobListModel(lists.MediaNameList, JobListModel::WithoutFirst, mediaNameCb_));
        mediaNoCb_->setModel(new JobListModel(lists.MediaNameList, JobListModel::Numbers, mediaNoCb_));
    }
    FillMenuNames(false);
    st.MenuPage = 0;

    // PLU filters.
    FillFilterCombos(false);

    // Size buttons, in the order of the rules.
    auto set = [this](std::initializer_list<int> codes, bool on) {
        // sizeBtns_ is indexed by code, and an unknown code would add a null entry that is then
        // dereferenced. Only the eighteen codes built in BuildPanel, 0x11 to 0x36 with second
        // digits 1 to 6, may be passed.
        for (int c : codes)
            sizeBtns_[c]->setEnabled(on);
    };
    // Every call starts with all sizes on, because an earlier variant, or DispControlLookUP, may
    // have switched some off. The rules below then only need to state their differences.
    for (auto &[code, b] : sizeBtns_)
        b->setEnabled(true);
    // Leaves 0x11 to 0x14 and 0x21 to 0x24, so at most two by four.
    if (st.BigCaptionModel || orvik::jobState().PluGFieldUsed)
        set({0x15, 0x16, 0x25, 0x26, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36}, false);
    // This rule names all eighteen codes between its two lists, so it fully replaces the one
    // before. The second list is needed: 0x31 may just have been switched off above.
    if (st.TwoLayoutModel || st.Model11x12) {
        set({0x14, 0x15, 0x16, 0x23, 0x24, 0x25, 0x26, 0x32, 0x33, 0x34, 0x35, 0x36}, false);
        set({0x11, 0x12, 0x13, 0x21, 0x22, 0x31}, true);
    }
    // Must be tested before the general image case. That branch would switch 0x14, 0x23 and 0x24
    // on again, which the 11x12 rule above has just ruled out.
    if (tablePlan && st.TablePlanImages && st.Model11x12) {
        set({0x14, 0x23, 0x24}, false);
        set({0x11, 0x12, 0x13, 0x21, 0x22, 0x31}, true);
    } else if (tablePlan && st.TablePlanImages) {
        set({0x31}, false);
        set({0x11, 0x12, 0x13, 0x14, 0x21, 0x22, 0x23, 0x24}, true);
    } else if (tablePlan) {
        // A table plan without images offers no size at all, whatever the rules above allowed.
        for (auto &[code, b] : sizeBtns_)
            b->setEnabled(false);
    }
    btnSizePnl_->setVisible(!colour);

    if (tablePlan) {
        largeBtn_->hide();
        // Hiding the button does not clear its state, so it is unchecked as well. setChecked emits
        // no clicked signal, so LargeBtnClick does not run.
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
        // Enabling the two buttons also lets the follower from BuildPanel enable the swatches, the
        // controls this variant is about.
        fontClrBtn_->setEnabled(true);
        backClrBtn_->setEnabled(true);
    }
    // Decided here for each variant, because DispControlLookUP disables both buttons and they
    // would otherwise stay off.
    opnBtn_->setEnabled(!tablePlan && !colour);
    savBtn_->setEnabled(!tablePlan && !colour);
    if (type == XZ1Z2 || type == SignOn || tablePlan || colour)
        pluNameCopyBtn_->hide();

    addBtn_->setEnabled(false);
    delBtn_->setEnabled(false);
    // The list modes and their button flags are cleared together, so that neither says "on" while
    // the other is off after a screen change.
    macroListBtnOn_ = macroListMode_ = clerkListBtnOn_ = clerkListMode_ = pluListBtnOn_ = pluListMode_ = false;
    pluListBtn_->setEnabled(true);
    clerkListBtn_->setEnabled(true);
    setBox_->setChecked(false);
    setBox_->setEnabled(false);
    EnableFilters(false);
    // Hidden last, after their boxes have been filled, so each panel is ready when it is next
    // shown.
    for (QWidget *w : {static_cast<QWidget *>(pluPanel_), static_cast<QWidget *>(clerkPanel_),
                       static_cast<QWidget *>(arrangePanel_)})
        w->hide();
}

// Puts the texts on controls that already exist, so it must run after the panel and its size
// buttons are built. Each Text call pairs a text number with the English wording; texts without a
// number are written directly.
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
    // The order must follow the loops below: the first digit outside, the second inside. In the
    // brackets the second digit comes first, so the button labelled 2x3 has the hint "(3x2)".
    static const char *const hints[] = {
        "1 Button Size", "2 Button Size", "3 Button Size", "4 Button Size", "5 Button Size", "6 Button Size",
        "2 Button Size (1x2)", "4 Button Size (2x2)", "6 Button Size (3x2)", "8 Button Size (4x2)",
        "10 Button Size (5x2)", "12 Button Size (6x2)", "3 Button Size (1x3)", "6 Button Size (2x3)",
        "9 Button Size (3x3)", "12 Button Size (4x3)", "15 Button Size (5x3)", "18 Button Size (6x3)"};
    for (int w = 1; w <= 3; ++w)
        for (int h = 1; h <= 6; ++h) {
            // Example: w = 2, h = 3 gives i = 1 * 6 + 2 = 8, so hints[8], "6 Button Size (3x2)",
            // under text number 18 + 8 = 26. The full range is 0 to 17, that is text numbers 18 to
            // 35; a new size needs an entry in both places.
            const int i = (w - 1) * 6 + h - 1;
            sizeBtns_[16 * w + h]->setToolTip(Text({10, 180, 18 + i, hints[i]}));
        }
    // The button's face shows only "...", so its purpose is given in the tool tip; the three
    // buttons below have room for the word itself.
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
    setBox_->setText(Text({10, 145, 45, "Show PLUs with"}));
    gRoundBtn_->setText(QStringLiteral("Group"));
    cRoundBtn_->setText(QStringLiteral("Category"));
    kRoundBtn_->setText(QStringLiteral("Kitchen Printer"));
    clerkListBtn_->setText(Text({10, 180, 45, "Clerk List"}));
    macroListBtn_->setText(Text({10, 180, 46, "Macro List"}));
    assKeyLb_->setText(Text({10, 180, 48, "Assigned Key"}));
    pluNameLb2_->setText(Text({10, 150, 17, "Assigned PLU"}));
    gPosBtn_->setText(Text({10, 180, 49, "Image Align"}));
    gBtnImgPBtn_->setText(QStringLiteral("..."));
}

} // namespace touch
