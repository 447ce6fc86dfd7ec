// Writing a result to a file or to memory through the command line's own storing.
#include "Handles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file in memory that the writers store into by its descriptor's name, as they store into any
// descriptor named by its path; closed when it goes.
class MemoryFile {
public:
    // A failed call leaves -1, which isOpen reports and the destructor skips. The close-on-exec
    // flag keeps the descriptor from passing to programs that the process starts.
    MemoryFile() : m_descriptor(memfd_create("quillmark-output", MFD_CLOEXEC)) {}
    ~MemoryFile()
    {
        if (m_descriptor >= 0)
            close(m_descriptor);
    }
    // A copy would hold the same descriptor and close it a second time.
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    bool isOpen() const { return m_descriptor >= 0; }
    // Descriptor 7 gives "/proc/self/fd/7", a name that works only in this process and only while
    // the descriptor is open.
    std::string path() const { return "/proc/self/fd/" + std::to_string(m_descriptor); }

    // Copies what was written into a new malloc'd buffer; 0 or an errno value.
    int take(unsigned char** data, size_t* size) const
    {
        struct stat st;
        // The bytes were stored through the path, so the file itself has to be asked how many
        // there are.
        if (fstat(m_descriptor, &st) != 0)
            return errno;
        const size_t length = static_cast<size_t>(st.st_size);
        // malloc(0) may return null, which would look like a lack of memory, so an empty file
        // still gets one byte. It has to be malloc because qm_free releases the buffer with free.
        auto* bytes = static_cast<unsigned char*>(std::malloc(length > 0 ? length : 1));
        if (bytes == nullptr)
            return ENOMEM;
        size_t done = 0;
        // One read may deliver less than was asked for, so it repeats from where the last one
        // stopped. pread takes its own offset, so the descriptor's file position does not matter.
        while (done < length) {
            const ssize_t read = pread(m_descriptor, bytes + done, length - done, static_cast<off_t>(done));
            if (read <= 0) {
                // A read of 0 before the full length sets no errno, so the early end is reported
                // as EIO.
                const int errnum = read < 0 ? errno : EIO;
                std::free(bytes);
                return errnum;
            }
            done += static_cast<size_t>(read);
        }
        *data = bytes;
        *size = length;
        // The outputs are set only on this path; an error leaves them untouched.
        return 0;
    }

private:
    int m_descriptor;
};

qm_status store(const qm_result& result, const qm_settings& settings, const OutputTarget& target)
{
    std::string reason;
    if (!storeTracedFile({target}, result.traced, settings.options.trace, settings.options.output,
                         settings.options.written, reason))
        return failWith(QM_ERROR_WRITE, reason);
    return succeed();
}

} // namespace

extern "C" {

const char* qm_format_name(size_t index)
{
    const auto formats = exportFormats();
    // Null past the last format lets a caller count up from 0 until it comes.
    return index < formats.size() ? formats[index].name : nullptr;
}

qm_status qm_write_file(const qm_result* result, const qm_settings* settings, const char* path)
{
    if (result == nullptr || settings == nullptr || path == nullptr)
        return failWith(QM_ERROR_ARGUMENT, "no result, no settings or no path");
    return guarded([&] {
        OutputTarget target;
        std::string problem;
        // A name that is refused brings its own problem text; "-" is accepted as a name but means
        // standard output, so problem is still empty and the second message is used.
        if (!outputTargetNamed(path, target, problem) || target.path == kStandardOutputName)
            return failWith(QM_ERROR_ARGUMENT, problem.empty() ? "'-' names no file here" : problem);
        return store(*result, *settings, target);
    });
}

qm_status qm_write_memory(const qm_result* result, const qm_settings* settings, const char* format,
                          unsigned char** data, size_t* size)
{
    if (data == nullptr || size == nullptr)
        return failWith(QM_ERROR_ARGUMENT, "no place for the bytes");
    *data = nullptr;
    *size = 0;
    // Checked after the outputs are cleared, so these failures too leave a null pointer and size
    // 0.
    if (result == nullptr || settings == nullptr || format == nullptr)
        return failWith(QM_ERROR_ARGUMENT, "no result, no settings or no format");
    return guarded([&] {
        OutputTarget target;
        std::string problem;
        if (!outputFormatNamed(format, target.format, problem))
            return failWith(QM_ERROR_ARGUMENT, problem);
        // Has to outlive both the storing and the take below, as the path names its open
        // descriptor. Its destructor closes it on every return.
        const MemoryFile memory;
        if (!memory.isOpen())
            return failWith(QM_ERROR_WRITE, std::string("cannot write to memory (") + std::strerror(errno) + ")");
        target.path = memory.path();
        const qm_status stored = store(*result, *settings, target);
        if (stored != QM_OK)
            return stored;
        const int errnum = memory.take(data, size);
        if (errnum != 0)
            return failWith(QM_ERROR_WRITE, std::string("cannot write to memory (") + std::strerror(errnum) + ")");
        return succeed();
    });
}

void qm_free(void* data)
{
    // Pairs with the malloc in MemoryFile::take; null does nothing.
    std::free(data);
}

} // extern "C"
