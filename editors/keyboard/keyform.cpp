// The key core comes first: its symbol lines have a member Qt's keywords hide.
#include "editors/keyboard/core/keyboardjob.h"
#include "app/core/savereads.h"
#include "editors/frame/placement.h"

#include "editors/keyboard/keyform.h"

#include "app/core/corefiles.h"
#include "app/core/edffile.h"
#include "app/core/jobfamily.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/merge.h"
#include "app/formtext.h"
#include "app/helpsystem.h"
#include "common/codepage.h"
#include "common/inifile.h"
#include "common/ui/dialogservice.h"
#include "controls/strcolgrid.h"
#include "controls/stringgridex.h"
#include "editors/frame/editorframe.h"
#include "editors/frame/noteedits.h"
#include "editors/keyboard/core/keyedit.h"
#include "editors/keyboard/keylistmodel.h"
#include "editors/keyboard/keysheetpainter.h"

#include <algorithm>
#include <QAbstractListModel>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QFile>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace keyboard {

using common::ui::DialogService;
using editors::Text;
using orvik::corefiles::bytesPath;
using orvik::corefiles::qpath;

namespace {

QString decoded(const std::string &s) { return common::DecodeText(s); }


// The classic window's client sizes by edit mode.
constexpr int kClassicHeight = 570;
constexpr int kClassicWideWidth = 767;
constexpr int kClassicNarrowWidth = 481;
// Help contexts of the modes.
constexpr int kOpeningHelpContext = 5220021;
constexpr int kKeysHelpContext = 73;
constexpr int kCharactersHelpContext = 30;

QLabel *label(const char *name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QComboBox *combo(const char *name, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

} // namespace

// ---- creation ------------------------------------------------------------------

job::EditorBase *TEditKeyForm::Create(job::EditorHost &host, const job::EditorClass &cls, job::TActionA *entry)
{
    std::optional<KeyboardJob> kb = KeyboardJob::ofClass(cls.name);
    if (!kb)
        return nullptr;
    return new TEditKeyForm(host, cls, entry, std::make_unique<KeyboardJob>(std::move(*kb)));
}

TEditKeyForm::TEditKeyForm(job::EditorHost &host, const job::EditorClass &cls, job::TActionA *entry,
                           std::unique_ptr<KeyboardJob> kb)
    : job::EditorBase(host, cls, entry), job_(std::move(kb))
{
    setObjectName(QString::fromLatin1(cls.name));
    BuildControls();
    // A key sheet placed over this window leaves the lists of key types and
    // names usable, and the panels of character keys.
    setProperty("keepClearOfSheet", QStringList{QStringLiteral("KeyTypeList"), QStringLiteral("KeyNameCb"),
                                                QStringLiteral("KeyNameGrid"), QStringLiteral("CharPanel1"),
                                                QStringLiteral("CharPanel2"), QStringLiteral("CharPanel3")});
    // The classic window opens at its number mode's designed size.
    if (job_->familyId() == FamilyId::Classic)
        resize(kClassicWideWidth, kClassicHeight);
    // Each edit noted by record and field as the user makes it.
    editors::NoteEachEdit(this, job_->Modified, [this] {
        if (opened_ && !closed_ && job_->Modified)
            job_->NoteEdits();
    });
}

TEditKeyForm::~TEditKeyForm()
{
    if (image_)
        image_->Release();
}

void TEditKeyForm::BuildControls()
{
    // The controls scroll where a small screen's workspace cannot show them
    // all; the Send, Help and Close row stays in view above them.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    auto tool = [&](const char *name, void (TEditKeyForm::*slot)()) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    sendBtn_ = tool("SendBtn", &TEditKeyForm::SendBtnClick);
    helpBtn_ = tool("HelpBtn", &TEditKeyForm::HelpBtnClick);
    closeBtn_ = new QToolButton(bar);
    closeBtn_->setObjectName(QStringLiteral("CloseBtn"));
    closeBtn_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(closeBtn_);
    connect(closeBtn_, &QToolButton::clicked, this, [this] { close(); });
    auto *barRow = new QHBoxLayout;
    barRow->setContentsMargins(2, 2, 2, 0);
    barRow->addWidget(bar);
    barRow->addStretch();
    outer->addLayout(barRow);

    auto *scroll = new job::WorkspaceScrollArea(this);
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("Body"));
    auto *top = new QHBoxLayout(body);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(2);

    panel1_ = new QWidget(body);
    panel1_->setObjectName(QStringLiteral("Panel1"));
    auto *left = new QVBoxLayout(panel1_);
    left->setContentsMargins(2, 2, 2, 2);

    dispGrp_ = new QGroupBox(panel1_);
    dispGrp_->setObjectName(QStringLiteral("DispGrp"));
    auto *modes = new QVBoxLayout(dispGrp_);
    dispButtons_ = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        modeBtn_[i] = new QRadioButton(dispGrp_);
        modeBtn_[i]->setObjectName(QStringLiteral("DispGrpItem%1").arg(i));
        dispButtons_->addButton(modeBtn_[i], i);
        modes->addWidget(modeBtn_[i]);
    }
    modeBtn_[0]->setChecked(true);
    connect(dispButtons_, &QButtonGroup::idClicked, this, [this](int) { DispGrpClick(); });
    left->addWidget(dispGrp_);

