// Facilities, a team's relay best times and its practice logs from a backup.

#include "sync/backup/hrn_import.h"

#include "formats/sibling/hrn_interop.h"
#include "model/dates.h"
#include "model/swim_time.h"
#include "model/text_fields.h"
#include "platform/rtf/plain_text.h"

namespace qvl {

// Matches facilities by name, without regard to case or outer spaces, and records in the context's
// facility map which ID each backup ID became. importHRNRecord reads that map, so facilities have
// to be imported before records.
void importHRNFacilities(const std::vector<HRNFacility>& facilities, TeamDatabase& db, HRNImportContext& context)
{
    for (const HRNFacility& facility : facilities) {
        const QString name = facility.name.value_or(QString()).trimmed();
        if (name.isEmpty())
            continue;
        const QString key = name.toLower();
        const auto found = std::find_if(db.facilities.cbegin(), db.facilities.cend(),
                                        [&](const Facility& f) { return f.name.toLower() == key; });
        if (found != db.facilities.cend()) {
            // "Main Pool " finds a stored "main pool": the backup's ID then leads to the stored
            // facility, whose location and notes stay as they are.
            if (facility.id)
                context.facilityMap.insert(*facility.id, found->id);
            continue;
        }
        Facility added;
        // A stored facility of another name may already have this ID. The new one then keeps the
        // ID it was made with, and the map entry below leads there.
        if (facility.id
            && std::none_of(db.facilities.cbegin(), db.facilities.cend(),
                            [&](const Facility& f) { return f.id == *facility.id; }))
            added.id = *facility.id;
        added.name = name;
        added.location = facility.location.value_or(QString());
        added.notes = facility.notes.value_or(QString());
        db.facilities.append(added);
        // Has to follow the choice of the ID above, since the map must hold the ID that was
        // stored.
        if (facility.id)
            context.facilityMap.insert(*facility.id, added.id);
        context.facilitiesAdded += 1;
    }
}

// Walks the times by event name, gender and relay letter. All are read and stored as SCY times of
// the given team.
void importHRNRelayBests(const HRNRelayTimeMap& relayBestTimes, const QUuid& teamID, TeamDatabase& db,
                         HRNImportContext& context)
{
    for (const auto& [eventName, genders] : relayBestTimes) {
        const std::optional<HRNInterop::EventShape> shape = HRNInterop::parseEventName(eventName);
        // The name's relay word is not needed: every time here is a relay's.
        if (!shape || shape->stroke == Stroke::diving)
            continue;
        for (const auto& [genderWord, letters] : genders) {
            const Gender gender = HRNInterop::gender(genderWord);
            for (const auto& [letterText, timeText] : letters) {
                const std::optional<double> time = parseSwimTime(timeText);
                if (!time || *time <= 0)
                    continue;
                const QString letter = trimmedSpacesAndTabs(letterText).toUpper();
                // Searched again for each time, because the append below changes the list and can
                // make an earlier iterator invalid.
                auto stored = std::find_if(db.relayBestTimes.begin(), db.relayBestTimes.end(), [&](const RelayBestTime& r) {
                    return r.teamID == teamID && r.stroke == shape->stroke && r.distance == shape->distance
                        && r.gender == gender && r.letter.toUpper() == letter && r.course == Course::scy;
                });
                if (stored != db.relayBestTimes.end()) {
                    // A stored time is replaced only by one more than 0.005 s faster: 95.19
                    // replaces 95.20, but 95.197 does not. A stored entry without a positive time
                    // takes any. Improvements are counted together with new entries.
                    if (!(stored->time > 0) || *time < stored->time - 0.005) {
                        stored->time = *time;
                        context.relayBestsAdded += 1;
                    }
                    continue;
                }
                RelayBestTime added;
                added.teamID = teamID;
                added.stroke = shape->stroke;
                added.distance = shape->distance;
                added.gender = gender;
                added.letter = letter.isEmpty() ? QStringLiteral("A") : letter;
                added.time = *time;
                added.course = Course::scy;
                db.relayBestTimes.append(added);
                context.relayBestsAdded += 1;
            }
        }
    }
}

// Turns practice logs into journal entries. The category carries the team code, so equal logs of
// two teams are both kept.
void importHRNPracticeLogs(const std::vector<HRNPracticeLog>& logs, const QString& teamCode, TeamDatabase& db,
                           HRNImportContext& context)
{
    const QString category = QStringLiteral("Practice Log (") + teamCode + QStringLiteral(")");
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    for (const HRNPracticeLog& log : logs) {
        QString text = log.plainTextFallback.value_or(QString());
        // The rich text is converted only when the plain text is missing or empty.
        if (text.isEmpty() && log.rtfData && !log.rtfData->isEmpty())
            text = plainTextFromRTF(*log.rtfData);
        const QString title = log.title.value_or(QString());
        // A log with a title but no text is still kept.
        if (text.isEmpty() && title.isEmpty())
            continue;
        const QDateTime date = log.date ? *log.date : context.currentTime();
        // The ID is checked first, and the content check below then catches the same log under
        // another ID or without one. Both look at the journal as it grows, so repeats within one
        // backup are caught too.
        if (log.id && std::any_of(db.journal.cbegin(), db.journal.cend(),
                                  [&](const JournalEntry& e) { return e.id == *log.id; }))
            continue;
        // The time of day does not matter: the same title and text at 6:00 and 18:00 on one day
        // are one log, on two days they are two.
        if (std::any_of(db.journal.cbegin(), db.journal.cend(), [&](const JournalEntry& e) {
                return e.category == category && e.title == title && e.text == text
                    && calendar.isDateInSameDay(e.date, date);
            }))
            continue;
        JournalEntry entry;
        if (log.id)
            entry.id = *log.id;
        entry.date = date;
        entry.title = title;
        entry.category = category;
        entry.text = text;
        db.journal.append(entry);
        context.logsAdded += 1;
    }
}

} // namespace qvl
