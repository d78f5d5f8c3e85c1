/*
 * Reads and writes one team of the store by its ID, keeping no copy between calls. The setters go
 * through editTeam(), which changes a fresh copy, and writeTeam(), which drops edits without
 * effect and otherwise replaces the stored team in one named store mutation. The choice builders
 * turn reference lists, store codes and enum cases into text and code pairs, and indexOf() finds a
 * stored code among them.
 */
#include "views/roster/teams_editor_model.h"

#include "model/localization.h"
#include "model/reference_lists.h"
#include "model/team_type_names.h"
#include "store/store_face.h"
#include "store/history/typing_run.h"

#include <QTextBoundaryFinder>

namespace qvl {

namespace teams_editor_model {
namespace {

const QString kNone = QStringLiteral("\u2014");

} // namespace
} // namespace teams_editor_model

void storeEditedTeam(TeamDatabase& db, const Team& team, const QUuid& teamID)
{
    for (Team& stored : db.teams) {
        if (stored.id == teamID) {
            stored = team;
            // Stopping at the first match mirrors team(), so reading and writing reach the same
            // entry even if two teams shared an ID.
            return;
        }
    }
}

QString normalizedTeamCode(const QString& text)
{
    // Upper-casing may lengthen the text ("ß" → "SS"), so it comes first;
    // the cut counts what the user sees as characters (a flag emoji or a
    // letter with a combining accent is one).
    const QString upper = text.toUpper();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, upper);
    qsizetype kept = 0;
    for (int count = 0; count < 5; ++count) {
        // The finder returns -1 once the text is used up. "ABC" gives 1, 2, 3 and then -1, so the
        // whole text is returned; "ABCDEF" leaves the loop with kept at 5 and becomes "ABCDE".
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return upper;
        kept = next;
    }
    return upper.left(kept);
}

TeamEditorModel::TeamEditorModel(StoreFace& store, const QUuid& teamID) : m_store(store), m_teamID(teamID) {}

// ----- the team binding -----------------------------------------------------------------------

Team TeamEditorModel::team() const
{
    for (const Team& team : m_store.db().teams) {
        if (team.id == m_teamID)
            return team;
    }
    return Team{};
}

// Needed beside team(), whose default result for a missing team cannot be told from a stored one.
// writeTeam() relies on it to avoid a mutation that would replace nothing.
bool TeamEditorModel::teamExists() const
{
    for (const Team& team : m_store.db().teams) {
        if (team.id == m_teamID)
            return true;
    }
    return false;
}

void TeamEditorModel::writeTeam(const Team& team)
{
    // An edit that would change nothing is not made: it would still stamp
    // the database, mark it unsaved and throw away the redo history.
    if (!teamExists() || this->team() == team)
        return;
    // The arguments of mutate() are evaluated before it runs, so this->team() there still yields
    // the team as it was before the edit, to be compared with the new value.
    const QUuid teamID = m_teamID;
    (void)m_store.mutate(
        localized(QStringLiteral("Edit Team")), [&](TeamDatabase& db) { storeEditedTeam(db, team, teamID); },
        typingRunOf(teamID, this->team(), team));
}

// Starts from the team as stored now, so the fields that `change` leaves alone keep their current
// values even if something else has written them since the form was last shown. For a missing team
// the change runs on a default team and is then discarded.
void TeamEditorModel::editTeam(const std::function<void(Team&)>& change)
{
    Team edited = team();
    change(edited);
    writeTeam(edited);
}

// ----- choices --------------------------------------------------------------------------------

std::vector<TeamEditorModel::Choice> TeamEditorModel::lscChoices()
{
    // The dash carries an empty code, so a team without an LSC matches the first entry instead of
    // counting as an unlisted code.
    std::vector<Choice> out{{teams_editor_model::kNone, QString()}};
    for (const ReferenceEntry& entry : lscReferenceList())
        out.push_back({entry.code, entry.code});
    return out;
}

