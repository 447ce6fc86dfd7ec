// Inputs that others send: an SVG's references to other files are not followed, and the converter
// says which were skipped; odd file names are opened as given and printed escaped.
#include "DecodeTestFiles.h"
#include "ProcessRun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Both texts go into the markup as they are, without XML escaping, so they must be legal inside a
// double-quoted attribute. The first lands in an image element and the second in a use element.
// The plain rectangle needs no other file, so there is still a shape to trace when both references
// are skipped.
QByteArray svgReferring(const QByteArray& first, const QByteArray& second)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"16\" "
           "height=\"16\"><rect width=\"8\" height=\"8\"/><image width=\"16\" height=\"16\" xlink:href=\""
        + first + "\"/><use xlink:href=\"" + second + "\"/></svg>\n";
}

TEST(ConvertSvgReferences, EachSkippedReferenceNamedUnlessQuiet)
{
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("secret.png"));
    // The referenced picture exists and is a valid PNG, so a warning about it cannot come from a
    // missing or damaged file.
    ASSERT_TRUE(writeBytes(secret, pngBytes(solidImage(16, 16, Qt::black))));
    ASSERT_TRUE(writeBytes(dir.filePath(QStringLiteral("drawing.svg")), svgReferring(secret.toUtf8(), "parts.svg#a")));

    const ProcessOutput run = runConvertProcess({"drawing.svg", "-o", "out.svg"}, dir.path().toStdString());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // The whole list is compared, so the warnings must come in document order and one extra line
    // on standard error fails the test.
    EXPECT_EQ(lines(run.err),
              (std::vector<std::string>{
                  "quillmark: drawing.svg: warning: the reference to '" + secret.toStdString() + "' was not followed",
                  "quillmark: drawing.svg: warning: the reference to 'parts.svg#a' was not followed"}));
    EXPECT_EQ(lines(run.out).size(), 1u) << run.out;
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("out.svg"))));

    const ProcessOutput quiet = runConvertProcess({"-q", "drawing.svg", "-o", "quiet.svg"}, dir.path().toStdString());
    EXPECT_EQ(quiet.exitStatus, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out, "");
}

} // namespace

namespace {

// A name is whatever bytes the system allows: one that is not UTF-8 is opened as given, and control
// characters in a name never split the one-line message.
TEST(ConvertOddNames, NameThatIsNotUtf8IsOpenedAndWritten)
{
    QTemporaryDir dir;
    // The byte 0xE9 would open a three-byte sequence in UTF-8, but a full stop follows it, so the
    // name is not valid UTF-8.
    const std::string input = "caf\xe9.png";
    const std::string output = "caf\xe9.svg";
    // Plain C calls take the name as bytes here and in the final check; a trip through QString
    // could alter the invalid byte.
    std::FILE* file = std::fopen((dir.path().toStdString() + "/" + input).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const QByteArray png = pngBytes(solidImage(8, 8, Qt::red));
    std::fwrite(png.constData(), 1, size_t(png.size()), file);
    std::fclose(file);

    const ProcessOutput run = runConvertProcess({input, "-o", output}, dir.path().toStdString());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Searching backwards from position 0 can match only at the start, so 0 means the summary
    // begins with both names byte for byte.
    EXPECT_EQ(run.out.rfind(input + " -> " + output + ": ", 0), 0u) << run.out;
    EXPECT_EQ(access((dir.path().toStdString() + "/" + output).c_str(), F_OK), 0);
}

TEST(ConvertOddNames, ControlCharactersInNamesPrintedEscaped)
{
    QTemporaryDir dir;
    // The name holds a line feed and an escape byte. Printed raw, the line feed would make lines()
    // return two entries; escaped, the message stays one entry.
    const ProcessOutput missing
        = runConvertProcess({"new\nline\x1b[2J.png", "-o", "out.svg"}, dir.path().toStdString());
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_EQ(
        lines(missing.err),
        std::vector<std::string>{"quillmark: new\\nline\\x1b[2J.png: cannot be read (No such file or directory)"});

    ASSERT_TRUE(writeBytes(dir.filePath(QStringLiteral("logo.png")), pngBytes(solidImage(8, 8, Qt::red))));
    // The input is readable this time, so the failure has to come from the output, whose folder
    // does not exist. This covers the escaping of the second name in a message.
    const ProcessOutput unwritable
        = runConvertProcess({"logo.png", "-o", "no\rwhere/out.svg"}, dir.path().toStdString());
    EXPECT_EQ(unwritable.exitStatus, 1);
    EXPECT_EQ(
        lines(unwritable.err),
        std::vector<std::string>{"quillmark: logo.png: cannot write no\\rwhere/out.svg (No such file or directory)"});
}

} // namespace
