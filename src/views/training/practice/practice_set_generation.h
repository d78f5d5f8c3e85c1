#pragma once

// One set of a generated practice picked afresh, shared by the entry
// editor's insert row and the generator sheet's Regenerate: the kind is read
// from a label ("Warm-Up", "Cool-down", "Pre-Set", "Main Set: …", a drills
// set), the matching picker is asked for at least its kind's minimum yards,
// the send-offs are set for the level (no offset, no crowd allowance) and
// the label is rebuilt the way the generator labels its sets.

#include "analysis/practice/practice_pools.h"
#include "analysis/practice/practice_random.h"
#include "model/practice.h"
#include "model/set_template.h"

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace qvl {

struct PracticeSetGeneration {
    TrainingLevel level = TrainingLevel::college;
    // Drills are picked when this is drillsSkills or the label names drills,
    // skills or technique.
    PracticeFocus practiceFocus = PracticeFocus::auto_;
    // The focus a main set is picked for (auto_ means mid-distance).
    PracticeFocus mainSetFocus = PracticeFocus::auto_;
    // The focus the rebuilt labels name.
    PracticeFocus labelFocus = PracticeFocus::auto_;
    RequestTags tags;
    std::set<EquipmentItem> unavailable;
    std::optional<EnergyZone> zone;
    std::vector<MainSetTemplate> customTemplates;
    bool roundToFive = false;
    // Sees each picker call with its target (tests).
    std::function<void(const QString& call, qint64 target)> observer;
};

// None for a label of no known kind (kick, pull, sprint, bonus sets).
std::optional<PracticeSegment> generatePracticeSet(const QString& kind, qint64 yards,
                                                   const PracticeSetGeneration& how, PracticeRandomState& state);

} // namespace qvl
