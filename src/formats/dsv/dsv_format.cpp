/*
 * Turns list text into records and typed values without keeping state between calls. Text is cut
 * into physical lines, a line can be freed of its comments and tested as the start of a record,
 * and a record is then split at its colon and semicolons into trimmed fields. Value readers take
 * one such field and answer unreadable text with zero, false or no value instead of an error.
 * Splitting yields views, so the text passed in must outlive them; parseRecord is the variant that
 * copies.
 */
#include "formats/dsv/dsv_format.h"

#include "model/text_fields.h"

#include <QChar>

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace qvl::dsv {

namespace {

// The size is spelled out: a 42nd name does not compile until it is raised, while a removed name
// would leave a null entry, which compares equal to an empty text.
constexpr std::array<const char16_t*, 41> knownElementNames{
    u"FORMAT", u"ERZEUGER", u"VERANSTALTUNG", u"VERANSTALTUNGSORT", u"AUSSCHREIBUNGIMNETZ", u"VERANSTALTER",
    u"AUSRICHTER", u"MELDEADRESSE", u"MELDESCHLUSS", u"BANKVERBINDUNG", u"LASTSCHRIFT", u"BESONDERES",
    u"NACHWEIS", u"ABSCHNITT", u"WETTKAMPF", u"WERTUNG", u"PFLICHTZEIT", u"MELDEGELD", u"VEREIN",
    u"ANSPRECHPARTNER", u"KARIMELDUNG", u"KARIABSCHNITT", u"TRAINER", u"PNMELDUNG", u"HANDICAP", u"STARTPN",
    u"STMELDUNG", u"STARTST", u"STAFFELPERSON", u"KAMPFGERICHT", u"PERSON", u"PERSONENERGEBNIS",
    u"PNZWISCHENZEIT", u"PNREAKTION", u"STAFFEL", u"STAFFELERGEBNIS", u"STZWISCHENZEIT", u"STABLOESE",
    u"PNERGEBNIS", u"STERGEBNIS", u"DATEIENDE"};

// Code point at `i`, advancing `i` past it; a lone surrogate stands for itself.
char32_t nextCodePoint(QStringView text, qsizetype& i)
{
    const QChar c = text[i++];
    // `i` has moved on already, so the bound check keeps a high surrogate at the very end from
    // reading past the text.
    if (c.isHighSurrogate() && i < text.size() && text[i].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[i++]);
    return c.unicode();
}

// QChar::isDigit would also accept digits of other scripts, which the number readers' subtraction
// of '0' and casts to char can't handle.
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

} // namespace

bool isKnownElement(QStringView name)
{
    // The comparison is exact, so a name in lower case is unknown.
    for (const char16_t* known : knownElementNames) {
        if (name == QStringView(known))
            return true;
    }
    return false;
}

bool isBlank(char32_t c)
{
    // Below 0x80 these two are the blanks, which spares common text the category lookup. A
    // no-break space is in the category and counts as blank.
    if (c < 0x80)
        return c == U'\t' || c == U' ';
    return QChar::category(c) == QChar::Separator_Space;
}

QStringView trimmedView(QStringView text)
{
    // The shared trim takes exactly the blanks of `isBlank`.
    return trimmedSpacesAndTabsView(text);
}

QString trimBlanks(QStringView text)
{
    return trimmedView(text).toString();
}

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

// A CR LF pair is two breaks: "a\r\nb" gives "a", "" and "b". An empty text gives one empty line,
// and a final break adds an empty line after it.
std::vector<QStringView> physicalLines(QStringView text)
{
    std::vector<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineBreak(text[i])) {
            lines.push_back(text.sliced(start, i - start));
            start = i + 1;
        }
    }
    lines.push_back(text.sliced(start));
    return lines;
}

// Removes each "(* ... *)" and joins what stands around it: "A(*x*)B" becomes "AB". Comments don't
// nest, and one left open swallows the rest of this line without reaching into the next.
QString stripComments(QStringView line)
{
    QString out;
    while (true) {
        const qsizetype open = line.indexOf(u"(*");
        if (open < 0) {
            out += line;
            return out;
        }
        out += line.first(open);
        // The search begins behind the opening mark, so the star in "(*)" can't serve for both
        // marks.
        const qsizetype close = line.indexOf(u"*)", open + 2);
        if (close < 0)
            return out;
        line = line.sliced(close + 2);
    }
}

