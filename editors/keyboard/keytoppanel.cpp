// The keyboard editor's key-top image panel: the seven line boxes with their
// sizes, font, background and alignment buttons, the line selection, the
// preview of the current key, the colour grid and the double-width button.
// The key core comes first: its symbol lines have a member Qt's keywords hide.
#include "editors/keyboard/core/keyboardjob.h"
#include "editors/keyboard/core/keyedit.h"

#include "editors/keyboard/keyform.h"

#include "app/core/jobstate.h"
#include "common/codepage.h"
#include "common/textselection.h"
#include "common/ui/dialogservice.h"
#include "controls/ecrnameedit.h"
#include "controls/numberspinbox.h"
#include "controls/strcolgrid.h"
#include "editors/frame/editorframe.h"
#include "editors/keyboard/keysheetpainter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace keyboard {

using common::ui::DialogService;
using editors::Text;

namespace {

// Side in pixels of the square preview, used both for the label's fixed size and for the image
// PreviewImage draws into it, so the two stay equal.
constexpr int kPreviewSize = 125;
// Pixels of vertical mouse travel that count as one line when LineEvent turns a drag over the line
// boxes into a line number.
constexpr int kLinePitch = 23;

// The lowest byte is red and the third byte blue: 0xFF8000 gives red 0, green 128, blue 255.
// Key-top lines keep their colours in this order, so a stored value goes through here before it
// reaches a QColor.
QColor fromBgr(std::uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
// The reverse of fromBgr; the alpha of the colour is dropped, so a colour passed through both
// functions comes back opaque.
std::uint32_t toBgr(const QColor &c) { return std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16; }

// Packs the four font attributes a key-top line stores into one byte; weight finer than bold or
// not bold is lost.
std::uint8_t styleOf(const QFont &f)
{
    return std::uint8_t((f.bold() ? fsBold : 0) | (f.italic() ? fsItalic : 0) | (f.underline() ? fsUnderline : 0)
                        | (f.strikeOut() ? fsStrikeOut : 0));
}

// The sixteen colours of the colour grid.
const QColor kGridColours[16] = {
    QColor(0, 0, 0),       QColor(128, 0, 0),   QColor(0, 128, 0),   QColor(128, 128, 0),
    QColor(0, 0, 128),     QColor(128, 0, 128), QColor(0, 128, 128), QColor(128, 128, 128),
    QColor(192, 192, 192), QColor(255, 0, 0),   QColor(0, 255, 0),   QColor(255, 255, 0),
    QColor(0, 0, 255),     QColor(255, 0, 255), QColor(0, 255, 255), QColor(255, 255, 255),
};

// Left click chooses the text colour, right click the background colour.
class KeyColorGrid : public QWidget {
public:
    // Called after a left or right click, with both colours and not just the one that was clicked.
    std::function<void(const QColor &, const QColor &)> changed;
    // The two current choices. They are compared with the grid's entries by value when painting,
    // so each must be one of kGridColours for its mark to appear.
    QColor fore = kGridColours[0];
    QColor back = kGridColours[15];

    explicit KeyColorGrid(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("ColorGrid"));
        // The extra pixel makes room for the outlines: drawRect with a one-pixel pen draws the
        // right and bottom edges just outside the rectangle, so four cells of 16 need 65 pixels.
        setFixedSize(4 * kCell + 1, 4 * kCell + 1);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        for (int i = 0; i < 16; ++i) {
            const QRect r((i % 4) * kCell, (i / 4) * kCell, kCell, kCell);
            p.fillRect(r, kGridColours[i]);
            p.setPen(Qt::black);
            p.drawRect(r);
            if (kGridColours[i] == fore || kGridColours[i] == back) {
                // The mark and its letters take white on a dark cell and black on a light one, so
                // they stay readable on all sixteen colours.
                p.setPen(kGridColours[i].lightness() < 128 ? Qt::white : Qt::black);
                p.drawText(r, Qt::AlignCenter,
                           kGridColours[i] == fore && kGridColours[i] == back ? QStringLiteral("FB")
                           : kGridColours[i] == fore                          ? QStringLiteral("FG")
                                                                              : QStringLiteral("BG"));
            }
        }
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        // Row times four plus column: a click at x 20, y 37 is column 1 of row 2, so index 9, pure
        // red. A click on the bottom outline pixel, y 64, gives 16 or more and is refused below.
        const int i = (e->position().toPoint().y() / kCell) * 4 + e->position().toPoint().x() / kCell;
        if (i < 0 || i >= 16)
            return;
        if (e->button() == Qt::LeftButton)
            fore = kGridColours[i];
        else if (e->button() == Qt::RightButton)
            back = kGridColours[i];
        else
            return;
        // Reached just for the left and right buttons; another button has returned above, with no
        // repaint and no call to changed.
        update();
        if (changed)
            changed(fore, back);
    }

private:
    static constexpr int kCell = 16;
};

} // namespace

// ---- building -----------------------------------------------------------------------------

