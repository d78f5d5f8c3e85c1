/*
 * Turns a template's settings into text and bytes, and the template itself into JSON and back. One
 * list per style enum pairs each value with its stored name, and two macros derive the list of
 * choices and the raw names from it. The formatting functions take a style and a value and keep no
 * state, so they can be called in any order. Reading JSON begins with a default template and
 * replaces only what it understands, and it never yields a built-in one. Copying gives the
 * template and its columns new ids, and the hash runs over the same members that are stored.
 */
#include "reports/entries_export/entries_csv_template.h"

#include "model/text_fields.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QStringEncoder>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qvl {

namespace {

// Digits by std::to_chars: no locale, no grouping.
QString digits(qint64 value, int width = 0)
{
    char buffer[32];
    // The sign is set aside so that the zeros go between it and the digits: digits(-5, 2) is
    // "-05". The width counts digits alone and is a minimum, so digits(5, 2) is "05" while
    // digits(123, 2) stays "123".
    const bool negative = value < 0;
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, negative ? -value : value).ptr;
    QString text = QString::fromLatin1(buffer, int(end - buffer));
    if (text.size() < width)
        text.prepend(QString(width - text.size(), QLatin1Char('0')));
    return negative ? QLatin1Char('-') + text : text;
}

// Declared without a body on purpose of use: naming an enum that has no list below stops the build
// instead of giving an empty list.
template <typename E>
struct Cases;

// Writes the specialisation of Cases for one enum. The pairs arrive as variadic arguments because
// the preprocessor splits at the commas inside their braces; __VA_ARGS__ puts them back together
// unchanged. The vector is made on first use.
#define QVL_CASES(E, ...)                                                                                          \
    template <>                                                                                                    \
    struct Cases<E> {                                                                                              \
        static const std::vector<std::pair<E, const char*>>& rows()                                               \
        {                                                                                                          \
            static const std::vector<std::pair<E, const char*>> r{__VA_ARGS__};                                    \
            return r;                                                                                              \
        }                                                                                                          \
    };

// The quoted names are what stored templates contain, so changing one makes older values
// unreadable and the setting falls back to its default. The order of the pairs is the order
// allCases returns. `short_` has its underscore because short is a C++ keyword; its stored name is
// plain "short".
QVL_CASES(EntriesCSVRowMode, {EntriesCSVRowMode::perEntry, "perEntry"}, {EntriesCSVRowMode::perAthlete, "perAthlete"})
QVL_CASES(EntriesCSVDelimiter, {EntriesCSVDelimiter::comma, "comma"}, {EntriesCSVDelimiter::semicolon, "semicolon"},
          {EntriesCSVDelimiter::tab, "tab"})
QVL_CASES(EntriesCSVPreamble, {EntriesCSVPreamble::none, "none"},
          {EntriesCSVPreamble::splashMeetLine, "splashMeetLine"})
QVL_CASES(EntriesCSVDateStyle, {EntriesCSVDateStyle::dayMonthYearSlash, "dayMonthYearSlash"},
          {EntriesCSVDateStyle::monthDayYearSlash, "monthDayYearSlash"},
          {EntriesCSVDateStyle::dayMonthYearDot, "dayMonthYearDot"}, {EntriesCSVDateStyle::iso, "iso"},
          {EntriesCSVDateStyle::yearMonthDaySlash, "yearMonthDaySlash"})
QVL_CASES(EntriesCSVYearStyle, {EntriesCSVYearStyle::gregorian, "gregorian"},
          {EntriesCSVYearStyle::buddhist, "buddhist"})
QVL_CASES(EntriesCSVTimeStyle, {EntriesCSVTimeStyle::minutesWhenNeeded, "minutesWhenNeeded"},
          {EntriesCSVTimeStyle::alwaysMinutes, "alwaysMinutes"}, {EntriesCSVTimeStyle::paddedMinutes, "paddedMinutes"},
          {EntriesCSVTimeStyle::seconds, "seconds"})
QVL_CASES(EntriesCSVNameOrder, {EntriesCSVNameOrder::firstLast, "firstLast"},
          {EntriesCSVNameOrder::lastCommaFirst, "lastCommaFirst"}, {EntriesCSVNameOrder::lastFirst, "lastFirst"})
