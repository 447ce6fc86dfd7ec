#include "AppDelegate.h"

#include <cstdio>

int runDesktopApplication(int, char**)
{
    std::fputs("quillmark: the window is not available yet; use `quillmark convert --help`.\n", stderr);
    return 1;
}
