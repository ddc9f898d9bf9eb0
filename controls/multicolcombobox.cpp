/*
 * Keeps each list row as one comma-text line and shows it as columns. Adding an item stores the
 * full line under LineRole and the target field as display text; the delegate splits the line
 * again at each paint and lays out its fields by the columns' widths, colours and fonts. Columns
 * that follow the box hold copies of its colour and font, rewritten when those change. A shared
 * model takes the place of the box's own items and supplies the display texts itself. The user's
 * picks and typing both end in OnChange.
 */
#include "controls/multicolcombobox.h"

#include "controls/commatext.h"
#include "controls/gridtypes.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLineEdit>
#include <QListView>
#include <QStandardItemModel>
#include <QPainter>
#include <QStyledItemDelegate>

namespace controls {

namespace {

constexpr int LineRole = TMultiColComboBox::LineRole;

} // namespace

// Draws one list item as its fields in the box's columns.
class MultiColItemDelegate : public QStyledItemDelegate {
public:
    explicit MultiColItemDelegate(TMultiColComboBox *box) : QStyledItemDelegate(box), box_(box) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QStringList fields = SplitCommaText(index.data(LineRole).toString());
        const QPalette &pal = option.palette;
        const QBrush highlight = pal.brush(QPalette::Highlight);
        painter->save();
        // The whole row is filled first, so that the part right of the last column is coloured
        // too.
        painter->fillRect(option.rect, selected ? highlight : QBrush(box_->Color()));
        int x = option.rect.left();
        for (int i = 0; i < box_->Columns().Count(); ++i) {
            const TCBColumn *col = box_->Columns()[i];
            const QRect cell(x, option.rect.top(), col->Width(), option.rect.height());
            x += col->Width();
            painter->setFont(col->Font());
            if (!selected)
                painter->fillRect(cell, col->Color());
            painter->setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
            // The indent goes on the side the text leans to: with Indent 2 and a cell from 0 to
            // 60, right-justified text ends at 58, and other text has its space from 2 on.
            const QRect text = col->Alignment() == taRightJustify ? cell.adjusted(0, 0, -box_->Indent(), 0)
                                                                   : cell.adjusted(box_->Indent(), 0, 0, 0);
            const int h = HorizontalAlign(col->Alignment());
            painter->setClipRect(cell);
            // A line with fewer fields than the box has columns gives an empty text here.
            painter->drawText(text, h | Qt::AlignVCenter | Qt::TextSingleLine, fields.value(i));
            // The next column's fillRect comes before its own setClipRect, so a clip left on this
            // cell would swallow that fill.
            painter->setClipping(false);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return QSize(box_->ListWidth(), box_->ItemHeight());
    }

private:
    TMultiColComboBox *box_;
};

// ---------------------------------------------------------------------------

TCBColumn::TCBColumn(TMultiColComboBox *box) : box_(box), color_(box->Color()), font_(box->font()) {}

void TCBColumn::setWidth(int value) { width_ = value; }

void TCBColumn::setColor(const QColor &value)
{
    color_ = value;
    parentColor_ = false;
}

void TCBColumn::setAlignment(TAlignment value) { alignment_ = value; }

void TCBColumn::setFont(const QFont &value)
{
    font_ = value;
    parentFont_ = false;
}

// Turning this on takes the box's colour at once; turning it off keeps the present colour, which
// later changes of the box then leave alone.
void TCBColumn::setParentColor(bool value)
{
    parentColor_ = value;
    if (value)
        color_ = box_->Color();
}

void TCBColumn::setParentFont(bool value)
{
    parentFont_ = value;
    if (value)
        font_ = box_->font();
}

// Leaves box_ alone, so the column keeps following its own box. A copied colour or font stands,
// even with its parent flag set, until that box's next changes.
void TCBColumn::Assign(const TCBColumn &other)
{
    width_ = other.width_;
    color_ = other.color_;
    alignment_ = other.alignment_;
    font_ = other.font_;
    parentColor_ = other.parentColor_;
    parentFont_ = other.parentFont_;
}

TCBColumn *TCBColumns::GetItem(int index) const
{
    return index >= 0 && index < Count() ? items_[std::size_t(index)].get() : nullptr;
}

TCBColumn *TCBColumns::Add()
{
    items_.push_back(std::make_unique<TCBColumn>(box_));
    return items_.back().get();
}

void TCBColumns::Delete(int index)
{
    if (index >= 0 && index < Count())
        items_.erase(items_.begin() + index);
}

void TCBColumns::Assign(const TCBColumns &other)
{
    items_.clear();
    for (int i = 0; i < other.Count(); ++i)
        Add()->Assign(*other[i]);
}

// ---------------------------------------------------------------------------

int TMultiColItems::Add(const QString &line)
{
    Insert(Count(), line);
    return Count() - 1;
}

void TMultiColItems::Insert(int index, const QString &line)
{
    index = std::clamp(index, 0, Count());
    const QStringList fields = SplitCommaText(line);
    box_->insertItem(index, fields.value(box_->TargetColumn()));
    box_->setItemData(index, line, LineRole);
}

void TMultiColItems::Delete(int index)
{
    if (index >= 0 && index < Count())
        box_->removeItem(index);
}

void TMultiColItems::Clear() { box_->clear(); }

int TMultiColItems::Count() const { return box_->count(); }

QString TMultiColItems::Strings(int index) const { return box_->itemData(index, LineRole).toString(); }

// ---------------------------------------------------------------------------

TMultiColComboBox::TMultiColComboBox(QWidget *parent)
    : QComboBox(parent), columns_(this), items_(this), color_(palette().color(QPalette::Base))
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setItemDelegate(new MultiColItemDelegate(this));
    // Has to wait for the constructor's body: a new column copies the box's colour, and color_ is
    // declared, and so initialised, after columns_.
    columns_.Add();
    // OnChange reports what the user does (a pick from the list, typing in
    // the edit field), never a change made by the program.
    connect(this, &QComboBox::activated, this, [this] { fireChange(); });
    hookEditField();
}