void TEditKeyForm::BuildKeyTopPanel(QVBoxLayout *layout)
{
    // imagePanel_ must exist before this call, because it becomes the parent of the controls made
    // here. Layouts carry no parent at first and get one when they are added to the layout passed
    // in.
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(0);
    imgTextLb_ = new QLabel(imagePanel_);
    imgTextLb_->setObjectName(QStringLiteral("ImgTextLb"));
    imgSizeLb_ = new QLabel(imagePanel_);
    imgSizeLb_->setObjectName(QStringLiteral("ImgSizeLb"));
    grid->addWidget(imgTextLb_, 0, 0);
    grid->addWidget(imgSizeLb_, 0, 1);
    for (int k = 0; k < 7; ++k) {
        // A key-top line takes a text whole, by whatever route it comes, or
        // refuses it: a character the key's font and code page cannot keep,
        // or more than the line's bytes.
        auto *line = new controls::TEcrNameEdit(imagePanel_);
        line->setObjectName(QStringLiteral("Line%1").arg(k + 1));
        line->setAccessibleName(QStringLiteral("Key text line %1").arg(k + 1));
        line->setFixedHeight(24);
        // The filter sends the box's focus, mouse and key events through eventFilter to LineEvent,
        // which keeps activeLine_ and the line selection. Without it neither would follow the
        // user.
        line->installEventFilter(this);
        // Holds is asked whether a text can be kept and OnChange stores it. The loop counts from 0
        // while lines are numbered from 1, so the handlers get k + 1.
        line->Holds = [this, k](const QString &text) { return LineHolds(k + 1, text); };
        line->OnChange = [this, k] { LineChange(k + 1); };
        lineBox_[k] = line;
        auto *size = new controls::TEcrNameEdit(imagePanel_);
        size->setObjectName(QStringLiteral("Size%1").arg(k + 1));
        size->setAccessibleName(QStringLiteral("Size of line %1").arg(k + 1));
        size->DigitsOnly = true;
        // Two digits at most, so the number SizeEdited reads is 99 or less before it is capped and
        // cannot overflow.
        size->setMaxLength(2);
        size->setFixedWidth(30);
        size->setBytes("0");
        size->OnChange = [this, k] { SizeEdited(k + 1); };
        sizeBox_[k] = size;
        auto *ud = new controls::TNumberSpinBox(imagePanel_);
        ud->setObjectName(QStringLiteral("UpDown%1").arg(k + 1));
        // Its own name: the box beside it is "Size of line n".
        ud->setAccessibleName(QStringLiteral("Size of line %1 up and down").arg(k + 1));
        ud->setRange(0, kKeyTopSizeTotal);
        ud->setFixedWidth(18);
        // The arrows take no focus, so using them does not count in LineEvent as a move to another
        // control, which would clear activeLine_ and the line selection.
        ud->setFocusPolicy(Qt::NoFocus);
        // The value goes into the size box first because SizeEdited reads the new size from that
        // box. The lock check stops values set by ImgEdtUpdate or SizeEdited from coming back as
        // edits.
        connect(ud, &QSpinBox::valueChanged, this, [this, k](int v) {
            if (fillLock_)
                return;
            sizeBox_[k]->setBytes(std::to_string(v));
            SizeEdited(k + 1);
        });
        upDown_[k] = ud;
        grid->addWidget(line, k + 1, 0);
        grid->addWidget(size, k + 1, 1);
        grid->addWidget(ud, k + 1, 2);
    }
    layout->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    // Makes a button that takes no focus, so a click on it leaves activeLine_ and the selected
    // lines as they are for the slot to work on. A button that took the focus would make LineEvent
    // clear them first.
    auto button = [&](const char *name, const char *text, void (TEditKeyForm::*slot)()) {
        auto *b = new QToolButton(imagePanel_);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromLatin1(text));
        b->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(b);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    fntBtn_ = button("FntBtn", "F", &TEditKeyForm::FntBtnClick);
    bgcBtn_ = button("BGcBtn", "B", &TEditKeyForm::BGcBtnClick);
    lefBtn_ = new QToolButton(imagePanel_);
    cenBtn_ = new QToolButton(imagePanel_);
    rgtBtn_ = new QToolButton(imagePanel_);
    const char *names[] = {"LefBtn", "CenBtn", "RgtBtn"};
    const char *texts[] = {"L", "C", "R"};
    QToolButton *aligns[] = {lefBtn_, cenBtn_, rgtBtn_};
    // The index reaches AlignmentFromButton by way of LocateChange, so the order left, centre,
    // right of the three arrays is part of its meaning. Reordering them would change what each
    // button sets.
    for (int i = 0; i < 3; ++i) {
        aligns[i]->setObjectName(QString::fromLatin1(names[i]));
        aligns[i]->setText(QString::fromLatin1(texts[i]));
        aligns[i]->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(aligns[i]);
        connect(aligns[i], &QToolButton::clicked, this, [this, i] { LocateChange(i); });
    }
    opnBtn_ = button("OpnBtn", "", &TEditKeyForm::OpnBtnClick);
    savBtn_ = button("SavBtn", "", &TEditKeyForm::SavBtnClick);
    layout->addLayout(buttons);

    auto *bottom = new QHBoxLayout;
    preImg_ = new QLabel(imagePanel_);
    preImg_->setObjectName(QStringLiteral("PreImg"));
    preImg_->setFixedSize(kPreviewSize, kPreviewSize);
    preImg_->setFrameShape(QFrame::Panel);
    preImg_->setFrameShadow(QFrame::Raised);
    bottom->addWidget(preImg_);
    auto *colours = new QVBoxLayout;
    auto *cg = new KeyColorGrid(imagePanel_);
    cg->changed = [this](const QColor &fg, const QColor &bg) { ColorGridChange(fg, bg); };
    colorGrid_ = cg;
    colours->addWidget(cg);
    fgLabel_ = new QLabel(imagePanel_);
    fgLabel_->setObjectName(QStringLiteral("FG_Label"));
    fgLabel_->setWordWrap(true);
    colours->addWidget(fgLabel_);
    bottom->addLayout(colours);
    layout->addLayout(bottom);
    // dbBtn_ is not made here and must already exist when the panel is built. Like the other
    // buttons it must not take the focus, since DbBtnClick needs the active line and the text
    // selected in it.
    connect(dbBtn_, &QToolButton::clicked, this, &TEditKeyForm::DbBtnClick);
    dbBtn_->setFocusPolicy(Qt::NoFocus);

    imgTextLb_->setText(Text({10, 102, 39, "Text"}));
    imgSizeLb_->setText(Text({10, 102, 40, "Size"}));
    fntBtn_->setToolTip(Text({10, 102, 45, "Font"}));
    bgcBtn_->setToolTip(Text({10, 102, 46, "Background Color"}));
    lefBtn_->setToolTip(Text({10, 102, 47, "Left"}));
    cenBtn_->setToolTip(Text({10, 102, 48, "Center"}));
    rgtBtn_->setToolTip(Text({10, 102, 49, "Right"}));
    fgLabel_->setText(Text({10, 902, 10, "Left click for Font Color (FG)"}) + QLatin1Char('\n')
                      + Text({10, 902, 11, "Right click for BG Color (BG)"}));
}

