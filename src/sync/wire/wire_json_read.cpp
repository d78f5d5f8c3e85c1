#include "sync/wire/wire_json.h"
#include "platform/hex_digit.h"

#include "sync/wire/wire_number_text.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace qvl {

namespace wire_json_read {
namespace {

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

} // namespace
} // namespace wire_json_read

WireJSON WireJSON::read(QByteArrayView utf8, qint64 maxValues)
{
    return wire_json_read::Reader(utf8, maxValues).document();
}

WireJSON WireJSON::read(QByteArrayView utf8, const Layout& layout, qint64 maxValues)
{
    return wire_json_read::Reader(utf8, maxValues, &layout.arraySizes).document();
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
        out.treeBytes += wire_json_read::arrayBlock(out.arraySizes[array.array]);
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
                out.treeBytes += wire_json_read::memberNodeBlock;
            } else {
                value();
            }
            out.treeBytes += wire_json_read::textBlock(bytes);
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
    out.treeBytes += wire_json_read::allocatorBlock(16 + qint64(sizeof(WireJSON)))
        + wire_json_read::allocatorBlock(qint64(out.arraySizes.capacity() * sizeof(quint32)));
    return out;
}

qint64 WireJSON::heldBytes(const WireJSON& value)
{
    if (const QString* text = value.ifString())
        return wire_json_read::textBlock(text->capacity());
    if (const Array* array = value.ifArray()) {
        qint64 total = wire_json_read::arrayBlock(qint64(array->capacity()));
        for (const WireJSON& element : *array)
            total += heldBytes(element);
        return total;
    }
    if (const Object* object = value.ifObject()) {
        qint64 total = 0;
        for (const auto& [name, member] : *object)
            total += wire_json_read::memberNodeBlock + wire_json_read::textBlock(name.capacity()) + heldBytes(member);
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

} // namespace qvl
