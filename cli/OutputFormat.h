// The four output formats of the converter and the writer that stores each.
#pragma once

#include "VectorOutput.h"

#include <optional>
#include <string>
#include <vector>

enum class OutputFormat { Pdf, Ai, Svg, Dxf };

// The format named "pdf", "ai", "svg" or "dxf" (any letter case); nullopt for any other name.
std::optional<OutputFormat> outputFormatFromName(const std::string& name);
// The format of a path's extension ".pdf", ".ai", ".svg" or ".dxf" (any letter case); nullopt otherwise.
std::optional<OutputFormat> outputFormatFromPath(const std::string& path);
// The lower-case extension without the dot.
const char* outputFormatExtension(OutputFormat format);

// Stores the result list in the given format at path with the matching writer (the window's exports).
StoreResult writeOutputFile(OutputFormat format, const std::vector<TraceResult>& results, int32_t width,
                            int32_t height, const std::string& path);
