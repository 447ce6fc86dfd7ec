// Storing of output files: atomic replacement of a destination and the private temporary directory.
// Every function runs on the caller's thread and reports failures through its result, never by throwing.
#pragma once

#include "VectorOutput.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class ScratchFile;

// Passes one line to the log function set by setOutputLogFunction, if any.
void logOutputLine(const std::string& line);

// "<path>: <the system's text for errnum>".
std::string systemErrorText(const std::string& path, int errnum);

// What a store writes. A destination the user chose is flushed to disk before it takes its name, and
// a symbolic link there has its target replaced. A file in the private temporary directory is a
// scratch copy: it is not flushed, and a link in its place is replaced itself, never followed.
enum class StoredFile { Destination, PrivateFile };

// Stores `size` bytes at `path`: writes a scratch file beside it, flushes it to disk and renames it
// over `path` (for a Destination while a StoreBatch is open on this thread: when the batch commits).
// A Destination that is a character device, a FIFO or a descriptor named by its path (/dev/stdout,
// /dev/fd/N, also through a link) is written into directly instead, never replaced; a block device or
// a socket is refused. On failure the scratch file is removed, a file already at `path` is left as it
// was, and the error names the path and the reason.
StoreResult storeBytesAtomically(const std::string& path, const void* data, size_t size,
                                 StoredFile kind = StoredFile::Destination);

// The destination name of this process's standard output, which a store writes into.
constexpr const char* kStandardOutputPath = "/dev/stdout";

// Unsets XDG_RUNTIME_DIR when it names a relative path, which is to be ignored, or no folder: left set,
// Qt would make the first in the working folder and warn about the second. The private temporary
// directory passes over both anyway. Call on the main thread before Qt's application object exists.
void ignoreUnusableRuntimeFolder();

// Creates or checks the private temporary directory (see privateTemporaryDirectory). Returns its path
// ending in '/', or an empty string with `error` set to the reason.
std::string preparePrivateTemporaryDirectory(std::string& error);

// The largest text whose private copy keeps its name once stored; a larger one is not copied, so the
// private folder (memory, in a desktop session's runtime folder) holds little when the process ends.
constexpr size_t kKeptPrivateCopyBytes = size_t{1} << 20;

// Stores `text` as `temporaryName` in the private temporary directory when it is no larger than
// kKeptPrivateCopyBytes, then the same bytes at `destination` as storeBytesAtomically does; the paths
// stored go to the output log. An older copy under `temporaryName` that the new text does not replace
// (a larger text, a full or size-limited folder) is removed. Fails only when the private directory
// cannot be made or the destination cannot be stored. Used by the SVG and DXF exports.
StoreResult storeThroughTemporaryFile(const std::string& text, const char* temporaryName,
                                      const std::string& destination);

// Makes the destinations stored on the constructing thread while it is open take their new bytes
// together or not at all: each file is written and flushed beside its destination as usual (the bytes
// of a destination written into are kept), and only commit() puts them in place. Lives on one thread.
class StoreBatch {
public:
    StoreBatch();
    // Removes the scratch files of destinations not committed.
    ~StoreBatch();
    StoreBatch(const StoreBatch&) = delete;
    StoreBatch& operator=(const StoreBatch&) = delete;

    // The batch open on the calling thread (the innermost), or null.
    static StoreBatch* current();

    // Called by the stores: keeps the finished scratch file of `path` until commit().
    void add(std::unique_ptr<ScratchFile> file, const std::string& path);
    // Called by the stores: keeps the bytes for the destination `path` that is written into.
    void addStream(const std::string& path, std::vector<char> bytes);

    // First makes sure that every file can be replaced and opens every destination written into, then
    // renames the scratch files over their destinations in the order stored and writes the streams. A
    // failure before the first rename changes nothing; one after it puts every replaced file back and
    // removes the files this batch made (what a stream received stays sent). On failure, returns
    // Failed with "<path>: <reason>" and sets failedPath to the destination as it was named.
    StoreResult commit(std::string& failedPath);

private:
    struct Entry;
    struct Replaced;
    StoreResult prepare(std::vector<Replaced>& replaced, std::string& failedPath);
    StoreResult place(std::vector<Replaced>& replaced, std::string& failedPath);
    static int prepareReplacement(Replaced& replaced, bool keepBackup);
    static void putBack(std::vector<Replaced>& replaced);

    std::vector<Entry> m_entries;
    StoreBatch* m_enclosing;
};
