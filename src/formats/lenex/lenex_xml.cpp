#include "formats/lenex/lenex_xml.h"

#include "platform/error.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <vector>

namespace qvl {

namespace lenex_xml {
namespace {

Error tooDeep(qint64 line)
{
    return Error(QStringLiteral("The LENEX file is nested too deeply."),
                 QStringLiteral("Its elements nest more than %1 deep at line %2; no LENEX file of a meet nests more "
                                "than a few levels. Nothing was read.")
                     .arg(maxLenexDepth)
                     .arg(line));
}

Error tooManyAttributes(qint64 line)
{
    return Error(QStringLiteral("The LENEX file has an element with too many attributes."),
                 QStringLiteral("An element at line %1 has more than %2 attributes; no element of a LENEX file has "
                                "more than a few dozen. Nothing was read.")
                     .arg(line)
                     .arg(maxLenexAttributes));
}

// One pass over the bytes before either walk begins, refusing what neither
// walk should be left to find: a start tag of more than maxLenexAttributes
// attributes (QXmlStreamReader checks each attribute of a tag against every
// earlier one, so a tag of many thousands takes it minutes) and an element
// nesting deeper than maxLenexDepth (found here at the first bytes past the
// limit, never after the whole document was decoded). Attributes are the
// "=" outside quotes of a start tag; comments, CDATA sections, processing
// instructions and declarations are passed over. Units are read as ASCII,
// 16 bits wide when the document starts as UTF-16 does. A document cut
// short is checked as far as it goes, and one whose end tag closes no open
// element as far as that tag, where both walks stop. Throws
// `tooManyAttributes` or `tooDeep`.
void checkBounds(QByteArrayView bytes)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    qsizetype n = bytes.size();
    int width = 1;
    bool bigEndian = false;
    qsizetype i = 0;
    if (n >= 2 && ((s[0] == 0xFF && s[1] == 0xFE) || (s[0] == '<' && s[1] == 0))) {
        width = 2;
        i = s[0] == 0xFF ? 2 : 0;
    } else if (n >= 2 && ((s[0] == 0xFE && s[1] == 0xFF) || (s[0] == 0 && s[1] == '<'))) {
        width = 2;
        bigEndian = true;
        i = s[0] == 0xFE ? 2 : 0;
    }
    if (width == 2)
        n -= n % 2;
    // The unit at `at`, or 0x100 for one beyond ASCII.
    const auto unit = [&](qsizetype at) -> unsigned {
        if (width == 1)
            return s[at];
        const unsigned high = bigEndian ? s[at] : s[at + 1];
        const unsigned low = bigEndian ? s[at + 1] : s[at];
        return high == 0 ? low : 0x100;
    };
    const auto startsAt = [&](qsizetype at, const char* text) {
        for (qsizetype k = 0; text[k] != 0; ++k) {
            const qsizetype p = at + k * width;
            if (p + width > n || unit(p) != unsigned(static_cast<unsigned char>(text[k])))
                return false;
        }
        return true;
    };
    // Past the first `end` from `at`, or the end of the bytes.
    const auto past = [&](qsizetype at, const char* end) {
        const qsizetype length = qsizetype(std::strlen(end)) * width;
        for (qsizetype p = at; p + width <= n; p += width) {
            if (unit(p) == unsigned(static_cast<unsigned char>(end[0])) && startsAt(p, end))
                return p + length;
        }
        return n;
    };
    const auto lineAt = [&](qsizetype at) {
        qint64 line = 1;
        for (qsizetype p = 0; p + width <= at && p + width <= n; p += width)
            line += unit(p) == '\n';
        return line;
    };
    // The open elements, as (first unit of the name, its length in units).
    std::vector<std::pair<qsizetype, qsizetype>> open;
    const auto nameEnd = [&](qsizetype from) {
        qsizetype p = from;
        while (p + width <= n) {
            const unsigned c = unit(p);
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/' || c == '>' || c == '<')
                break;
            p += width;
        }
        return p;
    };
    const auto sameNameAt = [&](qsizetype a, qsizetype b, qsizetype length) {
        for (qsizetype k = 0; k < length; k += width) {
            if (unit(a + k) != unit(b + k))
                return false;
        }
        return true;
    };
    while (i + width <= n) {
        if (width == 1) {
            const void* next = std::memchr(s + i, '<', size_t(n - i));
            if (!next)
                return;
            i = static_cast<const unsigned char*>(next) - s;
        } else if (unit(i) != '<') {
            i += width;
            continue;
        }
        if (startsAt(i, "<!--")) {
            i = past(i + 4 * width, "-->");
            continue;
        }
        if (startsAt(i, "<![CDATA[")) {
            i = past(i + 9 * width, "]]>");
            continue;
        }
        if (startsAt(i, "<?")) {
            i = past(i + 2 * width, "?>");
            continue;
        }
        const bool endTag = startsAt(i, "</");
        const bool startTag = !endTag && !startsAt(i, "<!");
        qsizetype count = 0;
        unsigned quote = 0;
        unsigned last = 0; // the last unit outside quotes
        const qsizetype tag = i;
        for (i += width; i + width <= n; i += width) {
            const unsigned c = unit(i);
            if (quote) {
                if (c == quote)
                    quote = 0;
                continue;
            }
            if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>' || (c == '<' && startTag)) {
                break; // "<": an unclosed tag, the next one begins here
            } else if (c == '=' && startTag && ++count > maxLenexAttributes) {
                throw tooManyAttributes(lineAt(tag));
            }
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                last = c;
        }
        const bool closed = i + width <= n && unit(i) == '>';
        if (startTag) {
            // Both walks refuse the first element past the limit, whether
            // it holds others or not.
            if (qsizetype(open.size()) >= maxLenexDepth)
                throw tooDeep(lineAt(i));
            if (!(closed && last == '/')) {
                const qsizetype from = tag + width;
                open.emplace_back(from, nameEnd(from) - from);
            }
        } else if (endTag) {
            // An end tag that closes no open element ends the document for
            // both walks (it is not well-formed there): what follows it is
            // theirs to never reach.
            const qsizetype from = tag + 2 * width;
            const qsizetype length = nameEnd(from) - from;
            if (open.empty() || open.back().second != length || !sameNameAt(open.back().first, from, length))
                return;
            open.pop_back();
        }
        if (closed)
            i += width;
    }
}

bool sameName(QByteArrayView raw, QLatin1String name)
{
    return raw.size() == name.size() && (raw.isEmpty() || raw[0] == name.data()[0])
        && std::memcmp(raw.data(), name.data(), size_t(raw.size())) == 0;
}

// Names are never empty; most differ in their length or first letter.
bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && a[0] == b[0] && std::memcmp(a.data(), b.data(), size_t(a.size())) == 0;
}

