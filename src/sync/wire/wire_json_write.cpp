#include "sync/wire/wire_json.h"

#include "sync/wire/wire_number_text.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace qvl {

namespace wire_json_write {
namespace {

// ---------------------------------------------------------------------------
// Writer

void appendEscapedAscii(std::string& out, char16_t c)
{
    static constexpr char hex[] = "0123456789abcdef";
    switch (c) {
    case '"': out.append("\\\"", 2); return;
    case '\\': out.append("\\\\", 2); return;
    // Written escaped as the platform's JSON writer does by default.
    case '/': out.append("\\/", 2); return;
    case '\b': out.append("\\b", 2); return;
    case '\f': out.append("\\f", 2); return;
    case '\n': out.append("\\n", 2); return;
    case '\r': out.append("\\r", 2); return;
    case '\t': out.append("\\t", 2); return;
    default:
        break;
    }
    if (c < 0x20) {
        const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
        out.append(escape, sizeof escape);
        return;
    }
    out.push_back(char(c));
}

// UTF-8 straight from the UTF-16 units, without a temporary buffer per text.
// A lone surrogate (which the reader never produces) becomes U+FFFD, as
// QString::toUtf8 would make it. Its run of plain ASCII is most of writing
// a payload: the function starts on a cache line of its own, so that where
// the linker happens to place it does not move the speed of every write by
// several percent from one build to the next.
__attribute__((aligned(64))) void appendString(std::string& out, QStringView text)
{
    out.push_back('"');
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* end = p + text.size();
    while (p != end) {
        // Plain ASCII, nearly all of a payload, goes a run at a time rather
        // than a byte per call.
        const char16_t* run = p;
        while (p != end && *p >= 0x20 && *p < 0x80 && *p != '"' && *p != '\\' && *p != '/')
            ++p;
        if (p != run) {
            const size_t at = out.size();
            out.resize(at + size_t(p - run));
            char* to = out.data() + at;
            for (const char16_t* from = run; from != p; ++from)
                *to++ = char(*from);
            if (p == end)
                break;
        }
        const char16_t c = *p++;
        char32_t code = c;
        if (c < 0x80) {
            appendEscapedAscii(out, c);
            continue;
        }
        if (QChar::isHighSurrogate(c) && p != end && QChar::isLowSurrogate(*p))
            code = QChar::surrogateToUcs4(c, *p++);
        else if (QChar::isSurrogate(c))
            code = 0xFFFD;
        char bytes[4];
        int length = 0;
        if (code < 0x800) {
            bytes[0] = char(0xC0 | (code >> 6));
            bytes[1] = char(0x80 | (code & 0x3F));
            length = 2;
        } else if (code < 0x10000) {
            bytes[0] = char(0xE0 | (code >> 12));
            bytes[1] = char(0x80 | ((code >> 6) & 0x3F));
            bytes[2] = char(0x80 | (code & 0x3F));
            length = 3;
        } else {
            bytes[0] = char(0xF0 | (code >> 18));
            bytes[1] = char(0x80 | ((code >> 12) & 0x3F));
            bytes[2] = char(0x80 | ((code >> 6) & 0x3F));
            bytes[3] = char(0x80 | (code & 0x3F));
            length = 4;
        }
        out.append(bytes, length);
    }
    out.push_back('"');
}

void appendValue(std::string& out, const WireJSON& value)
{
    switch (value.kind()) {
    case WireJSON::Kind::boolean:
        out.append(*value.ifBool() ? "true" : "false");
        return;
    case WireJSON::Kind::number:
        wire_number::appendNumber(out, *value.ifNumber());
        return;
    case WireJSON::Kind::string:
        appendString(out, *value.ifString());
        return;
    case WireJSON::Kind::array: {
        out.push_back('[');
        bool first = true;
        for (const WireJSON& element : *value.ifArray()) {
            if (!first)
                out.push_back(',');
            first = false;
            appendValue(out, element);
        }
        out.push_back(']');
        return;
    }
    case WireJSON::Kind::object: {
        // The map's order is code-point order, which is the byte order of
        // the names' UTF-8.
        out.push_back('{');
        bool first = true;
        for (const auto& [name, member] : *value.ifObject()) {
            if (!first)
                out.push_back(',');
            first = false;
            appendString(out, name);
            out.push_back(':');
            appendValue(out, member);
        }
        out.push_back('}');
        return;
    }
    case WireJSON::Kind::null:
        out.append("null");
        return;
    }
}

} // namespace
} // namespace wire_json_write

