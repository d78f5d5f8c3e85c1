#include "model/text_fields.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace qvl {

namespace {

constexpr qsizetype kMaxFileNameBytes = 255;

bool isSpaceOrTab(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// The UTF-16 offsets at which the text's characters begin, followed by the
// text's length. Plain ASCII (without CR LF) needs no segmentation.
std::vector<qsizetype> characterBoundaries(const QString& text)
{
    std::vector<qsizetype> bounds;
    bool simple = true;
    for (qsizetype i = 0; i < text.size() && simple; ++i) {
        const char16_t c = text[i].unicode();
        simple = c < 0x80 && !(c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n');
    }
    if (simple) {
        bounds.reserve(size_t(text.size()) + 1);
        for (qsizetype i = 0; i <= text.size(); ++i)
            bounds.push_back(i);
        return bounds;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    bounds.push_back(0);
    for (qsizetype b = finder.toNextBoundary(); b > 0; b = finder.toNextBoundary()) {
        // Qt's finder reports a boundary inside the surrogate pair of some
        // supplementary code points; a cut there leaves half a character.
        if (b < text.size() && text[b - 1].isHighSurrogate() && text[b].isLowSurrogate())
            continue;
        bounds.push_back(b);
    }
    if (bounds.back() != text.size())
        bounds.push_back(text.size());
    return bounds;
}

// The last `width` characters of the text, or the text with spaces in front
// up to `width` characters. The text is printable ASCII here.
QString fitToWidth(const QString& ascii, int width)
{
    if (width <= 0)
        return {};
    if (ascii.size() >= width)
        return ascii.right(width);
    return QString(width - ascii.size(), u' ') + ascii;
}

// Cuts the text to at most `maxBytes` UTF-8 bytes at a character boundary,
// or at a code point boundary when even its first character is longer.
QString cutToUtf8Bytes(const QString& text, qsizetype maxBytes)
{
    if (text.toUtf8().size() <= maxBytes)
        return text;
    const std::vector<qsizetype> bounds = characterBoundaries(text);
    qsizetype bytes = 0;
    qsizetype end = 0;
    for (size_t i = 1; i < bounds.size(); ++i) {
        const qsizetype length = QStringView(text).mid(bounds[i - 1], bounds[i] - bounds[i - 1]).toUtf8().size();
        if (bytes + length > maxBytes)
            break;
        bytes += length;
        end = bounds[i];
    }
    if (end > 0)
        return text.left(end);
    // One character of more than `maxBytes` bytes: keep whole code points.
    QString out;
    bytes = 0;
    for (const char32_t cp : text.toUcs4()) {
        const qsizetype length = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        if (bytes + length > maxBytes)
            break;
        bytes += length;
        out += QString::fromUcs4(&cp, 1);
    }
    return out;
}

QString columnSlice(const QString& line, int from, int to)
{
    if (from < 0 || to <= from)
        return {};
    const std::vector<qsizetype> bounds = characterBoundaries(line);
    const qsizetype count = qsizetype(bounds.size()) - 1;
    if (from >= count)
        return {};
    const qsizetype end = std::min<qsizetype>(to, count);
    return line.mid(bounds[size_t(from)], bounds[size_t(end)] - bounds[size_t(from)]);
}

} // namespace

QString leadingCharacters(const QString& text, qsizetype count)
{
    if (count <= 0)
        return {};
    if (count >= text.size())
        return text;
    const std::vector<qsizetype> bounds = characterBoundaries(text);
    if (qsizetype(bounds.size()) <= count + 1)
        return text;
    return text.left(bounds[size_t(count)]);
}

namespace text_fields {
namespace {

// The text without the characters `blank` takes at either end.
template <typename Blank>
QStringView trimmedWhere(QStringView text, Blank blank)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace
} // namespace text_fields

QStringView trimmedSpacesAndTabsView(QStringView text)
{
    return text_fields::trimmedWhere(text, isSpaceOrTab);
}

QString trimmedSpacesAndTabs(const QString& text)
{
    return trimmedSpacesAndTabsView(text).toString();
}

QStringView trimmedAsciiSpacesAndTabsView(QStringView text)
{
    return text_fields::trimmedWhere(text, [](QChar c) { return c == u' ' || c == u'\t'; });
}

QString trimmedAsciiSpacesAndTabs(const QString& text)
{
    return trimmedAsciiSpacesAndTabsView(text).toString();
}

QStringList splitIntoWords(const QString& text)
{
    return wordsOfLettersAndDigits(text);
}

QStringList wordsOfLettersAndDigits(const QString& text, qsizetype maxSplits, bool omittingEmpty)
{
    QStringList pieces;
    qsizetype pieceStart = 0;
    const auto appendPiece = [&](qsizetype end) {
        if (end == pieceStart && omittingEmpty)
            return false;
        pieces.append(text.mid(pieceStart, end - pieceStart));
        return true;
    };
    if (maxSplits <= 0 || text.isEmpty()) {
        appendPiece(text.size());
        return pieces;
    }
    // A cluster belongs to a word when its first code point is a letter or a
    // number; the marks that follow it go with it.
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    qsizetype at = 0;
    while (at < text.size()) {
        clusters.setPosition(at);
        qsizetype next = clusters.toNextBoundary();
        if (next <= at)
            next = text.size();
        const char32_t first = QStringView(text).mid(at, next - at).toUcs4().value(0);
        if (!QChar::isLetterOrNumber(first)) {
            const bool appended = appendPiece(at);
            pieceStart = next;
            if (appended && pieces.size() == maxSplits)
                break;
        }
        at = next;
    }
    if (pieceStart != text.size() || !omittingEmpty)
        pieces.append(text.mid(pieceStart));
    return pieces;
}

bool containsNonAlphanumeric(const QString& text)
{
    for (const char32_t c : text.toUcs4()) {
        if (!QChar::isLetterOrNumber(c) && !QChar::isMark(c))
            return true;
    }
    return false;
}

QString sanitizedFileName(const QString& title)
{
    QString name;
    name.reserve(title.size());
    for (const QChar c : title) {
        switch (c.unicode()) {
        case u'/':
        case u'\\':
        case u':':
        case u'*':
        case u'?':
        case u'"':
        case u'<':
        case u'>':
        case u'|':
            name += u'-';
            break;
        default:
            // Control characters (line breaks among them) have no place in a
            // file name.
            if (c.category() != QChar::Other_Control)
                name += c;
        }
    }
    name = trimmedSpacesAndTabs(cutToUtf8Bytes(trimmedSpacesAndTabs(name), kMaxFileNameBytes));
    if (name.isEmpty())
        return QStringLiteral("Untitled");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        name.fill(u'-');
    return name;
}

QString csvLine(const QStringList& fields)
{
    QStringList written;
    written.reserve(fields.size());
    for (const QString& field : fields) {
        const bool needsQuotes = field.contains(u',') || field.contains(u'"') || field.contains(u'\n') || field.contains(u'\r');
        if (!needsQuotes) {
            written << field;
            continue;
        }
        QString quoted = field;
        quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        written << u'"' + quoted + u'"';
    }
    return written.join(u',');
}

QString csvDocument(const QStringList& header, const std::vector<QStringList>& rows)
{
    const QString lineEnd = QStringLiteral("\r\n");
    QString out = csvLine(header) + lineEnd;
    for (const QStringList& row : rows)
        out += csvLine(row) + lineEnd;
    return out;
}

QString spreadsheetSafeText(const QString& text)
{
    static const QRegularExpression numeric(QStringLiteral(R"(\A[-+]?\d[\d:.,]*\z)"));
    if (!text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text.front()) && !numeric.match(text).hasMatch())
        return QLatin1Char('\'') + text;
    return text;
}

std::vector<QStringList> parseCSVRows(const QString& input)
{
    QString text = input;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');

    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoting = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoting) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoting = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == u'"') {
            quoting = true;
        } else if (c == u',') {
            row << field;
            field.clear();
        } else if (c == u'\n') {
            row << field;
            field.clear();
            rows.push_back(row);
            row.clear();
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !row.isEmpty()) {
        row << field;
        rows.push_back(row);
    }

    std::erase_if(rows, [](const QStringList& r) { return r.size() == 1 && trimmedSpacesAndTabs(r.first()).isEmpty(); });
    return rows;
}

QString asciiFieldText(const QString& text)
{
    bool printable = true;
    for (const QChar c : text)
        printable = printable && c.unicode() >= 0x20 && c.unicode() <= 0x7E;
    if (printable)
        return text;

    // Diacritics fold away: decompose, drop the non-spacing marks, and
    // recompose what remains so that a character the folding does not reduce
    // stays one code point.
    QString folded;
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    folded.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const QChar c = decomposed[i];
        if (c.isHighSurrogate() && i + 1 < decomposed.size() && decomposed[i + 1].isLowSurrogate()) {
            const char32_t cp = QChar::surrogateToUcs4(c, decomposed[i + 1]);
            if (QChar::category(cp) != QChar::Mark_NonSpacing)
                folded += decomposed.mid(i, 2);
            ++i;
            continue;
        }
        if (c.category() != QChar::Mark_NonSpacing)
            folded += c;
    }
    folded = folded.normalized(QString::NormalizationForm_C);

