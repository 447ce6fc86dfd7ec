/*
 * Starts a child process with its standard streams redirected, waits for it and returns how it
 * ended together with what it printed. Both runners launch /usr/bin/env, which changes the folder,
 * sets a private runtime folder and then becomes the wanted program, so the process id stays the
 * same. A plain run sends both outputs to scratch files that are read after the child has ended.
 * The interruptible run reads standard output through a pipe instead, because it has to count
 * lines while the child is still working.
 */
#include "ProcessRun.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace {

// Reads in binary, so the bytes come back unchanged. A file that cannot be opened gives an empty
// string.
std::string readAndRemove(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    std::remove(path.c_str());
    return text.str();
}

// mkstemp replaces the six X characters in place and creates the file. The file is left there,
// closed, because the child opens it by name without O_CREAT.
std::string scratchPath(const char* tag)
{
    std::string path = std::string("/tmp/qm-cli-test-") + tag + "-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd >= 0)
        close(fd);
    return path;
}

} // namespace

ProcessOutput runProcess(const std::string& program, const std::vector<std::string>& args, const std::string& cwd)
{
    const std::string outPath = scratchPath("out");
    const std::string errPath = scratchPath("err");
    // Each run gets a runtime folder of its own, so that runs in parallel never share the writers'
    // temporary files.
    std::string runtime = "/tmp/qm-cli-test-runtime-XXXXXX";
    if (mkdtemp(runtime.data()) == nullptr)
        return {};
    // The child changes to cwd through a shell-free wrapper: /usr/bin/env -C.
    std::vector<std::string> all{"/usr/bin/env", "-C", cwd, "XDG_RUNTIME_DIR=" + runtime, program};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers refer to the strings in `all`, which must not grow or change until the spawn
    // is done. The closing null marks the end of the list.
    std::vector<char*> argv;
    for (std::string& arg : all)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_TRUNC, 0);
    ProcessOutput output;
    pid_t pid = 0;
    int status = 0;
    // The spawn itself starts only env. A program that env cannot find therefore shows up as env's
    // own exit status, 127, and not as a failed spawn.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 && waitpid(pid, &status, 0) == pid) {
        if (WIFEXITED(status))
            output.exitStatus = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            output.signal = WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    output.out = readAndRemove(outPath);
    output.err = readAndRemove(errPath);
    // With an error code passed in, a failed removal does not throw and the collected output is
    // still returned.
    std::error_code ignored;
    std::filesystem::remove_all(runtime, ignored);
    return output;
}

ProcessOutput runConvertProcess(const std::vector<std::string>& args, const std::string& cwd)
{
    std::vector<std::string> all{"convert"};
    all.insert(all.end(), args.begin(), args.end());
    return runProcess(QM_CONVERT_DRIVER, all, cwd);
}

ProcessOutput runConvertProcessInterrupted(const std::vector<std::string>& args, const std::string& cwd,
                                           size_t linesBeforeInterrupt)
{
    const std::string errPath = scratchPath("err");
    std::string runtime = "/tmp/qm-cli-test-runtime-XXXXXX";
    int pipeFds[2];
    // Close-on-exec keeps the child from inheriting the pipe's original descriptors. The copy made
    // on descriptor 1 below does not carry the flag and stays open.
    if (mkdtemp(runtime.data()) == nullptr || pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    std::vector<std::string> all{"/usr/bin/env", "-C", cwd, "XDG_RUNTIME_DIR=" + runtime, QM_CONVERT_DRIVER, "convert"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_TRUNC, 0);
    ProcessOutput output;
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its own write end, or read() would never report the end of the
    // output and the loop below would hang.
    close(pipeFds[1]);
    if (started) {
        bool sent = false;
        if (linesBeforeInterrupt == 0)
            sent = kill(pid, SIGINT) == 0;
        char chunk[4096];
        for (ssize_t got; (got = read(pipeFds[0], chunk, sizeof chunk)) != 0;) {
            if (got < 0)
                break;
            output.out.append(chunk, static_cast<size_t>(got));
            // lines() also counts an unfinished last line, hence the check for a final line feed.
            // With a limit of 2, "a\nb" already counts as two lines, but the signal waits until
            // the text ends in a line feed. The child is not reaped until after the loop, so pid
            // still belongs to it even if it has ended.
            if (!sent && lines(output.out).size() >= linesBeforeInterrupt && output.out.back() == '\n')
                sent = kill(pid, SIGINT) == 0;
        }
        // Waiting comes after the pipe is drained: a child blocked on a full pipe would never
        // exit.
        int status = 0;
        if (waitpid(pid, &status, 0) == pid) {
            if (WIFEXITED(status))
                output.exitStatus = WEXITSTATUS(status);
            else if (WIFSIGNALED(status))
                output.signal = WTERMSIG(status);
        }
    }
    close(pipeFds[0]);
    output.err = readAndRemove(errPath);
    std::error_code ignored;
    std::filesystem::remove_all(runtime, ignored);
    return output;
}

// Splits at line feeds. Empty lines in the middle are kept, a last piece without a line feed
// counts as a line, and empty text gives an empty list: "a\n\nb" gives "a", "" and "b".
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        result.push_back(line);
    return result;
}
