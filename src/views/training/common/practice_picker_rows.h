#pragma once

// The choices of the small pickers and toggles that every practice sheet
// shares, apart from their widgets: which teams, groups, sessions, pieces of
// equipment and weekdays they offer, in which order and under which text.
// Each is read afresh from the database whenever a picker is drawn. The row
// type and the plain text row are the kit's.

#include "model/day_of_week.h"
#include "model/practice.h"
#include "model/team.h"
#include "model/team_database.h"
#include "model/training_level.h"
#include "ui/picker_rows.h"

#include <QString>

#include <optional>
#include <set>
#include <vector>

namespace qvl {

// `PickerRow` and `stringPickerRow` (a row that shows a text and stands for
// that same text) are the kit's, in ui/picker_rows.h.

// One row per training level in declaration order, its raw value looked up
// for the interface language.
std::vector<PickerRow<TrainingLevel>> trainingLevelPickerRows();

// "A — Alpha": the code, an em dash and the name; the name alone when the
// code is empty.
QString practiceTeamChoiceText(const Team& team);
// The no-team row under `noneLabel` (shown as given), then every team
// sorted by code (teams of equal codes in database order).
std::vector<PickerRow<std::optional<QUuid>>> practiceTeamPickerRows(const TeamDatabase& db,
                                                                    const QString& noneLabel);

// A group of no team is offered for every team; with no team given every
// group is offered; otherwise the team's own groups.
bool practiceGroupIsOffered(const PracticeGroup& group, const std::optional<QUuid>& teamID);
// "Whole team" (no group), then the offered groups in database order under
// their stored names.
std::vector<PickerRow<std::optional<QUuid>>> practiceGroupPickerRows(const TeamDatabase& db,
                                                                     const std::optional<QUuid>& teamID);

// "Single session", "AM", "PM".
std::vector<PickerRow<DaySession>> practiceSessionPickerRows();
// The label the session picker carries.
QString practiceSessionPickerTitle();

// Every piece of equipment in declaration order, under its looked-up label.
std::vector<PickerRow<EquipmentItem>> practiceEquipmentRows();

// "Mon" … "Sun": the week as coaches plan it, Sunday last, texts as they
// stand (not looked up).
std::vector<PickerRow<DayOfWeek>> practiceWeekdayRows();

// The bound set with `member` put in (on) or taken out (off).
template <typename T>
std::set<T> toggledMember(std::set<T> set, const T& member, bool on)
{
    if (on)
        set.insert(member);
    else
        set.erase(member);
    return set;
}

} // namespace qvl
