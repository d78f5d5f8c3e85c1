#include "sync/wire/wire_json.h"
#include "platform/hex_digit.h"

#include "model/text_fields.h"
#include "sync/wire/wire_number_text.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace qvl {

namespace {

// UTF-16 code units mapped so that their order is the order of the code
// points they encode: surrogates (characters beyond U+FFFF) move above
// U+E000-U+FFFF.
inline char32_t codePointOrderUnit(char16_t unit)
{
    if (unit >= 0xD800) {
        if (unit >= 0xE000)
            return char32_t(unit) - 0x800;
        return char32_t(unit) + 0x2000;
    }
    return unit;
}

// Texts made only of characters below U+0300 are in composed form already
// and cannot compose with anything: they need no normalisation.
bool needsNormalization(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x300)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Reader

class Reader {
public:
    // `arraySizes`: each array's element count, in the order they open, so
    // that each is made at its size (a layout's).
    Reader(QByteArrayView bytes, qint64 maxValues, const std::vector<quint32>* arraySizes = nullptr)
        : m_p(bytes.data()), m_end(bytes.data() + bytes.size()), m_valuesLeft(maxValues), m_arraySizes(arraySizes)
    {
    }

    WireJSON document()
    {
        skipSpace();
        WireJSON value = readValue(0);
        skipSpace();
        if (m_p != m_end)
            fail("text after the JSON value");
        return value;
    }

private:
    [[noreturn]] void fail(const char* reason) const
    {
        throw JsonReadError(QString::fromLatin1(reason));
    }

    void skipSpace()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }

    bool consumeLiteral(std::string_view word)
    {
        if (size_t(m_end - m_p) < word.size() || std::string_view(m_p, word.size()) != word)
            return false;
        m_p += word.size();
        return true;
    }

    WireJSON readValue(int depth)
    {
        if (m_p == m_end)
            fail("the JSON text ends early");
        // Counted before the value is built: a payload of millions of tiny
        // values is refused at its budget, not after it was all held.
        if (--m_valuesLeft < 0)
            throw JsonReadError(QString::fromLatin1(WireJSON::tooManyValuesReason));
        switch (*m_p) {
        case '{':
            return readObject(depth + 1);
        case '[':
            return readArray(depth + 1);
        case '"':
            return WireJSON(readString());
        case 't':
            if (consumeLiteral("true"))
                return WireJSON(true);
            break;
        case 'f':
            if (consumeLiteral("false"))
                return WireJSON(false);
            break;
        case 'n':
            if (consumeLiteral("null"))
                return WireJSON();
            break;
        default:
            if (*m_p == '-' || (*m_p >= '0' && *m_p <= '9'))
                return WireJSON(readNumber());
            break;
        }
        fail("the text is not JSON");
    }

