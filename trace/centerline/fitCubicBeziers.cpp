// Least-squares cubic Béziers through a run of points, split at the worst point until within tolerance.
#include "centerline/CenterlineTuning.h"
#include "centerline/fitStroke.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using Bezier = std::array<cv::Point2d, 4>;

cv::Point2d evaluate(const Bezier& b, double t)
{
    const double s = 1.0 - t;
    return b[0] * (s * s * s) + b[1] * (3 * s * s * t) + b[2] * (3 * s * t * t) + b[3] * (t * t * t);
}

// Parameters of the points by their distance along the chord, from 0 to 1.
std::vector<double> chordLengths(const std::vector<cv::Point2d>& d, int first, int last)
{
    std::vector<double> u(static_cast<size_t>(last - first + 1), 0.0);
    for (int i = first + 1; i <= last; ++i)
        u[i - first] = u[i - first - 1] + cv::norm(d[i] - d[i - 1]);
    const double total = u.back();
    for (double& value : u)
        value = total > 0 ? value / total : 0.0;
    return u;
}

// The Bézier with the given end tangents whose handle lengths minimise the squared distances at u.
Bezier generateBezier(const std::vector<cv::Point2d>& d, int first, int last, const std::vector<double>& u,
                      cv::Point2d t1, cv::Point2d t2)
{
    double c00 = 0, c01 = 0, c11 = 0, x0 = 0, x1 = 0;
    const cv::Point2d p0 = d[first];
    const cv::Point2d p3 = d[last];
    for (int i = first; i <= last; ++i) {
        const double t = u[i - first];
        const double s = 1.0 - t;
        const cv::Point2d a1 = t1 * (3 * s * s * t);
        const cv::Point2d a2 = t2 * (3 * s * t * t);
        c00 += a1.dot(a1);
        c01 += a1.dot(a2);
        c11 += a2.dot(a2);
        const cv::Point2d rest = d[i] - (p0 * (s * s * s + 3 * s * s * t) + p3 * (3 * s * t * t + t * t * t));
        x0 += a1.dot(rest);
        x1 += a2.dot(rest);
    }
    const double det = c00 * c11 - c01 * c01;
    double alpha1 = det != 0 ? (x0 * c11 - x1 * c01) / det : 0.0;
    double alpha2 = det != 0 ? (c00 * x1 - c01 * x0) / det : 0.0;
    const double chord = cv::norm(p3 - p0);
    double run = 0.0;
    for (int i = first + 1; i <= last; ++i)
        run += cv::norm(d[i] - d[i - 1]);
    // Handles that vanish or point backwards give a poor curve, and handles longer than the points' own
    // run swing it far away between the points: a third of the chord instead.
    if (alpha1 < kVanishingHandle * chord || alpha2 < kVanishingHandle * chord || alpha1 > run || alpha2 > run)
        alpha1 = alpha2 = chord / 3.0;
    return {p0, p0 + t1 * alpha1, p3 + t2 * alpha2, p3};
}

// Largest squared distance of a point to the curve at its parameter, and where it is.
double maxError(const std::vector<cv::Point2d>& d, int first, int last, const Bezier& b, const std::vector<double>& u,
                int& split)
{
    double worst = 0.0;
    split = (first + last + 1) / 2;
    for (int i = first + 1; i < last; ++i) {
        const cv::Point2d v = evaluate(b, u[i - first]) - d[i];
        const double error = v.dot(v);
        if (error >= worst) {
            worst = error;
            split = i;
        }
    }
    return worst;
}

// One Newton–Raphson step per point toward the parameter of the curve's nearest point.
void reparameterize(const std::vector<cv::Point2d>& d, int first, const Bezier& b, std::vector<double>& u)
{
    const std::array<cv::Point2d, 3> q1 = {(b[1] - b[0]) * 3.0, (b[2] - b[1]) * 3.0, (b[3] - b[2]) * 3.0};
    const std::array<cv::Point2d, 2> q2 = {(q1[1] - q1[0]) * 2.0, (q1[2] - q1[1]) * 2.0};
    for (size_t i = 0; i < u.size(); ++i) {
        const double t = u[i];
        const double s = 1.0 - t;
        const cv::Point2d diff = evaluate(b, t) - d[first + static_cast<int>(i)];
        const cv::Point2d first1 = q1[0] * (s * s) + q1[1] * (2 * s * t) + q1[2] * (t * t);
        const cv::Point2d second = q2[0] * s + q2[1] * t;
        const double denominator = first1.dot(first1) + diff.dot(second);
        if (denominator != 0)
            u[i] = std::clamp(t - diff.dot(first1) / denominator, 0.0, 1.0);
    }
}

void fitRun(const std::vector<cv::Point2d>& d, int first, int last, cv::Point2d t1, cv::Point2d t2, double error,
            std::vector<Bezier>& beziers, int depth)
{
    if (last - first == 1) {
        const double third = cv::norm(d[last] - d[first]) / 3.0;
        beziers.push_back({d[first], d[first] + t1 * third, d[last] + t2 * third, d[last]});
        return;
    }
    std::vector<double> u = chordLengths(d, first, last);
    Bezier bezier = generateBezier(d, first, last, u, t1, t2);
    int split = 0;
    double worst = maxError(d, first, last, bezier, u, split);
    for (int attempt = 0; attempt < kReparameterizeAttempts && worst >= error && worst < kReparameterizeWithin * error;
         ++attempt) {
        reparameterize(d, first, bezier, u);
        bezier = generateBezier(d, first, last, u, t1, t2);
        worst = maxError(d, first, last, bezier, u, split);
    }
    if (worst < error || depth > kMostSplitDepth) {
        beziers.push_back(bezier);
        return;
    }
    const cv::Point2d centre = unitVector(d[split - 1] - d[split + 1]);
    fitRun(d, first, split, t1, centre, error, beziers, depth + 1);
    fitRun(d, split, last, -centre, t2, error, beziers, depth + 1);
}

} // namespace

void fitCubicBeziers(const std::vector<cv::Point2d>& points, int first, int last, cv::Point2d startTangent,
                     cv::Point2d endTangent, double tolerance, std::vector<std::array<cv::Point2d, 4>>& beziers)
{
    if (last <= first)
        return;
    fitRun(points, first, last, startTangent, endTangent, tolerance * tolerance, beziers, 0);
}
