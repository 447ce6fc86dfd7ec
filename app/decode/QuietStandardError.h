// Standard error sent to /dev/null for the few calls into image libraries that print their own
// complaints there (the PNG and TIFF libraries under Qt's reader), so that each refused file stays
// one line of the program's own. Kept as short as those calls: anything else, a crash's message
// above all, must still reach standard error.
//
// The process's standard error is shared by all threads: create it on the thread that decodes, for
// the length of one library call.
#pragma once

class QuietStandardError {
public:
    QuietStandardError();
    ~QuietStandardError();
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int m_saved = -1;
};
