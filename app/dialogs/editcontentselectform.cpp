/*
 * Lets the user split the record kinds of a job between a network list and a per-register list,
 * and choose the EDF to start from. The constructor puts the kinds into the network list;
 * SetPerEcrContents moves those already kept per register, and the buttons, double clicks and keys
 * move selected ones through moveSelected. Each item carries its code text under kCodeRole, and
 * the move rules and the result work from that, not from the caption. File New and Use EDF both
 * set Command and SourceEdf, let OkClose collect the codes into Result, and then accept the
 * dialog.
 */
#include "app/dialogs/editcontentselectform.h"

#include "app/core/edffile.h"
#include "app/core/jobstate.h"
#include "app/helpsystem.h"
#include "common/texttable.h"
#include "common/ui/dialogservice.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace orvik {

namespace {

// An empty entry in the text table gives way to the English fallback, which is read as Latin-1 and
// so must stay within that character set.
QString text177(int item, const char *fallback)
{
    const QString t = common::FormText(10, 177, item);
    return t.isEmpty() ? QString::fromLatin1(fallback) : t;
}

// The code text is held apart from the caption, so a translated caption does not affect the codes.
constexpr int kCodeRole = Qt::UserRole + 1;

// The lists sort themselves by caption, so a moved item takes its sorted place and row numbers do
// not stay fixed across an insert.
QListWidget *makeList(QWidget *parent, const char *name)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setSortingEnabled(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

QPushButton *makeButton(QWidget *parent, const char *name)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Moves the selected items of one list to the other, from the last to the first;
// refuse returns true for an item that stays.
void moveSelected(QListWidget *from, QListWidget *to, const std::function<bool(QListWidgetItem *)> &refuse)
{
    // Counting down keeps the rows still to be visited in place: taking row 5 shifts only row 6
    // and those after it.
    for (int row = from->count() - 1; row >= 0; --row) {
        QListWidgetItem *item = from->item(row);
        if (!item->isSelected() || (refuse && refuse(item)))
            continue;
        // takeItem releases the item from its list and addItem hands it to the other, so the same
        // item, with its code data, moves without a copy.
        to->addItem(from->takeItem(row));
    }
}

} // namespace

// Compares the whole text exactly: "0401" matches, but a text of several codes joined by commas
// does not, so callers must split such a text or handle it first.
bool TEditContentSelectFrom::NetworkOnlyCode(const QString &codeText)
{
    static const QStringList kCodes = {
        QStringLiteral("0401"), QStringLiteral("0405"), QStringLiteral("0417"), QStringLiteral("8001"), QStringLiteral("8002"),
        QStringLiteral("8003"), QStringLiteral("5001"), QStringLiteral("7001"), QStringLiteral("7002"), QStringLiteral("7003"),
        QStringLiteral("9001"), QStringLiteral("9010"), QStringLiteral("8010"), QStringLiteral("0414"), QStringLiteral("0415"),
        QStringLiteral("7004"), QStringLiteral("0101"), QStringLiteral("0708"), QStringLiteral("6501")};
    return kCodes.contains(codeText);
}

TEditContentSelectFrom::TEditContentSelectFrom(const QStringList &captions, const QStringList &codes, QWidget *parent)
    : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("EditContentSelectFrom"));
    setSizeGripEnabled(true);
    auto *grid = new QGridLayout(this);
    NoticeLbl = new QLabel(this);
    NoticeLbl->setObjectName(QStringLiteral("NoticeLbl"));
    NoticeLbl->setWordWrap(true);
    // Plain text, so that angle brackets in a notice are shown as they are and not read as markup.
    NoticeLbl->setTextFormat(Qt::PlainText);
    NoticeLbl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    NoticeLbl->hide();
    PerPoSPnl = new QLabel(this);
    PerPoSPnl->setObjectName(QStringLiteral("PerPoSPnl"));
    PerECRPnl = new QLabel(this);
    PerECRPnl->setObjectName(QStringLiteral("PerECRPnl"));
    NetList = makeList(this, "NetList");
    EcrList = makeList(this, "EcrList");
    // Each caption names its list to a screen reader.
    PerPoSPnl->setBuddy(NetList);
    PerECRPnl->setBuddy(EcrList);
    MoveBtn = makeButton(this, "MoveBtn");
    RemoveBtn = makeButton(this, "RemoveBtn");
    NewBtn = makeButton(this, "NewBtn");
    OpenBtn = makeButton(this, "OpenBtn");
    CanBtn = makeButton(this, "CanBtn");
    HlpBtn = makeButton(this, "HlpBtn");
    auto *middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(MoveBtn);
    middle->addWidget(RemoveBtn);
    middle->addStretch();
    grid->addWidget(NoticeLbl, 0, 0, 1, 3);
    grid->addWidget(PerPoSPnl, 1, 0);
    grid->addWidget(PerECRPnl, 1, 2);
    grid->addWidget(NetList, 2, 0);
    grid->addLayout(middle, 2, 1);
    grid->addWidget(EcrList, 2, 2);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    for (QPushButton *b : {NewBtn, OpenBtn, CanBtn, HlpBtn})
        bottom->addWidget(b);
    grid->addLayout(bottom, 3, 0, 1, 3);
    setFont(QApplication::font());

    // Stops at the shorter of the two lists: with five captions and four codes, the fifth caption
    // makes no item.
    for (int i = 0; i < captions.size() && i < codes.size(); ++i) {
        auto *item = new QListWidgetItem(captions[i]);
        item->setData(kCodeRole, codes[i]);
        NetList->addItem(item);
    }
    // The captions must be set and the list filled before fitWidth, which measures both the item
    // texts and the layout around them.
    SetCaption();
    fitWidth();
    for (QListWidget *list : {NetList, EcrList})
        list->installEventFilter(this);
    connect(MoveBtn, &QPushButton::clicked, this, &TEditContentSelectFrom::NetListDblClick);
    connect(RemoveBtn, &QPushButton::clicked, this, &TEditContentSelectFrom::EcrListDblClick);
    // The slots take no item: a double click moves whatever is selected, just as the buttons do.
    connect(NetList, &QListWidget::itemDoubleClicked, this, &TEditContentSelectFrom::NetListDblClick);
    connect(EcrList, &QListWidget::itemDoubleClicked, this, &TEditContentSelectFrom::EcrListDblClick);
    connect(NewBtn, &QPushButton::clicked, this, &TEditContentSelectFrom::NewBtnClick);
    connect(OpenBtn, &QPushButton::clicked, this, &TEditContentSelectFrom::OpenBtnClick);
    connect(CanBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HlpBtn, &QPushButton::clicked, this, &TEditContentSelectFrom::HlpBtnClick);
}

