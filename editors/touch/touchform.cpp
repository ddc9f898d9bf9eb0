#include "editors/touch/touchform.h"
#include "app/core/savereads.h"
#include "editors/frame/placement.h"

#include "app/core/corefiles.h"
#include "app/core/edffile.h"
#include "app/core/jobfamily.h"
#include "app/core/jobstate.h"
#include "app/core/merge.h"
#include "app/helpsystem.h"
#include "common/codepage.h"
#include "common/inifile.h"
#include "common/ui/dialogservice.h"
#include "common/ui/errorbox.h"
#include "editors/frame/editorframe.h"
#include "editors/frame/noteedits.h"
#include "editors/touch/touchpreview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace touch {

using common::ui::DialogService;
using editors::Text;
using orvik::corefiles::bytesPath;
using orvik::corefiles::qpath;

namespace {

// Built-in texts of the window captions (10, form, item).
const char *builtInCaption(int form, int item)
{
    struct Entry {
        int form, item;
        const char *text;
    };
    static const Entry entries[] = {
        {150, 1, "Look Up PLU"},
        {151, 1, "Condiment Group"},
        {178, 1, "Touch Screen Layout (REG Mode)"},
        {179, 1, "Touch Screen Layout (X, Z1, Z2 Mode)"},
        {180, 1, "Touch Screen Layout (Sign On Screen)"},
        {180, 2, "Touch Screen Layout"},
        {185, 1, "Touch Screen Layout (Reg mode 2nd page)"},
        {193, 1, "Table Plan"},
        {193, 34, "Color"},
        {200, 1, "REG Mode - Order Taker"},
        {200, 2, "X, Z1, Z2 Mode - Order Taker"},
        {200, 3, "Sign On Screen Mode - Order Taker"},
        {200, 4, "REG Mode 2nd Page - Order Taker"},
        {200, 5, "REG Mode - Cashier Station"},
        {200, 6, "Sign On Screen Mode - Cashier Station"},
        {200, 7, "REG Mode 2nd Page - Cashier Station"},
        {200, 8, "Look Up Screen - Order Taker"},
        {200, 9, "Look Up Screen - Cashier Station"},
    };
    for (const Entry &e : entries)
        if (e.form == form && e.item == item)
            return e.text;
    return "Touch Screen Layout";
}

// The help topics of the variants (the window's context; the colour
// screen's Help button opens a topic of its own).
constexpr int kRegHelpContext = 128, kXZ1Z2HelpContext = 129, kSignOnHelpContext = 130,
              kCondimentHelpContext = 111, kLookUpHelpContext = 114, kTablePlanHelpContext = 142,
              kLookUp2HelpContext = 144;
constexpr int kColourHelpContext = 147;

int variantHelpContext(int screenType)
{
    switch (screenType) {
    case XZ1Z2: return kXZ1Z2HelpContext;
    case SignOn: return kSignOnHelpContext;
    case Condiment: return kCondimentHelpContext;
    case LookUp: return kLookUpHelpContext;
    case TablePlan:
    case TouchColor: return kTablePlanHelpContext;
    case LookUp2: return kLookUp2HelpContext;
    default: return kRegHelpContext;
    }
}

QToolButton *toolButton(QToolBar *bar, const char *name)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}

QString setupError(int code, const QString &edf)
{
    if (code == SetupNoRecord)
        return Text({10, 901, 34, "PAM File Error"});
    return Text({10, 901, 102, "EDF File Error"}) + QStringLiteral("\n") + edf;
}

} // namespace

// ---- creation ------------------------------------------------------------------------

