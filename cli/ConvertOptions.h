// The command line of `quillmark convert`: its options, their ranges and the output files they name.
#pragma once

#include "OutputFormat.h"
#include "TraceImageEngine.h"

#include <cstdint>
#include <string>
#include <vector>

// Ranges of the numeric options; the threshold and smoothing ranges are those of the window's sliders.
constexpr int32_t kThresholdMin = 1, kThresholdMax = 255, kThresholdDefault = 60;
constexpr int32_t kColorsMin = 1, kColorsMax = 256, kColorsDefault = 8;
constexpr int32_t kSmoothMin = 1, kSmoothMax = 30, kSmoothDefault = 8;

struct OutputTarget {
    std::string path;
    OutputFormat format;
};

struct ConvertOptions {
    int32_t traceType = kModeEdge;
    int32_t edgeModeLowThreshold = kThresholdDefault;
    int32_t colorModeColorNumber = kColorsDefault;
    int32_t colorModeSmoothPara = kSmoothDefault;
    bool scanStack = true;
    bool quiet = false;
    std::vector<std::string> inputs;
    std::vector<OutputTarget> outputs;  // -o, with one input
    std::string outputDirectory;        // -d, with -f
    OutputFormat directoryFormat = OutputFormat::Svg;
};

enum class ParseOutcome { Convert, Help, Version, UsageError };

// Reads argv[1..argc-1] (argv[0] is "convert"). On UsageError, problem holds one line that names it.
// Also refuses a run in which two outputs would be written to the same file.
ParseOutcome parseConvertOptions(int argc, char** argv, ConvertOptions& options, std::string& problem);

// The files written for one input: the -o files, or DIR/<input file name without extension>.<format>.
std::vector<OutputTarget> outputTargetsFor(const ConvertOptions& options, const std::string& input);

// The text printed by --help.
std::string convertUsageText();
