// Conversion of one image file into its output files.
#pragma once

#include "ConvertOptions.h"
#include "TraceResultCounts.h"
#include "TraceRun.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

struct ConversionSummary {
    TraceResultCounts counts;                   // layers, outlines, strokes and segments of the result
    std::vector<std::string> skippedReferences; // an SVG input's references to other files, not followed
};

// A traced file: the result list, never empty, and the picture's size, without its pixels.
struct TracedFile {
    std::vector<TraceResult> results;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<std::string> skippedReferences; // an SVG input's references to other files, not followed
};

// Traces a premultiplied image as a conversion does: refuses a detail whose enlargement would pass the
// size limit, and gives a picture with nothing to draw one empty layer. Returns false with a plain
// reason, or "stopped" when stop (may be null) is set first. Calling thread; several may trace at once.
bool traceDecodedImage(const TraceImage& image, const TraceSettings& settings, std::vector<TraceResult>& results,
                       std::string& reason, const std::atomic<bool>* stop = nullptr);

// Decodes the input like the window's import and traces it as traceDecodedImage does; the pixels are
// freed before it returns. Returns false with one plain reason; traced.width is 0 when the file was
// not decoded. Runs on the calling thread (which needs the process's QGuiApplication); several
// threads may trace at once.
bool traceImageFile(const std::string& input, const TraceSettings& settings, TracedFile& traced, std::string& reason,
                    const std::atomic<bool>* stop = nullptr);

// How the writers write a conversion of a width × height picture: with the trace's precision, the
// G-code profile of `written`, and the size and cut lines `output` asks for.
OutputSettings writtenSettings(const TraceSettings& settings, const OutputChoices& output,
                               const OutputSettings& written, int32_t width, int32_t height);

// Stores the traced file at every target as a conversion does: all are written or none is, and the
// reason names the target that failed. Calling thread.
bool storeTracedFile(const std::vector<OutputTarget>& targets, const TracedFile& traced, const TraceSettings& settings,
                     const OutputChoices& output, const OutputSettings& written, std::string& reason);

// Decodes the input like the window's import, traces it in the window's calling order and stores
// every target with the window's writers as `written` says (the precision, the G-code profile), at the size and
// with the cut lines `output` asks for; an SVG input's
// references to other files are not followed but listed in the summary. Before decoding, refuses targets whose folder
// cannot be written. Returns false with one plain reason ("cannot write out/x.svg (Permission denied)") when anything
// fails; every target is then as it was before the call. The same when stop (may be null) is set before the targets
// take their names: the work under way is cut short and the reason is "stopped". Runs on the calling thread (which
// needs the process's QGuiApplication); several threads may convert at once.
bool convertImageFile(const std::string& input, const std::vector<OutputTarget>& targets, const TraceSettings& settings,
                      const OutputChoices& output, const OutputSettings& written, ConversionSummary& summary,
                      std::string& reason, const std::atomic<bool>* stop = nullptr);
