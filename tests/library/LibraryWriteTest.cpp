// Writing through the library: every format of the table, to memory and to files, and what fails.
#include "LibraryHandles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Binary mode keeps the bytes as they lie on disk. A path that cannot be opened gives an empty
// vector, not an error, so the caller also checks that the other side of its comparison holds
// something.
std::vector<unsigned char> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The check inside is an EXPECT because gtest's ASSERT macros need a function returning void.
// After a failed trace the function still returns, so callers assert the Result before they use
// it.
Result tracedLogo(const qm_settings* settings)
{
    const std::string path = std::string(QM_FIXTURES_DIR) + "/logo-emblem.png";
    qm_result* result = nullptr;
    EXPECT_EQ(qm_trace_file(settings, path.c_str(), nullptr, &result), QM_OK) << qm_last_error();
    return Result(result);
}

TEST(LibraryWrite, MemoryHoldsTheFileBytesInEveryFormat)
{
    const Settings settings = settingsWith({{"mode", "color"}, {"precision", "2"}});
    const Result result = tracedLogo(settings.get());
    ASSERT_TRUE(result);
    size_t formats = 0;
    // The end of the table is the first index without a name, so a format added to it is tested
    // here without a change. After the loop, `formats` holds the number of names seen.
    for (; qm_format_name(formats) != nullptr; ++formats) {
        const std::string name = qm_format_name(formats);
        // The format's name doubles as the file's extension: "svg" goes to written.svg and is also
        // the name asked of the memory writer. The comparison thus needs each name in the table to
        // be a known extension too.
        const std::string path = testing::TempDir() + "written." + name;
        ASSERT_EQ(qm_write_file(result.get(), settings.get(), path.c_str()), QM_OK) << qm_last_error();
        const std::vector<unsigned char> memory = writtenBytes(result.get(), settings.get(), name.c_str());
        EXPECT_FALSE(memory.empty()) << name;
        EXPECT_EQ(memory, fileBytes(path)) << name;
        std::filesystem::remove(path);
    }
    // Without this a table that ended early would pass with few or no rounds of the loop.
    EXPECT_GE(formats, 4u);
}

struct RefusedWriteCase {
    const char* name;
    const char* path;   // for a file; null writes to memory
    const char* format; // for memory
    qm_status status;
    const char* problem;
};

class RefusedWrite : public ::testing::TestWithParam<RefusedWriteCase> {};

TEST_P(RefusedWrite, SaysWhy)
{
    const Settings settings(qm_settings_new());
    const Result result = tracedLogo(settings.get());
    ASSERT_TRUE(result);
    const RefusedWriteCase& c = GetParam();
    if (c.path != nullptr) {
        EXPECT_EQ(qm_write_file(result.get(), settings.get(), c.path), c.status);
    } else {
        // Both outputs start with values a refusal must clear: a pointer that is not null (its own
        // address, never followed) and a size of 1. Null and 0 afterwards can only come from the
        // call.
        unsigned char* data = reinterpret_cast<unsigned char*>(&data);
        size_t size = 1;
        EXPECT_EQ(qm_write_memory(result.get(), settings.get(), c.format, &data, &size), c.status);
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0u);
    }
    // The whole message is compared, and no other library call comes between the refused write and
    // this one, so the text belongs to that write.
    EXPECT_STREQ(qm_last_error(), c.problem);
}

INSTANTIATE_TEST_SUITE_P(Library, RefusedWrite,
                         ::testing::ValuesIn(std::vector<RefusedWriteCase>{
                             {"UnknownExtension", "drawing.png", nullptr, QM_ERROR_ARGUMENT,
                              "cannot tell the format of 'drawing.png': use the extension .pdf, .svg, .ai, .dxf, .eps, "
                              ".plt, .hpgl, .gcode or .nc"},
                             {"StandardOutput", "-", nullptr, QM_ERROR_ARGUMENT, "'-' names no file here"},
                             {"MissingFolder", "/nonexistent-folder/drawing.svg", nullptr, QM_ERROR_WRITE,
                              "cannot write /nonexistent-folder/drawing.svg (No such file or directory)"},
                             {"UnknownFormat", nullptr, "png", QM_ERROR_ARGUMENT,
                              "--format takes pdf, svg, ai, dxf, eps, hpgl or gcode, not 'png'"},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
