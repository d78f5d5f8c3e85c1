#pragma once

// Finding, in one pass over a database document's bytes, the root's members
// and the elements of its large record lists, for the parallel reader
// (document_coding.cpp) to read in chunks on several threads. Only that
// reader includes this.

#include "model/team_database.h"

#include <QByteArray>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace qvl::document_layout {

// Set on the thread that reads the database a starting window waits for:
// that window has nothing to do but wait for it, so the reading may take its
// core too (while the window is still being made, first_frame_hold keeps the
// helpers to idle cores).
inline thread_local bool readingForWaitingWindow = false;

// The threads the work is spread over: one core is left to the interface
// thread, which keeps serving the window while a document is read or written,
// unless that window is only waiting for this very read.
inline size_t workers()
{
    return size_t(std::max(1, QThread::idealThreadCount() - (readingForWaitingWindow ? 0 : 1)));
}

// ----- the lists worth spreading ------------------------------------------------------------------

// The root lists that hold nearly all of a large database. Each entry names
// the key and the member; the rest of the document is read and written as one
// small document.
template <typename Visit>
void forEachLargeList(Visit&& visit)
{
    visit("athletes", &TeamDatabase::athletes);
    visit("meets", &TeamDatabase::meets);
    visit("entries", &TeamDatabase::entries);
    visit("results", &TeamDatabase::results);
    visit("attendanceSessions", &TeamDatabase::attendanceSessions);
    visit("practiceEntries", &TeamDatabase::practiceEntries);
}

inline std::vector<std::string_view> largeListKeys()
{
    std::vector<std::string_view> keys;
    forEachLargeList([&](const char* key, auto) { keys.emplace_back(key); });
    return keys;
}

// ----- finding the elements of the large lists -----------------------------------------------------

// Objects nested deeper than this inside one element send the document to the
// one-thread reader, whose parser counts depth from the document's root.
constexpr int maxElementDepth = 200;

// The smallest chunk worth a task of its own.
constexpr qsizetype minChunkBytes = 64 * 1024;

struct ByteRange {
    qsizetype begin = 0;
    qsizetype end = 0; // one past the last byte
};

// One element of a large list: its bytes, and the members its objects give
// at every depth (the colons outside its texts), so that a name given twice
// shows once the element is parsed without a second pass over its bytes.
struct Element : ByteRange {
    qint64 members = 0;
};

struct SplitList {
    size_t list = 0;     // position in largeListKeys()
    ByteRange array;     // from "[" to past "]"
};

// Consecutive elements of one large list, read together by one thread.
using ChunkFound = std::function<void(size_t list, std::vector<Element> elements)>;

// One pass over the bytes that finds the root's members and the elements of
// the large lists. Checks the framing it skips (the root's names, colons and
// commas, the lists' commas) strictly enough that a document it accepts is
// valid JSON once the rest and each element parse; none for anything else.
// The elements are handed on in chunks of about `chunkBytes` as they are
// found, so that they are read while the scan goes on.
class LayoutScanner {
public:
    LayoutScanner(const QByteArray& bytes, qsizetype chunkBytes, ChunkFound chunkFound)
        : m_base(bytes.constData()), m_p(m_base), m_end(m_base + bytes.size()), m_chunkBytes(chunkBytes),
          m_workers(qsizetype(workers())), m_chunkFound(std::move(chunkFound))
    {
    }

    std::optional<std::vector<SplitList>> scan()
    {
        static const std::vector<std::string_view> keys = largeListKeys();
        std::vector<SplitList> lists;
        std::vector<std::string_view> seen;
        skipSpace();
        if (!at('{'))
            return std::nullopt;
        ++m_p;
        skipSpace();
        if (at('}')) {
            ++m_p;
        } else {
            for (;;) {
                if (!at('"'))
                    return std::nullopt;
                const char* nameBegin = m_p + 1;
                if (!skipString())
                    return std::nullopt;
                const std::string_view name(nameBegin, size_t(m_p - 1 - nameBegin));
                // An escaped name could spell a key another way; a repeated one
                // needs the reader's rules for which value wins.
                if (name.find('\\') != std::string_view::npos
                    || std::find(seen.begin(), seen.end(), name) != seen.end())
                    return std::nullopt;
                seen.push_back(name);
                skipSpace();
                if (!at(':'))
                    return std::nullopt;
                ++m_p;
                skipSpace();
                const auto key = std::find(keys.begin(), keys.end(), name);
                if (key != keys.end() && at('[')) {
                    SplitList list;
                    list.list = size_t(key - keys.begin());
                    if (!scanList(list))
                        return std::nullopt;
                    lists.push_back(std::move(list));
                } else if (!skipValue()) {
                    return std::nullopt;
                }
                skipSpace();
                if (at(',')) {
                    ++m_p;
                    skipSpace();
                    continue;
                }
                if (!at('}'))
                    return std::nullopt;
                ++m_p;
                break;
            }
        }
        skipSpace();
        if (m_p != m_end)
            return std::nullopt;
        return lists;
    }

private:
    bool at(char c) const { return m_p < m_end && *m_p == c; }