void TMultiColComboBox::fireChange()
{
    if (OnChange)
        Guarded([&] { OnChange(); });
}

// Turning editing off and on gives the box a new line edit, which needs its own connection;
// UniqueConnection keeps a line edit already hooked from reporting each keystroke twice.
void TMultiColComboBox::hookEditField()
{
    if (QLineEdit *edit = lineEdit())
        connect(edit, &QLineEdit::textEdited, this, &TMultiColComboBox::fireChange, Qt::UniqueConnection);
}

TMultiColComboBox::~TMultiColComboBox() = default;

void TMultiColComboBox::setCanEdit(bool value)
{
    setEditable(value);
    if (value) {
        setInsertPolicy(QComboBox::NoInsert);
        hookEditField();
    }
}

void TMultiColComboBox::setTargetColumn(int value)
{
    targetColumn_ = std::max(value, 0);
    fieldsChanged();
}

void TMultiColComboBox::fieldsChanged()
{
    if (shared_)
        return;   // the shared model gives its own display texts
    for (int i = 0; i < count(); ++i)
        setItemText(i, SplitCommaText(items_.Strings(i)).value(targetColumn_));
}

void TMultiColComboBox::setIndent(int value)
{
    indent_ = value;
    update();
}

QString TMultiColComboBox::Text() const { return currentText(); }

void TMultiColComboBox::setItemHeight(int value) { itemHeight_ = std::max(value, 1); }

void TMultiColComboBox::setColor(const QColor &value)
{
    color_ = value;
    // Written straight to color_, since the column's setColor would clear ParentColor and end the
    // following.
    for (int i = 0; i < columns_.Count(); ++i)
        if (columns_[i]->ParentColor())
            columns_[i]->color_ = value;
    update();
}

void TMultiColComboBox::setBoxFont(const QFont &f)
{
    setFont(f);
}

void TMultiColComboBox::changeEvent(QEvent *event)
{
    // setBoxFont reaches the columns through this event, and so does a font the box inherits from
    // its parent widget.
    if (event->type() == QEvent::FontChange)
        for (int i = 0; i < columns_.Count(); ++i)
            if (columns_[i]->ParentFont())
                columns_[i]->font_ = font();
    QComboBox::changeEvent(event);
}

int TMultiColComboBox::ListWidth() const
{
    int w = 0;
    for (int i = 0; i < columns_.Count(); ++i)
        w += columns_[i]->Width();
    return w;
}

void TMultiColComboBox::SetSharedModel(QAbstractItemModel *model)
{
    if (model && model == this->model())
        return;
    const QString text = currentText();
    // (QComboBox deletes a model of its own when it is replaced.)
    shared_ = model != nullptr;
    if (shared_) {
        // Long lists: no pass over every item for the box's width or the
        // list's row heights.
        setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        if (auto *list = qobject_cast<QListView *>(view()))
            list->setUniformItemSizes(true);
        setModel(model);
    } else {
        setModel(new QStandardItemModel(0, 1, this));
    }
    // With no row to make current, setModel leaves the edit field empty, so the text from before
    // is put back.
    if (isEditable() && currentIndex() < 0)
        setEditText(text);
}

void TMultiColComboBox::showPopup()
{
    // Runs before the width is read and the list opens, so the handler can still fill the items or
    // change the columns.
    if (OnDropDown)
        Guarded([&] { OnDropDown(); });
    view()->setMinimumWidth(ListWidth());
    QComboBox::showPopup();
}

} // namespace controls
