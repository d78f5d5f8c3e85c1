/*
 * Holds the choices of a meet events import and carries the import out. The parsed file is taken
 * from the request at construction; `prepare` then picks the starting choices, and the setters
 * change them, emitting `changed` only when a value really differs. Previews, warnings and
 * questions are worked out anew from the file, the choices and the store at each call, so they
 * follow the database as it stands. `runImport` applies the events and any entries in one store
 * edit, then builds the report, the log entry and the message from what that edit returned.
 */
#include "views/database/import_meet_events_sheet_model.h"

#include "ui/page_navigation.h"
#include "io/dsv_entries_import.h"
#include "model/localization.h"
#include "model/swim_time.h"
#include "model/dates.h"
#include "model/pluralized_count.h"
#include "store/store_face.h"
#include "store/edits/import_recording.h"

#include <QFileInfo>

#include <algorithm>
#include <new>

namespace qvl {

namespace {

QString courseLetters(Course course)
{
    switch (course) {
    case Course::scy:
        return QStringLiteral("SCY");
    case Course::scm:
        return QStringLiteral("SCM");
    case Course::lcm:
        return QStringLiteral("LCM");
    }
    // Reached only by a value outside the enumerators above; it reads as "SCY".
    return QStringLiteral("SCY");
}

const QString kDot = QStringLiteral(" \u00b7 ");

} // namespace

// Unpacks the parsed file that was put into the request when it was read. A request holding
// nothing, or some other type, gives a default-made file and no error.
MeetEventsFile meetEventsFileOf(const MeetEventsImportRequest& request)
{
    if (request.prepared.canConvert<MeetEventsFile>())
        return request.prepared.value<MeetEventsFile>();
    return {};
}

// `m_file` is filled from `m_request`, not from the parameter, which has been moved from by then.
// This relies on `m_request` being declared before `m_file` in the class.
MeetEventsImportSheetModel::MeetEventsImportSheetModel(StoreFace& store, PageNavigation& navigation,
                                                       MeetEventsImportRequest request, QObject* parent)
    : QObject(parent),
      m_store(store),
      m_navigation(navigation),
      m_request(std::move(request)),
      m_file(meetEventsFileOf(m_request))
{
}

QString MeetEventsImportSheetModel::fileName() const
{
    return QFileInfo(m_request.path).fileName();
}

// Leaves `m_meetID` alone, so a user who switches to a new meet and back finds the same meet
// chosen. `destination` ignores the id in the meantime.
void MeetEventsImportSheetModel::setToExisting(bool on)
{
    if (m_toExisting == on)
        return;
    m_toExisting = on;
    Q_EMIT changed();
}

void MeetEventsImportSheetModel::setMeetID(const std::optional<QUuid>& id)
{
    if (m_meetID == id)
        return;
    m_meetID = id;
    Q_EMIT changed();
}

void MeetEventsImportSheetModel::setUpdateMatched(bool on)
{
    if (m_updateMatched == on)
        return;
    m_updateMatched = on;
    Q_EMIT changed();
}

void MeetEventsImportSheetModel::setRemoveMissing(bool on)
{
    if (m_removeMissing == on)
        return;
    m_removeMissing = on;
    Q_EMIT changed();
}

// Picks the starting target in order of preference: the requested meet if the store has it, else a
// meet with the file's name and day, else the defaults stay. The entries' team is preset to the
// one matching the club; with no match it is empty, and entries stay out until a team is chosen.
// The fields are written directly, so `changed` goes out once, at the end.
void MeetEventsImportSheetModel::prepare()
{
    const auto& meets = m_store.db().meets;
    const bool targetExists = m_request.targetMeetID && std::any_of(meets.cbegin(), meets.cend(), [&](const Meet& m) {
                                  return m.id == *m_request.targetMeetID;
                              });
    if (targetExists) {
        m_toExisting = true;
        m_meetID = m_request.targetMeetID;
    } else if (const std::optional<Meet> duplicate = duplicateMeet()) {
        m_toExisting = true;
        m_meetID = duplicate->id;
    }
    if (const std::optional<dsv::Document> document = entriesDocument()) {
        const std::optional<Team> team = DSVEntriesImport::matchingTeam(*document, m_store.db());
        m_entriesTeamID = team ? std::optional<QUuid>(team->id) : std::nullopt;
    }
    Q_EMIT changed();
}

// Decides both whether the sheet shows its entries card and whether `runImport` brings entries in.
// The file must be a DSV club entry list with at least one person or relay start; a list of relays
// alone counts.
std::optional<dsv::Document> MeetEventsImportSheetModel::entriesDocument() const
{
    if (!m_file.dsv || m_file.dsv->listType != dsv::ListType::clubEntries)
        return std::nullopt;
    if (m_file.dsv->persons.empty() && m_file.dsv->relayStarts.empty())
        return std::nullopt;
    return m_file.dsv;
}

void MeetEventsImportSheetModel::setEntriesTeamID(const std::optional<QUuid>& id)
{
    if (m_entriesTeamID == id)
        return;
    m_entriesTeamID = id;
    Q_EMIT changed();
}

QList<TeamPickerRow> MeetEventsImportSheetModel::entriesTeamRows() const
{
    // The row without an id must stay first, because the sheet falls back to index 0 when no team
    // is set.
    QList<TeamPickerRow> rows{{QStringLiteral("Don't import the entries"), std::nullopt}};
    for (const Team& team : m_store.db().teams)
        rows.append(teamCodeNamePickerRow(team));
    return rows;
}

// Empty when the file has no entry list or its club matches a team. The text is returned
// untranslated; the sheet localizes it.
std::optional<QString> MeetEventsImportSheetModel::unmatchedClubWarning() const
{
    const std::optional<dsv::Document> document = entriesDocument();
    if (!document || DSVEntriesImport::matchingTeam(*document, m_store.db()))
        return std::nullopt;
    return QStringLiteral("This club isn't a team in the database (same Vereinskennzahl or name). Choose its team to "
                          "bring the entries in.");
}

// Compares whole names without regard to case, and start dates by calendar day. "SPRING CUP" at
// 09:00 matches "Spring Cup" at midnight of the same day, but not one starting a day later. The
// first match wins, and a file without a start date matches nothing.
std::optional<Meet> MeetEventsImportSheetModel::duplicateMeet() const
{
    if (!m_file.startDate)
        return std::nullopt;
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    const QDateTime day = calendar.startOfDay(*m_file.startDate);
    for (const Meet& meet : m_store.db().meets) {
        if (meet.name.compare(m_file.name, Qt::CaseInsensitive) == 0 && calendar.startOfDay(meet.startDate) == day)
            return meet;
    }
    return std::nullopt;
}

// The course is always part of the line; dates, location and age-up date appear only if the file
// has them. A file without an end date uses the start date for both ends of the range.
QString MeetEventsImportSheetModel::meetLine() const
{
    QStringList parts;
    if (m_file.startDate)
        parts.append(screenDateRangeText(*m_file.startDate, m_file.endDate.value_or(*m_file.startDate)));
    parts.append(courseLetters(courseFromCode(m_file.courseMode)));
    if (!m_file.location.isEmpty())
        parts.append(m_file.location);
    if (m_file.ageUpDate)
        parts.append(QStringLiteral("Age-up ") + screenDateText(*m_file.ageUpDate));
    return parts.join(kDot);
}

// Codes other than the two tested, an empty one included, read as a timed final.
QString MeetEventsImportSheetModel::roundsLabel(const QString& rounds)
{
    if (rounds == QLatin1String("PSF"))
        return QStringLiteral("Prelims/Semis/Finals");
    if (rounds == QLatin1String("PF"))
        return QStringLiteral("Prelims/Finals");
    return QStringLiteral("Timed final");
}

QString MeetEventsImportSheetModel::sessionLabel(qint64 session)
{
    return session > 0 ? QStringLiteral("Session ") + QString::number(session) : QString();
}

QString MeetEventsImportSheetModel::eventTitle(const MeetEvent& event) const
{
    return event.title(m_store.db().preferences.genderDesignation, OpenDesignation::open);
}

// The pointer leads into the store's own list, so it must not be kept across an edit; the callers
// here use it at once. Null when no meet is chosen or the id is not in the store.
const Meet* MeetEventsImportSheetModel::chosenMeet() const
{
    if (!m_meetID)
        return nullptr;
    const auto& meets = m_store.db().meets;
    const auto found = std::find_if(meets.cbegin(), meets.cend(), [&](const Meet& m) { return m.id == *m_meetID; });
    return found == meets.cend() ? nullptr : &*found;
}

// New and matched counts are always named, even at 0; the other two only from 1 up. With 3 new, 10
// matched, 4 of those with entries and 1 missing, the part after the colon reads "3 new · 10
// already in the meet · 4 of them with entries · 1 meet event not in the file."
std::optional<QString> MeetEventsImportSheetModel::previewText() const
{
    const Meet* meet = chosenMeet();
    if (!meet)
        return std::nullopt;
    const MeetEventsImport::PreviewCounts counts = MeetEventsImport::preview(m_file, *meet, m_store.db().entries);
    QStringList parts;
    parts.append(QString::number(counts.newEvents) + QStringLiteral(" new"));
    parts.append(QString::number(counts.matched) + QStringLiteral(" already in the meet"));
    if (counts.matchedWithEntries > 0)
        parts.append(QString::number(counts.matchedWithEntries) + QStringLiteral(" of them with entries"));
    if (counts.missing >= 1) {
        QString missing = QString::number(counts.missing) + QStringLiteral(" meet event")
            + (counts.missing == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" not in the file");
        if (m_removeMissing)
            missing += QStringLiteral(" (removed with their entries)");
        parts.append(missing);
    }
    return QStringLiteral("Matched by event number, gender and age group: ") + parts.join(kDot) + QStringLiteral(".");
}

std::optional<QString> MeetEventsImportSheetModel::duplicateWarning() const
{
    const std::optional<Meet> duplicate = duplicateMeet();
    if (!duplicate)
        return std::nullopt;
    return duplicate->name + QStringLiteral(" (") + screenDateText(duplicate->startDate)
        + QStringLiteral(") is already in the database \u2014 choose it under \"An existing meet\" to add to it "
                         "instead of making a second copy.");
}

bool MeetEventsImportSheetModel::canImport() const
{
    return !m_toExisting || m_meetID.has_value();
}

// `runImport` calls this after `canImport`, which rules out an existing target without an id, so
// there the second return means the user chose a new meet.
MeetEventsImport::Destination MeetEventsImportSheetModel::destination() const
{
    if (m_toExisting && m_meetID)
        return MeetEventsImport::Destination::existing(*m_meetID);
    return MeetEventsImport::Destination::newMeet();
}

// Asks only when the import would delete something: an existing meet that is found, removal
// switched on, and at least one event missing from the file. The count comes from the same preview
// the sheet shows.
std::optional<MeetEventsImportSheetModel::Question> MeetEventsImportSheetModel::removalQuestion() const
{
    if (!m_toExisting || !m_removeMissing)
        return std::nullopt;
    const Meet* meet = chosenMeet();
    if (!meet)
        return std::nullopt;
    const qint64 missing = MeetEventsImport::preview(m_file, *meet, m_store.db().entries).missing;
    if (missing < 1)
        return std::nullopt;
    return Question{QStringLiteral("Remove ") + pluralizedCount(missing, QStringLiteral("event")) + QStringLiteral("?"),
                    QStringLiteral("The meet's entry events that aren't in ") + fileName()
                        + QStringLiteral(" are deleted, with their entries.")};
}

// Gives a report only when the edit went through. Not being ready, a declined question, running
// out of memory and a refused edit all return empty, before anything is logged or the navigation
// is moved.
std::optional<ImportReport> MeetEventsImportSheetModel::runImport(const std::function<bool(const Question&)>& confirm)
{
    if (!canImport())
        return std::nullopt;
    // Asked before the edit starts, so declining leaves nothing to undo.
    if (const std::optional<Question> question = removalQuestion()) {
        if (!confirm(*question))
            return std::nullopt;
    }
    const MeetEventsImport::Destination target = destination();
    // The edit's lambda hands its results out through these two; each stays empty if its step
    // didn't run.
    std::optional<MeetEventsImport::Outcome> applied;
    std::optional<DSVEntriesImport::Outcome> entries;
    const std::optional<dsv::Document> entriesList = entriesDocument();
    bool made = false;
    // The edit works on a copy: an import that runs out of memory part way
    // leaves the database as it was.
    try {
        made = m_store.mutate(QStringLiteral("Import Meet Events"), [&](TeamDatabase& db) {
            // The events go first because the entries need the meet's id, which for a new meet
            // exists only after this call. Both steps share one edit, so they take effect
            // together.
            applied = MeetEventsImport::apply(m_file, target, m_updateMatched, m_removeMissing, db);
            // Looked up in the database being edited. If the team is gone, the entries are skipped
            // and the meet events are still imported.
            const bool teamThere = m_entriesTeamID
                && std::any_of(db.teams.cbegin(), db.teams.cend(),
                               [&](const Team& t) { return t.id == *m_entriesTeamID; });
            if (entriesList && teamThere && applied->meetID) {
                // The events of a new meet come from this file, so its entries
                // always update them.
                entries = DSVEntriesImport::apply(*entriesList, *applied->meetID, *m_entriesTeamID,
                                                  m_updateMatched || !m_toExisting, db);
            }
        });
    } catch (const std::bad_alloc&) {
        m_store.showError(QStringLiteral("Couldn't import the file"),
                          fileName() + QStringLiteral(" needs more memory than there is. Nothing was changed."));
        return std::nullopt;
    }
    // A refused edit (another database being put in place) was reported by
    // the store; nothing was imported, so there is nothing to log or report.
    if (!made || !applied)
        return std::nullopt;
    const MeetEventsImport::Outcome outcome = *applied;

    ImportReport report;
    report.kind = QStringLiteral("Meet Events (") + m_file.source + QStringLiteral(")");
    report.fileName = fileName();
    report.meetsAdded = outcome.meetCreated ? 1 : 0;
    report.eventsAdded = outcome.added;
    // Kept events count as skipped only when the user chose to leave them as they are. With 5
    // events kept and 2 entries unchanged the total is 7 in that case, and 2 when matched events
    // are updated.
    report.duplicatesSkipped = m_updateMatched ? 0 : outcome.kept;
    report.exceptions = m_file.notes;
    if (entries) {
        report.kind = QStringLiteral("Meet Events & Entries (") + m_file.source + QStringLiteral(")");
        report.duplicatesSkipped += entries->unchanged;
        report.entriesAdded = entries->individual + entries->relays + entries->relayOnly;
        report.entriesUpdated = entries->updated;
        report.athletesAdded = entries->swimmersAdded;
        report.athletesMatched = entries->swimmersMatched;
        report.exceptions += entries->notes;
    }
    // Made before `noteDSVFilesUsed` and asked after it, so that it spans the call that may switch
    // the setting. Moving it below the call would miss the switch.
    const DecimalCommaSwitch commaSwitch;
    if (m_file.dsv)
        noteDSVFilesUsed();
    // The first DSV file under "Automatic" switches every time shown to
    // decimal commas: the coach is told so, with the import, once.
    const bool tellDecimalComma = commaSwitch.happened();

    QString summary = MeetEventsImport::summaryText(outcome);
    if (entries)
        summary += kDot + DSVEntriesImport::summaryText(*entries);
    // The log entry shares its kind, file name and exceptions with the report, so it has to be
    // filled after the entries have been added to both.
    ImportLogEntry entry;
    entry.kind = report.kind;
    entry.fileName = report.fileName;
    entry.summary = summary;
    entry.exceptions = report.exceptions;
    // The import's own edit was just made, so the log entry is never refused.
    (void)recordImport(m_store, entry);

    // Done after the edit, when the meet is already in the store for the pages that follow the
    // navigation.
    if (outcome.meetID)
        m_navigation.setMeetID(outcome.meetID);
    m_store.postMessage(entries ? QStringLiteral("Meet events and entries imported")
                                : QStringLiteral("Meet events imported"),
                        tellDecimalComma ? DecimalCommaSwitch::withNotice(localized(summary))
                                         : summary);
    return report;
}

} // namespace qvl
