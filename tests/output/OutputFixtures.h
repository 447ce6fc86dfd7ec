// Result lists, scratch folders and helpers shared by the output tests.
#pragma once

#include "TraceResult.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

TraceCurve moveTo(float x, float y);
TraceCurve corner(float cornerX, float cornerY, float endX, float endY);
TraceCurve curveTo(float c1x, float c1y, float c2x, float c2y, float endX, float endY);
TraceCurve unknownSegment(int type);
// Numbers the segments from 1.
TracePath outline(std::vector<TraceCurve> curves);
TraceResult layer(int red, int green, int blue, std::vector<TracePath> paths);
// Closed circle of four curves with whole-number points; clockwise on screen (y down) or not.
TracePath circle(int centerX, int centerY, int radius, bool clockwise);
// Closed rectangle of two corner segments, clockwise on screen or not.
TracePath rectangle(int left, int top, int right, int bottom, bool clockwise);

// 12 × 10: a layer with a corner, a curve, an unknown segment and an outline without segments,
// then an empty layer.
std::vector<TraceResult> svgGoldenResult();
// 640 × 480: move + bending curve + corner (black), a square (white), a straight curve (pure red),
// a curve with a bulge of -0.000000 ((127, 255, 129)) and an empty layer.
std::vector<TraceResult> dxfGoldenResult();
// 200 × 150 stacked colour layers as a colour trace delivers them (see the drawing in the source).
std::vector<TraceResult> stackedSceneResult();
// The stacked scene with every point moved by (0.37, 0.61) and scaled by 0.995: fractions everywhere.
std::vector<TraceResult> fractionalSceneResult();
// 200 × 150: a stroked layer 6 wide (an open line, an open curve, a closed ring of four curves)
// over a stroked layer 2.5 wide (one open line).
std::vector<TraceResult> strokedSceneResult();
constexpr int kSceneWidth = 200;
constexpr int kSceneHeight = 150;

std::string testDataPath(const std::string& name);
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);
bool fileExists(const std::string& path);
// Names in a folder, without "." and "..", sorted.
std::vector<std::string> folderEntries(const std::string& path);

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder();
    // A fresh folder under `base` instead.
    explicit ScratchFolder(const std::string& base);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Runs a shell command; returns its exit status and fills `output` with its standard output.
int runCommand(const std::string& command, std::string& output);
// Runs `body` in a forked child; returns the child's exit code, or 128 + signal number.
int runInChild(const std::function<int()>& body);

// Each test's own destination folder (m_out, mode 0755) and private runtime folder (m_runtime, named
// by XDG_RUNTIME_DIR), both inside a fresh scratch folder.
class StoreFolders : public testing::Test {
protected:
    void SetUp() override;

    ScratchFolder m_folder;
    std::string m_runtime;
    std::string m_out;
};
