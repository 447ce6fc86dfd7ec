#include "XbmFile.h"

#include <string_view>

Completeness xbmCompleteness(const unsigned char* data, size_t size)
{
    // The reader takes a file for XBM by a "#define" line naming a width near its start.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string_view head = text.substr(0, 1024);
    if (head.find("#define") == std::string_view::npos || head.find("_width") == std::string_view::npos)
        return Completeness::NotChecked;
    const size_t open = text.find('{');
    const bool closed = open != std::string_view::npos && text.find('}', open) != std::string_view::npos;
    return closed ? Completeness::Complete : Completeness::EndsEarly;
}
