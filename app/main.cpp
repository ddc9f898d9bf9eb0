#include "app/helpsystem.h"
#include "app/mainform.h"
#include "app/splash.h"
#include "common/filelayer.h"
#include "common/ui/displayprobe.h"
#include "common/wait.h"
#include "editors/editors.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    common::IgnoreFileSizeLimitSignal();
    // Qt ends a program whose display cannot be opened with an abort; said
    // here instead, naming the display.
    if (const QString why = common::ui::UnopenableDisplay(argc, argv); !why.isEmpty()) {
        std::fprintf(stderr, "orvik: cannot start: %s.\n", why.toLocal8Bit().constData());
        return 1;
    }
    QApplication app(argc, argv);
    const QString programDir = common::ProgramFolder();
    // The main window makes the program folder current; a job named on the
    // command line is read against the folder the program was started from.
    const QString startFolder = QDir::currentPath();

    auto splash = std::make_unique<orvik::TSplash>(programDir);
    splash->show();
    splash->repaint();
    common::WaitMilliseconds(1);

    QApplication::setApplicationName(QStringLiteral("Orvik"));
    orvik::HelpSystem::instance().setHelpFile(QStringLiteral("orvik.chm"));
    common::WaitMilliseconds(100);

    editors::RegisterEditors();
    orvik::TMainForm mainForm(programDir);
    mainForm.show();
    mainForm.StartUpOpen(app.arguments().mid(1), startFolder);
    splash.reset();
    mainForm.ShowWhatsNew();
    return app.exec();
}
