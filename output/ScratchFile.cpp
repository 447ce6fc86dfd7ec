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

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // "a.svg" gives ".", "/a.svg" gives "/" and "/x/a.svg" gives "/x".
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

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

std::string scratchName()
{
    return std::string(kPrefix) + std::to_string(getpid()) + "-" + randomLetters() + std::string(kSuffix);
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

struct FolderCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

} // namespace

void removeStaleScratchFiles(const std::string& folder)
{
    const std::unique_ptr<DIR, FolderCloser> dir(opendir(folder.c_str()));
    if (!dir) {
        return;
    }
    const int dirFd = dirfd(dir.get());
    while (const dirent* entry = readdir(dir.get())) {
        const pid_t writer = writerOfScratchName(entry->d_name);
        // This process is running, so its own unfinished scratch files, such as those of an open
        // batch, are kept. A reused process id merely delays the removal.
        if (writer == 0 || !processIsGone(writer)) {
            continue;
        }
        struct stat st;
        // Looks at the entry itself, not at a link's target, and relative to the opened folder, so
        // renaming the folder meanwhile does not redirect the removal.
        if (fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
            && st.st_uid == geteuid()) {
            unlinkat(dirFd, entry->d_name, 0);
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
    if (m_fd >= 0) {
        close(m_fd);
    }
    // m_path is empty before creation and after a successful rename, so neither a foreign file nor
    // the stored target is removed here.
    if (!m_path.empty()) {
        unlink(m_path.c_str());
    }
}

int ScratchFile::create()
{
    const std::string folder = folderOf(m_target);
    removeStaleScratchFiles(folder);
    // A name already taken leads to a new random one; any other error would recur, so it ends the
    // loop at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = folder + "/" + scratchName();
        int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            // Set only once the file is ours, since the destructor unlinks whatever m_path names.
            m_path = candidate;
            takeTargetMode();
            return 0;
        }
        if (errno != EEXIST) {
            return errno;
        }
    }
    return EEXIST;
}

int ScratchFile::createAsLink(const std::string& source)
{
    const std::string folder = folderOf(m_target);
    removeStaleScratchFiles(folder);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = folder + "/" + scratchName();
        // link() fails with EEXIST instead of replacing a file, which gives the same exclusiveness
        // as O_EXCL in create().
        if (link(source.c_str(), candidate.c_str()) != 0) {
            if (errno == EEXIST) {
                continue;
            }
            return errno;
        }
        // Opened without O_TRUNC: both names share one file, and truncating would empty `source`
        // as well.
        int fd = open(candidate.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            int err = errno;
            unlink(candidate.c_str());
            return err;
        }
        m_path = candidate;
        m_fd = fd;
        // The mode belongs to the shared file, so this changes the permissions seen under `source`
        // too.
        takeTargetMode();
        return 0;
    }
    return EEXIST;
}

int ScratchFile::finish(bool flush)
{
    // EINVAL means that the file does not support syncing, which is not treated as a failed store.
    // On other errors the descriptor stays open for the destructor to close.
    if (flush && fdatasync(m_fd) != 0 && errno != EINVAL) {
        return errno;
    }
    int fd = m_fd;
    // Cleared before close() so that the destructor cannot close the number again, even when
    // close() reports an error.
    m_fd = -1;
    return close(fd) != 0 ? errno : 0;
}

int ScratchFile::moveIntoPlace()
{
    if (rename(m_path.c_str(), m_target.c_str()) != 0) {
        return errno;
    }
    // The scratch name no longer exists; forgetting it keeps the destructor from unlinking it.
    // After a failed rename it stays set, so the file is still removed.
    m_path.clear();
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
