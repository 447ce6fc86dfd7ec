#include "convert.h"

#include "ConvertFile.h"
#include "ConvertOptions.h"
#include "FileStore.h"
#include "PrintableName.h"

#include <QGuiApplication>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>

#ifndef QM_VERSION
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

// A progress line on a terminal on standard error, rewritten in place and cleared before other output.
class ProgressLine {
public:
    explicit ProgressLine(bool enabled) : m_enabled(enabled) {}
    ~ProgressLine() { clear(); }

    void show(size_t number, size_t count, const std::string& input)
    {
        if (!m_enabled)
            return;
        std::fprintf(stderr, "\r\033[K%zu of %zu: %s", number, count, input.c_str());
        std::fflush(stderr);
        m_shown = true;
    }
    void clear()
    {
        if (m_shown)
            std::fputs("\r\033[K", stderr);
        m_shown = false;
    }

private:
    bool m_enabled;
    bool m_shown = false;
};

std::string secondsText(double seconds)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 2);
    return std::string(text, result.ptr) + " s";
}

std::string summaryLine(const std::string& input, const std::vector<OutputTarget>& targets,
                        const ConversionSummary& summary, double seconds)
{
    std::string line = printableName(input) + " ->";
    for (size_t i = 0; i < targets.size(); ++i)
        line += (i == 0 ? " " : ", ") + printableName(targets[i].path);
    if (summary.strokes > 0 && summary.outlines == 0)
        line += ": " + std::to_string(summary.strokes) + (summary.strokes == 1 ? " stroke, " : " strokes, ");
    else {
        line += ": " + std::to_string(summary.layers) + (summary.layers == 1 ? " layer, " : " layers, ");
        line += std::to_string(summary.outlines) + (summary.outlines == 1 ? " outline, " : " outlines, ");
    }
    line += std::to_string(summary.segments) + (summary.segments == 1 ? " segment, " : " segments, ");
    return line + secondsText(seconds);
}

int convertAll(const ConvertOptions& options)
{
    const TraceSettings settings = traceSettingsFrom(options);
    ProgressLine progress(!options.quiet && options.inputs.size() > 1 && isatty(STDERR_FILENO));
    int status = 0;
    for (size_t i = 0; i < options.inputs.size(); ++i) {
        const std::string& input = options.inputs[i];
        const std::vector<OutputTarget> targets = outputTargetsFor(options, input);
        progress.show(i + 1, options.inputs.size(), printableName(input));
        const auto start = std::chrono::steady_clock::now();
        ConversionSummary summary;
        std::string reason;
        const bool converted = convertImageFile(input, targets, settings, summary, reason);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        progress.clear();
        if (!converted) {
            std::fprintf(stderr, "quillmark: %s: %s\n", printableName(input).c_str(), reason.c_str());
            status = 1;
        } else if (!options.quiet) {
            for (const std::string& reference : summary.skippedReferences)
                std::fprintf(stderr, "quillmark: %s: warning: the reference to '%s' was not followed\n",
                             printableName(input).c_str(), printableName(reference).c_str());
            std::printf("%s\n", summaryLine(input, targets, summary, elapsed.count()).c_str());
            std::fflush(stdout);
        }
    }
    return status;
}

} // namespace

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
    // The converter never uses a display, whatever platform the environment names.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ignoreUnusableRuntimeFolder();
    qInstallMessageHandler(quietQtMessages);
    int applicationArgc = 1;
    char applicationName[] = "quillmark";
    char* applicationArgv[] = {applicationName, nullptr};
    QGuiApplication application(applicationArgc, applicationArgv);
    return convertAll(options);
}
