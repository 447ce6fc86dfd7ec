// Scratch files: a new file beside a target that takes the target's name on commit and is removed
// otherwise. Every function runs on the caller's thread and reports failures as errno values.
#pragma once

#include <string>

// A scratch file is made without a name where the filesystem allows it, and takes a name only once
// its bytes are complete, just before it is renamed over its target, so a process killed while
// writing leaves nothing. Where it must be named from the start, and for the moment between its
// naming and its renaming, it is ".qm-<process id>-<8 random letters>.tmp" in its target's folder
// (short, so that every legal target name has one), and its writer holds a lock on it: a scratch
// file that nobody holds is a killed writer's, whichever process namespace or machine the writer ran
// in.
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

    int fd() const { return m_fd; }
    const std::string& target() const { return m_target; }

    // Flushes the data to disk (when asked); the file stays open and held. Returns 0 or an errno value.
    int finish(bool flush);
    // Names the finished file and renames it over the target, then closes it; returns 0 or an errno
    // value (the file is then still the scratch file, removed by the destructor).
    int moveIntoPlace();
    // finish, then moveIntoPlace.
    int commit(bool flush);

private:
    int createUnnamed(const std::string& folder);
    int createNamed(const std::string& folder);
    int giveName();
    void takeTargetMode();

    std::string m_target;
    bool m_keepTargetMode;
    std::string m_path; // empty while the file has no name
    int m_fd = -1;
};

// The folder part of `path`: "." for a bare name, "/" for a name at the root.
std::string folderOf(const std::string& path);

// A new path in `folder` of the scratch pattern, for a file this process will hold. The name is
// random, so it is free but for a rare clash, which the caller meets as EEXIST and retries.
std::string scratchPathIn(const std::string& folder);

// How often a scratch name is drawn again after a clash before the store gives up: clashes of eight
// random letters are so rare that a hundred in a row mean the folder is not what it seems.
constexpr int kScratchNameAttempts = 100;

// Holds an open-file-description lock on the whole file open as `fd`: a write lock when the file is
// open for writing, else a read lock. Returns 0, EAGAIN when another holds a conflicting lock, or the
// errno value of a filesystem that keeps no locks. The lock ends when the last descriptor of that
// opening is closed.
int holdFile(int fd, bool writable);

// Removes the scratch files in `folder` that nobody holds (where the filesystem keeps no locks: whose
// writing process no longer runs). Only regular files of this user that carry the scratch name are
// touched; nothing is reported.
void removeStaleScratchFiles(const std::string& folder);
