#include "model/json_tree.h"
#include "platform/hex_digit.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <bit>
#include <cstring>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace qvl {

namespace json_tree {
namespace {

// Deeper nesting is declined: Qt's parser counts its own limit from the
// document's root, which a record's reader cannot see.
constexpr int maxDepth = 200;

// Integers of more digits may not fit in 64 bits, where Qt reads a double.
constexpr int maxIntegerDigits = 18;

// Four hex digits at `p`; -1 when they are not there.
int hex4(const char* p, const char* end)
{
    if (end - p < 4)
        return -1;
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexDigitValue(p[i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// Names in the order of std::string_view's <, compared in place: names are a
// few bytes long and mostly differ early, where a call to memcmp costs more
// than the comparison.
bool nameLess(std::string_view a, std::string_view b)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        if (a[i] != b[i])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    }
    return a.size() < b.size();
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// The prefix of a NUL-ended key as JsonTree::prefixOf gives it, read up to
// its NUL or its eighth byte; `shorter` tells whether it ends before that.
std::uint64_t literalPrefix(const char* key, bool* shorter)
{
    std::uint64_t prefix = 0;
    for (int i = 0; i < 8; ++i) {
        if (key[i] == '\0') {
            *shorter = true;
            return prefix;
        }
        prefix |= std::uint64_t(static_cast<unsigned char>(key[i])) << (56 - 8 * i);
    }
    *shorter = false;
    return prefix;
}

// Whether the NUL-ended `key` is `name` and nothing more.
bool spells(const char* key, std::string_view name)
{
    size_t i = 0;
    while (i < name.size() && key[i] == name[i])
        ++i;
    return i == name.size() && key[i] == '\0';
}

// The position of the first byte of the eight at `p` that ends a run of
// plain text (a quote, a backslash, a control character or a byte past
// ASCII), 8 when there is none. Bytes above the first such byte may be
// flagged wrongly; the first is exact.
int plainRun(const char* p)
{
    static_assert(std::endian::native == std::endian::little, "the first byte in memory is the lowest");
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    const std::uint64_t quote = word ^ (ones * std::uint8_t('"'));
    const std::uint64_t backslash = word ^ (ones * std::uint8_t('\\'));
    const std::uint64_t stops = (((quote - ones) & ~quote) | ((backslash - ones) & ~backslash)
                                 | ((word - ones * 0x20) & ~word) | word)
        & highs;
    return stops ? std::countr_zero(stops) / 8 : 8;
}

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence of a code point at `p` (which is
// not ASCII), with the code point in `code`; 0 when it is not valid or is a
// code point declined (noncharacters and the byte order mark, which
// decoders treat in ways of their own).
int utf8Sequence(const unsigned char* p, const unsigned char* end, char32_t* code)
{
    const unsigned char c = p[0];
    int length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        value = c & 0x1F;
        least = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        value = c & 0x0F;
        least = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        value = c & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (end - p < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if (!isContinuation(p[i]))
            return 0;
        value = (value << 6) | (p[i] & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    if ((value >= 0xFDD0 && value <= 0xFDEF) || (value & 0xFFFE) == 0xFFFE || value == 0xFEFF)
        return 0;
    *code = value;
    return length;
}

} // namespace
} // namespace json_tree

// ----- reading -------------------------------------------------------------------------------------

bool JsonTree::parse(std::string_view bytes)
{
    m_nodes.clear();
    m_sorted.clear();
    m_pending.clear();
    m_repeatedName = false;
    m_base = bytes.data();
    m_p = m_base;
    m_end = m_base + bytes.size();
    const bool read = bytes.size() < std::numeric_limits<std::uint32_t>::max() / 2 && [&] {
        skipSpace();
        if (m_p >= m_end || *m_p != '{')
            return false;
        if (!parseValue(0))
            return false;
        skipSpace();
        return m_p == m_end;
    }();
    if (!read) {
        m_nodes.clear();
        m_sorted.clear();
        m_repeatedName = false;
    }
    return read;
}

bool JsonTree::parseLiteral(std::string_view word)
{
    if (size_t(m_end - m_p) < word.size() || std::string_view(m_p, word.size()) != word)
        return false;
    m_p += word.size();
    return true;
}

// From the opening quote to past the closing one.
bool JsonTree::parseText(std::uint32_t* begin, std::uint32_t* end, std::uint8_t* flags)
{
    using json_tree::hex4;
    const char* p = m_p + 1;
    *begin = std::uint32_t(p - m_base);
    std::uint8_t found = 0;
    for (;;) {
        // Plain ASCII first: nearly every byte of a document, eight at a time.
        while (m_end - p >= 8) {
            const int run = json_tree::plainRun(p);
            p += run;
            if (run < 8)
                break;
        }
        while (p < m_end) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80)
                break;
            ++p;
        }
        if (p >= m_end)
            return false;
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"')
            break;
        if (c < 0x20)
            return false;
        if (c >= 0x80) {
            char32_t code = 0;
            const int length = json_tree::utf8Sequence(reinterpret_cast<const unsigned char*>(p),
                                                       reinterpret_cast<const unsigned char*>(m_end), &code);
            if (length == 0)
                return false;
            found |= nonAscii;
            p += length;
            continue;
        }
        // An escape.
        if (m_end - p < 2)
            return false;
        found |= escaped;
        switch (p[1]) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            p += 2;
            break;
        case 'u': {
            const int code = hex4(p + 2, m_end);
            if (code <= 0 || (code >= 0xD800 && code <= 0xDFFF) || (code >= 0xFDD0 && code <= 0xFDEF)
                || code >= 0xFFFE || code == 0xFEFF)
                return false;
            if (code >= 0x80)
                found |= nonAscii;
            p += 6;
            break;
        }
        default:
            return false;
        }
    }
    *end = std::uint32_t(p - m_base);
    *flags = found;
    m_p = p + 1;
    return true;
}

bool JsonTree::parseNumber(Node& node)
{
    const char* start = m_p;
    const char* p = m_p;
    const bool negative = p < m_end && *p == '-';
    if (negative)
        ++p;
    const char* digits = p;
    if (p < m_end && *p == '0') {
        ++p;
    } else {
        if (p >= m_end || *p < '1' || *p > '9')
            return false;
        while (p < m_end && *p >= '0' && *p <= '9')
            ++p;
    }
    const char* integerEnd = p;
    bool whole = true;
    if (p < m_end && *p == '.') {
        whole = false;
        ++p;
        const char* fraction = p;
        while (p < m_end && *p >= '0' && *p <= '9')
            ++p;
        if (p == fraction)
            return false;
    }
    if (p < m_end && (*p == 'e' || *p == 'E')) {
        whole = false;
        ++p;
        if (p < m_end && (*p == '+' || *p == '-'))
            ++p;
        const char* exponent = p;
        while (p < m_end && *p >= '0' && *p <= '9')
            ++p;
        if (p == exponent)
            return false;
    }
    node.type = QJsonValue::Double;
    if (whole) {
        const auto count = integerEnd - digits;
        if (count > json_tree::maxIntegerDigits || (negative && count == 1 && *digits == '0'))
            return false;
        qint64 value = 0;
        for (const char* d = digits; d < integerEnd; ++d)
            value = value * 10 + (*d - '0');
        node.value.integer = negative ? -value : value;
        node.flags = integer;
    } else {
        double value = 0;
        const auto [end, error] = std::from_chars(start, p, value);
        if (error != std::errc() || end != p)
            return false;
        // Out of range, below the normal numbers, and negative zero: forms
        // parsers disagree on, left to Qt's.
        if (!std::isfinite(value) || value == 0 || std::fabs(value) < std::numeric_limits<double>::min())
            return false;
        node.value.number = value;
    }
    m_p = p;
    return true;
}

bool JsonTree::parseValue(int depth)
{
    if (m_p >= m_end)
        return false;
    const std::uint32_t index = std::uint32_t(m_nodes.size());
    m_nodes.emplace_back();
    // The node is reached by its index: reading its elements moves the table.
    const auto node = [this, index]() -> Node& { return m_nodes[index]; };
    const char c = *m_p;
    switch (c) {
    case '{':
    case '[': {
        if (depth >= json_tree::maxDepth)
            return false;
        const bool object = c == '{';
        const char close = object ? '}' : ']';
        node().type = object ? QJsonValue::Object : QJsonValue::Array;
        node().textBegin = std::uint32_t(m_p - m_base);
        const size_t pendingFirst = m_pending.size();
        std::uint32_t count = 0;
        ++m_p;
        skipSpace();
        if (m_p < m_end && *m_p == close) {
            ++m_p;
        } else {
            for (;;) {
                std::uint32_t keyBegin = 0;
                std::uint32_t keyEnd = 0;
                if (object) {
                    std::uint8_t keyFlags = 0;
                    if (m_p >= m_end || *m_p != '"' || !parseText(&keyBegin, &keyEnd, &keyFlags))
                        return false;
                    // An escaped name could spell another name another way.
                    if (keyFlags & escaped)
                        return false;
                    skipSpace();
                    if (m_p >= m_end || *m_p != ':')
                        return false;
                    ++m_p;
                    skipSpace();
                }
                const std::uint32_t child = std::uint32_t(m_nodes.size());
                if (!parseValue(depth + 1))
                    return false;
                if (object) {
                    m_nodes[child].keyBegin = keyBegin;
                    m_nodes[child].keyEnd = keyEnd;
                    m_pending.push_back(Member{namePrefix(keyBegin, keyEnd), child});
                }
                ++count;
                skipSpace();
                if (m_p < m_end && *m_p == ',') {
                    ++m_p;
                    skipSpace();
                    continue;
                }
                if (m_p >= m_end || *m_p != close)
                    return false;
                ++m_p;
                break;
            }
        }
        node().textEnd = std::uint32_t(m_p - m_base);
        node().value.container.count = count;
        if (object) {
            // The members sorted by name, to look them up and to find a name
            // given twice. A writer sorts them already, so mostly this is
            // only the check.
            const std::uint32_t sortedFirst = std::uint32_t(m_sorted.size());
            m_sorted.insert(m_sorted.end(), m_pending.begin() + qsizetype(pendingFirst), m_pending.end());
            m_pending.resize(pendingFirst);
            const auto byName = [this](const Member& a, const Member& b) { return memberLess(a, b); };
            const auto first = m_sorted.begin() + sortedFirst;
            if (!std::is_sorted(first, m_sorted.end(), byName))
                std::sort(first, m_sorted.end(), byName);
            if (std::adjacent_find(first, m_sorted.end(), [this](const Member& a, const Member& b) {
                    return sameMember(a, b);
                }) != m_sorted.end())
                m_repeatedName = true;
            node().value.container.sortedFirst = sortedFirst;
        }
        break;
    }
    case '"': {
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
        std::uint8_t flags = 0;
        if (!parseText(&begin, &end, &flags))
            return false;
        node().type = QJsonValue::String;
        node().textBegin = begin;
        node().textEnd = end;
        node().flags = flags;
        break;
    }
    case 't':
    case 'f':
        if (!parseLiteral(c == 't' ? "true" : "false"))
            return false;
        node().type = QJsonValue::Bool;
        node().value.boolean = c == 't';
        break;
    case 'n':
        if (!parseLiteral("null"))
            return false;
        node().type = QJsonValue::Null;
        break;
    default:
        if (!parseNumber(node()))
            return false;
        break;
    }
    node().end = std::uint32_t(m_nodes.size());
    return true;
}

std::uint64_t JsonTree::prefixOf(std::string_view name)
{
    std::uint64_t prefix = 0;
    const size_t count = std::min<size_t>(8, name.size());
    for (size_t i = 0; i < count; ++i)
        prefix |= std::uint64_t(static_cast<unsigned char>(name[i])) << (56 - 8 * i);
    return prefix;
}

std::uint64_t JsonTree::namePrefix(std::uint32_t begin, std::uint32_t end) const
{
    const size_t length = end - begin;
    // Eight bytes at once where the document goes on that far: a name is
    // followed by at least its closing quote.
    if (length >= 8 || m_end - (m_base + begin) >= 8) {
        std::uint64_t word;
        std::memcpy(&word, m_base + begin, 8);
        word = __builtin_bswap64(word);
        return length >= 8 ? word : word & ~(~std::uint64_t(0) >> (8 * length));
    }
    return prefixOf(key(begin, end));
}

bool JsonTree::memberLess(const Member& a, const Member& b) const
{
    if (a.prefix != b.prefix)
        return a.prefix < b.prefix;
    return json_tree::nameLess(key(m_nodes[a.node]), key(m_nodes[b.node]));
}

bool JsonTree::sameMember(const Member& a, const Member& b) const
{
    return a.prefix == b.prefix && json_tree::sameName(key(m_nodes[a.node]), key(m_nodes[b.node]));
}

// ----- the values ----------------------------------------------------------------------------------

bool JsonTreeValue::toBool() const
{
    return isBool() && m_tree->m_nodes[m_index].value.boolean;
}

bool JsonTreeValue::isInteger(qint64* out) const
{
    if (!isDouble())
        return false;
    const JsonTree::Node& node = m_tree->m_nodes[m_index];
    if (!(node.flags & JsonTree::integer))
        return false;
    *out = node.value.integer;
    return true;
}

double JsonTreeValue::toDouble() const
{
    if (!isDouble())
        return 0;
    const JsonTree::Node& node = m_tree->m_nodes[m_index];
    return (node.flags & JsonTree::integer) ? double(node.value.integer) : node.value.number;
}

std::optional<std::string_view> JsonTreeValue::plainText() const
{
    if (!isString())
        return std::nullopt;
    const JsonTree::Node& node = m_tree->m_nodes[m_index];
    if (node.flags & JsonTree::escaped)
        return std::nullopt;
    return std::string_view(m_tree->m_base + node.textBegin, node.textEnd - node.textBegin);
}

QString JsonTreeValue::toString() const
{
    if (!isString())
        return QString();
    const JsonTree::Node& node = m_tree->m_nodes[m_index];
    const char* p = m_tree->m_base + node.textBegin;
    const char* end = m_tree->m_base + node.textEnd;
    if (!(node.flags & JsonTree::escaped)) {
        return (node.flags & JsonTree::nonAscii) ? QString::fromUtf8(p, end - p) : QString::fromLatin1(p, end - p);
    }
    // No text has more UTF-16 units than bytes: an escape of 2 or 6 bytes is
    // one unit, a code point of 2-4 bytes one or two.
    QString text(end - p, Qt::Uninitialized);
    QChar* out = text.data();
    while (p < end) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\\') {
            const char e = p[1];
            char16_t unit = 0;
            switch (e) {
            case 'b': unit = u'\b'; break;
            case 'f': unit = u'\f'; break;
            case 'n': unit = u'\n'; break;
            case 'r': unit = u'\r'; break;
            case 't': unit = u'\t'; break;
            case 'u': unit = char16_t(json_tree::hex4(p + 2, end)); break;
            default: unit = char16_t(e); break; // " \ /
            }
            *out++ = QChar(unit);
            p += e == 'u' ? 6 : 2;
        } else if (c < 0x80) {
            *out++ = QChar(char16_t(c));
            ++p;
        } else {
            char32_t code = 0;
            const int length = json_tree::utf8Sequence(reinterpret_cast<const unsigned char*>(p),
                                                       reinterpret_cast<const unsigned char*>(end), &code);
            if (code >= 0x10000) {
                *out++ = QChar(QChar::highSurrogate(code));
                *out++ = QChar(QChar::lowSurrogate(code));
            } else {
                *out++ = QChar(char16_t(code));
            }
            p += length;
        }
    }
    text.truncate(out - text.constData());
    return text;
}

