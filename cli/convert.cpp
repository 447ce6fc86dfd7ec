/*
 * Carries out a convert run from its arguments to its exit code: the options are parsed, signals
 * are watched, Qt is started offscreen and the inputs are converted as a batch. The batch works
 * through callbacks for memory claim, conversion and report, which share vectors indexed by the
 * input's position. Summaries go to standard output unless a drawing goes there; failures,
 * warnings and progress go to a copy of standard error. A stop flag set by a signal reaches the
 * batch and the running conversions, and the process then ends by that signal once the batch has
 * wound down.
 */
#include "convert.h"

#include "BatchJobs.h"
#include "BatchMemory.h"
#include "ConvertFile.h"
#include "ConvertOptions.h"
#include "FileStore.h"
#include "InterruptWatch.h"
#include "PrintableName.h"

#include <QGuiApplication>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

#ifndef QM_VERSION
// Printed by --version when the build defines no version.
#define QM_VERSION "unknown"
#endif

namespace {

// Qt's own warnings (decoders, fonts, platform) would mix with the converter's lines; only its
// critical and fatal messages get through.
void quietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "quillmark: %s\n", message.toLocal8Bit().constData());
}

// A progress line on a terminal, rewritten in place and cleared before other output.
class ProgressLine {
public:
    ProgressLine(bool enabled, std::FILE* terminal) : m_enabled(enabled), m_terminal(terminal) {}
    ~ProgressLine() { clear(); }

    void show(size_t number, size_t count, const std::string& input)
    {
        if (!m_enabled)
            return;
        // The carriage return goes back to the start of the line and the escape sequence erases to
        // its end, so a shorter name leaves nothing of a longer one behind.
        std::fprintf(m_terminal, "\r\033[K%zu of %zu: %s", number, count, input.c_str());
        std::fflush(m_terminal);
        m_shown = true;
    }
    void clear()
    {
        // Nothing is written unless a line is showing, so a disabled progress line sends no escape
        // sequences to a file or pipe.
        if (m_shown)
            std::fputs("\r\033[K", m_terminal);
        m_shown = false;
    }

private:
    bool m_enabled;
    // Borrowed from Messages, which must outlive this object because the destructor may still
    // write here.
    std::FILE* m_terminal;
    bool m_shown = false;
};

// Two decimals with a point in every locale: 1.5 gives "1.50 s".
std::string secondsText(double seconds)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 2);
    return std::string(text, result.ptr) + " s";
}

// Builds, for example, "a.png -> a.svg, a.pdf: 3 layers, 1 outline, 12 segments, 0.42 s". A result
// with strokes and no outlines gives the stroke count in place of layers and outlines; one with
// neither reads "0 layers, 0 outlines".
std::string summaryLine(const std::string& input, const std::vector<OutputTarget>& targets,
                        const ConversionSummary& summary, double seconds)
{
    std::string line = printableName(input) + " ->";
    for (size_t i = 0; i < targets.size(); ++i)
        line += (i == 0 ? " " : ", ") + shownTarget(targets[i]);
    if (summary.counts.strokes > 0 && summary.counts.outlines == 0)
        line += ": " + std::to_string(summary.counts.strokes)
            + (summary.counts.strokes == 1 ? " stroke, " : " strokes, ");
    else {
        line += ": " + std::to_string(summary.counts.layers) + (summary.counts.layers == 1 ? " layer, " : " layers, ");
        line += std::to_string(summary.counts.outlines) + (summary.counts.outlines == 1 ? " outline, " : " outlines, ");
    }
    line += std::to_string(summary.counts.segments) + (summary.counts.segments == 1 ? " segment, " : " segments, ");
    return line + secondsText(seconds);
}

// The converter's own messages go to standard error through a copy of it made at the start: while a
// job decodes, standard error itself may lead to /dev/null (QuietStandardError).
class Messages {
public:
    Messages()
    {
        // Either step can fail; m_stream then stays null and a descriptor already copied is closed
        // again.
        const int copy = dup(STDERR_FILENO);
        m_stream = copy >= 0 ? fdopen(copy, "w") : nullptr;
        if (m_stream == nullptr && copy >= 0)
            close(copy);
    }
    ~Messages()
    {
        // Closes the copied descriptor along with the stream; standard error itself stays open.
        if (m_stream != nullptr)
            std::fclose(m_stream);
    }
    Messages(const Messages&) = delete;
    Messages& operator=(const Messages&) = delete;

