// LineList: the ordered text lines of an SVG or DXF document, kept as the text they are stored as.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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
    // Text to go in at a byte offset of the text so far.
    struct Insertion {
        size_t offset;
        std::string text;
    };
    // Inserts every text at once, in place; the offsets ascend and refer to the text before any of
    // them goes in.
    void insertAll(const std::vector<Insertion>& insertions)
    {
        size_t shift = 0;
        for (const Insertion& insertion : insertions) {
            shift += insertion.text.size();
        }
        size_t end = m_text.size();
        m_text.resize(end + shift);
        for (size_t i = insertions.size(); i-- > 0;) {
            const Insertion& insertion = insertions[i];
            std::memmove(m_text.data() + insertion.offset + shift, m_text.data() + insertion.offset,
                         end - insertion.offset);
            shift -= insertion.text.size();
            std::memcpy(m_text.data() + insertion.offset + shift, insertion.text.data(), insertion.text.size());
            end = insertion.offset;
        }
    }
    // Replaces `count` bytes at a byte offset of the text so far.
    void replace(size_t offset, size_t count, std::string_view text) { m_text.replace(offset, count, text); }

    const std::string& text() const { return m_text; }
    std::string takeText() { return std::move(m_text); }

private:
    std::string m_text;
};
