// Whole conversions of the fixtures: every mode and format is accepted by the real readers, and the
// files are byte for byte what the writers store for the engine's list.
#include "CGContextAPI.h"
#include "ProcessRun.h"
#include "TraceImageEngine.h"
#include "VectorOutput.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Runs the converter as a child process in a temporary folder and judges it by its exit status,
// its one summary line and the files it leaves. The first suite hands those files to external
// readers, so the tests need rsvg-convert, qpdf, pdftoppm and Python with ezdxf on the machine.
// The centreline tests compare stroke and segment counts between runs whose options differ. The
// last suite drives the engine inside the test process, passes its results to the export
// functions, and compares those files with the converter's byte for byte.
const std::string kFixtures = QM_FIXTURES_DIR;
const char* const kFixtureNames[] = {"logo-emblem.png", "photo-ladybird-crop.jpg", "text-scan.png"};

// Binary mode keeps line ends untouched, which the byte comparisons depend on. A file that cannot
// be opened gives an empty string, not an error, so two absent files would compare equal.
std::string fileBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

struct ModeCase {
    const char* fixture;
    const char* mode;
};

std::vector<ModeCase> modeCases()
{
    std::vector<ModeCase> cases;
    // Three fixtures times three modes give nine cases.
    for (const char* fixture : kFixtureNames)
        for (const char* mode : {"edge", "color", "gray"})
            cases.push_back({fixture, mode});
    return cases;
}

