/*
 * Derives the page's pane, texts, scores and print requests from the navigation's meet, which it
 * looks up again in the store's index on each call. The edits take the meet's id first, run the
 * scoring engine inside one named store mutation, and the two with a toast post it after the
 * mutation has run. Going to the settings writes a user default and changes the page, while
 * printing copies the store's data into a request and gives it to the hook.
 */
#include "views/scoring/scoring_page_model.h"

#include "model/database_index.h"
#include "model/localization.h"
#include "model/meet_event.h"
#include "model/team_database.h"
#include "platform/user_defaults.h"
#include "reports/output/format_points_value.h"
#include "store/store_face.h"
#include "ui/page_navigation.h"
#include "views/meets/event_templates_edits.h"
#include "views/meets/meet_editor_model.h"
#include "views/meets/scoring_editor_model.h"

#include <algorithm>

namespace qvl {

namespace {

// The meet editor's Scoring tab.
constexpr qint64 kScoringTab = 5;

} // namespace

ScoringEmptyText ScoringPageModel::Texts::noMeet()
{
    return {QStringLiteral("sum"), QStringLiteral("Scoring"),
            QStringLiteral("Pick a meet to see team scores and the event-by-event running score.")};
}

ScoringEmptyText ScoringPageModel::Texts::unscored()
{
    return {QStringLiteral("sum"), QStringLiteral("This meet isn't scored"),
            QStringLiteral("Turn on scoring to work out team points from finish places (NFHS / NCAA dual and "
                           "championship tables, USA Swimming or your own).")};
}

ScoringEmptyText ScoringPageModel::Texts::noResults()
{
    return {QStringLiteral("stopwatch"), QStringLiteral("No results yet"),
            QStringLiteral("Key or import results for this meet, then Assign places and Recalculate points.")};
}

QString ScoringPageModel::Texts::note()
{
    return QStringLiteral("Points as imported (TEAM MANAGER) or typed on each swim. Turn on scoring in Scoring "
                          "settings to work them out from places (finals only).");
}

QString ScoringPageModel::Texts::assignPlacesHelp()
{
    return QStringLiteral(
        "Ranks every event and round by time (diving by points); ties share a place; DQ / NS / SCR get no place");
}

QString ScoringPageModel::Texts::recalculateHelp()
{
    return QStringLiteral("Finals only: prelims, semis, swim-offs and time trials never score. Ties share; the "
                          "format's per-team cap applies.");
}

ScoringPageModel::ScoringPageModel(StoreFace& store, PageNavigation& navigation, UserDefaults& defaults)
    : m_store(store), m_navigation(navigation), m_defaults(defaults)
{
}

// Null when the navigation's id finds nothing in the index. The pointer comes from the store, so
// use it before an edit and carry the id into the edit instead, as scoreMeet and assignPlaces do.
const Meet* ScoringPageModel::meet() const
{
    return m_store.index().meet(m_navigation.meetID());
}

std::optional<QUuid> ScoringPageModel::meetID() const
{
    // The id is taken from the meet that was found, not from the navigation, so the id of a
    // deleted meet comes back as nullopt and callers need just this one check.
    if (const Meet* found = meet())
        return found->id;
    return std::nullopt;
}

bool ScoringPageModel::isScored() const
{
    const Meet* found = meet();
    return found && found->scoring.has_value();
}

ScoringPane ScoringPageModel::pane() const
{
    const Meet* found = meet();
    if (!found)
        return ScoringPane::noMeet;
    // Points alone are enough: a meet with imported points and no scoring settings gets the scored
    // pane, where isScored() is still false, so the note shows and recalculating is off.
    if (found->scoring || MeetScoringEngine::hasPoints(found->id, m_store.index()))
        return ScoringPane::scored;
    return ScoringPane::unscored;
}

std::optional<QString> ScoringPageModel::formatCaption() const
{
    const Meet* found = meet();
    if (!found || !found->scoring)
        return std::nullopt;
    return localized(rawValue(found->scoring->format));
}

ScoringFormat ScoringPageModel::suggestedFormat() const
{
    if (const Meet* found = meet(); found && found->templateName) {
        for (PresetMeetTemplate preset : allPresetMeetTemplates()) {
            if (rawValue(preset) != *found->templateName)
                continue;
            // A matching preset that has no format of its own ends the search, and the preference
            // below decides, just as it does for a template name that matches no preset.
            if (const auto format = presetTemplateScoringFormat(preset))
                return *format;
            break;
        }
    }
    return m_store.db().preferences.defaultScoringFormat.value_or(ScoringFormat::nfhsDual);
}

QString ScoringPageModel::scoreButtonText() const
{
    return localized(QStringLiteral("Score with ")) + localized(rawValue(suggestedFormat()));
}

void ScoringPageModel::scoreMeet()
{
    const std::optional<QUuid> id = meetID();
    if (!id)
        return;
    // Chosen before the mutation, from the database as it stands, and carried in by the lambda.
    const ScoringFormat format = suggestedFormat();
    const QUuid meetID = *id;
    (void)m_store.mutate(QStringLiteral("Score Meet"), [&](TeamDatabase& database) {
        // The search goes through a const reference, so the list is opened for writing only after
        // the meet is found. The index at - begin() then names the same meet in the writable list.
        const auto& meets = std::as_const(database.meets);
        const auto at = std::find_if(meets.begin(), meets.end(), [&](const Meet& m) { return m.id == meetID; });
        if (at == meets.end())
            return;
        // The settings go in before the rescore, and both belong to the one "Score Meet" edit, so
        // the meet doesn't end up with settings but no points worked out.
        database.meets[at - meets.begin()].scoring = defaultMeetScoring(format);
        MeetScoringEngine::rescoreMeet(meetID, database);
    });
}

std::vector<TeamScore> ScoringPageModel::teamScores() const
{
    const std::optional<QUuid> id = meetID();
    if (!id)
        return {};
    return MeetScoringEngine::teamScores(*id, m_store.db(), m_store.index());
}

std::vector<EventScoreLine> ScoringPageModel::scoreLines() const
{
    const std::optional<QUuid> id = meetID();
    if (!id)
        return {};
    return MeetScoringEngine::eventScoreLines(*id, m_store.db(), m_store.index());
}

std::vector<QUuid> ScoringPageModel::scoringTeamIDs() const
{
    const std::optional<QUuid> id = meetID();
    if (!id)
        return {};
    return MeetScoringEngine::scoringTeamIDs(*id, m_store.index());
}

// The position counts from 0 and is the place in the list, not a rank: two teams level on points
// still show as "1." and "2.", and the trophy goes to the first. With combined genders the detail
// counts first places, so 1 gives "1 first" and 0 or 3 give "0 firsts" and "3 firsts"; otherwise,
// and for a meet without scoring settings, it splits the points by gender.
ScoreTileText ScoringPageModel::tile(qsizetype position, const TeamScore& score) const
{
    const Meet* found = meet();
    const bool combined = found && found->scoring && found->scoring->combineGenders;
    QString detail;
    if (combined) {
        detail = QString::number(score.firsts) + QStringLiteral(" first");
        if (score.firsts != 1)
            detail += QLatin1Char('s');
    } else {
        const GenderDesignation words = m_store.db().preferences.genderDesignation;
        detail = genderWord(Gender::female, words) + QLatin1Char(' ') + formatPointsValue(score.womenPoints)
            + QStringLiteral(" \u00b7 ") + genderWord(Gender::male, words) + QLatin1Char(' ')
            + formatPointsValue(score.menPoints);
    }
    ScoreTileText tile;
    tile.title = QString::number(position + 1) + QStringLiteral(". ") + score.name + QStringLiteral(" (") + score.code
        + QStringLiteral(") \u2014 ") + detail;
    tile.value = formatPointsValue(score.points);
    tile.icon = position == 0 ? QStringLiteral("trophy.fill") : QStringLiteral("person.3");
    tile.standout = position == 0;
    return tile;
}

std::vector<ScoreTileText> ScoringPageModel::tiles() const
{
    std::vector<ScoreTileText> out;
    const std::vector<TeamScore> scores = teamScores();
    for (size_t i = 0; i < scores.size(); ++i)
        out.push_back(tile(qsizetype(i), scores[i]));
    return out;
}

QString ScoringPageModel::placesDetail(qint64 changed, bool scored)
{
    // Built in pieces: 1 with scoring on gives "1 place", skips the "s", then adds " changed" and
    // "; points recalculated."
    QString text = QString::number(changed) + QStringLiteral(" place");
    if (changed != 1)
        text += QLatin1Char('s');
    text += QStringLiteral(" changed");
    text += scored ? QStringLiteral("; points recalculated.") : QStringLiteral(".");
    return text;
}

QString ScoringPageModel::assignPlaces()
{
    const std::optional<QUuid> id = meetID();
    if (!id)
        return {};
    const bool scored = isScored();
    const QUuid meetID = *id;
    // Filled in by the lambda through its reference capture. It is reported only when the mutation
    // ran, so the starting 0 never stands in for a refused edit.
    qint64 changed = 0;
    const bool ran = m_store.mutate(QStringLiteral("Assign Places"), [&](TeamDatabase& database) {
        changed = MeetScoringEngine::assignPlaces(meetID, std::nullopt, database);
        // Points depend on places, so they are worked out after the new places are in and within
        // the same edit. An unscored meet is not rescored here.
        if (scored)
            MeetScoringEngine::rescoreMeet(meetID, database);
    });
    // A refused edit has posted its own error; a success toast would hide it.
    if (!ran)
        return {};
    const QString detail = placesDetail(changed, scored);
    m_store.postMessage(QStringLiteral("Places assigned"), detail);
    return detail;
}

QString ScoringPageModel::recalculatePoints()
{
    const std::optional<QUuid> id = meetID();
    if (!id)
        return {};
    const QUuid meetID = *id;
    qint64 count = 0;
    const bool ran = m_store.mutate(QStringLiteral("Recalculate Points"), [&](TeamDatabase& database) {
        count = MeetScoringEngine::rescoreMeet(meetID, database);
    });
    // As in assignPlaces, a refused edit posts no toast and returns an empty string.
    if (!ran)
        return {};
    // One text with a number: no singular form.
    const QString detail = QString::number(count) + QStringLiteral(" results");
    m_store.postMessage(QStringLiteral("Points recalculated"), detail);
    return detail;
}

void ScoringPageModel::openScoringSettings(bool setMeet)
{
    const std::optional<QUuid> id = meetID();
    // Stored before the page change, so the tab choice is in place when the Meets page comes up.
    // It is written even when there is no meet.
    m_defaults.setValue(MeetEditorModel::tabKey(), kScoringTab);
    // Without a meet the navigation is left as it is, not cleared.
    if (setMeet && id)
        m_navigation.setMeetID(id);
    m_navigation.showPage(SidebarItem::meets);
}

ScorePrintRequest ScoringPageModel::printRequest(ScoreReport report) const
{
    // The context is filled in field by field instead of relying on its defaults, so a change to
    // those defaults doesn't alter the fields set here. A field added to the context needs its own
    // line if these reports depend on it.
    ScorePrintRequest request;
    request.report = report;
    ReportContext& c = request.context;
    // Database and index are taken together, so the ids in one can be looked up in the other.
    c.db = m_store.db();
    c.index = m_store.index();
    c.teamID.reset();
    c.meetID = meetID();
    c.meetIDs.clear();
    c.course.reset();
    c.since.reset();
    c.until.reset();
    c.gender.reset();
    c.lowAge = 0;
    c.highAge = 109;
    c.group.clear();
    c.subgroup.clear();
    c.schoolYear.clear();
    c.standardSetID.reset();
    c.recordSetID.reset();
    c.topN = 10;
    c.eventKey.reset();
    c.includeRelays = true;
    c.includeSplits = false;
    c.splitStyle = ReportSplitStyle::cumulative;
    c.includeInactive = false;
    c.includeExhibition = true;
    c.showConverted = true;
    c.pointsTable = PowerPointsTable::ambrel;
    c.perTeam = 3;
    c.opponentTeamIDs.clear();
    c.byEvent = true;
    c.landscape = false;
    c.scoringFormat.reset();
    c.designatorIndex.reset();
    c.splitDistance = 500;
    c.athleteSort = ReportAthleteSort::lastName;
    c.relayFilter = ReportRelayMode::both;
    c.strokeFilter.clear();
    c.distanceFilter.clear();
    c.extraFilterLabels.clear();
    c.columnState.clear();
    return request;
}

void ScoringPageModel::print(ScoreReport report)
{
    const ScoreReportHooks& hooks = scoreReportHooks();
    // Checked here as well as when the buttons are made, because calling an empty std::function
    // throws.
    if (!hooks.available() || !meetID())
        return;
    hooks.print(printRequest(report));
}

} // namespace qvl
