/*
 * Builds the text keys and small lookups by which imported rows are matched to what a database
 * already holds. Matching works only while both sides of a comparison come from the same function,
 * so a change of key format has to reach both. The functions keep no state. relayLegTimes stands
 * apart: it derives a relay's four leg times from cumulative splits.
 */
#include "io/tm_import_run.h"

#include "io/swim_import.h"

#include <cmath>
#include <map>

namespace qvl {

namespace {

QString genderLetter(Gender gender)
{
    switch (gender) {
    case Gender::male: return QStringLiteral("M");
    case Gender::female: return QStringLiteral("F");
    case Gender::mixed: return QStringLiteral("X");
    }
    return QStringLiteral("M");
}

// The day stamp as the meet key writes it ("700000000.0").
QString dayStampText(const QDateTime& date) { return TMDatabaseImporter::meetKey(QString(), date).mid(1); }

// Subtracting binary fractions leaves tiny errors, which rounding to hundredths takes out of a leg
// time.
double roundedHundredths(double seconds) { return std::round(seconds * 100.0) / 100.0; }

} // namespace

QString TMImport::resultKey(const SwimResult& swim)
{
    QString key = importDuplicateKey(swim);
    // A female 11-12 relay in event 23 gets the suffix |F|11-12|23, which keeps relays of other
    // ages or events apart.
    if (swim.isRelay) {
        key += u'|' + genderLetter(swim.gender) + u'|' + QString::number(swim.lowAge) + u'-'
               + QString::number(swim.highAge) + u'|' + QString::number(swim.eventNumber);
    }
    // Leg swims add |N| or |L| and the event number, so a leg does not collide with an otherwise
    // equal actual swim.
    if (swim.legType != LegType::actual) {
        key += (swim.legType == LegType::nonLeadOff ? QStringLiteral("|N|") : QStringLiteral("|L|"))
               + QString::number(swim.eventNumber);
    }
    return key;
}

QString TMImport::relayRowKey(const QStringList& row, const QHash<QString, qsizetype>& index)
{
    auto v = [&](const char* name) { return TMDatabaseImporter::value(row, {QString::fromLatin1(name)}, index); };
    return v("MEET") + u'|' + v("MTEVENT") + u'|' + v("F_P").toUpper() + u'|' + v("TEAM");
}

std::optional<std::vector<double>> TMImport::relayLegTimes(const QList<SplitRow>& splits, qint64 distance,
                                                           Course course, double finalTime)
{
    if (distance < 1 || distance % 4 != 0)
        return std::nullopt;
    const qint64 leg = distance / 4;
    const qint64 interval = course == Course::lcm ? 50 : 25;
    if (leg < interval || leg % interval != 0)
        return std::nullopt;
    // Splits are counted every 50 in lcm and every 25 otherwise. A 400 relay in a 25 course has
    // legs of 100, so perLeg is 4 and the legs end at splits 4, 8, 12 and 16. A 100 relay in lcm
    // has legs of 25 and was turned away above.
    const qint64 perLeg = leg / interval;
    // Splits with no positive time are ignored; when an index repeats, the later row wins.
    std::map<qint64, double> byIndex;
    for (const SplitRow& split : splits) {
        if (split.time > 0)
            byIndex[split.index] = split.time;
    }
    std::vector<double> cumulative;
    // Only the fourth leg may fall back on the final time; a gap at an earlier leg end gives up on
    // the whole relay.
    for (qint64 i = 1; i <= 4; ++i) {
        const auto found = byIndex.find(i * perLeg);
        if (found != byIndex.end())
            cumulative.push_back(found->second);
        else if (i == 4 && finalTime > 0)
            cumulative.push_back(finalTime);
        else
            return std::nullopt;
    }
    // Cumulative 25.10, 51.30, 76.00 and 100.45 become legs of 25.10, 26.20, 24.70 and 24.45.
    std::vector<double> legs{cumulative[0]};
    for (size_t i = 1; i < cumulative.size(); ++i)
        legs.push_back(roundedHundredths(cumulative[i] - cumulative[i - 1]));
    return legs;
}

QHash<QString, QUuid> TMImport::teamCodeIndex(const QList<Team>& teams)
{
    QHash<QString, QUuid> index;
    for (const Team& team : teams) {
        const QString key = team.code.toUpper();
        // QHash::insert would replace the earlier id, hence the test.
        if (!index.contains(key))
            index.insert(key, team.id);
    }
    return index;
}

std::optional<QString> TMImport::matchTableName(const QStringList& names, const QString& name)
{
    for (const QString& candidate : names) {
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            return candidate;
    }
    return std::nullopt;
}

QString TMImport::dayTitleKey(const QDateTime& date, const QString& title) { return dayStampText(date) + u'|' + title; }

QStringList TMImport::dayTitleKeys(const QList<JournalEntry>& journal)
{
    QStringList keys;
    for (const JournalEntry& entry : journal)
        keys.append(dayTitleKey(entry.date, entry.title));
    return keys;
}

QStringList TMImport::dayTitleKeys(const QList<Workout>& workouts)
{
    QStringList keys;
    for (const Workout& workout : workouts)
        keys.append(dayTitleKey(workout.date, workout.title));
    return keys;
}

QStringList TMImport::attendanceKeys(const QList<AttendanceRecord>& records)
{
    QStringList keys;
    for (const AttendanceRecord& record : records)
        keys.append(record.athleteID.toString(QUuid::WithoutBraces).toUpper() + u'|' + dayStampText(record.date));
    return keys;
}

} // namespace qvl