qsizetype JsonTreeValue::size() const
{
    return isArray() || isObject() ? qsizetype(m_tree->m_nodes[m_index].value.container.count) : 0;
}

JsonTreeValue JsonTreeValue::member(std::string_view key) const
{
    qsizetype position = -1;
    return member(key, &position);
}

// The first of the object's members whose name is not before `key`, by
// their place in name order (the count when there is none).
std::uint32_t JsonTreeValue::lowerBound(std::string_view key) const
{
    const JsonTree::Node& node = m_tree->m_nodes[m_index];
    const auto first = m_tree->m_sorted.begin() + node.value.container.sortedFirst;
    const auto last = first + node.value.container.count;
    const std::uint64_t prefix = JsonTree::prefixOf(key);
    const auto found = std::lower_bound(first, last, prefix, [&](const JsonTree::Member& member, std::uint64_t) {
        if (member.prefix != prefix)
            return member.prefix < prefix;
        return json_tree::nameLess(m_tree->key(m_tree->m_nodes[member.node]), key);
    });
    return std::uint32_t(found - first);
}

std::string_view JsonTreeValue::nameAt(std::uint32_t position) const
{
    const JsonTree::Node& node = m_tree->m_nodes[m_index];
    return m_tree->key(m_tree->m_nodes[m_tree->m_sorted[node.value.container.sortedFirst + position].node]);
}

