// The machine commands of a G-code file: the lines that begin and end the job, the ones that put the
// tool to work before each drawn path and stop it after, and the feed rate of the drawing moves. The
// built-in profiles are one table; a profile file serves any other machine.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct GcodeProfile {
    std::vector<std::string> start;   // after the units and the absolute mode are set
    std::vector<std::string> end;     // after the last path
    std::vector<std::string> toolOn;  // at the first point of each path, before it is drawn
    std::vector<std::string> toolOff; // at the last point of each path
    double feed = 0;                  // of the drawing moves, in mm per minute
};

// The names of the built-in profiles, in the order --help lists them: "pen", "laser".
std::span<const char* const> gcodeProfileNames();
// The built-in profile of that name; false for any other name. Runs on any thread.
bool builtInGcodeProfile(std::string_view name, GcodeProfile& profile);
// The pen profile, which a G-code file uses unless told otherwise.
GcodeProfile defaultGcodeProfile();

// The largest feed rate a profile may give, in mm per minute: faster than any plotter, laser or
// router moves, so a larger number is a typing mistake.
constexpr double kMostGcodeFeed = 100000;

// Reads a profile's text: one "key: value" per line, the keys start, end, tool-on and tool-off (each
// may come several times, its lines kept in order) and feed (once, a number of mm per minute); blank
// lines and lines starting with '#' are skipped. tool-on, tool-off and feed are required. On a bad
// line returns false with problem "<shownName>:<line>: <what is wrong>". Runs on any thread.
bool parseGcodeProfile(std::string_view text, const std::string& shownName, GcodeProfile& profile,
                       std::string& problem);
// Reads the profile file at path as parseGcodeProfile does, named shownName in problems; also false
// when the file cannot be read or passes kLongestGcodeProfileBytes.
bool readGcodeProfile(const std::string& path, const std::string& shownName, GcodeProfile& profile,
                      std::string& problem);

// A profile is a few lines; a larger file is not one.
constexpr size_t kLongestGcodeProfileBytes = 64 * 1024;
