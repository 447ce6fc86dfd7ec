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
