// An empty result, told one way: the window's state text and an export of it say the same words,
// and Export is disabled while the result shown has nothing in it. Main thread only.
#pragma once

#include "TraceResult.h"

#include <QString>

#include <vector>

// Whether results hold something to draw or export: an outline or a stroke in one of their layers.
// A list of layers without a path is empty too.
bool hasOutlines(const std::vector<TraceResult>& results);
// The one text that says the result is empty, in the user's language.
QString emptyResultText();
