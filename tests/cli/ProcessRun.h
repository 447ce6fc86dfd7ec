// Runs a program to the end and collects its exit status and output.
#pragma once

#include <string>
#include <vector>

struct ProcessOutput {
    int exitStatus = -1; // -1 when the program could not be started or did not exit normally
    int signal = 0;      // the signal that ended the program, 0 when it exited
    std::string out;
    std::string err;
};

// Runs program with args in the folder cwd, standard input empty; blocks until it exits.
ProcessOutput runProcess(const std::string& program, const std::vector<std::string>& args, const std::string& cwd);

// Runs the converter (`convert_driver convert ARGS...`) in the folder cwd.
ProcessOutput runConvertProcess(const std::vector<std::string>& args, const std::string& cwd);

// Runs the converter as runConvertProcess does, and sends it SIGINT as soon as it has printed
// linesBeforeInterrupt whole lines on standard output (at once for 0). The converter may have ended
// by then; the signal is then not sent.
ProcessOutput runConvertProcessInterrupted(const std::vector<std::string>& args, const std::string& cwd,
                                           size_t linesBeforeInterrupt);

// Whole lines of text, without their line feeds.
std::vector<std::string> lines(const std::string& text);
