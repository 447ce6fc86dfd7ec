// The converter as its own program, so the tests need not build the window: `convert_driver convert ...`.
// `convert_driver --decode-limit-mib=N convert ...` bounds SVG documents and PDF streams to N MiB, so
// that a test shows a file past the bounds refused with a small file.
#include "DecodeLimits.h"
#include "convert.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kLimitOption[] = "--decode-limit-mib=";

void setDecodeLimitMebibytes(const char* number)
{
    DecodeLimits limits;
    limits.maxSvgDocumentBytes = std::atoll(number) << 20;
    limits.maxPdfInflatedBytes = limits.maxSvgDocumentBytes;
    setDecodeLimits(limits);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strncmp(argv[1], kLimitOption, sizeof kLimitOption - 1) == 0) {
        setDecodeLimitMebibytes(argv[1] + sizeof kLimitOption - 1);
        --argc;
        ++argv;
    }
    if (argc >= 2 && std::strcmp(argv[1], "convert") == 0)
        return runConvert(argc - 1, argv + 1);
    std::fputs("usage: convert_driver [--decode-limit-mib=N] convert ...\n", stderr);
    return 2;
}
