#include "ConvertFile.h"

#include "CGContextAPI.h"
#include "FileStore.h"
#include "PrintableName.h"
#include "SpareCore.h"
#include "StreamTarget.h"
#include "TraceImageEngine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string cannotWrite(const OutputTarget& target, const std::string& why)
{
    return "cannot write " + shownTarget(target) + " (" + why + ")";
}

// The writers' error reads "<path>: <the system's reason>"; the path is named by cannotWrite already.
std::string systemReason(const std::string& error, const std::string& path)
{
    const std::string prefix = path + ": ";
    return error.compare(0, prefix.size(), prefix) == 0 ? error.substr(prefix.size()) : error;
}

// A target written into (standard output, a device, a FIFO) needs no folder; one that can take no
// drawing is refused. Any other target's folder must exist and be writable, and the target itself
// must be a name the system accepts and not a folder.
bool targetIsWritable(const OutputTarget& target, std::string& reason)
{
    const std::string path = storedPath(target);
    std::string refusal;
    switch (destinationKind(path, refusal)) {
    case DestinationKind::Stream:
        return true;
    case DestinationKind::Refused:
        reason = cannotWrite(target, systemReason(refusal, path));
        return false;
    case DestinationKind::File:
        break;
    }
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty())
        folder = ".";
    struct stat st;
    int errnum = 0;
    if (stat(folder.c_str(), &st) != 0)
        errnum = errno;
    else if (!S_ISDIR(st.st_mode))
        errnum = ENOTDIR;
    else if (access(folder.c_str(), W_OK | X_OK) != 0)
        errnum = errno;
    else if (stat(path.c_str(), &st) == 0)
        errnum = S_ISDIR(st.st_mode) ? EISDIR : 0;
    else if (errno == ENAMETOOLONG)
        errnum = ENAMETOOLONG;
    if (errnum == 0)
        return true;
    reason = cannotWrite(target, std::strerror(errnum));
    return false;
}

// The input as Qt's readers reach it. Qt holds names as UTF-8 text and turns bytes that are not
// UTF-8 into U+FFFD, so a name that does not survive that is opened here by its own bytes and handed
// to Qt as the descriptor's name in /proc/self/fd. Where it cannot be opened, Qt's reader gets the name
// and reports why.
class InputFile {
public:
    explicit InputFile(const std::string& name) : m_path(QString::fromLocal8Bit(name.c_str()))
    {
        if (m_path.toLocal8Bit().toStdString() == name)
            return;
        m_descriptor = open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_descriptor >= 0)
            m_path = QStringLiteral("/proc/self/fd/%1").arg(m_descriptor);
    }
    ~InputFile()
    {
        if (m_descriptor >= 0)
            close(m_descriptor);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const QString& path() const { return m_path; }

private:
    QString m_path;
    int m_descriptor = -1;
};

// Reads the file on this thread while the spare core has the memory of the preview's first steps
// prepared (prepareTraceImageMemory), from the size in the file's header. When the reading ends, the
// preparation stops after the part under way, so a decoded image never waits long for it.
bool readWhilePreparingTraceMemory(const QString& path, int32_t traceType, DecodedImage& decoded,
                                   std::unique_ptr<unsigned char[]>& buffer, DecodeError& error)
{
    const QSize size = announcedPixelSize(path);
    if (!size.isValid())
        return readImageFileIntoBuffer(path, decoded, buffer, error);
    bool read = false;
    runWithSideJob(
        [traceType, size](const std::atomic<bool>& stop) {
            prepareTraceImageMemory(traceType, size.width(), size.height(), &stop);
        },
        [&] { read = readImageFileIntoBuffer(path, decoded, buffer, error); });
    return read;
}

// Reads the file into a new premultiplied RGBA buffer, as the window's import does.
std::unique_ptr<unsigned char[]> decodeToBuffer(const std::string& input, int32_t traceType, TraceImage& image,
                                                std::vector<std::string>& skippedReferences, std::string& reason)
{
    DecodedImage decoded;
    DecodeError error;
    std::unique_ptr<unsigned char[]> buffer;
    bool read = false;
    {
        const InputFile file(input);
        read = readWhilePreparingTraceMemory(file.path(), traceType, decoded, buffer, error);
    }
    if (!read) {
        reason = error.reason.toStdString();
        return nullptr;
    }
    image = {buffer.get(), decoded.nWidth, decoded.nHeight};
    for (const QString& reference : decoded.skippedReferences)
        skippedReferences.push_back(reference.toStdString());
    return buffer;
}

bool stopped(const std::atomic<bool>* stop, std::string& reason)
{
    if (stop == nullptr || !stop->load())
        return false;
    reason = "stopped";
    return true;
}

