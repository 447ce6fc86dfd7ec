// The converter as its own program, so the tests need not build the window: `convert_driver convert ...`.
#include "convert.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "convert") == 0)
        return runConvert(argc - 1, argv + 1);
    std::fputs("usage: convert_driver convert ...\n", stderr);
    return 2;
}