// GoogleTest accepts only ASCII letters, digits and underscores in a parameter's name, so
// everything else becomes an underscore: "logo-emblem.png" with "edge" gives
// "logo_emblem_png_edge".
std::string caseName(const ModeCase& c)
{
    std::string name = std::string(c.fixture) + "_" + c.mode;
    // std::isalnum is undefined for negative values, which a plain char can hold, hence the cast
    // to unsigned char.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

class EveryModeAndFormat : public ::testing::TestWithParam<ModeCase> {};

TEST_P(EveryModeAndFormat, RealReadersAcceptTheFiles)
{
    const ModeCase& c = GetParam();
    QTemporaryDir temporary;
    const std::string dir = temporary.path().toStdString();
    const std::string input = kFixtures + "/" + c.fixture;
    // The output names are relative and land in the temporary folder, the child's working
    // directory. The capitals in r.AI also check that the extension is recognised in any letter
    // case and that the name is kept as typed.
    const ProcessOutput run
        = runConvertProcess({"-m", c.mode, input, "-o", "r.pdf", "-o", "r.AI", "-o", "r.svg", "-o", "r.dxf"}, dir);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The output names must appear in the order of the -o options. The optional "s" lets a count
    // of one read "1 layer", and the time is matched only by its shape because it varies between
    // runs.
    const std::regex summary("(.*) -> r\\.pdf, r\\.AI, r\\.svg, r\\.dxf: (\\d+) layers?, (\\d+) outlines?, "
                             "(\\d+) segments?, \\d+\\.\\d\\d s");
    std::smatch match;
    const std::vector<std::string> out = lines(run.out);
    ASSERT_EQ(out.size(), 1u) << run.out;
    ASSERT_TRUE(std::regex_match(out[0], match, summary)) << out[0];
    EXPECT_EQ(match[1], input);
    const int layers = std::stoi(match[2]);
    // Edge mode gives a single layer. The other two modes run with the default of 8 colours, which
    // is where the upper limit comes from.
    if (std::string(c.mode) == "edge")
        EXPECT_EQ(layers, 1);
    else
        EXPECT_TRUE(layers >= 1 && layers <= 8) << layers;
    EXPECT_GT(std::stoi(match[3]), 0);

    const ProcessOutput svg = runProcess("rsvg-convert", {"r.svg", "-o", "r.png"}, dir);
    EXPECT_EQ(svg.exitStatus, 0) << svg.err;
    for (const char* pdf : {"r.pdf", "r.AI"}) {
        const ProcessOutput check = runProcess("qpdf", {"--check", pdf}, dir);
        EXPECT_EQ(check.exitStatus, 0) << pdf << ": " << check.out << check.err;
    }
    const ProcessOutput page = runProcess("pdftoppm", {"-png", "-singlefile", "r.pdf", "page"}, dir);
    EXPECT_EQ(page.exitStatus, 0) << page.err;
    // The script exits with 1 when the audit finds errors or the model space is empty, so a
    // well-formed drawing with nothing in it fails too. An exception from readfile also ends
    // Python with a nonzero status.
    const ProcessOutput dxf = runProcess("/usr/bin/python3",
                                         {"-c",
                                          "import ezdxf, sys\nd = ezdxf.readfile('r.dxf')\na = d.audit()\n"
                                          "sys.exit(1 if a.has_errors or len(d.modelspace()) == 0 else 0)"},
                                         dir);
    EXPECT_EQ(dxf.exitStatus, 0) << dxf.err;
    // An .ai output holds the same bytes as the .pdf of the same run.
    EXPECT_EQ(fileBytes(dir + "/r.pdf"), fileBytes(dir + "/r.AI"));
}

// Centreline mode: the summary counts strokes; every reader accepts the stroked files, and the DXF
// holds open polylines with a width.
TEST(CenterlineMode, StrokesInEveryFormatAndInTheSummary)
{
    QTemporaryDir temporary;
    const std::string dir = temporary.path().toStdString();
    const std::string input = kFixtures + "/text-scan.png";
    const ProcessOutput run
        = runConvertProcess({"-m", "line", input, "-o", "r.pdf", "-o", "r.svg", "-o", "r.dxf"}, dir);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // In this mode the summary has strokes in place of layers and outlines, so the pattern of the
    // other modes would not match.
    const std::regex summary("(.*) -> r\\.pdf, r\\.svg, r\\.dxf: (\\d+) strokes?, (\\d+) segments?, \\d+\\.\\d\\d s");
    const std::vector<std::string> out = lines(run.out);
    ASSERT_EQ(out.size(), 1u) << run.out;
    std::smatch match;
    ASSERT_TRUE(std::regex_match(out[0], match, summary)) << out[0];
    EXPECT_GT(std::stoi(match[2]), 10);
    // Each stroke has at least one segment, so the segment count cannot be the smaller one.
    EXPECT_GE(std::stoi(match[3]), std::stoi(match[2]));
    EXPECT_NE(fileBytes(dir + "/r.svg").find("fill=\"none\" stroke=\"#000000\" stroke-width="), std::string::npos);
    EXPECT_EQ(runProcess("rsvg-convert", {"r.svg", "-o", "r.png"}, dir).exitStatus, 0);
    EXPECT_EQ(runProcess("qpdf", {"--check", "r.pdf"}, dir).exitStatus, 0);
    // The script fails when there is no POLYLINE, when all of them are closed, or when one has a
    // default start width of zero or less. Closed polylines are allowed as long as at least one is
    // open.
    const ProcessOutput dxf = runProcess("/usr/bin/python3",
                                         {"-c",
                                          "import ezdxf, sys\nd = ezdxf.readfile('r.dxf')\na = d.audit()\n"
                                          "p = [e for e in d.modelspace() if e.dxftype() == 'POLYLINE']\n"
                                          "sys.exit(1 if a.has_errors or not p or not any(not e.is_closed for e in p)"
                                          " or any(e.dxf.default_start_width <= 0 for e in p) else 0)"},
                                         dir);
    EXPECT_EQ(dxf.exitStatus, 0) << dxf.err;
}

// The zeros are what a caller gets when the summary could not be read.
struct StrokeCounts {
    int strokes = 0;
    int segments = 0;
};

// Converts the text scan in centreline mode with extra options; the counts come from the summary.
StrokeCounts convertTextScanToStrokes(const std::vector<std::string>& extra, const std::string& dir,
                                      const std::string& svg)
{
    std::vector<std::string> args = {"-m", "centerline", kFixtures + "/text-scan.png", "-o", svg};
    args.insert(args.end(), extra.begin(), extra.end());
    const ProcessOutput run = runConvertProcess(args, dir);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // The pattern has to cover the whole output, and its dots do not match a line break, so a
    // second line of output makes the match fail.
    const std::regex summary(".*: (\\d+) strokes?, (\\d+) segments?, .*\n");
    std::smatch match;
    if (!std::regex_match(run.out, match, summary)) {
        // The ASSERT macros return without a value and cannot be used in a function that returns
        // one. ADD_FAILURE records the failure and lets the caller go on with zero counts.
        ADD_FAILURE() << run.out;
        return {};
    }
    return {std::stoi(match[1]), std::stoi(match[2])};
}

// The tracing options reach the centreline mode; spelled out at their defaults they change nothing.
TEST(CenterlineMode, TracingOptionsReachTheStrokes)
{
    QTemporaryDir temporary;
    const std::string dir = temporary.path().toStdString();
    const StrokeCounts plain = convertTextScanToStrokes({}, dir, "plain.svg");
    // The counts are not needed here: equal bytes say more than equal counts.
    convertTextScanToStrokes({"--cutoff", "auto", "--speckle", "2", "--tolerance", "0.2"}, dir, "defaults.svg");
    EXPECT_EQ(fileBytes(dir + "/plain.svg"), fileBytes(dir + "/defaults.svg"));
    ASSERT_GT(plain.strokes, 10);

    // Which pixels are ink follows the cutoff (its exact boundary is the engine tests' part).
    for (const char* cutoff : {"60", "220"}) {
        // Both rounds write the same file, so each comparison has to follow its own conversion
        // directly.
        convertTextScanToStrokes({"--cutoff", cutoff}, dir, "cutoff.svg");
        EXPECT_NE(fileBytes(dir + "/cutoff.svg"), fileBytes(dir + "/plain.svg")) << cutoff;
    }

    // The default is 2, so 0 can only keep as many strokes or more, while 20 has to drop some.
    EXPECT_GE(convertTextScanToStrokes({"--speckle", "0"}, dir, "all.svg").strokes, plain.strokes);
    EXPECT_LT(convertTextScanToStrokes({"--speckle", "20"}, dir, "long.svg").strokes, plain.strokes);

    // Tolerance changes how many segments describe a stroke, not which strokes are found: against
    // the default of 0.2, 0 needs more segments and 2 needs fewer.
    const StrokeCounts tight = convertTextScanToStrokes({"--tolerance", "0"}, dir, "tight.svg");
    const StrokeCounts loose = convertTextScanToStrokes({"--tolerance", "2"}, dir, "loose.svg");
    EXPECT_EQ(tight.strokes, plain.strokes);
    EXPECT_EQ(loose.strokes, plain.strokes);
    EXPECT_GT(tight.segments, plain.segments);
    EXPECT_LT(loose.segments, plain.segments);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EveryModeAndFormat, ::testing::ValuesIn(modeCases()),
                         [](const auto& info) { return caseName(info.param); });

// The engine driven directly, in the window's order, without the converter's own code.
struct DirectRun {
    // Guards the fields below, which the engine's callbacks write while traceDirectly waits on
    // them.
    std::mutex mutex;
    std::condition_variable changed;
    bool previewEnded = false;
    bool traceEnded = false;
    std::vector<TraceResult> results;
};
// The callbacks have no parameter for user data, so they reach the current run through this
// pointer. They do not test it for null, and it allows only one run at a time.
DirectRun* g_direct = nullptr;

void directPreview(const unsigned char*, uint32_t, uint32_t, bool) {}
void directResult(const std::vector<TraceResult>& results)
{
    // Each call replaces the stored list, so the last one delivered is what counts.
    std::lock_guard lock(g_direct->mutex);
    g_direct->results = results;
}
void directState(int32_t state)
{
    std::lock_guard lock(g_direct->mutex);
    // The |= keeps a flag set once its state has been seen, whatever states follow.
    g_direct->previewEnded |= state == kStatePreviewEnds;
    g_direct->traceEnded |= state == kStateTraceEnds;
    g_direct->changed.notify_all();
}

// The order matters: g_direct is set before the engine exists, tracing starts only after the
// preview has ended, and the engine is destroyed before g_direct is cleared and the run goes out
// of scope. The caller's pixel buffer stays alive throughout.
std::vector<TraceResult> traceDirectly(const TraceImage& image, int32_t mode)
{
    DirectRun run;
    g_direct = &run;
    // 60, 8, 8 and true are the converter's default settings. They have to stay equal to those, or
    // the byte comparison would compare two different traces.
    TraceImageEngineHandle engine
        = createTraceImageEngine(mode, 60, 8, 8, true, directPreview, directResult, directState);
    setTraceImage(engine, image);
    {
        std::unique_lock lock(run.mutex);
        // The predicate covers both a state that arrived before the wait began and a spurious
        // wake-up.
        run.changed.wait(lock, [&] { return run.previewEnded; });
    }
    startTraceImage(engine);
    {
        std::unique_lock lock(run.mutex);
        run.changed.wait(lock, [&] { return run.traceEnded; });
    }
    destroyTraceImageEngine(engine);
    g_direct = nullptr;
    // A member of a local object is not moved implicitly on return, so without std::move the whole
    // list would be copied.
    return std::move(run.results);
}

class SameBytes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(SameBytes, AsTheWritersGivenTheEnginesList)
{
    const ModeCase& c = GetParam();
    const std::string input = kFixtures + "/" + c.fixture;
    DecodedImage decoded;
    DecodeError error;
    ASSERT_TRUE(readImageFile(QString::fromStdString(input), decoded, error)) << error.logText.toStdString();
    // Four bytes a pixel. Widening the first factor to size_t makes the whole product size_t, so
    // it does not overflow in 32 bits.
    std::vector<unsigned char> buffer(size_t(decoded.nWidth) * decoded.nHeight * 4);
    ASSERT_EQ(GetNSImageData(decoded, decoded.nWidth, decoded.nHeight, buffer.data(), 1), 0);
    // Anything other than edge or color falls through to gray, so a case with a further mode needs
    // its own branch here.
    const int32_t mode = std::string(c.mode) == "edge" ? kModeEdge
        : std::string(c.mode) == "color"               ? kModeColor
                                                       : kModeColorGray;
    const std::vector<TraceResult> results = traceDirectly({buffer.data(), decoded.nWidth, decoded.nHeight}, mode);
    ASSERT_FALSE(results.empty());

    QTemporaryDir temporary;
    const std::string dir = temporary.path().toStdString();
    const ProcessOutput run
        = runConvertProcess({"-m", c.mode, input, "-o", "c.svg", "-o", "c.pdf", "-o", "c.dxf", "-o", "c.ai"}, dir);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const int32_t w = decoded.nWidth, h = decoded.nHeight;
    // The reference files take the stem w beside the converter's c, so neither set overwrites the
    // other.
    ASSERT_EQ(exportSVG(results, w, h, dir + "/w.svg").status, StoreStatus::Stored);
    ASSERT_EQ(exportPDF(results, w, h, dir + "/w.pdf").status, StoreStatus::Stored);
    ASSERT_EQ(exportDXF(results, w, h, dir + "/w.dxf").status, StoreStatus::Stored);
    ASSERT_EQ(exportAI(results, w, h, dir + "/w.ai").status, StoreStatus::Stored);
    for (const char* ext : {"svg", "pdf", "dxf", "ai"}) {
        const std::string converted = fileBytes(dir + "/c." + ext);
        // Without this check, two missing files would both read as empty and pass as equal.
        EXPECT_FALSE(converted.empty()) << ext;
        EXPECT_TRUE(converted == fileBytes(dir + "/w." + ext)) << ext << " differs from the writer's bytes";
    }
}

// Each mode and each fixture appears once, in three pairs instead of all nine.
INSTANTIATE_TEST_SUITE_P(Fixtures, SameBytes,
                         ::testing::Values(ModeCase{"logo-emblem.png", "edge"},
                                           ModeCase{"photo-ladybird-crop.jpg", "color"},
                                           ModeCase{"text-scan.png", "gray"}),
                         [](const auto& info) { return caseName(info.param); });

} // namespace
