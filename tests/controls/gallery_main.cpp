// Shows the controls gallery; with a number of milliseconds as argument it
// closes itself after that time.

#include "gallery.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ControlsGallery gallery;
    gallery.show();
    if (argc > 1)
        QTimer::singleShot(QString::fromLocal8Bit(argv[1]).toInt(), &app, &QApplication::quit);
    return app.exec();
}
