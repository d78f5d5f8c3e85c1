#pragma once

// The event lists the events editor's "Templates" menu adds, and the edits
// behind its items, as plain functions on a database value. Callers run
// each inside one named, undoable store edit.
//
// Templates always add to the kind given and never replace, renumber or
// deduplicate: a list applied twice gives two full sets, the second numbered
// after the first. Numbers continue from the kind's highest, gaps are not
// filled, and they stop at the 64-bit limit rather than wrapping.

#include "analysis/preset_meet_template.h"
#include "model/meet.h"

#include <QString>
#include <QUuid>

#include <array>
#include <optional>
#include <vector>

namespace qvl {

struct TeamDatabase;

// The three short lists at the top of the menu.
enum class QuickEventTemplate { highSchoolDual, collegeDual, ageGroup };

const std::array<QuickEventTemplate, 3>& allQuickEventTemplates();
// "High school dual (12 events)", "College dual (16 events)",
// "Age group (10&U→15-O, per age group)".
QString quickEventTemplateTitle(QuickEventTemplate list);

// The list's events of `kind`, numbered from `firstNumber`: the dual lists
// every female event and then every male one; the age-group list, per age
// group, the female and then the male events.
std::vector<MeetEvent> quickTemplateEvents(QuickEventTemplate list, EventKind kind, qint64 firstNumber);

// The preset's tooltip and the scoring format it gives a meet that has no
// scoring settings (none for "Summer League" and "Masters").
QString presetTemplateHelp(PresetMeetTemplate preset);
std::optional<ScoringFormat> presetTemplateScoringFormat(PresetMeetTemplate preset);

// The age-group system whose bands a list's events carry: "summer-league"
// for Summer League, "usa-swimming" for USA Swimming Age Group and the quick
// age-group list, "us-masters" for Masters; none for the school and college
// lists, whose events are all open.
std::optional<QString> presetTemplateAgeSystemID(PresetMeetTemplate preset);
std::optional<QString> quickTemplateAgeSystemID(QuickEventTemplate list);

// Undo names: "Add Event Template"; "Add " + display name + " Events";
// "Copy Events".
QString quickTemplateActionName();
QString presetActionName(PresetMeetTemplate preset);
QString copyEventsActionName();

// Appends the list's events of `kind` after the kind's highest number, and
// makes the meet follow the list's age-group system (`adoptAgeGroupSystem`).
// No change when the meet is missing.
void addQuickTemplateEvents(TeamDatabase& database, QuickEventTemplate list, EventKind kind, const QUuid& meetID);

// Appends the preset's events of `kind` (female and male alternating) after
// the kind's highest number, sets the meet's template name to the preset's
// display name, makes the meet follow the preset's age-group system
// (`adoptAgeGroupSystem`), and gives a meet without scoring settings the preset's
// format with the defaults of `MeetScoringModel::defaultSettings`. No change when the meet is missing.
void addPresetEvents(TeamDatabase& database, PresetMeetTemplate preset, EventKind kind, const QUuid& meetID);

// Appends a result copy (new ID, every other field kept) of each entry event
// that has no result event of the same number and letter yet, in list order.
// No change when the meet is missing.
void copyEntryEventsToResultEvents(TeamDatabase& database, const QUuid& meetID);

} // namespace qvl
