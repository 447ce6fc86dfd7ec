/*
 * Turns a command line, or a list of named settings, into a ConvertOptions, or into one plain
 * reason why it cannot. parseConvertOptions drives the first way: readArguments walks argv from
 * left to right, findOption looks each option up in one table, and applyOption stores its value.
 * What the options alone cannot tell, such as whether a precision was given, is kept in a
 * ParseState. Implied values are filled in only after the last argument, and the rules between
 * inputs and outputs are checked after that, because options may come in any order.
 * applyNamedOptions uses the same table and the same applyOption, but refuses options that concern
 * a run.
 */
#include "ConvertOptions.h"

#include "FileIdentity.h"
#include "FileStore.h"
#include "MachineText.h"
#include "PlotterPaths.h"
#include "PrintableName.h"
#include "RealText.h"
#include "TraceRun.h"

#include "PaletteText.h"
#include "TracePresets.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

namespace {

// Walks argv; an option's value is the rest of a short option ("-t5"), the text after '=' of a long
// option ("--threshold=5") or the next argument.
class ArgumentReader {
public:
    // Keeps the pointer and copies no text. The views that next returns point into argv, which has
    // to outlive them.
    ArgumentReader(int argc, char** argv) : m_argc(argc), m_argv(argv) {}

    bool done() const { return m_index >= m_argc; }
    // Call it only while done is false: past the last argument there is no string to make a view
    // of. Both callers test done first.
    std::string_view next() { return m_argv[m_index++]; }
    // Finds an option's value. It is called only for options that take one, since it may use up
    // the following argument.
    bool value(std::string_view option, std::string_view attached, bool hasAttached, std::string& out,
               std::string& problem)
    {
        // An attached value counts even when it is empty: "--threshold=" yields an empty text,
        // which parseNumber then refuses, and does not take the next argument.
        if (hasAttached) {
            out = attached;
            return true;
        }
        if (done()) {
            problem = std::string(option) + " needs a value";
            return false;
        }
        // Takes the next argument whatever it looks like. That lets "-o -" name standard output
        // and "-t -5" reach the range check, but it also makes "-o -q" ask for an output called
        // "-q".
        out = next();
        return true;
    }

private:
    int m_argc;
    char** m_argv;
    // The next argument to read; it starts at 1 to pass over argv[0].
    int m_index = 1;
};

// Reads a whole decimal number within the range, both ends included. On refusal out keeps its old
// value and problem names the option as the user wrote it.
bool parseNumber(const std::string& option, const std::string& text, const TraceParameterRange& range, int32_t& out,
                 std::string& problem)
{
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Three kinds of failure meet here. Text without a number, or one too large for int32_t, sets
    // error; a rest such as the "x" of "5x" or the ".5" of "12.5" leaves end short of the text's
    // end; and with a range of 1 to 255, "300" reads well but is above the maximum. from_chars
    // skips no leading space and takes no plus sign, so " 5" and "+5" are refused too.
    if (error != std::errc() || end != text.data() + text.size() || value < range.minimum || value > range.maximum) {
        problem = option + " takes a whole number from " + std::to_string(range.minimum) + " to "
            + std::to_string(range.maximum) + ", not '" + printableName(text) + "'";
        return false;
    }
    out = value;
    return true;
}

// A decimal number with a point, whatever the locale; "nan", "inf", "1,0" and values out of range are
// refused.
bool parseReal(const std::string& option, const std::string& text, const TraceParameterRealRange& range, double& out,
               std::string& problem)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars does accept "nan" and "inf". The isfinite test is needed for the first, because
    // both range comparisons are false for a NaN. "1,0" fails since reading stops at the comma,
    // while an exponent such as "1e2" is accepted if 100 is in range.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < range.minimum
        || value > range.maximum) {
        problem = option + " takes a number from " + realText(range.minimum) + " to " + realText(range.maximum)
            + ", not '" + printableName(text) + "'";
        return false;
    }
    out = value;
    return true;
}

