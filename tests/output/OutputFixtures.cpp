/*
 * Builds small trace results by hand and gives the output tests their files, folders and child
 * processes. The segment makers return curves without a number, outline numbers them into a path,
 * layer numbers paths into a result, and the scene functions combine these in pixels with y down.
 * ScratchFolder removes its folder through runCommand when the object goes, and StoreFolders sets
 * up two folders inside one before the test body runs. The environment variable it sets holds for
 * the whole process, not just for one test.
 */
#include "OutputFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

TraceCurve moveTo(float x, float y)
{
    // Type 1 uses the first point alone. The index 0 is a placeholder until outline numbers the
    // segment.
    return {0, 1, {x, y}, {}, {}};
}

TraceCurve corner(float cornerX, float cornerY, float endX, float endY)
{
    // Type 2 stands for two straight lines, to the corner and on to the end. A single straight
    // line is written by putting the corner on the start point.
    return {0, 2, {cornerX, cornerY}, {endX, endY}, {}};
}

TraceCurve curveTo(float c1x, float c1y, float c2x, float c2y, float endX, float endY)
{
    return {0, 3, {c1x, c1y}, {c2x, c2y}, {endX, endY}};
}

TraceCurve unknownSegment(int type)
{
    // The repeated 99 is easy to spot in the output should a writer draw a segment whose type it
    // does not know.
    return {0, type, {99, 99}, {99, 99}, {99, 99}};
}

TracePath outline(std::vector<TraceCurve> curves)
{
    // bClosed keeps its default here; a test that wants an open line clears it on the returned
    // path.
    TracePath path;
    for (size_t i = 0; i < curves.size(); ++i) {
        curves[i].nIndex = static_cast<int32_t>(i + 1);
    }
    path.curves = std::move(curves);
    return path;
}

TraceResult layer(int red, int green, int blue, std::vector<TracePath> paths)
{
    TraceResult result;
    result.nRed = red;
    result.nGreen = green;
    result.nBlue = blue;
    for (size_t i = 0; i < paths.size(); ++i) {
        paths[i].nIndex = static_cast<int32_t>(i + 1);
    }
    result.paths = std::move(paths);
    return result;
}

TracePath circle(int centerX, int centerY, int radius, bool clockwise)
{
    float cx = static_cast<float>(centerX);
    float cy = static_cast<float>(centerY);
    float r = static_cast<float>(radius);
    // 0.5523 of the radius is the usual handle length for a quarter circle made of one cubic
    // curve. Rounding keeps the points whole: radius 40 gives 22.09 and so 22, radius 25 gives
    // 13.8 and so 14.
    float k = std::round(r * 0.5523f);
    // Screen clockwise (y down): top, right, bottom, left.
    std::vector<TraceCurve> curves = {moveTo(cx, cy - r)};
    if (clockwise) {
        curves.push_back(curveTo(cx + k, cy - r, cx + r, cy - k, cx + r, cy));
        curves.push_back(curveTo(cx + r, cy + k, cx + k, cy + r, cx, cy + r));
        curves.push_back(curveTo(cx - k, cy + r, cx - r, cy + k, cx - r, cy));
        curves.push_back(curveTo(cx - r, cy - k, cx - k, cy - r, cx, cy - r));
    } else {
        // The same four arcs taken top, left, bottom, right. Scenes use this direction for a
        // ring's inner circle, so that it cuts a hole in the outer one.
        curves.push_back(curveTo(cx - k, cy - r, cx - r, cy - k, cx - r, cy));
        curves.push_back(curveTo(cx - r, cy + k, cx - k, cy + r, cx, cy + r));
        curves.push_back(curveTo(cx + k, cy + r, cx + r, cy + k, cx + r, cy));
        curves.push_back(curveTo(cx + r, cy - k, cx + k, cy - r, cx, cy - r));
    }
    return outline(std::move(curves));
}