void TEditContentSelectFrom::fitWidth()
{
    // Either list may come to hold any kind, so both take the longest caption
    // whole, with room for the upright scroll bar; the dialog is never
    // narrower than its usual 616 pixels nor wider than the screen, where the
    // lists share what is left.
    QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // With no screen to ask, an area of 1024 x 768 is assumed.
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QFontMetrics fm(NetList->font());
    int widest = 0;
    // This runs from the constructor, while NetList still holds all the kinds, so measuring it
    // alone serves both lists.
    for (int row = 0; row < NetList->count(); ++row)
        widest = std::max(widest, fm.horizontalAdvance(NetList->item(row)->text()));
    // The style's text margin plus one pixel, on both sides of the text: a style margin of 2 gives
    // 2 * (2 + 1) = 6.
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, NetList) + 1);
    int list = widest + margin + 2 * NetList->frameWidth()
        + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, NetList) + 2;
    // The old minimum widths are cleared and the layout renewed, so that rest below is the width
    // taken by what surrounds the lists and is not swollen by an earlier minimum.
    for (QListWidget *l : {NetList, EcrList})
        l->setMinimumWidth(0);
    layout()->activate();
    const int rest = std::max(0, layout()->sizeHint().width() - NetList->sizeHint().width() - EcrList->sizeHint().width());
    const int frame = 16;  // the window frame the screen must also hold
    // On a screen 1024 wide with a rest of 140, each list gets at most (1024 - 16 - 140) / 2 = 434
    // pixels, even if its longest caption needs 600.
    list = std::min(list, (avail.width() - frame - rest) / 2);
    for (QListWidget *l : {NetList, EcrList})
        l->setMinimumWidth(list);
    layout()->activate();
    // The screen limit is applied last and so wins over the 616. With 1024 available, a layout
    // minimum of 500 gives 616, one of 700 gives 700 and one of 1200 gives 1008.
    const int width = std::min(std::max(616, layout()->minimumSize().width()), avail.width() - frame);
    setFixedWidth(width);
    // The width is fixed by now, so the size grip changes only the height.
    resize(width, std::min(420, avail.height() - 40));
    // Uses the size just set, so it has to follow the resize.
    move(avail.center() - rect().center());
}

