/*
 * Ties format names, path extensions and the export functions together through one table that is
 * searched in both directions. A path is cut down to its extension and then goes through the same
 * lookup as a plain name, so both accept the same spellings.
 */
#include "OutputFormat.h"

#include <algorithm>
#include <cctype>

namespace {

struct FormatName {
    const char* name;
    OutputFormat format;
};

// The names must stay lower case: a lookup lowers the text it is given, not the entries.
constexpr FormatName kFormats[] = {
    {"pdf", OutputFormat::Pdf}, {"ai", OutputFormat::Ai}, {"svg", OutputFormat::Svg}, {"dxf", OutputFormat::Dxf}};

std::string lowerCase(std::string text)
{
    // Taking unsigned char keeps bytes above 127 from reaching tolower as negative values, which
    // it does not allow.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

} // namespace

std::optional<OutputFormat> outputFormatFromName(const std::string& name)
{
    const std::string lower = lowerCase(name);
    for (const FormatName& entry : kFormats)
        if (lower == entry.name)
            return entry.format;
    return std::nullopt;
}

std::optional<OutputFormat> outputFormatFromPath(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // The dot must follow the last slash and have text after it: "out.d/picture" (dot 3, slash 5)
    // and "picture." both give nullopt.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size())
        return std::nullopt;
    return outputFormatFromName(path.substr(dot + 1));
}

const char* outputFormatExtension(OutputFormat format)
{
    for (const FormatName& entry : kFormats)
        if (entry.format == format)
            return entry.name;
    return "";
}

StoreResult writeOutputFile(OutputFormat format, const std::vector<TraceResult>& results, int32_t width,
                            int32_t height, const std::string& path)
{
    switch (format) {
    case OutputFormat::Pdf:
        return exportPDF(results, width, height, path);
    case OutputFormat::Ai:
        return exportAI(results, width, height, path);
    case OutputFormat::Svg:
        return exportSVG(results, width, height, path);
    case OutputFormat::Dxf:
        return exportDXF(results, width, height, path);
    }
    // Reached only by a value outside the enumerators.
    return {StoreStatus::Failed, path + ": unknown output format"};
}
