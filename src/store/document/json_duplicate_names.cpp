#include "store/document/json_duplicate_names.h"
#include "platform/hex_digit.h"

#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace qvl {

namespace {

struct Frame {
    bool isObject = false;
    size_t firstName = 0; // objects: where this object's names begin in the list of names
    qint64 elements = 0;  // arrays: the values begun so far
};

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // A lone surrogate is kept as its own code unit, so that two names
        // differ exactly when the parser's texts differ.
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Four hex digits at `at`; -1 when they are not there.
long hex4(std::string_view text, size_t at)
{
    if (at + 4 > text.size())
        return -1;
    long value = 0;
    for (size_t i = 0; i < 4; ++i) {
        const int digit = hexDigitValue(text[at + i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// The text of an escaped string's content, decoded as the JSON parser
// decodes it. False when an escape is malformed.
bool decodeEscapes(std::string_view raw, std::string& out)
{
    out.clear();
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= raw.size())
            return false;
        switch (raw[i]) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
            const long unit = hex4(raw, i + 1);
            if (unit < 0)
                return false;
            i += 4;
            char32_t code = char32_t(unit);
            if (unit >= 0xD800 && unit <= 0xDBFF && i + 6 < raw.size() && raw[i + 1] == '\\' && raw[i + 2] == 'u') {
                const long low = hex4(raw, i + 3);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    code = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
                    i += 6;
                }
            }
            appendUtf8(out, code);
            break;
        }
        default:
            // The parser takes any other escaped byte for itself (as a Latin-1
            // character); stopping here instead would leave every later name
            // of the document unchecked.
            appendUtf8(out, char32_t(static_cast<unsigned char>(raw[i])));
            break;
        }
    }
    return true;
}

// True when the names hold one twice.
bool hasRepeat(const std::vector<std::string_view>& names, size_t first)
{
    const size_t count = names.size() - first;
    if (count < 2)
        return false;
    if (count <= 12) {
        for (size_t i = first; i < names.size(); ++i) {
            for (size_t j = i + 1; j < names.size(); ++j) {
                if (names[i] == names[j])
                    return true;
            }
        }
        return false;
    }
    std::unordered_set<std::string_view> seen;
    seen.reserve(count);
    for (size_t i = first; i < names.size(); ++i) {
        if (!seen.insert(names[i]).second)
            return true;
    }
    return false;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

DuplicateMemberNames findDuplicateMemberNames(const QByteArray& json)
{
    DuplicateMemberNames found;
    const std::string_view text(json.constData(), size_t(json.size()));

    std::vector<Frame> frames;
    std::vector<std::string_view> names; // of the objects open, in order
    std::deque<std::string> decoded;     // the decoded names the views above point into
    bool expectName = false;             // in an object, before a member's name

    // The root member being read (its last occurrence) and the items each
    // root member's value held so far.
    QString rootName;
    std::map<QString, qint64> rootItems;
    bool rootValueIsArray = false;

    // Called as a value begins (not a name).
    const auto valueBegins = [&](char first) {
        if (frames.empty())
            return;
        Frame& parent = frames.back();
        if (!parent.isObject)
            ++parent.elements;
        if (frames.size() == 1 && parent.isObject) {
            rootValueIsArray = first == '[';
            rootItems[rootName] = first == '[' ? 0 : 1;
        } else if (frames.size() == 2 && !parent.isObject && frames[0].isObject) {
            rootItems[rootName] = parent.elements;
        }
    };

    const auto nameRead = [&](std::string_view name) {
        names.push_back(name);
        if (frames.size() != 1)
            return;
        const QString member = QString::fromUtf8(name.data(), qsizetype(name.size()));
        const auto earlier = rootItems.find(member);
        if (earlier != rootItems.end()) {
            found.repeatedAtRoot[member] += std::max<qint64>(earlier->second, 1);
            // What was found in the value that loses no longer matters.
            found.damagedItems.erase(member);
        }
        rootName = member;
    };

    // Marks the root member's item that holds the object closing now.
    const auto markDamaged = [&]() {
        if (frames.empty() || !frames[0].isObject)
            return;
        qint64 position = -1;
        if (rootValueIsArray && frames.size() >= 3)
            position = frames[1].elements - 1;
        found.damagedItems[rootName].insert(position);
    };

    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (isSpace(c) || c == ':') {
            ++i;
            continue;
        }
        if (c == ',') {
            expectName = !frames.empty() && frames.back().isObject;
            ++i;
            continue;
        }
        if (c == '{' || c == '[') {
            valueBegins(c);
            Frame frame;
            frame.isObject = c == '{';
            frame.firstName = names.size();
            frames.push_back(frame);
            expectName = frame.isObject;
            ++i;
            continue;
        }
        if (c == '}' || c == ']') {
            if (frames.empty())
                break;
            const Frame frame = frames.back();
            if (frame.isObject) {
                if (frames.size() > 1 && hasRepeat(names, frame.firstName))
                    markDamaged();
                names.resize(frame.firstName);
            }
            frames.pop_back();
            if (frames.empty())
                decoded.clear();
            expectName = false;
            ++i;
            continue;
        }
        if (c == '"') {
            // The string's end: the next quote not escaped.
            size_t end = i + 1;
            bool escaped = false;
            while (end < text.size() && text[end] != '"') {
                if (text[end] == '\\') {
                    escaped = true;
                    ++end;
                }
                ++end;
            }
            if (end >= text.size())
                break;
            const std::string_view raw = text.substr(i + 1, end - i - 1);
            if (expectName) {
                if (escaped) {
                    decoded.emplace_back();
                    if (!decodeEscapes(raw, decoded.back()))
                        break;
                    nameRead(decoded.back());
                } else {
                    nameRead(raw);
                }
                expectName = false;
            } else {
                valueBegins(c);
            }
            i = end + 1;
            continue;
        }
        // A number, true, false or null.
        valueBegins(c);
        while (i < text.size() && !isSpace(text[i]) && text[i] != ',' && text[i] != '}' && text[i] != ']')
            ++i;
    }
    return found;
}

} // namespace qvl