// ---- key-top lines ----------------------------------------------------------------------------

int TEditKeyForm::GroupOf(int code) const
{
    // The PLU range is half open: with base 100 and count 20, codes 100 to 119 use the group
    // chosen in the menu box and 120 falls back to group 0. A menu box with no choice has index
    // -1, which also counts as group 0.
    const KeyRanges &r = job_->Ranges;
    const bool plu = r.PluKeyCount > 0 && code >= r.PluKeyBase && code < r.PluKeyBase + r.PluKeyCount;
    return plu ? std::max(0, menuCb_->currentIndex()) : 0;
}

// Finds the stored record of a line, counted from 1, in a menu group. The pointer leads into the
// job's own data, so writing through it edits the layout, and callers must set Modified
// themselves. It is nullptr for a line out of range, a negative group or a code without key-top
// data, so the result needs a check before use.
TKeyImgDat1 *TEditKeyForm::KeyLine(int code, int line, int group)
{
    KeyboardJob &kb = *job_;
    if (line < 1 || line > kKeyTopLines || group < 0)
        return nullptr;
    if (kb.familyId() == FamilyId::Classic)
        return kb.ClassicImages.at(code, line, group);
    // Other families keep a varying number of groups per code, so the group is checked against
    // this record before the line is taken.
    TKeyImgDat *d = kb.NumToPKeyImgDat(code);
    return d && group < d->groups() ? &d->line(line, group) : nullptr;
}

// Calls f with the 16-bit code of each cell in the selection that is not outside the sheet.
// Several cells may carry the same code, and f then runs more than once for it, so f should set
// values and not add to or toggle them.
template <typename F> void TEditKeyForm::ForSelectedKeys(F &&f)
{
    for (int col = selRect_.Left; col <= selRect_.Right; ++col)
        for (int row = selRect_.Top; row <= selRect_.Bottom; ++row)
            if (const TKeyCell *c = job_->Sheet.cell(col, row); c && c->Shape != ksOutside)
                f(c->KeyCode & 0xFFFF);
}

// Colours the box of line k, counted from 1, without touching its text. A selected line takes the
// system highlight, which hides the line's own colours until it is deselected. A line with no
// record gets black on white. The colours come from the current key, not from the whole selection.
void TEditKeyForm::ShowLineBox(int k)
{
    QLineEdit *box = lineBox_[k - 1];
    const TKeyCell *cell = job_->Sheet.cell(CurCol(), CurRow());
    const int code = cell ? cell->KeyCode & 0xFFFF : 0;
    const TKeyImgDat1 *l = cell ? KeyLine(code, k, GroupOf(code)) : nullptr;
    QPalette pal = box->palette();
    if (lineSelected_[k - 1]) {
        pal.setColor(QPalette::Base, QApplication::palette().color(QPalette::Highlight));
        pal.setColor(QPalette::Text, QApplication::palette().color(QPalette::HighlightedText));
    } else {
        pal.setColor(QPalette::Base, l ? fromBgr(l->BackColor) : QColor(Qt::white));
        pal.setColor(QPalette::Text, l ? fromBgr(l->Color) : QColor(Qt::black));
    }
    box->setPalette(pal);
}

