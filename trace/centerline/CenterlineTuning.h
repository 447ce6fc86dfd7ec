// Every threshold of the centreline tracer, with the reason it has its value; private to the tracer.
// Lengths are in pixels, widths are stroke widths (twice the distance to the background), angles in
// radians. docs/centerline.md explains the stages by these names.
#pragma once

#include <opencv2/core/cvdef.h>

#include <cstddef>

// Free ends: where a stroke's skeleton runs on into the ink's round end.

// The round end ahead of a free end is sought in tenths of a pixel.
constexpr float kCapStepsPerPixel = 10.0f;
constexpr float kCapStep = 1.0f / kCapStepsPerPixel;
// Steps of that search per pixel of radius, and again on top: a round end lies within four radii and
// four pixels of where the skeleton stops, or the ink runs on as another stroke.
constexpr int kCapSearchSteps = 40;
// Ink ahead deeper than the stroke's radius by this much is a wider stroke or a filled area, not
// this stroke's round end.
constexpr float kCapDeeperThanRadius = 1.5f;
// Skeleton points shallower than the stroke's radius by a quarter pixel lie in its round end.
constexpr float kRoundEndShallower = 0.25f;
// The direction of a free end is fitted over four points per pixel of radius, 6 to 16 of them: enough
// to steady the pixel steps, few enough to follow a curving stroke.
constexpr float kEndDirectionPointsPerRadius = 4.0f;
constexpr int kEndDirectionLeastPoints = 6;
constexpr int kEndDirectionMostPoints = 16;
// A free end's width is the median over its last stretch, twice the stroke's width long and at least
// six points: a tapering stroke is measured where it ends.
constexpr float kEndWidthStretchWidths = 2.0f;
constexpr int kEndWidthLeastPoints = 6;

// Junctions: where three or more edges of the skeleton meet.

// The thinning bends strokes toward a junction up to a pixel past its radius: their points nearer
// than that are the junction's, not the strokes' own course.
constexpr float kJunctionMargin = 1.0f;
// The straight part of an arm is read over twice its width, and at least four pixels, past that.
constexpr float kStraightSpanWidths = 2.0f;
constexpr float kLeastStraightSpan = 4.0f;
// Fewer points than three give no line to fit.
constexpr size_t kLeastStraightPoints = 3;
// A free end more than two widths past the straight stretch does not bend it.
constexpr double kFreeEndReachWidths = 2.0;
// The arms at a junction cross clearly when some two meet at 30 degrees or more (sine² 0.25); a
// junction of nearly parallel arms stays where the thinning put it.
constexpr double kJunctionCrossingSineSquared = 0.25;
// The direction in which an edge leaves a node is read a width, at least three pixels, past the
// junction's margin: the bend inside the junction does not count.
constexpr float kLeastLeavingReach = 3.0f;
// Two edges at a junction continue one another while they turn by less than 30 degrees: an X gives
// two strokes, a Y three.
constexpr double kMostTurnStraightOn = CV_PI / 6;
// Where strokes turn by less than 45 degrees at a node of two, the node lies on a straight stroke (a
// side branch was pruned there), not at a corner.
constexpr double kMostTurnThroughNodeOfTwo = CV_PI / 4;
// How many points either side of a node of two show the way the line runs through it.
constexpr size_t kThroughNodePoints = 4;

// Fork corners: two thick strokes meeting at a sharp angle thin into a fork with a stub.

// The crossing of the strokes' straight parts marks the corner when it lies within three quarters of
// a width, at least two pixels, of the stub's tip: the stub stops short of a sharp corner.
constexpr float kForkTipReachWidths = 0.75f;
constexpr float kLeastForkTipReach = 2.0f;
// A stub longer than four widths is a stroke of its own, not the leftover of a corner.
constexpr double kLongestForkStubWidths = 4.0;
// Strokes at 6 degrees and more (sine² 0.01) cross clearly enough to place a corner.
constexpr double kForkCrossingSineSquared = 0.01;

// Pruning: the thinning's artefacts in the skeleton graph.

// A loop at a junction shorter than twice the strokes' width there is a pinhole in the ink.
constexpr double kPinholeLoopWidths = 2.0;

// Widths: from the ink each stroke stands for.

// The ink within a pixel past the half width of the strokes at a junction is shared by all of them.
constexpr int kJunctionDiscMargin = 1;
// A stroke's length is measured along its points averaged over half its width, 2 to 8 points each
// side: the pixel steps of the thinning make the raw line longer than the stroke.
constexpr int kSteadyLengthLeastReach = 2;
constexpr int kSteadyLengthMostReach = 8;
// Lengths along a line and its way into an area are sampled every quarter pixel.
constexpr double kSamplesPerPixel = 4.0;
// A short line can be handed the ink of pruned spurs and pinholes around it; its width stays within
// a quarter and a pixel over the width its skeleton measures.
constexpr float kMostWidthOverSkeleton = 1.25f;
constexpr float kMostWidthOverSkeletonPixels = 1.0f;

