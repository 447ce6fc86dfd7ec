// The records behind the C header's opaque handles, and the calling thread's last error.
#pragma once

#include "ConvertFile.h"
#include "ConvertOptions.h"
#include "quillmark.h"

#include <atomic>
#include <string>
#include <vector>

struct qm_settings {
    std::vector<NamedOption> named; // as set, in order
    ConvertOptions options;         // what the named options give, applied to the defaults
};

struct qm_cancel {
    std::atomic<bool> raised{false};
};

struct qm_result {
    TracedFile traced;
};

// Sets the calling thread's last error and returns status.
qm_status failWith(qm_status status, const std::string& reason);
// Clears the calling thread's last error and returns QM_OK.
qm_status succeed();

// Runs call, turning any exception into QM_ERROR_TRACE ("not enough memory"), since none may leave
// the library; returns what call returns.
template <typename Call> qm_status guarded(Call&& call)
{
    try {
        return call();
    } catch (...) {
        return failWith(QM_ERROR_TRACE, "not enough memory");
    }
}