    prnSetup_ = new QGroupBox(panel1_);
    prnSetup_->setObjectName(QStringLiteral("PrnSetup"));
    auto *prn = new QVBoxLayout(prnSetup_);
    srtChBx_ = new QCheckBox(prnSetup_);
    srtChBx_->setObjectName(QStringLiteral("SrtChBx"));
    prSyChBx_ = new QCheckBox(prnSetup_);
    prSyChBx_->setObjectName(QStringLiteral("PrSyChBx"));
    prn->addWidget(srtChBx_);
    prn->addWidget(prSyChBx_);
    connect(prSyChBx_, &QCheckBox::clicked, this, &TEditKeyForm::PrSyChBxClick);
    left->addWidget(prnSetup_);

    // The key-top image panel (its editing lives with the key-top image work).
    imagePanel_ = new QWidget(panel1_);
    imagePanel_->setObjectName(QStringLiteral("ImagePanel"));
    auto *img = new QVBoxLayout(imagePanel_);
    imageLb_ = label("ImageLb", imagePanel_);
    img->addWidget(imageLb_);
    auto *shapes = new QHBoxLayout;
    for (const char *name : {"T00Btn", "T10Btn", "T20Btn", "T21Btn", "T25Btn", "T26Btn", "T40Btn", "T41Btn",
                             "T42Btn", "T43Btn"}) {
        auto *b = new QToolButton(imagePanel_);
        b->setObjectName(QString::fromLatin1(name));
        const int shape = std::atoi(name + 1);
        b->setCheckable(true);
        b->setIcon(ShapeGlyph(shape));
        b->setIconSize(QSize(20, 20));
        b->setAccessibleName(QStringLiteral("Key shape %1").arg(QString::fromLatin1(name + 1, 2)));
        b->setFixedSize(24, 24);
        connect(b, &QToolButton::clicked, this, [this, shape] { ShapeBtnClick(shape); });
        shapes->addWidget(b);
        shapeBtns_.push_back(b);
    }
    dbBtn_ = new QToolButton(imagePanel_);
    dbBtn_->setObjectName(QStringLiteral("DbBtn"));
    dbBtn_->setEnabled(false);
    shapes->addWidget(dbBtn_);
    img->addLayout(shapes);
    BuildKeyTopPanel(img);
    left->addWidget(imagePanel_);

    // The character-key panels.
    charPanel1_ = new QWidget(panel1_);
    charPanel1_->setObjectName(QStringLiteral("CharPanel1"));
    auto *c1 = new QVBoxLayout(charPanel1_);
    charLb_ = label("CharLb", charPanel1_);
    charLb_->setAutoFillBackground(true);
    c1->addWidget(charLb_);
    left->addWidget(charPanel1_);

    charPanel2_ = new QWidget(panel1_);
    charPanel2_->setObjectName(QStringLiteral("CharPanel2"));
    auto *c2 = new QVBoxLayout(charPanel2_);
    c2->setContentsMargins(0, 0, 0, 0);
    dataGrid_ = new controls::TStrColGrid(charPanel2_);
    dataGrid_->setObjectName(QStringLiteral("DataGrid"));
    c2->addWidget(dataGrid_);
    left->addWidget(charPanel2_, 1);

    charPanel3_ = new QWidget(panel1_);
    charPanel3_->setObjectName(QStringLiteral("CharPanel3"));
    auto *c3 = new QHBoxLayout(charPanel3_);
    character_ = new QGroupBox(charPanel3_);
    character_->setObjectName(QStringLiteral("Character"));
    auto *pos = new QVBoxLayout(character_);
    upRdBtn_ = new QRadioButton(character_);
    upRdBtn_->setObjectName(QStringLiteral("UpRdBtn"));
    upRdBtn_->setChecked(true);
    lowRdBtn_ = new QRadioButton(character_);
    lowRdBtn_->setObjectName(QStringLiteral("LowRdBtn"));
    pos->addWidget(upRdBtn_);
    pos->addWidget(lowRdBtn_);
    c3->addWidget(character_);
    auto *boxes = new QVBoxLayout;
    chkBxUp_ = new QCheckBox(charPanel3_);
    chkBxUp_->setObjectName(QStringLiteral("ChkBxUp"));
    chkBxUp_->setChecked(true);
    chkBxLow_ = new QCheckBox(charPanel3_);
    chkBxLow_->setObjectName(QStringLiteral("ChkBxLow"));
    chkBxLow_->setChecked(true);
    boxes->addWidget(chkBxUp_);
    boxes->addWidget(chkBxLow_);
    c3->addLayout(boxes);
    left->addWidget(charPanel3_);
    left->addStretch(0);
    top->addWidget(panel1_);