QByteArray WireJSON::write() const
{
    // A std::string grows with inline appends, cheaper per byte than
    // QByteArray's; one copy at the end.
    std::string out;
    wire_json_write::appendValue(out, *this);
    return QByteArray(out.data(), qsizetype(out.size()));
}

namespace wire_json_write {
namespace {

// Each thread's writer buffers, lent to one writer at a time.
thread_local WireJSONWriter::Buffers threadBuffers;

// A buffer grown past this by an unusually large value is let go rather
// than kept for the thread's life.
constexpr size_t keptBufferBytes = 256 * 1024;

WireJSONWriter::Buffers* borrowThreadBuffers()
{
    WireJSONWriter::Buffers& mine = threadBuffers;
    if (mine.lent)
        return nullptr;
    mine.lent = true;
    return &mine;
}

} // namespace
} // namespace wire_json_write

WireJSONWriter::WireJSONWriter()
    : m_lender(wire_json_write::borrowThreadBuffers()), m_out(m_lender ? m_lender->out : m_own.out),
      m_levels(m_lender ? m_lender->levels : m_own.levels)
{
}

WireJSONWriter::~WireJSONWriter()
{
    if (!m_lender)
        return;
    // Kept for the thread's next writer, emptied, with its room.
    m_out.clear();
    if (m_out.capacity() > wire_json_write::keptBufferBytes)
        std::string().swap(m_out);
    m_levels.clear();
    m_lender->lent = false;
}

void WireJSONWriter::beforeValue()
{
    if (m_levels.empty()) {
        // One value at the top.
        if (!m_out.empty())
            m_failed = true;
        return;
    }
    Level& level = m_levels.back();
    if (level.object) {
        if (!m_afterName)
            m_failed = true;
        m_afterName = false;
        return;
    }
    if (!level.empty)
        m_out.push_back(',');
    level.empty = false;
}

void WireJSONWriter::beginObject()
{
    beforeValue();
    m_out.push_back('{');
    m_levels.push_back(Level{true, true, QString(), QLatin1StringView(), false});
}

void WireJSONWriter::endObject()
{
    if (m_levels.empty() || !m_levels.back().object || m_afterName) {
        m_failed = true;
        return;
    }
    m_levels.pop_back();
    m_out.push_back('}');
}

void WireJSONWriter::beginArray()
{
    beforeValue();
    m_out.push_back('[');
    m_levels.push_back(Level{false, true, QString(), QLatin1StringView(), false});
}

void WireJSONWriter::endArray()
{
    if (m_levels.empty() || m_levels.back().object) {
        m_failed = true;
        return;
    }
    m_levels.pop_back();
    m_out.push_back(']');
}

