// Broken internal invariants of the computing core stop the process with the failed condition's text.
#pragma once

#include <cstdio>
#include <cstdlib>

// Prints "Assertion failed: <condition>" to standard error and aborts; kept in every build type.
[[noreturn]] inline void coreAssertFailed(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: Assertion failed: %s\n", file, line, condition);
    std::abort();
}

// CORE_ASSERT(cond, "text"): the text is the condition as a person reads it, e.g. "m_iMap".
#define CORE_ASSERT(cond, text) ((cond) ? (void)0 : coreAssertFailed(text, __FILE__, __LINE__))