job::EditorBase *TEditTouchTovelForm::Create(job::EditorHost &host, const job::EditorClass &cls,
                                             job::TActionA *entry)
{
    const TouchVariant *v = VariantByClass(cls.name);
    if (!v || !entry)
        return nullptr;
    auto *form = new TEditTouchTovelForm(host, cls, entry, v->screenType);
    int result = SetupOk;
    QString message;
    try {
        result = form->st_->Setup(bytesPath(entry->EdfName));
    } catch (const std::exception &ex) {
        result = SetupJobError;
        message = QString::fromLocal8Bit(ex.what());
    }
    if (result != SetupOk) {
        // Nothing of the window stays: no key-image window, nothing written.
        if (message.isEmpty())
            message = setupError(result, entry->EdfName);
        if (result == SetupNoRecord)
            common::ui::ShowErrorCode(34, host.MdiArea());
        else
            DialogService::error(host.MdiArea(), QApplication::applicationName(), message);
        form->closed_ = true;
        delete form;
        return nullptr;
    }
    form->DispControl();
    form->FinishSetup();
    return form;
}

TEditTouchTovelForm::TEditTouchTovelForm(job::EditorHost &host, const job::EditorClass &cls, job::TActionA *entry,
                                         int screenType)
    : job::EditorBase(host, cls, entry), st_(std::make_unique<TouchEditorState>(screenType))
{
    setObjectName(QString::fromLatin1(cls.name));
    BuildControls();
    // Each edit noted by record and field as the user makes it.
    editors::NoteEachEdit(this, st_->Modified, [this] {
        if (!opened_ || closed_ || !st_->Modified)
            return;
        try {
            st_->NoteEdits();
        } catch (const std::exception &) {
            // Noted at the save or the next refresh.
        }
    });
}

TEditTouchTovelForm::~TEditTouchTovelForm() { ReleaseImage(); }

QSize TEditTouchTovelForm::sizeHint() const
{
    // Opened at the size its panel's controls need, with room for the panel's
    // scroll bar (the MDI area keeps the window inside its room; the panel
    // scrolls where the room is less).
    if (!panel1_)
        return job::EditorBase::sizeHint();
    const QSize panel = panel1_->sizeHint() + QSize(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this), 0);
    const QSize bar = toolBar_ ? toolBar_->sizeHint() + QSize(4, 2) : QSize();
    return QSize(std::max(panel.width(), bar.width()), panel.height() + bar.height());
}

