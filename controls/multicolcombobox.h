#pragma once
// TMultiColComboBox: a combo box whose items are comma-text lines; the list
// shows each field in a column of its own, the box shows field TargetColumn.

#include "controls/gridtypes.h"

#include <QComboBox>
#include <QFont>

#include <functional>
#include <memory>
#include <vector>

namespace controls {

class TMultiColComboBox;

class TCBColumn {
public:
    explicit TCBColumn(TMultiColComboBox *box);
    int Width() const { return width_; }
    void setWidth(int value);
    QColor Color() const { return color_; }
    void setColor(const QColor &value); // clears ParentColor
    TAlignment Alignment() const { return alignment_; }
    void setAlignment(TAlignment value);
    QFont Font() const { return font_; }
    void setFont(const QFont &value); // clears ParentFont
    bool ParentColor() const { return parentColor_; }
    void setParentColor(bool value);
    bool ParentFont() const { return parentFont_; }
    void setParentFont(bool value);
    void Assign(const TCBColumn &other);

private:
    friend class TMultiColComboBox;
    TMultiColComboBox *box_;
    int width_ = 60;
    QColor color_;
    TAlignment alignment_ = taLeftJustify;
    QFont font_;
    bool parentColor_ = true;
    bool parentFont_ = true;
};

class TCBColumns {
public:
    explicit TCBColumns(TMultiColComboBox *box) : box_(box) {}
    int Count() const { return int(items_.size()); }
    TCBColumn *GetItem(int index) const;
    TCBColumn *operator[](int index) const { return GetItem(index); }
    TCBColumn *Add();
    void Delete(int index);
    void Clear() { items_.clear(); }
    void Assign(const TCBColumns &other);

private:
    TMultiColComboBox *box_;
    std::vector<std::unique_ptr<TCBColumn>> items_;
};

// The item list of the box: full lines in, field TargetColumn shown.
class TMultiColItems {
public:
    explicit TMultiColItems(TMultiColComboBox *box) : box_(box) {}
    int Add(const QString &line);
    void Insert(int index, const QString &line);
    void Delete(int index);
    void Clear();
    int Count() const;
    QString Strings(int index) const; // the full line
    QString operator[](int index) const { return Strings(index); }

private:
    TMultiColComboBox *box_;
};

class TMultiColComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TMultiColComboBox(QWidget *parent = nullptr);
    ~TMultiColComboBox() override;

    bool CanEdit() const { return isEditable(); }
    void setCanEdit(bool value);
    TCBColumns &Columns() { return columns_; }
    const TCBColumns &Columns() const { return columns_; }
    int TargetColumn() const { return targetColumn_; }
    void setTargetColumn(int value);
    int Indent() const { return indent_; }
    void setIndent(int value);
    TMultiColItems &Items() { return items_; }
    int ItemIndex() const { return currentIndex(); }
    void setItemIndex(int index) { setCurrentIndex(index); }
    QString Text() const;
    int ItemHeight() const { return itemHeight_; }
    void setItemHeight(int value);
    int DropDownCount() const { return maxVisibleItems(); }
    void setDropDownCount(int value) { setMaxVisibleItems(value); }
    QColor Color() const { return color_; }
    void setColor(const QColor &value); // columns with ParentColor follow
    void setBoxFont(const QFont &font);  // columns with ParentFont follow
    // The width the opened list takes: the sum of the column widths.
    int ListWidth() const;

    std::function<void()> OnChange;
    std::function<void()> OnDropDown;

    void showPopup() override;

    // The comma line of an item ("code,name", fields as in CommaText).
    static constexpr int LineRole = Qt::UserRole + 1;
    // Items from a model shared with other boxes instead of the box's own:
    // each row gives its comma line under LineRole and the target column's
    // text as its display text. The box does not own the model and never
    // changes it; nullptr gives the box an empty list of its own again.
    void SetSharedModel(QAbstractItemModel *model);
    bool HasSharedModel() const { return shared_; }

private:
    friend class TMultiColItems;
    friend class TCBColumn;
    friend class MultiColItemDelegate;
    void changeEvent(QEvent *event) override;
    void fieldsChanged();
    void fireChange();
    void hookEditField();
    TCBColumns columns_;
    TMultiColItems items_;
    int targetColumn_ = 0;
    int indent_ = 2;
    int itemHeight_ = 15;
    QColor color_;
    bool shared_ = false;
};

} // namespace controls