// Centring: points moved across the stroke onto the middle of its ink.

// The ink's edges are found in tenths of a pixel.
constexpr float kCentreStep = 0.1f;
// An edge farther than two pixels past half the width belongs to other ink beside the stroke.
constexpr float kCentreReachMargin = 2.0f;
// No point moves more than three quarters of a pixel: the skeleton is at most half a pixel off the
// middle of an even stroke, a little more on ragged ink.
constexpr float kMostCentreMove = 0.75f;

// Width changes: a stroke cut into pieces of their own widths.

// Widths are steadied over the median of half a width of points, 2 to 16 each side: single pixels
// where the distance map jumps are no change.
constexpr int kSplitSteadyLeastReach = 2;
constexpr int kSplitSteadyMostReach = 16;
// Two widths are alike within a pixel and a half, or a third of the narrower: the pixel steps of an
// even stroke stay within that.
constexpr float kAlikeWidthPixels = 1.5f;
constexpr float kAlikeWidthDivisor = 3.0f;
// A piece is at least as long as it is wide and three points, and the last at least two points, so
// that ragged ink does not shred the stroke.
constexpr float kLeastPieceLength = 3.0f;
constexpr int kLeastLastPiecePoints = 2;

// Filled areas: ink far thicker than the page's pen, hatched instead of traced down its middle.

// No pen line up to 8 pixels wide, nor the ink where such lines cross, reaches this far from the
// background; only ink that does can be a filled area.
constexpr float kLeastAreaRadius = 14.0f;
// An area's disc is also more than one and a half times the page's pen: a thick pen's letters are
// no areas.
constexpr float kAreaRadiusOverPen = 1.5f;
// A blot beside an area (the ragged border of a shadow) is ink where a disc three pens wide, at least
// four pixels, fits.
constexpr float kBlotRadiusOverPen = 1.5f;
constexpr float kLeastBlotRadius = 2.0f;
// Pinholes and one-pixel cracks of a scanned dark area are closed with a 3 × 3 disc before areas are
// sought, so that they do not keep a wide disc from fitting.
constexpr int kCrackClosingSize = 3;
// Widths 0 and 1 are the skeleton's own specks; the page's pen is the most common width from 2 up.
constexpr size_t kLeastPenWidth = 2;
// Where a line runs into an area, its way in is the straight run of its last nine points, taken two
// pixels on past the next point; a run shorter than two pixels gives no direction.
constexpr size_t kBorderRunPoints = 9;
constexpr double kLeastBorderRun = 2.0;
constexpr double kBorderOvershoot = 2.0;
// A piece of line outside an area shorter than a pixel is ink the area's outline already covers.
constexpr double kLeastClippedPiece = 1.0;
// An area is hatched with the page's pen made odd, at least three pixels: thinner hatching would take
// many more strokes for the same cover.
constexpr int kLeastHatchWidth = 3;

// Fitting: a stroke's points as straight segments and cubic Béziers.

// A fit a pixel off is fine on a thick stroke but leaves the ink of a thin one: strokes narrower than
// four pixels fit proportionally closer, never closer than a quarter pixel.
constexpr double kThinStrokeWidth = 4.0;
constexpr double kLeastFitTolerance = 0.25;
// Two passes of the weights ¼ ½ ¼ take out the one-pixel steps of the skeleton.
constexpr int kSmoothingPasses = 2;
// A stroke turning by more than 60 degrees has a corner there.
constexpr double kCornerTurn = CV_PI / 3;
// Turns are measured between chords half a width long, 3 to 8 points: shorter ones see pixel steps.
constexpr int kCornerLeastReach = 3;
constexpr int kCornerMostReach = 8;
// Tangents at the ends of a run are read three points along it.
constexpr int kTangentSpan = 3;
// A curve whose handles stay within a third of the tolerance of its chord is drawn as a line.
constexpr double kLineHandleDivisor = 3.0;
// Close misses, within four times the squared tolerance, are worth four steps of moving the curve's
// parameters before the run is split.
constexpr int kReparameterizeAttempts = 4;
constexpr double kReparameterizeWithin = 4.0;
// A run split this many times deep is kept as it is: points repeated in place would split forever.
constexpr int kMostSplitDepth = 64;
// Handles shorter than a millionth of the chord have vanished.
constexpr double kVanishingHandle = 1e-6;

// Cancellation: the long stages read the cancel flag this often, each time well under a millisecond
// of work on the largest picture, so that a stop takes effect at once.

// Rows of the picture scanned between two looks.
constexpr int kRowsPerCancelPoll = 64;
// Nodes, edges or lines handled between two looks.
constexpr size_t kItemsPerCancelPoll = 4096;
// Ink pixels handed to a stroke between two looks.
constexpr size_t kPixelsPerCancelPoll = size_t{1} << 16;