JsonTreeValue JsonTreeValue::member(std::string_view key, qsizetype* position) const
{
    *position = -1;
    if (!isObject())
        return {};
    const std::uint32_t at = lowerBound(key);
    if (at == m_tree->m_nodes[m_index].value.container.count || !json_tree::sameName(nameAt(at), key))
        return {};
    *position = qsizetype(at);
    return memberValue(at);
}

JsonTreeValue JsonTreeValue::member(const char* key, qsizetype* position) const
{
    *position = -1;
    if (!isObject())
        return {};
    const JsonTree& tree = *m_tree;
    const JsonTree::Node& node = tree.m_nodes[m_index];
    const std::uint32_t count = node.value.container.count;
    const JsonTree::Member* members = tree.m_sorted.data() + node.value.container.sortedFirst;
    std::vector<JsonTree::Hint>& hints = tree.m_hints;
    if (hints.empty())
        hints.resize(JsonTree::hintCount);
    // Literals lie at least a few bytes apart; the multiplication spreads
    // the low bits of their addresses over the table.
    const size_t slot = size_t(((std::uintptr_t(key) + count) * 0x9E3779B97F4A7C15ULL) >> 55) % JsonTree::hintCount;
    JsonTree::Hint& hint = hints[slot];
    // The hint is only where to look first: what stands there is checked
    // against the key's bytes as they are now.
    bool shortKey = false;
    const std::uint64_t keyPrefix = json_tree::literalPrefix(key, &shortKey);
    if (hint.key == key && hint.count == count) {
        const std::uint32_t at = hint.position;
        if (at < count && members[at].prefix == keyPrefix) {
            // A key of fewer than eight bytes is its prefix (names hold no
            // NUL, so the member's name is as long); a longer one is compared
            // in full.
            if (shortKey || json_tree::spells(key, tree.key(tree.m_nodes[members[at].node]))) {
                *position = qsizetype(at);
                return JsonTreeValue(m_tree, members[at].node);
            }
        }
        // Not there last time either: it is still missing when the names on
        // either side of where it would stand begin before and after it.
        if ((at == count || keyPrefix < members[at].prefix) && (at == 0 || members[at - 1].prefix < keyPrefix))
            return {};
    }
    const std::string_view wanted(key);
    const std::uint64_t prefix = keyPrefix;
    const JsonTree::Member* found = std::lower_bound(members, members + count, prefix,
                                                     [&](const JsonTree::Member& member, std::uint64_t) {
        if (member.prefix != prefix)
            return member.prefix < prefix;
        return json_tree::nameLess(tree.key(tree.m_nodes[member.node]), wanted);
    });
    const std::uint32_t at = std::uint32_t(found - members);
    hint = JsonTree::Hint{key, count, at};
    if (at == count || found->prefix != prefix || !json_tree::sameName(tree.key(tree.m_nodes[found->node]), wanted))
        return {};
    *position = qsizetype(at);
    return JsonTreeValue(m_tree, found->node);
}

