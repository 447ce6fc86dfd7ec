// Scratch files beside their targets, and the removal of those that a killed process left behind.
#include "ScratchFile.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kPrefix = ".qm-";
constexpr std::string_view kSuffix = ".tmp";
// Writing and recognising names both use this length; changing it leaves files with the old length
// unrecognised.
constexpr size_t kRandomLength = 8;
const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

std::string randomLetters()
{
    unsigned char bytes[kRandomLength] = {};
    // Without random bytes, the process id and a counter fill the first bytes and the rest stay 0.
    // Such names are easier to repeat, which the exclusive creation and the retries absorb.
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        static unsigned counter = 0;
        unsigned mix = static_cast<unsigned>(getpid()) * 2654435761u + ++counter;
        std::memcpy(bytes, &mix, sizeof mix);
    }
    std::string letters;
    for (unsigned char b : bytes) {
        letters.push_back(kLetters[b % (sizeof kLetters - 1)]);
    }
    return letters;
}

// The writer's process id of a scratch name, or 0 when `name` is not one.
pid_t writerOfScratchName(std::string_view name)
{
    // The fixed parts take 4 + 4 + 8 + 1 = 17 characters, so a name needs at least 18 to hold one
    // digit of process id. This also keeps the substr and index arithmetic below in range.
    if (name.size() <= kPrefix.size() + kSuffix.size() + kRandomLength + 1 || name.substr(0, kPrefix.size()) != kPrefix
        || name.substr(name.size() - kSuffix.size()) != kSuffix) {
        return 0;
    }
    std::string_view middle = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    const std::string_view letters = middle.substr(middle.size() - kRandomLength);
    if (middle[middle.size() - kRandomLength - 1] != '-'
        || letters.find_first_not_of(std::string_view(kLetters, sizeof kLetters - 1)) != std::string_view::npos) {
        return 0;
    }
    const std::string_view digits = middle.substr(0, middle.size() - kRandomLength - 1);
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    // Accepts only what to_string writes for a process id: digits to the end, positive, no leading
    // zero. ".qm-4711-aB3dE6gH.tmp" gives 4711, while "04711" or "47x" in that place gives 0.
    if (error != std::errc() || end != digits.data() + digits.size() || pid <= 0 || digits[0] == '0') {
        return 0;
    }
    return pid;
}

bool processIsGone(pid_t pid)
{
    // Signal 0 only tests for existence. EPERM means the process runs under another user, so only
    // ESRCH counts as gone.
    return kill(pid, 0) != 0 && errno == ESRCH;
}

// The name through which a file open as `fd` can be given a name of its own.
std::string descriptorPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when no one holds the file open as `fd`. Where the filesystem keeps no locks, the process id
// in the name decides, which only sees the processes of this namespace.
bool nobodyHolds(int fd, pid_t writer)
{
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_GETLK, &probe) != 0) {
        return processIsGone(writer);
    }
    // A read lock taken here keeps a writer from taking the file over while it is removed.
    return probe.l_type == F_UNLCK && holdFile(fd, false) == 0;
}

// Removes the scratch file `name` of `dirFd` when it is a regular file of this user that nobody holds.
void removeIfStale(int dirFd, const char* name, pid_t writer)
{
    const int fd = openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat opened;
    struct stat named;
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == geteuid() && nobodyHolds(fd, writer)
        && fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(opened, named)) {
        unlinkat(dirFd, name, 0);
    }
    close(fd);
}

struct FolderCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

} // namespace

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // "a.svg" gives ".", "/a.svg" gives "/" and "/x/a.svg" gives "/x".
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string scratchPathIn(const std::string& folder)
{
    return folder + "/" + std::string(kPrefix) + std::to_string(getpid()) + "-" + randomLetters()
        + std::string(kSuffix);
}

int holdFile(int fd, bool writable)
{
    struct flock lock = {};
    lock.l_type = writable ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0) {
        return 0;
    }
    return errno == EACCES ? EAGAIN : errno;
}

