// Presets: one TraceSettings value for each kind of picture, in one table read by `quillmark convert`
// and the window. Any thread.
#pragma once

#include "TraceParameters.h"

#include <string_view>
#include <vector>

struct TracePreset {
    const char* name;        // the word of --preset
    const char* description; // one line for --help and the window's menu
    TraceSettings settings;
};

// Every preset, "defaults" (the values at start-up) first.
const std::vector<TracePreset>& tracePresets();

// The preset of that name; null when there is none.
const TracePreset* tracePresetNamed(std::string_view name);
