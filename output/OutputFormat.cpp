/*
 * Looks up export formats in one constant table by enum value, by name or by a path's extension,
 * and hands the results to the writer found there. Lists for messages and the save dialog are
 * built from the same table, so a new entry shows up in them without further changes. Input is
 * lowered before it is compared, so the table's own names and extensions must be lower case.
 */
#include "OutputFormat.h"

#include <algorithm>
#include <cctype>

namespace {

// The extension lists are named arrays because ExportFormat holds just a span, which needs storage
// that outlives it.
constexpr const char* kPdfExtensions[] = {"pdf"};
constexpr const char* kSvgExtensions[] = {"svg"};
constexpr const char* kAiExtensions[] = {"ai"};
constexpr const char* kDxfExtensions[] = {"dxf"};
constexpr const char* kEpsExtensions[] = {"eps"};
constexpr const char* kHpglExtensions[] = {"plt", "hpgl"};
constexpr const char* kGcodeExtensions[] = {"gcode", "nc"};

// Each OutputFormat value needs an entry: exportFormat dereferences its search result without a
// check.
constexpr ExportFormat kExportFormats[] = {
    {OutputFormat::Pdf, "pdf", kPdfExtensions, exportPDF},
    {OutputFormat::Svg, "svg", kSvgExtensions, exportSVG},
    {OutputFormat::Ai, "ai", kAiExtensions, exportAI},
    {OutputFormat::Dxf, "dxf", kDxfExtensions, exportDXF},
    {OutputFormat::Eps, "eps", kEpsExtensions, exportEPS},
    {OutputFormat::Hpgl, "hpgl", kHpglExtensions, exportHPGL},
    {OutputFormat::Gcode, "gcode", kGcodeExtensions, exportGcode},
};

// "a, b or c".
std::string listText(const std::vector<std::string>& items)
{
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += i + 1 == items.size() ? " or " : ", ";
        text += items[i];
    }
    return text;
}

std::string lowerCase(std::string text)
{
    // tolower is undefined for negative values other than EOF, so the bytes pass through unsigned
    // char.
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
    // Rejects a last dot that belongs to a directory name, as in "out.d/trace", and one that ends
    // the path, as in "trace.".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size())
        return std::nullopt;
    const std::string extension = lowerCase(path.substr(dot + 1));
    for (const ExportFormat& entry : kExportFormats)
        for (const char* own : entry.extensions)
            if (extension == own)
                return entry.format;
    return std::nullopt;
}

const char* outputFormatExtension(OutputFormat format)
{
    return exportFormat(format).extensions.front();
}

std::vector<const char*> exportDialogTypes(const ExportFormat& format)
{
    std::vector<const char*> types(format.extensions.begin(), format.extensions.end());
    // Entries are told apart by address, so format must be the table's own entry, as exportFormat
    // returns it; a copy would get its extensions listed twice. For HPGL the result begins plt,
    // hpgl, pdf, svg.
    for (const ExportFormat& entry : kExportFormats)
        if (&entry != &format)
            types.insert(types.end(), entry.extensions.begin(), entry.extensions.end());
    return types;
}

std::string formatNameList()
{
    std::vector<std::string> names;
    for (const ExportFormat& entry : kExportFormats)
        names.emplace_back(entry.name);
    return listText(names);
}

std::string formatExtensionList()
{
    std::vector<std::string> extensions;
    for (const ExportFormat& entry : kExportFormats)
        for (const char* extension : entry.extensions)
            extensions.push_back(std::string(".") + extension);
    return listText(extensions);
}

StoreResult writeOutputFile(OutputFormat format, const std::vector<TraceResult>& results, int32_t width, int32_t height,
                            const std::string& path, const OutputSettings& settings)
{
    // The format alone picks the writer; the path's extension is not looked at here.
    return exportFormat(format).writer(results, width, height, path, settings);
}
