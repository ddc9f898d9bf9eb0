// Painting the graphic-button image cells the image editor and the image
// picker show, the pictures decoded once per file and file time, and the
// 16-colour grid of the editors' background colour choice.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QWidget>

#include <functional>
#include <string>

class QPainter;

namespace editors {

// The pictures of the image slots with magenta made transparent. A picture
// is decoded again when its file's time or size changed, so a replaced
// picture shows at once.
class SlotImageCache {
public:
    // nullptr when the file does not exist or is no picture.
    const QImage* Picture(const QString& path);
    void Clear() { map_.clear(); }

private:
    struct Entry {
        QDateTime time;
        qint64 size = -1;
        QImage image;
    };
    QHash<QString, Entry> map_;
};

// What one cell of an image grid shows.
struct ImageCellLook {
    int image = 0;              // the cell's image number
    bool cursor = false;        // the cursor cell
    bool focused = false;       // the cursor cell shows the image in focus (blue rim)
    const QImage* picture = nullptr;
    QColor background;          // the image's background colour
    int slotWidth = 0, slotHeight = 0;
    std::string align;          // "01" centred
    int numberFontSize = 9;     // points of the number
    bool pickerNumber = false;  // the picker's number place (right - 30, bottom - 20)
    int windowFontSize = 8;     // "No Link" is placed by the window font's size
};

// Paints a cell: button face or the blue cursor fill, the picture on its
// background 4 pixels inside, "No Link" in cell 0 and the number in italics.
void PaintImageCell(QPainter& painter, const QRect& cell, const ImageCellLook& look);

// The 16 standard colours, 8 x 2. A left press chooses the foreground colour,
// a right press the background colour; OnChange follows either.
class TColorGrid16 : public QWidget {
    Q_OBJECT
public:
    explicit TColorGrid16(QWidget* parent = nullptr);
    static QColor ColorAt(int index);   // 0..15
    QColor ForegroundColor() const { return ColorAt(fg_); }
    QColor BackgroundColor() const { return ColorAt(bg_); }
    int ForegroundIndex() const { return fg_; }
    int BackgroundIndex() const { return bg_; }
    // The index under a point; -1 outside the cells.
    int IndexAt(const QPoint& pos) const;
    QSize sizeHint() const override { return {8 * 18, 2 * 18}; }

    std::function<void(Qt::MouseButton button)> OnMouseDown;
    std::function<void()> OnChange;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int fg_ = 0, bg_ = 15;
};

}  // namespace editors
