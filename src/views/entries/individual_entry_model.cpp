/*
 * Lists the athletes who can swim one event of a meet and carries out the edits made on their
 * rows. rows() gathers the shared data once in a Listing, filters the eligible athletes and lets
 * makeRow() work out entry, time, limits, bonus and age note. A row is a snapshot, so the edits go
 * to the store by entry id and the rows have to be asked for again afterwards. The free functions
 * hold the edits of a single entry, and the model's methods of similar name pass on to them.
 */
#include "views/entries/individual_entry_model.h"

#include "analysis/athlete_ages.h"
#include "analysis/bonus_entry_engine.h"
#include "analysis/heat_lane_assignment.h"
#include "model/course_conversion.h"
#include "model/database_index.h"
#include "model/localization.h"
#include "model/swim_time.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "store/edits/store_edits.h"
#include "store/history/typing_run.h"
#include "views/common/view_lookups.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace qvl {

namespace individual_entry_model {
namespace {

const QString kDot = QStringLiteral(" \u00B7 ");

// The result points into the meet passed in, so that meet must outlive it. An event whose session
// number matches no session gives null.
const Session* sessionOf(const Meet& meet, const MeetEvent& event)
{
    for (const Session& session : meet.sessions) {
        if (session.number == event.session)
            return &session;
    }
    return nullptr;
}

// An empty note means nothing worth telling: the age fits the band or was not checked.
QString ageNoteOf(AgeGroupCheck check)
{
    switch (check) {
    case AgeGroupCheck::swimsUp:
        return QStringLiteral("swim-up");
    case AgeGroupCheck::tooYoung:
        return QStringLiteral("too young");
    case AgeGroupCheck::tooOld:
        return QStringLiteral("too old");
    case AgeGroupCheck::ageUnknown:
        return QStringLiteral("age unknown");
    case AgeGroupCheck::notChecked:
    case AgeGroupCheck::inBand:
        break;
    }
    return {};
}

bool bonusRuleIsOn(const Meet& meet)
{
    return meet.bonusRule && meet.bonusRule->isOn;
}

// The pointer leads into the database's own list and holds only until that list changes, so
// callers read or copy the entry before making an edit.
const MeetEntry* findEntry(const TeamDatabase& db, const QUuid& id)
{
    const auto it = std::find_if(db.entries.cbegin(), db.entries.cend(), [&](const MeetEntry& e) { return e.id == id; });
    return it == db.entries.cend() ? nullptr : &*it;
}

} // namespace
} // namespace individual_entry_model

// Compares a seed time with the event's cut for the bonus rule. Where the rule is off, the event
// is a relay or diving, or no cut is found, the answer is noCut, which no caller here treats as a
// miss.
CutCheck bonusCutCheck(const EntryTime& time, const MeetEvent& event, const Athlete& athlete, const Meet& meet,
                       const TeamDatabase& database)
{
    if (!individual_entry_model::bonusRuleIsOn(meet) || event.isRelay || event.stroke == Stroke::diving)
        return CutCheck::noCut();
    const std::optional<double> cut = BonusEntryEngine::cutTime(event, athlete, meet, database);
    if (!cut)
        return CutCheck::noCut();
    // A time of zero or less means there is none, so the check gets an empty time and not a 0 that
    // would compare as very fast.
    if (time.time <= 0)
        return CutCheck::evaluate(std::nullopt, cut, false);
    double compared = time.time;
    const Course meetCourse = meet.course();
    // The cut is held against a time in the meet's course, so one swum in another course is
    // converted and rounded to hundredths first. If the conversion gives nothing above zero, the
    // time is compared as it stands.
    if (time.course != meetCourse) {
        const ConvertedTime converted = convertSwimTime(time.time, time.course, meetCourse, event.stroke,
                                                        event.distance, false, athlete.gender, database.preferences);
        if (converted.time > 0)
            compared = roundedToHundredths(converted.time);
    }
    return CutCheck::evaluate(compared, cut, false);
}

