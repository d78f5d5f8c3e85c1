// A backup meet's options carried into its database meet, and the small
// routines the meets step reads entries with.

#include "sync/backup/hrn_import.h"

#include "model/text_fields.h"
#include "sync/backup/hrn_backup_writer.h"
#include "sync/mappings/standard_reference.h"
#include "sync/wire/wire_text.h"

#include <algorithm>
#include <vector>

namespace qvl {

namespace hrn_import_meet_settings {
namespace {

// Ages above this are no ages: a text that holds one is not read.
constexpr qint64 oldestAge = 120;
// A larger number makes the whole text unread. Numbers from 121 up to this limit pass only as part
// of a summed pair.
constexpr qint64 oldestSummedAges = 999;

// One spelling for IDs, upper case without braces, so that keys built from results and keys built
// from entries compare equal as text.
QString idKey(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// The letter comes from the enum's value: 0 gives A, 2 gives C.
QString strokeKey(Stroke stroke)
{
    return QString(QChar(char16_t(u'A' + int(stroke))));
}

QString roundKey(Round round)
{
    switch (round) {
    case Round::final: return QStringLiteral("F");
    case Round::prelim: return QStringLiteral("P");
    case Round::semi: return QStringLiteral("S");
    case Round::swimOff: return QStringLiteral("O");
    case Round::timeTrial: return QStringLiteral("T");
    }
    return QStringLiteral("F");
}

// Both the results side and the entries side build their keys here, so the two can't drift apart.
// The owner part starts with "R|" for a relay's team or "A|" for an athlete, which keeps the two
// kinds of owner distinct.
QString swimKey(const QUuid& meetID, const QString& owner, Stroke stroke, qint64 distance, bool isRelay, Round round)
{
    return QStringList{idKey(meetID), owner, strokeKey(stroke), QString::number(distance),
                       isRelay ? QStringLiteral("true") : QStringLiteral("false"), roundKey(round)}
        .join(QLatin1Char('|'));
}

// Covers the plain hyphen, the Unicode hyphens and dashes from U+2010 to U+2015, and the minus
// sign U+2212.
bool isDash(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'-' || (u >= 0x2010 && u <= 0x2015) || u == 0x2212;
}

// Tabs and Unicode space separators count, the no-break space among them. Line breaks do not.
bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace
} // namespace hrn_import_meet_settings

// Fills in what the stored meet lacks and leaves set values alone, so applying the same backup
// twice does not overwrite edits made in between. A meet ID that isn't in the database changes
// nothing.
void applyHRNMeetSettings(const HRNMeet& backupMeet, const QUuid& meetID, TeamDatabase& db, HRNImportContext& context)
{
    const auto found = std::find_if(db.meets.begin(), db.meets.end(), [&](const Meet& m) { return m.id == meetID; });
    if (found == db.meets.end())
        return;
    // Edits go to a copy that is written back through found at the end. The calls below that
    // receive db must therefore leave the list of meets as it is, or found would no longer be
    // valid.
    Meet meet = *found;
    // Remarks, entry deadline and facility are filled without setting this, so a meet that gains
    // just those is not counted as having had settings applied.
    bool counted = false;

    if (!meet.bonusRule && backupMeet.bonusRule) {
        meet.bonusRule = HRNInterop::importStandardReference(*backupMeet.bonusRule, db, context.syncIDs);
        counted = true;
    }
    if (!meet.laneConfig && backupMeet.laneConfig) {
        meet.laneConfig = backupMeet.laneConfig;
        // A lane setup for odd or even lanes also sets the older-style number, 1 for odds and 2
        // for evens, unless the meet has one. Other modes leave it at 0.
        if (meet.evenOrOdd == 0) {
            if (backupMeet.laneConfig->mode == LaneAssignmentMode::odds)
                meet.evenOrOdd = 1;
            else if (backupMeet.laneConfig->mode == LaneAssignmentMode::evens)
                meet.evenOrOdd = 2;
        }
        counted = true;
    }
    if (!meet.ageSettings && backupMeet.ageSettings) {
        meet.ageSettings = backupMeet.ageSettings;
        counted = true;
    }
    if (!meet.ambrelSetup && backupMeet.ambrelSetup) {
        meet.ambrelSetup = backupMeet.ambrelSetup;
        counted = true;
    }
    if (!meet.scoring && backupMeet.scoringFormat) {
        meet.scoring = defaultMeetScoring(*backupMeet.scoringFormat);
        counted = true;
    }

    // A limit the backup leaves out reads as 0, which is treated as not set, as are negative
    // values.
    const qint64 events = backupMeet.maxEventsPerAthlete.value_or(0);
    const qint64 individual = backupMeet.maxIndividualPerAthlete.value_or(0);
    const qint64 relay = backupMeet.maxRelayPerAthlete.value_or(0);
    if (events > 0 || individual > 0 || relay > 0) {
        // A stored 0 takes a backup limit of 5, while a stored 3 stays 3.
        auto fill = [&counted](qint64& stored, qint64 value) {
            if (stored == 0 && value > 0) {
                stored = value;
                counted = true;
            }
        };
        fill(meet.eligibility.maxCombinedEntries, events);
        fill(meet.eligibility.maxIndividualEntries, individual);
        fill(meet.eligibility.maxRelayEntries, relay);
        // The backup's three limits are kept as given, in the order combined, individual, relay: 5
        // and 3 without a relay limit give 5, 3, 0. This happens even when no stored limit was
        // filled.
        if (!meet.importedEntryLimits)
            meet.importedEntryLimits = std::vector<qint64>{events, individual, relay};
    }

    if (meet.remarks.isEmpty() && !backupMeet.notes.value_or(QString()).isEmpty())
        meet.remarks = *backupMeet.notes;
    if (!meet.entryDeadline)
        if (const std::optional<QDateTime> deadline = parseWireDay(backupMeet.entryDeadline))
            meet.entryDeadline = deadline;
    if (!meet.facilityID) {
        // The meet's location stands in only when the backup has no facility at all. A facility
        // text that is present but blank gives an empty name and sets nothing.
        const QString name = (backupMeet.facility ? *backupMeet.facility : meet.location).trimmed();
        if (!name.isEmpty())
            meet.facilityID = HRNInterop::facilityID(name, db);
    }

    *found = meet;
    if (counted)
        context.meetSettingsApplied += 1;
}

// Collects two kinds of keys for hrnEntryHasBackupResult: one by meet entry and round, one by
// meet, owner, event shape and round. A result lands in either, both or neither set, depending on
// which IDs it carries.
HRNResultKeys hrnResultIdentityKeys(const std::vector<HRNSwimRecord>& results)
{
    using namespace hrn_import_meet_settings;
    HRNResultKeys keys;
    for (const HRNSwimRecord& result : results) {
        // A relay leg kept as its own swim is left out, or a lead-off 50 free would pass for the
        // athlete's individual 50 free.
        if (result.legType && *result.legType != LegType::actual)
            continue;
        const Round round = result.round.value_or(Round::final);
        const Stroke stroke = result.stroke.value_or(Stroke::free);
        // Dives are keyed with distance 0 here and in the lookup, so a distance noted on one side
        // can't keep them from matching.
        const qint64 distance = stroke == Stroke::diving ? 0 : result.distance.value_or(0);
        if (result.meetEntryID)
            keys.entryKeys.insert(idKey(*result.meetEntryID) + QLatin1Char('|') + roundKey(round));
        const bool isRelay = result.isRelay.value_or(false);
        const std::optional<QUuid> owner = isRelay ? result.teamID : result.athleteID;
        if (result.meetID && owner) {
            // Relays of one team are told apart by their letter, in upper case on both sides; a
            // missing letter counts as empty text.
            const QString ownerKey = isRelay ? QStringLiteral("R|") + idKey(*owner) + QLatin1Char('|')
                                                   + result.relayLetter.value_or(QString()).toUpper()
                                             : QStringLiteral("A|") + idKey(*owner);
            keys.swimKeys.insert(swimKey(*result.meetID, ownerKey, stroke, distance, isRelay, round));
        }
    }
    return keys;
}

// Either key is enough for a match. The entry's ID is tried first, and the swim key helps when the
// result doesn't name its entry. The defaults and key parts must stay in step with
// hrnResultIdentityKeys.
bool hrnEntryHasBackupResult(const std::set<QString>& entryKeys, const std::set<QString>& swimKeys,
                             const std::optional<QUuid>& meetID, const HRNEntry& entry, Stroke stroke,
                             qint64 distance, bool isRelay, Round round)
{
    using namespace hrn_import_meet_settings;
    if (entryKeys.empty() && swimKeys.empty())
        return false;
    // An entry's final keys hold its time trial when it has no final, so the
    // swims file's time trial is the same swim.
    std::vector<Round> rounds{round};
    if (round == Round::final)
        rounds.push_back(Round::timeTrial);
    const std::optional<QUuid> owner = isRelay ? entry.teamID : entry.athleteID;
    for (const Round asked : rounds) {
        if (entry.id && entryKeys.count(idKey(*entry.id) + QLatin1Char('|') + roundKey(asked)) > 0)
            return true;
        // Without a meet or an owner no swim key can be built, but the next round may still match
        // by the entry's ID.
        if (!meetID || !owner)
            continue;
        const QString ownerKey = isRelay ? QStringLiteral("R|") + idKey(*owner) + QLatin1Char('|')
                                               + entry.relayDesignation.value_or(QString()).toUpper()
                                         : QStringLiteral("A|") + idKey(*owner);
        if (swimKeys.count(swimKey(*meetID, ownerKey, stroke, stroke == Stroke::diving ? 0 : distance, isRelay, asked))
            > 0)
            return true;
    }
    return false;
}

// Reads an age group text: "11-12" gives 11 and 12, "8 & under" gives 0 and 8, "15 & over" gives
// 15 and 109, and "10" gives 10 and 10. A missing text or one that can't be read gives the open
// range, 0 to 109.
std::pair<qint64, qint64> hrnAgeRange(const std::optional<QString>& text)
{
    using namespace hrn_import_meet_settings;
    const std::pair<qint64, qint64> open{0, 109};
    if (!text)
        return open;
    // Every dash counts as "-"; only ASCII digits are read.
    QString kept;
    // Other characters vanish, so digits they separate run together: "11/12" becomes 1112, which
    // is above the limit and reads as open.
    for (const QChar c : *text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            kept.append(c);
        else if (isDash(c))
            kept.append(QLatin1Char('-'));
    }
    std::vector<qint64> numbers;
    for (const QString& digits : kept.split(QLatin1Char('-'), Qt::SkipEmptyParts)) {
        // Nine digits at most are parsed; a longer run reads as open without being converted.
        const std::optional<qint64> value = digits.size() <= 9 ? parsePlainInteger(digits) : std::nullopt;
        if (!value || *value > oldestSummedAges)
            return open;
        numbers.push_back(*value);
    }
    // A relay's summed ages (120-159) go past any one swimmer's age.
    const bool summed = numbers.size() == 2 && numbers[0] >= 100 && numbers[1] >= numbers[0];
    // "120-159" passes as summed ages, while "13-130" does not and reads as open. So does a lone
    // 160, since summed ages need both ends.
    if (!summed && std::any_of(numbers.begin(), numbers.end(), [](qint64 n) { return n > oldestAge; }))
        return open;
    // Two numbers settle the range before the words are looked at, and they come back in the order
    // written.
    if (numbers.size() == 2)
        return {numbers[0], numbers[1]};
    const QString lower = text->toLower();
    if (lower.contains(QLatin1String("under")) && !numbers.empty())
        return {0, numbers[0]};
    if (lower.contains(QLatin1String("over")) && !numbers.empty())
        return {numbers[0], 109};
    if (numbers.size() == 1)
        return {numbers[0], numbers[0]};
    return open;
}

// Returns the first name, then the last. "Last, First" is split at the first comma; without a
// comma the last word is the last name and the words before it the first. A single word is a last
// name with an empty first name.
std::pair<QString, QString> splitHRNAthleteName(const QString& text)
{
    using namespace hrn_import_meet_settings;
    const QString trimmed = text.trimmed();
    const qsizetype comma = trimmed.indexOf(QLatin1Char(','));
    if (comma >= 0)
        return {trimmedSpacesAndTabs(trimmed.mid(comma + 1)), trimmedSpacesAndTabs(trimmed.left(comma))};
    QStringList words;
    QString current;
    for (const QChar c : trimmed) {
        if (isBlank(c)) {
            // Takes the finished word and empties current in one go. The check for an empty word
            // makes a run of blanks count as one.
            if (!current.isEmpty())
                words.append(std::exchange(current, QString()));
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        words.append(current);
    if (words.size() < 2)
        return {QString(), trimmed};
    const QString last = words.takeLast();
    return {words.join(QLatin1Char(' ')), last};
}

// A status letter that can be read wins over the mark. Otherwise the mark decides: ok when there
// is one, ns when there is none.
ResultStatus hrnResultStatus(const QString& timeCode, bool hasMark)
{
    if (const std::optional<ResultStatus> status = statusOfWireLetter(trimmedSpacesAndTabs(timeCode)))
        return *status;
    return hasMark ? ResultStatus::ok : ResultStatus::ns;
}

} // namespace qvl