QVL_CASES(EntriesCSVGenderStyle, {EntriesCSVGenderStyle::letter, "letter"}, {EntriesCSVGenderStyle::word, "word"},
          {EntriesCSVGenderStyle::upperWord, "upperWord"}, {EntriesCSVGenderStyle::menWomen, "menWomen"},
          {EntriesCSVGenderStyle::boysGirls, "boysGirls"}, {EntriesCSVGenderStyle::japanese, "japanese"})
QVL_CASES(EntriesCSVStrokeStyle, {EntriesCSVStrokeStyle::english, "english"}, {EntriesCSVStrokeStyle::short_, "short"},
          {EntriesCSVStrokeStyle::splash, "splash"}, {EntriesCSVStrokeStyle::sdifNumber, "sdifNumber"},
          {EntriesCSVStrokeStyle::japanese, "japanese"})
QVL_CASES(EntriesCSVEncoding, {EntriesCSVEncoding::utf8, "utf8"}, {EntriesCSVEncoding::utf8BOM, "utf8BOM"},
          {EntriesCSVEncoding::shiftJIS, "shiftJIS"})

#undef QVL_CASES

} // namespace

// Defines two functions for an enum from its Cases list: allCases gives the values in list order,
// rawValue looks up the stored name. A value missing from the list gives an empty text, so a new
// enumerator must be added to its QVL_CASES line as well.
#define QVL_STYLE(E)                                                                                               \
    template <>                                                                                                    \
    const std::vector<E>& allCases<E>()                                                                            \
    {                                                                                                              \
        static const std::vector<E> all = [] {                                                                     \
            std::vector<E> values;                                                                                 \
            for (const auto& [value, raw] : Cases<E>::rows())                                                      \
                values.push_back(value);                                                                           \
            return values;                                                                                         \
        }();                                                                                                       \
        return all;                                                                                                \
    }                                                                                                              \
    template <>                                                                                                    \
    QString rawValue<E>(E value)                                                                                   \
    {                                                                                                              \
        for (const auto& [v, raw] : Cases<E>::rows()) {                                                            \
            if (v == value)                                                                                        \
                return QString::fromLatin1(raw);                                                                   \
        }                                                                                                          \
        return {};                                                                                                 \
    }

// These stand outside the unnamed namespace because a specialisation has to be declared in a
// namespace that encloses its primary template. They also come before toJson and qHash, which use
// rawValue: a specialisation must be declared before a use that would instantiate it.
QVL_STYLE(EntriesCSVRowMode)
QVL_STYLE(EntriesCSVDelimiter)
QVL_STYLE(EntriesCSVPreamble)
QVL_STYLE(EntriesCSVDateStyle)
QVL_STYLE(EntriesCSVYearStyle)
QVL_STYLE(EntriesCSVTimeStyle)
QVL_STYLE(EntriesCSVNameOrder)
QVL_STYLE(EntriesCSVGenderStyle)
QVL_STYLE(EntriesCSVStrokeStyle)
QVL_STYLE(EntriesCSVEncoding)

#undef QVL_STYLE

template <>
QString optionLabel<EntriesCSVRowMode>(EntriesCSVRowMode value)
{
    // Any value other than perEntry gets the roster label, so a third row mode would need a switch
    // here.
    return value == EntriesCSVRowMode::perEntry ? QStringLiteral("One row per entry")
                                                : QStringLiteral("One row per athlete (roster)");
}

template <>
QString optionLabel<EntriesCSVDelimiter>(EntriesCSVDelimiter value)
{
    switch (value) {
    case EntriesCSVDelimiter::comma: return QStringLiteral("Comma ( , )");
    case EntriesCSVDelimiter::semicolon: return QStringLiteral("Semicolon ( ; )");
    case EntriesCSVDelimiter::tab: return QStringLiteral("Tab");
    }
    return {};
}

template <>
QString optionLabel<EntriesCSVPreamble>(EntriesCSVPreamble value)
{
    return value == EntriesCSVPreamble::none ? QStringLiteral("None")
                                             : QStringLiteral("Splash meet line (name; city; nation; course; date)");
}

template <>
QString optionLabel<EntriesCSVDateStyle>(EntriesCSVDateStyle value)
{
    // Derived from the pattern the dates are described by, so the two can't drift apart:
    // "dd/MM/yyyy" is shown as "DD/MM/YYYY".
    return datePattern(value).toUpper();
}

template <>
QString optionLabel<EntriesCSVYearStyle>(EntriesCSVYearStyle value)
{
    return value == EntriesCSVYearStyle::gregorian ? QStringLiteral("Western (2014)")
                                                   : QStringLiteral("Thai Buddhist Era (2557)");
}

