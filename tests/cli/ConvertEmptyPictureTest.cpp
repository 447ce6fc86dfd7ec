// A picture with nothing to draw is converted in every mode alike: exit status 0 and a drawing of
// the picture's size that draws nothing, which its reader takes.
#include "DecodeTestFiles.h"
#include "ProcessRun.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Converts a plain white picture once per option set and hands both drawings to outside readers.
// Each case pairs a test name with mode options; the one test body puts those options in front of
// the file names, checks the converter's report, then opens the SVG with rsvg-convert and the DXF
// with ezdxf.
struct EmptyCase {
    const char* name;
    std::vector<std::string> options;
};

class ConvertEmptyPicture : public ::testing::TestWithParam<EmptyCase> {};

TEST_P(ConvertEmptyPicture, ExitsZeroWithAnEmptyDrawing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeBytes(dir.filePath(QStringLiteral("blank.png")), pngBytes(solidImage(40, 30, Qt::white))));
    std::vector<std::string> args = GetParam().options;
    // Relative names work here because the converter runs inside the temporary folder; the readers
    // below run elsewhere and need full paths.
    args.insert(args.end(), {"blank.png", "-o", "blank.svg", "-o", "blank.dxf"});
    const ProcessOutput run = runConvertProcess(args, dir.path().toStdString());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // A layer is still counted although it holds no outlines.
    EXPECT_NE(run.out.find(": 1 layer, 0 outlines, 0 segments"), std::string::npos) << run.out;

    const std::string svg = dir.filePath(QStringLiteral("blank.svg")).toStdString();
    const ProcessOutput rendered = runProcess("/usr/bin/rsvg-convert", {svg}, ".");
    EXPECT_EQ(rendered.exitStatus, 0) << rendered.err;
    const std::string dxf = dir.filePath(QStringLiteral("blank.dxf")).toStdString();
    const ProcessOutput read
        = runProcess("/usr/bin/python3", {"-c", "import ezdxf, sys; ezdxf.readfile(sys.argv[1])", dxf}, ".");
    EXPECT_EQ(read.exitStatus, 0) << read.err;
}

// GoogleTest builds test names from these, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Convert, ConvertEmptyPicture,
                         ::testing::Values(EmptyCase{"Edge", {}}, EmptyCase{"BlackAndWhite", {"-m", "bw"}},
                                           EmptyCase{"Centerline", {"-m", "centerline"}},
                                           EmptyCase{"ColorWithoutBackground", {"-m", "color", "--remove-background"}},
                                           EmptyCase{"GrayWithoutBackground", {"-m", "gray", "--remove-background"}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
