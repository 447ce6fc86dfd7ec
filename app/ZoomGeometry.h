// The arithmetic of fitting, wheel zooming and the zoom percentage shared by the overlay and its tests.
// Rectangles are in widget coordinates (origin top-left, y downwards). Pure functions, any thread.
#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

// Fits an image of w × h pixels into a frame: scaled down until it fits both ways keeping its aspect,
// never enlarged, centred. Sizes in single precision as the window has always computed them.
// Returns an empty rectangle when w or h is not positive.
QRectF fitImageRect(float imageWidth, float imageHeight, QSizeF frame);

// The zoom factor of one wheel event of delta d: 1 + d / 50, rounded to single precision.
float wheelZoomFactor(double delta);

// Maps Qt's vertical wheel angle (120 per notch) to the delta d of wheelZoomFactor: one notch is 7.5,
// a 15 % step. A single event is limited to ±25 so that a burst merged into one event can never
// collapse or mirror the picture (the factor stays within 0.5 … 1.5).
double wheelDeltaFromAngle(int angleDeltaY);

// Scales r by s around p: the point under the pointer stays where it is.
QRectF zoomRectAroundPoint(const QRectF& r, QPointF p, float s);

// The percentage text: z × 100 in single precision, truncated toward zero, followed by "%".
QString zoomRatioText(float zoom);
