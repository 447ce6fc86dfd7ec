// The private per-user temporary directory that holds "tmp.pdf", "tmp.svg" and "tmp.dxf".
#include "FileStore.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Follows symbolic links, so a link to a folder counts as one.
bool isDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string homeDirectory()
{
    const char* home = std::getenv("HOME");
    // A relative or empty HOME is passed over in favour of the user database, since the result
    // must not depend on the working folder.
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    // Success with a null `found` means that the user has no entry; that, an error and a relative
    // folder all end in the empty string.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr
        && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return {};
}

// Creates every missing folder of the absolute path `path` with mode 0700; returns 0 or an errno value.
int makeFolders(const std::string& path)
{
    // For "/home/u/.cache" the prefixes are "/home", "/home/u" and the whole path. The search
    // starts at 1 to skip the root, and npos makes substr return the full path for the last round.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        if (!prefix.empty() && mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            return errno;
        }
        if (slash == std::string::npos) {
            return 0;
        }
    }
}

// The folder in which "quillmark" is made: the runtime directory, else the user's cache folder.
std::string baseFolder(std::string& error)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // The runtime directory is used only if it exists; unlike the cache folder it is not created
    // here.
    if (runtime != nullptr && runtime[0] == '/' && isDirectory(runtime)) {
        return runtime;
    }
    std::string cache;
    const char* cacheHome = std::getenv("XDG_CACHE_HOME");
    if (cacheHome != nullptr && cacheHome[0] == '/') {
        cache = cacheHome;
    } else {
        std::string home = homeDirectory();
        if (home.empty()) {
            error = "no home folder for the private temporary directory";
            return {};
        }
        cache = home + "/.cache";
    }
    if (int err = makeFolders(cache)) {
        error = systemErrorText(cache, err);
        return {};
    }
    return cache;
}

} // namespace

void ignoreUnusableRuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && (runtime[0] != '/' || !isDirectory(runtime))) {
        unsetenv("XDG_RUNTIME_DIR");
    }
}

std::string preparePrivateTemporaryDirectory(std::string& error)
{
    std::string base = baseFolder(error);
    if (base.empty()) {
        return {};
    }
    // Drops trailing slashes so that "/run/x/" and "/run/x" give the same directory; a lone "/" is
    // kept so that the base never becomes empty.
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    std::string directory = base + "/quillmark";
    // EEXIST is no failure, because the directory normally remains from an earlier run; what is
    // there is checked below.
    if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        error = systemErrorText(directory, errno);
        return {};
    }
    // Checked through the opened folder itself, so a link put in its place is refused, never followed.
    int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = systemErrorText(directory, errno);
        return {};
    }
    struct stat st;
    int err = fstat(fd, &st) != 0 ? errno : 0;
    // The owner is checked before the mode is touched, so another user's folder is refused rather
    // than changed.
    if (err == 0 && st.st_uid != geteuid()) {
        close(fd);
        error = directory + ": belongs to another user";
        return {};
    }
    // Compares all permission bits, including set-id and sticky, and tightens an existing folder:
    // 0755 becomes 0700.
    if (err == 0 && (st.st_mode & 07777) != 0700 && fchmod(fd, 0700) != 0) {
        err = errno;
    }
    // The error is already held in `err`, as close() may overwrite errno.
    close(fd);
    if (err != 0) {
        error = systemErrorText(directory, err);
        return {};
    }
    return directory + "/";
}

std::string privateTemporaryDirectory()
{
    // Running out of memory gives the same empty string as any other failure; the reason is
    // dropped.
    try {
        std::string error;
        return preparePrivateTemporaryDirectory(error);
    } catch (const std::bad_alloc&) {
        return {};
    }
}
