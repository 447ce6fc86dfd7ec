// Filled areas covered as a plotter fills a shape: an outline inside the border, and hatching.
#include "centerline/CenterlineStages.h"
#include "support/DistanceMap.h"

#include <opencv2/imgproc.hpp>

namespace {

// The path of the border of `region` (CV_8U) as closed lines of pixel centres.
void addOutlines(const cv::Mat& region, std::vector<StrokeLine>& strokes)
{
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(region, contours, cv::RETR_LIST, cv::CHAIN_APPROX_NONE);
    for (const std::vector<cv::Point>& contour : contours) {
        StrokeLine outline;
        for (const cv::Point& p : contour)
            outline.points.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
        outline.closed = outline.points.size() >= 3;
        outline.freeStart = outline.freeEnd = false;
        strokes.push_back(std::move(outline));
    }
}

// Straight strokes along every `spacing`-th row of `region`, one per run of set pixels.
void addHatching(const cv::Mat& region, int spacing, std::vector<StrokeLine>& strokes)
{
    for (int y = spacing / 2; y < region.rows; y += spacing) {
        const unsigned char* row = region.ptr<unsigned char>(y);
        for (int x = 0; x < region.cols;) {
            if (row[x] == 0) {
                ++x;
                continue;
            }
            const int first = x;
            while (x < region.cols && row[x] != 0)
                ++x;
            StrokeLine hatch;
            hatch.points = {cv::Point2f(static_cast<float>(first), static_cast<float>(y)),
                            cv::Point2f(static_cast<float>(x - 1), static_cast<float>(y))};
            hatch.freeStart = hatch.freeEnd = false;
            strokes.push_back(std::move(hatch));
        }
    }
}

} // namespace

std::vector<StrokeLine> hatchAreas(const cv::Mat& area, int width, const CancelPoll& poll)
{
    std::vector<StrokeLine> strokes;
    if (area.empty() || cv::countNonZero(area) == 0)
        return strokes;
    // Pixel centres at least half a width and half a pixel from the area's border and the picture's
    // edge: a stroke of that width through them, round ends included, stays on the area.
    cv::Mat framed;
    cv::copyMakeBorder(area, framed, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    const cv::Mat depth = distanceMap(framed, poll);
    if (depth.empty())
        return strokes;
    const cv::Mat inner = depth(cv::Rect(1, 1, area.cols, area.rows)) >= 0.5f * static_cast<float>(width) + 0.5f;
    addOutlines(inner, strokes);
    addHatching(inner, width, strokes);
    for (StrokeLine& stroke : strokes)
        stroke.widths.assign(stroke.points.size(), static_cast<float>(width));
    return strokes;
}