// Loads the panel's boxes from the store for one cell. ShowLineBox and DspPreImg read the current
// cell and not these arguments, so col and row must be the current cell for text, colours and
// preview to agree. Nothing happens outside key-top mode or while fillLock_ is held.
void TEditKeyForm::ImgEdtUpdate(int col, int row)
{
    if (fillLock_ || EditMode() != 1 || !imagePanel_)
        return;
    // The lock is a counter, so nested holders can release it in any order. While it is above zero
    // LineChange and SizeEdited return at once, which keeps values filled in here from being
    // stored as if the user had typed them.
    ++fillLock_;
    preImg_->setVisible(true);
    const TKeyCell *cell = job_->Sheet.cell(col, row);
    const int code = cell ? cell->KeyCode & 0xFFFF : 0;
    const int g = GroupOf(code);
    if (cell && job_->stroke())
        ShowShape(cell->Shape);
    for (int k = 1; k <= kKeyTopLines; ++k) {
        const TKeyImgDat1 *l = cell ? KeyLine(code, k, g) : nullptr;
        controls::TEcrNameEdit *box = lineBox_[k - 1];
        // The blockers silence the Qt signals of the three boxes for this pass and lift at the end
        // of each turn of the loop.
        const QSignalBlocker b1(box), b2(sizeBox_[k - 1]), b3(upDown_[k - 1]);
        box->setShownText(l ? SheetText(l->FontName, l->Text) : QString());
        // The box shows the line's font and style at a fixed 13 pixels, so a large or zero size
        // does not disturb the panel; the stored size shows in the preview.
        QFont f = l ? SheetFont(l->FontName, 13, l->Style) : font();
        box->setFont(f);
        // The memory numbering is 0 left, 1 right and 2 centre, which differs from the button
        // order left, centre, right. A line without a record is shown centred.
        const int a = l ? AlignmentToMemory(l->Alignment) : 2;
        box->setAlignment(a == 0 ? Qt::AlignLeft : a == 1 ? Qt::AlignRight : Qt::AlignHCenter);
        sizeBox_[k - 1]->setBytes(std::to_string(l ? l->Size : 0));
        // The up-down control is held to its own range, while the size box above shows the stored
        // number as it is.
        upDown_[k - 1]->setValue(l ? std::clamp(l->Size, 0, kKeyTopSizeTotal) : 0);
        ShowLineBox(k);
    }
    DspPreImg();
    --fillLock_;
}

// Tells the box whether a text can be kept whole: nullopt accepts it, otherwise the reason comes
// back. Lost characters are reported before excess length. A key without a record passes here with
// an empty font name, and LineChange then refuses the text with its own message.
std::optional<common::ui::Refusal> TEditKeyForm::LineHolds(int k, const QString &text)
{
    // The line of the current key keeps the text in its font's bytes.
    const TKeyCell *cell = job_->Sheet.cell(CurCol(), CurRow());
    const int code = cell ? cell->KeyCode & 0xFFFF : 0;
    const TKeyImgDat1 *l = cell ? KeyLine(code, k, GroupOf(code)) : nullptr;
    const std::string font = l ? l->FontName : std::string();
    const std::string bytes = SheetBytes(font, text);
    if (SheetLoses(text, bytes))
        return common::ui::Refusal::Unheld;
    // The limit counts bytes in the font's encoding, not characters, so a text with characters of
    // two bytes reaches it sooner.
    if (bytes.size() > kKeyTextMax)
        return common::ui::Refusal::TooLong;
    return std::nullopt;
}

// Stores the text typed in box k for the current key, then redraws the preview and the sheet. It
// needs a single selected key whose code has key-top data; otherwise the box is emptied and a
// message says why.
void TEditKeyForm::LineChange(int k)
{
    if (fillLock_)
        return;
    // Text that no key top keeps: the box shows nothing again, and says why.
    auto refuse = [&](const char *why) {
        controls::TEcrNameEdit *box = lineBox_[k - 1];
        // An empty box has nothing to refuse, so clearing it brings up no message.
        if (box->text().isEmpty())
            return;
        // Emptying the box is a change too; the lock keeps it from entering LineChange again and
        // showing a second message.
        ++fillLock_;
        box->setShownText(QString());
        --fillLock_;
        DialogService::information(this, windowTitle(), Text({0, 0, 0, why}));
    };
    if (!selRect_.single()) {
        // A block of keys: font, colours and alignment apply to all of
        // them, a text only to one key.
        refuse("Key top text is typed for one key at a time. Select a single key first.");
        return;
    }
    const TKeyCell *cell = job_->Sheet.cell(CurCol(), CurRow());
    if (!cell)
        return;
    const int code = cell->KeyCode & 0xFFFF;
    TKeyImgDat1 *l = KeyLine(code, k, GroupOf(code));
    if (!l) {
        refuse("This key has no function, so its key top keeps no text. Give the key a function first.");
        return;
    }
    ++fillLock_;
    QString text = lineBox_[k - 1]->text();
    // Keeps what stands before the first line break: "AB", a break and "CD" leaves "AB". Without a
    // break indexOf gives -1 and the whole text is taken.
    text = text.left(text.indexOf(QLatin1Char('\n')) < 0 ? text.size() : text.indexOf(QLatin1Char('\n')));
    // The stand-ins of a symbol font go back to their bytes; the store cuts
    // at 16 bytes between characters. The box then shows what is stored.
    l->setText(SheetBytes(l->FontName, text));
    controls::TEcrNameEdit *box = lineBox_[k - 1];
    // The box is rewritten just when the stored text reads differently from what was typed. The
    // cursor position is taken before and put back after, limited to the new length, so typing in
    // the middle of a line goes on where it was.
    if (const QString shown = SheetText(l->FontName, l->Text); shown != box->text()) {
        const int pos = box->cursorPosition();
        box->setShownText(shown);
        box->setCursorPosition(std::min(pos, int(shown.size())));
    }
    DspPreImg();
    if (image_)
        image_->updateCanvas();
    job_->Modified = true;
    --fillLock_;
}