    // Falls back to standard error when no copy could be made, so messages still have a stream.
    std::FILE* stream() const { return m_stream != nullptr ? m_stream : stderr; }
    void line(const std::string& text) { plain("quillmark: " + text); }
    // A line as it is, without the program's name.
    void plain(const std::string& text)
    {
        // Keeps lines from different threads whole and apart.
        std::lock_guard lock(m_mutex);
        std::fprintf(stream(), "%s\n", text.c_str());
        std::fflush(stream());
    }

private:
    std::FILE* m_stream = nullptr;
    std::mutex m_mutex;
};

// One input's outcome, kept until every earlier input's lines are printed.
struct InputOutcome {
    // With both flags false the input failed by itself, and line holds the reason.
    bool converted = false;
    bool stopped = false;
    std::string line;                           // the summary, or the reason of the failure
    std::vector<std::string> skippedReferences; // an SVG input's references to other files, not followed
};

// One job per core this process may run on.
size_t coreCount()
{
    cpu_set_t cores;
    // Counts the cores in the affinity mask, not those of the machine: a process bound to 2 of 16
    // cores gets 2.
    if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0)
        return static_cast<size_t>(CPU_COUNT(&cores));
    const unsigned count = std::thread::hardware_concurrency();
    // The library may report 0 when it cannot tell; one job is the least that can do the work.
    return count > 0 ? count : 1;
}

size_t jobCount(const ConvertOptions& options)
{
    const size_t jobs = options.jobs > 0 ? static_cast<size_t>(options.jobs) : coreCount();
    // The cap matters for the core count, which no option check has limited: 96 cores still give
    // 64 jobs, as many as there are trace slots.
    return std::min(jobs, static_cast<size_t>(kConvertJobs.maximum));
}

std::string megabytes(uint64_t bytes)
{
    // Rounds to the nearest million bytes: 1,499,999 gives "1 MB" and 1,500,000 gives "2 MB".
    return std::to_string((bytes + 500000) / 1000000) + " MB";
}

