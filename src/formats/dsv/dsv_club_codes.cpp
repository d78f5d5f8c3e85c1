/*
 * Turns free text into a club number, a nation code or a clock time through functions that share
 * no state, so calls may come in any order. Text is trimmed of blanks before it is matched, and
 * nation and time texts are upper-cased as well. What fits no rule becomes 0 or an empty string
 * rather than an error, except that clubNation turns an empty answer from nationCode into GER. The
 * digit test, the signed number reader and the zero padding are helpers in an inner namespace.
 */
#include "formats/dsv/dsv_club_codes.h"

#include "formats/dsv/dsv_format.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>

namespace qvl::DSVEntriesExport {

namespace dsv_club_codes {
namespace {

// Comparing with '0' to '9' refuses digits of other scripts. Empty text is refused too, which
// makes a lone "+" fail in signedWhole.
bool allAsciiDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// An optional sign and ASCII digits; none for anything else or for a value
// too long to be an hour or a minute of any sense (kept from overflowing).
std::optional<qint64> signedWhole(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (!allAsciiDigits(text))
        return std::nullopt;
    // Leading zeros go before the length test, so "0000000009" reads as 9 instead of counting as
    // ten digits; one digit stays, so "000" becomes "0".
    while (text.size() > 1 && text.front() == u'0')
        text = text.mid(1);
    // Longer numbers become plus or minus 1,000,000,000, which the range test in sessionStartTime
    // rejects even after 12 hours are added for the afternoon.
    if (text.size() > 9)
        return negative ? qint64(-1'000'000'000) : qint64(1'000'000'000);
    const qint64 value = text.toString().toLongLong();
    return negative ? -value : value;
}

QString twoDigits(qint64 value)
{
    // A qint64 needs at most 20 characters with its sign, so to_chars has room. It writes no
    // terminating null, hence the explicit length below.
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    QString text = QString::fromLatin1(buffer, end - buffer);
    return text.size() < 2 ? QStringLiteral("0") + text : text;
}

} // namespace
} // namespace dsv_club_codes

qint64 clubNumber(const QStringList& texts)
{
    for (const QString& text : texts) {
        const QString trimmed = dsv::trimBlanks(text);
        if (trimmed.size() != 4 || !dsv_club_codes::allAsciiDigits(trimmed))
            continue;
        const qint64 number = trimmed.toLongLong();
        // "0000" counts as no number and the search goes on: "SC Nord", "0000", " 0815 " gives
        // 815.
        if (number != 0)
            return number;
    }
    return 0;
}

QString nationCode(const QString& text)
{
    // NFC joins an O and a combining diaeresis into the single character that the table uses.
    const QString code = dsv::trimBlanks(text).toUpper().normalized(QString::NormalizationForm_C);
    static const struct {
        const char16_t* names[4];
        const char* code;
    } table[] = {
        {{u"DE", u"DEU", u"GERMANY", u"DEUTSCHLAND"}, "GER"},
        {{u"AT", u"AUSTRIA", u"\u00d6STERREICH", u"OESTERREICH"}, "AUT"},
        {{u"CH", u"SWITZERLAND", u"SCHWEIZ", nullptr}, "SUI"},
        {{u"NL", u"NETHERLANDS", u"NIEDERLANDE", nullptr}, "NED"},
        {{u"US", u"UNITED STATES", nullptr, nullptr}, "USA"},
    };
    for (const auto& row : table) {
        for (const char16_t* name : row.names) {
            // nullptr pads the shorter rows. Without the test, empty text would equal the null
            // view in the Swiss row and come out as SUI.
            if (name && code == QStringView(name))
                return QString::fromLatin1(row.code);
        }
    }
    // The table has to come first: DEU also has three letters, yet must become GER. FRA is in no
    // row and passes as it is.
    if (code.size() == 3 && std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; }))
        return code;
    return {};
}

QString clubNation(const QString& country, qint64 clubNumber, qint64 federation)
{
    const QString code = nationCode(country);
    if (code.isEmpty())
        return QStringLiteral("GER");
    if (code == u"USA" && (clubNumber > 0 || federation > 0))
        return QStringLiteral("GER");
    return code;
}

QString sessionStartTime(const QString& text)
{
    enum class Half { none, afternoon, morning };
    QString rest = dsv::trimBlanks(text).toUpper();
    Half half = Half::none;
    static const struct {
        const char* suffix;
        Half half;
    } suffixes[] = {{"PM", Half::afternoon}, {"P.M.", Half::afternoon}, {"AM", Half::morning}, {"A.M.", Half::morning}};
    for (const auto& s : suffixes) {
        if (rest.endsWith(QLatin1String(s.suffix))) {
            rest = dsv::trimBlanks(QStringView(rest).chopped(qsizetype(std::strlen(s.suffix))));
            half = s.half;
            break;
        }
    }
    QStringList pieces;
    // Empty parts are dropped before trimming, so "9:" leaves one piece and gives 09:00.
    for (const QString& piece : rest.split(u':', Qt::SkipEmptyParts))
        pieces.append(dsv::trimBlanks(piece));
    if (pieces.isEmpty() || pieces.size() > 2)
        return {};
    std::optional<qint64> hour = dsv_club_codes::signedWhole(pieces[0]);
    if (!hour)
        return {};
    std::optional<qint64> minute =
        pieces.size() == 2 ? dsv_club_codes::signedWhole(pieces[1]) : std::optional<qint64>(0);
    if (!minute)
        return {};
    // 9:30 PM becomes 21:30, while 12:15 PM keeps its hour and 15:00 PM is taken as already on the
    // 24-hour clock.
    if (half == Half::afternoon && *hour < 12)
        *hour += 12;
    // 12 AM is midnight, so it gives 00:00.
    if (half == Half::morning && *hour == 12)
        *hour = 0;
    if (*hour < 0 || *hour > 23 || *minute < 0 || *minute > 59)
        return {};
    return dsv_club_codes::twoDigits(*hour) + u':' + dsv_club_codes::twoDigits(*minute);
}

} // namespace qvl::DSVEntriesExport