TracePath rectangle(int left, int top, int right, int bottom, bool clockwise)
{
    float l = static_cast<float>(left);
    float t = static_cast<float>(top);
    float r = static_cast<float>(right);
    float b = static_cast<float>(bottom);
    if (clockwise) {
        // Two corner segments are enough for four sides: the first turns at the top right and ends
        // at the bottom right, the second turns at the bottom left and ends on the start.
        return outline({moveTo(l, t), corner(r, t, r, b), corner(l, b, l, t)});
    }
    return outline({moveTo(l, t), corner(l, b, r, b), corner(r, t, l, t)});
}

std::vector<TraceResult> svgGoldenResult()
{
    // The unknown segment stands between two known ones, so the curve after it has to start where
    // the corner before it ended, at (9, 5).
    return {
        layer(255, 128, 0,
              {outline({moveTo(1, 1), corner(9, 1, 9, 5), unknownSegment(5), curveTo(9, 9, 1, 9, 1, 5),
                        corner(1, 3, 1, 1)}),
               outline({})}),
        layer(0, 0, 255, {}),
    };
}

std::vector<TraceResult> dxfGoldenResult()
{
    return {
        layer(0, 0, 0, {outline({moveTo(100, 100), curveTo(100, 40, 220, 40, 220, 100), corner(160, 160, 100, 100)})}),
        layer(255, 255, 255,
              {outline({moveTo(10, 10), corner(30, 10, 30, 30), unknownSegment(7), corner(10, 30, 10, 10)})}),
        layer(255, 0, 0,
              {outline({moveTo(300, 300), curveTo(310, 300, 330, 300, 340, 300), corner(340, 320, 300, 300)})}),
        layer(127, 255, 129,
              {outline({moveTo(0, 480), curveTo(25, 456, 15, 463, 29, 460), curveTo(29, 470, 10, 480, 0, 480)})}),
        layer(0, 0, 255, {}),
    };
}

// Stacked layers, darkest first; each lighter layer also covers the darker ones (y down):
//
//   0         50        100       150       200
//   +-------------------------------------------+  0   layer 2 (cream): the whole picture
//   |  ####                                      |
//   |  ####  (0)           .-----------.         |     layer 0 (ink): square 10..40 × 10..30,
//   |                  .-'  (1) red     '-.      |     ring around (150, 75), r 40 with hole r 20,
//   |   +-----+       /    .-(0)-.        \      |     disc (60, 105) r 25 drawn as two nested
//   |   | (1) |      |    ( (2)   )        |     |     circles of equal orientation (no hole)
//   |   +-----+       \    '-----'        /      |     layer 1 (red): disc (150, 75) r 55 with
//   |                  '-._           _.-'       |     a hole r 20 (the cream shows through),
//   +-------------------------------------------+ 150  rectangle 15..95 × 70..140 under the disc
std::vector<TraceResult> stackedSceneResult()
{
    return {
        layer(40, 30, 90,
              {rectangle(10, 10, 40, 30, true), circle(150, 75, 40, true), circle(150, 75, 20, false),
               circle(60, 105, 25, true), circle(60, 105, 12, true)}),
        layer(200, 60, 50, {circle(150, 75, 55, true), circle(150, 75, 20, false), rectangle(15, 70, 95, 140, true)}),
        layer(240, 230, 200, {rectangle(0, 0, kSceneWidth, kSceneHeight, true)}),
    };
}

std::vector<TraceResult> fractionalSceneResult()
{
    std::vector<TraceResult> scene = stackedSceneResult();
    // The point (10, 10) becomes (10.32, 10.56). Scaling down before the shift keeps the scene on
    // its page: the far corner (200, 150) lands at (199.37, 149.86).
    const auto move = [](TracePoint& p) { p = {p.x * 0.995f + 0.37f, p.y * 0.995f + 0.61f}; };
    for (TraceResult& layer : scene) {
        for (TracePath& path : layer.paths) {
            for (TraceCurve& curve : path.curves) {
                move(curve.pt1);
                move(curve.pt2);
                move(curve.pt3);
            }
        }
    }
    return scene;
}