    WireJSON readObject(int depth)
    {
        if (depth > WireJSON::maxNestingDepth)
            fail("the JSON is nested too deeply");
        ++m_p; // '{'
        WireJSON::Object members;
        skipSpace();
        if (m_p != m_end && *m_p == '}') {
            ++m_p;
            return WireJSON(std::move(members));
        }
        for (;;) {
            skipSpace();
            if (m_p == m_end || *m_p != '"')
                fail("expected a member name");
            QString name = readString();
            skipSpace();
            if (m_p == m_end || *m_p != ':')
                fail("expected \":\" after a member name");
            ++m_p;
            skipSpace();
            // A member named twice keeps its last value. Payloads come sorted
            // as a rule, so the end is the likely place.
            members.insert_or_assign(members.end(), std::move(name), readValue(depth));
            skipSpace();
            if (m_p == m_end)
                fail("the JSON text ends early");
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p == '}') {
                ++m_p;
                return WireJSON(std::move(members));
            }
            fail("expected \",\" or \"}\" in an object");
        }
    }

    WireJSON readArray(int depth)
    {
        if (depth > WireJSON::maxNestingDepth)
            fail("the JSON is nested too deeply");
        ++m_p; // '['
        WireJSON::Array elements;
        if (m_arraySizes && m_nextArray < m_arraySizes->size())
            elements.reserve(size_t(std::min<qint64>((*m_arraySizes)[m_nextArray], std::max<qint64>(m_valuesLeft, 0))));
        ++m_nextArray;
        skipSpace();
        if (m_p != m_end && *m_p == ']') {
            ++m_p;
            return WireJSON(std::move(elements));
        }
        for (;;) {
            skipSpace();
            elements.push_back(readValue(depth));
            skipSpace();
            if (m_p == m_end)
                fail("the JSON text ends early");
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p == ']') {
                ++m_p;
                return WireJSON(std::move(elements));
            }
            fail("expected \",\" or \"]\" in an array");
        }
    }

    double readNumber()
    {
        const char* start = m_p;
        if (*m_p == '-')
            ++m_p;
        if (m_p == m_end)
            fail("the JSON text ends early");
        if (*m_p == '0') {
            ++m_p;
        } else if (*m_p >= '1' && *m_p <= '9') {
            while (m_p != m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
        } else {
            fail("the text is not JSON");
        }
        if (m_p != m_end && *m_p == '.') {
            ++m_p;
            if (m_p == m_end || !(*m_p >= '0' && *m_p <= '9'))
                fail("a number lacks the digits of its fraction");
            while (m_p != m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p != m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (m_p == m_end || !(*m_p >= '0' && *m_p <= '9'))
                fail("a number lacks the digits of its exponent");
            while (m_p != m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
        }
        const auto value = wire_number::readDecimal(std::string_view(start, size_t(m_p - start)));
        if (!value)
            fail("the text is not JSON");
        if (!std::isfinite(*value))
            throw JsonReadError(QStringLiteral("Unsupported JSON value"));
        return *value;
    }


    char16_t readHex4()
    {
        if (m_end - m_p < 4)
            fail("the JSON text ends early");
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexDigitValue(m_p[i]);
            if (digit < 0)
                fail("an invalid \\u escape");
            value = value * 16 + digit;
        }
        m_p += 4;
        return char16_t(value);
    }

    // One UTF-8 sequence, strictly: no overlong forms, no surrogates, nothing
    // beyond U+10FFFF. Returns its length.
    int validUtf8Length(const char* p) const
    {
        const auto byte = [&](ptrdiff_t i) { return static_cast<unsigned char>(p[i]); };
        const ptrdiff_t available = m_end - p;
        const unsigned char b0 = byte(0);
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            length = 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            length = 3;
            if (b0 == 0xE0)
                low = 0xA0;
            else if (b0 == 0xED)
                high = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            length = 4;
            if (b0 == 0xF0)
                low = 0x90;
            else if (b0 == 0xF4)
                high = 0x8F;
        } else {
            fail("the text is not valid UTF-8");
        }
        if (available < length)
            fail("the text is not valid UTF-8");
        if (byte(1) < low || byte(1) > high)
            fail("the text is not valid UTF-8");
        for (int i = 2; i < length; ++i) {
            if (byte(i) < 0x80 || byte(i) > 0xBF)
                fail("the text is not valid UTF-8");
        }
        return length;
    }

    QString readString()
    {
        ++m_p; // '"'
        QString out;
        bool first = true;
        for (;;) {
            // A run of characters that need no escape, copied at once.
            const char* run = m_p;
            while (m_p != m_end) {
                const auto c = static_cast<unsigned char>(*m_p);
                if (c == '"' || c == '\\' || c < 0x20)
                    break;
                if (c < 0x80)
                    ++m_p;
                else
                    m_p += validUtf8Length(m_p);
            }
            if (m_p == m_end)
                fail("a text does not end");
            // Most texts have no escape: made in one step.
            if (first && *m_p == '"') {
                ++m_p;
                return QString::fromUtf8(run, m_p - 1 - run);
            }
            // A text with escapes is made at the size of its raw bytes (never
            // fewer than its units), so that it never grows as it is built.
            if (first)
                out.reserve(rawTextBytes(run));
            first = false;
            if (m_p != run)
                out.append(QString::fromUtf8(run, m_p - run));
            const char c = *m_p++;
            if (c == '"')
                return out;
            if (c != '\\')
                fail("a control character inside a text");
            if (m_p == m_end)
                fail("the JSON text ends early");
            const char escape = *m_p++;
            switch (escape) {
            case '"': out.append(QLatin1Char('"')); break;
            case '\\': out.append(QLatin1Char('\\')); break;
            case '/': out.append(QLatin1Char('/')); break;
            case 'b': out.append(QLatin1Char('\b')); break;
            case 'f': out.append(QLatin1Char('\f')); break;
            case 'n': out.append(QLatin1Char('\n')); break;
            case 'r': out.append(QLatin1Char('\r')); break;
            case 't': out.append(QLatin1Char('\t')); break;
            case 'u': {
                const char16_t unit = readHex4();
                if (QChar::isLowSurrogate(unit))
                    fail("an unpaired surrogate escape");
                if (QChar::isHighSurrogate(unit)) {
                    // Only a pair makes a character; a lone half could not be
                    // written back as UTF-8.
                    if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                        fail("an unpaired surrogate escape");
                    m_p += 2;
                    const char16_t second = readHex4();
                    if (!QChar::isLowSurrogate(second))
                        fail("an unpaired surrogate escape");
                    out.append(QChar(unit));
                    out.append(QChar(second));
                } else {
                    out.append(QChar(unit));
                }
                break;
            }
            default:
                fail("an invalid escape in a text");
            }
        }
    }

    // The bytes from `from` to the text's closing quote (or the end).
    qsizetype rawTextBytes(const char* from) const
    {
        const char* p = from;
        while (p < m_end && *p != '"')
            p += *p == '\\' ? 2 : 1;
        return std::min<qsizetype>(p - from, m_end - from);
    }

    const char* m_p;
    const char* m_end;
    qint64 m_valuesLeft;
    const std::vector<quint32>* m_arraySizes;
    size_t m_nextArray = 0;
};

