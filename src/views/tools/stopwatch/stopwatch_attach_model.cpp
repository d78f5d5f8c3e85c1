/*
 * Holds the choices for filing one saved swim and writes them to the store. The model keeps just
 * the swim's id and looks the swim up again whenever it is needed, so an edit made elsewhere is
 * seen at the next call. `loadFromSwim` fills the fields once, the setters change them and signal
 * `changed`, and `attach` turns them into a result. The result and the swim's link to it go into
 * the store in a single edit.
 */
#include "views/tools/stopwatch/stopwatch_attach_model.h"

#include "analysis/tools/coach_list_orders.h"
#include "model/database_index.h"
#include "model/localization.h"
#include "model/swim_result.h"
#include "model/swim_time.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "ui/picker_rows.h"
#include "views/tools/tool_support.h"

namespace qvl {

StopwatchAttachModel::StopwatchAttachModel(StoreFace& store, const QUuid& swimID, QObject* parent)
    : StopwatchEventChoice(parent), m_store(store), m_swimID(swimID)
{
}

std::optional<StopwatchSwim> StopwatchAttachModel::swim() const
{
    // The result is a copy, so callers may keep it while the stored list changes.
    for (const StopwatchSwim& s : m_store.db().pastSwims)
        if (s.id == m_swimID)
            return s;
    return std::nullopt;
}

void StopwatchAttachModel::loadFromSwim()
{
    // The flag is set only after the swim was found, so a call made while it is missing changes
    // nothing and a later call can still load. A swim saved without event fields gives free, 100
    // and short course yards.
    if (m_loaded)
        return;
    const std::optional<StopwatchSwim> s = swim();
    if (!s)
        return;
    m_loaded = true;
    m_athleteID = s->athleteID;
    m_stroke = s->stroke.value_or(Stroke::free);
    m_distance = s->distance.value_or(100);
    m_course = s->course.value_or(Course::scy);
    // The fields are written directly and signalled once, so listeners never see a half-loaded
    // event.
    Q_EMIT changed();
}

void StopwatchAttachModel::chooseMeet(const std::optional<QUuid>& id)
{
    if (id == m_meetID)
        return;
    m_meetID = id;
    const std::optional<StopwatchSwim> s = swim();
    // A course saved with the swim wins over the meet's. Without one, each new meet sets the
    // course again, even over a course picked by hand before; an id that finds no meet leaves the
    // course as it was.
    if (!(s && s->course)) {
        if (const Meet* meet = m_store.index().meet(id))
            m_course = meet->course();
    }
    Q_EMIT changed();
}

void StopwatchAttachModel::setTeamID(const std::optional<QUuid>& id)
{
    assign(m_teamID, id);
}

void StopwatchAttachModel::setRound(Round round)
{
    assign(m_round, round);
}

QString StopwatchAttachModel::summaryLine() const
{
    const std::optional<StopwatchSwim> s = swim();
    if (!s)
        return {};
    return localized(QStringLiteral("Race ")) + QString::number(s->raceNumber) + QStringLiteral(" \u00B7 ") +
           displaySwimTime(s->finalTime) + QStringLiteral(" \u00B7 ") + QString::number(s->splits.size()) +
           localized(QStringLiteral(" splits"));
}

QList<MeetPickerRow> StopwatchAttachModel::meetRows() const
{
    QList<MeetPickerRow> rows{{localized(QStringLiteral("Choose a meet…")), std::nullopt}};
    for (const Meet* meet : meetsNewestFirst(m_store.db().meets))
        rows.append(meetPickerRow(*meet));
    return rows;
}

QList<TeamPickerRow> StopwatchAttachModel::teamRows() const
{
    return allTeamsPickerRows(m_store.db());
}

QString StopwatchAttachModel::athleteText() const
{
    return localized(QStringLiteral("Athlete: ")) +
           (m_athleteID ? m_store.index().athleteName(m_athleteID) : localized(QStringLiteral("none chosen")));
}

bool StopwatchAttachModel::canAttach() const
{
    return m_meetID && m_athleteID && swim();
}

bool StopwatchAttachModel::attach()
{
    const std::optional<StopwatchSwim> s = swim();
    if (!s || !m_meetID)
        return false;
    const DatabaseIndex& index = m_store.index();
    const Meet* foundMeet = index.meet(m_meetID);
    if (!foundMeet || !m_athleteID)
        return false;
    const Athlete* foundAthlete = index.athlete(m_athleteID);
    if (!foundAthlete)
        return false;
    // Copies, because the pointers belong to the index and both records are still read after the
    // edit, for the message.
    const Meet meet = *foundMeet;
    const Athlete athlete = *foundAthlete;

    // A new result starts from the record's defaults, which open the age
    // band above (the struct's zero would make it "0 to 0").
    SwimResult result;
    result.meetID = meet.id;
    result.distance = 100;
    result.lowAge = 0;
    result.highAge = 109;
    // A swim filed before starts from its stored result, so fields not set below are kept. If that
    // result has been deleted, the fresh record stays in use.
    if (s->savedResultID) {
        for (const SwimResult& r : m_store.db().results)
            if (r.id == *s->savedResultID) {
                result = r;
                break;
            }
    }
    // The results pane finds a result's event by `eventID` first: a link
    // kept across a change of event would file the swim under the old one.
    const bool sameEvent = result.meetID == meet.id && result.stroke == m_stroke &&
                           result.distance == m_distance && result.gender == athlete.gender;

    // From here on the fields compared above are overwritten, so the comparison has to come first.
    // A result filed as 100 free and now attached as 200 free differs in distance and loses its
    // `eventID` below; a changed round alone keeps it.
    result.eventNumber = 0;
    result.athleteID = athlete.id;
    result.teamID = athlete.teamID;
    result.gender = athlete.gender;
    result.stroke = m_stroke;
    result.distance = m_distance;
    result.course = m_course;
    result.round = m_round;
    result.time = roundedToHundredths(s->finalTime);
    result.splits.clear();
    // Splits are stored as running totals in split order: laps of 30.10 and 31.14 become 30.10 and
    // 61.24.
    for (const StopwatchSplit& split : splitsByNumber(s->splits))
        result.splits.push_back(roundedToHundredths(split.cumulativeTime));
    // The age counts on the meet's age-up date, or on its first day when it has none, not on the
    // day of the swim.
    result.ageAtMeet = athlete.ageOn(meet.ageUpDate.value_or(meet.startDate));
    result.swimDate = s->date;
    if (!sameEvent)
        result.eventID = std::nullopt;
    result.meetID = meet.id;

    const QUuid swimID = m_swimID;
    const Stroke stroke = m_stroke;
    const qint64 distance = m_distance;
    const Course course = m_course;
    if (!m_store.mutate(QStringLiteral("Attach Stopwatch Swim"), [&](TeamDatabase& db) {
            // -1 means that no stored result has this id, so the result is appended instead of
            // replaced.
            qsizetype at = -1;
            for (qsizetype i = 0; i < db.results.size(); ++i)
                if (db.results.at(i).id == result.id) {
                    at = i;
                    break;
                }
            if (at >= 0)
                db.results.replace(at, result);
            else
                db.results.append(result);
            for (StopwatchSwim& stored : db.pastSwims)
                if (stored.id == swimID) {
                    // This link makes the next attach update the same result instead of adding a
                    // second one. The swim also takes over the choices, so a sheet opened later
                    // starts from them.
                    stored.savedResultID = result.id;
                    stored.athleteID = athlete.id;
                    stored.stroke = stroke;
                    stored.distance = distance;
                    stored.course = course;
                    break;
                }
        }))
        return false;
    m_store.postMessage(QStringLiteral("Result added"),
                        athlete.displayName() + QStringLiteral(" \u2014 ") + QString::number(distance) +
                            QLatin1Char(' ') + strokePickerRow(stroke).text + QLatin1Char(' ') +
                            displaySwimTime(result.time) + QStringLiteral(" at ") + meet.name);
    return true;
}

} // namespace qvl