// Returns 0 when no input failed or was stopped, otherwise 1; one failure does not keep the
// remaining inputs from being reported.
int convertAll(const ConvertOptions& options, InterruptWatch& interrupts)
{
    const TraceSettings& settings = options.trace;
    const size_t count = options.inputs.size();
    Messages messages;
    ProgressLine progress(!options.quiet && count > 1 && isatty(STDERR_FILENO), messages.stream());
    const std::atomic<bool>& stop = interrupts.stop();
    shareHeapArenasUnderAddressCap();
    // More threads than inputs would have nothing to do: 8 jobs for 3 inputs become 3.
    const size_t jobThreads = std::min(jobCount(options), count);
    const uint64_t memory = availableMemoryBytes(jobThreads);
    // Sized in full beforehand, so that no element moves while jobs write to their own entries.
    std::vector<InputOutcome> outcomes(count);
    std::vector<uint64_t> claims(count);
    BatchJobs jobs(count, jobThreads, memory, stop);
    // A job may be waiting in the batch or inside a trace, so a signal has to wake both for the
    // stop flag to be noticed. If a signal has come already, this runs at once.
    interrupts.setWake([&jobs] {
        jobs.wake();
        wakeTraceRuns();
    });

    BatchWork work;
    work.claim = [&](size_t i) {
        // Kept so that heldBack can name the same figure.
        claims[i] = conversionMemoryClaim(options.inputs[i], settings.traceType, settings.detail);
        return claims[i];
    };
    work.heldBack = [&](size_t i, size_t running) {
        if (options.verbose)
            messages.line(printableName(options.inputs[i]) + ": waits for " + std::to_string(running)
                          + (running == 1 ? " job" : " jobs") + " to end: it needs about " + megabytes(claims[i])
                          + " of the " + megabytes(memory) + " available");
    };
    work.run = [&](size_t i) {
        const auto start = std::chrono::steady_clock::now();
        const std::string& input = options.inputs[i];
        const std::vector<OutputTarget> targets = outputTargetsFor(options, input);
        ConversionSummary summary;
        InputOutcome& outcome = outcomes[i];
        outcome.converted
            = convertImageFile(input, targets, settings, options.output, options.written, summary, outcome.line, &stop);
        // An input that finished despite the signal still counts as converted; a failure once the
        // flag is set is taken as part of the stop.
        outcome.stopped = stop.load() && !outcome.converted;
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (outcome.converted)
            outcome.line = summaryLine(input, targets, summary, elapsed.count());
        outcome.skippedReferences = std::move(summary.skippedReferences);
    };
    int status = 0;
    const bool toStandardOutput = writesToStandardOutput(options);
    work.finished = [&](size_t i) {
        // The progress line has to go first, or the messages below would be appended to it.
        progress.clear();
        const InputOutcome& outcome = outcomes[i];
        if (outcome.stopped) {
            // The user asked for the stop, so no message is printed, but the run still does not
            // count as a success.
            status = 1;
        } else if (!outcome.converted) {
            // Failures are printed even with --quiet, which silences just the warnings and
            // summaries below.
            messages.line(printableName(options.inputs[i]) + ": " + outcome.line);
            status = 1;
        } else if (!options.quiet) {
            for (const std::string& reference : outcome.skippedReferences)
                messages.line(printableName(options.inputs[i]) + ": warning: the reference to '"
                              + printableName(reference) + "' was not followed");
            // Standard output carries the drawing itself then.
            if (toStandardOutput) {
                messages.plain(outcome.line);
            } else {
                std::printf("%s\n", outcome.line.c_str());
                std::fflush(stdout);
            }
        }
        // Input i + 1 is shown under its number counted from 1: after input 0 of 3 the line reads
        // "2 of 3".
        if (i + 1 < count && !stop.load())
            progress.show(i + 2, count, printableName(options.inputs[i + 1]));
    };
    if (count > 0)
        progress.show(1, count, printableName(options.inputs[0]));
    jobs.run(work);
    // The wake function refers to jobs, a local of this function. Removing it takes the lock it
    // runs under, so a wake in progress ends before jobs is destroyed.
    interrupts.setWake(nullptr);
    return status;
}

} // namespace

// The exit code is 0 for success, help and version, 1 when an input was not converted and 2 for a
// usage error.
int runConvert(int argc, char** argv)
{
    ConvertOptions options;
    std::string problem;
    switch (parseConvertOptions(argc, argv, options, problem)) {
    case ParseOutcome::Help:
        std::fputs(convertUsageText().c_str(), stdout);
        return 0;
    case ParseOutcome::Version:
        std::printf("quillmark %s\n", QM_VERSION);
        return 0;
    case ParseOutcome::UsageError:
        std::fprintf(stderr, "quillmark: %s (see quillmark convert --help)\n", problem.c_str());
        return 2;
    case ParseOutcome::Convert:
        break;
    }
    // Before any thread starts, so that every thread leaves the signals to the watch.
    InterruptWatch interrupts;
    // The converter never uses a display, whatever platform the environment names.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ignoreUnusableRuntimeFolder();
    // Installed before the application is created, so that messages from Qt's own start are
    // filtered too.
    qInstallMessageHandler(quietQtMessages);
    // Qt keeps references to these, so they must live as long as the application. It gets the
    // program name alone and never sees the converter's options.
    int applicationArgc = 1;
    char applicationName[] = "quillmark";
    char* applicationArgv[] = {applicationName, nullptr};
    QGuiApplication application(applicationArgc, applicationArgv);
    const int status = convertAll(options, interrupts);
    // After a signal this ends the process, so the return below is reached only by a run that was
    // not interrupted. It must follow convertAll, whose jobs clean up first.
    interrupts.endAsInterrupted();
    return status;
}
