#pragma once

// The preset meet formats the meet events editor offers, each with its list
// of events, and the making of a meet's events from one of them.

#include "model/enums.h"
#include "model/json_coding.h"
#include "model/meet_event.h"

#include <QString>

#include <array>
#include <vector>

namespace qvl {

// Its raw value is the display name; reading one back is exact (no
// trimming, case counts).
enum class PresetMeetTemplate {
    nfhsDual,
    nfhsChampionship,
    ncaaDualShort,
    ncaaDualLong,
    ncaaChampionship,
    usaSwimmingAgeGroup,
    summerLeague,
    masters,
};

template <>
struct EnumTraits<PresetMeetTemplate> {
    static constexpr const char* typeName = "PresetMeetTemplate";
    static constexpr std::array<EnumCase<PresetMeetTemplate>, 8> cases{{
        {PresetMeetTemplate::nfhsDual, "NFHS Dual Meet"},
        {PresetMeetTemplate::nfhsChampionship, "NFHS Championship"},
        {PresetMeetTemplate::ncaaDualShort, "NCAA Dual Meet (Short Order)"},
        {PresetMeetTemplate::ncaaDualLong, "NCAA Dual Meet (Long Order)"},
        {PresetMeetTemplate::ncaaChampionship, "NCAA Championship"},
        {PresetMeetTemplate::usaSwimmingAgeGroup, "USA Swimming Age Group"},
        {PresetMeetTemplate::summerLeague, "Summer League"},
        {PresetMeetTemplate::masters, "Masters"},
    }};
};

// Every template, in the order the editor lists them.
const std::array<PresetMeetTemplate, 8>& allPresetMeetTemplates();

// One event of a template.
struct PresetMeetTemplateBase {
    Stroke stroke = Stroke::free;
    qint64 distance = 0; // 0 for diving
    bool isRelay = false;
    qint64 dives = 0; // 0 for swims
    QString rounds = QStringLiteral("F");
    qint64 lowAge = 0;
    qint64 highAge = 109;

    bool operator==(const PresetMeetTemplateBase&) const = default;
};

// The template's events in event order.
std::vector<PresetMeetTemplateBase> presetMeetTemplateEvents(PresetMeetTemplate preset);

// New events of the given kind from the template, numbered from
// `startNumber` (at least 1): for women and men alternately when `genders`
// holds both, else for its first gender only (women when it is empty).
std::vector<MeetEvent> makePresetMeetEvents(PresetMeetTemplate preset, const std::vector<Gender>& genders,
                                            EventKind kind, qint64 startNumber);

} // namespace qvl
