/*
 * Turns "key: value" text into a checked set of machine commands. Built-in entries and files both
 * go through parseGcodeProfile, which cuts the text into lines and lets applyLine fill a local
 * profile, so one set of checks covers both sources. The caller's profile is replaced only after
 * the whole text has passed; on failure it keeps its old contents. A file is first read into
 * memory under a size limit.
 */
#include "GcodeProfile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>

namespace {

// Pen plotters: 25 mm per second is as fast as a fibre-tip pen draws a clean line.
constexpr double kPenFeed = 1500;
// Diode lasers: 1000 mm per minute marks wood and card at full power without charring through.
constexpr double kLaserFeed = 1000;

// An entry holds no command lists of its own: builtInGcodeProfile builds them by parsing text.
// Each text must end in a line feed, because the "feed:" line made from feed is appended straight
// to it.
struct BuiltInProfile {
    const char* name;
    // The profile's lines in the words of a profile file, so the table and the files read alike.
    const char* text;
    double feed;
};

// The pen rises 5 mm, clear of the paper and its clamps, and touches it at Z0. The laser's S1000 is
// full power at the common controllers' default spindle range (0 to 1000).
constexpr BuiltInProfile kBuiltInProfiles[] = {
    {"pen",
     "start: G0 Z5\n"
     "tool-on: G1 Z0\n"
     "tool-off: G0 Z5\n"
     "end: G0 Z5\n"
     "end: G0 X0 Y0\n",
     kPenFeed},
    {"laser",
     "start: M5\n"
     "tool-on: M3 S1000\n"
     "tool-off: M5\n"
     "end: M5\n"
     "end: G0 X0 Y0\n",
     kLaserFeed},
};

// Filled from the table at compile time, so names and order follow it. Static storage keeps the
// span returned by gcodeProfileNames valid. The first name is the default profile.
constexpr auto kBuiltInNames = [] {
    std::array<const char*, std::size(kBuiltInProfiles)> names{};
    for (size_t i = 0; i < names.size(); ++i)
        names[i] = kBuiltInProfiles[i].name;
    return names;
}();

// Returns a view into the same characters, so the caller's text must outlive it. Dropping '\r'
// lets files with CR LF line ends parse like the rest.
std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The text as a message may show it: bytes below a space become '?'.
std::string shown(std::string_view text)
{
    std::string out(text);
    // The cast keeps bytes from 0x80 up, as in UTF-8 text, from comparing as negative where char
    // is signed and being replaced.
    std::replace_if(
        out.begin(), out.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, '?');
    return out;
}

bool parseFeed(std::string_view value, double& feed, std::string& what)
{
    double number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The end check rejects trailing text: "1500 mm" stops at the space. from_chars also reads
    // "inf" and "nan", and a NaN would slip past both range comparisons, hence isfinite. "1e3"
    // passes as 1000.
    if (error != std::errc() || end != value.data() + value.size() || !std::isfinite(number) || number <= 0
        || number > kMostGcodeFeed) {
        what = "feed: takes a number of mm per minute above 0 and up to " + std::to_string(int(kMostGcodeFeed))
            + ", not '" + shown(value) + "'";
        return false;
    }
    feed = number;
    return true;
}

// Applies one "key: value" line; false with `what` set when it is bad.
bool applyLine(std::string_view line, GcodeProfile& profile, bool& feedGiven, std::string& what)
{
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        what = "'" + shown(line) + "' is not a 'key: value' line";
        return false;
    }
    const std::string_view key = trimmed(line.substr(0, colon));
    const std::string_view value = trimmed(line.substr(colon + 1));
    if (key == "feed") {
        if (feedGiven) {
            what = "feed: is given twice";
            return false;
        }
        feedGiven = true;
        return parseFeed(value, profile.feed, what);
    }
    std::vector<std::string>* lines = key == "start" ? &profile.start
        : key == "end"                               ? &profile.end
        : key == "tool-on"                           ? &profile.toolOn
        : key == "tool-off"                          ? &profile.toolOff
                                                     : nullptr;
    if (lines == nullptr) {
        what = "unknown key '" + shown(key) + "': the keys are start, end, tool-on, tool-off and feed";
        return false;
    }
    // Refusing empty values means that a non-empty list in parseGcodeProfile proves its key was
    // given.
    if (value.empty()) {
        what = std::string(key) + ": needs a G-code line";
        return false;
    }
    // Trimming touched just the ends, so a tab between two words of the value is refused here.
    if (std::any_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
        what = std::string(key) + ": holds a control character";
        return false;
    }
    lines->emplace_back(value);
    return true;
}

} // namespace

std::span<const char* const> gcodeProfileNames()
{
    return kBuiltInNames;
}

bool builtInGcodeProfile(std::string_view name, GcodeProfile& profile)
{
    for (const BuiltInProfile& entry : kBuiltInProfiles) {
        if (name != entry.name)
            continue;
        GcodeProfile made;
        std::string problem;
        if (!parseGcodeProfile(std::string(entry.text) + "feed: " + std::to_string(entry.feed), entry.name, made,
                               problem))
            return false;
        profile = std::move(made);
        return true;
    }
    return false;
}

GcodeProfile defaultGcodeProfile()
{
    GcodeProfile profile;
    // The result can go unchecked: the name comes from the table itself, and that entry has all
    // required keys.
    builtInGcodeProfile(kBuiltInNames[0], profile);
    return profile;
}

bool parseGcodeProfile(std::string_view text, const std::string& shownName, GcodeProfile& profile, std::string& problem)
{
    GcodeProfile read;
    bool feedGiven = false;
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t newline = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, newline));
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        // Counted before blank and comment lines are skipped, so the number in a problem matches
        // the line in the file.
        ++lineNumber;
        if (line.empty() || line.front() == '#')
            continue;
        std::string what;
        if (!applyLine(line, read, feedGiven, what)) {
            problem = shownName + ":" + std::to_string(lineNumber) + ": " + what;
            return false;
        }
    }
    const char* missing = read.toolOn.empty() ? "tool-on:"
        : read.toolOff.empty()                ? "tool-off:"
        : !feedGiven                          ? "feed:"
                                              : nullptr;
    if (missing != nullptr) {
        problem = shownName + ": has no " + missing + " line";
        return false;
    }
    profile = std::move(read);
    return true;
}

bool readGcodeProfile(const std::string& path, const std::string& shownName, GcodeProfile& profile,
                      std::string& problem)
{
    // Cleared so that an older error is not reported as this one; if the stream sets none, the
    // message falls back to EIO.
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    std::string text;
    if (file) {
        // One byte above the limit: a read of 65537 bytes proves the file too large without
        // loading the rest.
        text.resize(kLongestGcodeProfileBytes + 1);
        file.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<size_t>(file.gcount()));
    }
    // A file shorter than the buffer sets both failbit and eofbit, which is the normal case;
    // failure without end of file is a real error.
    if (!file && !file.eof()) {
        problem = shownName + ": cannot be read (" + std::strerror(errno != 0 ? errno : EIO) + ")";
        return false;
    }
    if (text.size() > kLongestGcodeProfileBytes) {
        problem = shownName + ": larger than " + std::to_string(kLongestGcodeProfileBytes / 1024)
            + " KiB, not a G-code profile";
        return false;
    }
    return parseGcodeProfile(text, shownName, profile, problem);
}