namespace wire_json_write {
namespace {

// WireKeyLess between a text and a Latin-1 one: Latin-1 units are code
// points below U+0100, which every surrogate sorts after.
bool lessThanLatin1(QStringView a, QLatin1StringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = char16_t(uchar(b[i].toLatin1()));
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

bool latin1LessThan(QLatin1StringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = char16_t(uchar(a[i].toLatin1()));
        const char16_t y = b[i].unicode();
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

// Written as it stands: ASCII that needs no escape.
bool plainAscii(QLatin1StringView text)
{
    for (const char c : text) {
        const auto u = uchar(c);
        if (u < 0x20 || u >= 0x80 || c == '"' || c == '\\' || c == '/')
            return false;
    }
    return true;
}

} // namespace
} // namespace wire_json_write

void WireJSONWriter::name(const QString& member)
{
    if (m_levels.empty() || !m_levels.back().object || m_afterName) {
        m_failed = true;
        return;
    }
    Level& level = m_levels.back();
    if (!level.empty) {
        // A tree's members are unique and sorted: these bytes are its only
        // when each name comes after the last.
        const bool after = level.lastIsLatin1 ? wire_json_write::latin1LessThan(level.lastLatin1, member)
                                              : WireKeyLess()(level.lastName, member);
        if (!after)
            m_failed = true;
        m_out.push_back(',');
    }
    level.empty = false;
    level.lastName = member;
    level.lastIsLatin1 = false;
    wire_json_write::appendString(m_out, member);
    m_out.push_back(':');
    m_afterName = true;
}

void WireJSONWriter::name(QLatin1StringView member)
{
    using namespace wire_json_write;
    if (m_levels.empty() || !m_levels.back().object || m_afterName) {
        m_failed = true;
        return;
    }
    Level& level = m_levels.back();
    if (!level.empty) {
        const bool after = level.lastIsLatin1
            ? std::lexicographical_compare(level.lastLatin1.begin(), level.lastLatin1.end(), member.begin(),
                                           member.end(), [](char x, char y) { return uchar(x) < uchar(y); })
            : lessThanLatin1(level.lastName, member);
        if (!after)
            m_failed = true;
    }
    const bool comma = !level.empty;
    level.empty = false;
    level.lastLatin1 = member;
    level.lastIsLatin1 = true;
    m_afterName = true;
    if (plainAscii(member)) {
        // The comma, the quoted name and the colon in one step: these are
        // most of a record's separate appends.
        const size_t length = size_t(member.size());
        const size_t at = m_out.size();
        m_out.resize(at + length + 3 + (comma ? 1 : 0));
        char* to = m_out.data() + at;
        if (comma)
            *to++ = ',';
        *to++ = '"';
        std::memcpy(to, member.data(), length);
        to += length;
        *to++ = '"';
        *to = ':';
        return;
    }
    if (comma)
        m_out.push_back(',');
    appendString(m_out, QString(member));
    m_out.push_back(':');
}

void WireJSONWriter::null()
{
    beforeValue();
    m_out.append("null", 4);
}

void WireJSONWriter::boolean(bool value)
{
    beforeValue();
    if (value)
        m_out.append("true", 4);
    else
        m_out.append("false", 5);
}

void WireJSONWriter::number(double value)
{
    beforeValue();
    if (!std::isfinite(value))
        m_failed = true;
    wire_number::appendNumber(m_out, value);
}

void WireJSONWriter::string(QStringView text)
{
    beforeValue();
    wire_json_write::appendString(m_out, text);
}

void WireJSONWriter::uuid(const QUuid& id)
{
    beforeValue();
    static constexpr char digits[] = "0123456789ABCDEF";
    const uchar bytes[16] = {uchar(id.data1 >> 24), uchar(id.data1 >> 16), uchar(id.data1 >> 8), uchar(id.data1),
                             uchar(id.data2 >> 8),  uchar(id.data2),       uchar(id.data3 >> 8), uchar(id.data3),
                             id.data4[0],           id.data4[1],           id.data4[2],          id.data4[3],
                             id.data4[4],           id.data4[5],           id.data4[6],          id.data4[7]};
    char text[38];
    int at = 0;
    text[at++] = '"';
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text[at++] = '-';
        text[at++] = digits[bytes[i] >> 4];
        text[at++] = digits[bytes[i] & 0x0F];
    }
    text[at++] = '"';
    m_out.append(text, size_t(at));
}

std::optional<QByteArray> WireJSONWriter::take()
{
    if (m_failed || !m_levels.empty() || m_afterName || m_out.empty())
        return std::nullopt;
    QByteArray bytes(m_out.data(), qsizetype(m_out.size()));
    m_out.clear();
    return bytes;
}

} // namespace qvl
