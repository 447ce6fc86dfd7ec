// Atomic replacement of a destination file through a scratch file in the same folder.
#include "FileStore.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

OutputLogFunction g_outputLogFunction = nullptr;

StoreResult failure(const std::string& path, int errnum)
{
    return {StoreStatus::Failed, systemErrorText(path, errnum)};
}

// The file a store replaces: the link's target when `path` is a symbolic link that resolves.
std::string replacementTarget(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        return path;
    }
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return path;
    }
    std::string target(resolved);
    std::free(resolved);
    return target;
}

std::string randomSuffix()
{
    static const char kDigits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[8] = {};
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        static unsigned counter = 0;
        unsigned mix = static_cast<unsigned>(getpid()) * 2654435761u + ++counter;
        std::memcpy(bytes, &mix, sizeof mix);
    }
    std::string suffix;
    for (unsigned char b : bytes) {
        suffix.push_back(kDigits[b % (sizeof kDigits - 1)]);
    }
    return suffix;
}

// A new file beside a target that takes the target's name on commit and is removed otherwise.
class ScratchFile {
public:
    explicit ScratchFile(std::string target) : m_target(std::move(target)) {}
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    ~ScratchFile()
    {
        if (m_fd >= 0) {
            close(m_fd);
        }
        if (!m_path.empty()) {
            unlink(m_path.c_str());
        }
    }

    // Creates the scratch file exclusively (never through a link); returns 0 or an errno value.
    int create()
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string candidate = m_target + "." + randomSuffix();
            int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd >= 0) {
                m_fd = fd;
                m_path = candidate;
                keepTargetMode();
                return 0;
            }
            if (errno != EEXIST) {
                return errno;
            }
        }
        return EEXIST;
    }

    // Makes the scratch file a second name of the file at `source` (a scratch file that nobody else
    // writes); returns 0 or an errno value. On failure, for instance when `source` lies on another
    // filesystem, nothing is made and create() may still be called.
    int createAsLink(const std::string& source)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string candidate = m_target + "." + randomSuffix();
            if (link(source.c_str(), candidate.c_str()) != 0) {
                if (errno == EEXIST) {
                    continue;
                }
                return errno;
            }
            int fd = open(candidate.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) {
                int err = errno;
                unlink(candidate.c_str());
                return err;
            }
            m_path = candidate;
            m_fd = fd;
            keepTargetMode();
            return 0;
        }
        return EEXIST;
    }

    int fd() const { return m_fd; }
    const std::string& path() const { return m_path; }

    // Flushes (when asked), closes and renames the scratch file over the target; returns 0 or an
    // errno value.
    int commit(bool flush)
    {
        if (flush && fdatasync(m_fd) != 0 && errno != EINVAL) {
            return errno;
        }
        int fd = m_fd;
        m_fd = -1;
        if (close(fd) != 0) {
            return errno;
        }
        if (rename(m_path.c_str(), m_target.c_str()) != 0) {
            return errno;
        }
        m_path.clear();
        return 0;
    }

private:
    // A replaced file keeps its permissions; a new one gets 0666 less the umask from open().
    void keepTargetMode()
    {
        struct stat st;
        if (stat(m_target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            fchmod(m_fd, st.st_mode & 07777);
        }
    }

    std::string m_target;
    std::string m_path;
    int m_fd = -1;
};

// Writes all bytes; returns 0 or an errno value.
int writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        size_t chunk = size < (size_t{1} << 30) ? size : (size_t{1} << 30);
        ssize_t written = write(fd, data, chunk);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}

} // namespace

void setOutputLogFunction(OutputLogFunction function)
{
    g_outputLogFunction = function;
}

void logOutputLine(const std::string& line)
{
    if (g_outputLogFunction != nullptr) {
        g_outputLogFunction(line);
    }
}

std::string systemErrorText(const std::string& path, int errnum)
{
    char buffer[256];
    const char* text = strerror_r(errnum, buffer, sizeof buffer);
    return path + ": " + text;
}

// True when a second name of the file open as `fd` would carry what a file newly made beside
// `target` gets: the process's group (the folder does not pass its own group on) and no permissions
// a default access list of the folder would add.
bool linkGivesANewFilesOwnership(int fd, const std::string& target)
{
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    struct stat file;
    struct stat dir;
    if (fstat(fd, &file) != 0 || stat(folder.c_str(), &dir) != 0) {
        return false;
    }
    if ((dir.st_mode & S_ISGID) != 0 || file.st_gid != getegid()) {
        return false;
    }
    if (getxattr(folder.c_str(), "system.posix_acl_default", nullptr, 0) >= 0) {
        return false;
    }
    return errno == ENODATA || errno == ENOTSUP;
}

// Writes `size` bytes into a new scratch file for `target`; returns 0 or an errno value.
int writeScratch(ScratchFile& scratch, const void* data, size_t size)
{
    if (int err = scratch.create()) {
        return err;
    }
    return writeAll(scratch.fd(), static_cast<const char*>(data), size);
}

StoreResult storeBytesAtomically(const std::string& path, const void* data, size_t size, StoredFile kind)
{
    try {
        ScratchFile scratch(kind == StoredFile::Destination ? replacementTarget(path) : path);
        if (int err = writeScratch(scratch, data, size)) {
            return failure(path, err);
        }
        if (int err = scratch.commit(kind == StoredFile::Destination)) {
            return failure(path, err);
        }
        return {StoreStatus::Stored, {}};
    } catch (const std::bad_alloc&) {
        return failure(path, ENOMEM);
    }
}

StoreResult storeThroughTemporaryFile(const std::string& text, const char* temporaryName, const std::string& destination)
{
    std::string error;
    std::string directory = preparePrivateTemporaryDirectory(error);
    if (directory.empty()) {
        return {StoreStatus::Failed, error};
    }
    try {
        std::string temporaryPath = directory + temporaryName;
        logOutputLine(temporaryPath);
        ScratchFile temporary(temporaryPath);
        if (int err = writeScratch(temporary, text.data(), text.size())) {
            return failure(temporaryPath, err);
        }
        logOutputLine(destination);
        // On the same filesystem the destination becomes a second name of the temporary file, made
        // before that file takes its name and so before another Quillmark process can replace it;
        // elsewhere, or where a file made in the destination's folder would differ, it receives the
        // same bytes from memory.
        const std::string target = replacementTarget(destination);
        ScratchFile stored(target);
        bool linked = linkGivesANewFilesOwnership(temporary.fd(), target) && stored.createAsLink(temporary.path()) == 0;
        if (int err = temporary.commit(false)) {
            return failure(temporaryPath, err);
        }
        if (!linked) {
            if (int err = writeScratch(stored, text.data(), text.size())) {
                return failure(destination, err);
            }
        }
        if (int err = stored.commit(true)) {
            return failure(destination, err);
        }
        return {StoreStatus::Stored, {}};
    } catch (const std::bad_alloc&) {
        return failure(destination, ENOMEM);
    }
}