template <>
QString optionLabel<EntriesCSVTimeStyle>(EntriesCSVTimeStyle value)
{
    // The labels are what formatTime gives for 28.45 and 65.32 seconds in each style; keep them in
    // step with it by hand. Showing two times makes the difference visible, since most styles
    // differ just below one minute or in the padding.
    switch (value) {
    case EntriesCSVTimeStyle::minutesWhenNeeded: return QStringLiteral("28.45 / 1:05.32");
    case EntriesCSVTimeStyle::alwaysMinutes: return QStringLiteral("0:28.45 / 1:05.32");
    case EntriesCSVTimeStyle::paddedMinutes: return QStringLiteral("00:28.45 / 01:05.32");
    case EntriesCSVTimeStyle::seconds: return QStringLiteral("28.45 / 65.32");
    }
    return {};
}

template <>
QString optionLabel<EntriesCSVNameOrder>(EntriesCSVNameOrder value)
{
    switch (value) {
    case EntriesCSVNameOrder::firstLast: return QStringLiteral("First Last");
    case EntriesCSVNameOrder::lastCommaFirst: return QStringLiteral("Last, First");
    case EntriesCSVNameOrder::lastFirst: return QStringLiteral("Last First");
    }
    return {};
}

template <>
QString optionLabel<EntriesCSVGenderStyle>(EntriesCSVGenderStyle value)
{
    return sample(value);
}

template <>
QString optionLabel<EntriesCSVStrokeStyle>(EntriesCSVStrokeStyle value)
{
    // Each label shows the individual freestyle and medley words of the matching row in
    // strokeText, apart from the SDIF one, which gives the range of numbers.
    switch (value) {
    case EntriesCSVStrokeStyle::english: return QStringLiteral("Freestyle / Individual Medley");
    case EntriesCSVStrokeStyle::short_: return QStringLiteral("Free / IM");
    case EntriesCSVStrokeStyle::splash: return QStringLiteral("FREE / MEDLEY (Splash, Lenex)");
    case EntriesCSVStrokeStyle::sdifNumber: return QStringLiteral("1\u20137 (SDIF codes)");
    case EntriesCSVStrokeStyle::japanese: return QStringLiteral("自由形 / 個人メドレー");
    }
    return {};
}

template <>
QString optionLabel<EntriesCSVEncoding>(EntriesCSVEncoding value)
{
    switch (value) {
    case EntriesCSVEncoding::utf8: return QStringLiteral("UTF-8");
    case EntriesCSVEncoding::utf8BOM: return QStringLiteral("UTF-8 with BOM (best for Excel)");
    case EntriesCSVEncoding::shiftJIS: return QStringLiteral("Shift_JIS (日本語 Excel)");
    }
    return {};
}

QString delimiterText(EntriesCSVDelimiter delimiter)
{
    switch (delimiter) {
    case EntriesCSVDelimiter::comma: return QStringLiteral(",");
    case EntriesCSVDelimiter::semicolon: return QStringLiteral(";");
    case EntriesCSVDelimiter::tab: return QStringLiteral("\t");
    }
    // Reached only by a value outside the enum; the comma keeps the cells separated even then.
    return QStringLiteral(",");
}

// Capital MM is the month; in Qt's date formats the lower-case mm means minutes, so the case of
// the letters matters. The same text, in capitals, is the option label.
QString datePattern(EntriesCSVDateStyle style)
{
    switch (style) {
    case EntriesCSVDateStyle::dayMonthYearSlash: return QStringLiteral("dd/MM/yyyy");
    case EntriesCSVDateStyle::monthDayYearSlash: return QStringLiteral("MM/dd/yyyy");
    case EntriesCSVDateStyle::dayMonthYearDot: return QStringLiteral("dd.MM.yyyy");
    case EntriesCSVDateStyle::iso: return QStringLiteral("yyyy-MM-dd");
    case EntriesCSVDateStyle::yearMonthDaySlash: return QStringLiteral("yyyy/MM/dd");
    }
    return QStringLiteral("MM/dd/yyyy");
}