void appendUtf8(QByteArray& out, char32_t cp)
{
    if (cp < 0x80) {
        out.append(char(cp));
    } else if (cp < 0x800) {
        out.append(char(0xC0 | (cp >> 6)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.append(char(0xE0 | (cp >> 12)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else {
        out.append(char(0xF0 | (cp >> 18)));
        out.append(char(0x80 | ((cp >> 12) & 0x3F)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    }
}

// The character a reference stands for ("amp", "#38", "#x26": the text
// between "&" and ";"), or 0 when the walker of our own does not take it.
// Numeric references to control characters are left to QXmlStreamReader.
char32_t referenced(QByteArrayView name)
{
    if (name == "lt")
        return U'<';
    if (name == "gt")
        return U'>';
    if (name == "amp")
        return U'&';
    if (name == "quot")
        return U'"';
    if (name == "apos")
        return U'\'';
    if (name.size() < 2 || name.size() > 9 || name[0] != '#')
        return 0;
    const bool hex = name[1] == 'x';
    qsizetype i = hex ? 2 : 1;
    if (i >= name.size())
        return 0;
    char32_t cp = 0;
    for (; i < name.size(); ++i) {
        const char c = name[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return 0;
        cp = cp * (hex ? 16 : 10) + char32_t(digit);
        if (cp > 0x10FFFF)
            return 0;
    }
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || (cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0xFDD0 && cp <= 0xFDEF)
        || (cp & 0xFFFE) == 0xFFFE)
        return 0;
    return cp;
}

// The value of an attribute the walker of our own read; its references
// were all checked then.
QString decoded(const LenexAttributes::Raw& raw)
{
    if (!raw.references)
        return QString::fromUtf8(raw.value);
    QByteArray out;
    const QByteArrayView v = raw.value;
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v[i] != '&') {
            out.append(v[i]);
            continue;
        }
        const qsizetype semicolon = v.indexOf(';', i);
        appendUtf8(out, referenced(v.sliced(i + 1, semicolon - i - 1)));
        i = semicolon;
    }
    return QString::fromUtf8(out);
}

// UTF-8 throughout, with only the characters every XML reader takes: no
// control character but tab and line ends, no surrogate, no C1 control and
// no noncharacter. Anything else is left to QXmlStreamReader.
bool plainCharacters(QByteArrayView bytes)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        // Eight plain ASCII bytes at a time: none with the high bit, none
        // below a space, no DEL.
        if (i + 8 <= n) {
            quint64 word;
            std::memcpy(&word, s + i, 8);
            constexpr quint64 ones = 0x0101010101010101ULL;
            constexpr quint64 highs = 0x8080808080808080ULL;
            const quint64 belowSpace = (word - 0x20 * ones) & ~word & highs;
            const quint64 del = ((word ^ (0x7F * ones)) - ones) & ~(word ^ (0x7F * ones)) & highs;
            if (((word & highs) | belowSpace | del) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char b0 = s[i];
        if (b0 < 0x80) {
            if ((b0 < 0x20 && b0 != '\t' && b0 != '\n' && b0 != '\r') || b0 == 0x7F)
                return false;
            ++i;
            continue;
        }
        const auto continuation = [&](qsizetype at) { return at < n && (s[at] & 0xC0) == 0x80; };
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            if (!continuation(i + 1) || (b0 == 0xC2 && s[i + 1] <= 0x9F))
                return false;
            i += 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            if (!continuation(i + 1) || !continuation(i + 2))
                return false;
            const char32_t cp = char32_t(b0 & 0x0F) << 12 | char32_t(s[i + 1] & 0x3F) << 6 | char32_t(s[i + 2] & 0x3F);
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0xFDD0 && cp <= 0xFDEF) || cp >= 0xFFFE)
                return false;
            i += 3;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            if (!continuation(i + 1) || !continuation(i + 2) || !continuation(i + 3))
                return false;
            const char32_t cp = char32_t(b0 & 0x07) << 18 | char32_t(s[i + 1] & 0x3F) << 12
                | char32_t(s[i + 2] & 0x3F) << 6 | char32_t(s[i + 3] & 0x3F);
            if (cp < 0x10000 || cp > 0x10FFFF || (cp & 0xFFFE) == 0xFFFE)
                return false;
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameStart(char c)
{
    const char lower = char(c | 0x20);
    return (lower >= 'a' && lower <= 'z') || c == '_';
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// The walker of our own. It hands on events only while everything it has
// read is plain XML that QXmlStreamReader reads the same way; at the first
// thing it does not take it stops, and `handedOn` says how many events it
// gave.
class PlainWalker {
public:
    PlainWalker(QByteArrayView bytes, const LenexXmlHandlers& handlers)
        : start_(bytes.data()), p_(bytes.data()), end_(bytes.data() + bytes.size()), handlers_(handlers)
    {
    }

    // True when the whole document was read and is well-formed.
    bool walk();
    qint64 handedOn() const { return handedOn_; }

private:
    bool declaration();
    bool miscellany(); // blanks and comments; false on anything else but "<"
    bool comment();
    bool element();
    bool endTag();
    bool content(); // text up to the next "<"
    bool cdata();
    bool name(QByteArrayView& out);
    bool attributeValue(LenexAttributes::Raw& raw);
    void skipBlanks()
    {
        while (p_ < end_ && isBlank(*p_))
            ++p_;
    }
    bool startsWith(const char* text) const
    {
        const size_t length = std::strlen(text);
        return size_t(end_ - p_) >= length && std::memcmp(p_, text, length) == 0;
    }
    QString upper(QByteArrayView name);

    const char* start_;
    const char* p_;
    const char* end_;
    const LenexXmlHandlers& handlers_;
    qint64 handedOn_ = 0;
    std::vector<QByteArrayView> open_;
    std::vector<LenexAttributes::Raw> attributes_;
    // Upper-cased names by their spelling: a file uses a few dozen, and no
    // more than kKeptNames are kept, so that a file of ever new names costs
    // no more than one string per name.
    static constexpr size_t kKeptNames = 64;
    std::vector<std::pair<QByteArrayView, QString>> names_;
};

QString PlainWalker::upper(QByteArrayView name)
{
    for (const auto& [spelling, upperName] : names_) {
        if (sameName(spelling, name))
            return upperName;
    }
    QString upperName(name.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char c = name[i];
        upperName[i] = QLatin1Char(c >= 'a' && c <= 'z' ? char(c - 32) : c);
    }
    if (names_.size() < kKeptNames)
        names_.emplace_back(name, upperName);
    return upperName;
}

bool PlainWalker::walk()
{
    if (startsWith("\xEF\xBB\xBF"))
        p_ += 3;
    if (startsWith("<?xml") && !declaration())
        return false;
    if (!miscellany() || p_ == end_ || !element())
        return false;
    while (!open_.empty()) {
        if (!content())
            return false;
        if (p_ == end_)
            return false;
        // At "<".
        if (startsWith("</")) {
            if (!endTag())
                return false;
        } else if (startsWith("<!--")) {
            if (!comment())
                return false;
        } else if (startsWith("<![CDATA[")) {
            if (!cdata())
                return false;
        } else if (!element()) {
            return false;
        }
    }
    return miscellany() && p_ == end_;
}

// `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>`, each of the
// last two optional, in either quotes; any other declaration is left to
// QXmlStreamReader.
bool PlainWalker::declaration()
{
    p_ += 5;
    const auto pseudoAttribute = [this](const char* key, QByteArrayView& value) {
        const char* const before = p_;
        skipBlanks();
        if (p_ == before || !startsWith(key)) {
            p_ = before;
            return false;
        }
        p_ += std::strlen(key);
        skipBlanks();
        if (p_ == end_ || *p_ != '=')
            return false;
        ++p_;
        skipBlanks();
        if (p_ == end_ || (*p_ != '"' && *p_ != '\''))
            return false;
        const char quote = *p_++;
        const char* const from = p_;
        while (p_ < end_ && *p_ != quote)
            ++p_;
        if (p_ == end_)
            return false;
        value = QByteArrayView(from, p_ - from);
        ++p_;
        return true;
    };
    QByteArrayView value;
    if (!pseudoAttribute("version", value) || value != "1.0")
        return false;
    const char* const beforeEncoding = p_;
    if (pseudoAttribute("encoding", value)) {
        if (value.compare("UTF-8", Qt::CaseInsensitive) != 0)
            return false;
    } else if (p_ != beforeEncoding) {
        return false;
    }
    const char* const beforeStandalone = p_;
    if (pseudoAttribute("standalone", value)) {
        if (value != "yes" && value != "no")
            return false;
    } else if (p_ != beforeStandalone) {
        return false;
    }
    skipBlanks();
    if (!startsWith("?>"))
        return false;
    p_ += 2;
    return true;
}

bool PlainWalker::miscellany()
{
    for (;;) {
        skipBlanks();
        if (p_ == end_)
            return true;
        if (*p_ != '<')
            return false;
        if (!startsWith("<!--"))
            return true;
        if (!comment())
            return false;
    }
}

bool PlainWalker::comment()
{
    p_ += 4;
    for (const char* q = p_; q + 1 < end_; ++q) {
        if (q[0] == '-' && q[1] == '-') {
            if (q + 2 >= end_ || q[2] != '>')
                return false;
            p_ = q + 3;
            return true;
        }
    }
    return false;
}

bool PlainWalker::cdata()
{
    p_ += 9;
    for (const char* q = p_; q + 2 < end_; ++q) {
        if (q[0] == ']' && q[1] == ']' && q[2] == '>') {
            p_ = q + 3;
            return true;
        }
    }
    return false;
}

bool PlainWalker::name(QByteArrayView& out)
{
    const char* const from = p_;
    if (p_ == end_ || !isNameStart(*p_))
        return false;
    ++p_;
    while (p_ < end_ && isNameChar(*p_))
        ++p_;
    // Names beginning with "xml" are reserved; such files go the long way.
    if (p_ - from >= 3 && (from[0] | 0x20) == 'x' && (from[1] | 0x20) == 'm' && (from[2] | 0x20) == 'l')
        return false;
    out = QByteArrayView(from, p_ - from);
    return true;
}

bool PlainWalker::attributeValue(LenexAttributes::Raw& raw)
{
    if (p_ == end_ || (*p_ != '"' && *p_ != '\''))
        return false;
    const char quote = *p_++;
    const char* const from = p_;
    raw.references = false;
    while (p_ < end_ && *p_ != quote) {
        const char c = *p_;
        // Blanks other than spaces are normalised in attribute values, and
        // "<" is an error: both are QXmlStreamReader's to handle.
        if (c == '<' || c == '\t' || c == '\n' || c == '\r')
            return false;
        if (c == '&') {
            const char* semicolon = p_ + 1;
            while (semicolon < end_ && semicolon - p_ <= 10 && *semicolon != ';' && *semicolon != quote)
                ++semicolon;
            if (semicolon == end_ || *semicolon != ';' || referenced(QByteArrayView(p_ + 1, semicolon - p_ - 1)) == 0)
                return false;
            raw.references = true;
            p_ = semicolon + 1;
            continue;
        }
        ++p_;
    }
    if (p_ == end_)
        return false;
    raw.value = QByteArrayView(from, p_ - from);
    ++p_;
    return true;
}

bool PlainWalker::element()
{
    ++p_; // "<"
    QByteArrayView elementName;
    if (!name(elementName))
        return false;
    attributes_.clear();
    for (;;) {
        const char* const before = p_;
        skipBlanks();
        if (p_ == end_)
            return false;
        if (*p_ == '>' || *p_ == '/')
            break;
        LenexAttributes::Raw raw;
        if (p_ == before || !name(raw.name))
            return false;
        // Namespace declarations are QXmlStreamReader's to report.
        if (raw.name.startsWith("xmlns"))
            return false;
        for (const LenexAttributes::Raw& other : attributes_) {
            if (sameName(other.name, raw.name))
                return false;
        }
        skipBlanks();
        if (p_ == end_ || *p_ != '=')
            return false;
        ++p_;
        skipBlanks();
        if (!attributeValue(raw))
            return false;
        attributes_.push_back(raw);
    }
    const bool empty = *p_ == '/';
    if (empty) {
        if (p_ + 1 >= end_ || p_[1] != '>')
            return false;
        p_ += 2;
    } else {
        ++p_;
    }
    // Past the limit the document is refused here, as QXmlStreamReader's walk
    // refuses it at this same element; handing it over instead would have
    // that reader decode all of it first.
    if (qsizetype(open_.size()) >= maxLenexDepth)
        throw tooDeep(std::count(start_, p_, '\n') + 1);
    const QString upperName = upper(elementName);
    handlers_.start(upperName, LenexAttributes(attributes_.data(), qsizetype(attributes_.size())));
    ++handedOn_;
    if (empty) {
        handlers_.end(upperName);
        ++handedOn_;
    } else {
        open_.push_back(elementName);
    }
    return true;
}

bool PlainWalker::endTag()
{
    p_ += 2;
    QByteArrayView closed;
    if (!name(closed) || closed != open_.back())
        return false;
    skipBlanks();
    if (p_ == end_ || *p_ != '>')
        return false;
    ++p_;
    open_.pop_back();
    handlers_.end(upper(closed));
    ++handedOn_;
    return true;
}

bool PlainWalker::content()
{
    while (p_ < end_ && *p_ != '<') {
        const char c = *p_;
        if (c == '&') {
            const char* semicolon = p_ + 1;
            while (semicolon < end_ && semicolon - p_ <= 10 && *semicolon != ';' && *semicolon != '<')
                ++semicolon;
            if (semicolon == end_ || *semicolon != ';' || referenced(QByteArrayView(p_ + 1, semicolon - p_ - 1)) == 0)
                return false;
            p_ = semicolon + 1;
            continue;
        }
        if (c == ']' && end_ - p_ >= 3 && p_[1] == ']' && p_[2] == '>')
            return false;
        ++p_;
    }
    return true;
}

// QXmlStreamReader's walk, handing on events only after the first `skip`.
bool walkWithXmlStream(const QByteArray& bytes, const LenexXmlHandlers& handlers, qint64 skip)
{
    QXmlStreamReader reader(bytes);
    // Prefixes stay part of the names; the reader's defaults already refuse
    // external entities and cap how far internal ones expand.
    reader.setNamespaceProcessing(false);
    qint64 seen = 0;
    qsizetype depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // The reader keeps every open element; a file nesting millions
            // deep would hold them all and walk them again at the end.
            if (++depth > maxLenexDepth)
                throw tooDeep(reader.lineNumber());
            if (seen++ < skip)
                break;
            const QXmlStreamAttributes attributes = reader.attributes();
            handlers.start(reader.qualifiedName().toString().toUpper(), LenexAttributes(attributes));
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            if (seen++ < skip)
                break;
            handlers.end(reader.qualifiedName().toString().toUpper());
            break;
        default:
            break;
        }
    }
    return !reader.hasError();
}

} // namespace
} // namespace lenex_xml

std::optional<QString> LenexAttributes::value(QLatin1String name) const
{
    if (m_qt) {
        for (const QXmlStreamAttribute& attribute : *m_qt) {
            if (attribute.qualifiedName() == name)
                return attribute.value().toString();
        }
        return std::nullopt;
    }
    for (qsizetype i = 0; i < m_count; ++i) {
        if (lenex_xml::sameName(m_raw[i].name, name))
            return lenex_xml::decoded(m_raw[i]);
    }
    return std::nullopt;
}

QString LenexAttributes::text(QLatin1String name, const QString& fallback) const
{
    return value(name).value_or(fallback);
}

bool LenexAttributes::has(QLatin1String name) const
{
    if (m_qt)
        return value(name).has_value();
    for (qsizetype i = 0; i < m_count; ++i) {
        if (lenex_xml::sameName(m_raw[i].name, name))
            return true;
    }
    return false;
}

QString LenexAttributes::nameAt(qsizetype index) const
{
    return m_qt ? m_qt->at(index).qualifiedName().toString() : QString::fromUtf8(m_raw[index].name);
}

QString LenexAttributes::valueAt(qsizetype index) const
{
    return m_qt ? m_qt->at(index).value().toString() : lenex_xml::decoded(m_raw[index]);
}

void checkLenexBounds(QByteArrayView bytes)
{
    lenex_xml::checkBounds(bytes);
}

bool walkLenexXml(const QByteArray& bytes, const LenexXmlHandlers& handlers, LenexXmlWalk walk)
{
    // Before either walk, so that both refuse such a document alike, before
    // any event.
    checkLenexBounds(bytes);
    qint64 handedOn = 0;
    if (walk == LenexXmlWalk::fastest && lenex_xml::plainCharacters(bytes)) {
        lenex_xml::PlainWalker plain(bytes, handlers);
        if (plain.walk())
            return true;
        handedOn = plain.handedOn();
    }
    return lenex_xml::walkWithXmlStream(bytes, handlers, handedOn);
}

} // namespace qvl
