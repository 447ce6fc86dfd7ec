// Process entry: `quillmark convert ...` runs the headless converter, anything else opens the window.
#include "AppDelegate.h"
#include "convert.h"

#include <cstring>

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "convert") == 0)
        return runConvert(argc - 1, argv + 1);
    return runDesktopApplication(argc, argv);
}