// Rounds once to whole hundredths and takes every part from that integer, so a carry reaches the
// minutes. No value comes back for a time that is negative, not finite or at least
// entriesCSVMaxTime; the caller has to decide what an entry without a usable time shows.
std::optional<QString> formatTime(EntriesCSVTimeStyle style, double seconds)
{
    // The range test comes before rounding, so the conversion to an integer
    // is always defined.
    if (!std::isfinite(seconds) || seconds < 0 || seconds >= entriesCSVMaxTime)
        return std::nullopt;
    // For 65.32 seconds h is 6532, even if the product lands a hair below it: cs = 32, s = 65, ss
    // = 5, m = 1. For 59.996 h rounds up to 6000, which gives "1:00.00" and not "60.00".
    const qint64 h = std::llround(seconds * 100);
    const qint64 cs = h % 100;
    const qint64 s = h / 100;
    const qint64 ss = s % 60;
    const qint64 m = h / 6000;
    switch (style) {
    case EntriesCSVTimeStyle::minutesWhenNeeded:
        // Tests the rounded value, not `seconds`, so a time that rounds up to a minute takes the
        // form with minutes. Below 6000 there are no minutes to lose, and the seconds are not
        // padded: 5.3 is "5.30".
        if (h < 6000)
            return digits(ss) + QLatin1Char('.') + digits(cs, 2);
        return digits(m) + QLatin1Char(':') + digits(ss, 2) + QLatin1Char('.') + digits(cs, 2);
    case EntriesCSVTimeStyle::alwaysMinutes:
        return digits(m) + QLatin1Char(':') + digits(ss, 2) + QLatin1Char('.') + digits(cs, 2);
    case EntriesCSVTimeStyle::paddedMinutes:
        // Two digits is the least width for the minutes, not a limit: 65.32 seconds gives
        // "01:05.32", and 100 minutes would give "100:00.00".
        return digits(m, 2) + QLatin1Char(':') + digits(ss, 2) + QLatin1Char('.') + digits(cs, 2);
    // Uses the total seconds `s`, not the remainder `ss`; with `ss` 65.32 would come out as
    // "5.32".
    case EntriesCSVTimeStyle::seconds:
        return digits(s) + QLatin1Char('.') + digits(cs, 2);
    }
    return std::nullopt;
}