// Accepts a head of upper-case letters and numbers that begins with a letter. With a colon any
// such name will do, so unknown elements still start a record; without one it must be a known
// name, as in a bare "DATEIENDE". "Info: x" fails at the "n".
bool isRecordStart(QStringView line)
{
    const qsizetype colon = line.indexOf(u':');
    const QStringView head = trimmedView(colon < 0 ? line : line.first(colon));
    if (head.isEmpty())
        return false;
    qsizetype i = 0;
    bool first = true;
    while (i < head.size()) {
        const char32_t c = nextCodePoint(head, i);
        if (first && !QChar::isLetter(c))
            return false;
        first = false;
        if (!QChar::isUpper(c) && !QChar::isNumber(c))
            return false;
    }
    return colon >= 0 || isKnownElement(head);
}

void splitRecord(QStringView line, RecordView& record)
{
    // Clearing keeps the vector's capacity, which is what makes reusing one record from line to
    // line cheap.
    record.fields.clear();
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0) {
        record.element = line;
        return;
    }
    record.element = trimmedView(line.first(colon));
    const QStringView rest = line.sliced(colon + 1);
    qsizetype start = 0;
    // The loop runs one step past the end so that the last field is stored even without a closing
    // semicolon.
    for (qsizetype i = 0; i <= rest.size(); ++i) {
        if (i == rest.size() || rest[i] == u';') {
            record.fields.push_back(trimmedView(rest.sliced(start, i - start)));
            start = i + 1;
        }
    }
    // A closing semicolon ends the last field and doesn't begin another: "X:a;b;" has two fields,
    // "X:a;;" keeps "a" and one empty field. A lone empty field stays, so "X:" has one.
    if (record.fields.size() > 1 && record.fields.back().isEmpty() && trimmedView(rest).endsWith(u';'))
        record.fields.pop_back();
}

Record parseRecord(QStringView line)
{
    RecordView view;
    splitRecord(line, view);
    Record record;
    // Copies and upper-cases the element, whereas splitRecord leaves it as written.
    record.element = view.element.toString().toUpper();
    record.fields.reserve(qsizetype(view.fields.size()));
    for (QStringView f : view.fields)
        record.fields.append(f.toString());
    return record;
}

QString field(const QStringList& fields, qsizetype index)
{
    if (index < 0 || index >= fields.size())
        return QString();
    // Fields of parsed records are trimmed already; only others need a copy.
    const QString& f = fields[index];
    // The empty test must come first, since front() and back() need a character. Returning the
    // string itself shares its data instead of allocating.
    if (f.isEmpty() || (!isBlank(f.front().unicode()) && !isBlank(f.back().unicode())))
        return f;
    return trimBlanks(f);
}

QString codeField(const QStringList& fields, qsizetype index)
{
    return field(fields, index).toUpper();
}

std::optional<ListType> listTypeFromText(const QString& text)
{
    const QString trimmed = trimBlanks(text);
    for (ListType type : allListTypes) {
        if (trimmed.compare(rawValue(type), Qt::CaseInsensitive) == 0)
            return type;
    }
    return std::nullopt;
}

// Accepts one optional sign and ASCII digits: "+12" is 12, "12a" is 0. A caller can't tell an
// unreadable text from a written zero.
qint64 parseInt(QStringView text)
{
    const QStringView t = trimmedView(text);
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ++i;
    }
    if (i == t.size())
        return 0;
    qint64 value = 0;
    for (; i < t.size(); ++i) {
        if (!isAsciiDigit(t[i]))
            return 0;
        value = value * 10 + (t[i].unicode() - u'0');
        // Checked after each digit, so the value never exceeds 9,999,999,999 and can't overflow.
        // The limit is on the value, which lets leading zeros pass.
        if (value > maxWholeNumber)
            return 0;
    }
    return negative ? -value : value;
}

qint64 intField(qsizetype index, const QStringList& fields)
{
    return index >= 0 && index < fields.size() ? parseInt(fields[index]) : 0;
}

