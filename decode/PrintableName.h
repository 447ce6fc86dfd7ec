// File names as messages show them: a name is whatever bytes the system allows, and a newline or an
// escape sequence in one would split a one-line message or steer the terminal.
//
// Both functions run on any thread and keep no state.
#pragma once

#include <QString>

#include <string>

// The name with every control character written as an escape: \n, \r, \t, and \xHH for the
// others, among them the escape character and the control characters of UTF-8's second block (U+0080
// to U+009F, as \x80 to \x9f); a backslash in such a name is doubled. Other bytes, also bytes that
// are not UTF-8, stay as they are. A name without control characters comes back unchanged.
std::string printableName(const std::string& name);
QString printableName(const QString& name);