    // The key list and the assignment panel.
    keyListPanel_ = new QWidget(body);
    keyListPanel_->setObjectName(QStringLiteral("KeyListPanel"));
    auto *right = new QVBoxLayout(keyListPanel_);
    right->setContentsMargins(2, 2, 2, 2);
    keyListLb_ = label("KeyListLb", keyListPanel_);
    right->addWidget(keyListLb_);
    keyTypeList_ = new QListWidget(keyListPanel_);
    keyTypeList_->setObjectName(QStringLiteral("KeyTypeList"));
    keyTypeList_->setMaximumHeight(90);
    right->addWidget(keyTypeList_);
    keyTypeCb_ = combo("KeyTypeCb", keyListPanel_);
    right->addWidget(keyTypeCb_);
    keyNameCb_ = combo("KeyNameCb", keyListPanel_);
    right->addWidget(keyNameCb_);
    keyNameGrid_ = new controls::TStringGridEx(keyListPanel_);
    keyNameGrid_->setObjectName(QStringLiteral("KeyNameGrid"));
    // The list keeps room for its heading and some keys when a key type's
    // page (the PLU page's boxes) shows below it: the window scrolls instead.
    constexpr int kKeyListRows = 8;
    keyNameGrid_->setMinimumHeight((kKeyListRows + 1) * keyNameGrid_->DefaultRowHeight()
                                   + 2 * keyNameGrid_->frameWidth());
    right->addWidget(keyNameGrid_, 1);
    BuildPages(keyListPanel_, right);
    BuildListControls();
    BuildCharControls(static_cast<QVBoxLayout *>(charPanel1_->layout()));
    top->addWidget(keyListPanel_, 1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
}

// ---- the opening sequence ----------------------------------------------------------

void TEditKeyForm::EditorOpened()
{
    const std::string edf = bytesPath(EdfFile());
    try {
        KeyboardJob &kb = *job_;
        kb.ReadInitData();
        kb.MakeListData();
        DispControl();
        bool read = false;
        {
            // The main window's progress bar runs while the job file is read.
            const orvik::ProgressSink &bar = orvik::jobState().Progress;
            bar.range(0, 100);
            // A job file that is gone reads as empty: that is a file error here.
            const QFileInfo file(EdfFile());
            read = file.isFile() && file.isReadable() && kb.ReadEdf(edf);
            bar.position(0);
        }
        if (!read)
            throw std::runtime_error((Text({10, 901, 102, "EDF File Error"}) + QStringLiteral("\n") + EdfFile())
                                         .toLocal8Bit()
                                         .toStdString());
        kb.SetKeyDat();
        kb.LoadKeyPre();
        kb.Symbols.load(orvik::jobState().EcmPath, orvik::jobState().EcrCharTable, kb.family());
        SetDataGrid();
        LayoutBoxes boxes = Boxes();
        kb.ReadKeyFile(edf, boxes);
        SetBoxes(boxes);
        kb.LoadKeyChar();
        kb.Modified = false;
        kb.KeysModified = false;
        kb.ClearModifiedFlags();
        kb.KeepLinesAsRead();
    } catch (const std::exception &ex) {
        OpeningFailed(QString::fromLocal8Bit(ex.what()));
        return;
    }
    restorePlacement();
    selRect_ = CellRect{job_->FirstCell.col, job_->FirstCell.row, job_->FirstCell.col, job_->FirstCell.row};
    // The window opens on a key: where the sheet's first cell holds none (a
    // grey place of the layout), on the first key in reading order.
    const KeySheet &sheet = job_->Sheet;
    auto holdsKey = [&sheet](int col, int row) {
        const TKeyCell *c = sheet.cell(col, row);
        return c && c->Shape != ksOutside && c->Shape != ksNoKey;
    };
    for (int r = 1; !holdsKey(selRect_.Left, selRect_.Top) && r <= sheet.rows(); ++r)
        for (int c = 1; c <= sheet.cols(); ++c)
            if (holdsKey(c, r)) {
                selRect_ = CellRect{c, r, c, r};
                break;
            }
    if (QMdiArea *area = Host().MdiArea())
        connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
            if (sub && sub->widget() == this) {
                FormActivate();
                SheetInFront();
            }
        });
    // Whenever the editor comes forward (a click on its title raises it after
    // the activation), its sheet comes forward over it.
    if (QWidget *sub = parentWidget())
        sub->installEventFilter(this);
    DispGrpClick();
    // The Key List box names the first key's function from the start.
    if (const TKeyCell *first = job_->Sheet.cell(CurCol(), CurRow()))
        showKeyFunction(first->KeyCode & 0xFFFF);
    if (job_->family().characterKeys()) {
        charRow_ = 1;
        SetDataEdt(charRow_);
        job_->Modified = false;
    }
    helpContext_ = kOpeningHelpContext;
    SetCaption();
    // A keyboard type no family lists has no sheet: nothing can be assigned,
    // and the key-image window says why.
    if (!HasSheet()) {
        imagePanel_->setEnabled(false);
        keyListPanel_->setEnabled(false);
    }
    opened_ = true;
    if (image_) {
        if (!HasSheet()) {
            image_->KeyCav()->setAccessibleDescription(NoSheetText());
            image_->setProperty(job::kTiledAside, true);
        }
        image_->SetupFinished();
        DispKeyImg();
    }
}

