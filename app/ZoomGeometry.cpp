/*
 * Computes picture placement, wheel zoom steps and the percentage label without keeping any state;
 * the delta from wheelDeltaFromAngle feeds wheelZoomFactor, whose factor is the scale for
 * zoomRectAroundPoint.
 */
#include "ZoomGeometry.h"

#include <algorithm>

QRectF fitImageRect(float imageWidth, float imageHeight, QSizeF frame)
{
    // The negated comparisons also catch NaN.
    if (!(imageWidth > 0) || !(imageHeight > 0))
        return {};
    float w = imageWidth;
    float h = imageHeight;
    const float aspect = w / h;
    if (w > frame.width()) {
        w = float(frame.width());
        h = w / aspect;
    }
    // Tests the height already reduced above: 400 × 200 in a 200 × 50 frame becomes 200 × 100,
    // then 100 × 50, placed at x 50, y 0.
    if (h > frame.height()) {
        h = float(frame.height());
        w = aspect * h;
    }
    const float x = float((frame.width() - w) * 0.5);
    const float y = float((frame.height() - h) * 0.5);
    return QRectF(x, y, w, h);
}

float wheelZoomFactor(double delta)
{
    return float(1.0 + delta / 50.0);
}

double wheelDeltaFromAngle(int angleDeltaY)
{
    const double delta = angleDeltaY * 7.5 / 120.0;
    // An angle of 480 gives 30, limited to 25.
    return std::clamp(delta, -25.0, 25.0);
}

QRectF zoomRectAroundPoint(const QRectF& r, QPointF p, float s)
{
    const double scale = s;
    return QRectF(p.x() + scale * (r.x() - p.x()), p.y() + scale * (r.y() - p.y()), scale * r.width(),
                  scale * r.height());
}

QString zoomRatioText(float zoom)
{
    const float percent = zoom * 100.0f;
    return QString::number(static_cast<int>(percent)) + QLatin1Char('%');
}
