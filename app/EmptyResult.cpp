/*
 * Looks for the first layer holding a path, and supplies the translated words for finding none.
 */
#include "EmptyResult.h"

#include "InfoPlist.h"

#include <algorithm>

bool hasOutlines(const std::vector<TraceResult>& results)
{
    return std::any_of(results.begin(), results.end(), [](const TraceResult& layer) { return !layer.paths.empty(); });
}

QString emptyResultText()
{
    return infoPlist("Nothing to trace with these settings.");
}