namespace {

// parseDecimal, optionally reading a comma as the decimal point.
std::optional<double> decimalValue(QStringView text, bool commaIsPoint)
{
    // Check the C syntax first, then let from_chars (locale-free) convert.
    // Numbers in lists are short enough for the string's own buffer.
    std::string ascii;
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto isPoint = [&](QChar c) { return c == u'.' || (commaIsPoint && c == u','); };
    // from_chars refuses a leading plus, so it is skipped, while a minus is passed on.
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            ascii += '-';
        ++i;
    }
    // Counts digits on both sides of the point, so ".5" and "5." are numbers but "." is not.
    qsizetype digits = 0;
    while (i < n && isAsciiDigit(text[i])) {
        ascii += char(text[i++].unicode());
        ++digits;
    }
    if (i < n && isPoint(text[i])) {
        ascii += '.';
        ++i;
        while (i < n && isAsciiDigit(text[i])) {
            ascii += char(text[i++].unicode());
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        const size_t mark = ascii.size();
        ascii += 'e';
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ascii += char(text[j++].unicode());
        qsizetype expDigits = 0;
        while (j < n && isAsciiDigit(text[j])) {
            ascii += char(text[j++].unicode());
            ++expDigits;
        }
        // Without exponent digits `i` stays on the "e", and the test for unused text below then
        // rejects the whole, as for "1e".
        if (expDigits > 0)
            i = j;
        else
            ascii.resize(mark);
    }
    if (i != n)
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too large gives an infinity, too small a zero, as strtod would.
        const auto e = ascii.find('e');
        const bool hugeExponent = e != std::string::npos && ascii[e + 1] != '-';
        const bool negative = !ascii.empty() && ascii.front() == '-';
        if (hugeExponent)
            return negative ? -HUGE_VAL : HUGE_VAL;
        return negative ? -0.0 : 0.0;
    }
    if (error != std::errc() || end != ascii.data() + ascii.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> parseDecimal(QStringView text)
{
    // Nothing is trimmed here: a blank at either end makes the text unreadable, as does a comma.
    return decimalValue(text, false);
}

std::optional<double> parseTime(QStringView text)
{
    // Parts between colons, empty ones skipped; a comma is the decimal point.
    const QStringView t = trimmedView(text);
    QStringView parts[3];
    int count = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= t.size(); ++i) {
        if (i == t.size() || t[i] == u':') {
            if (i > start) {
                // Tested when a fourth non-empty part turns up, before it could be written past
                // the array.
                if (count == 3)
                    return std::nullopt;
                parts[count++] = t.sliced(start, i - start);
            }
            start = i + 1;
        }
    }
    if (count == 0)
        return std::nullopt;
    double value = 0;
    for (int i = 0; i < count; ++i) {
        const std::optional<double> part = decimalValue(parts[i], true);
        if (!part)
            return std::nullopt;
        // Each further part shifts the sum by sixty: "1:02,50" gives 1 * 60 + 2.5 = 62.5, and
        // "00:01:02,50" gives the same. Parts aren't held below sixty, so "1:75" is 135.
        value = i == 0 ? *part : value * 60 + *part;
    }
    // An exponent can make a part infinite, hence the finite test. "00:00:00,00" ends here as no
    // time.
    if (!std::isfinite(value) || !(value > 0) || value > maxTimeSeconds)
        return std::nullopt;
    return value;
}

std::optional<QDate> parseDate(QStringView text)
{
    const QString t = trimBlanks(text);
    if (t.isEmpty())
        return std::nullopt;
    const QStringList parts = t.split(u'.');
    if (parts.size() != 3)
        return std::nullopt;
    // The length limits keep toInt within range and demand a four-digit year: "1.5.2024" is read,
    // "01.05.24" is not.
    const auto digitsOnly = [](const QString& s, qsizetype minLength, qsizetype maxLength) {
        if (s.size() < minLength || s.size() > maxLength)
            return false;
        for (QChar c : s) {
            if (!isAsciiDigit(c))
                return false;
        }
        return true;
    };
    if (!digitsOnly(parts[0], 1, 2) || !digitsOnly(parts[1], 1, 2) || !digitsOnly(parts[2], 4, 4))
        return std::nullopt;
    const QDate date(parts[2].toInt(), parts[1].toInt(), parts[0].toInt());
    // Digits alone don't make a date; "31.02.2024" is refused here.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

double parseAmount(QStringView text)
{
    QString t = trimBlanks(text);
    // Grouping points must go before the comma becomes one, or the decimal point would be removed
    // too: "1.234,50" turns into "1234.50".
    t.remove(u'.');
    t.replace(u',', u'.');
    const std::optional<double> value = parseDecimal(t);
    if (!value || !std::isfinite(*value))
        return 0;
    return *value;
}

bool parseFlag(QStringView text)
{
    const QStringView t = trimmedView(text);
    return t == u"J" || t == u"j";
}

bool parseEarly(QStringView text)
{
    const QString t = trimBlanks(text);
    // An early change is told by its sign alone, a hyphen or an en dash (U+2013); the number after
    // it isn't looked at.
    return t.startsWith(u'-') || t.startsWith(QChar(0x2013));
}

QString dateText(const std::optional<QDate>& date)
{
    if (!date || !date->isValid())
        return QString();
    // Pads day and month to two digits, a form that parseDate reads back.
    return date->toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace qvl::dsv