    QString out;
    out.reserve(folded.size());
    for (const char32_t cp : folded.toUcs4())
        out += (cp >= 0x20 && cp <= 0x7E) ? QChar(char16_t(cp)) : QChar(u' ');
    return out;
}

QString padLeftInt(qint64 value, int width)
{
    return fitToWidth(asciiFieldText(QString::number(value)), width);
}

namespace {

QString cNumberText(double value, std::chars_format format, int precision)
{
    // std::to_chars with a precision writes exactly what printf writes in the
    // C locale, whatever the user's locale.
    std::array<char, 512> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, qBound(0, precision, 100));
    return result.ec == std::errc() ? QString::fromLatin1(buffer.data(), qsizetype(result.ptr - buffer.data()))
                                    : QString();
}

} // namespace

QString fixedNumberText(double value, int decimals)
{
    return cNumberText(value, std::chars_format::fixed, decimals);
}

QString generalNumberText(double value, int precision)
{
    return cNumberText(value, std::chars_format::general, precision);
}

QList<uint> plainOrderKey(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C).toUcs4();
}

bool plainOrderLess(const QString& a, const QString& b)
{
    const QList<uint> x = plainOrderKey(a);
    const QList<uint> y = plainOrderKey(b);
    return std::lexicographical_compare(x.cbegin(), x.cend(), y.cbegin(), y.cend());
}

