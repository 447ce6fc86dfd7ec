// Owners of the library's handles for the tests, and small pictures drawn in ASCII.
#pragma once

#include "quillmark.h"

#include <memory>
#include <string>
#include <vector>

struct SettingsFree {
    void operator()(qm_settings* settings) const { qm_settings_free(settings); }
};
struct ResultFree {
    void operator()(qm_result* result) const { qm_result_free(result); }
};
struct CancelFree {
    void operator()(qm_cancel* cancel) const { qm_cancel_free(cancel); }
};
using Settings = std::unique_ptr<qm_settings, SettingsFree>;
using Result = std::unique_ptr<qm_result, ResultFree>;
using Cancel = std::unique_ptr<qm_cancel, CancelFree>;

// New default settings with the options set in order; the test fails on a refused one.
Settings settingsWith(const std::vector<std::pair<std::string, std::string>>& options = {});

// A picture drawn in rows of '#' (black) and '.' (white) as straight RGBA, rows without gaps.
struct Drawing {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<unsigned char> rgba;
};
Drawing drawing(const std::vector<std::string>& rows);

// The bytes of the result in the named format; empty when writing fails.
std::vector<unsigned char> writtenBytes(const qm_result* result, const qm_settings* settings, const char* format);

// Traces straight RGBA pixels without gaps; null when the trace fails.
Result traceRgba(const qm_settings* settings, const Drawing& picture);