// Names are matched whole and in lower case. The spellings colour, grey, centreline and line are
// accepted as well, though the refusal lists one spelling for each mode. An unknown name leaves
// traceType as it was.
bool parseMode(const std::string& text, int32_t& traceType, std::string& problem)
{
    if (text == "edge")
        traceType = kModeEdge;
    else if (text == "color" || text == "colour")
        traceType = kModeColor;
    else if (text == "gray" || text == "grey")
        traceType = kModeColorGray;
    else if (text == "bw")
        traceType = kModeBlackWhite;
    else if (text == "centerline" || text == "centreline" || text == "line")
        traceType = kModeCenterline;
    else if (text == "pixel")
        traceType = kModePixel;
    else {
        problem = "--mode takes edge, color, gray, bw, centerline or pixel, not '" + printableName(text) + "'";
        return false;
    }
    return true;
}

// --cutoff: "auto" or a grey level from 1 up; 0 stands for auto inside the engine.
bool parseCutoff(const std::string& option, const std::string& text, int32_t& cutoff, std::string& problem)
{
    if (text == "auto") {
        cutoff = kBlackWhiteCutoffAuto;
        return true;
    }
    // The range starts one above the value for auto, so typing that value as a number is refused
    // and does not silently select auto. The last member, the default, is not read by parseNumber.
    const TraceParameterRange levels{kBlackWhiteCutoffAuto + 1, kBlackWhiteCutoff.maximum, 0};
    if (parseNumber(option, text, levels, cutoff, problem))
        return true;
    // Replaces the reason parseNumber has just written, which speaks of numbers only and would
    // hide that auto is possible.
    problem = option + " takes auto or a whole number from " + std::to_string(levels.minimum) + " to "
        + std::to_string(levels.maximum) + ", not '" + printableName(text) + "'";
    return false;
}

// --gcode: a built-in profile's name, else a profile file.
bool parseGcode(const std::string& text, GcodeProfile& profile, std::string& problem)
{
    // Built-in names go first, so a profile file called "laser" in the current folder has to be
    // given with a path, as "./laser".
    if (builtInGcodeProfile(text, profile))
        return true;
    return readGcodeProfile(text, printableName(text), profile, problem);
}

// Ties an entry of kOptions to its case in applyOption. A new kind needs both, and also a case in
// isRunOption if it concerns the run; otherwise applyNamedOptions accepts it as a setting.
enum class OptionKind {
    Mode,
    Threshold,
    Colors,
    Smooth,
    Output,
    OutputDir,
    Format,
    Stack,
    NoStack,
    Speckle,
    Corners,
    Tolerance,
    Quiet,
    Help,
    Version,
    Cutoff,
    KeepTransparency,
    RemoveBackground,
    Jobs,
    Verbose,
    Precision,
    Detail,
    Palette,
    Preset,
    Dpi,
    Width,
    Height,
    CutLines,
    Gcode
};

// One option as findOption matches it. shortName is 0 when there is only a long form, longName is
// kept without its dashes, and takesValue decides whether readArguments asks for a value or leaves
// the next argument alone.
struct OptionName {
    char shortName;
    const char* longName;
    OptionKind kind;
    bool takesValue;
};

// No short or long name occurs twice, so the order of the entries does not affect which one is
// found. findOption returns pointers into this table.
constexpr OptionName kOptions[] = {
    {'m', "mode", OptionKind::Mode, true},
    {'t', "threshold", OptionKind::Threshold, true},
    {'c', "colors", OptionKind::Colors, true},
    {'s', "smooth", OptionKind::Smooth, true},
    {'o', "output", OptionKind::Output, true},
    {'d', "output-dir", OptionKind::OutputDir, true},
    {'f', "format", OptionKind::Format, true},
    {0, "stack", OptionKind::Stack, false},
    {0, "no-stack", OptionKind::NoStack, false},
    {'q', "quiet", OptionKind::Quiet, false},
    {'h', "help", OptionKind::Help, false},
    {0, "version", OptionKind::Version, false},
    {0, "cutoff", OptionKind::Cutoff, true},
    {0, "keep-transparency", OptionKind::KeepTransparency, false},
    {0, "remove-background", OptionKind::RemoveBackground, false},
    {0, "speckle", OptionKind::Speckle, true},
    {0, "corners", OptionKind::Corners, true},
    {0, "tolerance", OptionKind::Tolerance, true},
    {'j', "jobs", OptionKind::Jobs, true},
    {'v', "verbose", OptionKind::Verbose, false},
    {0, "precision", OptionKind::Precision, true},
    {0, "detail", OptionKind::Detail, true},
    {0, "palette", OptionKind::Palette, true},
    {0, "preset", OptionKind::Preset, true},
    {0, "dpi", OptionKind::Dpi, true},
    {0, "width", OptionKind::Width, true},
    {0, "height", OptionKind::Height, true},
    {0, "cut-lines", OptionKind::CutLines, false},
    {0, "gcode", OptionKind::Gcode, true},
};

