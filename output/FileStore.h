// Storing of output files: atomic replacement of a destination and the private temporary directory.
// Every function runs on the caller's thread and reports failures through its result, never by throwing.
#pragma once

#include "VectorOutput.h"

#include <cstddef>
#include <string>

// Passes one line to the log function set by setOutputLogFunction, if any.
void logOutputLine(const std::string& line);

// "<path>: <the system's text for errnum>".
std::string systemErrorText(const std::string& path, int errnum);

// What a store writes. A destination the user chose is flushed to disk before it takes its name, and
// a symbolic link there has its target replaced. A file in the private temporary directory is a
// scratch copy: it is not flushed, and a link in its place is replaced itself, never followed.
enum class StoredFile { Destination, PrivateFile };

// Stores `size` bytes at `path`: writes a scratch file beside it, flushes it to disk and renames it
// over `path`. On failure the scratch file is removed, a file already at `path` is left as it was,
// and the error names the path and the reason.
StoreResult storeBytesAtomically(const std::string& path, const void* data, size_t size,
                                 StoredFile kind = StoredFile::Destination);

// Creates or checks the private temporary directory (see privateTemporaryDirectory). Returns its path
// ending in '/', or an empty string with `error` set to the reason.
std::string preparePrivateTemporaryDirectory(std::string& error);

// Stores `text` as `temporaryName` in the private temporary directory, then the same bytes at
// `destination`; both paths go to the output log. Used by the SVG and DXF exports.
StoreResult storeThroughTemporaryFile(const std::string& text, const char* temporaryName, const std::string& destination);
