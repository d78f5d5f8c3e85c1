#include "views/results/result_editor_binding.h"

#include "model/localization.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "store/history/typing_run.h"

#include <algorithm>

namespace qvl {

namespace result_editor_binding {
namespace {

// The position of the result with `id` in `results`: `hint` first, where it
// was found last time, then a scan. A result keeps its place while it is
// edited, so every keystroke of a field costs one comparison, not a scan of
// a season's results; an undo, an import or a deletion that moved it costs
// one scan, which updates the hint.
qsizetype positionOf(const SharedList<SwimResult>& results, const QUuid& id, qsizetype& hint)
{
    if (hint >= 0 && hint < results.size() && results.at(hint).id == id)
        return hint;
    const auto it = std::find_if(results.cbegin(), results.cend(), [&](const SwimResult& r) { return r.id == id; });
    hint = it == results.cend() ? -1 : qsizetype(it - results.cbegin());
    return hint;
}

// What an edit of the swim changed, in the editor's words: "Edit Result
// Time", "Edit Result Time and Course"; "Edit Result" for more than two
// things or for something the editor does not name.
QString actionName(const SwimResult& a, const SwimResult& b)
{
    const struct {
        bool changed;
        const char* word;
    } parts[] = {
        {a.time != b.time, "Time"},
        {a.course != b.course, "Course"},
        {a.status != b.status, "Status"},
        {a.dqCode != b.dqCode, "DQ Code"},
        {a.isExhibition != b.isExhibition, "Exhibition"},
        {a.place != b.place, "Place"},
        {a.points != b.points, "Points"},
        {a.heat != b.heat, "Heat"},
        {a.lane != b.lane, "Lane"},
        {a.reactionTime != b.reactionTime || a.reactionTimes != b.reactionTimes, "Reaction Time"},
        {a.splits != b.splits, "Splits"},
        {a.strokeRates != b.strokeRates, "Stroke Rates"},
        {a.relayLegs != b.relayLegs || a.relayLegNames != b.relayLegNames || a.relayLegSplits != b.relayLegSplits,
         "Relay Legs"},
        {a.legType != b.legType, "Leg Type"},
        {a.ageAtMeet != b.ageAtMeet, "Age"},
        {a.swimDate != b.swimDate, "Swim Date"},
        {a.judgesDecision != b.judgesDecision, "Judges' Decision"},
        {a.divePointsTotal != b.divePointsTotal, "Dive Points"},
        {a.athleteID != b.athleteID || a.teamID != b.teamID, "Swimmer"},
    };
    QStringList words;
    for (const auto& part : parts) {
        if (part.changed)
            words.append(localized(QString::fromUtf8(part.word)));
    }
    // Anything else changed as well: the step is named as a whole.
    SwimResult named = a;
    named.time = b.time;
    named.course = b.course;
    named.status = b.status;
    named.dqCode = b.dqCode;
    named.isExhibition = b.isExhibition;
    named.place = b.place;
    named.points = b.points;
    named.heat = b.heat;
    named.lane = b.lane;
    named.reactionTime = b.reactionTime;
    named.reactionTimes = b.reactionTimes;
    named.splits = b.splits;
    named.strokeRates = b.strokeRates;
    named.relayLegs = b.relayLegs;
    named.relayLegNames = b.relayLegNames;
    named.relayLegSplits = b.relayLegSplits;
    named.legType = b.legType;
    named.ageAtMeet = b.ageAtMeet;
    named.swimDate = b.swimDate;
    named.judgesDecision = b.judgesDecision;
    named.divePointsTotal = b.divePointsTotal;
    named.athleteID = b.athleteID;
    named.teamID = b.teamID;
    const QString edit = localized(QStringLiteral("Edit Result"));
    if (words.isEmpty() || words.size() > 2 || !(named == b))
        return edit;
    return edit + QLatin1Char(' ') + words.join(localized(QStringLiteral(" and ")));
}

} // namespace
} // namespace result_editor_binding

const SwimResult* ResultSwimBinding::find() const
{
    const SharedList<SwimResult>& results = m_store.db().results;
    const qsizetype at = result_editor_binding::positionOf(results, m_resultID, m_position);
    return at < 0 ? nullptr : &results.at(at);
}

SwimResult ResultSwimBinding::defaultSwim()
{
    SwimResult swim;
    swim.meetID = QUuid::createUuid();
    swim.distance = 100;
    swim.lowAge = 0;
    swim.highAge = 109;
    return swim;
}

bool ResultSwimBinding::exists() const
{
    return find() != nullptr;
}

SwimResult ResultSwimBinding::read() const
{
    const SwimResult* swim = find();
    return swim ? *swim : defaultSwim();
}

void ResultSwimBinding::write(const SwimResult& swim) const
{
    // A write for a swim that is gone would still be an edit of the store
    // (a new stamp, an emptied redo stack) that changes nothing.
    if (!exists())
        return;
    const QUuid id = m_resultID;
    const SwimResult before = read();
    if (before == swim)
        return;
    (void)m_store.mutate(
        result_editor_binding::actionName(before, swim),
        [&](TeamDatabase& db) {
            // Found read-only, so that only the written result leaves the
            // records it shares with the undo snapshots.
            const qsizetype at = result_editor_binding::positionOf(db.results, id, m_position);
            if (at >= 0)
                db.results.replace(at, swim);
        },
        typingRunOf(id, before, swim));
}

void ResultSwimBinding::edit(const std::function<void(SwimResult&)>& change) const
{
    if (!exists())
        return;
    SwimResult swim = read();
    const SwimResult before = swim;
    change(swim);
    if (!(swim == before))
        write(swim);
}

} // namespace qvl
