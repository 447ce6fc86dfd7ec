#include "PdfFile.h"

#include "DecodeLimits.h"
#include "SourceFile.h"

#include <QPdfDocument>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// The offset of the first stream's data at or after from (past "stream" and its line end), or size.
size_t nextStreamData(const unsigned char* data, size_t size, size_t from)
{
    static const char kKeyword[] = "stream";
    constexpr size_t kLength = sizeof kKeyword - 1;
    while (from + kLength < size) {
        const void* found = memmem(data + from, size - from, kKeyword, kLength);
        if (found == nullptr)
            return size;
        size_t at = static_cast<const unsigned char*>(found) - data + kLength;
        // "endstream" is no start.
        const bool isEnd = at >= kLength + 3 && std::memcmp(data + at - kLength - 3, "end", 3) == 0;
        if (!isEnd && at < size && (data[at] == '\r' || data[at] == '\n')) {
            if (data[at] == '\r' && at + 1 < size && data[at + 1] == '\n')
                ++at;
            return at + 1;
        }
        from = at;
    }
    return size;
}

// Inflates the zlib data at data[0, size), handing each piece to take(piece, length), until its end
// or once more than limit bytes came out. Returns the number of bytes inflated; 0 when it is not zlib
// data, -1 when memory runs out.
template <typename Take> int64_t inflatePieces(const unsigned char* data, size_t size, int64_t limit, Take take)
{
    constexpr size_t kPiece = size_t(1) << 16;
    const std::unique_ptr<unsigned char[]> piece(new (std::nothrow) unsigned char[kPiece]);
    if (!piece)
        return -1;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return 0;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(std::min<size_t>(size, UINT32_MAX));
    int64_t total = 0;
    int status = Z_OK;
    while (status == Z_OK && total <= limit) {
        stream.next_out = piece.get();
        stream.avail_out = static_cast<uInt>(kPiece);
        status = inflate(&stream, Z_NO_FLUSH);
        const size_t length = kPiece - stream.avail_out;
        take(piece.get(), length);
        total += static_cast<int64_t>(length);
        if (status == Z_BUF_ERROR && stream.avail_out != 0)
            break;
    }
    inflateEnd(&stream);
    return total;
}