// Looks up one argument and splits off a value written in the same argument. The argument must
// start with '-' and have at least two characters. attached is set only together with hasAttached
// and points into the argument's text. Null means an unknown name, or a value attached to an
// option that takes none.
const OptionName* findOption(std::string_view argument, std::string_view& attached, bool& hasAttached)
{
    hasAttached = false;
    if (argument.substr(0, 2) == "--") {
        std::string_view name = argument.substr(2);
        // The first '=' ends the name, so a value may hold more of them: "--output=a=b.svg" gives
        // the name "output" and the value "a=b.svg".
        const size_t equals = name.find('=');
        if (equals != std::string_view::npos) {
            attached = name.substr(equals + 1);
            hasAttached = true;
            name = name.substr(0, equals);
        }
        // Long names must match in full; "--thresh" is not taken for "--threshold". "--quiet=1"
        // finds its entry but gives null, because quiet takes no value.
        for (const OptionName& option : kOptions)
            if (name == option.longName)
                return option.takesValue || !hasAttached ? &option : nullptr;
        return nullptr;
    }
    for (const OptionName& option : kOptions) {
        if (option.shortName == 0 || argument[1] != option.shortName)
            continue;
        // For "-t5" the value is "5". An equals sign is not removed here, so "-t=5" gives "=5",
        // which is no number. Short flags cannot be run together: "-qv" is refused, since q takes
        // no value.
        if (argument.size() > 2) {
            if (!option.takesValue)
                return nullptr;
            attached = argument.substr(2);
            hasAttached = true;
        }
        return &option;
    }
    return nullptr;
}

// A palette file is read whole; a GIMP palette of 256 named colours takes a few kilobytes.
constexpr std::uintmax_t kPaletteFileLimit = 1 << 20;

// Decides whether --palette names a file or lists colours. The letter case does not matter, so
// "SET.GPL" is a file.
bool endsWithGpl(const std::string& value)
{
    if (value.size() < 4)
        return false;
    std::string extension = value.substr(value.size() - 4);
    // tolower is undefined for negative values other than EOF, and a char above 127 may be
    // negative; hence the step through unsigned char.
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".gpl";
}

// --palette clean, a GIMP palette file (.gpl) or #rrggbb colours separated by commas.
bool parsePalette(const std::string& value, PaletteSettings& palette, std::string& problem)
{
    if (value == "clean") {
        palette = {PaletteKind::Clean, {}};
        return true;
    }
    // Colours are gathered here and moved into palette at the end, so a refused value leaves the
    // earlier palette in place.
    std::vector<PaletteColour> colours;
    if (endsWithGpl(value)) {
        std::error_code error;
        // The overload with an error code does not throw; a missing file ends in the plain reason
        // below. The size is asked first so that a file above the limit of 1,048,576 bytes is
        // refused before its content is read.
        const std::uintmax_t size = std::filesystem::file_size(value, error);
        std::ifstream in(value, std::ios::binary);
        if (error || !in) {
            problem = "cannot read the palette '" + printableName(value) + "'";
            return false;
        }
        if (size > kPaletteFileLimit) {
            problem = "the palette '" + printableName(value) + "' is too large to be a palette";
            return false;
        }
        std::stringstream text;
        text << in.rdbuf();
        if (!parseGimpPalette(text.str(), colours, problem)) {
            // The parser's own reason becomes the tail of the message, behind the name of the
            // file.
            problem = "palette '" + printableName(value) + "', " + problem;
            return false;
        }
    } else if (!parsePaletteColours(value, colours, problem)) {
        problem = "--palette takes clean, #rrggbb colours separated by commas or a .gpl file: " + problem;
        return false;
    }
    palette = {PaletteKind::Fixed, std::move(colours)};
    return true;
}

