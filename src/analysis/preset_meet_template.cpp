/*
 * Holds the event list of each preset as a table of bases and expands a chosen list into full meet
 * events. A preset is first turned into its bases, some lists being derived from others by
 * changing rounds or dives or by inserting an event. The expansion then makes one event per base
 * and gender and numbers them in sequence. The order within a table is therefore the order of the
 * meet, and some steps rely on positions in it.
 */
#include "analysis/preset_meet_template.h"

#include <algorithm>
#include <limits>

namespace qvl {

namespace {

using Base = PresetMeetTemplateBase;

// The default ages, 0 to 109, leave the event open to all. The rounds set here are only a starting
// value, which `withRounds` can overwrite.
Base swim(Stroke stroke, qint64 distance, qint64 lowAge = 0, qint64 highAge = 109)
{
    return Base{stroke, distance, false, 0, QStringLiteral("F"), lowAge, highAge};
}

Base relay(Stroke stroke, qint64 distance, qint64 lowAge = 0, qint64 highAge = 109)
{
    return Base{stroke, distance, true, 0, QStringLiteral("F"), lowAge, highAge};
}

// The dive count takes the place of a distance, which stays 0.
Base diving(qint64 dives)
{
    return Base{Stroke::diving, 0, false, dives, QStringLiteral("F"), 0, 109};
}

// Relays use the free stroke for free relays and the medley (im) stroke for
// medley relays.
std::vector<Base> nfhsDualEvents(qint64 dives)
{
    // The dual and championship presets share this order and differ only in dives (6 or 11) and
    // rounds.
    return {relay(Stroke::im, 200), swim(Stroke::free, 200), swim(Stroke::im, 200), swim(Stroke::free, 50),
            diving(dives),          swim(Stroke::fly, 100),  swim(Stroke::free, 100), swim(Stroke::free, 500),
            relay(Stroke::free, 200), swim(Stroke::back, 100), swim(Stroke::breast, 100), relay(Stroke::free, 400)};
}

// The list must end with its two relays, because the long order inserts the mile by counting back
// from the end.
std::vector<Base> ncaaDualShortEvents()
{
    return {relay(Stroke::im, 200),   swim(Stroke::free, 1000), swim(Stroke::free, 200),  swim(Stroke::back, 100),
            swim(Stroke::breast, 100), swim(Stroke::fly, 200),  swim(Stroke::free, 50),   diving(6),
            swim(Stroke::free, 100),  swim(Stroke::back, 200),  swim(Stroke::breast, 200), swim(Stroke::free, 500),
            swim(Stroke::fly, 100),   swim(Stroke::im, 200),    relay(Stroke::free, 200), relay(Stroke::free, 400)};
}

// Overwrites the rounds of every event, so exceptions have to be set after this call.
std::vector<Base> withRounds(std::vector<Base> events, const QString& rounds)
{
    for (Base& e : events)
        e.rounds = rounds;
    return events;
}

std::vector<Base> ncaaChampionshipEvents()
{
    std::vector<Base> events = withRounds(
        {relay(Stroke::free, 200), swim(Stroke::free, 500),  swim(Stroke::im, 200),     swim(Stroke::free, 50),
         relay(Stroke::im, 200),   diving(11),               swim(Stroke::im, 400),     swim(Stroke::fly, 100),
         swim(Stroke::free, 200),  swim(Stroke::breast, 100), swim(Stroke::back, 100),  relay(Stroke::free, 800),
         swim(Stroke::free, 1650), swim(Stroke::back, 200),  swim(Stroke::free, 100),   swim(Stroke::breast, 200),
         swim(Stroke::fly, 200),   diving(11),               relay(Stroke::free, 400),  relay(Stroke::im, 400),
         diving(11)},
        QStringLiteral("PF"));
    // Index 12 is the 1650 free, counted from 0 in the list above. Adding or removing an event
    // ahead of it means changing this index too.
    events[12].rounds = QStringLiteral("F"); // the mile is timed finals
    return events;
}

std::vector<Base> mastersEvents()
{
    return {swim(Stroke::free, 500),  swim(Stroke::im, 200),     swim(Stroke::fly, 50),   swim(Stroke::back, 100),
            swim(Stroke::breast, 200), swim(Stroke::free, 100),  relay(Stroke::im, 200),  swim(Stroke::fly, 200),
            swim(Stroke::back, 50),   swim(Stroke::breast, 100), swim(Stroke::free, 200), relay(Stroke::free, 200),
            swim(Stroke::free, 50),   swim(Stroke::im, 100),     swim(Stroke::back, 200), swim(Stroke::breast, 50),
            swim(Stroke::fly, 100),   swim(Stroke::im, 400),     swim(Stroke::free, 1000), relay(Stroke::im, 400),
            relay(Stroke::free, 400), swim(Stroke::free, 1650)};
}

std::vector<Base> usaSwimmingAgeGroupEvents()
{
    struct Group {
        qint64 low;
        qint64 high;
        std::array<qint64, 3> distances;
        qint64 im;
    };
    // The youngest group swims shorter distances and a 100 IM. Each group yields 4 strokes × 3
    // distances, one IM and two relays: 15 events, or 60 for the four groups.
    const Group groups[] = {{0, 10, {25, 50, 100}, 100}, {11, 12, {50, 100, 200}, 200},
                            {13, 14, {50, 100, 200}, 200}, {15, 109, {50, 100, 200}, 200}};
    std::vector<Base> events;
    for (const Group& g : groups) {
        for (const Stroke stroke : {Stroke::free, Stroke::back, Stroke::breast, Stroke::fly}) {
            for (const qint64 distance : g.distances)
                events.push_back(swim(stroke, distance, g.low, g.high));
        }
        events.push_back(swim(Stroke::im, g.im, g.low, g.high));
        events.push_back(relay(Stroke::im, 200, g.low, g.high));
        events.push_back(relay(Stroke::free, 200, g.low, g.high));
    }
    return events;
}

std::vector<Base> summerLeagueEvents()
{
    const std::pair<qint64, qint64> groups[] = {{0, 6}, {7, 8}, {9, 10}, {11, 12}, {13, 14}, {15, 18}};
    std::vector<Base> events;
    for (const auto& [low, high] : groups) {
        // The upper age picks the program: groups through 8 swim 25s and 100 relays, older ones
        // 50s and 200 relays.
        if (high <= 8) {
            events.push_back(relay(Stroke::im, 100, low, high));
            for (const Stroke stroke : {Stroke::free, Stroke::back, Stroke::breast, Stroke::fly})
                events.push_back(swim(stroke, 25, low, high));
            // Only the 7–8 group gets an IM here, so it has 7 events and the 6 & under group 6.
            if (high == 8)
                events.push_back(swim(Stroke::im, 100, low, high));
            events.push_back(relay(Stroke::free, 100, low, high));
        } else {
            events.push_back(relay(Stroke::im, 200, low, high));
            events.push_back(swim(Stroke::free, 50, low, high));
            // The 9–10 group has no 100 free, which gives it 7 events against 8 for each older
            // group.
            if (high >= 12)
                events.push_back(swim(Stroke::free, 100, low, high));
            for (const Stroke stroke : {Stroke::back, Stroke::breast, Stroke::fly})
                events.push_back(swim(stroke, 50, low, high));
            events.push_back(swim(Stroke::im, 100, low, high));
            events.push_back(relay(Stroke::free, 200, low, high));
        }
    }
    return events;
}

} // namespace

// A new preset needs its place here, in the enum's name table and in the switch below, and the
// size of 8 has to grow in each array and in this return type.
const std::array<PresetMeetTemplate, 8>& allPresetMeetTemplates()
{
    static const std::array<PresetMeetTemplate, 8> all{
        PresetMeetTemplate::nfhsDual,         PresetMeetTemplate::nfhsChampionship,
        PresetMeetTemplate::ncaaDualShort,    PresetMeetTemplate::ncaaDualLong,
        PresetMeetTemplate::ncaaChampionship, PresetMeetTemplate::usaSwimmingAgeGroup,
        PresetMeetTemplate::summerLeague,     PresetMeetTemplate::masters,
    };
    return all;
}

std::vector<PresetMeetTemplateBase> presetMeetTemplateEvents(PresetMeetTemplate preset)
{
    switch (preset) {
    case PresetMeetTemplate::nfhsDual:
        return nfhsDualEvents(6);
    case PresetMeetTemplate::nfhsChampionship:
        return withRounds(nfhsDualEvents(11), QStringLiteral("PF"));
    case PresetMeetTemplate::ncaaDualShort:
        return ncaaDualShortEvents();
    case PresetMeetTemplate::ncaaDualLong: {
        // The short order has 16 events, so two before the end is index 14: the mile becomes the
        // 15th of 17 events.
        std::vector<Base> events = ncaaDualShortEvents();
        // The mile goes after the 200 IM, before the closing relays.
        events.insert(events.end() - 2, swim(Stroke::free, 1650));
        return events;
    }
    case PresetMeetTemplate::ncaaChampionship:
        return ncaaChampionshipEvents();
    case PresetMeetTemplate::usaSwimmingAgeGroup:
        return usaSwimmingAgeGroupEvents();
    case PresetMeetTemplate::summerLeague:
        return summerLeagueEvents();
    case PresetMeetTemplate::masters:
        return mastersEvents();
    }
    // Reached only by a value outside the enum, which then produces no events.
    return {};
}

std::vector<MeetEvent> makePresetMeetEvents(PresetMeetTemplate preset, const std::vector<Gender>& genders,
                                            EventKind kind, qint64 startNumber)
{
    std::vector<Gender> used;
    // Only presence is checked when both are there: women come first whatever the order given, and
    // repeats add nothing. Otherwise the first gender alone is used, so a list holding men twice
    // still gives one set of events.
    const bool hasFemale = std::find(genders.cbegin(), genders.cend(), Gender::female) != genders.cend();
    const bool hasMale = std::find(genders.cbegin(), genders.cend(), Gender::male) != genders.cend();
    if (hasFemale && hasMale)
        used = {Gender::female, Gender::male};
    else
        used = {genders.empty() ? Gender::female : genders.front()};

    const std::vector<PresetMeetTemplateBase> bases = presetMeetTemplateEvents(preset);
    std::vector<MeetEvent> events;
    events.reserve(bases.size() * used.size());
    // A start of 0 or below becomes 1.
    qint64 number = std::max<qint64>(1, startNumber);
    for (const PresetMeetTemplateBase& base : bases) {
        // With gender as the inner loop, the two events of a base get neighboring numbers. The 12
        // high school bases for both genders from 1 make the women's medley relay 1, the men's 2,
        // the women's 200 free 3, and so on to 24.
        for (const Gender gender : used) {
            MeetEvent e;
            e.kind = kind;
            e.number = number;
            e.letter.clear();
            e.gender = gender;
            e.isRelay = base.isRelay;
            e.stroke = base.stroke;
            e.distance = base.distance;
            e.lowAge = base.lowAge;
            e.highAge = base.highAge;
            e.numDives = base.dives;
            e.rounds = base.rounds;
            e.session = 0;
            e.division.clear();
            e.fee = 0;
            e.qualifying = QualifyingTimes();
            e.maxEntriesPerTeam = 0;
            e.diveBoard.reset();
            // The diving bases above already have distance 0 and 6 or 11 dives, so they pass
            // unchanged. The fallback of 6 serves a diving base that leaves its count at 0.
            if (e.isDiving()) {
                e.distance = 0;
                e.isRelay = false;
                if (e.numDives == 0)
                    e.numDives = 6;
            }
            events.push_back(std::move(e));
            // Saturates rather than wrapping on an absurd start number.
            if (number < std::numeric_limits<qint64>::max())
                ++number;
        }
    }
    return events;
}

} // namespace qvl
