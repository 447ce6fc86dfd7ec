// The text of `quillmark convert --help`, built from the same ranges, presets and profiles the options
// read.
#include "ConvertOptions.h"

#include "FileStore.h"
#include "MachineText.h"
#include "PlotterPaths.h"
#include "RealText.h"

#include "TracePresets.h"

#include <string>
#include <vector>

namespace {
// "1 to 255, default 60": how --help shows a numeric option's range.
std::string rangeText(const TraceParameterRange& range)
{
    // Both ends are included, as in the check parseNumber makes with the same kind of range. The
    // text ends without a full stop or a line break, because convertUsageText goes on after it in
    // its own way, with ";" for one option and " (whole numbers)" for another.
    return std::to_string(range.minimum) + " to " + std::to_string(range.maximum) + ", default "
        + std::to_string(range.defaultValue);
}

// The overload for real ranges. The type of the range constant picks it, so convertUsageText calls
// rangeText in the same way for --speckle, a whole number, and for --corners, a real one.
std::string rangeText(const TraceParameterRealRange& range)
{
    // std::to_string would show a double with six decimals, 1.5 as "1.500000". parseReal builds
    // its refusals with realText too, so the limits read the same in the help and in an error.
    return realText(range.minimum) + " to " + realText(range.maximum) + ", default " + realText(range.defaultValue);
}
// The --preset lines of --help, one per preset of the table.
std::string presetUsageText()
{
    // Unlike the plain literals of convertUsageText, this entry has a variable number of lines, so
    // it is built apart and inserted as one string.
    std::string text = "      --preset NAME            every trace setting for a kind of picture; options after it\n"
                       "                               change single values:\n";
    // The lines keep the order of the table. applyPreset lists the names of the same table when it
    // refuses one, so a preset added there appears in both texts without a change here.
    for (const TracePreset& preset : tracePresets()) {
        std::string name = preset.name;
        // resize pads and cuts: a name of four letters gets six spaces, one of exactly ten would
        // touch its description, and a longer one would lose its end. A preset with a longer name
        // needs a wider column here.
        name.resize(10, ' ');
        text += "                                 " + name + preset.description + "\n";
    }
    // The last preset's line break is already in the text, so convertUsageText can put the --dpi
    // entry straight behind it.
    return text;
}

// "a; b": the lines of a profile as --help shows them.
std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    // The separator goes in front of a line once there is text before it, so "A" and "B" give "A;
    // B", a single line stays bare and an empty list gives an empty string. The parentheses
    // matter: + binds tighter than ?:, so without them the first line would be dropped, the text
    // would stay empty and every later line would be dropped as well.
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "; ") + line;
    return text;
}

// One line per built-in profile: its tool-on and tool-off commands and its feed.
std::string gcodeProfileText()
{
    std::string text;
    // A profile added to this list gets its own help line with no change to the usage text.
    for (const char* name : gcodeProfileNames()) {
        // A new profile each round, so that no command or feed of the previous one can carry over
        // into this line.
        GcodeProfile profile;
        // Fills the profile from the lookup that parseGcode tries first for the value of --gcode,
        // so the commands shown are those the option selects.
        builtInGcodeProfile(name, profile);
        std::string label = std::string(name) + ":";
        // The width counts the colon: "pen:" gets three spaces and "laser:" one. A name of six
        // letters would leave no space before "tool-on", and a longer one would be cut.
        label.resize(7, ' ');
        // Commas part the three items of the line, while the semicolons from joined part the
        // commands within one item. A tool-on list of two commands A and B therefore reads
        // "tool-on A; B, tool-off ...".
        text += "                               " + label + "tool-on " + joined(profile.toolOn) + ", tool-off "
            + joined(profile.toolOff) + ", " + realText(profile.feed) + " mm per minute\n";
    }
    // Each profile ended its own line, so the FILE entry of --gcode can follow directly.
    return text;
}
} // namespace

