// Batches of stores whose destinations take their new bytes together or not at all.
#include "FileStore.h"

#include "ScratchFile.h"
#include "StreamTarget.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

thread_local StoreBatch* t_openBatch = nullptr;

// An open descriptor, closed with its owner.
class OpenFile {
public:
    OpenFile() = default;
    explicit OpenFile(int fd) : m_fd(fd) {}
    OpenFile(OpenFile&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    OpenFile& operator=(OpenFile&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~OpenFile()
    {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    int fd() const { return m_fd; }
    // Closes the file now; returns 0 or the errno value of close().
    int closeNow()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd >= 0 && close(fd) != 0 ? errno : 0;
    }

private:
    int m_fd = -1;
};

StoreResult failure(const std::string& path, int errnum)
{
    return {StoreStatus::Failed, systemErrorText(path, errnum)};
}

// 0 when a rename can put a new file at `target`, else the errno value it would meet: a folder, a
// mount point, or a file marked immutable or append-only, is there to stay.
int checkReplaceable(const std::string& target)
{
    struct statx st;
    if (statx(AT_FDCWD, target.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE, &st) != 0) {
        return errno == ENOENT ? 0 : errno;
    }
    if (S_ISDIR(st.stx_mode)) {
        return EISDIR;
    }
    if ((st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 && (st.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0) {
        return EBUSY;
    }
    if ((st.stx_attributes & (STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND)) != 0) {
        return EPERM;
    }
    return 0;
}

} // namespace

struct StoreBatch::Entry {
    std::string path;                  // the destination as it was named
    std::unique_ptr<ScratchFile> file; // a destination replaced: its finished scratch file
    std::vector<char> bytes;           // a destination written into: what it receives
    OpenFile stream;                   // ... opened by prepare()
};

// A destination file a commit replaces, and how to undo that.
struct StoreBatch::Replaced {
    std::string target;
    bool existed = false;
    std::string backup; // a second name of the file replaced, held by `held` so that no sweep takes it
    OpenFile held;
    bool placed = false;
};

// Checks that the file at `replaced.target` can be replaced and, when `keepBackup`, gives it a second
// name from which it can be put back. Returns 0 or an errno value.
int StoreBatch::prepareReplacement(Replaced& replaced, bool keepBackup)
{
    if (int err = checkReplaceable(replaced.target)) {
        return err;
    }
    struct stat st;
    replaced.existed = lstat(replaced.target.c_str(), &st) == 0;
    if (!replaced.existed || !keepBackup) {
        return 0;
    }
    // Held before it has the second name, so that the name is never one a sweep may remove.
    replaced.held = OpenFile(open(replaced.target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (replaced.held.fd() >= 0) {
        holdFile(replaced.held.fd(), false);
    }
    const std::string folder = folderOf(replaced.target);
    for (int attempt = 0; attempt < kScratchNameAttempts; ++attempt) {
        std::string candidate = scratchPathIn(folder);
        if (link(replaced.target.c_str(), candidate.c_str()) == 0) {
            replaced.backup = std::move(candidate);
            return 0;
        }
        if (errno != EEXIST) {
            return errno;
        }
    }
    return EEXIST;
}

// Puts every placed file back as it was: the replaced file under its own name, a new one removed.
void StoreBatch::putBack(std::vector<Replaced>& replaced)
{
    for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
        if (!it->placed) {
            continue;
        }
        if (!it->backup.empty()) {
            if (rename(it->backup.c_str(), it->target.c_str()) == 0) {
                it->backup.clear();
            }
        } else if (!it->existed) {
            unlink(it->target.c_str());
        }
    }
}

StoreBatch::StoreBatch() : m_enclosing(t_openBatch)
{
    t_openBatch = this;
}

StoreBatch::~StoreBatch()
{
    t_openBatch = m_enclosing;
}

StoreBatch* StoreBatch::current()
{
    return t_openBatch;
}

void StoreBatch::add(std::unique_ptr<ScratchFile> file, const std::string& path)
{
    m_entries.push_back({path, std::move(file), {}, {}});
}

void StoreBatch::addStream(const std::string& path, std::vector<char> bytes)
{
    m_entries.push_back({path, nullptr, std::move(bytes), {}});
}

StoreResult StoreBatch::prepare(std::vector<Replaced>& replaced, std::string& failedPath)
{
    // A lone destination has nothing after it that could fail once it is replaced.
    const bool keepBackups = m_entries.size() > 1;
    for (Entry& entry : m_entries) {
        if (entry.file) {
            replaced.push_back({entry.file->target(), false, {}, {}, false});
            if (int err = prepareReplacement(replaced.back(), keepBackups)) {
                failedPath = entry.path;
                return failure(entry.path, err);
            }
            continue;
        }
        std::string error;
        entry.stream = OpenFile(openStream(entry.path, error));
        if (entry.stream.fd() < 0) {
            failedPath = entry.path;
            return {StoreStatus::Failed, error};
        }
    }
    return {StoreStatus::Stored, {}};
}

StoreResult StoreBatch::place(std::vector<Replaced>& replaced, std::string& failedPath)
{
    size_t next = 0;
    for (Entry& entry : m_entries) {
        if (!entry.file) {
            continue;
        }
        if (int err = entry.file->moveIntoPlace()) {
            failedPath = entry.path;
            return failure(entry.path, err);
        }
        replaced[next++].placed = true;
    }
    for (Entry& entry : m_entries) {
        if (entry.file) {
            continue;
        }
        int err = writeAll(entry.stream.fd(), entry.bytes.data(), entry.bytes.size());
        const int closed = entry.stream.closeNow();
        if (err != 0 || closed != 0) {
            failedPath = entry.path;
            return failure(entry.path, err != 0 ? err : closed);
        }
    }
    return {StoreStatus::Stored, {}};
}

StoreResult StoreBatch::commit(std::string& failedPath)
{
    std::vector<Replaced> replaced;
    StoreResult result = prepare(replaced, failedPath);
    if (result.status == StoreStatus::Stored) {
        result = place(replaced, failedPath);
    }
    if (result.status != StoreStatus::Stored) {
        putBack(replaced);
    }
    for (const Replaced& file : replaced) {
        if (!file.backup.empty()) {
            unlink(file.backup.c_str());
        }
    }
    m_entries.clear();
    return result;
}
