/*
 * Gives a path a value that can be compared and sorted, asking the file system first and falling
 * back to text. An existing file gets its numbers from stat; otherwise realpath resolves the
 * folder and the name is added as written.
 */
#include "FileIdentity.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <tuple>

namespace {

// The absolute spelling of `path` without "." and ".." steps, or `path` itself when it has none.
std::string absoluteSpelling(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

} // namespace

bool FileIdentity::operator<(const FileIdentity& other) const
{
    // The fields a path did not fill keep their defaults, so an existing file, whose place is
    // empty, never equals a missing one.
    return std::tie(exists, device, inode, place) < std::tie(other.exists, other.device, other.inode, other.place);
}

bool FileIdentity::operator==(const FileIdentity& other) const
{
    return !(*this < other) && !(other < *this);
}

FileIdentity fileIdentity(const std::string& path)
{
    FileIdentity identity;
    struct stat st;
    if (!path.empty() && stat(path.c_str(), &st) == 0) {
        identity.exists = true;
        identity.device = st.st_dev;
        identity.inode = st.st_ino;
        return identity;
    }
    const size_t slash = path.rfind('/');
    // "out.svg" gives ".", "/out.svg" gives "/" and "a/b.svg" gives "a".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    char* resolved = path.empty() ? nullptr : realpath(folder.c_str(), nullptr);
    if (resolved == nullptr) {
        identity.place = absoluteSpelling(path);
        return identity;
    }
    // The root resolves to "/" alone, so no second slash is added.
    identity.place = std::string(resolved) + (resolved[1] == '\0' ? "" : "/") + name;
    std::free(resolved);
    return identity;
}