// QString's own comparison works on UTF-16 units, where a character above U+FFFF starts with a
// surrogate (D800 to DFFF) and sorts before U+E000 to U+FFFF. Comparing UCS-4 keeps true code
// point order: U+FF21 comes before U+20BB7, although the latter's first unit, D842, is smaller. No
// locale takes part, so the order is the same on every machine.
bool codePointLess(const QString& a, const QString& b)
{
    const auto x = a.toUcs4();
    const auto y = b.toUcs4();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

// Spreadsheet programs may take a cell that begins with one of these characters as a formula; a
// leading apostrophe makes it text. The apostrophe becomes part of the value, so "-5" is returned
// as "'-5", and a reader that isn't a spreadsheet will see it. Only the first character is looked
// at, and quoting for the delimiter is not done here.
QString guardFormula(const QString& text)
{
    if (text.isEmpty())
        return text;
    switch (text.front().unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return QLatin1Char('\'') + text;
    default:
        return text;
    }
}

QString joinName(EntriesCSVNameOrder order, const QString& first, const QString& last)
{
    // Trimming comes before the empty tests so that a name of spaces counts as missing. With one
    // part missing the other is returned alone, which keeps lastCommaFirst from leaving a comma
    // with nothing after it.
    const QString f = trimmedSpacesAndTabs(first);
    const QString l = trimmedSpacesAndTabs(last);
    if (f.isEmpty())
        return l;
    if (l.isEmpty())
        return f;
    switch (order) {
    case EntriesCSVNameOrder::firstLast: return f + QLatin1Char(' ') + l;
    case EntriesCSVNameOrder::lastCommaFirst: return l + QStringLiteral(", ") + f;
    case EntriesCSVNameOrder::lastFirst: return l + QLatin1Char(' ') + f;
    }
    return f + QLatin1Char(' ') + l;
}

// The numeric value of the style picks the row of the table, so the rows must follow the order of
// the enumerators, and a new style needs a row in the same place.
QString genderText(EntriesCSVGenderStyle style, Gender gender)
{
    // Whatever is neither male nor female uses the third column, the mixed one.
    const int g = gender == Gender::male ? 0 : gender == Gender::female ? 1 : 2;
    static const char* const words[6][3] = {
        {"M", "F", "X"},
        {"Male", "Female", "Mixed"},
        {"MALE", "FEMALE", "MIXED"},
        {"Men", "Women", "Mixed"},
        {"Boys", "Girls", "Mixed"},
        {"男子", "女子", "混合"},
    };
    return QString::fromUtf8(words[int(style)][g]);
}

// Built from genderText itself, so the option label shows the very words the file will hold, such
// as "Men / Women".
QString sample(EntriesCSVGenderStyle style)
{
    return genderText(style, Gender::male) + QStringLiteral(" / ") + genderText(style, Gender::female);
}

// Rows follow the numeric value of the style and columns the order in the comment below. `relay`
// matters for freestyle and medley alone; a backstroke relay reads like the individual event. In
// SDIF numbers, free is 1 and its relay 6, medley 5 and its relay 7, while diving has no number
// and gives an empty text.
QString strokeText(EntriesCSVStrokeStyle style, Stroke stroke, bool relay)
{
    // free, free relay, back, breast, fly, im, im relay, diving
    static const char* const words[5][8] = {
        {"Freestyle", "Freestyle Relay", "Backstroke", "Breaststroke", "Butterfly", "Individual Medley",
         "Medley Relay", "Diving"},
        {"Free", "Free Relay", "Back", "Breast", "Fly", "IM", "Medley Relay", "Diving"},
        {"FREE", "FREE", "BACK", "BREAST", "FLY", "MEDLEY", "MEDLEY", "DIVING"},
        {"1", "6", "2", "3", "4", "5", "7", ""},
        {"自由形", "フリーリレー", "背泳ぎ", "平泳ぎ", "バタフライ", "個人メドレー", "メドレーリレー", "飛込"},
    };
    // Stays 0, the freestyle column, for a value no case names, so a new Stroke needs both a case
    // here and a column in every row of the table.
    int column = 0;
    switch (stroke) {
    case Stroke::free: column = relay ? 1 : 0; break;
    case Stroke::back: column = 2; break;
    case Stroke::breast: column = 3; break;
    case Stroke::fly: column = 4; break;
    case Stroke::im: column = relay ? 6 : 5; break;
    case Stroke::diving: column = 7; break;
    }
    return QString::fromUtf8(words[int(style)][column]);
}

namespace {

// Characters Japanese text often holds that the code page 932 converter has
// no mapping for, and the twins it does write.
char32_t foldForShiftJIS(char32_t c)
{
    // Each replacement is one code point for one, so the count of characters stays the same. Since
    // the fold runs before encoding, these characters come out as their look-alike twins and not
    // as "?".
    switch (c) {
    case 0x301C: return 0xFF5E; // wave dash
    case 0x2014: return 0x2015; // em dash
    case 0x2212: return 0xFF0D; // minus sign
    case 0x2016: return 0x2225; // double vertical line
    case 0x00A2: return 0xFFE0; // cent
    case 0x00A3: return 0xFFE1; // pound
    case 0x00AC: return 0xFFE2; // not sign
    default: return c;
    }
}

} // namespace

// Converts one code point at a time so that a failure costs one "?" and not the rest of the text.
// Each code point adds at least one byte, so an empty result for a non-empty text can only mean
// that the converter is not available; encode depends on this.
QByteArray encodeShiftJIS(const QString& text)
{
    QByteArray out;
    // Whether Qt can write Shift_JIS depends on how it was built and on the platform, so this is
    // asked at run time.
    if (!QStringEncoder("Shift_JIS").isValid())
        return out;
    // A character takes at most two bytes in this encoding, so this room is enough without
    // growing.
    out.reserve(text.size() * 2);
    // The converter's error mark stays set once raised, so a fresh one takes
    // over after each character it could not write.
    std::optional<QStringEncoder> encoder;
    // Working on code points and not on UTF-16 units keeps a surrogate pair together: a character
    // outside the first plane that can't be written becomes one "?", not two.
    const auto codePoints = text.toUcs4();
    for (char32_t c : codePoints) {
        c = foldForShiftJIS(c);
        // A lone surrogate comes through toUcs4 as itself; it has no bytes.
        if (c >= 0xD800 && c <= 0xDFFF) {
            // Skips the converter, so a lone surrogate doesn't raise its error mark and the
            // current encoder can go on.
            out += '?';
            continue;
        }
        // Created on the first character that needs it and again after a reset, so text without
        // failures uses a single encoder throughout. Stateless keeps one call from carrying
        // anything over to the next.
        if (!encoder)
            encoder.emplace("Shift_JIS", QStringConverter::Flag::Stateless);
        const QByteArray bytes = encoder->encode(QString::fromUcs4(&c, 1));
        // The converter marks what it cannot write with an error, or writes
        // FC FC, which no Japanese reader takes; both become "?".
        if (encoder->hasError() || bytes.isEmpty() || bytes == QByteArrayLiteral("\xFC\xFC")) {
            out += '?';
            // Drops the encoder along with its raised error mark; otherwise every later character
            // would be taken as a failure too.
            encoder.reset();
        } else {
            out += bytes;
        }
    }
    return out;
}

QByteArray encode(EntriesCSVEncoding encoding, const QString& text)
{
    switch (encoding) {
    case EntriesCSVEncoding::utf8: return text.toUtf8();
    // The three bytes are the UTF-8 byte order mark, by which Excel recognises the file as UTF-8.
    // They are added even when the text is empty, so this function must be given the whole file at
    // once and not piece by piece.
    case EntriesCSVEncoding::utf8BOM: return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
    case EntriesCSVEncoding::shiftJIS: {
        const QByteArray bytes = encodeShiftJIS(text);
        // An empty result for a non-empty text means there is no Shift_JIS converter, and UTF-8 is
        // written so that the data isn't lost. The bytes are then not in the chosen encoding, and
        // the caller isn't told. An empty text passes through as empty.
        if (bytes.isEmpty() && !text.isEmpty())
            return text.toUtf8();
        return bytes;
    }
    }
    return text.toUtf8();
}

// The array keeps the order of the columns, which is their order in the file. Styles are stored by
// raw name, so enumerators can be reordered without touching stored templates. isBuiltIn is
// written too, but fromJson doesn't take it over. A new setting needs a line here, in fromJson and
// in qHash.
QJsonObject EntriesCSVTemplate::toJson() const
{
    QJsonArray columnArray;
    for (const auto& column : columns)
        columnArray.append(column.toJson());
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("notes"), notes},
        {QStringLiteral("isBuiltIn"), isBuiltIn},
        {QStringLiteral("columns"), columnArray},
        {QStringLiteral("rowMode"), rawValue(rowMode)},
        {QStringLiteral("delimiter"), rawValue(delimiter)},
        {QStringLiteral("includeHeader"), includeHeader},
        {QStringLiteral("preamble"), rawValue(preamble)},
        {QStringLiteral("dateStyle"), rawValue(dateStyle)},
        {QStringLiteral("yearStyle"), rawValue(yearStyle)},
        {QStringLiteral("timeStyle"), rawValue(timeStyle)},
        {QStringLiteral("noTimeText"), noTimeText},
        {QStringLiteral("nameOrder"), rawValue(nameOrder)},
        {QStringLiteral("genderStyle"), rawValue(genderStyle)},
        {QStringLiteral("strokeStyle"), rawValue(strokeStyle)},
        {QStringLiteral("includeRelays"), includeRelays},
        {QStringLiteral("includeDiving"), includeDiving},
        {QStringLiteral("encoding"), rawValue(encoding)},
        {QStringLiteral("useCRLF"), useCRLF},
        {QStringLiteral("fileExtension"), fileExtension},
    };
}

