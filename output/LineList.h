// LineList: the ordered text lines of an SVG or DXF document, kept as the text they are stored as.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Every entry is followed by one line feed, also an entry that already ends in one. Appending may
// throw std::bad_alloc; the exports catch it.
class LineList {
public:
    void reserve(size_t bytes) { m_text.reserve(bytes); }
    void append(std::string_view entry)
    {
        m_text.append(entry);
        m_text.push_back('\n');
    }
    // Appends text to the entry being built; endEntry() closes it.
    void appendPart(std::string_view part) { m_text.append(part); }
    void endEntry() { m_text.push_back('\n'); }
    // Appends whole entries at once, each already followed by its line feed.
    void appendEntries(std::string_view entries) { m_text.append(entries); }
    // Inserts text at a byte offset of the text so far.
    void insert(size_t offset, std::string_view text) { m_text.insert(offset, text); }
    // Replaces `count` bytes at a byte offset of the text so far.
    void replace(size_t offset, size_t count, std::string_view text) { m_text.replace(offset, count, text); }

    const std::string& text() const { return m_text; }
    std::string takeText() { return std::move(m_text); }

private:
    std::string m_text;
};
