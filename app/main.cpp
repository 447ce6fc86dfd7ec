// Process entry: `quillmark convert ...` runs the headless converter, `--version` and `--help` answer
// without a display, anything else opens the window.
#include "AppDelegate.h"
#include "convert.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "convert") == 0)
        return runConvert(argc - 1, argv + 1);
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        char convert[] = "convert";
        char* versionArguments[] = {convert, argv[1], nullptr};
        return runConvert(2, versionArguments);
    }
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("Usage: quillmark [IMAGE]\n"
                    "       quillmark convert [options] INPUT -o OUTPUT\n\n"
                    "Opens the Quillmark window, importing IMAGE when one is given.\n"
                    "`quillmark convert --help` describes the conversion without a window.\n");
        return 0;
    }
    return runDesktopApplication(argc, argv);
}