// What readArguments learns and ConvertOptions does not hold. A precision equal to the default
// looks the same whether typed or not, so the flags record that an option was given, whatever its
// value.
struct ParseState {
    bool help = false;
    bool version = false;
    bool formatGiven = false;
    bool precisionGiven = false;
    std::string sizeOption; // the first of --dpi, --width and --height given
};

// --preset NAME: every trace setting takes the preset's value; options after it change them again.
bool applyPreset(const std::string& value, TraceSettings& trace, ParseState& state, std::string& problem)
{
    const TracePreset* preset = tracePresetNamed(value);
    if (!preset) {
        problem = "--preset takes";
        // The first name is known by its address and gets a space, the others a comma: "takes A,
        // B, C". The loop has to bind by reference, since a copy would have an address of its own.
        for (const TracePreset& known : tracePresets())
            problem += std::string(&known == &tracePresets().front() ? " " : ", ") + known.name;
        problem += ", not '" + printableName(value) + "'";
        return false;
    }
    // Replaces the whole trace part, including what earlier options set: "-c 5 --preset NAME" ends
    // with the preset's colours, "--preset NAME -c 5" with 5. The output choices and the G-code
    // profile are not touched.
    trace = preset->settings;
    // The preset's precision stands unless --precision follows.
    state.precisionGiven = true;
    return true;
}

// One size a run: a second, different size option is refused.
bool claimSize(const std::string& shown, ParseState& state, std::string& problem)
{
    // Only a different option is refused. "--width 10cm --width 20cm" passes, and the later value
    // wins.
    if (!state.sizeOption.empty() && state.sizeOption != shown) {
        problem = state.sizeOption + " and " + shown
            + " cannot be used together: give one of --dpi, --width and --height; the other side follows in "
              "proportion";
        return false;
    }
    state.sizeOption = shown;
    return true;
}

// Stores the kind of size and its value as a pair; size tells what sizeValue means, a resolution
// or a length. The claim comes first, so a second, conflicting option changes neither.
bool applySize(const OptionName& option, const std::string& shown, const std::string& value, OutputChoices& output,
               ParseState& state, std::string& problem)
{
    if (!claimSize(shown, state, problem))
        return false;
    if (option.kind == OptionKind::Dpi) {
        output.size = SizeRequest::Resolution;
        return parseReal(shown, value, kOutputResolution, output.sizeValue, problem);
    }
    output.size = option.kind == OptionKind::Width ? SizeRequest::Width : SizeRequest::Height;
    if (parseOutputLength(value, output.sizeValue))
        return true;
    problem = shown + " takes a length from " + realText(kOutputLengthMillimetres.minimum) + "mm to "
        + realText(kOutputLengthMillimetres.maximum) + "mm with mm, cm, in or pt (as 100mm or 4in), not '"
        + printableName(value) + "'";
    return false;
}

