// A host of the library with a Qt application of its own, made before its
// first call as such a host makes it, then one call as faulthost makes it.
//   apphost gui|core LIBRARY CALL ARGS...    (the calls of hostcalls.c)
// gui: a QApplication on the platform the environment names; core: a
// QCoreApplication, without widgets.
#include "hostcalls.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char **argv)
{
    if (argc < 4 || (std::strcmp(argv[1], "gui") != 0 && std::strcmp(argv[1], "core") != 0)) {
        std::fprintf(stderr, "usage: apphost gui|core LIBRARY CALL ...\n");
        return 2;
    }
    int appArgc = 1;
    char *appArgv[] = {argv[0], nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (std::strcmp(argv[1], "gui") == 0)
        app = std::make_unique<QApplication>(appArgc, appArgv);
    else
        app = std::make_unique<QCoreApplication>(appArgc, appArgv);
    return host_call(argc - 2, argv + 2);
}