// Takes the new size of line c from its size box, lets SizeChange work out the seven sizes
// together, and writes them to the boxes and to the selected keys. The typed number is capped at
// kKeyTopSizeTotal first.
void TEditKeyForm::SizeEdited(int c)
{
    if (fillLock_ || EditMode() != 1 || c < 1 || c > 7)
        return;
    ++fillLock_;
    controls::TEcrNameEdit *box = sizeBox_[c - 1];
    QString digits;
    for (QChar ch : box->text())
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            digits += ch;
    const TKeyCell *cell = job_->Sheet.cell(CurCol(), CurRow());
    // A box without digits is left blank and the stored sizes stay, so the user can delete the old
    // number before typing a new one.
    if (digits.isEmpty()) {
        box->setBytes("");
    } else if (cell) {
        const int n = std::min(digits.toInt(), kKeyTopSizeTotal);
        box->setBytes(std::to_string(n));
        const int code = cell->KeyCode & 0xFFFF;
        const int g = GroupOf(code);
        // SizeChange works on this copy, so the current key's records stay as they were until the
        // whole set is known and written below.
        std::array<int, 7> sizes{};
        std::array<bool, 7> empty{};
        bool all = true;
        for (int k = 1; k <= 7; ++k) {
            const TKeyImgDat1 *l = KeyLine(code, k, g);
            // If even one of the seven lines has no record the sizes are not shared out, because
            // the set would be incomplete.
            all = all && l;
            sizes[std::size_t(k - 1)] = l ? l->Size : 0;
            empty[std::size_t(k - 1)] = lineBox_[k - 1]->text().isEmpty();
        }
        if (all) {
            SizeChange(sizes, empty, c, n);
            for (int k = 1; k <= 7; ++k) {
                const QSignalBlocker b(sizeBox_[k - 1]), u(upDown_[k - 1]);
                // The edited box was set to the capped number above; the others take what
                // SizeChange made of them. Signals are blocked so that these writes do not look
                // like further edits.
                if (k != c)
                    sizeBox_[k - 1]->setBytes(std::to_string(sizes[std::size_t(k - 1)]));
                upDown_[k - 1]->setValue(sizes[std::size_t(k - 1)]);
            }
            // The sizes reach every key of the selection, each in its own group.
            ForSelectedKeys([&](int key) {
                for (int k = 1; k <= 7; ++k)
                    if (TKeyImgDat1 *l = KeyLine(key, k, GroupOf(key)))
                        l->Size = sizes[std::size_t(k - 1)];
            });
        }
    }
    DspPreImg();
    if (image_)
        image_->updateCanvas();
    job_->Modified = true;
    --fillLock_;
}

// ---- font, background, alignment ---------------------------------------------------------------

void TEditKeyForm::FntBtnClick()
{
    // Copied now because the dialog takes the focus: LineEvent can then set activeLine_ to 0 and
    // clear the selected lines. The copies are what the rest of the method works with.
    const int a = activeLine_;
    if (a < 1)
        return;
    bool saved[7];
    std::copy(std::begin(lineSelected_), std::end(lineSelected_), saved);
    const TKeyCell *cell = job_->Sheet.cell(CurCol(), CurRow());
    const int code = cell ? cell->KeyCode & 0xFFFF : 0;
    const TKeyImgDat1 *cur = KeyLine(code, a, GroupOf(code));
    QFont f = lineBox_[a - 1]->font();
    // The dialog's point size carries the line's own size number. QFont needs a size above zero,
    // so a line of size 0 opens as 1, and a key without a record opens as 6.
    f.setPointSize(std::max(1, cur ? cur->Size : 6));
    if (!DialogService::font(this, Text({10, 102, 45, "Font"}), f))
        return;
    const int size = std::clamp(f.pointSize(), 0, kKeyTopSizeTotal);
    const int selected = int(std::count(std::begin(saved), std::end(saved), true));
    auto fontSet = [&](int k) {
        ForSelectedKeys([&](int key) {
            if (TKeyImgDat1 *l = KeyLine(key, k, GroupOf(key))) {
                // The family the line shows now keeps the line's own name.
                const QFont shown = SheetFont(l->FontName, 13, l->Style);
                // Both the family asked for and the one Qt really uses in its place count as
                // unchanged. The stored name is thus not replaced when the user alters just the
                // style or size.
                if (f.family() != shown.family() && f.family() != QFontInfo(shown).family())
                    l->FontName = SheetFontName(f.family(), l->FontName);
                l->Style = styleOf(f);
            }
        });
    };
    // With several lines selected each gets the family and style but keeps its size. Otherwise the
    // active line alone is changed, and a new size goes through SizeEdited so the other lines are
    // adjusted with it.
    if (selected > 1) {
        for (int k = 1; k <= 7; ++k)
            if (saved[k - 1])
                fontSet(k);
    } else {
        fontSet(a);
        if (sizeBox_[a - 1]->text() != QString::number(size)) {
            sizeBox_[a - 1]->setBytes(std::to_string(size));
            SizeEdited(a);
        }
    }
    ImgEdtUpdate(CurCol(), CurRow());
    if (image_)
        image_->updateCanvas();
    // Puts back the selection the dialog may have cleared. ImgEdtUpdate has already painted the
    // boxes with the state before this, so they are coloured again below.
    std::copy(std::begin(saved), std::end(saved), lineSelected_);
    for (int k = 1; k <= 7; ++k)
        ShowLineBox(k);
    job_->Modified = true;
}

