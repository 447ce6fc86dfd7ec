// Process entry: `quillmark convert ...` runs the headless converter, `--version` and `--help` answer
// without a display, a mistyped command word is refused without one, anything else opens the window.
#include "AppDelegate.h"
#include "PrintableName.h"
#include "convert.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// True for a first argument that can be neither an image nor one of the window's options: it names no
// file and has no folder, no extension and no leading dash ("convrt"). The window would only report it
// as a file it cannot open.
bool isUnknownCommandWord(const char* argument)
{
    struct stat status {};
    return argument[0] != '\0' && argument[0] != '-' && std::strpbrk(argument, "./") == nullptr
        && stat(argument, &status) != 0;
}

} // namespace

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
                    "An IMAGE that is not an existing file needs an extension or a folder: a bare word\n"
                    "is taken for a command, and the only command is convert.\n"
                    "`quillmark convert --help` describes the conversion without a window.\n");
        return 0;
    }
    if (argc >= 2 && isUnknownCommandWord(argv[1])) {
        std::fprintf(stderr, "quillmark: '%s' is neither a command nor an image file (see quillmark --help)\n",
                     printableName(std::string(argv[1])).c_str());
        return 2;
    }
    return runDesktopApplication(argc, argv);
}