namespace {

void readText(const QJsonObject& o, const char* key, QString& target)
{
    // A missing key gives an undefined value, which is not a string, so the target keeps its
    // default. A stored empty text is a string and does replace it; that lets a cleared noTimeText
    // survive saving and loading.
    if (const QJsonValue v = o.value(QLatin1String(key)); v.isString())
        target = v.toString();
}

void readBool(const QJsonObject& o, const char* key, bool& target)
{
    // Only a real JSON true or false counts; 1 or "true" leaves the default.
    if (const QJsonValue v = o.value(QLatin1String(key)); v.isBool())
        target = v.toBool();
}

// Two things must hold before the target changes: the value is a string, and fromRawValue knows
// it. An unknown style name therefore falls back to the default of that one setting, and the rest
// of the template still loads.
template <typename E>
void readStyle(const QJsonObject& o, const char* key, E& target)
{
    if (const QJsonValue v = o.value(QLatin1String(key)); v.isString()) {
        if (const auto value = fromRawValue<E>(v.toString()))
            target = *value;
    }
}

} // namespace

// Fails only when the value is not an object; an empty object gives a template of defaults without
// columns. The result can be changed and saved even if it was made from the JSON of a shipped
// layout.
std::optional<EntriesCSVTemplate> EntriesCSVTemplate::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    EntriesCSVTemplate t;
    readText(o, "id", t.id);
    readText(o, "name", t.name);
    readText(o, "notes", t.notes);
    if (const QJsonValue c = o.value(QStringLiteral("columns")); c.isArray()) {
        // One unreadable element must not cost the user the other columns.
        for (const QJsonValue element : c.toArray()) {
            // Only an element that isn't an object is skipped. One with an unknown field is kept
            // as a blank column, and the order of those that remain is unchanged.
            if (auto column = EntriesCSVColumn::fromJson(element))
                t.columns.push_back(std::move(*column));
        }
    }
    readStyle(o, "rowMode", t.rowMode);
    readStyle(o, "delimiter", t.delimiter);
    readBool(o, "includeHeader", t.includeHeader);
    readStyle(o, "preamble", t.preamble);
    readStyle(o, "dateStyle", t.dateStyle);
    readStyle(o, "yearStyle", t.yearStyle);
    readStyle(o, "timeStyle", t.timeStyle);
    readText(o, "noTimeText", t.noTimeText);
    readStyle(o, "nameOrder", t.nameOrder);
    readStyle(o, "genderStyle", t.genderStyle);
    readStyle(o, "strokeStyle", t.strokeStyle);
    readBool(o, "includeRelays", t.includeRelays);
    readBool(o, "includeDiving", t.includeDiving);
    readStyle(o, "encoding", t.encoding);
    readBool(o, "useCRLF", t.useCRLF);
    readText(o, "fileExtension", t.fileExtension);
    // Only the shipped layouts are built in, whatever a stored value says.
    t.isBuiltIn = false;
    return t;
}