void TEditKeyForm::OpeningFailed(const QString &message)
{
    DialogService::error(this, QApplication::applicationName(), message);
    job_->Modified = false;
    job_->ClearModifiedFlags();
    // Nothing was read into the job: the window goes without a question.
    closed_ = true;
    FormClose();
    close();
}

void TEditKeyForm::DispControl()
{
    const KeyboardJob &kb = *job_;
    const auto &lists = orvik::jobTables().Lists;
    const FamilyId f = kb.familyId();

    // Key names and the key list.
    keyNameCb_->clear();
    if (f == FamilyId::Classic) {
        for (const std::string &line : kb.ClassicKeyNames)
            keyNameCb_->addItem(decoded(line));
    } else {
        for (const KeyNameEntry &e : f == FamilyId::Vesh3 ? kb.KeyNames : kb.FuncKeyList)
            keyNameCb_->addItem(decoded(e.name));
    }
    if (keyNameCb_->count() > 0)
        keyNameCb_->setCurrentIndex(0);
    keyNameCb_->setEnabled(f == FamilyId::Kelv);
    keyType_ = 0;
    listMode_ = ListMode::Keys;
    FillKeyList();

    // Kelv key types; the combo keeps the list's index out of sight.
    const QSignalBlocker quietTypes(keyTypeList_);
    const QSignalBlocker quietMenus(menuList_);
    keyTypeList_->clear();
    keyTypeCb_->clear();
    for (const std::string &t : kb.KeyTypeList) {
        keyTypeList_->addItem(decoded(t));
        keyTypeCb_->addItem(decoded(t));
    }
    if (keyTypeList_->count() > 0) {
        keyTypeList_->setCurrentRow(0);
        keyTypeCb_->setCurrentIndex(0);
    }
    keyTypeList_->setVisible(f == FamilyId::Kelv);
    keyTypeCb_->setVisible(false);

    // Menu levels.
    menuCb_->clear();
    menuList_->clear();
    if (f == FamilyId::Kelv) {
        // The level names option 1322 points at; a level without one is numbered.
        std::vector<std::string> texts;
        orvik::ReadParaRecordList1322(texts);
        for (int m = 0; m < kb.menuLevels(); ++m)
            menuCb_->addItem(std::size_t(m) < texts.size() ? decoded(texts[std::size_t(m)])
                                                           : QString::number(m + 1));
    } else {
        for (int code : kb.MenuRecords) {
            const int item = code == 204 ? 19 : code == 205 ? 20 : 21;
            const char *builtIn = code == 204 ? "Original Menu" : code == 205 ? "2nd Menu" : "3nd Menu";
            menuCb_->addItem(Text({10, 102, item, builtIn}));
        }
    }
    for (int i = 0; i < menuCb_->count(); ++i)
        menuList_->addItem(menuCb_->itemText(i));
    if (menuCb_->count() > 0) {
        menuCb_->setCurrentIndex(0);
        menuList_->setCurrentRow(0);
    }

    // The job's lists, shared by view.
    auto share = [this](QComboBox *cb, const orvik::NamedList &list, JobListModel::Mode mode) {
        if (cb->model() && cb->model()->parent() == this)
            cb->model()->deleteLater();
        cb->setModel(new JobListModel(list, mode, this));
        cb->setCurrentIndex(0);
    };
    share(pluNoCb_, lists.PluCodeList, JobListModel::WithNoItem);
    share(pluNameCb_, lists.PluNameList, JobListModel::WithNoItem);
    share(clerkNoCb_, lists.ClerkNameList, JobListModel::Numbers);
    share(clerkNameCb_, lists.ClerkNameList, JobListModel::WithoutFirst);
    share(mediaNoCb_, lists.MediaNameList, JobListModel::Numbers);
    share(mediaNameCb_, lists.MediaNameList, JobListModel::WithoutFirst);

    // The PLU list filters.
    const bool kelv = kb.familyId() == FamilyId::Kelv;
    for (QComboBox *cb : {groupACb_, groupBCb_})
        cb->setVisible(!kelv);
    for (QComboBox *cb : {groupCb_, categoryCb_, kpCb_})
        cb->setVisible(kelv);
    ReloadFilters(false);

    // What each family offers besides: Kelv the key types, its assigned key
    // and the key name pick-up; classic the page pick-ups; no media in Kelv.
    for (QWidget *w : std::initializer_list<QWidget *>{keyPickUpBtn_, baseKeyNameLb_, baseKeyName_, fixKeyCh_})
        w->setVisible(kelv);
    for (QToolButton *w : {pluPickUpBtn_, clerkPickUpBtn_, mediaPickUpBtn_})
        w->setVisible(f == FamilyId::Classic);
    keyType_ = 0;

    // Shapes and sorting only on stroke sheets.
    const bool stroke = kb.stroke();
    for (QWidget *b : shapeBtns_)
        b->setEnabled(stroke);
    srtChBx_->setEnabled(stroke);

    // The editor's own key-image window.
    if (!image_) {
        if (job::TActionA *entry = Action())
            image_ = TEditKeyImageForm::Create(Host(), *this, entry, EdfFile(),
                                               Text({10, 102, 2, "Keyboard Layout"}));
    }
}