// What the allocator hands out for a request of `bytes`: the request and
// its header, in steps of 16, never less than 32.
constexpr qint64 allocatorBlock(qint64 bytes)
{
    return bytes <= 0 ? 0 : std::max<qint64>(32, (bytes + 8 + 15) / 16 * 16);
}

// A text of `units` UTF-16 units at most: its header, the units and the
// closing zero. The empty text is shared and takes nothing.
constexpr qint64 textBlock(qint64 units)
{
    return units <= 0 ? 0 : allocatorBlock(16 + 2 * (units + 1));
}

// A member's node: its links and colour, the name and the value.
constexpr qint64 memberNodeBlock = allocatorBlock(32 + qint64(sizeof(std::pair<const QString, WireJSON>)));

constexpr qint64 arrayBlock(qint64 elements)
{
    return allocatorBlock(elements * qint64(sizeof(WireJSON)));
}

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
// QString::toUtf8 would make it.
void appendString(std::string& out, QStringView text)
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

size_t mix(size_t h, size_t v) noexcept
{
    // boost::hash_combine's mixing, widened.
    return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

} // namespace

bool WireKeyLess::operator()(QStringView a, QStringView b) const noexcept
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y)
            return codePointOrderUnit(x) < codePointOrderUnit(y);
    }
    return a.size() < b.size();
}

bool wireTextsEqual(QStringView a, QStringView b)
{
    if (a == b)
        return true;
    if (!needsNormalization(a) && !needsNormalization(b))
        return false;
    return a.toString().normalized(QString::NormalizationForm_C) == b.toString().normalized(QString::NormalizationForm_C);
}

WireJSON WireJSON::read(QByteArrayView utf8, qint64 maxValues)
{
    return Reader(utf8, maxValues).document();
}

WireJSON WireJSON::read(QByteArrayView utf8, const Layout& layout, qint64 maxValues)
{
    return Reader(utf8, maxValues, &layout.arraySizes).document();
}