std::vector<TraceResult> strokedSceneResult()
{
    TracePath line = outline({moveTo(20.5f, 30.5f), corner(20.5f, 30.5f, 180.5f, 30.5f)});
    line.bClosed = false;
    TracePath bend = outline({moveTo(110, 130), curveTo(130, 70, 160, 70, 180, 130)});
    bend.bClosed = false;
    // The ring is left closed, unlike the line and the bend, so the layer holds both kinds of
    // stroke.
    TracePath ring = circle(60, 95, 30, true);
    TraceResult wide = layer(0, 0, 0, {line, bend, ring});
    wide.bStroked = true;
    wide.fLineWidth = 6.0f;
    TracePath thin = outline({moveTo(10, 140), corner(10, 140, 190, 140)});
    thin.bClosed = false;
    TraceResult narrow = layer(0, 0, 0, {thin});
    narrow.bStroked = true;
    narrow.fLineWidth = 2.5f;
    return {wide, narrow};
}

std::string testDataPath(const std::string& name)
{
    return std::string(QM_OUTPUT_TEST_DIR) + "/" + name;
}

std::string readFile(const std::string& path)
{
    // Binary mode keeps the bytes as stored. A file that cannot be opened reads as an empty
    // string, the same as an empty file, so use fileExists to tell them apart.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

bool fileExists(const std::string& path)
{
    struct stat st;
    // lstat looks at the name itself and does not follow links, so a link whose target is gone
    // still counts as existing.
    return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> folderEntries(const std::string& path)
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, just as an empty folder does.
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        closedir(dir);
    }
    // readdir promises no order, so without the sort a comparison with a fixed list could change
    // from one system to the next.
    std::sort(names.begin(), names.end());
    return names;
}

// TMPDIR counts when it is an absolute path; when it is unset, empty or relative, the folder goes
// under /tmp.
ScratchFolder::ScratchFolder()
    : ScratchFolder(std::getenv("TMPDIR") != nullptr && std::getenv("TMPDIR")[0] == '/' ? std::getenv("TMPDIR")
                                                                                        : "/tmp")
{
}

ScratchFolder::ScratchFolder(const std::string& base)
{
    std::string pattern = base + "/qm-output-XXXXXX";
    // mkdtemp writes the final name over the six X characters, so it needs the string's own
    // buffer. On failure m_path stays empty, which the destructor and StoreFolders::SetUp both
    // check.
    if (char* made = mkdtemp(pattern.data())) {
        m_path = made;
    }
}

ScratchFolder::~ScratchFolder()
{
    if (!m_path.empty()) {
        std::string output;
        // Tests may leave folders without write permission, and rm could not empty those, so the
        // owner's rights are restored first.
        runCommand("chmod -R u+rwx '" + m_path + "' 2>/dev/null; rm -rf '" + m_path + "'", output);
    }
}

int runCommand(const std::string& command, std::string& output)
{
    // Cleared before anything can fail, so no text from an earlier command is left behind when the
    // result is -1.
    output.clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    char buffer[4096];
    size_t got;
    // Reads to the end of the output before pclose; a command that writes more than the pipe holds
    // would otherwise be cut off. Standard error is not captured unless the command redirects it.
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, got);
    }
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int runInChild(const std::function<int()>& body)
{
    // The child gets a copy of all unwritten stdio buffers; without this flush it could print the
    // parent's pending text a second time.
    std::fflush(nullptr);
    pid_t child = fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        // _exit ends the child without running the parent's exit handlers or the destructors of
        // its scratch folders. The parent sees just the low eight bits of the result, so 256 would
        // read as 0. Failed expectations inside the body stay in the child's memory, so the body
        // must report through its return value.
        _exit(body());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        return -1;
    }
    if (WIFSIGNALED(status)) {
        // A child killed by signal 9 gives 137. A body that returns values above 128 itself could
        // not be told from this.
        return 128 + WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}

void StoreFolders::SetUp()
{
    // A failed ASSERT in SetUp keeps the test body from running, so no test works with paths that
    // start at the root.
    ASSERT_FALSE(m_folder.path().empty());
    m_runtime = m_folder.file("runtime");
    m_out = m_folder.file("out");
    ASSERT_EQ(mkdir(m_runtime.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(m_out.c_str(), 0755), 0);
    // The last argument replaces a value left by an earlier test, whose folder is already gone.
    setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
}
