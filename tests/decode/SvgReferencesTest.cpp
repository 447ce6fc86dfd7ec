// An SVG input reads nothing but itself: references to other files are taken out before Qt's SVG
// reader sees the document, and each is reported.
#include "CGContextAPI.h"
#include "DecodeTestFiles.h"
#include "SvgFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds small SVG documents from one shared opening tag and checks the removal of references at
// two levels. The first tests call svgWithoutExternalReferences directly and compare its output
// bytes, its list of skipped references and its return value. The last test writes whole files,
// reads them with readImageFile and judges by the colour of a pixel whether a picture was loaded.
// The opening tag leaves its element open, so each test has to append the body and the closing tag
// itself.
const QByteArray kOpen("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                       "width=\"8\" height=\"8\">");

// The strings in skipped serve twice: as the exact list to be reported, and as text that must be
// gone from the output. The name becomes the test's suffix, so it has to be unique and free of
// spaces.
struct ReferenceCase {
    const char* name;
    QByteArray body;
    QStringList skipped;
};

// References are expected back exactly as written, so the capitals of DATA: and the space before
// b.png stay. In SeveralInOrder, #local points into the document itself and must not be listed.
std::vector<ReferenceCase> referenceCases()
{
    return {
        {"AbsolutePath", "<image width=\"8\" height=\"8\" xlink:href=\"/etc/passwd\"/>", {"/etc/passwd"}},
        {"RelativeName", "<image width=\"8\" height=\"8\" href=\"photo.png\"/>", {"photo.png"}},
        {"FileUrl", "<image width=\"8\" height=\"8\" xlink:href=\"file:///home/a/b.png\"/>", {"file:///home/a/b.png"}},
        {"WebAddress",
         "<image width=\"8\" height=\"8\" xlink:href=\"http://example.org/p.png\"/>",
         {"http://example.org/p.png"}},
        {"UseOfAnotherFile", "<use xlink:href=\"other.svg#shape\"/>", {"other.svg#shape"}},
        {"GradientOfAnotherFile", "<linearGradient id=\"g\" xlink:href=\"style.svg#base\"/>", {"style.svg#base"}},
        {"PrefixBoundToAnotherNamespace",
         "<image xmlns:xlink=\"http://example.org/not-xlink\" width=\"8\" height=\"8\" xlink:href=\"/etc/passwd\"/>",
         {"/etc/passwd"}},
        {"OtherPrefixOfAnyNamespace", "<use xmlns:q=\"urn:q\" q:href=\"other.svg#shape\"/>", {"other.svg#shape"}},
        {"DataSchemeInCapitals", "<image width=\"8\" height=\"8\" href=\"DATA:image/png;base64,AA==\"/>",
         {"DATA:image/png;base64,AA=="}},
        {"SeveralInOrder",
         "<g><image xlink:href=\"a.png\"/></g><image xlink:href=\"#local\"/><image xlink:href=\" b.png\"/>",
         {"a.png", " b.png"}},
    };
}

class SvgExternalReference : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(SvgExternalReference, TakenOutAndReported)
{
    const ReferenceCase& c = GetParam();
    const QByteArray document = kOpen + c.body + "</svg>";
    QByteArray safe;
    QStringList skipped;
    ASSERT_TRUE(svgWithoutExternalReferences(document, safe, skipped));
    EXPECT_EQ(skipped, c.skipped);
    for (const QString& reference : c.skipped)
        EXPECT_FALSE(safe.contains(reference.toUtf8())) << safe.toStdString();
    // Without this check an empty output would pass the loop above.
    EXPECT_TRUE(safe.contains("<svg")) << safe.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Svg, SvgExternalReference, ::testing::ValuesIn(referenceCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SvgReferences, DocumentWithoutExternalReferencesKeptByteForByte)
{
    // The single quotes, repeated spaces, comment and line breaks would hardly survive being
    // parsed and written anew, so equality shows that the input bytes are kept. The web address in
    // the a element is a link, not content to load, and stays too.
    const QByteArray document = "<?xml version=\"1.0\"?>\n<!-- drawn by hand -->\n" + kOpen
        + "<defs><linearGradient id=\"a\"/><linearGradient id=\"b\" xlink:href=\"#a\"/></defs>\n"
          "<a href=\"https://example.org/\"><rect   width='4' height=\"4\"/></a>\n"
          "<image width=\"1\" height=\"1\" href=\"data:image/png;base64,iVBORw0KGgo=\"/></svg>\n";
    QByteArray safe;
    QStringList skipped;
    ASSERT_TRUE(svgWithoutExternalReferences(document, safe, skipped));
    EXPECT_TRUE(skipped.isEmpty());
    EXPECT_EQ(safe, document);
}

TEST(SvgReferences, DocumentThatIsNotWellFormedIsRefused)
{
    // The output starts filled, so finding it empty proves that a failed call clears it.
    QByteArray safe("earlier");
    QStringList skipped;
    EXPECT_FALSE(svgWithoutExternalReferences(kOpen + "<image xlink:href=\"/etc/passwd\"/><g></svg>", safe, skipped));
    EXPECT_TRUE(safe.isEmpty());
}

// A red picture covers a blue square: read from a data: URL it shows, from a file it does not, and the
// rest of the document is still drawn.
TEST(SvgReferences, ImageFromAFileIsNotReadButOneFromADataUrlIs)
{
    QTemporaryDir dir;
    const QString red = dir.filePath(QStringLiteral("red.png"));
    const QByteArray png = pngBytes(solidImage(8, 8, Qt::red));
    ASSERT_TRUE(writeBytes(red, png));
    const struct {
        QByteArray href;
        bool redShown;
        QStringList skipped;
        QByteArray binding = {};
    } cases[] = {
        {red.toUtf8(), false, {red}},
        {"red.png", false, {QStringLiteral("red.png")}},
        {"data:image/png;base64," + png.toBase64(), true, {}},
        // The reader follows xlink:href by its name even where the prefix means something else.
        {red.toUtf8(), false, {red}, " xmlns:xlink=\"urn:not-xlink\""},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("drawing.svg"));
        ASSERT_TRUE(writeBytes(
            path,
            kOpen + "<rect width=\"8\" height=\"8\" fill=\"blue\"/><image" + c.binding
                + " width=\"8\" height=\"8\" xlink:href=\"" + c.href + "\"/></svg>"));
        DecodedImage decoded;
        DecodeError error;
        // A skipped reference is no error: reading succeeds in every case.
        ASSERT_TRUE(readImageFile(path, decoded, error)) << error.logText.toStdString();
        EXPECT_EQ(decoded.skippedReferences, c.skipped);
        // The image comes after the square and has its size, so the centre is red only if the
        // picture was loaded.
        const QColor centre = decoded.image.pixelColor(4, 4);
        EXPECT_EQ(centre, c.redShown ? QColor(Qt::red) : QColor(Qt::blue)) << c.href.left(40).toStdString();
    }
}

} // namespace