void TEditKeyForm::BGcBtnClick()
{
    const int a = activeLine_;
    if (a < 1)
        return;
    // Saved before the dialog opens, since its taking the focus can clear the line selection.
    bool saved[7];
    std::copy(std::begin(lineSelected_), std::end(lineSelected_), saved);
    const TKeyCell *cell = job_->Sheet.cell(CurCol(), CurRow());
    const int code = cell ? cell->KeyCode & 0xFFFF : 0;
    const TKeyImgDat1 *cur = KeyLine(code, a, GroupOf(code));
    QColor colour = cur ? fromBgr(cur->BackColor) : QColor(Qt::white);
    if (!DialogService::color(this, Text({10, 102, 46, "Background Color"}), colour))
        return;
    // The active line is coloured even if it was not selected, and the copy back into
    // lineSelected_ below leaves it selected afterwards.
    saved[a - 1] = true;
    ForSelectedKeys([&](int key) {
        for (int k = 1; k <= 7; ++k)
            if (saved[k - 1])
                if (TKeyImgDat1 *l = KeyLine(key, k, GroupOf(key)))
                    l->BackColor = toBgr(colour);
    });
    // This comes before ImgEdtUpdate so that the boxes are painted with the restored selection in
    // one pass.
    std::copy(std::begin(saved), std::end(saved), lineSelected_);
    ImgEdtUpdate(CurCol(), CurRow());
    if (image_)
        image_->updateCanvas();
    job_->Modified = true;
}

void TEditKeyForm::LocateChange(int position)
{
    // The selected lines plus the active one, gathered in a copy so that the selection itself does
    // not change. No dialog opens here, so nothing has to be restored afterwards. Selected lines
    // are enough: an active line is not required.
    bool targets[7];
    std::copy(std::begin(lineSelected_), std::end(lineSelected_), targets);
    if (activeLine_ >= 1)
        targets[activeLine_ - 1] = true;
    if (std::none_of(std::begin(targets), std::end(targets), [](bool b) { return b; }))
        return;
    const KeyAlignment a = AlignmentFromButton(position);
    ForSelectedKeys([&](int key) {
        for (int k = 1; k <= 7; ++k)
            if (targets[k - 1])
                if (TKeyImgDat1 *l = KeyLine(key, k, GroupOf(key)))
                    l->Alignment = a;
    });
    ImgEdtUpdate(CurCol(), CurRow());
    if (image_)
        image_->updateCanvas();
    job_->Modified = true;
}

void TEditKeyForm::ColorGridChange(const QColor &text, const QColor &back)
{
    const int a = activeLine_;
    if (a < 1)
        return;
    // Two copies with different uses: lines adds the active line and decides what is coloured,
    // while saved is the selection as it was and is put back at the end. A line that was merely
    // active is therefore not left selected, and its box shows the new colours.
    bool saved[7];
    std::copy(std::begin(lineSelected_), std::end(lineSelected_), saved);
    bool lines[7];
    std::copy(std::begin(saved), std::end(saved), lines);
    lines[a - 1] = true;
    ForSelectedKeys([&](int key) {
        for (int k = 1; k <= 7; ++k)
            if (lines[k - 1])
                if (TKeyImgDat1 *l = KeyLine(key, k, GroupOf(key))) {
                    // Both colours are written on each click, so choosing a text colour also sets
                    // the background to the grid's current choice.
                    l->BackColor = toBgr(back);
                    l->Color = toBgr(text);
                }
    });
    ImgEdtUpdate(CurCol(), CurRow());
    if (image_)
        image_->updateCanvas();
    std::copy(std::begin(saved), std::end(saved), lineSelected_);
    for (int k = 1; k <= 7; ++k)
        ShowLineBox(k);
    job_->Modified = true;
}

void TEditKeyForm::DbBtnClick()
{
    const char mark = orvik::jobState().DoubleWidthChar;
    bool handled = false;
    for (int k = 1; k <= 7; ++k) {
        // Works on each selected line and on the active one.
        if (!lineSelected_[k - 1] && activeLine_ != k)
            continue;
        controls::TEcrNameEdit *box = lineBox_[k - 1];
        const TKeyCell *cell = job_->Sheet.cell(CurCol(), CurRow());
        const int code = cell ? cell->KeyCode & 0xFFFF : 0;
        const TKeyImgDat1 *cur = cell ? KeyLine(code, k, GroupOf(code)) : nullptr;
        const std::string font = cur ? cur->FontName : std::string();
        const QString shown = box->text();
        const std::string text = SheetBytes(font, shown);
        int start = box->hasSelectedText() ? box->selectionStart() : 0;
        int length = box->hasSelectedText() ? int(box->selectedText().size()) : 0;
        // The box loses its selection when the focus leaves it for the button, so the one
        // LineEvent kept is used instead. The length check guards against a text that has become
        // shorter since then.
        if (length == 0 && keptLine_ == k && keptStart_ + keptLength_ <= int(shown.size())) {
            start = keptStart_;
            length = keptLength_;
        }
        // MarkDoubleWidth works on bytes while the box counts characters, so the selection is
        // converted with the same font encoding as the text. Using another encoding for one of
        // them would shift the marks.
        const common::SelectedBytes selected = common::SelectionBytes(
            shown, start, length, [&font](const QString &part) { return SheetBytes(font, part); });
        const std::string marked = MarkDoubleWidth(text, selected, mark, kKeyTextMax);
        box->setShownText(SheetText(font, marked));
        ForSelectedKeys([&](int key) {
            if (TKeyImgDat1 *l = KeyLine(key, k, GroupOf(key)))
                l->setText(marked);
        });
        handled = true;
    }
    // The kept selection serves one click; a later click must not apply it to a text that has
    // since changed.
    keptLine_ = 0;
    if (!handled)
        return;
    DspPreImg();
    if (image_)
        image_->updateCanvas();
    for (int k = 1; k <= 7; ++k)
        ShowLineBox(k);
    job_->Modified = true;
}

// ---- line selection ----------------------------------------------------------------------------