void TEditTouchTovelForm::BuildControls()
{
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    // The Send, Print, Help and Close row stays in view above the panel,
    // which scrolls inside the workspace (a control Tab reaches is scrolled
    // into view).
    toolBar_ = new QToolBar(this);
    QToolBar *bar = toolBar_;
    bar->setObjectName(QStringLiteral("ToolBar1"));
    sendBtn_ = toolButton(bar, "SendBtn");
    printBtn_ = toolButton(bar, "PrintBtn");
    helpBtn_ = toolButton(bar, "HelpBtn");
    closeBtn_ = toolButton(bar, "CloseBtn");
    opnBtn_ = toolButton(bar, "OpnBtn");
    savBtn_ = toolButton(bar, "SavBtn");
    connect(opnBtn_, &QToolButton::clicked, this, &TEditTouchTovelForm::OpnBtnClick);
    connect(savBtn_, &QToolButton::clicked, this, &TEditTouchTovelForm::SavBtnClick);
    connect(sendBtn_, &QToolButton::clicked, this, &TEditTouchTovelForm::SendBtnClick);
    connect(printBtn_, &QToolButton::clicked, this, &TEditTouchTovelForm::PrintBtn);
    connect(helpBtn_, &QToolButton::clicked, this, &TEditTouchTovelForm::HelpBtnClick);
    connect(closeBtn_, &QToolButton::clicked, this, &TEditTouchTovelForm::CloseBtnClick);
    auto *barRow = new QHBoxLayout;
    barRow->setContentsMargins(2, 2, 2, 0);
    barRow->addWidget(bar);
    top->addLayout(barRow);

    auto *scroll = new job::WorkspaceScrollArea(this);
    scroll->setObjectName(QStringLiteral("PanelScroll"));
    // Tiled or made smaller, the window keeps a few rows of the panel, which scrolls.
    scroll->setMinimumHeight(120);
    panel1_ = new QWidget(scroll);
    panel1_->setObjectName(QStringLiteral("Panel1"));
    auto *left = new QVBoxLayout(panel1_);
    left->setContentsMargins(2, 2, 2, 2);

    cvtBtn_ = new QPushButton(panel1_);
    cvtBtn_->setObjectName(QStringLiteral("CvtBtn"));
    cvtBtn_->hide();
    left->addWidget(cvtBtn_);
    cvtNoteLb_ = new QLabel(panel1_);
    cvtNoteLb_->setObjectName(QStringLiteral("CvtNoteLb"));
    cvtNoteLb_->setWordWrap(true);
    cvtNoteLb_->hide();
    left->addWidget(cvtNoteLb_);

    lkPluCb2_ = new QComboBox(panel1_);
    lkPluCb2_->setObjectName(QStringLiteral("LkPluCb2"));
    lkPluCb2_->setAccessibleName(QStringLiteral("Look-up PLU"));
    lkPluCb2_->hide();
    left->addWidget(lkPluCb2_);

    preImg_ = new PreviewBox(*this, panel1_);
    left->addWidget(preImg_, 0, Qt::AlignHCenter);

    auto *imageRow = new QHBoxLayout;
    gImgNameLb_ = new QLabel(panel1_);
    gImgNameLb_->setObjectName(QStringLiteral("GImgNameLb"));
    gBtnImgPBtn_ = new QPushButton(panel1_);
    gBtnImgPBtn_->setObjectName(QStringLiteral("GBtnImgPBtn"));
    gBtnImgPBtn_->setAccessibleName(QStringLiteral("Pick Graphic Button Image"));
    gPosBtn_ = new QPushButton(panel1_);
    gPosBtn_->setObjectName(QStringLiteral("GPosBtn"));
    imageRow->addWidget(gImgNameLb_, 1);
    imageRow->addWidget(gBtnImgPBtn_);
    imageRow->addWidget(gPosBtn_);
    left->addLayout(imageRow);
    for (QWidget *w : {static_cast<QWidget *>(gImgNameLb_), static_cast<QWidget *>(gBtnImgPBtn_),
                       static_cast<QWidget *>(gPosBtn_)})
        w->hide();
    BuildPanel(left);
    left->addStretch(1);
    scroll->setWidget(panel1_);
    top->addWidget(scroll, 1);
}

// The controls as the variant and model want them, and the key-image window.
void TEditTouchTovelForm::DispControl()
{
    const TouchEditorState &st = *st_;
    cvtBtn_->setVisible(st.ShowLayoutSwitch);
    cvtBtn_->setText(st.CsChosen ? Text({10, 180, 39, "Edit Order Taker"}) : Text({10, 180, 40, "Edit Cashier Station"}));
    const bool images = orvik::jobState().PluGFieldUsed;
    for (QWidget *w : {static_cast<QWidget *>(gImgNameLb_), static_cast<QWidget *>(gBtnImgPBtn_),
                       static_cast<QWidget *>(gPosBtn_)})
        w->setVisible(images);
    DispControlPanel();
    ShowCvtNote();

    // Look-up screen 2: the screens of the look-up PLU list.
    if (st.ScreenType == LookUp2) {
        lkPluCb2_->blockSignals(true);
        lkPluCb2_->clear();
        for (int i = 0; i < st.LookUpPluList.Count(); ++i)
            if (const TLookUpPLUData *d = st.LookUpPluList.GetItem(i))
                lkPluCb2_->addItem(common::DecodeText(d->Name));
        lkPluCb2_->setCurrentIndex(lkPluCb2_->count() > 0 ? std::max(0, st.CurLkupScreen) : -1);
        lkPluCb2_->setMaxVisibleItems(std::min(lkPluCb2_->count() + 1, 20));
        lkPluCb2_->blockSignals(false);
        lkPluCb2_->show();
    }

    if (!image_) {
        if (job::TActionA *entry = Action())
            image_ = keyboard::TEditKeyImageForm::Create(Host(), *this, entry, entry->EdfName,
                                                         Text({10, 180, 2, "Touch Screen Layout"}));
        // The canvas scales its cells to its window: on a small screen it
        // opens narrower, beside the panel rather than over it.
        if (image_)
            image_->setProperty("fitsBeside", true);
    }
}