bool isPdfWhiteSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isPdfDelimiter(char c)
{
    return isPdfWhiteSpace(c) || std::strchr("()<>[]{}/%", c) != nullptr;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Moves at past white space and comments (from % to the end of the line), which separate tokens alike.
void skipSpace(std::string_view text, size_t& at)
{
    while (at < text.size()) {
        if (text[at] == '%') {
            while (at < text.size() && text[at] != '\n' && text[at] != '\r')
                ++at;
        } else if (isPdfWhiteSpace(text[at])) {
            ++at;
        } else {
            return;
        }
    }
}

// The whole number at text[at...] after white space, moving at past it; false when there is none.
bool readNumber(std::string_view text, size_t& at, uint64_t& number)
{
    skipSpace(text, at);
    const size_t start = at;
    number = 0;
    while (at < text.size() && isDigit(text[at]) && at - start < 10)
        number = number * 10 + uint64_t(text[at++] - '0');
    return at > start;
}

int hexValue(char c)
{
    return isDigit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
}

// Where the name (such as "Kids", without its slash) first stands in text as a whole name, its #xx
// escapes read as the bytes they stand for (as "/K#69ds"): the offset just past it, or npos.
size_t findName(std::string_view text, std::string_view name)
{
    for (size_t at = text.find('/'); at != std::string_view::npos; at = text.find('/', at)) {
        size_t end = at + 1;
        size_t length = 0;
        bool same = true;
        while (end < text.size() && !isPdfDelimiter(text[end])) {
            char c = text[end++];
            if (c == '#' && end + 1 < text.size() && hexValue(text[end]) >= 0 && hexValue(text[end + 1]) >= 0) {
                c = static_cast<char>(hexValue(text[end]) * 16 + hexValue(text[end + 1]));
                end += 2;
            }
            same = same && length < name.size() && name[length] == c;
            ++length;
        }
        if (same && length == name.size())
            return end;
        at = end;
    }
    return std::string_view::npos;
}

// The object's dictionary and values: its text up to its stream's data, if it has one.
std::string_view beforeStream(std::string_view text)
{
    return text.substr(0, text.find("stream"));
}

// The objects of a PDF by number, each as its text after "N G obj".
class PdfObjects {
public:
    PdfObjects(const unsigned char* data, size_t size) : m_text(reinterpret_cast<const char*>(data), size)
    {
        // Where each "N G obj" stands: its number, where its number starts and where its text does.
        struct Header {
            uint32_t number;
            size_t at;
            size_t text;
        };
        std::vector<Header> headers;
        for (size_t at = m_text.find("obj"); at != std::string_view::npos; at = m_text.find("obj", at + 3)) {
            Header header{0, 0, at + 3};
            if (objectNumberBefore(at, header.number, header.at)
                && (header.text == m_text.size() || isPdfDelimiter(m_text[header.text])))
                headers.push_back(header);
        }
        // An object's text ends at its "endobj", or where the next object starts when that is missing.
        std::vector<std::string_view> streams;
        for (size_t i = 0; i < headers.size(); ++i) {
            const size_t start = headers[i].text;
            const size_t next = i + 1 < headers.size() ? headers[i + 1].at : m_text.size();
            std::string_view text = m_text.substr(start, next - start);
            text = text.substr(0, text.find("endobj"));
            m_objects[headers[i].number].push_back(text);
            if (findName(beforeStream(text), "ObjStm") != std::string_view::npos)
                streams.push_back(text);
        }
        for (std::string_view stream : streams)
            readObjectStream(stream);
    }

    // Every definition of the object: an update appended to the file may define it again, and the
    // library goes by whichever the file's tables point at.
    const std::vector<std::string_view>& operator[](uint64_t number) const
    {
        static const std::vector<std::string_view> kNone;
        const auto found = m_objects.find(number);
        return found == m_objects.end() ? kNone : found->second;
    }

    template <typename Visit> void forEach(Visit visit) const
    {
        for (const auto& [number, texts] : m_objects)
            for (std::string_view text : texts)
                visit(number, text);
    }

private:
    // Whether "N G " stands before the keyword at `at`, with N stored in number and where it starts in
    // start. The library finds objects by the offsets in the file's table, so whatever stands before
    // the number does not matter.
    bool objectNumberBefore(size_t at, uint32_t& number, size_t& start) const
    {
        size_t i = at;
        auto skipBack = [&](auto test) {
            const size_t end = i;
            while (i > 0 && test(m_text[i - 1]))
                --i;
            return end - i;
        };
        if (skipBack(isPdfWhiteSpace) == 0 || skipBack(isDigit) == 0 || skipBack(isPdfWhiteSpace) == 0)
            return false;
        const size_t end = i;
        const size_t digits = skipBack(isDigit);
        if (digits == 0 || digits > 9)
            return false;
        number = 0;
        for (size_t k = i; k < end; ++k)
            number = number * 10 + uint32_t(m_text[k] - '0');
        start = i;
        return true;
    }

    // The objects packed in a compressed object stream: /N pairs of number and offset from /First on.
    void readObjectStream(std::string_view object)
    {
        const std::string_view dictionary = beforeStream(object);
        uint64_t count = 0;
        uint64_t first = 0;
        size_t at = findName(dictionary, "N");
        size_t firstAt = findName(dictionary, "First");
        if (at == std::string_view::npos || firstAt == std::string_view::npos
            || findName(dictionary, "FlateDecode") == std::string_view::npos)
            return;
        if (!readNumber(dictionary, at, count) || !readNumber(dictionary, firstAt, first))
            return;
        const auto* bytes = reinterpret_cast<const unsigned char*>(object.data());
        const size_t data = nextStreamData(bytes, object.size(), 0);
        // What one object stream may hold.
        constexpr int64_t kMaxObjectStream = int64_t(64) << 20;
        std::string& content = m_inflated.emplace_back();
        inflatePieces(bytes + data, object.size() - data, kMaxObjectStream,
                      [&](const unsigned char* piece, size_t length) {
                          content.append(reinterpret_cast<const char*>(piece), length);
                      });
        const std::string_view text(content);
        size_t header = 0;
        std::vector<std::pair<uint64_t, uint64_t>> entries;
        for (uint64_t i = 0; i < count && header < first; ++i) {
            uint64_t number = 0;
            uint64_t offset = 0;
            if (!readNumber(text, header, number) || !readNumber(text, header, offset))
                break;
            entries.emplace_back(number, offset);
        }
        for (size_t i = 0; i < entries.size(); ++i) {
            const uint64_t start = first + entries[i].second;
            const uint64_t end = i + 1 < entries.size() ? first + entries[i + 1].second : text.size();
            if (start < end && end <= text.size())
                m_objects[entries[i].first].push_back(text.substr(start, end - start));
        }
    }

    std::string_view m_text;
    std::unordered_map<uint64_t, std::vector<std::string_view>> m_objects;
    std::deque<std::string> m_inflated;
};

// The objects that "N G R" in the array from at (past its opening bracket) refer to, up to its end.
void addReferences(std::string_view array, size_t at, std::vector<uint64_t>& kids)
{
    uint64_t previous[2] = {0, 0};
    int numbers = 0;
    while (at < array.size() && array[at] != ']') {
        if (isDigit(array[at])) {
            previous[0] = previous[1];
            readNumber(array, at, previous[1]);
            ++numbers;
        } else {
            if (array[at] == 'R' && numbers >= 2)
                kids.push_back(previous[0]);
            if (array[at] == '%' || isPdfWhiteSpace(array[at])) {
                skipSpace(array, at);
                continue;
            }
            numbers = 0;
            ++at;
        }
    }
}

// A /Kids array given as a reference to object N stands for a node of its own, kArrayOf | N, whose kids
// are the references in N's arrays: each array is read once, however many objects refer to it.
constexpr uint64_t kArrayOf = uint64_t(1) << 40;

// What the object's /Kids array refers to: the objects written in it, or the node of the array it
// refers to.
std::vector<uint64_t> kidsOf(std::string_view object)
{
    std::vector<uint64_t> kids;
    const std::string_view dictionary = beforeStream(object);
    size_t at = findName(dictionary, "Kids");
    if (at == std::string_view::npos)
        return kids;
    skipSpace(dictionary, at);
    uint64_t number = 0;
    if (at < dictionary.size() && dictionary[at] == '[')
        addReferences(dictionary, at + 1, kids);
    else if (readNumber(dictionary, at, number))
        kids.push_back(kArrayOf | number);
    return kids;
}

} // namespace