WireJSON::Layout WireJSON::layout(QByteArrayView utf8, qint64 maxValues)
{
    // Texts are passed over as the reader reads them (an escape takes the
    // byte after it); a text's units are never more than its raw bytes.
    struct Open {
        bool object = false;
        bool expectsName = false;
        size_t array = 0; // its place among the arrays
    };
    Layout out;
    std::vector<Open> open;
    const auto closeArray = [&out](const Open& array) {
        out.treeBytes += arrayBlock(out.arraySizes[array.array]);
    };
    const auto value = [&out, &open] {
        ++out.values;
        if (!open.empty() && !open.back().object && out.arraySizes[open.back().array] < 0xFFFFFFFFu)
            ++out.arraySizes[open.back().array];
    };
    const char* p = utf8.data();
    const char* const end = p + utf8.size();
    while (p < end && out.values <= maxValues) {
        const char c = *p;
        if (c == '"') {
            const char* start = ++p;
            while (p < end && *p != '"')
                p += *p == '\\' ? 2 : 1;
            const qint64 bytes = std::min<qint64>(p - start, end - start);
            if (p < end)
                ++p;
            if (!open.empty() && open.back().expectsName) {
                open.back().expectsName = false;
                out.treeBytes += memberNodeBlock;
            } else {
                value();
            }
            out.treeBytes += textBlock(bytes);
        } else if (c == '[' || c == '{') {
            value();
            // The reader refuses deeper nesting where it meets it; what it
            // built by then is counted.
            if (open.size() >= size_t(maxNestingDepth))
                break;
            Open level;
            level.object = c == '{';
            level.expectsName = level.object;
            if (!level.object) {
                level.array = out.arraySizes.size();
                out.arraySizes.push_back(0);
            }
            open.push_back(level);
            ++p;
        } else if (c == ']' || c == '}') {
            if (!open.empty()) {
                if (!open.back().object)
                    closeArray(open.back());
                open.pop_back();
            }
            ++p;
        } else if (c == ',') {
            if (!open.empty() && open.back().object)
                open.back().expectsName = true;
            ++p;
        } else if (c == '-' || (c >= '0' && c <= '9') || c == 't' || c == 'f' || c == 'n') {
            value();
            ++p;
            while (p < end && ((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'z') || *p == '.' || *p == '+'
                               || *p == '-' || *p == 'E'))
                ++p;
        } else {
            ++p;
        }
    }
    // Arrays left open (a text cut short, or one the pass stopped in) are
    // made with what they were found to hold.
    for (const Open& level : open) {
        if (!level.object)
            closeArray(level);
    }
    // The top value as the caller holds it, and the list of sizes itself.
    out.treeBytes += allocatorBlock(16 + qint64(sizeof(WireJSON)))
        + allocatorBlock(qint64(out.arraySizes.capacity() * sizeof(quint32)));
    return out;
}

qint64 WireJSON::heldBytes(const WireJSON& value)
{
    if (const QString* text = value.ifString())
        return textBlock(text->capacity());
    if (const Array* array = value.ifArray()) {
        qint64 total = arrayBlock(qint64(array->capacity()));
        for (const WireJSON& element : *array)
            total += heldBytes(element);
        return total;
    }
    if (const Object* object = value.ifObject()) {
        qint64 total = 0;
        for (const auto& [name, member] : *object)
            total += memberNodeBlock + textBlock(name.capacity()) + heldBytes(member);
        return total;
    }
    return 0;
}

std::optional<WireJSON> WireJSON::tryRead(QByteArrayView utf8, qint64 maxValues) noexcept
{
    try {
        return read(utf8, maxValues);
    } catch (...) {
        return std::nullopt;
    }
}

qint64 WireJSON::valueBudget(qint64 compressedBytes)
{
    // Real items compress by a small factor: many values per compressed byte
    // means a payload made to blow up, like megabytes of "[0,0,…]".
    constexpr qint64 perCompressedByte = 32;
    constexpr qint64 smallest = 100'000;
    return std::clamp(std::max<qint64>(compressedBytes, 0) * perCompressedByte, smallest, maxValuesPerPayload);
}

QByteArray WireJSON::write() const
{
    // A std::string grows with inline appends, cheaper per byte than
    // QByteArray's; one copy at the end.
    std::string out;
    appendValue(out, *this);
    return QByteArray(out.data(), qsizetype(out.size()));
}

namespace wire_json {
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
} // namespace wire_json

WireJSONWriter::WireJSONWriter()
    : m_lender(wire_json::borrowThreadBuffers()), m_out(m_lender ? m_lender->out : m_own.out),
      m_levels(m_lender ? m_lender->levels : m_own.levels)
{
}

WireJSONWriter::~WireJSONWriter()
{
    if (!m_lender)
        return;
    // Kept for the thread's next writer, emptied, with its room.
    m_out.clear();
    if (m_out.capacity() > wire_json::keptBufferBytes)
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
    m_levels.push_back(Level{true, true, QString()});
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
    m_levels.push_back(Level{false, true, QString()});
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
        if (!WireKeyLess()(level.lastName, member))
            m_failed = true;
        m_out.push_back(',');
    }
    level.empty = false;
    level.lastName = member;
    appendString(m_out, member);
    m_out.push_back(':');
    m_afterName = true;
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
    appendString(m_out, text);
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

WireJSON WireJSON::fromJsonValue(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return WireJSON(value.toBool());
    case QJsonValue::Double:
        return WireJSON(value.toDouble());
    case QJsonValue::String:
        return WireJSON(value.toString());
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        Array elements;
        for (const QJsonValue& element : array)
            elements.push_back(fromJsonValue(element));
        return WireJSON(std::move(elements));
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        Object members;
        for (auto it = object.begin(); it != object.end(); ++it)
            members.insert_or_assign(it.key(), fromJsonValue(it.value()));
        return WireJSON(std::move(members));
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return WireJSON();
}

