// The keyboard editor's assignment panel: its pages, combos, change
// handlers, activation and pick-ups.
// The key core comes first: its symbol lines have a member Qt's keywords hide.
#include "editors/keyboard/core/keyboardjob.h"
#include "editors/keyboard/core/keyedit.h"

#include "editors/keyboard/keyform.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/paratable.h"
#include "app/dialogs/pickupform.h"
#include "app/formtext.h"
#include "common/codepage.h"
#include "common/ui/dialogservice.h"
#include "controls/commatext.h"
#include "controls/strcolgrid.h"
#include "controls/stringgridex.h"
#include "editors/frame/editorframe.h"
#include "editors/frame/filterchoices.h"
#include "editors/keyboard/keylistmodel.h"
#include "editors/keyboard/keysheetpainter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace keyboard {

using editors::Text;

namespace {

QString decoded(const std::string &s) { return common::DecodeText(s); }

// The range is half-open and a count of 0 or less holds no code: base 100 with count 10 takes 100
// to 109 and refuses 110.
bool inRange(int code, int base, int count) { return count > 0 && code >= base && code < base + count; }

// The record size of a record's descriptor, -1 when the parameter table has none.
int recordBytes(int record)
{
    // The -1 lets callers tell a record without a descriptor from one with a size; the clerk and
    // media handlers then write their number in one byte.
    const orvik::TParaDat *d = orvik::FindParaDat(orvik::jobTables().Para, record);
    return d ? d->RecBytes : -1;
}

// Null when the combo box holds another kind of model, so callers test the result before they use
// it.
JobListModel *listModel(QComboBox *cb) { return dynamic_cast<JobListModel *>(cb->model()); }

constexpr int kKeysHelpContext = 73;
constexpr int kCharactersHelpContext = 30;
// While helpContext_ holds this value, NameDispUpdate and KeyListDisplay leave it alone instead of
// putting in the context of the current mode.
constexpr int kOpeningHelpContext = 5220021;

// A list whose choice runs a handler: a click on a row (the current one too)
// when the button is released, and every move of the current row by the keys
// or a screen reader at once. Moves the program makes are made with the
// list's signals blocked.
class ChoiceList : public QObject {
public:
    // The list is the parent and deletes this object with itself, which is why BuildPages can
    // create one with new and keep no pointer.
    ChoiceList(QListWidget *list, std::function<void()> chosen) : QObject(list), list_(list), chosen_(std::move(chosen))
    {
        // Mouse events of an item view arrive at its viewport, so a filter on the list itself
        // would not see the clicks.
        list->viewport()->installEventFilter(this);
        // A press moves the current row before the button is up. The handler is held back then, or
        // one click would run it twice: here and again on release.
        connect(list, &QListWidget::currentRowChanged, this, [this](int row) {
            if (!pressed_ && row >= 0)
                chosen_();
        });
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        // The second press of a double click arrives as this event and not as a press; without it
        // the second release would find pressed_ false and run nothing.
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                pressed_ = true;
            break;
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // A left release clears the flag even when it falls outside the rows, so that later
            // moves by the keys run the handler again. Only a release over a row counts as a
            // choice.
            if (mouse->button() == Qt::LeftButton && std::exchange(pressed_, false)
                && list_->indexAt(mouse->position().toPoint()).isValid())
                QMetaObject::invokeMethod(this, [this] {
                    // The filter sees the release before the list does, so the handler is queued
                    // to run once the list has finished with it. The row is read again because the
                    // list may have changed by then; if this object is gone, Qt drops the call.
                    if (list_->currentRow() >= 0)
                        chosen_();
                }, Qt::QueuedConnection);
            break;
        }
        default:
            break;
        }
        // Never swallows an event: the list still selects and scrolls as usual.
        return false;
    }

private:
    QListWidget *list_;
    std::function<void()> chosen_;
    bool pressed_ = false;
};

} // namespace

// ---- the pages -----------------------------------------------------------------------