bool pdfKidsLoop(const unsigned char* data, size_t size)
{
    const PdfObjects objects(data, size);
    std::unordered_map<uint64_t, std::vector<uint64_t>> kids;
    std::vector<uint64_t> arrays;
    objects.forEach([&](uint64_t number, std::string_view text) {
        for (const uint64_t kid : kidsOf(text)) {
            kids[number].push_back(kid);
            if ((kid & kArrayOf) != 0)
                arrays.push_back(kid);
        }
    });
    // The arrays referred to, in any of their objects' definitions.
    for (const uint64_t node : arrays) {
        if (kids.count(node) != 0)
            continue;
        std::vector<uint64_t>& references = kids[node];
        for (std::string_view definition : objects[node & ~kArrayOf]) {
            const std::string_view array = beforeStream(definition);
            const size_t open = array.find('[');
            if (open != std::string_view::npos)
                addReferences(array, open + 1, references);
        }
    }
    // A walk down from every object with kids, on a stack of its own: an object met again while it is
    // still on the way down closes a loop.
    enum class Mark : unsigned char { OnTheWay, Done };
    std::unordered_map<uint64_t, Mark> marks;
    for (const auto& [top, unused] : kids) {
        if (marks.count(top) != 0)
            continue;
        std::vector<std::pair<uint64_t, size_t>> way{{top, 0}};
        marks[top] = Mark::OnTheWay;
        while (!way.empty()) {
            auto& [number, next] = way.back();
            const auto found = kids.find(number);
            if (found == kids.end() || next == found->second.size()) {
                marks[number] = Mark::Done;
                way.pop_back();
                continue;
            }
            const uint64_t kid = found->second[next++];
            const auto mark = marks.find(kid);
            if (mark == marks.end()) {
                marks[kid] = Mark::OnTheWay;
                way.emplace_back(kid, 0);
            } else if (mark->second == Mark::OnTheWay) {
                return true;
            }
        }
    }
    return false;
}

bool pdfStreamsInflateWithin(const unsigned char* data, size_t size, int64_t limit)
{
    int64_t total = 0;
    for (size_t at = nextStreamData(data, size, 0); at < size; at = nextStreamData(data, size, at)) {
        const int64_t inflated
            = inflatePieces(data + at, size - at, limit - total, [](const unsigned char*, size_t) {});
        if (inflated < 0)
            return false;
        total += inflated;
        if (total > limit)
            return false;
    }
    return true;
}

namespace {

// The library keeps what a page's streams inflate to in memory while drawing it, and it walks a page
// tree that leads back into itself without end: such files are refused before the library opens them.
bool pdfIsSafeToOpen(QFile& file, const QString& path, DecodeError& error)
{
    const int64_t limit = decodeLimits().maxPdfInflatedBytes;
    bool within = false;
    bool loops = false;
    if (!readMapped(file, path, error, [&](const uchar* data, size_t size) {
            within = pdfStreamsInflateWithin(data, size, limit);
            loops = within && pdfKidsLoop(data, size);
        }))
        return false;
    if (!within)
        setError(error, path, QStringLiteral("too large (its contents inflate to over %1)").arg(byteSizeText(limit)),
                 QString());
    if (loops)
        setNotAnImage(error, path, "damaged or incomplete", QStringLiteral("its page tree leads back into itself"));
    return within && !loops;
}

} // namespace

bool readPdf(QFile& file, const QString& path, DecodedImage& out, DecodeError& error)
{
    if (!pdfIsSafeToOpen(file, path, error))
        return false;
    file.close();
    QPdfDocument document;
    const QPdfDocument::Error status = document.load(path);
    if (status != QPdfDocument::Error::None || document.pageCount() < 1) {
        const QString detail
            = QStringLiteral("QPdfDocument error %1, %2 pages").arg(int(status)).arg(document.pageCount());
        if (status == QPdfDocument::Error::IncorrectPassword)
            setNotAnImage(error, path, "the PDF is protected by a password", detail);
        else
            setError(error, path, QLatin1String(kNotAnImage), detail);
        return false;
    }
    const QSizeF size = document.pagePointSize(0);
    if (!size.isValid()) {
        setNotAnImage(error, path, "not a readable PDF", QStringLiteral("first page has no size"));
        return false;
    }
    if (!acceptSize(size.width(), size.height(), path, out, error))
        return false;
    QImage image = document.render(0, QSize(out.nWidth, out.nHeight));
    if (image.isNull()) {
        setError(error, path, QLatin1String(kNoMemory), QStringLiteral("PDF page rendering"));
        return false;
    }
    out.image = std::move(image);
    return true;
}
