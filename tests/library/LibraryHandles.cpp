/*
 * Carries test data into the library's C interface and back out: name and value pairs become
 * settings, rows of text become pixels, pixels become a traced result, and a result becomes the
 * bytes of a file format.
 */
#include "LibraryHandles.h"

#include <gtest/gtest.h>

Settings settingsWith(const std::vector<std::pair<std::string, std::string>>& options)
{
    Settings settings(qm_settings_new());
    for (const auto& [name, value] : options)
        EXPECT_EQ(qm_settings_set(settings.get(), name.c_str(), value.c_str()), QM_OK) << qm_last_error();
    return settings;
}

Drawing drawing(const std::vector<std::string>& rows)
{
    Drawing picture;
    picture.height = static_cast<int32_t>(rows.size());
    // The first row sets the width, so there must be at least one row and all rows must be equally
    // long.
    picture.width = static_cast<int32_t>(rows.front().size());
    for (const std::string& row : rows)
        for (char c : row) {
            const unsigned char level = c == '#' ? 0 : 255;
            picture.rgba.insert(picture.rgba.end(), {level, level, level, 255});
        }
    return picture;
}

std::vector<unsigned char> writtenBytes(const qm_result* result, const qm_settings* settings, const char* format)
{
    unsigned char* data = nullptr;
    size_t size = 0;
    if (qm_write_memory(result, settings, format, &data, &size) != QM_OK)
        return {};
    std::vector<unsigned char> bytes(data, data + size);
    // The bytes have been copied by now, so the library's buffer can go.
    qm_free(data);
    return bytes;
}

Result traceRgba(const qm_settings* settings, const Drawing& picture)
{
    qm_result* result = nullptr;
    qm_trace_pixels(settings, picture.rgba.data(), picture.width, picture.height, size_t(picture.width) * 4,
                    QM_PIXELS_RGBA, nullptr, &result);
    return Result(result);
}