QJsonValue WireJSON::toJsonValue() const
{
    switch (kind()) {
    case Kind::boolean:
        return QJsonValue(*ifBool());
    case Kind::number:
        return QJsonValue(*ifNumber());
    case Kind::string:
        return QJsonValue(*ifString());
    case Kind::array: {
        QJsonArray array;
        for (const WireJSON& element : *ifArray())
            array.append(element.toJsonValue());
        return array;
    }
    case Kind::object: {
        QJsonObject object;
        for (const auto& [name, member] : *ifObject())
            object.insert(name, member.toJsonValue());
        return object;
    }
    case Kind::null:
        break;
    }
    return QJsonValue(QJsonValue::Null);
}

const WireJSON* WireJSON::valueForKey(QStringView key) const
{
    const Object* object = ifObject();
    if (!object)
        return nullptr;
    const auto it = object->find(key);
    return it == object->end() ? nullptr : &it->second;
}

std::optional<QString> WireJSON::stringForKey(QStringView key) const
{
    const WireJSON* member = valueForKey(key);
    if (!member || !member->ifString())
        return std::nullopt;
    return *member->ifString();
}

std::optional<double> WireJSON::doubleForKey(QStringView key) const
{
    const WireJSON* member = valueForKey(key);
    return member ? member->doubleValue() : std::nullopt;
}

std::optional<bool> WireJSON::boolForKey(QStringView key) const
{
    const WireJSON* member = valueForKey(key);
    return member ? member->boolValue() : std::nullopt;
}

std::optional<bool> WireJSON::boolValue() const
{
    if (const bool* b = ifBool())
        return *b;
    if (const double* n = ifNumber())
        return !(*n == 0); // NaN compares unequal to zero: true
    return std::nullopt;
}

std::optional<QUuid> WireJSON::uuidForKey(QStringView key) const
{
    const WireJSON* member = valueForKey(key);
    return member ? member->uuidValue() : std::nullopt;
}

std::optional<QUuid> WireJSON::uuidValue() const
{
    const QString* text = ifString();
    if (!text)
        return std::nullopt;
    return wireUuid(*text);
}

std::optional<QUuid> wireUuid(QStringView text)
{
    if (text.size() != 36)
        return std::nullopt;
    // The digits read as they are checked, in the order the text shows the
    // bytes: a diff reads the ID of every key it compares, and reading the
    // text again through QUuid cost as much as checking it.
    uchar bytes[16] = {};
    int digit = 0;
    for (qsizetype i = 0; i < 36; ++i) {
        const char16_t c = text[i].unicode();
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return std::nullopt;
            continue;
        }
        uchar value = 0;
        if (c >= u'0' && c <= u'9')
            value = uchar(c - u'0');
        else if (c >= u'a' && c <= u'f')
            value = uchar(c - u'a' + 10);
        else if (c >= u'A' && c <= u'F')
            value = uchar(c - u'A' + 10);
        else
            return std::nullopt;
        bytes[digit / 2] = uchar(bytes[digit / 2] << 4 | value);
        ++digit;
    }
    return QUuid(uint(bytes[0]) << 24 | uint(bytes[1]) << 16 | uint(bytes[2]) << 8 | uint(bytes[3]),
                 ushort(bytes[4] << 8 | bytes[5]), ushort(bytes[6] << 8 | bytes[7]), bytes[8], bytes[9], bytes[10],
                 bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
}

QString wireUuidText(const QUuid& id)
{
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    // The bytes in the order the text shows them.
    const uchar bytes[16] = {uchar(id.data1 >> 24), uchar(id.data1 >> 16), uchar(id.data1 >> 8), uchar(id.data1),
                             uchar(id.data2 >> 8),  uchar(id.data2),       uchar(id.data3 >> 8), uchar(id.data3),
                             id.data4[0],           id.data4[1],           id.data4[2],          id.data4[3],
                             id.data4[4],           id.data4[5],           id.data4[6],          id.data4[7]};
    QString text(36, Qt::Uninitialized);
    QChar* out = text.data();
    qsizetype at = 0;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out[at++] = QLatin1Char('-');
        out[at++] = QChar(digits[bytes[i] >> 4]);
        out[at++] = QChar(digits[bytes[i] & 0x0F]);
    }
    return text;
}