void TEditKeyForm::BuildPages(QWidget *parent, QVBoxLayout *right)
{
    // These helpers set the parent and the object name only; no caption is given to the labels and
    // buttons here.
    auto label = [](const char *name, QWidget *w) {
        auto *l = new QLabel(w);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto combo = [](const char *name, QWidget *w) {
        auto *c = new QComboBox(w);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    auto button = [](const char *name, QWidget *w) {
        auto *b = new QToolButton(w);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return b;
    };
    // Pages are stacked in the same column and start hidden; ShowPage later makes at most one of
    // them visible.
    auto page = [&](const char *name) {
        auto *w = new QWidget(parent);
        w->setObjectName(QString::fromLatin1(name));
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        right->addWidget(w);
        w->hide();
        return std::pair{w, l};
    };

    // Kelv: the key name pick-up, the assigned key and the key type choice.
    keyPickUpBtn_ = button("KeyCb_PickUpBtn", parent);
    right->addWidget(keyPickUpBtn_);
    baseKeyNameLb_ = label("BaseKeyNameLb", parent);
    baseKeyName_ = new QLineEdit(parent);
    baseKeyName_->setObjectName(QStringLiteral("BaseKeyName"));
    // Display only: DispKeyName writes the name of the current key's function here.
    baseKeyName_->setEnabled(false);
    baseKeyNameLb_->setBuddy(baseKeyName_);
    fixKeyCh_ = new QCheckBox(parent);
    fixKeyCh_->setObjectName(QStringLiteral("FixKeyCh"));
    fixKeyCh_->setChecked(true);
    for (QWidget *w : std::initializer_list<QWidget *>{baseKeyNameLb_, baseKeyName_, fixKeyCh_})
        right->addWidget(w);

    // The PLU page.
    auto [plu, pl] = page("PluPanel");
    pluPanel_ = plu;
    menuLb_ = label("MenuLb", plu);
    menuCb_ = combo("MenuCb", plu);
    menuList_ = new QListWidget(plu);
    menuList_->setObjectName(QStringLiteral("MenuList"));
    menuList_->setAccessibleName(QStringLiteral("Menu pages"));
    menuList_->setMaximumHeight(60);
    pluNoLb_ = label("PluNoLb", plu);
    pluNoCb_ = combo("PluNoCb", plu);
    pluNameLb_ = label("PluNameLb", plu);
    pluNameCb_ = combo("PluNameCb", plu);
    pluNameLb2_ = label("PluNameLb2", plu);
    pluCdNameEdt2_ = new QLineEdit(plu);
    pluCdNameEdt2_->setObjectName(QStringLiteral("PluCdNameEdt2"));
    pluCdNameEdt2_->setEnabled(false);
    pluPickUpBtn_ = button("PluPickUpBtn", plu);
    for (QWidget *w : std::initializer_list<QWidget *>{menuLb_, menuCb_, menuList_, pluNoLb_, pluNoCb_, pluNameLb_,
                                                       pluNameCb_, pluNameLb2_, pluCdNameEdt2_, pluPickUpBtn_})
        pl->addWidget(w);
    // Each label names the box below it to a screen reader.
    menuLb_->setBuddy(menuCb_);
    pluNoLb_->setBuddy(pluNoCb_);
    pluNameLb_->setBuddy(pluNameCb_);
    pluNameLb2_->setBuddy(pluCdNameEdt2_);
    menuBox_ = new QGroupBox(plu);
    menuBox_->setObjectName(QStringLiteral("MenuBox"));
    auto *filters = new QVBoxLayout(menuBox_);
    // Each pair holds the address of a member pointer, so the loop both creates the box and stores
    // it in the form. All five exist for each family, but ReloadFilters fills only those the
    // family uses.
    for (auto [cb, name] : {std::pair{&groupACb_, "GroupACb"}, {&groupBCb_, "GroupBCb"}, {&groupCb_, "GroupCb"},
                            {&categoryCb_, "CategoryCb"}, {&kpCb_, "KPCb"}}) {
        *cb = combo(name, menuBox_);
        filters->addWidget(*cb);
    }
    pl->addWidget(menuBox_);

    // The clerk and media pages.
    auto [clerk, cl] = page("ClerkPanel");
    clerkPanel_ = clerk;
    clerkNoLb_ = label("ClerkNoLb", clerk);
    clerkNoCb_ = combo("ClerkNoCb", clerk);
    clerkNameLb_ = label("ClerkNameLb", clerk);
    clerkNameCb_ = combo("ClerkNameCb", clerk);
    clerkPickUpBtn_ = button("ClerkPickUpBtn", clerk);
    for (QWidget *w : std::initializer_list<QWidget *>{clerkNoLb_, clerkNoCb_, clerkNameLb_, clerkNameCb_,
                                                       clerkPickUpBtn_})
        cl->addWidget(w);
    clerkNoLb_->setBuddy(clerkNoCb_);
    clerkNameLb_->setBuddy(clerkNameCb_);
    auto [media, ml] = page("MediaPanel");
    mediaPanel_ = media;
    mediaNoLb_ = label("MediaNoLb", media);
    mediaNoCb_ = combo("MediaNoCb", media);
    mediaNameLb_ = label("MediaNameLb", media);
    mediaNameCb_ = combo("MediaNameCb", media);
    mediaPickUpBtn_ = button("MediaPickUpBtn", media);
    for (QWidget *w : std::initializer_list<QWidget *>{mediaNoLb_, mediaNoCb_, mediaNameLb_, mediaNameCb_,
                                                       mediaPickUpBtn_})
        ml->addWidget(w);
    mediaNoLb_->setBuddy(mediaNoCb_);
    mediaNameLb_->setBuddy(mediaNameCb_);
    // The clerk and media boxes start out disabled; the PLU boxes do not, and KelvKeyListDisplay
    // switches those two itself.
    for (QComboBox *cb : {clerkNoCb_, clerkNameCb_, mediaNoCb_, mediaNameCb_})
        cb->setEnabled(false);

    // The arrangement page.
    auto [arrange, al] = page("ArrangePanel");
    arrangePanel_ = arrange;
    argRgtLbx_ = new QListWidget(arrange);
    argRgtLbx_->setObjectName(QStringLiteral("ArgRgtLbx"));
    argRgtLbx_->setAccessibleName(QStringLiteral("Arrangement"));
    argRgtLbx_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    al->addWidget(argRgtLbx_);
    auto *steps = new QHBoxLayout;
    addBtn_ = button("AddBtn", arrange);
    // Checkable so that the button can stay down while steps are being added; KeyNameCbChange
    // releases it when it ends add mode.
    addBtn_->setCheckable(true);
    delBtn_ = button("DelBtn", arrange);
    steps->addWidget(addBtn_);
    steps->addWidget(delBtn_);
    al->addLayout(steps);

    // The activated signal comes only from a choice by the user, not from setCurrentIndex. The
    // handlers rely on this: they move the partner box without calling each other in a loop, and
    // code that sets a box must call the handler itself.
    connect(menuCb_, &QComboBox::activated, this, [this](int) { MenuCbChange(); });
    new ChoiceList(menuList_, [this] { MenuListClick(); });
    connect(pluNoCb_, &QComboBox::activated, this, [this](int) { PluNoCbChange(); });
    connect(pluNameCb_, &QComboBox::activated, this, [this](int) { PluNameCbChange(); });
    connect(clerkNoCb_, &QComboBox::activated, this, [this](int) { ClerkNoCbChange(); });
    connect(clerkNameCb_, &QComboBox::activated, this, [this](int) { ClerkNameCbChange(); });
    connect(mediaNoCb_, &QComboBox::activated, this, [this](int) { MediaNoCbChange(); });
    connect(mediaNameCb_, &QComboBox::activated, this, [this](int) { MediaNameCbChange(); });
    // keyNameCb_ and keyTypeList_ are not created in this method, so both must exist before it
    // runs; ChoiceList uses its list at once.
    connect(keyNameCb_, &QComboBox::activated, this, [this](int) { KeyNameCbChange(); });
    new ChoiceList(keyTypeList_, [this] { KeyTypeListClick(); });
    connect(fixKeyCh_, &QCheckBox::clicked, this, &TEditKeyForm::FixKeyChClick);
    connect(addBtn_, &QToolButton::clicked, this, &TEditKeyForm::AddBtnClick);
    connect(delBtn_, &QToolButton::clicked, this, &TEditKeyForm::DelBtnClick);
    connect(pluPickUpBtn_, &QToolButton::clicked, this, &TEditKeyForm::PluPickUp);
    connect(clerkPickUpBtn_, &QToolButton::clicked, this, &TEditKeyForm::ClerkPickUp);
    connect(mediaPickUpBtn_, &QToolButton::clicked, this, &TEditKeyForm::MediaPickUp);
    connect(keyPickUpBtn_, &QToolButton::clicked, this, &TEditKeyForm::KeyNamePickUp);
}

// Shows the given page and hides the other three; a null page hides all four.
void TEditKeyForm::ShowPage(QWidget *page)
{
    for (QWidget *w : {pluPanel_, clerkPanel_, mediaPanel_, arrangePanel_})
        w->setVisible(w == page);
    // Showing another page, or none, resets the key remembered for the arrangement list.
    if (page != arrangePanel_)
        stepsKey_ = 0;
}

// Fills the filter boxes of the job's family from the job lists. With keepIndex the user's choice
// survives the refill; without it each box goes to its default item.
void TEditKeyForm::ReloadFilters(bool keepIndex)
{
    const auto &lists = orvik::jobTables().Lists;
    auto filter = [keepIndex](QComboBox *cb, const orvik::NamedList &list, int item, const char *none) {
        // On a refresh, a list that has not been made leaves its box as it is, so the box is not
        // emptied.
        if (keepIndex && !list.made)
            return;
        const int index = cb->currentIndex();
        // The default is cut to the last item of the list: default 1 with a single item gives 0,
        // and an empty list gives -1. The same default serves on a refresh when the box had no
        // choice.
        editors::FillFilterCombo(cb, editors::FilterChoices(list.items, 0, none),
                                 keepIndex && index >= 0 ? index : std::min(item, int(list.items.size()) - 1));
    };
    if (job_->familyId() == FamilyId::Kelv) {
        filter(groupCb_, lists.GroupAList2, 1, "No Linked To Group");
        filter(categoryCb_, lists.CategoryNameList, 0, nullptr);
        filter(kpCb_, lists.KpNameList, 1, "No Linked To KP");
    } else {
        filter(groupACb_, lists.GroupAList2, 1, "No Linked To Group A");
        filter(groupBCb_, lists.GroupBList2, 1, "No Linked To Group B");
    }
}

// ---- the assignment panel --------------------------------------------------------------------

int TEditKeyForm::MenuLevel() const { return menuCb_->currentIndex(); }

// Brings the panel in line with the cell at col, row. The edit mode decides whether the assignment
// page follows the cell and which help context applies; a position without a cell changes nothing.
void TEditKeyForm::NameDispUpdate(int col, int row)
{
    const TKeyCell *cell = job_->Sheet.cell(col, row);
    if (!cell)
        return;
    const bool keepOpening = helpContext_ == kOpeningHelpContext;
    switch (EditMode()) {
    case 0:
        // In this mode the help context changes only through KeyListDisplay, so a cell outside the
        // sheet's shape leaves both page and help as they were.
        if (cell->Shape != ksOutside && !addMode_)
            KeyListDisplay(col, row);
        break;
    case 1:
        if (cell->Shape == ksOutside)
            return;
        // While add mode is on, the page stays put, so that selecting a key does not replace the
        // arrangement the user is adding to.
        if (!addMode_)
            KeyListDisplay(col, row);
        if (!keepOpening)
            helpContext_ = kKeysHelpContext;
        break;
    default:
        if (!keepOpening)
            helpContext_ = kCharactersHelpContext;
        break;
    }
}

// Puts both PLU boxes on the item of a code. An empty or unknown code ends on item 0, the
// "----------" line.
void TEditKeyForm::SelectPlu(const std::string &code)
{
    const int i = code.empty() ? -1 : job_->PluIndexOf(code);
    // Item 0 is "----------" unless the list starts with it itself.
    const auto &items = orvik::jobTables().Lists.PluCodeList.items;
    // The model puts a dash line in front only when the list has none. A code at index 4 is
    // therefore item 5 in a list without its own dash line, and item 4 in a list with one.
    const bool ownHeader = !items.empty() && items.front() == JobListModel::kNoItem;
    const int item = i < 0 ? 0 : i + (ownHeader ? 0 : 1);
    // With an empty box the limit is -1, which clears the choice.
    pluNoCb_->setCurrentIndex(std::min(item, pluNoCb_->count() - 1));
    // The number and name boxes list the same PLUs in the same order, so one index serves both.
    pluNameCb_->setCurrentIndex(pluNoCb_->currentIndex());
    ShowAssignedPlu();
}

void TEditKeyForm::ShowAssignedPlu()
{
    const QString name = pluNameCb_->currentText();
    // Reads the texts back from the boxes, so both must already be on their new item when this
    // runs.
    pluCdNameEdt2_->setText(pluNoCb_->currentText() + QLatin1Char(' ') + name);
    if (job_->familyId() == FamilyId::Kelv) {
        pluNoCb_->setToolTip(name);
        pluNameCb_->setToolTip(name);
    }
}

// Shows the page that fits the kind of the cell's key code and sets its boxes to what the job has
// stored for that key. It only reads the job; the change handlers do the writing.
void TEditKeyForm::KeyListDisplay(int col, int row)
{
    const TKeyCell *cell = job_->Sheet.cell(col, row);
    if (!cell)
        return;
    const KeyboardJob &kb = *job_;
    // Only the low 16 bits are the key code; the ranges are compared with this part.
    const int code = cell->KeyCode & 0xFFFF;
    if (helpContext_ != kOpeningHelpContext)
        helpContext_ = kKeysHelpContext;
    // Kelv keeps its clerk values in another record and can hold the page to one key type, so it
    // has a path of its own.
    if (kb.familyId() == FamilyId::Kelv) {
        KelvKeyListDisplay(code);
        return;
    }
    const KeyRanges &r = kb.Ranges;
    const KeyKind kind = KindOfKeyCode(r, kb.familyId(), code);
    CloseListsFor(kind);
    switch (kind) {
    case KeyKind::Plu: {
        ShowPage(pluPanel_);
        const RecordList *list = kb.menuList(MenuLevel());
        // Reading counts from 0 while put() counts from 1. With a PLU base of 100, key 103 is read
        // at 3 here and written at position 4 in PluNameCbChange. A level whose list is not loaded
        // shows the dash line.
        SelectPlu(list && list->Loaded ? list->at(std::size_t(code - r.PluKeyBase)) : std::string());
        break;
    }
    case KeyKind::Arrangement:
        ShowPage(arrangePanel_);
        FillSteps(code);
        break;
    case KeyKind::Clerk: {
        ShowPage(clerkPanel_);
        // The record holds the clerk number in hex and starting at 1, as ClerkNameCbChange writes
        // it; the item count is passed along as the bound for the result.
        const int item = HexNumberItem(kb.Records.Rec305List.at(std::size_t(code - r.ClerkKeyBase)), clerkNoCb_->count());
        clerkNoCb_->setCurrentIndex(item);
        clerkNameCb_->setCurrentIndex(item);
        break;
    }
    case KeyKind::Media: {
        ShowPage(mediaPanel_);
        const int item = HexNumberItem(kb.Records.Rec212List.at(std::size_t(code - r.MediaKeyBase)), mediaNoCb_->count());
        mediaNoCb_->setCurrentIndex(item);
        mediaNameCb_->setCurrentIndex(item);
        break;
    }
    // Any other kind of key has nothing to assign, so no page is left showing data of the key
    // before it.
    default:
        ShowPage(nullptr);
        break;
    }
}

// The Kelv side of KeyListDisplay. The boxes are set even when their page stays hidden, so they
// already match the key if the page appears later.
void TEditKeyForm::KelvKeyListDisplay(int code)
{
    const KeyboardJob &kb = *job_;
    const KeyRanges &r = kb.Ranges;
    const bool fixed = fixKeyCh_->isChecked();
    // With the key type fixed, a page appears only for keys of that type: if type 0 is held, a PLU
    // key shows no page. Unfixed, the page always follows the key.
    auto shows = [&](int type) { return !fixed || keyType_ == type; };
    const KeyKind kind = KindOfKeyCode(r, FamilyId::Kelv, code);
    if (kind == KeyKind::Plu) {
        ShowPage(shows(1) ? pluPanel_ : nullptr);
        std::string text;
        // When this is off, a key's PLU follows from its place alone: the menu level controls
        // disappear and the PLU boxes only display.
        const bool levels = kb.PluNamesOnKeys;
        for (QWidget *w : std::initializer_list<QWidget *>{menuBox_, menuList_})
            w->setVisible(levels);
        for (QWidget *w : std::initializer_list<QWidget *>{menuLb_, menuCb_})
            w->setVisible(levels);
        pluNameLb2_->setVisible(levels);
        pluCdNameEdt2_->setVisible(levels);
        pluNoCb_->setEnabled(levels);
        pluNameCb_->setEnabled(levels);
        for (QLabel *l : {pluNoLb_, pluNameLb_}) {
            QPalette pal = l->palette();
            // The labels themselves stay enabled, so the grey that goes with the disabled boxes is
            // set by hand.
            pal.setColor(QPalette::WindowText, levels ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80));
            l->setPalette(pal);
        }
        if (levels) {
            const int level = MenuLevel();
            // The menu box may have no current item, which gives level -1; such a level reads no
            // list and leaves the text empty.
            const RecordList *list = level >= 0 && level < kMenuLevels ? kb.menuList(level) : nullptr;
            if (list && list->Loaded)
                text = list->at(std::size_t(code - r.PluKeyBase));
        } else {
            // The first PLU key stands for PLU 1: with base 100, code 104 gives "5".
            text = std::to_string(code - r.PluKeyBase + 1);
        }
        // The PLU is looked up by its text, so it is first brought to the field width of the 'R'
        // entry. The first such entry decides; without one the text stays as it is.
        for (const orvik::PluParaEntry &e : orvik::jobTables().PluParaList)
            if (e.Letter == 'R') {
                text = PadLeft(text, e.Width);
                break;
            }
        SelectPlu(text);
        return;
    }
    if (kind == KeyKind::Arrangement) {
        ShowPage(shows(0) ? arrangePanel_ : nullptr);
        FillSteps(code);
        return;
    }
    if (kind == KeyKind::Clerk) {
        ShowPage(shows(0) ? clerkPanel_ : nullptr);
        const std::size_t k = std::size_t(code - r.ClerkKeyBase);
        // The values may end before the last clerk key, since ClerkNameCbChange extends them only
        // as far as needed; a key past the end counts as 0.
        const int value = k < kb.Records.Rec308Values.size() ? kb.Records.Rec308Values[k] : 0;
        const int item = KelvClerkItem(value, orvik::jobTables().Lists.ClerkCodeList.items, clerkNoCb_->count());
        clerkNoCb_->setCurrentIndex(item);
        clerkNameCb_->setCurrentIndex(item);
        return;
    }
    // Also reached by media keys, as Kelv has no branch for them.
    ShowPage(nullptr);
}

// Sorts a code into the Kelv key types: 1 for PLU, 2 for look-up, 3 for cooking and 0 for all the
// rest, so an unknown code counts as a function key. The numbers match KeyTypeNames and the rows
// of keyTypeList_.
int TEditKeyForm::KeyTypeOfCode(int code) const
{
    const KeyRanges &r = job_->Ranges;
    if (inRange(code, r.PluKeyBase, r.PluKeyCount))
        return 1;
    if (inRange(code, r.LookUpKeyBase, r.LookUpKeyCount))
        return 2;
    if (inRange(code, r.CookingKeyBase, r.CookingKeyCount))
        return 3;
    return 0;
}

// The pointer leads into the job's own list, so it is good only as long as the job and must not be
// deleted. An unknown type gives null, which the callers check.
const KeyNameList *TEditKeyForm::KeyTypeNames(int type) const
{
    const KeyboardJob &kb = *job_;
    switch (type) {
    case 0: return &kb.FuncKeyList;
    case 1: return &kb.PluKeyList;
    case 2: return &kb.LookUpKeyList;
    case 3: return &kb.CookingKeyList;
    default: return nullptr;
    }
}

// Makes a type current and refills the name box and the grid. The choice goes back to the first
// name, so a caller that wants to keep or set another must do so afterwards.
void TEditKeyForm::LoadKeyType(int type)
{
    keyType_ = type;
    keyNameCb_->clear();
    // Item i of the box is entry i of the list. KeyNameCbChange uses the box index straight on the
    // list, so nothing may be left out or sorted here.
    if (const KeyNameList *list = KeyTypeNames(type))
        for (const KeyNameEntry &e : *list)
            keyNameCb_->addItem(decoded(e.name));
    if (keyNameCb_->count() > 0)
        keyNameCb_->setCurrentIndex(0);
    keyTypeCb_->setCurrentIndex(std::min(type, keyTypeCb_->count() - 1));
    // The grid shows the key list of the type; the PLU, clerk and macro lists end.
    listMode_ = ListMode::Keys;
    setBox_->setChecked(false);
    UpdateListCaptions();
    EnableFilters();
    FillKeyList();
}

// Points the key name box at the function of the given cell. Vesh3 has one list of names, Kelv one
// for each key type; Classic leaves the box alone.
void TEditKeyForm::SetComboBox(int col, int row)
{
    const TKeyCell *cell = job_->Sheet.cell(col, row);
    if (!cell)
        return;
    const KeyboardJob &kb = *job_;
    const int code = cell->KeyCode & 0xFFFF;
    if (kb.familyId() == FamilyId::Vesh3) {
        // A code the list lacks shows no name at all, never the last one.
        const int i = kb.KeyNames.indexOfCode(code);
        keyNameCb_->setCurrentIndex(i >= 0 && i < keyNameCb_->count() ? i : -1);
        return;
    }
    if (kb.familyId() != FamilyId::Kelv)
        return;
    const int t = KeyTypeOfCode(code);
    // Unless the type is fixed, the list follows the key. If it is fixed, the list stays and a key
    // of another type leaves the name box blank.
    if (keyType_ != t && !fixKeyCh_->isChecked()) {
        LoadKeyType(t);
        if (t < keyTypeList_->count()) {
            // Without the block, the row change would run KeyTypeListClick, which loads the type a
            // second time and switches the page.
            const QSignalBlocker quiet(keyTypeList_);
            keyTypeList_->setCurrentRow(t);
        }
    }
    const KeyNameList *list = KeyTypeNames(keyType_);
    const int i = list ? list->indexOfCode(code) : -1;
    keyNameCb_->setCurrentIndex(i >= 0 && i < keyNameCb_->count() ? i : -1);
    DispKeyName();
}

// Looks the code up in the list of the key's own type, not of the type on show, so the function is
// named here even when the name box is blank. It reads the current cell; a code without an entry
// clears the text.
void TEditKeyForm::DispKeyName()
{
    const TKeyCell *cell = job_->Sheet.cell(CurCol(), CurRow());
    if (!cell)
        return;
    const int code = cell->KeyCode & 0xFFFF;
    const KeyNameList *list = KeyTypeNames(KeyTypeOfCode(code));
    const int i = list ? list->indexOfCode(code) : -1;
    baseKeyName_->setText(i >= 0 ? decoded((*list)[std::size_t(i)].name) : QString());
}

void TEditKeyForm::KeyTypeListClick()
{
    const int t = keyTypeList_->currentRow();
    if (t < 0)
        return;
    ShowPage(nullptr);
    // Must come before KelvKeyListDisplay, which compares the key with keyType_ to decide whether
    // its page shows.
    LoadKeyType(t);
    keyNameGrid_->AutoSizeColumns();
    const TKeyCell *cell = job_->Sheet.cell(CurCol(), CurRow());
    // Without a cell the code counts as 0.
    const int code = cell ? cell->KeyCode & 0xFFFF : 0;
    const KeyKind kind = KindOfKeyCode(job_->Ranges, FamilyId::Kelv, code);
    // The page returns with its data only when the current key belongs to the chosen type. Type 1
    // shows the PLU page for any other key as well, with its boxes left as they were.
    if ((t == 0 && (kind == KeyKind::Clerk || kind == KeyKind::Arrangement)) || (t == 1 && kind == KeyKind::Plu))
        KelvKeyListDisplay(code);
    else if (t == 1)
        ShowPage(pluPanel_);
}

void TEditKeyForm::FixKeyChClick() { fixKeyType_ = fixKeyCh_->isChecked(); }

// ---- change handlers ----------------------------------------------------------------------

void TEditKeyForm::KeyNameCbChange()
{
    KeyboardJob &kb = *job_;
    if (kb.familyId() != FamilyId::Kelv)
        return;
    TKeyCell *cell = kb.Sheet.cell(CurCol(), CurRow());
    const KeyNameList *list = KeyTypeNames(keyType_);
    const int i = keyNameCb_->currentIndex();
    // The index comes from the box and is used on the list, so both ends are checked before the
    // cell is touched.
    if (!cell || !list || i < 0 || std::size_t(i) >= list->size())
        return;
    // Only the key code is taken from the entry. It is written first because the calls below read
    // the cell again to show its new function.
    cell->KeyCode = (*list)[std::size_t(i)].image.KeyCode;
    // The Assigned Key box names the function the key has now.
    DispKeyName();
    NameDispUpdate(CurCol(), CurRow());
    if (image_)
        image_->updateCanvas();
    ImgEdtUpdate(CurCol(), CurRow());
    kb.Modified = true;
    kb.KeysModified = true;
    // FormActivate returns at once while updating_ is set, so it is lowered here to let the next
    // activation refresh the form.
    updating_ = false;
    addMode_ = false;
    addBtn_->setChecked(false);
}

// Gives a PLU key's top the look of a newly assigned PLU on one menu level: the lines are emptied
// and set to size 6, then DefKeyData sets the default from the name. Text typed there before is
// lost; other levels are not touched.
void TEditKeyForm::ResetPluKeyTop(int code, int level, const std::string &pluName)
{
    KeyboardJob &kb = *job_;
    if (kb.familyId() == FamilyId::Classic) {
        // Classic looks up each line by code, line and level and may lack some of them; those are
        // skipped.
        for (int line = 1; line <= kKeyTopLines; ++line)
            if (TKeyImgDat1 *l = kb.ClassicImages.at(code, line, level)) {
                l->Size = 6;
                l->Text.clear();
            }
        if (kb.ClassicImages.at(code, 1, level))
            kb.DefKeyData(pluName, code, level);
        return;
    }
    TKeyImgDat *d = kb.NumToPKeyImgDat(code);
    // The other families hold the levels as groups of one image, and a key may have fewer groups
    // than there are menu levels.
    if (!d || level >= d->groups())
        return;
    for (int line = 1; line <= kKeyTopLines; ++line) {
        d->line(line, level).Size = 6;
        d->line(line, level).Text.clear();
    }
    kb.DefKeyData(pluName, *d, level);
}

// Stores the chosen PLU for the current key on the current menu level and resets its key top.
// PluNoCbChange ends here too, so both boxes have one place that writes.
void TEditKeyForm::PluNameCbChange()
{
    pluNoCb_->setCurrentIndex(pluNameCb_->currentIndex());
    ShowAssignedPlu();
    KeyboardJob &kb = *job_;
    const TKeyCell *cell = kb.Sheet.cell(CurCol(), CurRow());
    if (!cell)
        return;
    const int code = cell->KeyCode & 0xFFFF;
    // On a key that is not a PLU key the boxes move, but nothing is stored.
    if (!inRange(code, kb.Ranges.PluKeyBase, kb.Ranges.PluKeyCount))
        return;
    const int level = MenuLevel();
    RecordList *list = kb.menuList(level);
    if (!list || !list->Loaded)
        return;
    const int item = pluNoCb_->currentIndex();
    const auto *codes = listModel(pluNoCb_);
    const auto *names = listModel(pluNameCb_);
    // The code is taken from the model's bytes, not from the text on screen. Item 0 or no choice
    // stores the dashes, the mark for a key without a PLU.
    const std::string pluCode = item <= 0 || !codes ? std::string(JobListModel::kNoItem) : codes->bytes(item);
    list->put(code - kb.Ranges.PluKeyBase + 1, pluCode);
    list->Modified = true;
    std::string name = names ? names->bytes(item) : std::string();
    // Classic prints the dashes on the top of an unassigned key; the other families take whatever
    // name the model has for that item.
    if (item <= 0 && kb.familyId() == FamilyId::Classic)
        name = JobListModel::kNoItem;
    // Has to come before the canvas and the image editor are updated, since they show the key top
    // set here.
    ResetPluKeyTop(code, level, name);
    if (image_)
        image_->updateCanvas();
    ImgEdtUpdate(CurCol(), CurRow());
    kb.Modified = true;
}

// Brings the name box to the same item first, because PluNameCbChange takes its index from there.
void TEditKeyForm::PluNoCbChange()
{
    pluNameCb_->setCurrentIndex(pluNoCb_->currentIndex());
    PluNameCbChange();
}

// Stores the chosen clerk for the current key: as a plain number in the 308 values for Kelv, as a
// hex number in record 305 otherwise. Also does the work for ClerkNoCbChange.
void TEditKeyForm::ClerkNameCbChange()
{
    const int i = clerkNameCb_->currentIndex();
    clerkNoCb_->setCurrentIndex(i);
    KeyboardJob &kb = *job_;
    const TKeyCell *cell = kb.Sheet.cell(CurCol(), CurRow());
    if (!cell || i < 0)
        return;
    const int code = cell->KeyCode & 0xFFFF;
    const KeyRanges &r = kb.Ranges;
    if (!inRange(code, r.ClerkKeyBase, r.ClerkKeyCount))
        return;
    const int k = code - r.ClerkKeyBase;
    if (kb.familyId() == FamilyId::Kelv) {
        const auto &codes = orvik::jobTables().Lists.ClerkCodeList.items;
        int value = 1;
        // The first entry of the code list has no item in the box, so item 0 belongs to codes[1]
        // and item 3 to codes[4]. An item past the list or a code that is no number stores 1.
        if (std::size_t(i + 1) < codes.size()) {
            bool ok = false;
            const int v = QString::fromStdString(codes[std::size_t(i + 1)]).trimmed().toInt(&ok);
            value = ok ? v : 1;
        }
        // Grows just far enough for this key: with 2 values and k = 4 the size becomes 5, and the
        // keys skipped in between get 0.
        if (std::size_t(k) >= kb.Records.Rec308Values.size())
            kb.Records.Rec308Values.resize(std::size_t(k) + 1, 0);
        kb.Records.Rec308Values[std::size_t(k)] = value;
        // The values may have been created just now without being read from the job, so they are
        // marked as loaded along with the change.
        kb.Records.Rec308Loaded = true;
        kb.Records.Rec308Modified = true;
    } else {
        const int bytes = recordBytes(305);
        // Positions and clerk numbers both start at 1, so item 0 on the first clerk key puts
        // number 1 at position 1. The record size sets the width of the hex number.
        kb.Records.Rec305List.put(k + 1, HexNumber(i + 1, bytes < 0 ? 1 : bytes));
        kb.Records.Rec305List.Modified = true;
    }
    kb.Modified = true;
}

void TEditKeyForm::ClerkNoCbChange()
{
    clerkNameCb_->setCurrentIndex(clerkNoCb_->currentIndex());
    ClerkNameCbChange();
}

// The media twin of ClerkNameCbChange, on record 212. Kelv leaves at once, as it has no media
// assignment.
void TEditKeyForm::MediaNameCbChange()
{
    KeyboardJob &kb = *job_;
    if (kb.familyId() == FamilyId::Kelv)
        return;
    const int i = mediaNameCb_->currentIndex();
    mediaNoCb_->setCurrentIndex(i);
    const TKeyCell *cell = kb.Sheet.cell(CurCol(), CurRow());
    if (!cell || i < 0)
        return;
    const int code = cell->KeyCode & 0xFFFF;
    const KeyRanges &r = kb.Ranges;
    if (!inRange(code, r.MediaKeyBase, r.MediaKeyCount))
        return;
    const int bytes = recordBytes(212);
    // Stores item + 1: item 9 is written as number 10 in hex, in the record's width or in one byte
    // when the size is unknown.
    kb.Records.Rec212List.put(code - r.MediaKeyBase + 1, HexNumber(i + 1, bytes < 0 ? 1 : bytes));
    kb.Records.Rec212List.Modified = true;
    kb.Modified = true;
}

void TEditKeyForm::MediaNoCbChange()
{
    mediaNameCb_->setCurrentIndex(mediaNoCb_->currentIndex());
    MediaNameCbChange();
}

void TEditKeyForm::MenuCbChange()
{
    // The same key can carry another PLU and another key top on each level, so page, key image and
    // image editor are all shown again. Nothing in the job is changed.
    NameDispUpdate(CurCol(), CurRow());
    DispKeyImg();
    ImgEdtUpdate(CurCol(), CurRow());
}

void TEditKeyForm::MenuListClick()
{
    // List rows and box items are the same levels in the same order. Setting the box does not
    // raise activated, hence the direct call below.
    menuCb_->setCurrentIndex(menuList_->currentRow());
    MenuCbChange();
}

// ---- activation ---------------------------------------------------------------------------

void TEditKeyForm::FormActivate()
{
    // Nothing is refreshed before the form is open, after it is closed or in the middle of a
    // change.
    if (updating_ || closed_ || !opened_)
        return;
    KeyboardJob &kb = *job_;
    const auto &lists = orvik::jobTables().Lists;
    auto reload = [](QComboBox *cb) {
        const int index = cb->currentIndex();
        if (JobListModel *m = listModel(cb))
            m->Reload();
        // A reload can shorten the list, so the old index is kept within it: index 7 of a list now
        // 5 long becomes 4. An empty list gives -1, and a box without a choice goes to item 0 once
        // it has items.
        cb->setCurrentIndex(std::clamp(index, cb->count() > 0 ? 0 : -1, cb->count() - 1));
    };
    // The PLU list may have changed while the form was inactive, so the stored index is dropped
    // before NameDispUpdate looks codes up again.
    kb.ForgetPluIndex();
    for (QComboBox *cb : {pluNoCb_, pluNameCb_, clerkNoCb_, clerkNameCb_, mediaNoCb_, mediaNameCb_})
        reload(cb);
    ShowAssignedPlu();

    if (kb.familyId() == FamilyId::Kelv) {
        // Name i comes from item i + 1, as the first item of these lists is not a key. The loop
        // ends with the shorter of the two, and keys beyond it keep their names.
        for (std::size_t i = 0; i < kb.LookUpKeyList.size() && i + 1 < lists.LookUpPluNameList.items.size(); ++i)
            kb.LookUpKeyList[i].name = lists.LookUpPluNameList.items[i + 1];
        for (std::size_t i = 0; i < kb.CookingKeyList.size() && i + 1 < lists.CookingList.items.size(); ++i)
            kb.CookingKeyList[i].name = lists.CookingList.items[i + 1];
        std::vector<std::string> texts;
        orvik::ReadParaRecordList1322(texts);
        // Read before the box is cleared, which would lose it.
        const int level = menuCb_->currentIndex();
        // Clearing and refilling the list moves its current row; unblocked, that would run
        // MenuListClick for choices nobody made.
        const QSignalBlocker quiet(menuList_);
        menuCb_->clear();
        menuList_->clear();
        for (int m = 0; m < kb.menuLevels(); ++m) {
            // A level without a text of its own is shown by its number, counted from 1.
            const QString t = std::size_t(m) < texts.size() ? decoded(texts[std::size_t(m)]) : QString::number(m + 1);
            menuCb_->addItem(t);
            menuList_->addItem(t);
        }
        menuCb_->setCurrentIndex(std::min(level, menuCb_->count() - 1));
        menuList_->setCurrentRow(menuCb_->currentIndex());
        // Only the look-up and cooking names were renewed above, so only these types need their
        // name box filled again. LoadKeyType goes to the first name, hence the index saved around
        // it.
        if (keyType_ == 2 || keyType_ == 3) {
            const int index = keyNameCb_->currentIndex();
            LoadKeyType(keyType_);
            keyNameCb_->setCurrentIndex(std::min(index, keyNameCb_->count() - 1));
        }
    }
    ReloadFilters(true);
    // Comes last because it sets the boxes by index and needs their reloaded items.
    NameDispUpdate(CurCol(), CurRow());
}

// ---- pick-ups -------------------------------------------------------------------------------

namespace {

// Keeps the order of the box, so row n of a pick-up column is item n - 1; PickUpExecute counts on
// this when it turns a row number into an item.
QStringList itemsOf(QComboBox *cb)
{
    QStringList items;
    items.reserve(cb->count());
    for (int i = 0; i < cb->count(); ++i)
        items << cb->itemText(i);
    return items;
}

} // namespace

// Offers the PLUs in a modal list, opened on the current one. The 1 given to CreatePickup is the
// kind under which PickUpExecute takes PLUs.
void TEditKeyForm::PluPickUp()
{
    if (job_->familyId() != FamilyId::Classic)
        return;
    // The form is deleted when the method returns, whichever way the dialog was closed, so no
    // pick-ups pile up under this window.
    std::unique_ptr<orvik::TPickupForm> form(orvik::TPickupForm::CreatePickup(this, EdfFile(), ClassName(), 1));
    form->SetColumnItems(2, itemsOf(pluNoCb_), controls::taCenter);
    form->SetColumnItems(3, itemsOf(pluNameCb_), controls::taLeftJustify);
    form->SetColumnNumbers(1, controls::taCenter);
    form->SetColumnTitle(1, Text({10, 181, 3, "No"}));
    form->SetColumnTitle(2, Text({10, 181, 4, "Code"}));
    form->SetColumnTitle(3, Text({10, 181, 5, "Name"}));
    form->SetCurrentCell(pluNoCb_->currentIndex(), 3);
    form->FitLastColumn();
    form->exec();
}

void TEditKeyForm::ClerkPickUp()
{
    if (job_->familyId() != FamilyId::Classic)
        return;
    // Kind 3 means clerks on Classic; KeyNamePickUp uses the same number on Kelv, and
    // PickUpExecute tells them apart by the family.
    std::unique_ptr<orvik::TPickupForm> form(orvik::TPickupForm::CreatePickup(this, EdfFile(), ClassName(), 3));
    form->SetColumnItems(2, itemsOf(clerkNameCb_), controls::taLeftJustify);
    form->SetColumnNumbers(1, controls::taCenter);
    form->SetColumnTitle(1, Text({10, 181, 3, "No"}));
    form->SetColumnTitle(2, Text({10, 181, 5, "Name"}));
    form->SetCurrentCell(clerkNameCb_->currentIndex(), 2);
    form->FitLastColumn();
    form->exec();
}

void TEditKeyForm::MediaPickUp()
{
    if (job_->familyId() != FamilyId::Classic)
        return;
    // Kind 2 is the media branch of PickUpExecute.
    std::unique_ptr<orvik::TPickupForm> form(orvik::TPickupForm::CreatePickup(this, EdfFile(), ClassName(), 2));
    form->SetColumnItems(2, itemsOf(mediaNameCb_), controls::taLeftJustify);
    form->SetColumnNumbers(1, controls::taCenter);
    form->SetColumnTitle(1, Text({10, 181, 3, "No"}));
    form->SetColumnTitle(2, Text({10, 181, 5, "Name"}));
    form->SetCurrentCell(mediaNameCb_->currentIndex(), 2);
    form->FitLastColumn();
    form->exec();
}

void TEditKeyForm::KeyNamePickUp()
{
    if (job_->familyId() != FamilyId::Kelv)
        return;
    // Lists the names of the key type now loaded, so a row number is valid only for that type.
    std::unique_ptr<orvik::TPickupForm> form(orvik::TPickupForm::CreatePickup(this, EdfFile(), ClassName(), 3));
    form->SetColumnItems(2, itemsOf(keyNameCb_), controls::taLeftJustify);
    form->SetColumnNumbers(1, controls::taCenter);
    form->SetColumnTitle(1, Text({10, 181, 3, "No"}));
    form->SetColumnTitle(2, Text({10, 181, 5, "Name"}));
    form->SetCurrentCell(keyNameCb_->currentIndex(), 2);
    form->FitLastColumn();
    form->exec();
}

// Takes the row chosen in a pick-up, as comma text, and assigns it as if the user had chosen it in
// the box: set the index, call the change handler, close the form. Pairs of family and kind
// without a branch are ignored.
void TEditKeyForm::PickUpExecute(int kind, const QString &row)
{
    const QStringList cells = controls::SplitCommaText(row);
    // The first cell is the row number counted from 1: "5" leads to item 4. An empty row or a cell
    // that is no number counts as 1, the first item.
    auto number = [&cells] {
        bool ok = false;
        const int n = cells.isEmpty() ? 1 : cells.front().trimmed().toInt(&ok);
        return ok ? n : 1;
    };
    auto close = [] {
        // Accepting ends the exec() in the pick-up method that opened the form; without an open
        // form there is nothing to do.
        if (orvik::PickupForm)
            orvik::PickupForm->accept();
    };
    const FamilyId f = job_->familyId();
    if (f == FamilyId::Classic && kind == 1) {
        const QString code = cells.size() > 1 ? cells[1] : QString();
        // PLUs are found by the code in the second cell and not by the row number. A code the box
        // lacks only beeps, and the form stays open for another choice.
        const int i = pluNoCb_->findText(code, Qt::MatchExactly);
        if (i < 0) {
            common::ui::Beep();
            return;
        }
        pluNoCb_->setCurrentIndex(i);
        // Setting the index alone stores nothing, as activated is not raised; this call writes the
        // PLU to the job.
        PluNoCbChange();
        close();
    } else if (f == FamilyId::Classic && kind == 2) {
        mediaNoCb_->setCurrentIndex(number() - 1);
        MediaNoCbChange();
        close();
    } else if (f == FamilyId::Classic && kind == 3) {
        clerkNoCb_->setCurrentIndex(number() - 1);
        ClerkNoCbChange();
        close();
    } else if (f == FamilyId::Kelv && kind == 3) {
        keyNameCb_->setCurrentIndex(number() - 1);
        KeyNameCbChange();
        close();
    }
}

} // namespace keyboard