void removeStaleScratchFiles(const std::string& folder)
{
    const std::unique_ptr<DIR, FolderCloser> dir(opendir(folder.c_str()));
    if (!dir) {
        return;
    }
    const int dirFd = dirfd(dir.get());
    while (const dirent* entry = readdir(dir.get())) {
        const pid_t writer = writerOfScratchName(entry->d_name);
        struct stat st;
        if (writer != 0 && fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
            && st.st_uid == geteuid()) {
            removeIfStale(dirFd, entry->d_name, writer);
        }
    }
}

ScratchFile::ScratchFile(std::string target, bool keepTargetMode)
    : m_target(std::move(target)),
      m_keepTargetMode(keepTargetMode)
{
}

ScratchFile::~ScratchFile()
{
    // Removed while still held, so no sweep takes a file of a live writer's name for its own.
    if (!m_path.empty()) {
        unlink(m_path.c_str());
    }
    if (m_fd >= 0) {
        close(m_fd);
    }
}

int ScratchFile::create()
{
    const std::string folder = folderOf(m_target);
    removeStaleScratchFiles(folder);
    const int err = createUnnamed(folder);
    // A filesystem or kernel without unnamed files answers one of these.
    if (err != EOPNOTSUPP && err != EISDIR && err != EINVAL) {
        return err;
    }
    return createNamed(folder);
}

int ScratchFile::createUnnamed(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        return errno;
    }
    // The file gets its name through /proc; without it the file could never be named.
    struct stat st;
    if (stat(descriptorPath(fd).c_str(), &st) != 0) {
        close(fd);
        return EOPNOTSUPP;
    }
    // Held before it has a name; a filesystem without locks leaves the process id to decide.
    holdFile(fd, true);
    m_fd = fd;
    takeTargetMode();
    return 0;
}

int ScratchFile::createNamed(const std::string& folder)
{
    for (int attempt = 0; attempt < kScratchNameAttempts; ++attempt) {
        std::string candidate = scratchPathIn(folder);
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return errno;
        }
        // A sweep that saw the new file before it was held has it, or has removed it: draw another.
        struct stat st;
        if (holdFile(fd, true) == EAGAIN || (fstat(fd, &st) == 0 && st.st_nlink == 0)) {
            close(fd);
            continue;
        }
        m_fd = fd;
        m_path = std::move(candidate);
        takeTargetMode();
        return 0;
    }
    return EEXIST;
}

int ScratchFile::giveName()
{
    const std::string source = descriptorPath(m_fd);
    const std::string folder = folderOf(m_target);
    for (int attempt = 0; attempt < kScratchNameAttempts; ++attempt) {
        std::string candidate = scratchPathIn(folder);
        if (linkat(AT_FDCWD, source.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            m_path = std::move(candidate);
            return 0;
        }
        if (errno != EEXIST) {
            return errno;
        }
    }
    return EEXIST;
}

int ScratchFile::finish(bool flush)
{
    if (flush && fdatasync(m_fd) != 0 && errno != EINVAL) {
        return errno;
    }
    return 0;
}

int ScratchFile::moveIntoPlace()
{
    if (m_path.empty()) {
        if (int err = giveName()) {
            return err;
        }
    }
    if (rename(m_path.c_str(), m_target.c_str()) != 0) {
        return errno;
    }
    m_path.clear();
    const int fd = m_fd;
    m_fd = -1;
    close(fd);
    return 0;
}

int ScratchFile::commit(bool flush)
{
    // A failed flush or close stops before the rename, so the old target stays untouched.
    if (int err = finish(flush)) {
        return err;
    }
    return moveIntoPlace();
}

// A replaced file keeps its permissions; a new one keeps the 0666 less the umask that open() gave it.
void ScratchFile::takeTargetMode()
{
    struct stat st;
    // stat() follows a link at the target, so the mode comes from the file it leads to; a missing
    // target or a folder changes nothing.
    if (m_keepTargetMode && stat(m_target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        fchmod(m_fd, st.st_mode & 07777);
    }
}