QString padLeftDecimal(double value, int decimals, int width)
{
    return fitToWidth(asciiFieldText(fixedNumberText(value, decimals)), width);
}

QString columnText(const QString& line, int from, int to)
{
    return trimmedSpacesAndTabs(columnSlice(line, from, to));
}

QString rawColumnText(const QString& line, int from, int to)
{
    return columnSlice(line, from, to);
}

std::optional<qint64> parsePlainInteger(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        i = 1;
    }
    if (i >= text.size())
        return std::nullopt;
    quint64 value = 0;
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const quint64 digit = quint64(c - u'0');
        if (value > (limit - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    if (negative)
        return value == quint64(std::numeric_limits<qint64>::max()) + 1 ? std::numeric_limits<qint64>::min()
                                                                       : -qint64(value);
    return qint64(value);
}

QString withDecimalPoints(const QString& text)
{
    if (!text.contains(QLatin1Char(',')))
        return text;
    static const QRegularExpression decimalComma(
        QStringLiteral(R"((?<![\d.,:])((?:\d{1,2}:){0,2}\d+),(\d{2})(?!\d|[.,]\d))"));
    QString out = text;
    out.replace(decimalComma, QStringLiteral("\\1.\\2"));
    return out;
}

bool codePointLess(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        if (x == y)
            continue;
        // Surrogates (U+D800 … U+DFFF) stand for code points above U+FFFF, so
        // they move above U+E000 … U+FFFF; nothing else changes order.
        if (x >= 0xD800 && y >= 0xD800) {
            x = x >= 0xE000 ? char16_t(x - 0x800) : char16_t(x + 0x2000);
            y = y >= 0xE000 ? char16_t(y - 0x800) : char16_t(y + 0x2000);
        }
        return x < y;
    }
    return a.size() < b.size();
}

} // namespace qvl
