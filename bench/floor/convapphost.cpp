// The conversion export called from a host that already has its application
// and a window, as orvik calls it. Prints the result and the call's seconds.
// usage: convapphost MODEL EDF SEND SUB SETTINGS
#include "comm/varrow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr, "usage: convapphost MODEL EDF SEND SUB SETTINGS\n");
        return 2;
    }
    QWidget window;
    window.resize(400, 300);
    window.show();
    QApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    const int32_t rc = ecr_Convert_Preset_SendData(std::atoi(argv[1]), argv[2], argv[3], argv[4], argv[5],
                                                   intptr_t(window.winId()));
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    std::printf("%d %.6f\n", int(rc), seconds);
    return rc == 0 ? 0 : 1;
}
