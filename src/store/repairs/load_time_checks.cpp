/*
 * Brings the athletes' stored ages and class codes up to a given moment and remembers, per
 * database, when the class codes were last checked. `isClassAdvanceDue` decides from the last
 * check whether a 1 July has passed, and `advanceClassYears` recomputes codes from the graduation
 * year instead of moving them up by one, so skipped years do no harm. The last check lives in the
 * user defaults, not in the database, and has to be read before the new one is stored.
 */
#include "store/repairs/load_time_checks.h"

#include "model/dates.h"
#include "model/json_coding.h"
#include "platform/user_defaults.h"

namespace qvl {

namespace {

const QString lastClassAdvanceCheckBaseKey = QStringLiteral("qvl.lastClassAdvanceCheck");

QString classCode(qint64 yearsLeft)
{
    if (yearsLeft < 0)
        return QStringLiteral("PG");
    switch (yearsLeft) {
    case 0:
        return QStringLiteral("SR");
    case 1:
        return QStringLiteral("JR");
    case 2:
        return QStringLiteral("SO");
    default:
        return QStringLiteral("FR");
    }
}

} // namespace

qint64 ageUpAthletes(TeamDatabase& db, const std::optional<QUuid>& teamID, const QDateTime& asOf)
{
    qint64 changed = 0;
    for (Athlete& athlete : db.athletes) {
        // An athlete without a team differs from a given team and is skipped too.
        if (teamID && athlete.teamID != teamID)
            continue;
        if (!athlete.birthDate)
            continue;
        const qint64 age = wholeYears(*athlete.birthDate, asOf);
        if (age != athlete.age) {
            athlete.age = age;
            ++changed;
        }
    }
    return changed;
}

qint64 schoolSeasonYear(const QDateTime& date)
{
    const QDate day = sharedGregorianCalendar().day(date);
    if (!day.isValid())
        return 2025;
    // 30 June 2025 gives 2025, 1 July 2025 gives 2026.
    return day.year() + (day.month() >= 7 ? 1 : 0);
}

bool isClassAdvanceDue(const std::optional<QDateTime>& lastCheck, const QDateTime& now)
{
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    const QDate today = calendar.day(now);
    if (!today.isValid())
        return false;
    int firstYear = today.year();
    if (lastCheck) {
        const QDate lastDay = calendar.day(*lastCheck);
        if (!lastDay.isValid())
            return false;
        firstYear = lastDay.year();
    }
    // A check on 10 May 2024 and an open on 3 February 2025 look at both years: 1 July 2024 lies
    // between, so the advance is due.
    for (int year = firstYear; year <= today.year(); ++year) {
        const std::optional<QDateTime> boundary = calendar.date(year, 7, 1, 0);
        if (!boundary || *boundary > now)
            continue;
        if (!lastCheck || *boundary > *lastCheck)
            return true;
    }
    return false;
}

qint64 advanceClassYears(TeamDatabase& db, const QDateTime& asOf)
{
    const qint64 season = schoolSeasonYear(asOf);
    qint64 changed = 0;
    for (Athlete& athlete : db.athletes) {
        // A set `yearOfGraduation` wins whatever its value; an `hsGradYear` below 1 counts as not
        // given.
        qint64 graduation = 0;
        if (athlete.yearOfGraduation)
            graduation = *athlete.yearOfGraduation;
        else if (athlete.hsGradYear >= 1)
            graduation = athlete.hsGradYear;
        else
            continue;
        // A graduation in 2027 seen in September 2025 falls in season 2026 with one year left: JR.
        const QString code = classCode(graduation - season);
        if (athlete.schoolYear != code) {
            athlete.schoolYear = code;
            ++changed;
        }
    }
    return changed;
}

namespace {

QString checkKeyOf(const std::optional<QUuid>& databaseID)
{
    if (!databaseID)
        return lastClassAdvanceCheckBaseKey;
    return lastClassAdvanceCheckBaseKey + QLatin1Char('.') + uuidText(*databaseID);
}

} // namespace

QString lastClassAdvanceCheckKey(const TeamDatabase& db) { return checkKeyOf(db.databaseID); }

void carryClassAdvanceCheck(const std::optional<QUuid>& fromID, const QUuid& toID)
{
    if (fromID == toID)
        return;
    UserDefaults& defaults = UserDefaults::standard();
    const QDateTime from = defaults.value(checkKeyOf(fromID)).toDateTime();
    if (!from.isValid())
        return;
    const QString toKey = checkKeyOf(toID);
    const QDateTime to = defaults.value(toKey).toDateTime();
    // The stored moment only moves forward, so a boundary already handled under the new ID is not
    // handled again.
    if (!to.isValid() || to < from)
        defaults.setValue(toKey, from.toUTC());
}

std::optional<QDateTime> lastClassAdvanceCheck(const TeamDatabase& db)
{
    // A missing or unreadable default converts to an invalid date, which counts as no check.
    const QDateTime stored = UserDefaults::standard().value(lastClassAdvanceCheckKey(db)).toDateTime();
    if (!stored.isValid())
        return std::nullopt;
    return stored;
}

qint64 advanceClassYearsSince(TeamDatabase& db, const std::optional<QDateTime>& lastCheck, const QDateTime& now)
{
    if (!isClassAdvanceDue(lastCheck, now))
        return 0;
    return advanceClassYears(db, now);
}

void recordClassAdvanceCheck(const TeamDatabase& db, const QDateTime& now)
{
    UserDefaults::standard().setValue(lastClassAdvanceCheckKey(db), now.toUTC());
}

qint64 advanceClassYearsIfDue(TeamDatabase& db, const QDateTime& now)
{
    // Read first: the next call overwrites this value with `now`, after which no boundary would
    // lie between.
    const std::optional<QDateTime> lastCheck = lastClassAdvanceCheck(db);
    // Stored before deciding, so that each boundary advances a database at
    // most once.
    recordClassAdvanceCheck(db, now);
    return advanceClassYearsSince(db, lastCheck, now);
}

std::optional<qint64> graduationYear(const QString& classCode, const QDateTime& now)
{
    const QString code = classCode.trimmed().toUpper();
    // The reverse of `classCode`: SO picked in season 2026 gives 2028, which `advanceClassYears`
    // turns back into SO in that season.
    const qint64 season = schoolSeasonYear(now);
    if (code == QLatin1String("SR"))
        return season;
    if (code == QLatin1String("JR"))
        return season + 1;
    if (code == QLatin1String("SO"))
        return season + 2;
    if (code == QLatin1String("FR"))
        return season + 3;
    return std::nullopt;
}

} // namespace qvl
