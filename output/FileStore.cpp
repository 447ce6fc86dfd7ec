// Storing a destination: atomic replacement through a scratch file in the same folder, or writing
// into a destination that is a stream; and the private copies of SVG and DXF exports.
#include "FileStore.h"

#include "ScratchFile.h"
#include "StreamTarget.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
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

// Writes `size` bytes into a new scratch file for `target`; returns 0 or an errno value.
int writeScratch(ScratchFile& scratch, const void* data, size_t size)
{
    if (int err = scratch.create()) {
        return err;
    }
    return writeAll(scratch.fd(), data, size);
}

// Flushes the written scratch file of the destination `path` and renames it over its target, or
// hands it to this thread's open batch; returns 0 or an errno value.
int placeDestination(std::unique_ptr<ScratchFile> scratch, const std::string& path)
{
    if (StoreBatch::current() == nullptr) {
        return scratch->commit(true);
    }
    if (int err = scratch->finish(true)) {
        return err;
    }
    StoreBatch::current()->add(std::move(scratch), path);
    return 0;
}

// Writes the bytes into the destination `path`, or hands them to this thread's open batch.
StoreResult streamDestination(const std::string& path, const void* data, size_t size)
{
    if (StoreBatch::current() != nullptr) {
        const char* bytes = static_cast<const char*>(data);
        StoreBatch::current()->addStream(path, std::vector<char>(bytes, bytes + size));
        return {StoreStatus::Stored, {}};
    }
    std::string error;
    const int fd = openStream(path, error);
    if (fd < 0) {
        return {StoreStatus::Failed, error};
    }
    const int err = writeAll(fd, data, size);
    const int closed = close(fd) != 0 ? errno : 0;
    if (err != 0 || closed != 0) {
        return failure(path, err != 0 ? err : closed);
    }
    return {StoreStatus::Stored, {}};
}

// Stores a destination the user named: written into, refused, or replaced through a scratch file.
StoreResult storeDestination(const std::string& path, const void* data, size_t size)
{
    std::string refusal;
    switch (destinationKind(path, refusal)) {
    case DestinationKind::Refused:
        return {StoreStatus::Failed, refusal};
    case DestinationKind::Stream:
        return streamDestination(path, data, size);
    case DestinationKind::File:
        break;
    }
    auto scratch = std::make_unique<ScratchFile>(replacementTarget(path), true);
    if (int err = writeScratch(*scratch, data, size)) {
        return failure(path, err);
    }
    if (int err = placeDestination(std::move(scratch), path)) {
        return failure(path, err);
    }
    return {StoreStatus::Stored, {}};
}

// Stores the private copy `path`; a copy that cannot be made leaves no older one in its place.
void storePrivateCopy(const std::string& path, const std::string& text)
{
    // A new private copy, not one that keeps the mode of an earlier copy.
    ScratchFile copy(path, false);
    if (writeScratch(copy, text.data(), text.size()) != 0 || copy.commit(false) != 0) {
        unlink(path.c_str());
    }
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

StoreResult storeBytesAtomically(const std::string& path, const void* data, size_t size, StoredFile kind)
{
    try {
        if (kind == StoredFile::Destination) {
            return storeDestination(path, data, size);
        }
        ScratchFile scratch(path, false);
        if (int err = writeScratch(scratch, data, size)) {
            return failure(path, err);
        }
        if (int err = scratch.commit(false)) {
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
        const std::string temporaryPath = directory + temporaryName;
        if (text.size() <= kKeptPrivateCopyBytes) {
            logOutputLine(temporaryPath);
            storePrivateCopy(temporaryPath, text);
        } else {
            // An older copy would show another result.
            unlink(temporaryPath.c_str());
        }
        logOutputLine(destination);
        return storeDestination(destination, text.data(), text.size());
    } catch (const std::bad_alloc&) {
        return failure(destination, ENOMEM);
    }
}
