// Scratch files: a new file beside a target that takes the target's name on commit and is removed
// otherwise. Every function runs on the caller's thread and reports failures as errno values.
#pragma once

#include <string>

// A scratch file is named ".qm-<process id>-<8 random letters>.tmp" in its target's folder: short, so
// that every legal target name has one, and carrying its writer's process id, so that a file left by
// a process killed while storing is known as stale once that process is gone.
class ScratchFile {
public:
    // keepTargetMode: a file already at `target` passes its permissions on; otherwise the new file
    // gets 0666 less the umask, as any new file.
    ScratchFile(std::string target, bool keepTargetMode);
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    // Closes the file and removes it unless it took the target's name.
    ~ScratchFile();

    // Creates the scratch file exclusively (never through a link), after removing the stale scratch
    // files of the target's folder; returns 0 or an errno value.
    int create();
    // Makes the scratch file a second name of the file at `source` (a scratch file that nobody else
    // writes); returns 0 or an errno value. On failure, for instance when `source` lies on another
    // filesystem, nothing is made and create() may still be called.
    int createAsLink(const std::string& source);

    int fd() const { return m_fd; }
    const std::string& path() const { return m_path; }
    const std::string& target() const { return m_target; }

    // Flushes the data to disk (when asked) and closes the file; returns 0 or an errno value.
    int finish(bool flush);
    // Renames the finished file over the target; returns 0 or an errno value.
    int moveIntoPlace();
    // finish, then moveIntoPlace.
    int commit(bool flush);

private:
    void takeTargetMode();

    std::string m_target;
    bool m_keepTargetMode;
    std::string m_path;
    int m_fd = -1;
};

// Removes the scratch files in `folder` whose writing process no longer runs. Only regular files of
// this user that carry the scratch name are touched; nothing is reported.
void removeStaleScratchFiles(const std::string& folder);
