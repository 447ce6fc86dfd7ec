// The HPGL and G-code text of small results: the commands, the pens, the tool lines of the profile
// and the numbers, byte for byte where the bytes are the contract.
#include "MachineText.h"
#include "OutputFixtures.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// A 10-pixel square at the top-left of a 10-pixel-high page: 10 px = 3.528 mm = 141 plotter units.
std::vector<TraceResult> square()
{
    return {layer(0, 0, 0, {rectangle(0, 0, 10, 10, true)})};
}

// The newline that ends the text adds no empty last entry, since getline stops when nothing
// follows it.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(HpglText, SquareIsOneClosedPenDownPathTurnedUp)
{
    // The page is 10 pixels high and HPGL counts y upwards, so the start at pixel (0, 0) becomes
    // 0,141. The next corners (10, 0), (10, 10) and (0, 10) become 141,141, 141,0 and 0,0, and the
    // last pair returns to the start to close the square.
    EXPECT_EQ(buildHpglText(square(), 10), "IN;\nSP1;\nPU0,141;\nPD141,141,141,0,0,0,0,141;\nPU;\nSP0;\n");
}

TEST(HpglText, EachColourHasItsPenAndLayersArePaintedLastFirst)
{
    // The third layer has no paths. It selects no pen but still uses up number 3, so the black
    // layer after it is pen 4.
    const std::vector<TraceResult> results
        = {layer(255, 0, 0, {rectangle(0, 0, 2, 2, true)}), layer(0, 255, 0, {rectangle(4, 0, 6, 2, true)}),
           layer(0, 0, 255, {}), layer(0, 0, 0, {rectangle(8, 0, 9, 2, true)})};
    std::vector<std::string> pens;
    for (const std::string& line : linesOf(buildHpglText(results, 10)))
        if (line.starts_with("SP"))
            pens.push_back(line);
    EXPECT_EQ(pens, (std::vector<std::string>{"SP4;", "SP2;", "SP1;", "SP0;"}));
}

TEST(HpglText, LongPathsAreCutIntoShortPenDownCommandsAndDotsStay)
{
    // Each of the 50 corners gives two points, and for even i both are (i, 0). That leaves 75
    // points that differ from the one before, which at 32 a command need at least three commands.
    std::vector<TraceCurve> curves = {moveTo(0, 0)};
    for (int i = 1; i <= 50; ++i)
        curves.push_back(corner(static_cast<float>(i), static_cast<float>(i % 2), static_cast<float>(i), 0));
    // At 1.411 units a pixel, x 20 gives 282.2 and x 20.01 gives 282.4, so both ends round to 282.
    // The y of 5, turned up on the 10-pixel page, gives 70.6 and rounds to 71.
    TracePath dot = outline({moveTo(20, 5), corner(20.01f, 5, 20, 5)});
    const std::string text = buildHpglText({layer(0, 0, 0, {outline(curves)}), layer(9, 9, 9, {dot})}, 10);
    size_t penDowns = 0;
    for (const std::string& line : linesOf(text)) {
        ASSERT_TRUE(line.ends_with(";")) << line;
        if (!line.starts_with("PD"))
            continue;
        ++penDowns;
        // A list of 32 points has 64 numbers and so 63 commas between them.
        EXPECT_LE(static_cast<size_t>(std::count(line.begin(), line.end(), ',')), 2 * 32 - 1) << line;
    }
    EXPECT_GE(penDowns, 3u);
    // The dot rounds to one plotter point, drawn where it is.
    EXPECT_NE(text.find("SP2;\nPU282,71;\nPD282,71;\n"), std::string::npos) << text;
}

TEST(GcodeText, ProfileLinesFrameEveryPathAndTheJob)
{
    OutputSettings settings;
    settings.gcode = {{"G28", "M7"}, {"M9"}, {"M3 S300"}, {"M5"}, 1234.5};
    // The corner point lies on the start, so the first half of the segment has no length and the
    // expected text has a single G1 for it.
    TracePath stroke = outline({moveTo(0, 0), corner(0, 0, 72, 0)});
    stroke.bClosed = false;
    TraceResult strokes = layer(16, 32, 48, {stroke});
    strokes.bStroked = true;
    // With a pixel of one point, 72 pixels are 25.4 mm and 36 are 12.7 mm. The top edge y = 0
    // therefore comes out as Y12.7. The path is open, so no move leads back to X0.
    EXPECT_EQ(buildGcodeText({strokes}, 72, 36, settings),
              "; Quillmark G-code: 25.4 x 12.7 mm\n"
              "G21\nG90\nF1234.5\n"
              "G28\nM7\n"
              "; pen 1, colour #102030\n"
              "G0 X0 Y12.7\n"
              "M3 S300\n"
              "G1 X25.4 Y12.7\n"
              "M5\n"
              "M9\n");
}

TEST(GcodeText, DefaultProfileIsThePen)
{
    const std::string text = buildGcodeText(square(), 10, 10);
    // The doubled G0 Z5 is intended: the first lifts the pen after the path, the second opens the
    // lines that end the job.
    for (const char* expected : {"\nF1500\n", "\nG0 Z5\n; pen 1", "\nG0 X0 Y3.528\nG1 Z0\nG1 X3.528 Y3.528\n",
                                 "\nG1 X0 Y3.528\nG0 Z5\nG0 Z5\nG0 X0 Y0\n"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
}

TEST(MachineExports, EmptyListStoresNothingAndEmptyLayerStoresAnEmptyJob)
{
    ScratchFolder folder;
    setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    EXPECT_EQ(exportHPGL({}, 10, 10, folder.file("a.plt")).status, StoreStatus::NothingToStore);
    EXPECT_EQ(exportGcode({}, 10, 10, folder.file("a.gcode")).status, StoreStatus::NothingToStore);
    EXPECT_FALSE(fileExists(folder.file("a.plt")));
    EXPECT_FALSE(fileExists(folder.file("a.gcode")));

    // A list with one blank layer is not an empty list: it is stored as a job that selects no pen.
    ASSERT_EQ(exportHPGL({TraceResult{}}, 10, 10, folder.file("b.plt")).status, StoreStatus::Stored);
    EXPECT_EQ(readFile(folder.file("b.plt")), "IN;\nPU;\nSP0;\n");
    ASSERT_EQ(exportGcode({TraceResult{}}, 10, 10, folder.file("b.gcode")).status, StoreStatus::Stored);
    EXPECT_EQ(readFile(folder.file("b.gcode")).find("G1"), std::string::npos);

    // The folder "missing" is never made, so the file cannot be created, and the error has to name
    // the path.
    const StoreResult failed = exportHPGL(square(), 10, 10, folder.file("missing/c.plt"));
    EXPECT_EQ(failed.status, StoreStatus::Failed);
    EXPECT_NE(failed.error.find("missing/c.plt"), std::string::npos) << failed.error;
}

} // namespace