// Stores one option's value. shown is the option's name for messages, and value is empty for an
// option that takes none. A repeated option overwrites its earlier value, except that each -o adds
// a target. On false the caller gives up the whole parse, so a partly changed result is not used.
bool applyOption(const OptionName& option, const std::string& shown, const std::string& value, ConvertOptions& options,
                 ParseState& state, std::string& problem)
{
    switch (option.kind) {
    case OptionKind::Mode:
        return parseMode(value, options.trace.traceType, problem);
    case OptionKind::Threshold:
        return parseNumber(shown, value, kEdgeModeLowThreshold, options.trace.edgeModeLowThreshold, problem);
    case OptionKind::Colors:
        return parseNumber(shown, value, kColorModeColorNumber, options.trace.colorModeColorNumber, problem);
    case OptionKind::Smooth:
        return parseNumber(shown, value, kColorModeSmoothPara, options.trace.colorModeSmoothPara, problem);
    case OptionKind::Output: {
        OutputTarget target;
        if (!outputTargetNamed(value, target, problem))
            return false;
        options.outputs.push_back(target);
        return true;
    }
    case OptionKind::OutputDir:
        // An empty folder has to be refused here, because an empty outputDirectory means elsewhere
        // that -d was not given.
        if (value.empty()) {
            problem = shown + " needs a folder";
            return false;
        }
        options.outputDirectory = value;
        return true;
    case OptionKind::Format:
        state.formatGiven = true;
        return outputFormatNamed(value, options.directoryFormat, problem);
    case OptionKind::Stack:
    case OptionKind::NoStack:
        // Both options set the same field, so the later of --stack and --no-stack wins.
        options.trace.scanStack = option.kind == OptionKind::Stack;
        return true;
    case OptionKind::Speckle:
        return parseNumber(shown, value, kSpeckleLimit, options.trace.speckleLimit, problem);
    case OptionKind::Corners:
        return parseReal(shown, value, kCornerThreshold, options.trace.cornerThreshold, problem);
    case OptionKind::Tolerance:
        return parseReal(shown, value, kCurveTolerance, options.trace.curveTolerance, problem);
    case OptionKind::Quiet:
        options.quiet = true;
        return true;
    case OptionKind::Help:
        state.help = true;
        return true;
    case OptionKind::Version:
        state.version = true;
        return true;
    case OptionKind::Cutoff:
        return parseCutoff(shown, value, options.trace.blackWhiteCutoff, problem);
    case OptionKind::KeepTransparency:
        options.trace.keepTransparency = true;
        return true;
    case OptionKind::RemoveBackground:
        options.trace.removeBackground = true;
        return true;
    case OptionKind::Jobs:
        return parseNumber(shown, value, kConvertJobs, options.jobs, problem);
    case OptionKind::Verbose:
        options.verbose = true;
        return true;
    case OptionKind::Precision:
        state.precisionGiven = true;
        return parseNumber(shown, value, kPrecision, options.trace.precision, problem);
    case OptionKind::Detail:
        return parseNumber(shown, value, kDetail, options.trace.detail, problem);
    case OptionKind::Palette:
        return parsePalette(value, options.trace.palette, problem);
    case OptionKind::Preset:
        return applyPreset(value, options.trace, state, problem);
    case OptionKind::Dpi:
    case OptionKind::Width:
    case OptionKind::Height:
        return applySize(option, shown, value, options.output, state, problem);
    case OptionKind::CutLines:
        options.output.cutLines = true;
        return true;
    case OptionKind::Gcode:
        return parseGcode(value, options.written.gcode, problem);
    }
    return false;
}

// Applies the arguments from left to right and stops at the first problem. An unknown option
// before --help is therefore reported as an error and the help is not reached.
bool readArguments(int argc, char** argv, ConvertOptions& options, ParseState& state, std::string& problem)
{
    ArgumentReader reader(argc, argv);
    bool optionsEnded = false;
    while (!reader.done()) {
        const std::string_view argument = reader.next();
        // A lone "-" and an empty argument are too short to be options and count as inputs, as
        // does everything after "--". So "-- -x.png" converts a file called "-x.png".
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            options.inputs.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        std::string_view attached;
        bool hasAttached = false;
        const OptionName* option = findOption(argument, attached, hasAttached);
        if (option == nullptr) {
            problem = "unknown option '" + printableName(std::string(argument)) + "'";
            return false;
        }
        // Names the option in the form the user chose, without its value: "-t5" is shown as "-t"
        // and "--threshold=5" as "--threshold". The test of the second character keeps a long
        // spelling from being shown as the short one.
        const std::string shown = option->shortName && argument[1] != '-' ? std::string("-") + option->shortName
                                                                          : std::string("--") + option->longName;
        std::string value;
        // For an option without a value the reader is not asked, so the argument after it stays in
        // line for the next round.
        if (option->takesValue && !reader.value(shown, attached, hasAttached, value, problem))
            return false;
        if (!applyOption(*option, shown, value, options, state, problem))
            return false;
    }
    return true;
}

