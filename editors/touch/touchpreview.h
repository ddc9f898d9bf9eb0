// The key preview of the touch editor's panel (PreImg): the selected key
// alone, as large as fits, painted by the editor.
#pragma once

#include <QWidget>

namespace touch {

class TEditTouchTovelForm;

class PreviewBox : public QWidget {
    Q_OBJECT
public:
    PreviewBox(TEditTouchTovelForm &form, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    TEditTouchTovelForm &form_;
};

} // namespace touch
