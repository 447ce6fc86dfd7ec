// Standard error sent to /dev/null for the few calls into image libraries that print their own
// complaints there (the PNG and TIFF libraries under Qt's reader), so that each refused file stays
// one line of the program's own. Kept as short as those calls: anything else, a crash's message
// above all, must still reach standard error.
//
// The process's standard error is shared by all threads: while several threads decode at once, the
// first of the objects alive silences it and the last one gives it back. Messages that must get
// through meanwhile go to a copy of standard error made before any decoding starts.
#pragma once

class QuietStandardError {
public:
    QuietStandardError();
    ~QuietStandardError();
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;
};
