#include "common/ui/displayprobe.h"
#include "common/filelayer.h"
#include "sizmet/tform1.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    common::IgnoreFileSizeLimitSignal();
    // Qt ends a program whose display cannot be opened with an abort; said
    // here instead, naming the display.
    if (const QString why = common::ui::UnopenableDisplay(argc, argv); !why.isEmpty()) {
        std::fprintf(stderr, "sizmet: cannot start: %s.\n", why.toLocal8Bit().constData());
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sizmet"));
    sizmet::TForm1 form;
    form.show();
    return app.exec();
}
