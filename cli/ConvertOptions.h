// The command line of `quillmark convert`: its options, their ranges and the output files they name.
#pragma once

#include "OutputFormat.h"
#include "OutputSize.h"
#include "TraceParameters.h"
#include "TraceRun.h"

#include <cstdint>
#include <string>
#include <vector>

// Each job traces with an engine of its own; 0 stands for one job per core.
inline const TraceParameterRange kConvertJobs{1, static_cast<int32_t>(kMostTraceRunsAtOnce), 0};

// The -o name of standard output, whose format -f gives.
constexpr const char* kStandardOutputName = "-";

struct OutputTarget {
    std::string path; // as given, or kStandardOutputName
    OutputFormat format;
};

// The -o target `path`: standard output for "-" (its format comes from -f), else the format of its
// extension. False with the problem when the extension names no format.
bool outputTargetNamed(const std::string& path, OutputTarget& target, std::string& problem);
// The format of -f `name`; false with the problem when it names none.
bool outputFormatNamed(const std::string& name, OutputFormat& format, std::string& problem);

// The path the writers store `target` at: standard output's descriptor name for kStandardOutputName.
std::string storedPath(const OutputTarget& target);
// The target as messages name it: "standard output", or its printable path.
std::string shownTarget(const OutputTarget& target);

struct ConvertOptions {
    TraceSettings trace;  // the mode and the values handed to the engine
    OutputChoices output; // --dpi, --width, --height and --cut-lines, handed to the writers
    bool quiet = false;
    std::vector<std::string> inputs;
    std::vector<OutputTarget> outputs; // -o, with one input; "-o -" takes the format of -f
    std::string outputDirectory;       // -d, with -f
    OutputFormat directoryFormat = OutputFormat::Svg;
    OutputSettings written; // how the files are written: the precision of trace, --gcode

    // Batches: how many inputs are converted at once, and the notes about it.
    int32_t jobs = 0; // -j; 0: one job per core (convertJobCount)
    bool verbose = false;
};

// True when one of the -o targets is standard output.
bool writesToStandardOutput(const ConvertOptions& options);

// The range of -j.
extern const TraceParameterRange kConvertJobs;

enum class ParseOutcome { Convert, Help, Version, UsageError };

// Reads argv[1..argc-1] (argv[0] is "convert"). On UsageError, problem holds one line that names it.
// Also refuses a run in which two outputs would be written to the same file.
ParseOutcome parseConvertOptions(int argc, char** argv, ConvertOptions& options, std::string& problem);

// One option as a program hands it over: its long name without the dashes and its value, empty for
// a switch.
struct NamedOption {
    std::string name;
    std::string value;
};

// Applies the options in order to defaults, as the command line reads "--name=value" ("--name" for an
// empty value), with its checks, its error texts and the values it implies (the precision a detail
// brings), and stores the outcome in options. The options of a run itself (-o, -d, -f, -j, -q, -v,
// --help, --version) are refused. On failure, problem names the bad one and options is unchanged.
bool applyNamedOptions(const std::vector<NamedOption>& named, ConvertOptions& options, std::string& problem);

// The files written for one input: the -o files, or DIR/<input file name without extension>.<format>.
std::vector<OutputTarget> outputTargetsFor(const ConvertOptions& options, const std::string& input);

// The text printed by --help.
std::string convertUsageText();
