// The export formats: their names, the extensions the save dialog offers for each, and the
// writer that stores each. The window's export and `quillmark convert` both read this one table.
#pragma once

#include "VectorOutput.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

enum class OutputFormat { Pdf, Ai, Svg, Dxf, Eps };

using OutputWriter = StoreResult (*)(const std::vector<TraceResult>& results, int32_t width, int32_t height,
                                     const std::string& path, const OutputSettings& settings);

struct ExportFormat {
    OutputFormat format;
    // Lower case; the --format word, the save dialog's pop-up title and the file extension.
    const char* name;
    // The extensions the save dialog shows and accepts for this format; the first is its own.
    std::array<const char*, 5> dialogTypes;
    OutputWriter writer;
};

// Every format, in the order of the save dialog's pop-up.
std::span<const ExportFormat> exportFormats();
// The table entry of a format.
const ExportFormat& exportFormat(OutputFormat format);

// The format named "pdf", "ai", "svg", "dxf" or "eps" (any letter case); nullopt for any other name.
std::optional<OutputFormat> outputFormatFromName(const std::string& name);
// The format of a path's extension ".pdf", ".ai", ".svg", ".dxf" or ".eps" (any letter case); nullopt
// otherwise.
std::optional<OutputFormat> outputFormatFromPath(const std::string& path);
// Every format's name in the table's order, each after `prefix`, as a list for a message:
// "pdf, svg, ai, dxf or eps" (with prefix ".": ".pdf, .svg, ...").
std::string outputFormatList(const std::string& prefix = "");
// The lower-case extension without the dot.
const char* outputFormatExtension(OutputFormat format);

// Stores the result list in the given format at path with the format's writer.
StoreResult writeOutputFile(OutputFormat format, const std::vector<TraceResult>& results, int32_t width, int32_t height,
                            const std::string& path, const OutputSettings& settings = {});
