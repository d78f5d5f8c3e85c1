#pragma once

// The editor of one team, without widgets: the team binding (read by ID,
// written back whole as the undoable "Edit Team", a run of typing in one
// field one step), the code rule, the choices of
// its pickers and the field edits. A value the pickers do not offer (an LSC
// missing from the list, a minimum age above the stepper's range) is shown
// and kept until the user picks another; showing never writes. Main thread
// only.

#include "model/team.h"
#include "views/meets/stepper_range.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace qvl {

class StoreFace;
struct TeamDatabase;

// Replaces the first team whose id is `teamID` with `team`; nothing when no
// team has that id.
void storeEditedTeam(TeamDatabase& db, const Team& team, const QUuid& teamID);

// The code as stored: upper-cased with full case mapping ("ß" becomes "SS")
// and cut to its first five user-perceived characters.
QString normalizedTeamCode(const QString& text);

class TeamEditorModel {
public:
    struct Choice {
        QString text;
        QString code;

        bool operator==(const Choice&) const = default;
    };

    static constexpr StepperRange minAgeRange{0, 25};

    TeamEditorModel(StoreFace& store, const QUuid& teamID);

    StoreFace& store() const { return m_store; }
    const QUuid& teamID() const { return m_teamID; }

    // ----- the team binding -----
    // The stored team with the ID, else a new default team.
    Team team() const;
    bool teamExists() const;
    // Writes the whole team back as the undoable "Edit Team"; nothing when no
    // team has the ID or the value equals the stored one.
    void writeTeam(const Team& team);
    void editTeam(const std::function<void(Team&)>& change);

    // ----- choices -----
    // "—" (empty), then the codes of the LSC list in its order.
    static std::vector<Choice> lscChoices();
    // "—" (empty), then the team-division codes by code text.
    std::vector<Choice> divisionChoices() const;
    // The five team types and the seven registration bodies, shown by name
    // and stored by raw value.
    static std::vector<Choice> teamTypeChoices();
    static std::vector<Choice> registrationChoices();
    // The position of `code` among the choices; none when absent.
    static std::optional<int> indexOf(const std::vector<Choice>& choices, const QString& code);

    // The title of the state field: the database's word for a state.
    QString stateLabel() const;
    // "Min age for entries: 8".
    static QString minAgeLabel(qint64 minAge);

    // ----- edits, each written at once -----
    // Returns the code as stored (what the field shows next).
    QString setCodeText(const QString& text);
    // One text field stored as typed.
    // False, and nothing written, for a blank team name.
    bool setText(QString Team::*field, const QString& text);
    void setLSC(const QString& code);
    void setDivision(const QString& code);
    // By raw value; an unknown value changes nothing.
    void setTeamType(const QString& raw);
    void setRegistration(const QString& raw);
    void setSeasonStart(const std::optional<QDateTime>& date);
    void setSeasonEnd(const std::optional<QDateTime>& date);
    void stepMinAge(bool up);

private:
    StoreFace& m_store;
    QUuid m_teamID;
};

} // namespace qvl
