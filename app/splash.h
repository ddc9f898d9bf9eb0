// The splash window shown while the program starts.
#pragma once

#include <QWidget>

class QLabel;

namespace orvik {

class TSplash : public QWidget {
    Q_OBJECT
public:
    // programDir: where "BMP/VERSION.BMP" may replace the designed picture.
    explicit TSplash(const QString &programDir, QWidget *parent = nullptr);
    QString versionText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *picture_;
    QLabel *version_;
};

} // namespace orvik
