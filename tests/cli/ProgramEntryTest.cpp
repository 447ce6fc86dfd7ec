// `quillmark WORD ...` without a display: a word that is neither a command nor a file is refused with
// one line and exit status 2, never by the window's failing start.
#include "ProcessRun.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct EntryCase {
    const char* name;
    std::vector<std::string> args;
    int exitStatus;
    std::string errorLine; // the one line on standard error, empty for none
};

std::vector<EntryCase> entryCases()
{
    const std::string refused = "is neither a command nor an image file (see quillmark --help)";
    return {
        {"MistypedConvert", {"convrt", "in.png", "-o", "out.svg"}, 2, "quillmark: 'convrt' " + refused},
        {"BareWordAlone", {"photo"}, 2, "quillmark: 'photo' " + refused},
        {"ControlCharactersShownEscaped", {"con\tvert"}, 2, "quillmark: 'con\\tvert' " + refused},
        {"VersionNeedsNoDisplay", {"--version"}, 0, ""},
    };
}

class ProgramEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(ProgramEntry, AnswersWithoutADisplay)
{
    const EntryCase& c = GetParam();
    QTemporaryDir dir;
    std::vector<std::string> args{"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM", QM_QUILLMARK};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessOutput run = runProcess("/usr/bin/env", args, dir.path().toStdString());
    EXPECT_EQ(run.exitStatus, c.exitStatus) << "-1 is a signal, such as SIGABRT; " << run.err;
    const std::vector<std::string> errorLines = lines(run.err);
    if (c.errorLine.empty()) {
        EXPECT_TRUE(errorLines.empty()) << run.err;
    } else {
        ASSERT_EQ(errorLines.size(), 1u) << run.err;
        EXPECT_EQ(errorLines[0], c.errorLine);
    }
}

INSTANTIATE_TEST_SUITE_P(Quillmark, ProgramEntry, ::testing::ValuesIn(entryCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