QString individualLimitStatus(const EligibilityEngine::EntryCounts& meetCounts,
                              const EligibilityEngine::EntryCounts& sessionCounts, const Meet& meet,
                              const Session* session)
{
    const QString ofMeet = EligibilityEngine::entryLimitStatus(meetCounts.individual, meetCounts.relay, meet, nullptr);
    QString ofSession;
    if (session) {
        // The session's own limits only: a meet without limits of its own.
        Meet limitsOnly;
        ofSession = EligibilityEngine::entryLimitStatus(sessionCounts.individual, sessionCounts.relay, limitsOnly,
                                                        session);
    }
    const QString over = QStringLiteral("over");
    const QString max = QStringLiteral("max");
    // The worse of the two answers wins: "max" for the meet and "over" for the session give
    // "over". Without a session its text stays empty and the meet decides alone.
    if (ofMeet == over || ofSession == over)
        return over;
    if (ofMeet == max || ofSession == max)
        return max;
    return {};
}

// The decimal comma is put in after formatting; colons between minutes and seconds are untouched.
QString shownSwimTime(double seconds, bool decimalComma)
{
    QString text = formatSwimTime(seconds, false);
    if (decimalComma)
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

// The count entered is told even when it is zero, the skipped ones only when there are some: 5, 2
// and 0 give "5 entered · 2 without the qualifying time skipped".
QString enterAllListedDetail(qint64 entered, qint64 withoutCut, qint64 withoutTime)
{
    QStringList parts{QString::number(entered) + QStringLiteral(" entered")};
    if (withoutCut > 0)
        parts << QString::number(withoutCut) + QStringLiteral(" without the qualifying time skipped");
    if (withoutTime > 0)
        parts << QString::number(withoutTime) + QStringLiteral(" with no time skipped");
    return parts.join(individual_entry_model::kDot);
}

// ----- the listing -----

struct IndividualEntryModel::Listing {
    Meet meet;
    MeetEvent event;
    // Points into the meet member above, so listing() leaves it null and rows() sets it once the
    // struct is in its final place. A copy of the struct would go on pointing into the one it was
    // copied from.
    const Session* session = nullptr;
    // The index's own entries, not copies: the listing lives no longer than
    // one pass over the rows.
    std::vector<const MeetEntry*> eventEntries;
    // The meet as the index has it, which the counts are taken against.
    const Meet* indexedMeet = nullptr;
    // The meet's entries by athlete, gathered once for all the rows.
    QHash<QUuid, std::vector<const MeetEntry*>> entriesOfAthlete;
    // Both are borrowed from the store, so no edit may be made while a listing is in use.
    const TeamDatabase* db = nullptr;
    const DatabaseIndex* index = nullptr;
    bool onlyQualified = false;
};

// The store is kept by reference and must outlive the model.
IndividualEntryModel::IndividualEntryModel(StoreFace& store) : m_store(store) {}

// Looked up afresh on each call, so a changed meet is seen at once. Methods that need it more than
// once fetch it a single time and pass it on.
Meet IndividualEntryModel::meet() const
{
    return lookupMeetForView(m_store, m_meetID);
}

MeetEvent IndividualEntryModel::event() const
{
    return lookupMeetEventForView(m_store, m_meetID, m_eventID);
}

IndividualEntryModel::Listing IndividualEntryModel::listing() const
{
    Listing l;
    l.meet = meet();
    l.event = event();
    l.db = &m_store.db();
    l.index = &m_store.index();
    l.onlyQualified = m_onlyQualified;
    const auto entries = l.index->entriesByMeet.constFind(m_meetID);
    // A meet without entries has no key in the index; the list of event entries then stays empty
    // and the athletes are still listed.
    if (entries != l.index->entriesByMeet.cend()) {
        for (const MeetEntry& entry : *entries) {
            if (entry.eventID == l.event.id && !entry.isRelay)
                l.eventEntries.push_back(&entry);
        }
    }
    // May be null when the index does not have the meet. makeRow() then leaves the entry counts as
    // they were constructed.
    l.indexedMeet = l.index->meet(l.meet.id);
    l.entriesOfAthlete = EligibilityEngine::entriesByAthlete(l.meet.id, *l.index);
    return l;
}

std::vector<IndividualEntryRow> IndividualEntryModel::rows() const
{
    Listing l = listing();
    // The session is looked up in the listing's own copy of the meet.
    l.session = individual_entry_model::sessionOf(l.meet, l.event);
    QSet<QUuid> entered;
    // Entries without an athlete, or with a null id, do not go into the set.
    for (const MeetEntry* entry : l.eventEntries) {
        if (entry->athleteID && !entry->athleteID->isNull())
            entered.insert(*entry->athleteID);
    }
    const QList<Athlete> eligible = EligibilityEngine::eligibleAthletes(
        l.event, l.meet, m_teamID, *l.db, m_swimUp, m_filter.status != AthleteStatusFilter::active, entered);
    // Lowered once here, as the names are lowered for each athlete below.
    const QString search = m_filter.search.toLower();
    std::vector<IndividualEntryRow> out;
    out.reserve(size_t(eligible.size()));
    for (const Athlete& athlete : eligible) {
        if (m_filter.gender && athlete.gender != *m_filter.gender)
            continue;
        if (!m_filter.group.isEmpty() && athlete.groupCode != m_filter.group)
            continue;
        // The search runs over "last first" with one space between, ignoring case. For Jane Doe
        // both "doe j" and "jan" match, but "jane doe" does not.
        if (!search.isEmpty()
            && !(athlete.lastName + QLatin1Char(' ') + athlete.firstName).toLower().contains(search))
            continue;
        // An empty result means the row was dropped by the only-qualified setting, which can be
        // judged only after its time is known.
        if (auto row = makeRow(athlete, l))
            out.push_back(std::move(*row));
    }
    return out;
}

// Builds one row from the shared listing. The order matters: the entry is found first, since the
// entry time, the only-qualified test and the age note all depend on whether there is one.
std::optional<IndividualEntryRow> IndividualEntryModel::makeRow(const Athlete& athlete, const Listing& l) const
{
    IndividualEntryRow row;
    row.id = athlete.id;
    row.athlete = athlete;
    const auto own = l.entriesOfAthlete.constFind(athlete.id);
    // A shared empty list gives the reference something to bind to when the athlete has no entries
    // in this meet.
    static const std::vector<const MeetEntry*> none;
    const std::vector<const MeetEntry*>& entries = own == l.entriesOfAthlete.cend() ? none : *own;
    for (const MeetEntry* entry : l.eventEntries) {
        // Should the athlete be entered more than once in the event, the first entry in index
        // order is the one shown and edited. An entry without an athlete matches nobody.
        if (entry->athleteID == athlete.id) {
            row.entry = *entry;
            break;
        }
    }
    row.entryTime = entryTime(athlete, l.event, l.meet, row.entry ? &*row.entry : nullptr, *l.db, *l.index);
    // An athlete who misses the cut but is already entered stays in the list, as the entry could
    // otherwise not be seen or removed here. Events without qualifying times drop nobody.
    if (l.onlyQualified && hasQualifyingTimes(l.event.qualifying) && !row.entryTime.meetsCut && !row.entry)
        return std::nullopt;
    // Without a session number the count covers the whole meet; further down the same entries are
    // counted for the event's session alone.
    if (l.indexedMeet)
        row.counts = EligibilityEngine::entryCounts(athlete.id, *l.indexedMeet, std::nullopt, entries);
    EligibilityEngine::EntryCounts sessionCounts;
    // A session without limits of its own adds nothing to the status.
    const bool sessionLimits =
        l.session && (l.session->maxIndividual > 0 || l.session->maxRelay > 0 || l.session->maxCombined > 0);
    if (sessionLimits && l.indexedMeet)
        sessionCounts = EligibilityEngine::entryCounts(athlete.id, *l.indexedMeet, l.session->number, entries);
    // The session is passed only when it has a limit of its own, which matches the case in which
    // its counts were taken.
    row.limit = individualLimitStatus(row.counts, sessionCounts, l.meet, sessionLimits ? l.session : nullptr);
    if (individual_entry_model::bonusRuleIsOn(l.meet))
        row.bonus = BonusEntryEngine::bonusStatus(athlete.id, l.meet.id, entries, *l.db, *l.index);
    row.cut = bonusCutCheck(row.entryTime, l.event, athlete, l.meet, *l.db);
    AgeGroupCheck check = l.meet.ageSettings ? EligibilityEngine::ageGroupCheck(athlete, l.event, l.meet, m_swimUp)
                                             : AgeGroupCheck::notChecked;
    // An entry made outside the event's band is told here as the entries
    // report and files tell it, also where the meet's lists do not filter.
    if (check == AgeGroupCheck::notChecked && row.entry) {
        const AgeGroupCheck band = EligibilityEngine::bandCheck(athlete, l.event, l.meet);
        // Only the two results outside the band replace the unchecked one; an unknown age adds no
        // note by this route.
        if (band == AgeGroupCheck::tooYoung || band == AgeGroupCheck::tooOld)
            check = band;
    }
    row.ageNote = individual_entry_model::ageNoteOf(check);
    return row;
}

// ----- entering -----

IndividualEntryModel::Refusal IndividualEntryModel::refusal(const IndividualEntryRow& row, const Meet& meet,
                                                            const MeetEvent& event) const
{
    // The cut is tested before the missing time, so an athlete who fails both is refused for the
    // cut. This order also decides under which count Enter All reports the skipped athlete.
    if (meet.eligibility.enforceQualifyingTimes && hasQualifyingTimes(event.qualifying) && !row.entryTime.meetsCut)
        return Refusal::qualifying;
    if (!meet.eligibility.allowNoTimes && row.entryTime.time <= 0)
        return Refusal::noTime;
    return Refusal::none;
}

// Only fills in the record and stores nothing. The entries in taken are the ones heat and lane are
// assigned against, so they must include entries made earlier in the same run.
MeetEntry IndividualEntryModel::newEntry(const IndividualEntryRow& row, const Meet& meet,
                                         const SharedList<MeetEntry>& taken) const
{
    MeetEntry entry;
    entry.meetID = m_meetID;
    entry.eventID = m_eventID;
    entry.athleteID = row.id;
    entry.teamID = m_teamID;
    entry.isRelay = false;
    entry.relayLetter = QStringLiteral("A");
    entry.relayLegs = {};
    // An entry counts as bonus from the start when the rule is on and the seed time misses the
    // cut; an athlete without a cut gets an ordinary entry.
    entry.isBonus = individual_entry_model::bonusRuleIsOn(meet) && row.cut.kind() == CutCheck::Kind::misses;
    // Without a lane configuration heat and lane keep the values of a new entry.
    if (meet.laneConfig)
        assignHeatAndLane(entry, meet, taken);
    return entry;
}

// Ticks or unticks a row. Asking for the state the row already has does nothing, and a refused
// entry shows an error and leaves the store alone.
void IndividualEntryModel::setEntered(const IndividualEntryRow& row, bool entered)
{
    if (!entered) {
        if (row.entry)
            removeEntry(row.entry->id);
        return;
    }
    // Keeps a second tick on the same row from adding a duplicate entry.
    if (row.entry)
        return;
    const Meet m = meet();
    const MeetEvent e = event();
    switch (refusal(row, m, e)) {
    case Refusal::qualifying:
        m_store.showError(
            QStringLiteral("Doesn't meet the qualifying time"),
            row.athlete.displayName()
                + QStringLiteral(" hasn't met the cut for this event. Turn off \u201CEnforce qualifying times\u201D on "
                                 "the meet's Eligibility tab to enter anyway."));
        return;
    case Refusal::noTime:
        m_store.showError(QStringLiteral("No time"),
                          row.athlete.displayName()
                              + QStringLiteral(" has no time for this event and the meet doesn't allow NT entries."));
        return;
    case Refusal::none:
        break;
    }
    // Held by value, so the list stays alive while the new entry is built and saved.
    const auto taken = m_store.index().entriesByMeet.value(m_meetID);
    (void)edits::saveEntry(m_store, newEntry(row, m, taken));
}

// Enters the listed athletes who have no entry yet, by the same refusals as a single tick, but
// counts the refused ones where setEntered() would show an error for each. Inactive athletes are
// passed over without being counted.
void IndividualEntryModel::enterAllListed()
{
    std::vector<IndividualEntryRow> candidates;
    for (IndividualEntryRow& row : rows()) {
        if (!row.entry && !row.athlete.isInactive)
            candidates.push_back(std::move(row));
    }
    // With nobody to enter, no message is posted either.
    if (candidates.empty())
        return;
    const Meet m = meet();
    const MeetEvent e = event();
    // Shares the index's records; only the new entries are appended.
    SharedList<MeetEntry> taken = m_store.index().entriesByMeet.value(m_meetID);
    QList<MeetEntry> made;
    qint64 withoutCut = 0;
    qint64 withoutTime = 0;
    for (const IndividualEntryRow& row : candidates) {
        // The continue statements inside the switch go on to the next athlete of the loop, so only
        // an accepted row reaches the code below.
        switch (refusal(row, m, e)) {
        case Refusal::qualifying:
            ++withoutCut;
            continue;
        case Refusal::noTime:
            ++withoutTime;
            continue;
        case Refusal::none:
            break;
        }
        MeetEntry entry = newEntry(row, m, taken);
        // Each new entry joins the taken ones before the next is made, so the third athlete's heat
        // and lane are assigned with the first two in view. Otherwise they would all be assigned
        // against the same starting list.
        taken.append(entry);
        made.append(entry);
    }
    // When all were refused there is nothing to store, yet the message below still tells why. If
    // the store turns the edit down, the method ends without claiming any entries.
    if (!made.isEmpty()) {
        // The store has no batch add: one named edit appends them all.
        if (!m_store.mutate(QStringLiteral("Enter All"), [made](TeamDatabase& db) { db.entries.append(made); }))
            return;
    }
    m_store.postMessage(QStringLiteral("Enter all listed"), enterAllListedDetail(made.size(), withoutCut, withoutTime),
                        false);
}

// Takes the rows as the caller shows them, so entries hidden by a filter are spared. The ids go
// into one deletion, and rows without an entry are skipped.
void IndividualEntryModel::removeListedEntries(const std::vector<IndividualEntryRow>& listed)
{
    QSet<QUuid> ids;
    for (const IndividualEntryRow& row : listed) {
        if (row.entry)
            ids.insert(row.entry->id);
    }
    if (ids.isEmpty())
        return;
    (void)edits::deleteEntries(m_store, ids);
}

// ----- one entry -----

void IndividualEntryModel::removeEntry(const QUuid& entryID)
{
    (void)edits::deleteEntries(m_store, {entryID});
}

// Reads the store and not a row, so it gives the present value even when the caller's row is out
// of date. An entry that is gone reads as false.
bool storedEntryFlag(const TeamDatabase& db, const QUuid& entryID, EntryFlag which)
{
    const MeetEntry* entry = individual_entry_model::findEntry(db, entryID);
    if (!entry)
        return false;
    switch (which) {
    case EntryFlag::exhibition:
        return entry->isExhibition;
    case EntryFlag::alternate:
        return entry->isAlternate;
    case EntryFlag::bonus:
        return entry->isBonus;
    }
    return false;
}

bool storedEntryScratched(const TeamDatabase& db, const QUuid& entryID)
{
    const MeetEntry* entry = individual_entry_model::findEntry(db, entryID);
    // The stored value is optional; one never set counts as not scratched.
    return entry && entry->isScratched.value_or(false);
}

// These edits post no message of their own, so a refusal needs nothing
// more than the store's own message.
void writeEntryFlag(StoreFace& store, const QUuid& entryID, EntryFlag which, bool value)
{
    (void)edits::updateEntries(store, {entryID}, markFlagActionName(which, value),
                              [which, value](MeetEntry& entry) { setEntryFlag(entry, which, value); });
}

// The flip is done inside the change function, on the entry it is given, so the caller need not
// know the current value.
void toggleStoredEntryFlag(StoreFace& store, const QUuid& entryID, EntryFlag which)
{
    (void)edits::updateEntries(store, {entryID}, toggleFlagActionName(which),
                              [which](MeetEntry& entry) { toggleEntryFlag(entry, which); });
}

void writeEntryScratched(StoreFace& store, const QUuid& entryID, bool scratched)
{
    (void)edits::updateEntries(store, {entryID},
                              scratched ? QStringLiteral("Scratch Entry") : QStringLiteral("Unscratch Entry"),
                              scratched ? scratchEntry : unscratchEntry);
}

// The common way for typed changes to a single entry. The change runs once on a copy, and the
// finished copy then replaces the stored entry as a whole, so the function passed in should touch
// nothing outside the entry it receives.
void writeEntryEdit(StoreFace& store, const QUuid& entryID, const std::function<void(MeetEntry&)>& change)
{
    // A write for an entry that is gone (an Undo took it back) changes
    // nothing, and must not reach the store: an edit empties the redo stack,
    // which would make that Undo impossible to redo.
    const MeetEntry* stored = individual_entry_model::findEntry(store.db(), entryID);
    if (!stored)
        return;
    MeetEntry edited = *stored;
    change(edited);
    // A change that alters nothing, such as typing the same lane again, must stay out of the store
    // for the same reason.
    if (edited == *stored)
        return;
    (void)store.mutate(
        localized(QStringLiteral("Edit Entry")),
        [entryID, edited](TeamDatabase& db) {
            // The entry is found again by id, because the pointer from above belongs to the list
            // as it was before the edit.
            if (MeetEntry* entry = db.entries.firstWritable([&](const MeetEntry& e) { return e.id == entryID; }))
                *entry = edited;
        },
        typingRunOf(entryID, *stored, edited));
}

void writeEntryCustomTime(StoreFace& store, const QUuid& entryID, const std::optional<double>& seconds,
                          const std::optional<Course>& course)
{
    std::optional<double> value;
    // Absent, infinite, not-a-number, zero and negative input all leave the value empty, which
    // clears the custom time.
    if (seconds && std::isfinite(*seconds) && *seconds > 0)
        value = roundedToHundredths(*seconds);
    writeEntryEdit(store, entryID, [value, course](MeetEntry& entry) {
        entry.customTime = value;
        // A course is written only together with a time, so clearing the time, or giving one
        // without a course, leaves the stored course as it was.
        if (value && course)
            entry.customCourse = course;
    });
}

void IndividualEntryModel::setScratched(const QUuid& entryID, bool scratched)
{
    writeEntryScratched(m_store, entryID, scratched);
}

void IndividualEntryModel::toggleFlag(const QUuid& entryID, EntryFlag which)
{
    toggleStoredEntryFlag(m_store, entryID, which);
}

bool IndividualEntryModel::flag(const QUuid& entryID, EntryFlag which) const
{
    return storedEntryFlag(m_store.db(), entryID, which);
}

void IndividualEntryModel::setFlag(const QUuid& entryID, EntryFlag which, bool value)
{
    writeEntryFlag(m_store, entryID, which, value);
}

bool IndividualEntryModel::isScratched(const QUuid& entryID) const
{
    return storedEntryScratched(m_store.db(), entryID);
}

// A missing entry gives a default one, so a caller that must tell the two apart has to compare the
// id.
MeetEntry IndividualEntryModel::storedEntry(const QUuid& entryID) const
{
    if (const MeetEntry* entry = individual_entry_model::findEntry(m_store.db(), entryID))
        return *entry;
    return MeetEntry{};
}

void IndividualEntryModel::setCustomTime(const QUuid& entryID, const std::optional<double>& seconds,
                                         const std::optional<Course>& course)
{
    writeEntryCustomTime(m_store, entryID, seconds, course);
}

// Goes through writeEntryEdit(), so confirming an unchanged heat makes no edit; the lane below
// works the same way.
void IndividualEntryModel::setHeat(const QUuid& entryID, qint64 heat)
{
    writeEntryEdit(m_store, entryID, [heat](MeetEntry& entry) { entry.heat = heat; });
}

void IndividualEntryModel::setLane(const QUuid& entryID, qint64 lane)
{
    writeEntryEdit(m_store, entryID, [lane](MeetEntry& entry) { entry.lane = lane; });
}

// ----- texts -----

QString IndividualEntryModel::detailLine(const IndividualEntryRow& row) const
{
    // An age not known is left out, never shown as "age 0".
    const qint64 age = ageAtMeet(row.athlete, meet());
    // The parts are joined so that none leaves a stray separator. Age 12, the note "swim-up" and
    // counts of 3 and 1 give "age 12 (swim-up) · 3 ind / 1 rel"; with no age known the line can
    // begin "(age unknown) · ".
    QString text = age >= 1 ? QStringLiteral("age ") + QString::number(age) : QString();
    if (!row.ageNote.isEmpty())
        text += (text.isEmpty() ? QStringLiteral("(") : QStringLiteral(" (")) + row.ageNote + QLatin1Char(')');
    if (!text.isEmpty())
        text += individual_entry_model::kDot;
    text += QString::number(row.counts.individual) + QStringLiteral(" ind / ")
            + QString::number(row.counts.relay) + QStringLiteral(" rel");
    if (!row.entryTime.proof.isEmpty())
        text += individual_entry_model::kDot + row.entryTime.proof;
    return text;
}

QString IndividualEntryModel::bonusLine(const IndividualEntryRow& row)
{
    if (!row.bonus)
        return {};
    QString text = row.bonus->summary();
    if (bonusIsOver(row))
        text += QStringLiteral(" \u2014 over the limit");
    return text;
}

bool IndividualEntryModel::bonusIsOver(const IndividualEntryRow& row)
{
    // Using up the allowance is not yet over it: 3 used of 3 allowed is false, 4 of 3 is true.
    return row.bonus && row.bonus->bonusUsed > row.bonus->bonusAllowed;
}

// The meet's bonus rule picks between two sets of tags. With the rule on, a missed cut is amber
// and reads "bonus" or "slower than cut" depending on the entry's flag; with it off, the one tag
// is the red "below cut".
EntryRowTag IndividualEntryModel::tag(const IndividualEntryRow& row) const
{
    const Meet m = meet();
    if (individual_entry_model::bonusRuleIsOn(m)) {
        if (row.cut.kind() != CutCheck::Kind::misses)
            return {};
        const bool flagged = row.entry && row.entry->isBonus;
        return {flagged ? QStringLiteral("bonus") : QStringLiteral("slower than cut"), EntryRowTag::Tone::amber};
    }
    if (!row.entryTime.meetsCut && hasQualifyingTimes(event().qualifying))
        return {QStringLiteral("below cut"), EntryRowTag::Tone::red};
    return {};
}

QString IndividualEntryModel::seedText(const IndividualEntryRow& row, bool decimalComma) const
{
    // A custom time on the entry takes the place of the one worked out for the row. One of zero or
    // less is shown as "NT", and without a course of its own the time is labelled with the meet's.
    if (row.entry && row.entry->customTime) {
        const double custom = *row.entry->customTime;
        if (custom <= 0)
            return QStringLiteral("NT");
        const Course course = row.entry->customCourse ? *row.entry->customCourse : meet().course();
        return shownSwimTime(custom, decimalComma) + rawValue(course);
    }
    return entryTimeSeedText(row.entryTime, decimalComma);
}

// Reads the words that individualLimitStatus() returns, so the two must be changed together; any
// other text gives no badge.
QString IndividualEntryModel::limitBadge(const IndividualEntryRow& row)
{
    if (row.limit == QLatin1String("over"))
        return QStringLiteral("OVER");
    if (row.limit == QLatin1String("max"))
        return QStringLiteral("MAX");
    return {};
}

QString IndividualEntryModel::cutsLine(const MeetEvent& event, bool decimalComma)
{
    if (!hasQualifyingTimes(event.qualifying))
        return {};
    const QualifyingTimes& q = event.qualifying;
    QStringList items;
    const std::pair<const char*, double> cuts[] = {{"Y", q.fasterY}, {"S", q.fasterS}, {"L", q.fasterL}};
    // Unset cuts are zero and are left out, so an event with cuts for Y and L shows those two, in
    // that order, with two spaces between them.
    for (const auto& [letter, cut] : cuts) {
        if (cut > 0)
            items << QString::fromLatin1(letter) + QLatin1Char(' ') + shownSwimTime(cut, decimalComma);
    }
    return QStringLiteral("cuts: ") + items.join(QStringLiteral("  "));
}

QString IndividualEntryModel::teamCode() const
{
    return m_store.index().teamCode(m_teamID);
}

// ----- menu -----

std::vector<EntryMenuItem> IndividualEntryModel::menu(const IndividualEntryRow& row)
{
    // Without an entry there is nothing to mark or remove, so entering is the one item offered.
    if (!row.entry)
        return {{QStringLiteral("Enter"), EntryRowAction::enter}};
    const MeetEntry& e = *row.entry;
    const bool scratched = e.isScratched.value_or(false);
    // The labels name what the click will do, taken from the row's snapshot. The scratch item
    // carries its direction as an action of its own, while the three marks send a toggle that
    // flips the stored value.
    return {
        {scratched ? QStringLiteral("Unscratch") : QStringLiteral("Scratch"),
         scratched ? EntryRowAction::unscratch : EntryRowAction::scratch},
        {e.isExhibition ? QStringLiteral("Clear Exhibition") : QStringLiteral("Mark Exhibition"),
         EntryRowAction::toggleExhibition},
        {e.isBonus ? QStringLiteral("Clear Bonus") : QStringLiteral("Mark Bonus"), EntryRowAction::toggleBonus},
        {e.isAlternate ? QStringLiteral("Clear Alternate") : QStringLiteral("Mark Alternate"),
         EntryRowAction::toggleAlternate},
        {QStringLiteral("Remove Entry"), EntryRowAction::remove, true, true},
    };
}

void IndividualEntryModel::perform(const IndividualEntryRow& row, EntryRowAction action)
{
    // Entering comes first because it is the one action that works on a row without an entry. The
    // same case in the switch below is never reached and only completes the list of actions.
    if (action == EntryRowAction::enter) {
        setEntered(row, true);
        return;
    }
    if (!row.entry)
        return;
    const QUuid id = row.entry->id;
    switch (action) {
    case EntryRowAction::enter:
        break;
    case EntryRowAction::scratch:
        setScratched(id, true);
        break;
    case EntryRowAction::unscratch:
        setScratched(id, false);
        break;
    case EntryRowAction::toggleExhibition:
        toggleFlag(id, EntryFlag::exhibition);
        break;
    case EntryRowAction::toggleBonus:
        toggleFlag(id, EntryFlag::bonus);
        break;
    case EntryRowAction::toggleAlternate:
        toggleFlag(id, EntryFlag::alternate);
        break;
    case EntryRowAction::remove:
        removeEntry(id);
        break;
    }
}

// ----- keyboard grid -----

FlowGrid IndividualEntryModel::grid(const std::vector<IndividualEntryRow>& rows)
{
    FlowGrid grid;
    grid.wrapsInRow = true;
    grid.rows.reserve(rows.size());
    for (const IndividualEntryRow& row : rows) {
        FlowRow flowRow;
        flowRow.id = row.id;
        // Each row can be ticked, but the other cells exist only once there is an entry to edit,
        // so keyboard movement passes rows of different length.
        flowRow.cells.push_back({IndividualEntryColumn::tick, FlowCellKind::toggle});
        if (row.entry) {
            // Both loops rely on the column numbers being consecutive: exhibition to scratched are
            // toggles, custom time to lane are text. A column added inside either range takes on
            // that kind by itself.
            for (qint64 column = IndividualEntryColumn::exhibition; column <= IndividualEntryColumn::scratched; ++column)
                flowRow.cells.push_back({column, FlowCellKind::toggle});
            for (qint64 column = IndividualEntryColumn::customTime; column <= IndividualEntryColumn::lane; ++column)
                flowRow.cells.push_back({column, FlowCellKind::text});
        }
        grid.rows.push_back(std::move(flowRow));
    }
    return grid;
}

// The tick goes by the row's snapshot, while the flags are read from the store just before being
// turned round, so repeated presses on the same old row still alternate.
void IndividualEntryModel::toggleCell(const IndividualEntryRow& row, qint64 column)
{
    if (column == IndividualEntryColumn::tick) {
        setEntered(row, !row.entry);
        return;
    }
    if (!row.entry)
        return;
    const QUuid id = row.entry->id;
    switch (column) {
    case IndividualEntryColumn::exhibition:
        setFlag(id, EntryFlag::exhibition, !flag(id, EntryFlag::exhibition));
        break;
    case IndividualEntryColumn::alternate:
        setFlag(id, EntryFlag::alternate, !flag(id, EntryFlag::alternate));
        break;
    case IndividualEntryColumn::bonus:
        setFlag(id, EntryFlag::bonus, !flag(id, EntryFlag::bonus));
        break;
    case IndividualEntryColumn::scratched:
        setScratched(id, !isScratched(id));
        break;
    // Text columns have nothing to toggle and are ignored.
    default:
        break;
    }
}

// Picks where the keyboard focus starts: the cell nearest to the place left earlier, since that
// row may be gone or may have lost its entry cells. With no such place, or no cell near it, the
// grid's first cell is used.
std::optional<FlowFocus> IndividualEntryModel::enterStart(const FlowGrid& grid,
                                                          const std::optional<FlowFocus>& resumeAt)
{
    std::optional<FlowFocus> start;
    if (resumeAt)
        start = grid.nearestCell(resumeAt->row, resumeAt->column);
    if (!start)
        start = grid.firstCell();
    return start;
}

} // namespace qvl