// The combination rules between inputs, -o, -d and -f.
bool checkCombination(const ConvertOptions& options, const ParseState& state, std::string& problem)
{
    const bool toDirectory = !options.outputDirectory.empty();
    // The first broken rule is the one reported. "-o -" together with -f passes the second rule
    // because standard output has no extension to tell its format, but -d beside any -o is
    // refused.
    if (options.inputs.empty())
        problem = "no input file";
    else if (!options.outputs.empty() && (toDirectory || (state.formatGiven && !writesToStandardOutput(options))))
        problem = "-o cannot be combined with -d or -f: the extension of each -o file gives its format";
    else if (writesToStandardOutput(options) && !state.formatGiven)
        problem = "-o - (standard output) needs -f FORMAT (" + formatNameList() + ")";
    else if (options.outputs.empty() && !toDirectory)
        problem = "no output: give -o FILE, or -d DIR with -f FORMAT";
    else if (toDirectory && !state.formatGiven)
        problem = "-d needs -f FORMAT (" + formatNameList() + ")";
    else if (!options.outputs.empty() && options.inputs.size() > 1)
        problem = "-o takes a single input; for several inputs use -d DIR -f FORMAT";
    // Works only if problem was empty on entry, which parseConvertOptions ensures by clearing it
    // at the start.
    return problem.empty();
}

// Refuses outputs that would overwrite each other or an input of the same run, however they are spelt.
bool checkDistinctOutputs(const ConvertOptions& options, std::string& problem)
{
    // Holds all inputs before the first target is tested, so an output that equals a later input
    // is found too. checkCombination must have passed already: with several inputs and -o, each
    // round would yield the same targets again and they would clash with themselves.
    std::set<FileIdentity> seen;
    for (const std::string& input : options.inputs)
        seen.insert(fileIdentity(input));
    for (const std::string& input : options.inputs) {
        for (const OutputTarget& target : outputTargetsFor(options, input)) {
            // insert reports false when the file is already in the set. With -d out -f svg,
            // a/logo.png and b/logo.jpg both lead to out/logo.svg, and the second is refused.
            if (!seen.insert(fileIdentity(storedPath(target))).second) {
                problem = "'" + printableName(target.path) + "' would be written twice or replace an input";
                return false;
            }
        }
    }
    return true;
}

// The values other options bring when no option sets them.
void applyImpliedSettings(ConvertOptions& options, const ParseState& state)
{
    // Whole numbers would undo what an enlargement finds.
    if (options.trace.detail > 1 && !state.precisionGiven)
        options.trace.precision = kDetailImpliedPrecision;
    // Pixel edges are whole numbers; one digit writes them as compact path data.
    if (options.trace.traceType == kModePixel && !state.precisionGiven)
        options.trace.precision = kPixelImpliedPrecision;
    // Copied last, so the writers use the precision the trace ends up with. In pixel mode with
    // --detail 2 and no precision given, both rules above apply and the pixel value, set second,
    // stands.
    options.written.precision = options.trace.precision;
}

// The options that concern a run of the command, not the trace or the files it writes.
bool isRunOption(OptionKind kind)
{
    // A kind not listed counts as a setting, which applyNamedOptions then accepts.
    switch (kind) {
    case OptionKind::Output:
    case OptionKind::OutputDir:
    case OptionKind::Format:
    case OptionKind::Quiet:
    case OptionKind::Help:
    case OptionKind::Version:
    case OptionKind::Jobs:
    case OptionKind::Verbose:
        return true;
    default:
        return false;
    }
}

} // namespace

// Applies settings given as names and values, starting from the defaults and not from what options
// held. The result is built apart: on failure options is unchanged, and on success it is replaced
// as a whole, with no inputs or outputs.
bool applyNamedOptions(const std::vector<NamedOption>& named, ConvertOptions& options, std::string& problem)
{
    ConvertOptions applied;
    ParseState state;
    problem.clear();
    for (const NamedOption& option : named) {
        // An empty value adds no '=', so findOption sees none attached and an option that needs
        // one is refused below. A value for an option without one, as stack with "yes", becomes
        // "--stack=yes" and is reported as unknown.
        const std::string argument = "--" + option.name + (option.value.empty() ? "" : "=" + option.value);
        std::string_view attached;
        bool hasAttached = false;
        // A name that itself holds '=' is turned away before the lookup; "colors=5" would
        // otherwise be split there and pass as the option colors.
        const OptionName* known
            = option.name.find('=') == std::string::npos ? findOption(argument, attached, hasAttached) : nullptr;
        const std::string shown = "--" + option.name;
        if (known == nullptr)
            problem = "unknown option '" + printableName(argument) + "'";
        else if (isRunOption(known->kind))
            problem = shown + " is an option of the command line, not a setting";
        else if (known->takesValue && !hasAttached)
            problem = shown + " needs a value";
        // The order of the tests matters: a null known has always set problem above, so it is not
        // dereferenced.
        if (!problem.empty() || !applyOption(*known, shown, option.value, applied, state, problem))
            return false;
    }
    applyImpliedSettings(applied, state);
    options = std::move(applied);
    return true;
}

