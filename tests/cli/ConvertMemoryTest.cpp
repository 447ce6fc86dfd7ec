// Inputs that take more memory than the process may have, and compressed files that inflate past the
// decoder's bounds (set to 1 MiB here, so that the files stay small): with its address space capped,
// the converter refuses each with one line and exit status 1, never by aborting.
#include "DecodeTestFiles.h"
#include "ProcessRun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// 4 GiB of address space, as `ulimit -v 4194304` gives.
const std::string kAddressSpace = "--as=4294967296";
// 3 GiB: the grey picture below fits in 4 GiB since the engine keeps its index map at one byte a
// pixel, but not its preview's work in 3.
const std::string kSmallerAddressSpace = "--as=3221225472";

struct MemoryCase {
    const char* name;
    const char* fileName;
    std::function<QByteArray()> bytes;
    std::vector<std::string> options;
    std::string messageStart; // the one line on standard error begins so
    std::string addressSpace = kAddressSpace;
    std::vector<std::string> driverOptions = {}; // before the command word
};

// SVG documents and PDF streams bounded to 1 MiB.
const std::vector<std::string> kSmallDecodeLimits{"--decode-limit-mib=1"};

std::vector<MemoryCase> memoryCases()
{
    return {
        {"GreyPngInGreyMode",
         "big.png",
         [] { return greyPng(13000, 13000); },
         {"-m", "gray"},
         "quillmark: big.png: not enough memory",
         kSmallerAddressSpace},
        {"SvgzInflatingPastTheBound",
         "bomb.svgz",
         [] { return gzipSvgInflatingTo(qint64(4) << 20); },
         {},
         "quillmark: bomb.svgz: too large (the SVG document is over 1 MiB)",
         kAddressSpace,
         kSmallDecodeLimits},
        {"PdfContentInflatingPastTheBound",
         "bomb.pdf",
         [] { return pdfContentInflatingTo(qint64(4) << 20); },
         {},
         "quillmark: bomb.pdf: too large (its contents inflate to over 1 MiB)",
         kAddressSpace,
         kSmallDecodeLimits},
    };
}

class ConvertWithCappedMemory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(ConvertWithCappedMemory, RefusedWithOneLine)
{
    const MemoryCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(writeBytes(dir.filePath(QString::fromUtf8(c.fileName)), c.bytes()));
    std::vector<std::string> args{c.addressSpace, QM_CONVERT_DRIVER};
    args.insert(args.end(), c.driverOptions.begin(), c.driverOptions.end());
    args.push_back("convert");
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {c.fileName, "-o", "out.svg"});

    const ProcessOutput run = runProcess("/usr/bin/prlimit", args, dir.path().toStdString());
    EXPECT_EQ(run.exitStatus, 1) << "-1 is a signal, such as SIGABRT";
    const std::vector<std::string> errorLines = lines(run.err);
    ASSERT_EQ(errorLines.size(), 1u) << run.err;
    EXPECT_EQ(errorLines[0].rfind(c.messageStart, 0), 0u) << errorLines[0];
    EXPECT_FALSE(QFile::exists(dir.filePath("out.svg")));
}

INSTANTIATE_TEST_SUITE_P(Convert, ConvertWithCappedMemory, ::testing::ValuesIn(memoryCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