    // Over the last part of the document the chunks get smaller, so that
    // the threads reading the last of them finish close together instead of
    // all waiting on the one that took a whole chunk last.
    qsizetype chunkLimit() const
    {
        const qsizetype finishing = (m_end - m_p) / (2 * m_workers);
        return std::clamp(finishing, std::min(minChunkBytes, m_chunkBytes), m_chunkBytes);
    }

    void skipSpace()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    // From an opening quote to past the closing one. Texts are most of a
    // document's bytes, so they are searched eight bytes at a time for the
    // next quote or backslash.
    bool skipString()
    {
        const char* p = m_p + 1;
        for (;;) {
            while (m_end - p >= 8) {
                std::uint64_t word;
                std::memcpy(&word, p, 8);
                const std::uint64_t found = bytesEqualTo(word, '"') | bytesEqualTo(word, '\\');
                if (found) {
                    p += std::countr_zero(found) / 8; // the first such byte: the lowest in memory order
                    break;
                }
                p += 8;
            }
            while (p < m_end && *p != '"' && *p != '\\')
                ++p;
            if (p >= m_end)
                return false;
            if (*p == '"') {
                m_p = p + 1;
                return true;
            }
            if (m_end - p < 2)
                return false;
            p += 2; // a backslash and the character it escapes
        }
    }

    // The high bit of each byte of `word` that equals `c` (and possibly of
    // higher bytes after one that does: only the lowest is used).
    static std::uint64_t bytesEqualTo(std::uint64_t word, char c)
    {
        static_assert(std::endian::native == std::endian::little, "the first byte in memory is the lowest");
        constexpr std::uint64_t ones = 0x0101010101010101ULL;
        constexpr std::uint64_t highs = 0x8080808080808080ULL;
        const std::uint64_t x = word ^ (ones * std::uint8_t(c));
        return (x - ones) & ~x & highs;
    }

    // From "{" or "[" to past the bracket that closes it. The brackets are
    // only counted: the parser checks later that they match. The colons
    // outside texts are counted into `members`.
    bool skipContainer(qint64* members = nullptr)
    {
        qint64 colons = 0;
        int depth = 0;
        while (m_p < m_end) {
            switch (*m_p) {
            case '{':
            case '[':
                if (++depth > maxElementDepth)
                    return false;
                ++m_p;
                break;
            case '}':
            case ']':
                ++m_p;
                if (--depth == 0) {
                    if (members)
                        *members = colons;
                    return true;
                }
                break;
            case '"':
                if (!skipString())
                    return false;
                break;
            case ':':
                ++colons;
                ++m_p;
                break;
            default:
                ++m_p;
            }
        }
        return false;
    }

    bool skipValue()
    {
        if (m_p >= m_end)
            return false;
        if (*m_p == '{' || *m_p == '[')
            return skipContainer();
        if (*m_p == '"')
            return skipString();
        const char* start = m_p;
        while (m_p < m_end && *m_p != ',' && *m_p != '}' && *m_p != ']' && *m_p != ' ' && *m_p != '\n'
               && *m_p != '\r' && *m_p != '\t')
            ++m_p;
        return m_p != start;
    }

    bool scanList(SplitList& list)
    {
        list.array.begin = m_p - m_base;
        std::vector<Element> chunk;
        qsizetype chunkSize = 0;
        ++m_p;
        skipSpace();
        if (at(']')) {
            ++m_p;
        } else {
            for (;;) {
                if (!at('{'))
                    return false;
                const char* begin = m_p;
                qint64 members = 0;
                if (!skipContainer(&members))
                    return false;
                Element element;
                element.begin = begin - m_base;
                element.end = m_p - m_base;
                element.members = members;
                chunk.push_back(element);
                chunkSize += element.end - element.begin;
                if (chunkSize >= chunkLimit()) {
                    m_chunkFound(list.list, std::exchange(chunk, {}));
                    chunkSize = 0;
                }
                skipSpace();
                if (at(',')) {
                    ++m_p;
                    skipSpace();
                    continue;
                }
                if (!at(']'))
                    return false;
                ++m_p;
                break;
            }
        }
        list.array.end = m_p - m_base;
        if (!chunk.empty())
            m_chunkFound(list.list, std::move(chunk));
        return true;
    }

    const char* m_base;
    const char* m_p;
    const char* m_end;
    qsizetype m_chunkBytes;
    qsizetype m_workers; // asked once: the count costs a system call, and chunkLimit() runs per element
    ChunkFound m_chunkFound;
};

} // namespace qvl::document_layout
