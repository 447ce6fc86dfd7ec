// Atomic replacement of a destination file through a scratch file in the same folder.
#include "FileStore.h"

#include "ScratchFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

OutputLogFunction g_outputLogFunction = nullptr;
thread_local StoreBatch* t_openBatch = nullptr;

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

// Flushes the written scratch file of the destination `path` and renames it over its target, or
// hands it to this thread's open batch; returns 0 or an errno value.
int placeDestination(std::unique_ptr<ScratchFile> scratch, const std::string& path)
{
    if (t_openBatch == nullptr) {
        return scratch->commit(true);
    }
    if (int err = scratch->finish(true)) {
        return err;
    }
    t_openBatch->add(std::move(scratch), path);
    return 0;
}

StoreResult storeBytesAtomically(const std::string& path, const void* data, size_t size, StoredFile kind)
{
    try {
        const bool destination = kind == StoredFile::Destination;
        auto scratch = std::make_unique<ScratchFile>(destination ? replacementTarget(path) : path, destination);
        if (int err = writeScratch(*scratch, data, size)) {
            return failure(path, err);
        }
        if (int err = destination ? placeDestination(std::move(scratch), path) : scratch->commit(false)) {
            return failure(path, err);
        }
        return {StoreStatus::Stored, {}};
    } catch (const std::bad_alloc&) {
        return failure(path, ENOMEM);
    }
}

StoreResult storeThroughTemporaryFile(const std::string& text, const char* temporaryName,
                                      const std::string& destination)
{
    std::string error;
    std::string directory = preparePrivateTemporaryDirectory(error);
    if (directory.empty()) {
        return {StoreStatus::Failed, error};
    }
    try {
        std::string temporaryPath = directory + temporaryName;
        logOutputLine(temporaryPath);
        // A new private copy, not one that keeps the mode of an earlier copy: on the same filesystem
        // it becomes the new destination, which must get what any new file gets.
        ScratchFile temporary(temporaryPath, false);
        int temporaryError = writeScratch(temporary, text.data(), text.size());
        logOutputLine(destination);
        // On the same filesystem the destination becomes a second name of the temporary file, made
        // before that file takes its name and so before another Quillmark process can replace it;
        // elsewhere, or where a file made in the destination's folder would differ, it receives the
        // same bytes from memory.
        auto stored = std::make_unique<ScratchFile>(replacementTarget(destination), true);
        const bool linked = temporaryError == 0 && linkGivesANewFilesOwnership(temporary.fd(), stored->target())
            && stored->createAsLink(temporary.path()) == 0;
        if (temporaryError == 0) {
            temporaryError = temporary.commit(false);
        }
        if (!linked) {
            if (int err = writeScratch(*stored, text.data(), text.size())) {
                return failure(destination, err);
            }
        }
        if (int err = placeDestination(std::move(stored), destination)) {
            return failure(destination, err);
        }
        // The private folder's limits never stop an export; a copy left by an earlier export would
        // hold another result.
        if (temporaryError != 0) {
            unlink(temporaryPath.c_str());
        }
        return {StoreStatus::Stored, {}};
    } catch (const std::bad_alloc&) {
        return failure(destination, ENOMEM);
    }
}

struct StoreBatch::Entry {
    std::unique_ptr<ScratchFile> file;
    std::string path;
};

StoreBatch::StoreBatch() : m_enclosing(t_openBatch)
{
    t_openBatch = this;
}

StoreBatch::~StoreBatch()
{
    t_openBatch = m_enclosing;
}

void StoreBatch::add(std::unique_ptr<ScratchFile> file, const std::string& path)
{
    m_entries.push_back({std::move(file), path});
}

StoreResult StoreBatch::commit(std::string& failedPath)
{
    std::vector<std::string> made;
    for (Entry& entry : m_entries) {
        struct stat st;
        const bool existed = lstat(entry.file->target().c_str(), &st) == 0;
        if (int err = entry.file->moveIntoPlace()) {
            failedPath = entry.path;
            for (const std::string& target : made) {
                unlink(target.c_str());
            }
            m_entries.clear();
            return failure(failedPath, err);
        }
        if (!existed) {
            made.push_back(entry.file->target());
        }
    }
    m_entries.clear();
    return {StoreStatus::Stored, {}};
}
