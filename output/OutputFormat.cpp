#include "OutputFormat.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr ExportFormat kExportFormats[] = {
    {OutputFormat::Pdf, "pdf", {"pdf", "svg", "ai", "dxf", "eps"}, exportPDF},
    {OutputFormat::Svg, "svg", {"svg", "pdf", "ai", "dxf", "eps"}, exportSVG},
    {OutputFormat::Ai, "ai", {"ai", "pdf", "svg", "dxf", "eps"}, exportAI},
    {OutputFormat::Dxf, "dxf", {"dxf", "svg", "ai", "pdf", "eps"}, exportDXF},
    {OutputFormat::Eps, "eps", {"eps", "pdf", "ai", "svg", "dxf"}, exportEPS},
};

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

} // namespace

std::span<const ExportFormat> exportFormats()
{
    return kExportFormats;
}

const ExportFormat& exportFormat(OutputFormat format)
{
    const auto* entry = std::find_if(std::begin(kExportFormats), std::end(kExportFormats),
                                     [format](const ExportFormat& f) { return f.format == format; });
    return *entry;
}

std::optional<OutputFormat> outputFormatFromName(const std::string& name)
{
    const std::string lower = lowerCase(name);
    for (const ExportFormat& entry : kExportFormats)
        if (lower == entry.name)
            return entry.format;
    return std::nullopt;
}

std::optional<OutputFormat> outputFormatFromPath(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size())
        return std::nullopt;
    return outputFormatFromName(path.substr(dot + 1));
}

std::string outputFormatList(const std::string& prefix)
{
    std::string list;
    const std::span<const ExportFormat> formats = exportFormats();
    for (size_t i = 0; i < formats.size(); ++i) {
        if (i > 0)
            list += i + 1 == formats.size() ? " or " : ", ";
        list += prefix + formats[i].name;
    }
    return list;
}

const char* outputFormatExtension(OutputFormat format)
{
    return exportFormat(format).name;
}

StoreResult writeOutputFile(OutputFormat format, const std::vector<TraceResult>& results, int32_t width, int32_t height,
                            const std::string& path, const OutputSettings& settings)
{
    return exportFormat(format).writer(results, width, height, path, settings);
}
