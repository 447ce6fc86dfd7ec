/*
 * Rewrites a file name in two passes: a scan for control characters, then, only if one is found, a
 * byte-by-byte copy with escapes. Both passes use the same two tests, so they agree on what counts
 * as a control character. The QString overload goes through the std::string one on the name's
 * UTF-8 bytes.
 */
#include "PrintableName.h"

namespace {

bool isControl(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F;
}

// The length of the UTF-8 control character of the second block at text[at], or 0.
size_t secondBlockControl(const std::string& text, size_t at)
{
    return at + 1 < text.size() && static_cast<unsigned char>(text[at]) == 0xC2
            && static_cast<unsigned char>(text[at + 1]) >= 0x80 && static_cast<unsigned char>(text[at + 1]) <= 0x9F
        ? 2
        : 0;
}

void appendEscape(std::string& out, unsigned char byte)
{
    static const char kHex[] = "0123456789abcdef";
    switch (byte) {
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    default:
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    }
}

} // namespace

std::string printableName(const std::string& name)
{
    bool hasControl = false;
    for (size_t i = 0; i < name.size() && !hasControl; ++i)
        hasControl = isControl(static_cast<unsigned char>(name[i])) || secondBlockControl(name, i) != 0;
    // Without a control character even a backslash stays single: a\b comes back as a\b.
    if (!hasControl)
        return name;
    // Backslashes are doubled too, so that an escape in the output can be told from the same text in
    // the name.
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(name[i]);
        if (const size_t length = secondBlockControl(name, i)) {
            // The second byte alone equals the code point: U+0085 is stored as C2 85 and becomes
            // \x85.
            appendEscape(out, static_cast<unsigned char>(name[i + 1]));
            i += length - 1;
        } else if (isControl(byte)) {
            appendEscape(out, byte);
        } else if (byte == '\\') {
            out += "\\\\";
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

QString printableName(const QString& name)
{
    const std::string bytes = name.toStdString();
    const std::string printable = printableName(bytes);
    // Handing back name itself avoids a round trip through UTF-8, which would replace unpaired
    // surrogates.
    return printable == bytes ? name : QString::fromStdString(printable);
}