// Steps 12 to 14 of the set-up: the selectors, the first picture, the flags.
void TEditTouchTovelForm::FinishSetup()
{
    TouchEditorState &st = *st_;
    updating_ = false;
    SetComboBox(st.SelCol, st.SelRow);
    SetCaptionTexts();
    if (st.ScreenType == TablePlan)
        DispNumberToEditBox();
    ImgEdtUpdate(st.SelCol, st.SelRow);
    st.ClearUsedMarks();
    updating_ = false;
    closing_ = false;
    screenTab_ = 0;
    st.ScreenTab = -1;
    dragging_ = false;
    tabStripHit_ = false;
}

void TEditTouchTovelForm::EditorOpened()
{
    SetCaption();
    orvik::SetHelpContext(this, variantHelpContext(st_->ScreenType));
    restorePlacement();
    opened_ = true;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        if (QMdiArea *area = sub->mdiArea())
            activation_ = connect(area, &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow *w) {
                if (w == sub)
                    FormActivate();
            });
    if (image_) {
        image_->SetupFinished();
        const QSize c = image_->clientSize();
        KeyImgReSize(c.width(), c.height());
    }
    st_->KeepLinesAsRead();
    st_->KeepJobAsShown();
}

QString TEditTouchTovelForm::CaptionText() const
{
    const TouchEditorState &st = *st_;
    if (st.CaptionForm == 0) {
        // The key canvas beside it is "Touch Screen Layout" too: the look-up
        // screen's panel adds its menu entry, as the other screens' captions do.
        const QString layout = Text({10, 180, 2, "Touch Screen Layout"});
        if (st.ScreenType == LookUp2 && Action() && !Action()->text().isEmpty())
            return layout + QStringLiteral(" (") + QString(Action()->text()).remove(QLatin1Char('&')) + QLatin1Char(')');
        return layout;
    }
    return Text({10, st.CaptionForm, st.CaptionItem, builtInCaption(st.CaptionForm, st.CaptionItem)});
}

void TEditTouchTovelForm::SetCaption()
{
    QString caption = CaptionText();
    if (job::TActionA *entry = Action())
        if (!entry->EcrName.isEmpty())
            caption += QStringLiteral(" - ") + entry->EcrName;
    setWindowTitle(caption);
}

void TEditTouchTovelForm::SetFont()
{
    const orvik::JobState &js = orvik::jobState();
    QFont f(common::DecodeText(js.Font.name));
    f.setPointSize(std::max(1, js.Font.size));
    setFont(f);
    keyFontFace_ = common::DecodeText(js.FixedFont.name);
    if (image_)
        image_->updateCanvas();
}

// ---- rebuild ---------------------------------------------------------------------------