// Returns the whole text with its final line break, ready to print as it is. It reads constants
// and tables and none of the user's options, so the defaults shown are the built-in ones even when
// other options stand beside --help.
std::string convertUsageText()
{
    // One long sum of strings. Neighbouring literals are joined before any + is applied, so each +
    // needs a std::string on one side; that is why a number goes through std::to_string, realText
    // or rangeText, and why each on/off choice stands in parentheses. Line breaks and indentation
    // are part of the literals and nothing wraps: a constant that prints longer only lengthens its
    // own line. The cutoff is shown from kBlackWhiteCutoffAuto + 1, the lower bound parseCutoff
    // uses, because the value below it means auto and cannot be typed as a number.
    return "Usage: quillmark convert [options] INPUT -o OUTPUT [-o OUTPUT ...]\n"
           "       quillmark convert [options] INPUT... -d DIR -f FORMAT\n"
           "       quillmark convert [options] INPUT -o - -f FORMAT\n"
           "\n"
           "Traces raster images into filled outlines and writes them as PDF, AI, EPS, SVG or DXF, or\n"
           "as HPGL or G-code for pen plotters, cutters and lasers.\n"
           "\n"
           "  -m, --mode edge|color|gray|bw|centerline|pixel\n"
           "                               edge (default): black edge lines; color: one layer per colour;\n"
           "                               gray: colour layers of the image reduced to grey;\n"
           "                               bw: one black layer of the pixels darker than the cutoff;\n"
           "                               centerline (or line): single strokes down the middle of the ink\n"
           "                               of the picture made black and white, each with its width;\n"
           "                               there --cutoff and --keep-transparency act as in bw mode,\n"
           "                               --speckle N drops strokes shorter than N pixels, --tolerance X\n"
           "                               fits strokes within "
        + realText(kCenterlineToleranceBase) + " + " + realText(kCenterlineTolerancePerUnit)
        + " x X pixels, and --corners\n"
          "                               and --remove-background have no effect;\n"
          "                               pixel: pixel art, each colour its own layer (more than -c are\n"
          "                               reduced with the clean palette) outlined along the pixel\n"
          "                               edges, transparency kept, every pixel traced\n"
          "  -t, --threshold N            edge low threshold, "
        + rangeText(kEdgeModeLowThreshold)
        + "\n"
          "  -c, --colors N               number of colours, "
        + rangeText(kColorModeColorNumber)
        + "\n"
          "  -s, --smooth N               smoothing, "
        + rangeText(kColorModeSmoothPara)
        + "\n"
          "      --stack | --no-stack     Stack Scan: each colour layer also covers the darker colours\n"
          "                               (default "
        + (kScanStackDefault ? "on" : "off")
        + ")\n"
          "      --cutoff N|auto          bw mode: a pixel whose grey (0.299 R + 0.587 G + 0.114 B,\n"
          "                               over white) is below N is black; "
        + std::to_string(kBlackWhiteCutoffAuto + 1) + " to " + std::to_string(kBlackWhiteCutoff.maximum)
        + ", default auto\n"
          "                               (Otsu's threshold of the grey levels; a pixel at that level\n"
          "                               is black)\n"
          "      --keep-transparency      color, gray and bw modes: pixels with alpha below "
        + std::to_string(kOpaqueAlphaMinimum)
        + " belong\n"
          "                               to no layer and take no colour of the palette; edge mode sees\n"
          "                               the picture over white (default "
        + (kKeepTransparencyDefault ? "on" : "off")
        + ")\n"
          "      --remove-background      color and gray modes: the bottom layer (the lightest, painted\n"
          "                               first) is not written (default "
        + (kRemoveBackgroundDefault ? "on" : "off")
        + "; no effect in edge and bw\n"
          "                               modes, whose one black layer is the drawing)\n"
          "      --speckle N              drop outlines that enclose N pixels or fewer, "
        + rangeText(kSpeckleLimit)
        + "\n"
          "      --corners X              corner threshold: higher keeps fewer corners, 0 gives polygons;\n"
          "                               "
        + rangeText(kCornerThreshold)
        + "\n"
          "      --tolerance X            curve tolerance in pixels: higher merges more curves, 0 none;\n"
          "                               "
        + rangeText(kCurveTolerance)
        + "\n"
          "      --precision D            digits after the decimal point of every coordinate written;\n"
          "                               "
        + rangeText(kPrecision)
        + " (whole numbers). From 1 on the tracer's own\n"
          "                               fractions are kept: thin lines keep their width and shapes\n"
          "                               do not shift; SVG paths are then written compactly and stay\n"
          "                               about as small; PDF and DXF files grow with each digit\n"
          "      --detail F               trace the picture enlarged F times by cubic interpolation,\n"
          "                               so that edges fall where its anti-aliasing puts them;\n"
          "                               "
        + rangeText(kDetail)
        + "; every mode but centerline, which\n"
          "                               traces at detail 1. Time and memory grow about F x F;\n"
          "                               without --precision it brings --precision "
        + std::to_string(kDetailImpliedPrecision)
        + "\n"
          "      --palette clean|COLOURS|FILE.gpl\n"
          "                               color and gray modes: where the colours come from. clean: the\n"
          "                               colours of the regions, not of the blends along their edges\n"
          "                               (a one-colour logo stays one fill at any -c); COLOURS: exactly\n"
          "                               these, as #rrggbb values separated by commas, or a GIMP\n"
          "                               palette file; each pixel takes the nearest. Default: the\n"
          "                               octree's -c colours of the smoothed picture\n"
        + presetUsageText() + "      --dpi N                  the picture's resolution: a pixel is 1/N inch; "
        + realText(kOutputResolution.minimum) + " to " + realText(kOutputResolution.maximum)
        + "\n"
          "      --width LENGTH           the drawing's width, as 100mm, 10cm, 4in or 288pt; the height\n"
          "                               follows in proportion\n"
          "      --height LENGTH          the drawing's height; the width follows in proportion.\n"
          "                               One of --dpi, --width and --height: SVG then gives its size\n"
          "                               in mm, PDF, AI and EPS pages have it, DXF draws in\n"
          "                               millimetres. Without them a pixel is a point (1/72 inch)\n"
          "      --cut-lines              SVG, PDF, AI and EPS: every outline a hairline stroke of its\n"
          "                               layer's colour without fill, for cutting and laser software;\n"
          "                               centerline strokes stay strokes of their width\n"
          "  -o, --output FILE            format from the extension, in any letter case:\n"
          "                               "
        + formatExtensionList()
        + ";\n"
          "                               may be given several times, with a single INPUT; all are\n"
          "                               written or none is. -o - with -f FORMAT writes to standard\n"
          "                               output; a device or a FIFO is written into, never replaced\n"
          "  -d, --output-dir DIR         with -f: writes DIR/<input file name without extension>.<format>\n"
          "  -f, --format FORMAT          the format of the files written to DIR, or to -o -:\n"
          "                               "
        + formatNameList()
        + "\n"
          "      --gcode pen|laser|FILE   the machine commands of G-code files, default pen:\n"
        + gcodeProfileText()
        + "                               FILE: a text of lines 'start: LINE', 'end: LINE', 'tool-on:\n"
          "                               LINE', 'tool-off: LINE' (each as often as needed) and\n"
          "                               'feed: MM-PER-MINUTE'; '#' starts a comment line\n"
          "  -q, --quiet                  print nothing but errors\n"
          "  -j, --jobs N                 inputs converted at once, "
        + std::to_string(kConvertJobs.minimum) + " to " + std::to_string(kConvertJobs.maximum)
        + ", default one per core;\n"
          "                               fewer when memory (free memory, the cgroup's limit, ulimit -v)\n"
          "                               would not hold N of them\n"
          "  -v, --verbose                also say when memory lets fewer inputs run at once\n"
          "  -h, --help                   show this text\n"
          "      --version                show the version\n"
          "\n"
          "HPGL (one pen per colour, SP1 for the first; "
        + realText(kPlotterUnitsPerMm)
        + " units per mm) and G-code are drawn in\n"
          "millimetres, a pixel 1/72 inch; curves become straight steps within "
        + realText(kFlatteningToleranceMm)
        + " mm, and the\n"
          "paths of each colour are ordered so that the moves with the tool off are short.\n"
          "\n"
          "Examples: a pen plotter   quillmark convert -m centerline drawing.png -o page.plt\n"
          "          a laser         quillmark convert --gcode laser logo.png -o logo.gcode\n"
          "          a vinyl cutter  quillmark convert --width 100mm --cut-lines logo.png -o logo.eps\n"
          "\n"
          "Exit status: 0 when every input was converted (a picture with nothing to draw gives an\n"
          "empty drawing), 1 when any failed, 2 for a usage error.\n";
}
