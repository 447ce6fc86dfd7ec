// Inputs that others send: an SVG's references to other files are not followed, and the converter
// says which were skipped.
#include "DecodeTestFiles.h"
#include "ProcessRun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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
    ASSERT_TRUE(writeBytes(secret, pngBytes(solidImage(16, 16, Qt::black))));
    ASSERT_TRUE(writeBytes(dir.filePath(QStringLiteral("drawing.svg")), svgReferring(secret.toUtf8(), "parts.svg#a")));

    const ProcessOutput run = runConvertProcess({"drawing.svg", "-o", "out.svg"}, dir.path().toStdString());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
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