void TEditKeyForm::SetDataGrid()
{
    using controls::taCenter;
    using controls::taLeftJustify;
    const SymbolData &sym = job_->Symbols;
    const std::string &table = orvik::jobState().EcrCharTable;
    auto tableChar = [&table](int code) -> int {
        const int i = code - 32;
        return i >= 0 && i < int(table.size()) ? int(static_cast<unsigned char>(table[std::size_t(i)])) : 0;
    };
    const QColor grey(128, 128, 128), navy(0, 0, 128);
    dataGrid_->setColCount(4);
    dataGrid_->setRowCount(SymbolData::kCodes + 1);
    dataGrid_->setFixedRows(1);
    dataGrid_->setCells(0, 0, Text({10, 102, 57, "No."}));
    dataGrid_->setCells(1, 0, Text({10, 102, 58, "Char"}));
    dataGrid_->setCells(2, 0, Text({10, 102, 59, "Symbol"}));
    dataGrid_->setCells(3, 0, Text({10, 102, 60, "Font Name"}));
    const QFont base = orvik::toQFont(orvik::jobState().Font);
    const int fontsBefore = dataGrid_->GetFontCount();
    charFontBase_ = fontsBefore;
    for (int r = 1; r <= SymbolData::kCodes; ++r) {
        dataGrid_->setCells(0, r, QStringLiteral("%1").arg(r, 2, 16, QLatin1Char('0')).toUpper());
        const int ch = tableChar(r);
        dataGrid_->setCellBytes(1, r, r >= 32 && ch >= 32 ? std::string(1, char(ch)) : std::string());
        // Control codes and the table's marked characters are grey or navy rows.
        QColor cell = Qt::white, text = Qt::black;
        const CharRowKind kind = CharRowKindOf(r, table);
        if (kind == CharRowKind::Grey) {
            cell = grey;
            text = Qt::white;
        } else if (kind == CharRowKind::Marked) {
            cell = navy;
            text = Qt::white;
        }
        for (int c = 0; c < 4; ++c) {
            dataGrid_->SetCellColor(c, r, cell);
            dataGrid_->SetCellFontColor(c, r, text);
            dataGrid_->SetCellAlignment(c, r, c == 3 ? taLeftJustify : taCenter);
        }
        dataGrid_->setCellBytes(2, r, sym.text(r));
        // The symbol shows as the sheet draws it: a symbol font's stand-ins.
        if (controls::TSCGCellParam *param = dataGrid_->GetCellParam(2, r, true))
            param->OnOutCellText = [this, r](controls::TStrColGrid *, const QRect &, int, int, const QString &,
                                             QString &value, bool &) {
                value = SheetText(job_->Symbols.font(r), job_->Symbols.text(r));
            };
        QFont f = SheetFont(sym.font(r), std::max(1, base.pixelSize() > 0 ? base.pixelSize() : 13));
        f.setPointSizeF(base.pointSizeF() > 0 ? base.pointSizeF() : f.pointSizeF());
        dataGrid_->AddFont(f);
        dataGrid_->SetCellFont(2, r, fontsBefore + r - 1);
        dataGrid_->setCellBytes(3, r, sym.font(r));
    }
}

// ---- edit modes -----------------------------------------------------------------

int TEditKeyForm::EditMode() const { return std::max(0, dispButtons_->checkedId()); }

void TEditKeyForm::SetEditMode(int mode)
{
    if (mode < 0 || mode > 2 || !modeBtn_[mode]->isEnabled())
        return;
    modeBtn_[mode]->setChecked(true);
    DispGrpClick();
}