void TEditKeyForm::LineSel(int k, bool force)
{
    if (k < 1 || k > 7)
        return;
    // With force the line becomes selected whatever its state; without it the state flips, as Ctrl
    // and click need.
    lineSelected_[k - 1] = force || !lineSelected_[k - 1];
    ShowLineBox(k);
}

void TEditKeyForm::LineSelDel(bool force)
{
    // Without force the selection is cleared just when no line is active, so a caller that wants
    // it gone must set activeLine_ to 0 first.
    if (!force && activeLine_ >= 1)
        return;
    for (int k = 1; k <= 7; ++k)
        if (lineSelected_[k - 1]) {
            lineSelected_[k - 1] = false;
            ShowLineBox(k);
        }
    // The anchor goes with the selection, so the next Shift selection starts from a new line.
    lineAnchor_ = 0;
}

void TEditKeyForm::LineShiftSel(int k)
{
    if (lineAnchor_ == 0)
        return;
    const int anchor = lineAnchor_;
    LineSelDel(true);
    lineAnchor_ = anchor;
    for (int i = std::min(anchor, k); i <= std::max(anchor, k); ++i)
        LineSel(i, true);
}

// Follows the focus, mouse and keys of line box k, counted from 1. Returning false lets the box
// handle the event as well, so text editing goes on as usual; true keeps the event from the box.
bool TEditKeyForm::LineEvent(int k, QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        activeLine_ = k;
        return false;
    case QEvent::FocusOut: {
        // Moving between line boxes keeps the selection; any other control ends it.
        QWidget *next = QApplication::focusWidget();
        const bool toLine = std::find(std::begin(lineBox_), std::end(lineBox_), next) != std::end(lineBox_);
        // A click on a button of the panel, which takes no focus, hands the
        // focus to the window around it: that is no move to another control.
        const bool toAround = next && next->isAncestorOf(lineBox_[k - 1]);
        // The box deselects on the way out; the W button uses what was selected.
        QLineEdit *box = lineBox_[k - 1];
        // A selection is kept just when the focus goes to a widget around the box, the case of a
        // panel button being clicked; any other way out drops it.
        keptLine_ = toAround && box->hasSelectedText() ? k : 0;
        keptStart_ = box->selectionStart();
        keptLength_ = int(box->selectedText().size());
        // No next widget means the focus left the application, and the line state is kept for the
        // return. Otherwise activeLine_ is set to 0 first, because LineSelDel(false) does nothing
        // while a line is active.
        if (!toLine && !toAround && next != nullptr) {
            activeLine_ = 0;
            LineSelDel(false);
        }
        return false;
    }
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        activeLine_ = k;
        keptLine_ = 0;
        const Qt::KeyboardModifiers mods = e->modifiers();
        // The modifiers are compared exactly, so Ctrl and Shift together fall through to the last
        // branch and clear the selection.
        if (e->button() == Qt::LeftButton && mods == Qt::ControlModifier) {
            LineSel(k, false);
        } else if (e->button() == Qt::LeftButton && mods == Qt::NoModifier) {
            // A plain press just sets the anchor. The release that follows runs LineShiftSel,
            // which replaces the old selection with the range from the anchor to the line under
            // the mouse.
            lineAnchor_ = k;
            lineDragging_ = true;
        } else if (e->button() == Qt::LeftButton && mods == Qt::ShiftModifier) {
            if (lineAnchor_ == 0)
                lineAnchor_ = k;
            LineShiftSel(k);
        } else {
            LineSelDel(true);
        }
        return false;
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        if (!lineDragging_)
            return false;
        if (event->type() == QEvent::MouseButtonRelease)
            lineDragging_ = false;
        auto *e = static_cast<QMouseEvent *>(event);
        const int y = int(e->position().y());
        const int step = y < 0 ? (y - kLinePitch + 1) / kLinePitch : y / kLinePitch;
        LineShiftSel(std::clamp(lineAnchor_ + step, 1, 7));
        return false;
    }
    case QEvent::KeyPress: {
        auto *e = static_cast<QKeyEvent *>(event);
        const int key = e->key();
        keptLine_ = 0;
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // Stops at the first and last line instead of wrapping round.
            const int target = key == Qt::Key_Up ? std::max(1, k - 1) : std::min(7, k + 1);
            // Shift extends the selection from the anchor, Ctrl moves while leaving it alone, and
            // other arrow presses clear it.
            if (e->modifiers() == Qt::ShiftModifier) {
                if (lineAnchor_ == 0)
                    lineAnchor_ = k;
                LineShiftSel(target);
            } else if (e->modifiers() != Qt::ControlModifier) {
                LineSelDel(true);
            }
            // The move to another line box goes through FocusOut, which keeps the selection
            // because the next widget is one of the line boxes.
            activeLine_ = target;
            lineBox_[target - 1]->setFocus();
            return true;
        }
        // Enter ends here, leaving text and selection as they are.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
        // Shift and Ctrl arrive as key presses of their own before the arrow they go with.
        // Clearing the selection for them would lose the anchor and make Shift with an arrow start
        // afresh each time.
        if (key != Qt::Key_Shift && key != Qt::Key_Control)
            LineSelDel(true);
        return false;
    }
    default:
        return false;
    }
}

bool TEditKeyForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        // When the editor's window changes its place in the stack, SheetInFront brings the key
        // sheet up after it; the event still goes on to the base class.
        if (event->type() == QEvent::ZOrderChange)
            SheetInFront();
        return EditorBase::eventFilter(watched, event);
    }
    for (int k = 0; k < 7; ++k)
        if (watched == lineBox_[k])
            return LineEvent(k + 1, watched, event);
    return EditorBase::eventFilter(watched, event);
}

