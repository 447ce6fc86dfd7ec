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
// On failure the scratch file is removed, a file already at `path` is left as it was, and the error
// names the path and the reason.
StoreResult storeBytesAtomically(const std::string& path, const void* data, size_t size,
                                 StoredFile kind = StoredFile::Destination);

// Unsets XDG_RUNTIME_DIR when it names a relative path, which is to be ignored, or no folder: left set,
// Qt would make the first in the working folder and warn about the second. The private temporary
// directory passes over both anyway. Call on the main thread before Qt's application object exists.
void ignoreUnusableRuntimeFolder();

// Creates or checks the private temporary directory (see privateTemporaryDirectory). Returns its path
// ending in '/', or an empty string with `error` set to the reason.
std::string preparePrivateTemporaryDirectory(std::string& error);

// Stores `text` as `temporaryName` in the private temporary directory, then the same bytes at
// `destination` as storeBytesAtomically does; both paths go to the output log. When the temporary
// copy cannot be written (a full or size-limited folder), the destination is still stored and an
// older copy under `temporaryName` is removed. Fails only when the private directory cannot be
// made or the destination cannot be stored. Used by the SVG and DXF exports.
StoreResult storeThroughTemporaryFile(const std::string& text, const char* temporaryName,
                                      const std::string& destination);

// Makes the destinations stored on the constructing thread while it is open take their names
// together: each is written and flushed beside its destination as usual, and renamed over it only
// by commit(), so that a failure before then leaves every destination as it was. Lives on one thread.
class StoreBatch {
public:
    StoreBatch();
    // Removes the scratch files of destinations not committed.
    ~StoreBatch();
    StoreBatch(const StoreBatch&) = delete;
    StoreBatch& operator=(const StoreBatch&) = delete;

    // Called by the stores: keeps the finished scratch file of `path` until commit().
    void add(std::unique_ptr<ScratchFile> file, const std::string& path);

    // Renames every scratch file over its destination in the order stored. On failure, returns Failed
    // with "<path>: <reason>", sets failedPath to the destination as it was named and removes the
    // files this batch had newly made; the remaining scratch files are removed.
    StoreResult commit(std::string& failedPath);

private:
    struct Entry;
    std::vector<Entry> m_entries;
    StoreBatch* m_enclosing;
};
