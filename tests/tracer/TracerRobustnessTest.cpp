// Promises that hold for every mask, failure exits and cancellation from another thread.
#include "TracedPathChecks.h"
#include "TracerFixtures.h"

#include "tracer/TracerAllocation.h"
#include "tracer/traceMaskToPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

namespace {

// Blobs of random size on a white mask, with some grey and transparent noise.
AsciiMask randomMask(uint32_t seed, int width, int height)
{
    // The seed fixes the whole sequence of draws, so a failing seed reported by a test can be run
    // again with the same library.
    std::mt19937 random(seed);
    std::vector<std::string> rows(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
    std::uniform_int_distribution<int> column(0, width - 1);
    std::uniform_int_distribution<int> row(0, height - 1);
    std::uniform_int_distribution<int> radius(0, 6);
    // One blob per 60 pixels. Blobs 4, 9, 14 and so on are white and cut holes or notches into the
    // ink drawn before them, which gives nested outlines.
    for (int blob = 0; blob < width * height / 60; ++blob) {
        int cx = column(random), cy = row(random), r = radius(random);
        char fill = blob % 5 == 4 ? '.' : '#';
        for (int y = cy - r; y <= cy + r; ++y) {
            for (int x = cx - r; x <= cx + r; ++x) {
                // Clips blobs at the mask's edge, so ink may touch the border. The + 1 rounds
                // small blobs out: radius 1 fills the whole 3 × 3 square, while radius 0 stays a
                // single pixel.
                if (x >= 0 && y >= 0 && x < width && y < height
                    && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r + 1) {
                    rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = fill;
                }
            }
        }
    }
    for (int speck = 0; speck < width * height / 10; ++speck) {
        // The exclusive or swaps '#' and '.', so a speck adds ink on white and a pinhole in ink; a
        // place drawn twice returns to what it was.
        rows[static_cast<size_t>(row(random))][static_cast<size_t>(column(random))] ^= ('#' ^ '.');
    }
    return asciiMask(rows);
}

// Compares coordinates exactly, without a tolerance, since repeated runs must agree to the last
// digit. The size checks come first and keep the indexing into b within range.
bool samePaths(const std::vector<TracePath>& a, const std::vector<TracePath>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t p = 0; p < a.size(); ++p) {
        if (a[p].nIndex != b[p].nIndex || a[p].curves.size() != b[p].curves.size())
            return false;
        for (size_t c = 0; c < a[p].curves.size(); ++c) {
            const TraceCurve& x = a[p].curves[c];
            const TraceCurve& y = b[p].curves[c];
            if (x.nIndex != y.nIndex || x.nType != y.nType || x.pt1.x != y.pt1.x || x.pt1.y != y.pt1.y
                || x.pt2.x != y.pt2.x || x.pt2.y != y.pt2.y || x.pt3.x != y.pt3.x || x.pt3.y != y.pt3.y) {
                return false;
            }
        }
    }
    return true;
}

TEST(TracerRobustnessTest, RandomMasksKeepTheStructurePromisesAndAreRepeatable)
{
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        // The factors 7 and 13 vary width and height independently, within 20 to 109 and 15 to 84:
        // seed 1 gives 27 × 28, seed 13 gives 21 × 44.
        AsciiMask mask = randomMask(seed, 20 + static_cast<int>(seed * 7 % 90), 15 + static_cast<int>(seed * 13 % 70));
        std::vector<TracePath> paths;
        ASSERT_TRUE(traceMaskToPaths(mask.image(), paths, nullptr)) << seed;
        EXPECT_EQ(checkTracedPathStructure(paths, mask.width, mask.height), "") << "seed " << seed;
        std::vector<TracePath> again;
        ASSERT_TRUE(traceMaskToPaths(mask.image(), again, nullptr));
        EXPECT_TRUE(samePaths(paths, again)) << seed;
    }
}

// Repeats one trace with a failure setting of 0, 1, 2 and so on until a run succeeds. Each run
// before that must return false and leave the path list empty. The drawing has a ring around an
// island and two separate bars, so several outlines are at work.
TEST(TracerRobustnessTest, EveryAllocationFailureReturnsFalse)
{
    AsciiMask mask = asciiMask({
        "..........",
        ".######.#.",
        ".#....#.#.",
        ".#.##.#.#.",
        ".#....#...",
        ".######.##",
    });
    std::vector<TracePath> expected;
    ASSERT_TRUE(traceMaskToPaths(mask.image(), expected, nullptr));
    int failures = 0;
    for (int allowed = 0;; ++allowed) {
        std::vector<TracePath> paths;
        setTracerAllocationFailure(allowed);
        bool done = traceMaskToPaths(mask.image(), paths, nullptr);
        // Switched back right after the call, before the checks, so that the setting cannot reach
        // anything but the trace under test.
        setTracerAllocationFailure(-1);
        if (done) {
            EXPECT_TRUE(samePaths(paths, expected));
            break;
        }
        EXPECT_TRUE(paths.empty()) << allowed;
        ++failures;
    }
    // Without this the test would pass even if the failure setting had no effect and the first run
    // succeeded.
    EXPECT_GT(failures, 20);
}

TEST(TracerRobustnessTest, CancelFromAnotherThreadReturnsFalseOrTheFullResult)
{
    AsciiMask mask = randomMask(99, 400, 300);
    std::vector<TracePath> expected;
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(traceMaskToPaths(mask.image(), expected, nullptr));
    // The time of one undisturbed run is the scale for the delays below.
    auto full = std::chrono::steady_clock::now() - start;
    std::mt19937 random(7);
    for (int run = 0; run < 40; ++run) {
        std::atomic<bool> cancel{false};
        // Spreads the cancellation over the run: run 0 cancels almost at once, run 10 about
        // halfway, run 19 at 95 % of the measured time, each plus up to 199 microseconds. Runs 20
        // to 39 go over the same fractions again.
        auto delay = full * (run % 20) / 20 + std::chrono::microseconds(random() % 200);
        std::thread canceller([&] {
            std::this_thread::sleep_for(delay);
            cancel.store(true, std::memory_order_relaxed);
        });
        std::vector<TracePath> paths;
        bool done = traceMaskToPaths(mask.image(), paths, &cancel);
        // Joined before any check: the thread refers to this round's cancel flag and delay, and a
        // failing ASSERT would otherwise leave the function with the thread still joinable, which
        // ends the process.
        canceller.join();
        if (done) {
            EXPECT_TRUE(samePaths(paths, expected)) << run;
        } else {
            // A cancelled run may have delivered some paths, but no more than the full run; the
            // check also keeps expected[p] in range.
            ASSERT_LE(paths.size(), expected.size());
            // Paths appended before the cancellation are complete.
            for (size_t p = 0; p < paths.size(); ++p) {
                EXPECT_EQ(paths[p].curves.size(), expected[p].curves.size()) << run;
            }
        }
    }
}

} // namespace
