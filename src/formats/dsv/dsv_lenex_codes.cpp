/*
 * Translates the codes of a DSV document into LENEX values and decides which events are exported.
 * lenexEvents picks events by exercise, stroke and distance, while the small mapping functions
 * compare in upper case and end in a fallback, so an unknown code still gets a defined answer.
 * ageYear supplies the reference year with which ageRange turns birth years into ages. Nothing is
 * remembered between calls apart from constant tables.
 */
#include "formats/dsv/dsv_lenex_conversion.h"

#include "formats/dsv/dsv_format.h"
#include "formats/dsv/dsv_loading.h"
#include "formats/dsv/dsv_lookups.h"
#include "formats/dsv/dsv_reader.h"
#include "formats/dsv/dsv_writer.h"
#include "model/saturating_arithmetic.h"

namespace qvl::dsv {

namespace to_lenex {

bool isWholeStroke(const QString& stroke)
{
    const QString s = stroke.toUpper();
    return s == u"F" || s == u"R" || s == u"B" || s == u"S" || s == u"L";
}

bool isTechniqueCode(const QString& exercise)
{
    static const QStringList codes{"BE", "AR", "ST", "WE", "GB", "KB", "KR"};
    return codes.contains(exercise.toUpper());
}

bool isExportedWholeStroke(const Event& e)
{
    return e.exercise.toUpper() == u"GL" && isWholeStroke(e.stroke) && e.distance >= 1;
}

// A whole number with an optional sign, as age-class bounds are written.
std::optional<qint64> wholeNumber(const QString& text)
{
    const QString t = trimBlanks(text);
    if (t.isEmpty())
        return std::nullopt;
    // Skips one sign; a sign with nothing after it is no number, so "+" alone gives nullopt.
    const qsizetype i = (t[0] == u'+' || t[0] == u'-') ? 1 : 0;
    if (i == t.size())
        return std::nullopt;
    for (qsizetype j = i; j < t.size(); ++j) {
        if (t[j] < u'0' || t[j] > u'9')
            return std::nullopt;
    }
    // More than nine digits read as 0, as whole numbers in lists do.
    return parseInt(t);
}

} // namespace to_lenex

// --- The conversion ---------------------------------------------------------

qint64 ageYear(const Document& d, const QDate& today)
{
    // Ages count from the year of the first session, then that of the deadline; today is the last
    // resort, so the result for an undated document depends on the day of conversion.
    if (const auto first = d.firstSessionDate())
        return first->year();
    if (d.deadline)
        return d.deadline->year();
    return today.year();
}

// Gives the ages a class covers, with -1 for an open end. Type AK holds ages, other types hold
// birth years, and a trailing plus on an AK class marks a total, which preparedRankings treats
// differently.
AgeRange ageRange(const QString& classType, const QString& minimum, const QString& maximum, qint64 year)
{
    const QString low = trimBlanks(minimum);
    const QString high = trimBlanks(maximum);
    if (classType.toUpper() == u"AK") {
        if (low.endsWith(u'+')) {
            // The upper end depends on the size of the sum: "80+" gives 80 to 99, "100+" gives 100
            // to 119, "120+" gives 120 to 159, and from 360 on the end stays open.
            if (const auto k = to_lenex::wholeNumber(low.chopped(1))) {
                if (*k < 100)
                    return {*k, 99, true};
                if (*k < 120)
                    return {*k, 119, true};
                if (*k <= 359)
                    return {*k, *k + 39, true};
                return {*k, -1, true};
            }
        }
        // A plain AK number opens a five-year class, so "25" gives 25 to 29. Smaller or unreadable
        // numbers fall through to a default AgeRange.
        if (const auto v = to_lenex::wholeNumber(low); v && *v >= 20)
            return {*v, saturatingAdd(*v, 4), false};
        return {};
    }
    // Unreadable or missing years become 0, which leaves that end open. An empty maximum repeats
    // the minimum, making a class of a single birth year.
    const qint64 minYear = to_lenex::wholeNumber(low).value_or(0);
    const qint64 maxYear = high.isEmpty() ? minYear : to_lenex::wholeNumber(high).value_or(0);
    AgeRange range;
    // The ends swap over, as the earliest birth year is the oldest swimmer: in 2024 the years 2008
    // to 2010 give agemax 16 and agemin 14. A maximum above 9998 leaves the lower age open.
    range.agemax = minYear >= 1 ? saturatingAdd(year, -minYear) : -1;
    range.agemin = maxYear >= 1 && maxYear <= 9998 ? saturatingAdd(year, -maxYear) : -1;
    return range;
}

QString defaultClubCode(const Club& club)
{
    if (club.number >= 1)
        return to_lenex::num(club.number);
    QString initials;
    for (const QString& word : club.name.split(u' ', Qt::SkipEmptyParts)) {
        const QString plain = fileNameWord(word);
        if (!plain.isEmpty())
            initials += plain.left(1).toUpper();
    }
    // One initial says too little, so the whole name is used instead. The result can still be
    // empty if fileNameWord leaves nothing of the name.
    if (initials.size() < 2)
        initials = fileNameWord(club.name).toUpper();
    return initials.left(8);
}

bool isTechniqueEvent(const Event& e)
{
    return e.exercise.toUpper() != u"GL" && to_lenex::isTechniqueCode(e.exercise) && to_lenex::isWholeStroke(e.stroke) &&
           e.distance > 0;
}

// Keeps the document's order and returns copies. Re-swims, round N, are left out whatever their
// stroke.
std::vector<Event> lenexEvents(const Document& d, bool includeTechniqueEvents)
{
    std::vector<Event> events;
    for (const Event& e : d.events) {
        if (e.round == u"N")
            continue;
        if (to_lenex::isExportedWholeStroke(e) || (includeTechniqueEvents && isTechniqueEvent(e)))
            events.push_back(e);
    }
    return events;
}

// Appends one digit for the round to the event number, so rounds of one event get different IDs:
// event 12 in round F, third in the table, becomes 123. Unknown rounds share the digit 7.
qint64 lenexEventID(qint64 number, const QString& round)
{
    static const QString rounds = QStringLiteral("VZFEAN");
    // The length check matters because an empty string would be found at place 0 and pass for V,
    // and a pair such as "ZF" would match as well.
    const qsizetype at = round.size() == 1 ? rounds.indexOf(round.toUpper()) : -1;
    return saturatingAdd(saturatingMultiply(number, 10), at < 0 ? 7 : at + 1);
}

QString lenexRound(const QString& round)
{
    const QString r = round.toUpper();
    if (r == u"V") return QStringLiteral("PRE");
    if (r == u"Z") return QStringLiteral("SEM");
    if (r == u"F") return QStringLiteral("FIN");
    if (r == u"A") return QStringLiteral("SOP");
    // Any other round, E included, counts as a timed final.
    return QStringLiteral("TIM");
}

QString lenexStroke(const QString& stroke)
{
    const QString s = stroke.toUpper();
    if (s == u"F") return QStringLiteral("FREE");
    if (s == u"R") return QStringLiteral("BACK");
    if (s == u"B") return QStringLiteral("BREAST");
    if (s == u"S") return QStringLiteral("FLY");
    if (s == u"L") return QStringLiteral("MEDLEY");
    return QStringLiteral("UNKNOWN");
}

QString lenexGender(const QString& gender)
{
    const QString g = gender.toUpper();
    if (g == u"W") return QStringLiteral("F");
    if (g == u"M") return QStringLiteral("M");
    return QStringLiteral("X");
}

QString lenexStatus(const QString& reason)
{
    const QString r = reason.toUpper();
    if (r == u"DS") return QStringLiteral("DSQ");
    if (r == u"NA") return QStringLiteral("DNS");
    if (r == u"AB") return QStringLiteral("WDR");
    if (r == u"AU" || r == u"ZU") return QStringLiteral("DNF");
    // An empty status makes LenexTextWriter::attribute leave the attribute out.
    return QString();
}

// Must know the same codes as isTechniqueCode, or an exported technique event would get no
// technique. Three codes share KICK, so the exact exercise can't be read back from the result.
QString lenexTechnique(const QString& exercise)
{
    const QString e = exercise.toUpper();
    if (e == u"BE" || e == u"KB" || e == u"KR") return QStringLiteral("KICK");
    if (e == u"AR") return QStringLiteral("PULL");
    if (e == u"ST") return QStringLiteral("START");
    if (e == u"WE") return QStringLiteral("TURN");
    if (e == u"GB") return QStringLiteral("GLIDE");
    return QString();
}

} // namespace qvl::dsv