std::vector<TeamEditorModel::Choice> TeamEditorModel::divisionChoices() const
{
    std::vector<Choice> out{{teams_editor_model::kNone, QString()}};
    for (const Code& code : m_store.codes(CodeType::teamDivision))
        out.push_back({code.code, code.code});
    return out;
}

std::vector<TeamEditorModel::Choice> TeamEditorModel::teamTypeChoices()
{
    // Unlike the LSC and division lists, this one has no dash in front: it offers the enum's cases
    // and nothing else.
    std::vector<Choice> out;
    for (const auto& entry : EnumTraits<TeamType>::cases)
        out.push_back({localized(teamTypeDisplayName(entry.value)), rawValue(entry.value)});
    return out;
}

std::vector<TeamEditorModel::Choice> TeamEditorModel::registrationChoices()
{
    std::vector<Choice> out;
    for (const auto& entry : EnumTraits<RegistrationType>::cases)
        out.push_back({localized(registrationTypeDisplayName(entry.value)), rawValue(entry.value)});
    return out;
}

std::optional<int> TeamEditorModel::indexOf(const std::vector<Choice>& choices, const QString& code)
{
    // Compares codes, not shown texts. With the codes "", "A" and "B", an empty code gives 0, "B"
    // gives 2 and "Q" gives no index. The first match wins.
    for (size_t i = 0; i < choices.size(); ++i) {
        if (choices[i].code == code)
            return int(i);
    }
    return std::nullopt;
}

QString TeamEditorModel::stateLabel() const
{
    return m_store.db().preferences.stateLabel;
}

QString TeamEditorModel::minAgeLabel(qint64 minAge)
{
    return localized(QStringLiteral("Min age for entries: ")) + QString::number(minAge);
}

// ----- edits ----------------------------------------------------------------------------------

QString TeamEditorModel::setCodeText(const QString& text)
{
    const QString code = normalizedTeamCode(text);
    editTeam([&](Team& team) { team.code = code; });
    // Read back from the store rather than returned from the local value, so the field shows what
    // was really kept, also when the write was dropped.
    return team().code;
}

bool TeamEditorModel::setText(QString Team::*field, const QString& text)
{
    // The name tells teams apart wherever one is picked: never stored blank.
    if (field == &Team::name && text.trimmed().isEmpty())
        return false;
    // Trimming serves the blank test alone: " Sharks" is stored with its leading space, so the
    // text does not change under the user's cursor.
    editTeam([&](Team& team) { team.*field = text; });
    return true;
}

void TeamEditorModel::setLSC(const QString& code)
{
    editTeam([&](Team& team) { team.lsc = code; });
}

void TeamEditorModel::setDivision(const QString& code)
{
    editTeam([&](Team& team) { team.divisionCode = code; });
}

void TeamEditorModel::setTeamType(const QString& raw)
{
    if (const std::optional<TeamType> type = enumFromRaw<TeamType>(raw))
        editTeam([&](Team& team) { team.teamType = *type; });
}

void TeamEditorModel::setRegistration(const QString& raw)
{
    if (const std::optional<RegistrationType> type = enumFromRaw<RegistrationType>(raw))
        editTeam([&](Team& team) { team.registration = *type; });
}

void TeamEditorModel::setSeasonStart(const std::optional<QDateTime>& date)
{
    editTeam([&](Team& team) { team.seasonStart = date; });
}

void TeamEditorModel::setSeasonEnd(const std::optional<QDateTime>& date)
{
    editTeam([&](Team& team) { team.seasonEnd = date; });
}

void TeamEditorModel::stepMinAge(bool up)
{
    // Steps from the age in the fresh copy, so quick repeated steps add up. If the range returns
    // the same age, writeTeam() makes no undo step.
    editTeam([&](Team& team) { team.minAge = minAgeRange.stepped(team.minAge, up); });
}

} // namespace qvl