const WireJSON::Array& WireJSON::arrayForKey(QStringView key) const
{
    static const Array empty;
    const WireJSON* member = valueForKey(key);
    if (!member || !member->ifArray())
        return empty;
    return *member->ifArray();
}

std::optional<double> WireJSON::doubleValue() const
{
    if (const double* n = ifNumber())
        return *n;
    if (const QString* s = ifString()) {
        const QStringView text = trimmedSpacesAndTabsView(*s);
        if (text.isEmpty())
            return std::nullopt;
        return wire_number::readCDouble(text);
    }
    return std::nullopt;
}

std::optional<double> WireJSON::finiteDouble() const
{
    const auto value = doubleValue();
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

std::optional<double> WireJSON::finiteDoubleForKey(QStringView key) const
{
    const WireJSON* member = valueForKey(key);
    return member ? member->finiteDouble() : std::nullopt;
}

std::optional<qint64> WireJSON::intValue() const
{
    if (const double* n = ifNumber()) {
        if (!std::isfinite(*n) || std::fabs(*n) >= 1e15)
            return std::nullopt;
        return qint64(std::round(*n)); // halves away from zero
    }
    if (const QString* s = ifString()) {
        QStringView text = trimmedSpacesAndTabsView(*s);
        bool negative = false;
        if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
            negative = text.front() == u'-';
            text = text.sliced(1);
        }
        if (text.isEmpty())
            return std::nullopt;
        // Accumulated as a negative number, whose range is one larger.
        qint64 value = 0;
        for (QChar c : text) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
            const int digit = c.unicode() - u'0';
            if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
                return std::nullopt;
            value = value * 10 - digit;
        }
        if (!negative) {
            if (value == std::numeric_limits<qint64>::min())
                return std::nullopt;
            value = -value;
        }
        return value;
    }
    return std::nullopt;
}

WireJSON WireJSON::numberArray(const std::vector<double>& numbers)
{
    Array elements;
    elements.reserve(numbers.size());
    for (double n : numbers)
        elements.emplace_back(n);
    return WireJSON(std::move(elements));
}

WireJSON WireJSON::stringArray(const QStringList& texts)
{
    Array elements;
    elements.reserve(size_t(texts.size()));
    for (const QString& t : texts)
        elements.emplace_back(t);
    return WireJSON(std::move(elements));
}

bool operator==(const WireJSON& a, const WireJSON& b)
{
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case WireJSON::Kind::boolean:
        return *a.ifBool() == *b.ifBool();
    case WireJSON::Kind::number:
        return *a.ifNumber() == *b.ifNumber();
    case WireJSON::Kind::string:
        return wireTextsEqual(*a.ifString(), *b.ifString());
    case WireJSON::Kind::array:
        return *a.ifArray() == *b.ifArray();
    case WireJSON::Kind::object: {
        const WireJSON::Object& x = *a.ifObject();
        const WireJSON::Object& y = *b.ifObject();
        if (x.size() != y.size())
            return false;
        // Both maps are in the same name order.
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j) {
            if (i->first != j->first || !(i->second == j->second))
                return false;
        }
        return true;
    }
    case WireJSON::Kind::null:
        return true;
    }
    return false;
}

size_t qHash(const WireJSON& value, size_t seed) noexcept
{
    size_t h = mix(seed, size_t(value.kind() == WireJSON::Kind::null ? 0 : int(value.kind()) + 1));
    switch (value.kind()) {
    case WireJSON::Kind::boolean:
        return mix(h, *value.ifBool() ? 1 : 0);
    case WireJSON::Kind::number: {
        const double n = *value.ifNumber();
        return mix(h, size_t(std::bit_cast<std::uint64_t>(n == 0 ? 0.0 : n)));
    }
    case WireJSON::Kind::string: {
        const QString& s = *value.ifString();
        if (!needsNormalization(s))
            return mix(h, qHash(s));
        return mix(h, qHash(s.normalized(QString::NormalizationForm_C)));
    }
    case WireJSON::Kind::array: {
        const WireJSON::Array& elements = *value.ifArray();
        h = mix(h, elements.size());
        for (const WireJSON& element : elements)
            h = mix(h, qHash(element, 0));
        return h;
    }
    case WireJSON::Kind::object: {
        // Summed, so that the order of the members plays no part.
        size_t sum = 0;
        for (const auto& [name, member] : *value.ifObject())
            sum += mix(qHash(name), qHash(member, 0));
        return mix(h, sum);
    }
    case WireJSON::Kind::null:
        return h;
    }
    return h;
}

} // namespace qvl