std::string_view JsonTreeValue::memberName(qsizetype position) const
{
    if (!isObject() || position < 0 || position >= size())
        return {};
    const JsonTree::Node& node = m_tree->m_nodes[m_index];
    return m_tree->key(m_tree->m_nodes[m_tree->m_sorted[node.value.container.sortedFirst + size_t(position)].node]);
}

JsonTreeValue JsonTreeValue::memberValue(qsizetype position) const
{
    if (!isObject() || position < 0 || position >= size())
        return {};
    const JsonTree::Node& node = m_tree->m_nodes[m_index];
    return JsonTreeValue(m_tree, m_tree->m_sorted[node.value.container.sortedFirst + size_t(position)].node);
}

JsonTreeValue::Elements::iterator& JsonTreeValue::Elements::iterator::operator++()
{
    m_index = m_tree->m_nodes[m_index].end;
    return *this;
}

JsonTreeValue::Elements JsonTreeValue::elements() const
{
    if (!isArray())
        return Elements(m_tree, 0, 0);
    return Elements(m_tree, m_index + 1, m_tree->m_nodes[m_index].end);
}

QJsonValue JsonTreeValue::toQJsonValue() const
{
    switch (type()) {
    case QJsonValue::Null:
        return QJsonValue(QJsonValue::Null);
    case QJsonValue::Bool:
        return QJsonValue(toBool());
    case QJsonValue::Double: {
        qint64 integer = 0;
        if (isInteger(&integer))
            return QJsonValue(integer);
        return QJsonValue(toDouble());
    }
    case QJsonValue::String:
        return QJsonValue(toString());
    case QJsonValue::Array:
    case QJsonValue::Object: {
        const JsonTree::Node& node = m_tree->m_nodes[m_index];
        const QJsonDocument document = QJsonDocument::fromJson(
            QByteArray::fromRawData(m_tree->m_base + node.textBegin, node.textEnd - node.textBegin));
        return isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    }
    case QJsonValue::Undefined:
        break;
    }
    return QJsonValue(QJsonValue::Undefined);
}

} // namespace qvl