void TEditKeyForm::DispGrpClick()
{
    editLock_ = -1;
    const int mode = EditMode();
    const bool chars = mode == 2;
    imagePanel_->setVisible(mode == 1);
    keyListPanel_->setVisible(!chars);
    charPanel1_->setVisible(chars);
    charPanel2_->setVisible(chars);
    charPanel3_->setVisible(chars);
    helpContext_ = chars ? kCharactersHelpContext : kKeysHelpContext;
    if (job_->familyId() == FamilyId::Classic)
        setClientSize(chars ? kClassicNarrowWidth : kClassicWideWidth, kClassicHeight);
    editLock_ = 0;
    if (opened_) {
        DispKeyImg();
        ImgEdtUpdate(CurCol(), CurRow());
        // The character keys' panels take the place of the key lists: the
        // key sheet goes beside them once the window has taken the size
        // they need (its least size follows them a turn of the event loop
        // later).
        if (!chars)
            return;
        QPointer<TEditKeyForm> self(this);
        QMetaObject::invokeMethod(this, [self] {
            if (self)
                QMetaObject::invokeMethod(self, [self] {
                    if (self)
                        self->keepSheetBeside();
                }, Qt::QueuedConnection);
        }, Qt::QueuedConnection);
    }
}

void TEditKeyForm::keepSheetBeside()
{
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    auto *sheet = image_ ? qobject_cast<QMdiSubWindow *>(image_->parentWidget()) : nullptr;
    if (!sub || !sheet || !sub->isVisible() || !sheet->isVisible() || sub->isMaximized() || sub->isMinimized())
        return;
    if (sub->geometry().intersects(sheet->geometry()))
        job::PlaceBeside(sheet, sub);
}

void TEditKeyForm::setClientSize(int width, int height)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!sub) {
        resize(width, height);
        return;
    }
    // The designed size, no larger than the workspace where it is smaller
    // (the controls scroll); the window's minimum follows the controls of the
    // mode on its own, so that none is squeezed.
    QSize size = QSize(width, height) + job::SubWindowFrame(sub);
    if (QMdiArea *area = sub->mdiArea())
        size = size.boundedTo(area->viewport()->size());
    const QRect before = sub->geometry();
    sub->resize(size.expandedTo(sub->minimumSize()));
    job::KeepInsideArea(sub, before);
    // The mode's size replaces the stored one (the position stays).
    if (sub->property(job::kStoredPlacement).isValid())
        sub->setProperty(job::kStoredPlacement, sub->geometry());
}

void TEditKeyForm::SetCaption()
{
    const bool stroke = job_->stroke();
    QString title = stroke ? Text({10, 103, 1, "Stroke Key Layout"}) : Text({10, 102, 1, "Flat Key Layout"});
    if (Action() && !Action()->EcrName.isEmpty())
        title += QStringLiteral(" - ") + Action()->EcrName;
    setWindowTitle(title);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->setWindowTitle(title);

    sendBtn_->setText(Text({0, 1, 7, "Send"}));
    helpBtn_->setText(Text({0, 1, 11, "Help"}));
    closeBtn_->setText(Text({0, 1, 12, "Close"}));
    dispGrp_->setTitle(Text({10, 102, 3, "Edit Mode"}));
    modeBtn_[0]->setText(Text({10, 102, 4, "&Number"}));
    modeBtn_[1]->setText(Text({10, 102, 5, "Key Sheet &Image"}));
    modeBtn_[2]->setText(Text({10, 102, 6, "Assign Ch&aracter Key"}));
    if (job_->familyId() == FamilyId::Kelv) {
        const int model = Host().ModelCode();
        modeBtn_[2]->setEnabled(!(model >= 200 && model <= 399));
    }
    prnSetup_->setTitle(Text({10, 102, 7, "Print Format"}));
    srtChBx_->setText(Text({10, 102, 8, "Sor&ted button"}));
    prSyChBx_->setText(Text({10, 102, 9, "With Character S&ymbol"}));
    character_->setTitle(Text({10, 102, 10, "Position"}));
    upRdBtn_->setText(Text({10, 102, 11, "A:Upper &Key"}));
    lowRdBtn_->setText(Text({10, 102, 12, "&B:Lower Key"}));
    // Their letters are the File and Edit menus': the boxes are reached by Tab.
    chkBxUp_->setText(Text({10, 102, 13, "Print(&E)"}).remove(QLatin1Char('&')));
    chkBxLow_->setText(Text({10, 102, 14, "Print(&F)"}).remove(QLatin1Char('&')));
    keyListLb_->setText(Text({10, 102, 15, "Key List"}));
    keyTypeList_->setAccessibleName(Text({10, 102, 15, "Key List"}));
    keyTypeCb_->setAccessibleName(QStringLiteral("Key Type"));
    keyNameCb_->setAccessibleName(QStringLiteral("Key Name"));
    keyNameGrid_->setAccessibleName(QStringLiteral("Key Names"));
    menuLb_->setText(Text({10, 102, 16, "Menu"}));
    pluNoLb_->setText(Text({10, 102, 17, "PLU No."}));
    pluNameLb_->setText(Text({10, 102, 18, "PLU Name"}));
    clerkNoLb_->setText(Text({10, 102, 22, "Clerk No."}));
    clerkNameLb_->setText(Text({10, 102, 23, "Clerk Name"}));
    mediaNoLb_->setText(Text({10, 102, 24, "Media No."}));
    mediaNameLb_->setText(Text({10, 102, 25, "Media Name"}));
    imageLb_->setText(Text({10, 102, 28, " Key Top Image"}));
    addBtn_->setText(Text({10, 102, 26, "&Add"}));
    delBtn_->setText(Text({10, 102, 27, "&Del"}));
    static const char *const hints[] = {"No Key", "Single Key", "Double Key (Left)", "Double Key (Right)",
                                        "Double Key (Upper)", "Double Key (Lower)", "4 Key (Left & Upper)",
                                        "4 Key (Right & Upper)", "4 Key (Left & Under)", "4 Key (Right & Under)"};
    // The buttons stand T00, T10, T20, T21, T25, T26, T40..T43; their hints 29..38.
    for (std::size_t i = 0; i < shapeBtns_.size() && i < 10; ++i)
        shapeBtns_[i]->setToolTip(Text({10, 102, 29 + int(i), hints[i]}));
    dbBtn_->setToolTip(QStringLiteral("Double Width Character"));
    dbBtn_->setText(QStringLiteral("W"));
    pluNameLb2_->setText(Text({10, 150, 17, "Assigned PLU"}));
    fixKeyCh_->setText(Text({10, 102, 68, "Fix previous used key type"}));
    baseKeyNameLb_->setText(Text({10, 102, 69, "Assigned Key"}));
    for (QToolButton *b : {pluPickUpBtn_, clerkPickUpBtn_, mediaPickUpBtn_})
        b->setText(Text({0, 1, 18, "&Pickup"}));
    keyPickUpBtn_->setText(Text({0, 1, 19, "P&ickup"}));
    opnBtn_->setText(Text({10, 102, 41, "&Open"}));
    opnBtn_->setToolTip(Text({10, 102, 42, "Open"}));
    savBtn_->setText(Text({10, 102, 43, "S&ave As"}));
    savBtn_->setToolTip(Text({10, 102, 44, "Save As"}));
    UpdateListCaptions();
    charLb_->setText(Text({10, 102, 50, " Key Layout for Setting Names"}));
    // The character grid is read by the heading over it.
    dataGrid_->setAccessibleName(charLb_->text().trimmed());
}