// Every setting is carried over, but nothing shares an id with the source. The columns need new
// ids as well, because an id is part of a column's equality and hash, and the copy's columns would
// otherwise equal those of the original. Clearing isBuiltIn also makes writesImporterFile false
// for the copy.
EntriesCSVTemplate EntriesCSVTemplate::duplicated(const QString& newName) const
{
    EntriesCSVTemplate copy = *this;
    copy.id = uuidText(QUuid::createUuid());
    copy.name = newName;
    copy.isBuiltIn = false;
    for (auto& column : copy.columns)
        column.id = QUuid::createUuid();
    return copy;
}

// Both tests are needed. A stored template may carry the id "builtin.splash", as fromJson reads
// the id as it finds it, but its isBuiltIn is false. The ids must match the ones given in
// makeSplash and makeHytekRoster letter for letter.
bool EntriesCSVTemplate::writesImporterFile() const
{
    return isBuiltIn && (id == QLatin1String("builtin.splash") || id == QLatin1String("builtin.hytekRoster"));
}

// Chains each member into the seed, so equal templates hash alike for the same seed, and the same
// columns in another order generally hash differently. Column ids are included through the
// column's own qHash. The values belong to the running program and should not be stored, because
// the built-in layouts get new column ids in each run.
size_t qHash(const EntriesCSVTemplate& t, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, t.id);
    seed = combine(seed, t.name);
    seed = combine(seed, t.notes);
    seed = combine(seed, t.isBuiltIn);
    // The count goes in ahead of the columns, which marks where the list ends and the settings
    // after it begin.
    seed = combine(seed, t.columns.size());
    for (const auto& column : t.columns)
        seed = combine(seed, column);
    // Styles enter by raw name, the same text that is stored, so reordering the enumerators
    // doesn't change what is hashed.
    seed = combine(seed, rawValue(t.rowMode));
    seed = combine(seed, rawValue(t.delimiter));
    seed = combine(seed, t.includeHeader);
    seed = combine(seed, rawValue(t.preamble));
    seed = combine(seed, rawValue(t.dateStyle));
    seed = combine(seed, rawValue(t.yearStyle));
    seed = combine(seed, rawValue(t.timeStyle));
    seed = combine(seed, t.noTimeText);
    seed = combine(seed, rawValue(t.nameOrder));
    seed = combine(seed, rawValue(t.genderStyle));
    seed = combine(seed, rawValue(t.strokeStyle));
    seed = combine(seed, t.includeRelays);
    seed = combine(seed, t.includeDiving);
    seed = combine(seed, rawValue(t.encoding));
    seed = combine(seed, t.useCRLF);
    seed = combine(seed, t.fileExtension);
    return seed;
}

} // namespace qvl