// Parses a whole command line. options and problem are reset first, so nothing of an earlier call
// remains; problem holds a reason when the outcome is UsageError.
ParseOutcome parseConvertOptions(int argc, char** argv, ConvertOptions& options, std::string& problem)
{
    options = ConvertOptions();
    problem.clear();
    ParseState state;
    if (!readArguments(argc, argv, options, state, problem))
        return ParseOutcome::UsageError;
    applyImpliedSettings(options, state);
    // Asked before the combination rules, so "--help" works without an input or an output. When
    // both are given, help comes before version.
    if (state.help)
        return ParseOutcome::Help;
    if (state.version)
        return ParseOutcome::Version;
    if (!checkCombination(options, state, problem))
        return ParseOutcome::UsageError;
    // Standard output takes its format only now, because -f may stand after "-o -".
    // checkCombination has already made sure that it was given.
    for (OutputTarget& target : options.outputs)
        if (target.path == kStandardOutputName)
            target.format = options.directoryFormat;
    if (!checkDistinctOutputs(options, problem))
        return ParseOutcome::UsageError;
    return ParseOutcome::Convert;
}

bool outputTargetNamed(const std::string& path, OutputTarget& target, std::string& problem)
{
    if (path == kStandardOutputName) {
        // Svg only fills the field; parseConvertOptions overwrites it with the format from -f.
        target = {path, OutputFormat::Svg};
        return true;
    }
    const auto format = outputFormatFromPath(path);
    if (!format) {
        problem = "cannot tell the format of '" + printableName(path) + "': use the extension " + formatExtensionList();
        return false;
    }
    target = {path, *format};
    return true;
}

// Serves -f; format is written only when the name is known.
bool outputFormatNamed(const std::string& name, OutputFormat& format, std::string& problem)
{
    const auto named = outputFormatFromName(name);
    if (!named) {
        problem = "--format takes " + formatNameList() + ", not '" + printableName(name) + "'";
        return false;
    }
    format = *named;
    return true;
}

// The path to write to, as opposed to the name typed: "-" becomes kStandardOutputPath, any other
// path stays as it is. checkDistinctOutputs compares files by this path.
std::string storedPath(const OutputTarget& target)
{
    return target.path == kStandardOutputName ? std::string(kStandardOutputPath) : target.path;
}

// For messages only: printableName may change the text, so the result is not a path to open.
std::string shownTarget(const OutputTarget& target)
{
    return target.path == kStandardOutputName ? std::string("standard output") : printableName(target.path);
}

bool writesToStandardOutput(const ConvertOptions& options)
{
    for (const OutputTarget& target : options.outputs)
        if (target.path == kStandardOutputName)
            return true;
    return false;
}

// The files one input is written to. With -o they are the same list for any input; with -d there
// is exactly one, named after the input.
std::vector<OutputTarget> outputTargetsFor(const ConvertOptions& options, const std::string& input)
{
    if (options.outputDirectory.empty())
        return options.outputs;
    // Drops the folders and only the last extension: "in/scan.v2.png" gives "scan.v2".
    const std::string stem = std::filesystem::path(input).stem().string();
    std::string directory = options.outputDirectory;
    // back needs a text that is not empty, which the return above guarantees. "out" and "out/"
    // both lead to "out/", so the input in/logo.png with the extension svg gives "out/logo.svg".
    if (directory.back() != '/')
        directory += '/';
    return {{directory + stem + "." + outputFormatExtension(options.directoryFormat), options.directoryFormat}};
}