void TEditKeyForm::SetFont()
{
    const QFont f = orvik::toQFont(orvik::jobState().Font);
    setFont(f);
    QFont bold = f;
    bold.setBold(true);
    charLb_->setFont(bold);
    QPalette pal = charLb_->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::Window, QColor(0, 0, 128));
    charLb_->setPalette(pal);
    for (QLabel *l : {imageLb_, keyListLb_})
        l->setFont(charLb_->font());
}

QAbstractItemView *TEditKeyForm::DataGrid() const { return dataGrid_; }

// ---- print boxes -----------------------------------------------------------------

LayoutBoxes TEditKeyForm::Boxes() const
{
    LayoutBoxes b;
    b.PrintSymbols = prSyChBx_->isChecked();
    b.PrintUpper = chkBxUp_->isChecked();
    b.PrintLower = chkBxLow_->isChecked();
    return b;
}

void TEditKeyForm::SetBoxes(const LayoutBoxes &boxes)
{
    const bool changed = prSyChBx_->isChecked() != boxes.PrintSymbols;
    prSyChBx_->setChecked(boxes.PrintSymbols);
    chkBxUp_->setChecked(boxes.PrintUpper);
    chkBxLow_->setChecked(boxes.PrintLower);
    if (changed)
        PrSyChBxClick();
}

void TEditKeyForm::PrSyChBxClick()
{
    if (image_)
        image_->updateCanvas();
    ImgEdtUpdate(CurCol(), CurRow());
    job_->Modified = true;
}

// ---- saving and sending -------------------------------------------------------------

std::string TEditKeyForm::modPath() const { return orvik::SideFilePath(bytesPath(EdfFile()), orvik::JobFileRole::Pending); }

void TEditKeyForm::WriteModData()
{
    if (!opened_)
        return;
    std::string error;
    if (!job_->WriteModData(bytesPath(EdfFile()), modPath(), orvik::jobState().EcmPath, Boxes(), Host().ModelCode(),
                            &error))
        throw std::runtime_error(error);
}

void TEditKeyForm::SendBtnClick()
{
    // One save: the merge lays the edits over the job as they were laid.
    const orvik::SaveReads save;
    if (editors::WriteModDataToSend(*this))
        Host().SendEditedData(qpath(orvik::SideFilePath(bytesPath(EdfFile()), orvik::JobFileRole::SendData)));
}

void TEditKeyForm::HelpBtnClick() { orvik::ShowHelpContext(helpContext_); }