bool TEditTouchTovelForm::Rebuild()
{
    // What the user changed so far, made as the window showed it (a look-up
    // screen's slots carry what the switch converts).
    if (st_->Modified || st_->ScreenType == LookUp2)
        st_->NoteEdits();
    ReleaseImage();
    int result = SetupJobError;
    QString message;
    try {
        result = st_->Rebuild();
    } catch (const std::exception &ex) {
        message = QString::fromLocal8Bit(ex.what());
    }
    if (result != SetupOk) {
        DialogService::error(this, QApplication::applicationName(),
                             message.isEmpty() ? setupError(result, EdfFile()) : message);
        st_->Modified = false;
        closed_ = true;
        FormClose();
        close();
        return false;
    }
    DispControl();
    FinishSetup();
    // The next edit is noted against the layout shown now.
    st_->KeepLinesAsRead();
    // The caption the layout gives, without the register name.
    setWindowTitle(CaptionText());
    if (image_) {
        image_->SetupFinished();
        const QSize c = image_->clientSize();
        KeyImgReSize(c.width(), c.height());
        // The new canvas opens where the last one was, at the size of the
        // other layout (the Cashier Station's is wider): where it would lie
        // over the panel or outside the area, it goes beside the panel.
        auto *canvas = qobject_cast<QMdiSubWindow *>(image_->parentWidget());
        auto *panel = qobject_cast<QMdiSubWindow *>(parentWidget());
        if (canvas && panel && canvas->mdiArea() && panel->isVisible()) {
            const QRect room(QPoint(0, 0), canvas->mdiArea()->viewport()->size());
            if (canvas->geometry().intersects(panel->geometry()) || !room.contains(canvas->geometry()))
                job::PlaceBeside(canvas, panel);
        }
    }
    return true;
}

// ---- saving, sending, help -----------------------------------------------------------------

void TEditTouchTovelForm::WriteModData()
{
    if (!opened_)
        return;
    st_->WriteModData();
}

void TEditTouchTovelForm::ShowJobAsItStands()
{
    if (!opened_ || closed_ || !st_)
        return;
    TouchEditorState &st = *st_;
    // The user's edits, noted as the window shows them now: the job read
    // again gets them laid over its records.
    const bool held = st.Modified;
    try {
        if (held)
            st.NoteEdits();
    } catch (const std::exception &) {
        return;
    }
    // The view as the user left it: the keys selected, the menu page, the
    // look-up item, the table-plan page and the kind of key listed.
    const TouchEditorState::CellRect sel = st.KeySel;
    const int col = st.SelCol, row = st.SelRow, menu = st.MenuPage, item = st.LookUpItem,
              page = st.LocationPage, kind = st.KeyTypeIndex, tab = st.ScreenTab, screen = st.CurLkupScreen;
    const bool add = st.AddMode;
    const bool buttons = st.ButtonsChanged, positions = st.PositionsChanged;
    const auto menus = st.MenuChanged;
    const bool clerks = st.ClerkKeysChanged, macros = st.MacroKeysChanged;
    int result = SetupJobError;
    try {
        result = st.Rebuild(true);
    } catch (const std::exception &) {
        result = SetupJobError;
    }
    if (result != SetupOk)
        return;
    st.KeySel = sel;
    st.SelCol = col;
    st.SelRow = row;
    st.MenuPage = menu;
    st.LookUpItem = item;
    st.LocationPage = page;
    st.KeyTypeIndex = kind;
    st.ScreenTab = tab;
    st.AddMode = add;
    // The look-up screen the user was on.
    if (st.ScreenType == LookUp2 && screen != st.CurLkupScreen && screen >= 0 && screen < st.LkupScreensHeld()) {
        st.CurLkupScreen = screen;
        st.LoadLkupScreen(screen);
    }
    // The table plan shows the sizes of the page the user had chosen.
    if (st.ScreenType == TablePlan && st.TablePlanImages)
        st.LoadTablePlanSizes(page, kind == 0);
    // The layout file beside the job names its keys' buttons: a record the
    // job changed since the window read it rules, and the file says so too.
    if (st.TakeChangedJobLines() && !orvik::jobState().ReadOnly && QFile::exists(qpath(st.DefaultLayoutFile()))) {
        try {
            st.SaveBtnFile(st.DefaultLayoutFile());
        } catch (const std::exception &) {
            // The file keeps what it held; the window shows the job.
        }
    }
    st.ClearUsedMarks();
    // The user's fields over the job's records as they now stand.
    if (held)
        st.LayNotedEdits();
    else
        st.DiscardEdits();
    st.KeepLinesAsRead();
    updating_ = true;
    SetComboBox(col, row);
    SetCaptionTexts();
    if (st.ScreenType == TablePlan)
        DispNumberToEditBox();
    if (st.ScreenType == LookUp2 && lkPluCb2_->currentIndex() != st.CurLkupScreen)
        lkPluCb2_->setCurrentIndex(st.CurLkupScreen);
    updating_ = false;
    ImgEdtUpdate(col, row);
    st.Modified.Restore(held);
    st.ButtonsChanged = held && buttons;
    st.PositionsChanged = held && positions;
    st.MenuChanged = held ? menus : decltype(menus){};
    st.ClerkKeysChanged = held && clerks;
    st.MacroKeysChanged = held && macros;
    DispKeyImg();
}

