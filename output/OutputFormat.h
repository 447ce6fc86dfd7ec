// The export formats: their names, the extensions of their files and the writer that stores each. The window's export
// and `quillmark convert` both read this one table.
#pragma once

#include "VectorOutput.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

enum class OutputFormat { Pdf, Ai, Svg, Dxf, Eps, Hpgl, Gcode };

using OutputWriter = StoreResult (*)(const std::vector<TraceResult>& results, int32_t width, int32_t height,
                                     const std::string& path, const OutputSettings& settings);

struct ExportFormat {
    OutputFormat format;
    // Lower case; the --format word and the save dialog's pop-up title.
    const char* name;
    // Lower case, without the dot; the first is the one its files are written with.
    std::span<const char* const> extensions;
    OutputWriter writer;
};

// Every format, in the order of the save dialog's pop-up.
std::span<const ExportFormat> exportFormats();
// The table entry of a format.
const ExportFormat& exportFormat(OutputFormat format);

// The format of that name (any letter case); nullopt for any other name.
std::optional<OutputFormat> outputFormatFromName(const std::string& name);
// The format of a path's extension, one of the table's (any letter case); nullopt otherwise.
std::optional<OutputFormat> outputFormatFromPath(const std::string& path);
// The lower-case extension without the dot that the format's files are written with.
const char* outputFormatExtension(OutputFormat format);
// The extensions the save dialog shows and accepts while the format is chosen: its own first, then
// those of every other format in the table's order.
std::vector<const char*> exportDialogTypes(const ExportFormat& format);
// "pdf, svg, ai, dxf, eps, hpgl or gcode": the format names for messages, in the table's order.
std::string formatNameList();
// ".pdf, .svg, .ai, .dxf, .eps, .plt, .hpgl, .gcode or .nc": every extension for messages.
std::string formatExtensionList();

// Stores the result list in the given format at path with the format's writer.
StoreResult writeOutputFile(OutputFormat format, const std::vector<TraceResult>& results, int32_t width, int32_t height,
                            const std::string& path, const OutputSettings& settings = {});