// Every target is written in full, and every one known to be replaceable, before the first takes
// its new bytes; a failure after that puts back what was replaced. Standard output and the other
// targets written into receive their bytes last.
bool storeTargets(const std::vector<OutputTarget>& targets, const std::vector<TraceResult>& results,
                  const TraceImage& image, const OutputSettings& written, std::string& reason,
                  const std::atomic<bool>* stop)
{
    StoreBatch batch;
    for (const OutputTarget& target : targets) {
        const std::string path = storedPath(target);
        const StoreResult stored = writeOutputFile(target.format, results, image.nWidth, image.nHeight, path, written);
        if (stored.status == StoreStatus::Stored)
            continue;
        reason = cannotWrite(target, systemReason(stored.error, path));
        return false;
    }
    // A stop before the files take their names leaves every target as it was.
    if (stopped(stop, reason))
        return false;
    std::string failedPath;
    const StoreResult committed = batch.commit(failedPath);
    if (committed.status == StoreStatus::Stored)
        return true;
    for (const OutputTarget& target : targets)
        if (storedPath(target) == failedPath)
            reason = cannotWrite(target, systemReason(committed.error, failedPath));
    return false;
}

// A detail whose enlargement of this picture would pass the size limit is refused, naming the largest
// that fits.
bool detailFits(const TraceImage& image, int32_t detail, std::string& reason)
{
    const int32_t largest = largestDetailFor(image.nWidth, image.nHeight);
    if (detail <= largest)
        return true;
    reason = "--detail " + std::to_string(detail) + " would enlarge this " + std::to_string(image.nWidth) + " x "
        + std::to_string(image.nHeight) + " picture past the size limit; the largest detail that fits is "
        + std::to_string(largest);
    return false;
}

} // namespace

bool traceDecodedImage(const TraceImage& image, const TraceSettings& settings, std::vector<TraceResult>& results,
                       std::string& reason, const std::atomic<bool>* stop)
{
    if (detailActsIn(settings.traceType) && !detailFits(image, settings.detail, reason))
        return false;
    if (!traceImageWithEngine(image, settings, results, reason, stop))
        return false;
    // A picture with nothing to draw is converted all the same, to a drawing of one empty layer, as
    // Edge and bw modes trace it: every mode then writes a file and exits alike.
    if (results.empty())
        results.resize(1);
    return true;
}

bool traceImageFile(const std::string& input, const TraceSettings& settings, TracedFile& traced, std::string& reason,
                    const std::atomic<bool>* stop)
{
    TraceImage image;
    std::unique_ptr<unsigned char[]> buffer
        = decodeToBuffer(input, settings.traceType, image, traced.skippedReferences, reason);
    if (!buffer)
        return false;
    traced.width = image.nWidth;
    traced.height = image.nHeight;
    return traceDecodedImage(image, settings, traced.results, reason, stop);
}

bool storeTracedFile(const std::vector<OutputTarget>& targets, const TracedFile& traced, const TraceSettings& settings,
                     const OutputChoices& output, const OutputSettings& written, std::string& reason)
{
    for (const OutputTarget& target : targets)
        if (!targetIsWritable(target, reason))
            return false;
    const TraceImage size{nullptr, traced.width, traced.height};
    return storeTargets(targets, traced.results, size,
                        writtenSettings(settings, output, written, traced.width, traced.height), reason, nullptr);
}

OutputSettings writtenSettings(const TraceSettings& settings, const OutputChoices& output,
                               const OutputSettings& written, int32_t width, int32_t height)
{
    OutputSettings base = written;
    base.precision = settings.precision;
    return outputSettingsFor(output, width, height, base);
}

bool convertImageFile(const std::string& input, const std::vector<OutputTarget>& targets, const TraceSettings& settings,
                      const OutputChoices& output, const OutputSettings& written, ConversionSummary& summary,
                      std::string& reason, const std::atomic<bool>* stop)
{
    for (const OutputTarget& target : targets)
        if (!targetIsWritable(target, reason))
            return false;
    if (stopped(stop, reason))
        return false;
    // The pixels are gone once the trace ends: the writers need the size alone.
    TracedFile traced;
    if (!traceImageFile(input, settings, traced, reason, stop))
        return false;
    summary.counts = countTraceResults(traced.results);
    summary.skippedReferences = std::move(traced.skippedReferences);
    const TraceImage size{nullptr, traced.width, traced.height};
    return storeTargets(targets, traced.results, size,
                        writtenSettings(settings, output, written, traced.width, traced.height), reason, stop);
}
