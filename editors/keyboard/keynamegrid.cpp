// The keyboard editor's key name grid: the key list, the PLU, clerk, media
// and macro lists its buttons open, the assignment of the row the user moves
// to, the first-letter search and the PLU filters; and the Open and Save As
// buttons of key layout files.
// The key core comes first: its symbol lines have a member Qt's keywords hide.
#include "editors/keyboard/core/keyboardjob.h"
#include "editors/keyboard/core/keyedit.h"
#include "editors/touch/core/touchstate.h"

#include "editors/keyboard/keyform.h"

#include "app/core/corefiles.h"
#include "app/core/jobfamily.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/formtext.h"
#include "common/codepage.h"
#include "common/ui/dialogservice.h"
#include "controls/stringgridex.h"
#include "editors/frame/editorframe.h"
#include "editors/frame/gridletter.h"
#include "editors/frame/plulistrows.h"
#include "controls/gridstoremodel.h"
#include "editors/keyboard/keylistmodel.h"

#include <QApplication>
#include <QFileInfo>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace keyboard {

using common::ui::DialogService;
using editors::Text;

namespace {

QString decoded(const std::string &s) { return common::DecodeText(s); }

// Runs a rebuild of the grid with ListBuilding set: programmatic moves of the
// current row assign nothing.
class Building {
public:
    // The flag's earlier value is kept, not just cleared at the end, so these guards can nest:
    // when an inner one ends inside an outer one, listBuilding_ is still true and KeyNameGridClick
    // still returns at once.
    explicit Building(bool &flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~Building() { flag_ = was_; }

private:
    bool &flag_;
    bool was_;
};

} // namespace

// ---- controls -----------------------------------------------------------------------------

void TEditKeyForm::BuildListControls()
{
    // The buttons are made without a caption. UpdateListCaptions gives them one, because the words
    // depend on the open list and on the key family.
    auto button = [](const char *name, QWidget *parent, QLayout *layout) {
        auto *b = new QToolButton(parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        layout->addWidget(b);
        return b;
    };
    pluListBtn_ = button("PluListBtn", pluPanel_, pluPanel_->layout());
    clerkListBtn_ = button("ClerkListBtn", clerkPanel_, clerkPanel_->layout());
    mediaListBtn_ = button("MediaListBtn", mediaPanel_, mediaPanel_->layout());
    macroListBtn_ = button("MacroListBtn", arrangePanel_, arrangePanel_->layout());

    // The cast is unchecked: menuBox_ must already have a QVBoxLayout, and the five filter combos
    // must be in it, since each round button is placed by its combo's position there.
    auto *filters = static_cast<QVBoxLayout *>(menuBox_->layout());
    setBox_ = new QCheckBox(menuBox_);
    setBox_->setObjectName(QStringLiteral("SetBox"));
    filters->insertWidget(0, setBox_);
    // The round button goes in at the index its combo holds at that moment, which pushes the combo
    // down by one, so the button ends up directly above it. The index is looked up anew for each
    // button because every insertion shifts the later ones.
    auto round = [this](const char *name, QComboBox *cb) {
        auto *r = new QRadioButton(menuBox_);
        r->setObjectName(QString::fromLatin1(name));
        auto *l = static_cast<QVBoxLayout *>(menuBox_->layout());
        l->insertWidget(l->indexOf(cb), r);
        connect(r, &QRadioButton::clicked, this, &TEditKeyForm::FilterChange);
        return r;
    };
    gaRoundBtn_ = round("GARoundBtn", groupACb_);
    gbRoundBtn_ = round("GBRoundBtn", groupBCb_);
    gRoundBtn_ = round("GRoundBtn", groupCb_);
    cRoundBtn_ = round("CRoundBtn", categoryCb_);
    kRoundBtn_ = round("KRoundBtn", kpCb_);
    // Each filter's combo is read by its round button's words.
    const std::pair<QComboBox *, const char *> filterNames[] = {
        {groupACb_, "Group A"}, {groupBCb_, "Group B"}, {groupCb_, "Group"}, {categoryCb_, "Category"},
        {kpCb_, "Kitchen Printer"}};
    for (const auto &[cb, name] : filterNames)
        cb->setAccessibleName(QString::fromLatin1(name));
    gaRoundBtn_->setChecked(true);
    gRoundBtn_->setChecked(true);
    // QComboBox::activated and QCheckBox::clicked fire for the user's own actions only. Code may
    // therefore fill or set these controls without filtering again, and CloseList can uncheck
    // setBox_ without running SetBoxClick.
    for (QComboBox *cb : {groupACb_, groupBCb_, groupCb_, categoryCb_, kpCb_})
        connect(cb, &QComboBox::activated, this, [this](int) { FilterChange(); });
    connect(setBox_, &QCheckBox::clicked, this, &TEditKeyForm::SetBoxClick);
    connect(pluListBtn_, &QToolButton::clicked, this, &TEditKeyForm::PluListBtnClick);
    connect(clerkListBtn_, &QToolButton::clicked, this, &TEditKeyForm::ClerkListBtnClick);
    connect(mediaListBtn_, &QToolButton::clicked, this, &TEditKeyForm::MediaListBtnClick);
    connect(macroListBtn_, &QToolButton::clicked, this, &TEditKeyForm::MacroListBtnClick);

    // The grid is a pick list, so its cells are never edited in place. A letter typed on it goes
    // to the search in KeyNameGridKeyDown.
    keyNameGrid_->setOptions(keyNameGrid_->Options() & ~controls::goEditing);
    keyNameGrid_->OnClick = [this] { KeyNameGridClick(); };
    // The wheel scrolls the list and nothing else: the current row names the
    // key's function, so it moves only where the key's function changes.
    keyNameGrid_->OnMouseWheelDown = [this](Qt::KeyboardModifiers, QPoint, bool &handled) {
        handled = true;
        keyNameGrid_->ScrollByWheel(true);
    };
    keyNameGrid_->OnMouseWheelUp = [this](Qt::KeyboardModifiers, QPoint, bool &handled) {
        handled = true;
        keyNameGrid_->ScrollByWheel(false);
    };
    keyNameGrid_->OnKeyDown = [this](int &key, Qt::KeyboardModifiers shift) {
        if (KeyNameGridKeyDown(key, shift))
            key = 0;
    };
    // This must stay after the creation of all the filter controls, as it uses each of them
    // without a null check.
    EnableFilters();
}

// The button of the open list offers the way back, so it reads "Function Key" (for Kelv, the PLU
// button reads "HARD PLU List"), while the others name the list they would open. The captions
// follow listMode_, so this has to run after each change of it.
void TEditKeyForm::UpdateListCaptions()
{
    const bool kelv = job_->familyId() == FamilyId::Kelv;
    const QString open = Text({10, 102, 62, "Function Key"});
    pluListBtn_->setText(listMode_ == ListMode::Plu
                             ? (kelv ? Text({10, 102, 64, "HARD PLU List"}) : open)
                             : Text({10, 102, 63, "PLU List"}));
    clerkListBtn_->setText(listMode_ == ListMode::Clerk ? open : Text({10, 102, 66, "Clerk List"}));
    mediaListBtn_->setText(listMode_ == ListMode::Media ? open : Text({10, 102, 65, "Media List"}));
    macroListBtn_->setText(listMode_ == ListMode::Macro ? open : Text({10, 102, 67, "Macro List"}));
    setBox_->setText(Text({10, 145, 45, "Show PLUs with"}));
    gaRoundBtn_->setText(QStringLiteral("Group A"));
    gbRoundBtn_->setText(QStringLiteral("Group B"));
    gRoundBtn_->setText(QStringLiteral("Group"));
    cRoundBtn_->setText(QStringLiteral("Category"));
    kRoundBtn_->setText(QStringLiteral("Kitchen Printer"));
    // Kelv has the macro list where the other families have the media list. The click handlers of
    // both buttons make the same test, so the two places must change together.
    mediaListBtn_->setVisible(!kelv);
    macroListBtn_->setVisible(kelv);
}

// ---- the key list ---------------------------------------------------------------------------

void TEditKeyForm::FillKeyList()
{
    // Fills the grid with the names of the keys for the current family, one per row under a
    // heading. It ends on the first name, not on the name of the selected key: ShowKeyInList is
    // what moves to that one.
    Building building(listBuilding_);
    const KeyboardJob &kb = *job_;
    // These are pointers to names held elsewhere, so that long lists are not copied. For Classic
    // they point into the local vector below, which is filled completely before the first address
    // is taken: a push_back after that could move the strings.
    std::vector<const std::string *> names;
    QString title = Text({10, 102, 62, "Function Key"});
    std::vector<std::string> classic;
    switch (kb.familyId()) {
    case FamilyId::Classic:
        classic.reserve(kb.ClassicKeyNames.size());
        // The first four characters are the line's number, so "#101Cash" is listed as "Cash". A
        // line of four characters or fewer still gets an empty row, which keeps row r on key code
        // r - 1 until the user sorts the list.
        for (const std::string &line : kb.ClassicKeyNames)
            classic.push_back(line.size() > 4 ? line.substr(4) : std::string());
        for (const std::string &n : classic)
            names.push_back(&n);
        break;
    case FamilyId::Vesh3:
        for (const KeyNameEntry &e : kb.KeyNames)
            names.push_back(&e.name);
        break;
    case FamilyId::Kelv:
        // A key type without a name list leaves names empty, and the grid then shows its heading
        // alone. A type beyond KeyTypeList keeps the general title set above.
        if (const KeyNameList *list = KeyTypeNames(keyType_))
            for (const KeyNameEntry &e : *list)
                names.push_back(&e.name);
        if (std::size_t(keyType_) < kb.KeyTypeList.size())
            title = decoded(kb.KeyTypeList[std::size_t(keyType_)]);
        break;
    }
    controls::GridStore &store = keyNameGrid_->Store();
    keyNameGrid_->setColCount(1);
    keyNameGrid_->setRowCount(int(names.size()) + 1);
    // With no names the heading is the only row. It is then not fixed, and the focus goes to row
    // 0, since there is no row 1 to go to.
    keyNameGrid_->setFixedRows(names.empty() ? 0 : 1);
    store.SetCell(0, 0, common::EncodeText(title));
    for (std::size_t i = 0; i < names.size(); ++i)
        store.SetCell(0, int(i) + 1, *names[i]);
    keyNameGrid_->Changed();
    keyNameGrid_->FocusCell(0, names.empty() ? 0 : 1);
    keyNameGrid_->AutoSizeColumns();
}

// Shows a key's function in both places, the name combo and the list. For Classic a code past the
// end of the combo leaves the combo as it was, while the list is still searched and may end up
// with no current row.
void TEditKeyForm::showKeyFunction(int code)
{
    // The classic box's item index is the key code.
    if (job_->familyId() == FamilyId::Classic) {
        if (code < keyNameCb_->count())
            keyNameCb_->setCurrentIndex(code);
    } else {
        SetComboBox(CurCol(), CurRow());
    }
    ShowKeyInList(code);
}

// Works only while the key list is open, because the rows of a PLU, clerk, media or macro list are
// not key names. If several rows have the same name, the first one becomes current.
void TEditKeyForm::ShowKeyInList(int code)
{
    if (listMode_ != ListMode::Keys)
        return;
    const KeyboardJob &kb = *job_;
    // The list shows one type of key: the code's name is looked up there only.
    std::string name;
    if (kb.familyId() == FamilyId::Classic)
        name = kb.NumToKeyName(code);
    else if (const KeyNameList *list = kb.familyId() == FamilyId::Vesh3 ? &kb.KeyNames : KeyTypeNames(keyType_))
        name = list->nameOfCode(code);
    // The row is found by its name: a sorted list keeps its rows' names.
    int row = -1;
    const controls::GridStore &store = keyNameGrid_->Store();
    for (int r = 1; !name.empty() && r < keyNameGrid_->RowCount() && row < 0; ++r)
        if (store.Cell(0, r) == name)
            row = r;
    // Without this guard, moving to the row would count as the user's pick, and KeyNameGridClick
    // would assign the function again to the key that is only being shown.
    Building building(listBuilding_);
    if (row < 0) {
        // A code the list does not hold: no row is the key's, so none is
        // current (a click on any row then assigns that row).
        keyNameGrid_->selectionModel()->clearSelection();
        keyNameGrid_->ClearCurrentCell();
        return;
    }
    keyNameGrid_->FocusCell(0, row);
}

// ---- list buttons ---------------------------------------------------------------------------

void TEditKeyForm::OpenList(ListMode mode)
{
    // Replaces the grid's content with the chosen list. listMode_ is set before the captions and
    // filters are refreshed at the end, since both read it. ListMode::Keys fills nothing here: the
    // way back to the key list is CloseList.
    Building building(listBuilding_);
    const auto &lists = orvik::jobTables().Lists;
    listMode_ = mode;
    controls::GridStore &store = keyNameGrid_->Store();
    int firstCol = 1;
    switch (mode) {
    case ListMode::Plu: {
        // "----------" and every PLU, straight from the job's lists.
        keyNameGrid_->setColCount(2);
        editors::FillPluList(store, editors::PluListSource(lists.PluCodeList.items, lists.PluNameList.items),
                             common::EncodeText(Text({10, 145, 27, "PLU Code"})),
                             common::EncodeText(Text({10, 145, 28, "PLU Name"})));
        // FillPluList writes to the store directly and sets the number of rows there, not through
        // setRowCount, so the model is reset before the heading row is fixed.
        keyNameGrid_->Model()->Reset();
        keyNameGrid_->setFixedRows(1);
        break;
    }
    case ListMode::Clerk:
    case ListMode::Media: {
        QComboBox *numbers = mode == ListMode::Clerk ? clerkNoCb_ : mediaNoCb_;
        QComboBox *names = mode == ListMode::Clerk ? clerkNameCb_ : mediaNameCb_;
        keyNameGrid_->setColCount(2);
        // The rows are taken from the two combos, whose items match by index: item 0 of both gives
        // row 1. What is listed is therefore exactly what KeyNameGridClick can find again in the
        // names combo.
        keyNameGrid_->setRowCount(names->count() + 1);
        keyNameGrid_->setFixedRows(1);
        if (mode == ListMode::Clerk) {
            store.SetCell(0, 0, common::EncodeText(Text({10, 141, 9, "No."})));
            store.SetCell(1, 0, common::EncodeText(Text({10, 141, 10, "Clerk/Cashier Name"})));
        } else {
            store.SetCell(0, 0, common::EncodeText(Text({10, 148, 8, "No."})));
            store.SetCell(1, 0, common::EncodeText(Text({10, 148, 9, "Media Name"})));
        }
        for (int i = 0; i < names->count(); ++i) {
            store.SetCell(0, i + 1, common::EncodeText(numbers->itemText(i)));
            store.SetCell(1, i + 1, common::EncodeText(names->itemText(i)));
        }
        break;
    }
    case ListMode::Macro: {
        const auto &codes = job_->KeyTypeCodes;
        keyNameGrid_->setColCount(1);
        // There is at least one row under the heading: 5 macros make 6 rows, and none make 2. The
        // cell of that spare row is emptied first, and a click on it does nothing, as the macro
        // case skips an empty name.
        keyNameGrid_->setRowCount(int(std::max<std::size_t>(codes.size(), 1)) + 1);
        keyNameGrid_->setFixedRows(1);
        store.SetCell(0, 0, common::EncodeText(Text({10, 180, 46, "Macro List"})));
        store.SetCell(0, 1, std::string());
        for (std::size_t i = 0; i < codes.size(); ++i)
            store.SetCell(0, int(i) + 1, codes[i].second);
        firstCol = 0;
        break;
    }
    case ListMode::Keys:
        break;
    }
    keyNameGrid_->Changed();
    keyNameGrid_->FocusCell(firstCol, 1);
    keyNameGrid_->AutoSizeColumns();
    UpdateListCaptions();
    EnableFilters();
}

// Goes back to the key list. The box is unchecked before EnableFilters runs, so that the filter
// controls are switched off with it. FillKeyList sets its own guard, so the one here can end
// before it.
void TEditKeyForm::CloseList()
{
    {
        Building building(listBuilding_);
        listMode_ = ListMode::Keys;
        setBox_->setChecked(false);
        UpdateListCaptions();
        EnableFilters();
    }
    FillKeyList();
}

void TEditKeyForm::PluListBtnClick()
{
    if (listMode_ == ListMode::Plu)
        CloseList();
    else
        OpenList(ListMode::Plu);
}

void TEditKeyForm::ClerkListBtnClick()
{
    if (listMode_ == ListMode::Clerk)
        CloseList();
    else
        OpenList(ListMode::Clerk);
}

void TEditKeyForm::MediaListBtnClick()
{
    if (job_->familyId() == FamilyId::Kelv)
        return;
    if (listMode_ == ListMode::Media)
        CloseList();
    else
        OpenList(ListMode::Media);
}

void TEditKeyForm::MacroListBtnClick()
{
    if (job_->familyId() != FamilyId::Kelv)
        return;
    if (listMode_ == ListMode::Macro)
        CloseList();
    else
        OpenList(ListMode::Macro);
}

// Called with the kind of key now shown. A list stays open only if it belongs to that kind: a PLU
// list survives a move from one PLU key to another, but a move to a clerk key closes it.
void TEditKeyForm::CloseListsFor(KeyKind shown)
{
    if (listMode_ == ListMode::Keys)
        return;
    const bool keep = (shown == KeyKind::Plu && listMode_ == ListMode::Plu)
                      || (shown == KeyKind::Clerk && listMode_ == ListMode::Clerk)
                      || (shown == KeyKind::Media && listMode_ == ListMode::Media)
                      || (shown == KeyKind::Arrangement && listMode_ == ListMode::Macro);
    if (!keep)
        CloseList();
}

// ---- assignment -----------------------------------------------------------------------------

void TEditKeyForm::KeyNameGridClick()
{
    // A heading press sorts the list and so moves its current row: no pick.
    if (listBuilding_ || !opened_ || !keyNameGrid_->HasCurrentCell() || keyNameGrid_->HeadingPressed())
        return;
    KeyboardJob &kb = *job_;
    const FamilyId f = kb.familyId();
    const int row = keyNameGrid_->Row();
    if (row < 1 || row >= keyNameGrid_->RowCount())
        return;
    const controls::GridStore &store = keyNameGrid_->Store();
    // Both texts are copied out of the store, because the calls below may change the grid while
    // the texts are still needed. A list with one column has no second text.
    const std::string first(store.Cell(0, row));
    const std::string second(store.ColCount() > 1 ? store.Cell(1, row) : std::string_view());

    switch (listMode_) {
    case ListMode::Plu: {
        // Finds the combo item for the PLU code. The combos show "----------" first, and it is an
        // extra item only when the job's list does not begin with it. A PLU at index 4 is
        // therefore item 4 if the list has its own such entry, and item 5 if not. An empty or
        // unknown code leaves -1, and nothing is assigned.
        int item = -1;
        const auto &codes = orvik::jobTables().Lists.PluCodeList.items;
        const bool own = !codes.empty() && codes.front() == JobListModel::kNoItem;
        if (first == JobListModel::kNoItem) {
            item = 0;
        } else if (!first.empty()) {
            const int i = kb.PluIndexOf(first);
            item = i < 0 ? -1 : i + (own ? 0 : 1);
        }
        if (item < 0 || item >= pluNoCb_->count())
            return;
        // The number and name combos are set to the same item before PluNameCbChange is called, so
        // the handler finds them in agreement.
        pluNoCb_->setCurrentIndex(item);
        pluNameCb_->setCurrentIndex(item);
        PluNameCbChange();
        if (f == FamilyId::Kelv)
            DispKeyName();
        return;
    }
    case ListMode::Clerk:
    case ListMode::Media: {
        QComboBox *names = listMode_ == ListMode::Clerk ? clerkNameCb_ : mediaNameCb_;
        // The pick is looked up by its name and not by its row number, because a press on a
        // heading can sort the rows out of the combo's order.
        const int i = second.empty() ? -1 : names->findText(decoded(second), Qt::MatchExactly);
        if (i < 0)
            return;
        names->setCurrentIndex(i);
        if (listMode_ == ListMode::Clerk) {
            ClerkNameCbChange();
            if (f == FamilyId::Kelv)
                DispKeyName();
        } else {
            MediaNameCbChange();
        }
        return;
    }
    case ListMode::Macro: {
        // A macro is only ever added to an arrangement, so outside add mode a pick changes no key
        // and just refreshes the name shown.
        for (const auto &[code, name] : kb.KeyTypeCodes)
            if (!first.empty() && name == first) {
                if (addMode_)
                    AddArrang(code);
                break;
            }
        DispKeyName();
        return;
    }
    case ListMode::Keys:
        break;
    }

    // The key list: the row's name, looked up in the list the grid shows.
    // A click that cannot assign a key beeps.
    if (first.empty()) {
        common::ui::Beep();
        return;
    }
    int code = -1;
    int index = -1;
    if (f == FamilyId::Classic) {
        // One "#101" line per key code from 0: the line's place is its code.
        for (std::size_t i = 0; i < kb.ClassicKeyNames.size(); ++i) {
            const std::string &line = kb.ClassicKeyNames[i];
            if ((line.size() > 4 ? line.substr(4) : std::string()) == first) {
                code = int(i);
                index = int(i);
                break;
            }
        }
    } else {
        // In these families the code and the place in the list are two different numbers: the
        // entry carries the code that goes into the key, and its place selects the combo item.
        const KeyNameList *list = f == FamilyId::Vesh3 ? &kb.KeyNames : KeyTypeNames(keyType_);
        if (list)
            for (std::size_t i = 0; i < list->size(); ++i)
                if ((*list)[i].name == first) {
                    code = (*list)[i].image.KeyCode;
                    index = int(i);
                    break;
                }
    }
    if (code < 0) {
        common::ui::Beep();
        return;
    }
    // In add mode the picked code goes into the arrangement and the selected key keeps its
    // function. Add mode is left on here, so several keys can be picked in a row. Kelv does not
    // take this way: its pick from the key list is assigned to the key below and ends add mode.
    if (addMode_ && f != FamilyId::Kelv) {
        AddArrang(code);
        return;
    }
    TKeyCell *cell = kb.Sheet.cell(CurCol(), CurRow());
    // The selected position can lie off the sheet or on a part that is no key. Neither can hold a
    // function, so the job stays unchanged.
    if (!cell || cell->Shape == ksOutside) {
        common::ui::Beep();
        return;
    }
    // This flag is a plain bool without a guard object, so a return added before it is cleared
    // would leave it set for good.
    updating_ = true;
    if (index < keyNameCb_->count())
        keyNameCb_->setCurrentIndex(index);
    // The cell gets its code before the calls that follow, so that the name display, the canvas
    // and the key's editing image are all refreshed from the new function.
    cell->KeyCode = code;
    NameDispUpdate(CurCol(), CurRow());
    // The key-image window may not be there. The assignment is then made all the same, without a
    // repaint.
    if (image_)
        image_->updateCanvas();
    ImgEdtUpdate(CurCol(), CurRow());
    if (f == FamilyId::Kelv)
        DispKeyName();
    kb.Modified = true;
    kb.KeysModified = true;
    updating_ = false;
    addMode_ = false;
    addBtn_->setChecked(false);
}

// First-letter search. Qt's codes for printable keys are their ASCII values, with letters as
// capitals: A is 0x41. Arrow, page and function keys lie far above 0x7E, so they return false and
// keep their usual work in the grid, as do Space (0x20) and any key with a modifier.
bool TEditKeyForm::KeyNameGridKeyDown(int key, Qt::KeyboardModifiers shift)
{
    if (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (key < 0x21 || key > 0x7E)
        return false;
    const int found = editors::LetterSearchRow(*keyNameGrid_, key, 1);
    // Row 0 is the heading and is not accepted as a hit. The move is not guarded by Building, so
    // it counts as the user's own. A letter that finds nothing is still reported as handled.
    if (found > 0)
        keyNameGrid_->FocusCell(keyNameGrid_->Col(), found);
    return true;
}

// ---- PLU filters ----------------------------------------------------------------------------

void TEditKeyForm::EnableFilters()
{
    // Works out the state of all filter controls from the family, the open list and the box. The
    // family decides which round buttons are visible. They can be used only over the PLU list with
    // the box checked, and then only the combo of the checked button is enabled.
    const bool kelv = job_->familyId() == FamilyId::Kelv;
    const bool plu = listMode_ == ListMode::Plu;
    setBox_->setEnabled(plu);
    const bool on = plu && setBox_->isChecked();
    for (QRadioButton *r : {gaRoundBtn_, gbRoundBtn_})
        r->setVisible(!kelv);
    for (QRadioButton *r : {gRoundBtn_, cRoundBtn_, kRoundBtn_})
        r->setVisible(kelv);
    for (QRadioButton *r : {gaRoundBtn_, gbRoundBtn_, gRoundBtn_, cRoundBtn_, kRoundBtn_})
        r->setEnabled(on);
    groupACb_->setEnabled(on && gaRoundBtn_->isChecked());
    groupBCb_->setEnabled(on && gbRoundBtn_->isChecked());
    groupCb_->setEnabled(on && gRoundBtn_->isChecked());
    categoryCb_->setEnabled(on && cRoundBtn_->isChecked());
    kpCb_->setEnabled(on && kRoundBtn_->isChecked());
}

void TEditKeyForm::SetBoxClick()
{
    EnableFilters();
    if (setBox_->isChecked()) {
        ApplyFilter();
        return;
    }
    // Unchecking the box ends the filter in two ways: Classic leaves the PLU list and returns to
    // its key names, while the other families stay in it and see every PLU again.
    if (job_->familyId() == FamilyId::Classic)
        CloseList();
    else
        OpenList(ListMode::Plu);
}

void TEditKeyForm::FilterChange()
{
    EnableFilters();
    if (listMode_ == ListMode::Plu && setBox_->isChecked())
        ApplyFilter();
}

void TEditKeyForm::ApplyFilter()
{
    using touch::PluFilterKind;
    // Lists only the PLUs that pass the chosen filter. listMode_ stays at Plu, and the code is
    // still in the first column, so a click on a filtered row is assigned just as in the full
    // list.
    Building building(listBuilding_);
    const KeyboardRecords &r = job_->Records;
    const std::vector<std::string> *values = nullptr;
    QComboBox *cb = nullptr;
    PluFilterKind kind = PluFilterKind::Group;
    bool hasUnlinked = true;
    if (job_->familyId() == FamilyId::Kelv) {
        if (kRoundBtn_->isChecked()) {
            values = &r.PluKpList, cb = kpCb_, kind = PluFilterKind::KitchenPrinter;
        } else if (cRoundBtn_->isChecked()) {
            values = &r.PluCategoryList, cb = categoryCb_, kind = PluFilterKind::Category;
            // The category combo has no "No Linked To ..." entry, so its last item is an ordinary
            // category and must not be turned into 0.
            hasUnlinked = false;
        } else {
            values = &r.PluGroupList, cb = groupCb_;
        }
    } else if (gbRoundBtn_->isChecked()) {
        values = &r.PluGroupBList, cb = groupBCb_;
    } else {
        values = &r.PluGroupAList, cb = groupACb_;
    }
    // Item v is group, category or kitchen printer v; "No Linked To ..." (the
    // last item) is 0; the kitchen printers' "----------" (item 0) lists every
    // PLU. The match itself is the rule every editor's PLU filter follows.
    const int v = cb->currentIndex();
    // With 10 kitchen printer items, item 3 looks for 3, item 9 (the last) looks for 0, and item 0
    // lists everything. The test v > 0 matters for an empty combo, where currentIndex() and
    // count() - 1 are both -1 and would otherwise pass for the last item.
    const bool unlinked = hasUnlinked && v == cb->count() - 1 && v > 0;
    const bool every = kind == PluFilterKind::KitchenPrinter && v == 0;
    const int target = unlinked ? 0 : v;
    const auto &lists = orvik::jobTables().Lists;
    keyNameGrid_->setColCount(2);
    editors::FillFilteredPluList(
        keyNameGrid_->Store(), editors::PluListSource(lists.PluCodeList.items, lists.PluNameList.items),
        common::EncodeText(Text({10, 149, 40, "PLU Code"})), common::EncodeText(Text({10, 149, 41, "PLU Name"})),
        *values, [&](std::string_view value) { return every || touch::PluFilterMatches(kind, value, target); });
    keyNameGrid_->Model()->Reset();
    keyNameGrid_->setFixedRows(1);
    keyNameGrid_->Changed();
    keyNameGrid_->FocusCell(1, 1);
    if (job_->familyId() != FamilyId::Classic)
        keyNameGrid_->AutoSizeColumns();
}

// ---- Open and Save As -----------------------------------------------------------------------

void TEditKeyForm::OpnBtnClick()
{
    // The kind of keyboard decides which layout files are offered, *.KLS for stroke and *.KLF for
    // flat. SavBtnClick makes the same choice.
    const bool stroke = job_->stroke();
    const QString filter = stroke ? Text({10, 102, 55, "Stroke Key Layout(*.KLS)|*.KLS"})
                                  : Text({10, 102, 54, "Flat Key Layout(*.KLF)|*.KLF"});
    const QString start = QString::fromStdString(orvik::jobState().JobDialogFolder("OpenDialog", "Edit_Key"));
    const QString file = DialogService::openFileName(this, QString(), start, DialogService::dialogFilter(filter));
    if (file.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const LayoutReadResult result = job_->OpenKeyLytFileWhole(orvik::corefiles::bytesPath(file));
    // The wait cursor is taken off before either outcome is handled, so the error message does not
    // appear under it.
    QApplication::restoreOverrideCursor();
    if (!result.stored) {
        DialogService::error(this, QApplication::applicationName(),
                             Text({10, 901, 103, "This key layout file is Error."}));
    } else {
        // The file's settings are applied on top of the present state of the boxes, and the boxes
        // are set before the image and the key's editor are drawn again. A rejected file skips all
        // this and does not mark the job as modified.
        SetBoxes(result.applied(Boxes()));
        DispKeyImg();
        ImgEdtUpdate(CurCol(), CurRow());
        job_->Modified = true;
        job_->KeysModified = true;
    }
    // The folder is remembered even when the file was rejected, so the next Open starts there.
    // SavBtnClick remembers its folder only after a successful save.
    orvik::jobState().StoreDialogFolder("OpenDialog", "Edit_Key", file.toStdString());
}

void TEditKeyForm::SavBtnClick()
{
    const bool stroke = job_->stroke();
    const QString filter = stroke ? Text({10, 102, 55, "Stroke Key Layout(*.KLS)|*.KLS"})
                                  : Text({10, 102, 54, "Flat Key Layout(*.KLF)|*.KLF"});
    const QString start = QString::fromStdString(orvik::jobState().JobDialogFolder("SaveDialog", "Edit_Key"));
    QString file = DialogService::saveFileName(this, QString(), start, DialogService::dialogFilter(filter));
    if (file.isEmpty())
        return;
    // An extension is added only if the name has none: "lunch" gets the one for its kind of
    // keyboard, while "lunch.old" is kept, since "old" already counts as a suffix.
    if (QFileInfo(file).suffix().isEmpty())
        file += QLatin1String(orvik::SideFileExt(orvik::JobFileRole::KeyLayout, stroke ? 1 : 0));
    std::string error;
    // The boxes' state is saved along with the keys. The job's Modified flags are not touched,
    // because a layout file is a separate copy and writing it does not save the job.
    if (!job_->SavKeyLytFile(orvik::corefiles::bytesPath(file), Boxes(), Host().ModelCode(), &error)) {
        DialogService::error(this, QApplication::applicationName(), QString::fromLocal8Bit(error.c_str()));
        return;
    }
    orvik::jobState().StoreDialogFolder("SaveDialog", "Edit_Key", file.toStdString());
}

} // namespace keyboard