void TEditTouchTovelForm::SendBtnClick()
{
    // One save: the merge lays the edits over the job as they were laid.
    const orvik::SaveReads save;
    if (editors::WriteModDataToSend(*this))
        Host().SendEditedData(qpath(orvik::SideFilePath(bytesPath(EdfFile()), orvik::JobFileRole::SendData)));
}

void TEditTouchTovelForm::HelpBtnClick()
{
    if (st_->ScreenType == TouchColor)
        orvik::ShowHelpContext(kColourHelpContext);
    else
        orvik::ShowHelpContext(HelpContextNow() > 0 ? HelpContextNow() : variantHelpContext(st_->ScreenType));
}

void TEditTouchTovelForm::CloseBtnClick() { close(); }

// ---- closing ----------------------------------------------------------------------------------

bool TEditTouchTovelForm::FormCloseQuery()
{
    resizeBusy_ = true;
    panelBusy_ = true;
    auto keep = [this] {
        resizeBusy_ = false;
        panelBusy_ = false;
    };
    if (!st_->Modified)
        return true;
    const auto answer = editors::AskSaveChanges(this, EdfFile());
    if (answer == QMessageBox::Yes) {
        const orvik::SaveReads save;
        // The edits are only here: the window stays with them.
        if (!editors::WriteModDataShowingError(*this)) {
            keep();
            return false;
        }
        // The merge held back (the job changed on disk and the user kept
        // the edits waiting): the window stays open, as after a save.
        if (Host().BuildSendFiles() != 0) {
            keep();
            return false;
        }
        return true;
    }
    if (answer == QMessageBox::No) {
        st_->DiscardEdits();
        return true;
    }
    keep();
    if (image_)
        image_->updateCanvas();
    return false;
}

void TEditTouchTovelForm::ReleaseImage()
{
    if (image_) {
        image_->Release();
        image_ = nullptr;
    }
}

void TEditTouchTovelForm::FormClose()
{
    closing_ = true;
    disconnect(activation_);
    if (opened_)
        savePlacement();
    ReleaseImage();
}

void TEditTouchTovelForm::closeEvent(QCloseEvent *event)
{
    if (!closed_) {
        if (!FormCloseQuery()) {
            event->ignore();
            return;
        }
        closed_ = true;
        FormClose();
    }
    EditorBase::closeEvent(event);
}

// ---- placement in the job's .ini ----------------------------------------------------------------

void TEditTouchTovelForm::restorePlacement()
{
    editors::RestoreChildGeometry(QFile::decodeName(QByteArray::fromStdString(orvik::jobState().EdfIniPath)),
                                  ClassName().toStdString(), qobject_cast<QMdiSubWindow *>(parentWidget()));
}

void TEditTouchTovelForm::savePlacement() const
{
    editors::SaveChildGeometry(QFile::decodeName(QByteArray::fromStdString(orvik::jobState().EdfIniPath)),
                               ClassName().toStdString(), qobject_cast<QMdiSubWindow *>(parentWidget()));
}

} // namespace touch