void TEditContentSelectFrom::SetCaption()
{
    // F1 anywhere in the dialog shows its page, as Help does.
    SetHelpContext(this, kHelpContext);
    setWindowTitle(text177(1, "Select Edit Contents"));
    PerPoSPnl->setText(text177(2, "Per PoS Network Edit Contents:"));
    PerECRPnl->setText(text177(3, "Per ECR Edit Contents:"));
    // A screen reader reads each list by its caption (a list view takes no
    // name from a label).
    for (auto [list, caption] : {std::pair{NetList, PerPoSPnl}, std::pair{EcrList, PerECRPnl}}) {
        // The mnemonic mark and the trailing colons and blanks are taken off, so "Per ECR Edit
        // Contents:" is read out as "Per ECR Edit Contents".
        QString name = caption->text();
        name.remove(QLatin1Char('&'));
        while (name.endsWith(QLatin1Char(':')) || name.endsWith(QLatin1Char(' ')))
            name.chop(1);
        list->setAccessibleName(name);
    }
    MoveBtn->setText(text177(4, "&Move ->"));
    RemoveBtn->setText(text177(5, "<- &Remove"));
    NewBtn->setText(text177(6, "&File New"));
    NewBtn->setToolTip(text177(7, "EDF is made from auto preset EDF in [InitData]."));
    OpenBtn->setText(text177(8, "&Use EDF"));
    OpenBtn->setToolTip(text177(9, "EDF is made from specified EDF."));
    const QString help = common::FormText(0, 1, 11);
    HlpBtn->setText(help.isEmpty() ? QStringLiteral("Help") : help);
    const QString cancel = common::FormText(0, 1, 2);
    CanBtn->setText(cancel.isEmpty() ? QStringLiteral("&Cancel") : cancel);
}

// A refused kind stays in the network list with a message of its own, while the other selected
// kinds still move.
void TEditContentSelectFrom::NetListDblClick()
{
    moveSelected(NetList, EcrList, [this](QListWidgetItem *item) {
        // A text with a comma returns before NetworkOnlyCode is asked, so only a kind with a
        // single code can be refused here.
        const QString code = item->data(kCodeRole).toString();
        if (code.contains(QLatin1Char(',')) || !NetworkOnlyCode(code))
            return false;
        common::ui::DialogService::error(this, windowTitle(),
                                         text177(14, "\"") + item->text() + text177(15, "\" is only for PoS network edit only."));
        return true;
    });
}

// No refusal in this direction: each kind may be kept once for the network.
void TEditContentSelectFrom::EcrListDblClick() { moveSelected(EcrList, NetList, nullptr); }

// Fills Result but does not close the dialog; the two callers accept it themselves afterwards.
void TEditContentSelectFrom::OkClose()
{
    QStringList codes;
    for (int row = 0; row < EcrList->count(); ++row)
        codes << EcrList->item(row)->data(kCodeRole).toString();
    Result.clear();
    // Joining and splitting again breaks kinds with several codes into single ones: items "A" and
    // "B,C" give A, B and C. Empty parts are skipped, so an empty register list gives an empty
    // Result.
    for (const QString &code : codes.join(QLatin1Char(',')).split(QLatin1Char(','), Qt::SkipEmptyParts))
        Result.push_back(code.trimmed().toStdString());
}

void TEditContentSelectFrom::SetNotice(const QString &text)
{
    notice_ = text;
    showNotice();
}

// Builds the label from two separate sources, the caller's notice and the codes not offered, one
// under the other. Both are kept in members, so a change to one does not lose the other.
void TEditContentSelectFrom::showNotice()
{
    QStringList parts;
    if (!notice_.isEmpty())
        parts << notice_;
    if (!unoffered_.isEmpty())
        parts << text177(24, "The site file keeps %1 per ECR, which this list does not offer: "
                             "File New and Use EDF no longer keep it per ECR.")
                     .arg(unoffered_.join(QStringLiteral(", ")));
    const QString text = parts.join(QLatin1Char('\n'));
    NoticeLbl->setText(text);
    NoticeLbl->setVisible(!text.isEmpty());
    NoticeLbl->setAccessibleName(text);
}

