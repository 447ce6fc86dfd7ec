// The HPGL and G-code files as their readers take them: hp2xx plots the HPGL and gcode-toolpath
// follows the G-code, and what they draw is the trace as rsvg-convert draws its SVG with the
// machine's pen, at the size the settings give.
#include "MachineReaders.h"
#include "MachineText.h"
#include "PlotterPaths.h"
#include "VectorOutput.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kPageWidth = 60;
constexpr int kPageHeight = 40;
constexpr int kDpi = 144;
// hp2xx draws its thinnest pen one pixel wide and wider ones in coarse steps; the reference's line,
// a little wider, has no gaps where its anti-aliasing splits it over two pixels.
constexpr int kHpglPenTenthsMm = 1;
constexpr double kHpglReferencePenMm = 0.25;
// The G-code's moves and the reference drawn with one pen.
constexpr double kGcodePenMm = 0.4;
// Pixels of the two pictures' edges may fall a pixel or two apart where each reader rounds.
constexpr int kReach = 2;

TraceResult strokeLayer(int red, int green, int blue, std::vector<TracePath> strokes)
{
    for (TracePath& stroke : strokes)
        stroke.bClosed = false;
    TraceResult result = layer(red, green, blue, std::move(strokes));
    result.bStroked = true;
    result.fLineWidth = 3;
    return result;
}

// A square at the top-left, a disc at the top-right and a stroke along the bottom: each one alone,
// and all three as layers of three colours, so a picture turned over or shifted shows.
struct MachineFixture {
    const char* name;
    std::vector<TraceResult> results;
};

std::vector<MachineFixture> machineFixtures()
{
    const TracePath stroke = outline({moveTo(6, 34), curveTo(15, 24, 30, 40, 40, 30), corner(40, 30, 55, 36)});
    return {
        {"square", {layer(0, 0, 0, {rectangle(5, 5, 20, 20, true)})}},
        {"disc", {layer(0, 0, 0, {circle(42, 14, 9, false)})}},
        {"stroke", {strokeLayer(0, 0, 0, {stroke})}},
        {"three layers",
         {layer(200, 0, 0, {rectangle(5, 5, 20, 20, true)}), layer(0, 0, 200, {circle(42, 14, 9, true)}),
          strokeLayer(0, 0, 0, {stroke})}},
    };
}

// The trace as the machine draws it: every outline and stroke a black line of the pen's width.
std::vector<TraceResult> drawnWithPen(std::vector<TraceResult> results, double pointsPerPixel, double penMm)
{
    const double penPixels = penMm / (pointsPerPixel * 25.4 / 72.0);
    for (TraceResult& result : results) {
        if (!result.bStroked)
            for (TracePath& path : result.paths)
                path.bClosed = true;
        result.bStroked = true;
        result.fLineWidth = static_cast<float>(penPixels);
        result.nRed = result.nGreen = result.nBlue = 0;
    }
    return results;
}

class MachineReaders : public testing::Test {
protected:
    void SetUp() override { setenv("XDG_RUNTIME_DIR", m_folder.path().c_str(), 1); }

    // rsvg-convert's picture of the trace drawn with the pen, the page at pointsPerPixel.
    Raster reference(const std::vector<TraceResult>& results, double pointsPerPixel, double penMm)
    {
        const std::string svg = m_folder.file("reference.svg");
        EXPECT_EQ(exportSVG(drawnWithPen(results, pointsPerPixel, penMm), kPageWidth, kPageHeight, svg).status,
                  StoreStatus::Stored);
        return renderSvgAt(svg, m_folder, static_cast<int>(std::lround(kDpi * pointsPerPixel)), "reference.png");
    }

    ScratchFolder m_folder;
};

TEST_F(MachineReaders, Hp2xxPlotsTheTraceRightWayUpAtItsSize)
{
    for (const MachineFixture& fixture : machineFixtures()) {
        SCOPED_TRACE(fixture.name);
        const std::string plt = m_folder.file("plot.plt");
        ASSERT_EQ(exportHPGL(fixture.results, kPageWidth, kPageHeight, plt).status, StoreStatus::Stored);
        const Raster plotted = inkCrop(plotHpgl(plt, m_folder, kDpi, kHpglPenTenthsMm));
        const Raster expected = inkCrop(reference(fixture.results, 1.0, kHpglReferencePenMm));

        ASSERT_GT(inkPixels(expected), 0);
        EXPECT_NEAR(plotted.width, expected.width, kReach);
        EXPECT_NEAR(plotted.height, expected.height, kReach);
        EXPECT_LE(strayInk(plotted, expected, kReach), inkPixels(expected) / 100)
            << "of " << inkPixels(expected) << " dark pixels";
    }
}

struct GcodeCase {
    const char* profile; // the built-in profile, also the reader's machine
    double pointsPerPixel;
};

TEST_F(MachineReaders, GcodeReaderDrawsTheTraceAtItsSize)
{
    const GcodeCase cases[] = {{"pen", 1.0}, {"laser", 1.0}, {"pen", 2.5}};
    for (const GcodeCase& row : cases) {
        for (const MachineFixture& fixture : machineFixtures()) {
            SCOPED_TRACE(std::string(fixture.name) + ", " + row.profile + ", " + std::to_string(row.pointsPerPixel));
            OutputSettings settings;
            settings.pointsPerPixel = row.pointsPerPixel;
            ASSERT_TRUE(builtInGcodeProfile(row.profile, settings.gcode));
            const std::string path = m_folder.file("drawing.gcode");
            ASSERT_EQ(exportGcode(fixture.results, kPageWidth, kPageHeight, path, settings).status,
                      StoreStatus::Stored);
            const GcodeReading reading = readGcode(path, row.profile);
            EXPECT_EQ(reading.units, "G21");
            EXPECT_EQ(reading.distance, "G90");
            EXPECT_EQ(reading.unreadLines, 0);
            EXPECT_EQ(reading.arcs, 0);
            for (const MachineMove& move : reading.moves) {
                const bool across = move.x1 != move.x2 || move.y1 != move.y2;
                // Travel is rapid with the tool off; drawing is at the feed with the tool on.
                EXPECT_FALSE(across && move.rapid && move.toolOn) << move.x2 << " " << move.y2;
                EXPECT_FALSE(across && !move.rapid && !move.toolOn) << move.x2 << " " << move.y2;
            }
            const double mm = millimetresPerPixel(settings);
            const Raster drawn = drawMoves(reading.moves, kPageWidth * mm, kPageHeight * mm, kDpi, kGcodePenMm);
            const Raster expected = reference(fixture.results, row.pointsPerPixel, kGcodePenMm);
            ASSERT_GT(inkPixels(expected), 0);
            EXPECT_NEAR(drawn.width, expected.width, 1);
            EXPECT_NEAR(drawn.height, expected.height, 1);
            EXPECT_LE(strayInk(drawn, expected, kReach), inkPixels(expected) / 100)
                << "of " << inkPixels(expected) << " dark pixels";
        }
    }
}

} // namespace