// ---- closing -----------------------------------------------------------------------

bool TEditKeyForm::FormCloseQuery()
{
    resizeBusy_ = true;
    editLock_ = -1;
    auto release = [this] {
        resizeBusy_ = false;
        editLock_ = 0;
    };
    if (!job_->Modified)
        return true;
    const auto answer = editors::AskSaveChanges(this, EdfFile());
    if (answer == QMessageBox::Yes) {
        const orvik::SaveReads save;
        // The edits are only here: the window stays open.
        if (!editors::WriteModDataShowingError(*this)) {
            release();
            return false;
        }
        // The merge held back (the job changed on disk and the user kept
        // the edits waiting): the window stays open, as after a save.
        if (Host().BuildSendFiles() != 0) {
            release();
            return false;
        }
        return true;
    }
    if (answer == QMessageBox::No) {
        job_->Modified = false;
        job_->Noted.clear();
        return true;
    }
    release();
    return false;
}

void TEditKeyForm::DisposeListData()
{
    for (QComboBox *cb : {pluNoCb_, pluNameCb_, clerkNoCb_, clerkNameCb_, mediaNoCb_, mediaNameCb_})
        cb->setModel(new QStringListModel(cb));
}

void TEditKeyForm::FormClose()
{
    DisposeListData();
    if (opened_)
        savePlacement();
    if (image_) {
        image_->Release();
        image_ = nullptr;
    }
}

bool TEditKeyForm::HasUnsavedEdits() const { return job_ && job_->Modified; }

void TEditKeyForm::ShowJobAsItStands()
{
    if (!opened_ || closed_)
        return;
    // Edits not yet saved stay on their keys and records, over the job as
    // it stands now; the next save writes them over the job as it stands then.
    const bool held = HasUnsavedEdits();
    const TKeyCell *current = job_->Sheet.cell(CurCol(), CurRow());
    const int before = current ? current->KeyCode : -1;
    bool keys = false;
    if (!job_->TakeJobAsItStands(bytesPath(EdfFile()), &keys))
        return;
    if (!keys && !held)
        return;
    // The layout file beside the job places the keys at the next open: it
    // takes the keys the job changed (the user's own go in at the save).
    const std::string layout = job_->LayoutPathOf(bytesPath(EdfFile()));
    if (keys && !held && !orvik::jobState().ReadOnly && QFileInfo(QFile::decodeName(QByteArray::fromStdString(layout))).isFile())
        job_->SavKeyLytFile(layout, Boxes(), Host().ModelCode());
    // The same key stays selected and the same page shown; the sheet shows
    // the job's keys with the user's over them.
    DispKeyImg();
    if (const TKeyCell *cell = job_->Sheet.cell(CurCol(), CurRow()); cell && cell->KeyCode != before)
        showKeyFunction(cell->KeyCode & 0xFFFF);
}

void TEditKeyForm::closeEvent(QCloseEvent *event)
{
    if (printing_) {
        // A close while printing aborts the print first; the window closes when it has stopped.
        AbortPrint();
        closeAfterPrint_ = true;
        event->ignore();
        return;
    }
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

// ---- placement in the job's .ini -----------------------------------------------------

// The window keeps its place from one opening to the next, and opens at its
// designed size: a size that tiling or a smaller workspace gave it is not kept.
QSize TEditKeyForm::designedFrameSize() const
{
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!sub)
        return size();
    if (job_->familyId() == FamilyId::Classic)
        return QSize(EditMode() == 2 ? kClassicNarrowWidth : kClassicWideWidth, kClassicHeight) + job::SubWindowFrame(sub);
    // The large family's window opens at the size its controls ask for.
    return sub->sizeHint();
}

void TEditKeyForm::restorePlacement()
{
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    editors::RestoreChildGeometry(QFile::decodeName(QByteArray::fromStdString(orvik::jobState().EdfIniPath)),
                                  ClassName().toStdString(), sub);
    if (sub && sub->property(job::kStoredPlacement).isValid())
        sub->setProperty(job::kStoredPlacement, QRect(sub->property(job::kStoredPlacement).toRect().topLeft(),
                                                      designedFrameSize()));
}

void TEditKeyForm::savePlacement() const
{
    const QString path = QFile::decodeName(QByteArray::fromStdString(orvik::jobState().EdfIniPath));
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    // A job open read-only gets nothing written beside it, its window places neither.
    if (!sub || path.isEmpty() || orvik::jobState().ReadOnly)
        return;
    const std::string section = ClassName().toStdString();
    common::IniDocument ini;
    ini.load(path);
    editors::PutChildGeometry(ini, section, sub);
    const QSize designed = designedFrameSize();
    ini.setValue(section, "Width", std::to_string(designed.width()));
    ini.setValue(section, "Height", std::to_string(designed.height()));
    ini.save(path);
}

} // namespace keyboard