// ---- preview --------------------------------------------------------------------------------

QImage TEditKeyForm::PreviewImage() const
{
    QImage img(kPreviewSize, kPreviewSize, QImage::Format_RGB32);
    img.fill(kSheetSilver);
    QPainter p(&img);
    p.setPen(kSheetSilver);
    p.drawRect(0, 0, kPreviewSize - 1, kPreviewSize - 1);
    // KeyLine is not const because it hands out writable records; here they are just read.
    auto *self = const_cast<TEditKeyForm *>(this);
    const TKeyCell *cell = job_->Sheet.cell(CurCol(), CurRow());
    if (!cell || cell->Shape == ksNoKey || cell->Shape == ksOutside)
        return img;
    const int W = kPreviewSize, H = kPreviewSize;
    const int shape = cell->Shape;
    const bool wide = shape == ksDoubleLeft || shape == ksDoubleRight;
    const bool tall = shape == ksDoubleUpper || shape == ksDoubleLower;
    // A wide key uses the full width and starts a quarter down, at 125 / 4 - 1 = 30. A tall key
    // uses the full height between columns 30 and 92. Other shapes fill the whole square.
    const int t0 = wide ? H / 4 - 1 : 0;
    const int left = tall ? W / 4 - 1 : 0;
    const int right = tall ? 3 * W / 4 - 1 : W - 1;
    const int code = cell->KeyCode & 0xFFFF;
    const int g = GroupOf(code);
    int top = t0;
    for (int k = 1; k <= kKeyTopLines; ++k) {
        const TKeyImgDat1 *l = self->KeyLine(code, k, g);
        if (!l)
            break;
        // Three pixels per unit of size, and half of that on a wide key: size 14 gives a band of
        // 42 pixels, or 21. Bands follow one another downwards through top.
        const int h = wide ? 3 * l->Size / 2 : 3 * l->Size;
        const int bottom = top + h;
        p.fillRect(QRect(QPoint(left - 1, top - 1), QPoint(right + 1, bottom + 1)), fromBgr(l->BackColor));
        if (h > 0 && !l->Text.empty()) {
            QFont f = SheetFont(l->FontName, std::max(1, h), l->Style);
            p.setFont(f);
            p.setPen(fromBgr(l->Color));
            const QString text = SheetText(l->FontName, l->Text);
            const int tw = QFontMetrics(f).horizontalAdvance(text);
            const int a = AlignmentToMemory(l->Alignment);
            // Right, centred or left within the face. With left 0, right 124 and a text 60 wide,
            // centring gives 32. A text wider than the face gets a start left of it and loses both
            // ends to the clip.
            const int x = a == 1 ? right - tw : a == 2 ? (right - left - tw) / 2 + left : left;
            p.save();
            // Keeps a text inside its own band; save and restore around it stop the clip from
            // reaching the next line's fill.
            p.setClipRect(QRect(QPoint(left, top), QPoint(right, bottom)));
            p.drawText(QRect(x, top, std::max(tw, 1) + 2, h), Qt::AlignLeft | Qt::AlignTop, text);
            p.restore();
        }
        top = bottom;
    }
    if (prSyChBx_->isChecked()) {
        const KeyboardJob &kb = *job_;
        // Symbols use the same three pixels per unit, and half of that for shapes from 20 up: size
        // 10 gives 30 or 15 pixels.
        const int sh = shape < 20 ? 3 * kb.Settings.SymbolSize : 3 * kb.Settings.SymbolSize / 2;
        const int sp = shape < 20 ? 3 * kb.Settings.SymbolSpace : 3 * kb.Settings.SymbolSpace / 2;
        const int y0 = t0 + 3 + sp;
        const std::uint32_t c = kb.Settings.SymbolColor;
        p.setPen(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
        for (int slot = 1; slot <= kSymbolSlots; ++slot) {
            const int v = cell->symbol(slot);
            // The code is checked for validity before its text is looked up; an unset slot, an
            // unknown code and an empty text are all passed over.
            if (v == 0 || !kb.Symbols.valid(v) || kb.Symbols.text(v).empty())
                continue;
            if ((slot == 3 && !chkBxUp_->isChecked()) || (slot == 4 && !chkBxLow_->isChecked()))
                continue;
            const QFont f = SheetFont(kb.Symbols.font(v), std::max(1, sh));
            p.setFont(f);
            const QString text = SheetText(kb.Symbols.font(v), kb.Symbols.text(v));
            const int tw = QFontMetrics(f).horizontalAdvance(text);
            // Slots 1 and 2 stand at the left edge and 3 and 4 at the right, odd slots in the
            // upper row and even ones in the row below. Slot 4 thus ends up at the right, one
            // symbol height down.
            const int x = slot <= 2 ? left + sp : right - sp - tw;
            const int y = slot % 2 == 1 ? y0 : y0 + sh;
            p.drawText(QRect(x, y, tw + 2, sh + 2), Qt::AlignLeft | Qt::AlignTop, text);
        }
    }
    return img;
}

void TEditKeyForm::DspPreImg()
{
    // The image is built from the stored records and not from the boxes, so callers must store
    // their change before calling this.
    if (EditMode() != 1 || !preImg_)
        return;
    preImg_->setPixmap(QPixmap::fromImage(PreviewImage()));
}

} // namespace keyboard