// Expects the kinds to be in NetList still, as the constructor leaves them: a code whose kind
// already sits in EcrList would be counted as not offered.
void TEditContentSelectFrom::SetPerEcrContents(const std::vector<std::string> &codes)
{
    std::vector<std::string> placed;
    // In the order of the kinds.
    for (int row = 0; row < NetList->count();) {
        // A kind with companion records is named by its own code, the first.
        const QString code = NetList->item(row)->data(kCodeRole).toString().section(QLatin1Char(','), 0, 0).trimmed();
        // A network-only kind stays where it is even if codes names it, and its code then appears
        // in the notice.
        if (!NetworkOnlyCode(code) && std::find(codes.begin(), codes.end(), code.toStdString()) != codes.end()) {
            // row is not advanced here: once row 2 is taken, the next item becomes row 2, and
            // stepping on would skip it.
            EcrList->addItem(NetList->takeItem(row));
            placed.push_back(code.toStdString());
        } else {
            ++row;
        }
    }
    // A kind the site file keeps per register that the list does not offer (a
    // damaged or hand-made file, another model's kind) is named, not dropped unseen.
    unoffered_.clear();
    // A code given twice is named once in the notice.
    for (const std::string &code : codes)
        if (std::find(placed.begin(), placed.end(), code) == placed.end()
            && !unoffered_.contains(QString::fromStdString(code)))
            unoffered_ << QString::fromStdString(code);
    showNotice();
}

void TEditContentSelectFrom::NewBtnClick()
{
    // Command is the button's caption without its mnemonic mark: "&File New" becomes "File New".
    Command = NewBtn->text().remove(QLatin1Char('&'));
    // InitDataFile may be unset; SourceEdf is then empty and the dialog is accepted all the same.
    SourceEdf = InitDataFile ? QFile::encodeName(InitDataFile()).toStdString() : std::string();
    OkClose();
    accept();
}

void TEditContentSelectFrom::OpenBtnClick()
{
    JobState &st = jobState();
    const QString start = QFile::decodeName(QByteArray::fromStdString(st.DialogFolder("OpenDialog", "Edit_Contents_Sel", SiteFolder)));
    const QString name = common::ui::DialogService::openFileName(this, QString(), start,
                                                                 QStringLiteral("ECR Data File(*.EDF)|*.edf"));
    if (name.isEmpty() || !QFile::exists(name))
        return;
    // The network's registers take only an EDF of their own model: another
    // model's records would be sent under this one's layout.
    int model = 0;
    // Checked only when ModelCode is above 0. The status must be 0 before the model is compared:
    // with ModelCode 5, a file of model 7 or one with another status is refused, and the dialog
    // stays open with its result fields unchanged.
    if (ModelCode > 0 && (ReadEDFStatus(model, QFile::encodeName(name).toStdString()) != 0 || model != ModelCode)) {
        common::ui::DialogService::error(this, windowTitle(),
                                         text177(22, "\"%1\" is not an EDF of this network's model. Choose an EDF of "
                                                     "the same model, or New.")
                                             .arg(QFileInfo(name).fileName()));
        return;
    }
    SourceEdf = QFile::encodeName(name).toStdString();
    Command = OpenBtn->text().remove(QLatin1Char('&'));
    OkClose();
    // Uses the same two names that DialogFolder reads above, and comes after the checks, so a
    // cancelled or refused choice leaves the remembered folder alone.
    st.StoreDialogFolder("OpenDialog", "Edit_Contents_Sel", SourceEdf);
    accept();
}

void TEditContentSelectFrom::HlpBtnClick() { ShowHelpContext(kHelpContext); }

// Installed on both lists by the constructor, so it sees their keys before they do.
bool TEditContentSelectFrom::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            if (watched == NetList)
                NetListDblClick();
            else if (watched == EcrList)
                EcrListDblClick();
            else
                return QDialog::eventFilter(watched, event);
            // Ends the key here. Otherwise Space could change the list's selection, and Return
            // could go on to the dialog and press its default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace orvik
