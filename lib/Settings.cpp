// The library's version, errors and help, its settings by name and its cancel flags.
#include "Handles.h"

#include "TraceRun.h"

#include <new>

namespace {

// One string per thread, so a failure in one thread does not replace the message another is about
// to read.
thread_local std::string t_lastError;

} // namespace

qm_status failWith(qm_status status, const std::string& reason)
{
    // Copying the reason may itself run out of memory, and guarded calls this from its catch
    // block, where a second exception would leave the library. The status is still returned then,
    // with an empty message.
    try {
        t_lastError = reason;
    } catch (...) {
        t_lastError.clear();
    }
    return status;
}

qm_status succeed()
{
    t_lastError.clear();
    return QM_OK;
}

extern "C" {

const char* qm_version(void)
{
    return QM_VERSION_STRING;
}

const char* qm_last_error(void)
{
    // The pointer leads into the thread's own string, so it holds only until the next call on this
    // thread that sets or clears the error.
    return t_lastError.c_str();
}

const char* qm_settings_help(void)
{
    try {
        static const std::string help = convertUsageText();
        return help.c_str();
    } catch (...) {
        return "";
    }
}

qm_settings* qm_settings_new(void)
{
    return new (std::nothrow) qm_settings();
}

void qm_settings_free(qm_settings* settings)
{
    delete settings;
}

qm_status qm_settings_set(qm_settings* settings, const char* name, const char* value)
{
    if (settings == nullptr || name == nullptr)
        return failWith(QM_ERROR_ARGUMENT, "no settings or no option name");
    return guarded([&] {
        // The whole list is applied again to fresh defaults, on copies. A refused option returns
        // before the moves below and leaves the settings as they were.
        std::vector<NamedOption> named = settings->named;
        named.push_back({name, value != nullptr ? value : ""});
        ConvertOptions options;
        std::string problem;
        if (!applyNamedOptions(named, options, problem))
            return failWith(QM_ERROR_ARGUMENT, problem);
        settings->named = std::move(named);
        settings->options = std::move(options);
        return succeed();
    });
}

qm_cancel* qm_cancel_new(void)
{
    return new (std::nothrow) qm_cancel();
}

void qm_cancel_raise(qm_cancel* cancel)
{
    if (cancel == nullptr)
        return;
    // Stored before the wake, so that a run woken by it finds the flag raised.
    cancel->raised.store(true);
    wakeTraceRuns();
}

int qm_cancel_is_raised(const qm_cancel* cancel)
{
    return cancel != nullptr && cancel->raised.load() ? 1 : 0;
}

void qm_cancel_free(qm_cancel* cancel)
{
    delete cancel;
}

} // extern "C"
