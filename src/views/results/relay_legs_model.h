#pragma once
// The relay legs of the result editor: the athletes offered for each leg,
// the options of a leg's picker and of its keyboard cell, typed names and
// linking a typed name to the one roster athlete it names, and saving the
// relay's first-leg split as the lead-off swimmer's own swim. Leg edits are
// "Edit Result" steps; "Save Lead-Off" is one named edit. Everything
// is read from the open database on each call. Main thread only.

#include "model/athlete.h"
#include "ui/flow_grid.h"
#include "views/results/result_editor_binding.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qvl {

class RelayLegsModel {
public:
    explicit RelayLegsModel(const ResultSwimBinding& swim) : m_swim(swim) {}

    struct Option {
        std::optional<QUuid> athlete; // none: the unlinked option
        QString text;                 // what the picker shows
        bool operator==(const Option&) const = default;
    };

    // Active athletes on the relay's team (every athlete when it has none),
    // by last and first name, of the relay's gender unless it is mixed.
    QList<Athlete> legCandidates() const;

    // Leg i (0 to 3): its athlete and its typed name as stored (none and ""
    // past the end of the lists).
    std::optional<QUuid> legAthlete(int leg) const;
    QString legName(int leg) const;

    // Pads the lists to four; linking drops the leg's typed name.
    void setLegAthlete(int leg, const std::optional<QUuid>& athlete) const;
    void setLegName(int leg, const QString& name) const;

    // The picker: "Not named" (or the typed name and " — not on roster"),
    // every candidate, and the leg's own athlete when not among them (with
    // " (inactive)" when inactive).
    std::vector<Option> pickerOptions(int leg) const;
    // The keyboard cell's options and their type-ahead labels: as the picker
    // but without athletes on the other legs; the unlinked option's label is
    // empty.
    std::vector<Option> keyOptions(int leg) const;

    // The one athlete of the whole roster whose first or preferred name with
    // the last name, either way round, folds to the name's key; none for no
    // match or several.
    std::optional<Athlete> rosterMatch(const QString& typedName) const;
    // The athlete a leg without one could be linked to.
    std::optional<Athlete> linkSuggestion(int leg) const;

    // A key on leg i's cell.
    void act(int leg, const FlowAction& action) const;

    // "Save lead-off split as Smith, Mary J's time".
    QString leadOffButtonTitle() const;
    bool canSaveLeadOff() const;
    // Adds the lead-off swim, or updates the one saved before, and posts
    // "Lead-off saved" (not when the store refused the edit). Nothing without
    // a leg-1 athlete or a lead-off time.
    void saveLeadOff() const;

private:
    ResultSwimBinding m_swim;
};

} // namespace qvl
