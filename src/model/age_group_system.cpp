/*
 * Builds a fixed table of age-group systems and turns age ranges into labels, event ranges and
 * JSON. A range has two optional inclusive bounds, and a missing one means open on that side. The
 * table is built on first use by `builtIn` and then shared, and `system` looks entries up in it by
 * ID. The first entry doubles as the fallback, so the order in which systems are added matters.
 */
#include "model/age_group_system.h"

#include <utility>

namespace qvl {

namespace {

// The bound is inclusive: `under(8)` includes age 8 and is labelled "8 & Under".
AgeRange under(qint64 age)
{
    return AgeRange{std::nullopt, age};
}

AgeRange over(qint64 age)
{
    return AgeRange{age, std::nullopt};
}

AgeRange ages(qint64 low, qint64 high)
{
    return AgeRange{low, high};
}

// Equal bounds, which `label` shows as one number, such as "11".
AgeRange single(qint64 age)
{
    return AgeRange{age, age};
}

std::vector<AgeGroupSystem> makeBuiltIn()
{
    std::vector<AgeGroupSystem> systems;

    AgeGroupSystem usa;
    // IDs are lookup keys compared exactly by `system`. Changing one makes a lookup by the old ID
    // fall back to the first system.
    usa.id = QStringLiteral("usa-swimming");
    usa.name = QStringLiteral("USA Swimming");
    usa.summary = QStringLiteral("8 & Under, 9-10, 11-12, 13-14, 15-16, 17-18. Age on the first day of the meet.");
    // The six groups named in the summary come first, followed by extra ranges that overlap them,
    // so one age can fall into several bands.
    usa.bands = {under(8), ages(9, 10), ages(11, 12), ages(13, 14), ages(15, 16), ages(17, 18), under(6),
                 ages(7, 8), under(10), under(12), ages(15, 18), over(13), over(15)};
    usa.ageUpRule = AgeUpRule::meetStart;
    usa.swimUpRelays = true;
    systems.push_back(std::move(usa));

    AgeGroupSystem ymca;
    ymca.id = QStringLiteral("ymca");
    ymca.name = QStringLiteral("YMCA");
    ymca.summary = QStringLiteral("8 & Under, 9-10, 11-12, 13-14, 15-18. League meets use age on December 1 of the season.");
    ymca.bands = {under(8), ages(9, 10), ages(11, 12), ages(13, 14), ages(15, 18), under(6), ages(7, 8),
                  under(10), under(12), over(13), over(15)};
    ymca.ageUpRule = AgeUpRule::ymcaDecember1;
    ymca.swimUpRelays = true;
    systems.push_back(std::move(ymca));

    AgeGroupSystem summer;
    summer.id = QStringLiteral("summer-league");
    summer.name = QStringLiteral("Summer / Rec League");
    summer.summary = QStringLiteral("6 & Under, 7-8, 9-10, 11-12, 13-14, 15-18. Age on June 1 (check your league's date).");
    summer.bands = {under(6), ages(7, 8), ages(9, 10), ages(11, 12), ages(13, 14), ages(15, 18), under(8),
                    under(10), over(13), over(15)};
    summer.ageUpRule = AgeUpRule::june1;
    summer.swimUpRelays = true;
    systems.push_back(std::move(summer));

    AgeGroupSystem world;
    world.id = QStringLiteral("world-aquatics");
    world.name = QStringLiteral("World Aquatics (FINA)");
    world.summary = QStringLiteral("Single-year ages (10 & Under, 11, 12 \u2026 18 & Over) and Juniors (women 14-17, men 15-18). "
                                   "Age on December 31 of the meet's year.");
    world.bands = {under(10), single(11), single(12), single(13), single(14), single(15), single(16), single(17),
                   over(18), ages(14, 17), ages(15, 18), under(12), ages(13, 14), ages(15, 16), ages(17, 18)};
    world.ageUpRule = AgeUpRule::december31;
    systems.push_back(std::move(world));

    AgeGroupSystem england;
    england.id = QStringLiteral("swim-england");
    england.name = QStringLiteral("Swim England / British");
    england.summary = QStringLiteral("Single-year ages (9 & Under \u2026 17 & Over) and paired groups such as 10-11. "
                                     "Age on December 31 of the meet's year.");
    england.bands = {under(9), single(10), single(11), single(12), single(13), single(14), single(15), single(16),
                     over(17), ages(10, 11), ages(11, 12), ages(12, 13), ages(16, 17), over(16), over(18)};
    england.ageUpRule = AgeUpRule::december31;
    systems.push_back(std::move(england));

    AgeGroupSystem masters;
    masters.id = QStringLiteral("us-masters");
    masters.name = QStringLiteral("US Masters Swimming");
    masters.summary = QStringLiteral("Five-year groups from 18-24 to 100-104. "
                                     "Relays: 18+, 25+ \u2026 (SCY) or combined ages 72-99, 100-119 \u2026 (SCM/LCM).");
    masters.bands.push_back(ages(18, 24));
    // Gives 25-29, 30-34 and so on up to 100-104; 100 is the last lower bound.
    for (qint64 low = 25; low <= 100; low += 5)
        masters.bands.push_back(ages(low, low + 4));
    // Two kinds of range share this list: open-ended ones such as "25 & Over", and combined ages
    // such as 72-99.
    masters.relayBands = {over(18), over(25), over(35), over(45), over(55), over(65), over(75), over(85), over(95),
                          ages(72, 99), ages(100, 119)};
    // Metre relays go by the swimmers' combined age, in 40-year groups.
    for (qint64 low = 120; low <= 320; low += 40)
        masters.relayBands.push_back(ages(low, low + 39));
    masters.ageUpRule = AgeUpRule::mastersByCourse;
    systems.push_back(std::move(masters));

    AgeGroupSystem school;
    school.id = QStringLiteral("school");
    school.name = QStringLiteral("High School / College");
    school.summary = QStringLiteral("No age groups \u2014 every event is open, so every athlete is shown.");
    school.ageUpRule = AgeUpRule::meetStart;
    // This system has no bands at all, so the flag tells an intended lack of groups from an empty
    // list.
    school.usesAgeGroups = false;
    systems.push_back(std::move(school));

    return systems;
}

} // namespace

QString AgeRange::label() const
{
    // Settles the case without bounds first, with an empty label, so that each later branch can
    // read the bound it needs.
    if (!min && !max)
        return {};
    if (!min)
        return QString::number(*max) + QStringLiteral(" & Under");
    if (!max)
        return QString::number(*min) + QStringLiteral(" & Over");
    if (*min == *max)
        return QString::number(*min);
    return QString::number(*min) + QLatin1Char('-') + QString::number(*max);
}

// Turns an event's raw ages into a range. A low age below 1 or a high age outside 1 to 108 leaves
// that side open: 0 and 8 give "8 & Under", 13 and 109 give "13 & Over", 0 and 0 give no bounds.
AgeRange AgeRange::forEvent(qint64 lowAge, qint64 highAge)
{
    AgeRange range;
    if (lowAge >= 1)
        range.min = lowAge;
    if (highAge >= 1 && highAge <= 108)
        range.max = highAge;
    // Reversed bounds are put in order, so 12 and 11 become 11-12. Only two real bounds are
    // compared.
    if (range.min && range.max && *range.min > *range.max)
        std::swap(range.min, range.max);
    return range;
}

// Bounds are taken as stored; the limits and the swap of `forEvent` are not applied here.
AgeRange AgeRange::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "AgeRange");
    AgeRange range;
    range.min = r.optional<qint64>("min");
    range.max = r.optional<qint64>("max");
    return range;
}

QJsonValue AgeRange::toJson() const
{
    JsonObjectWriter w("AgeRange");
    w.writeOptional("min", min);
    w.writeOptional("max", max);
    return w;
}

const std::vector<AgeGroupSystem>& AgeGroupSystem::builtIn()
{
    // Initialized once, on the first call, and not changed afterwards, so references to its
    // entries stay valid until the program shuts down.
    static const std::vector<AgeGroupSystem> systems = makeBuiltIn();
    return systems;
}

const AgeGroupSystem& AgeGroupSystem::system(const QString& id)
{
    const auto& systems = builtIn();
    for (const AgeGroupSystem& s : systems) {
        if (s.id == id)
            return s;
    }
    // An unknown ID gives the first system, "usa-swimming", so callers get a usable reference but
    // cannot tell a fallback from a match without comparing IDs.
    return systems.front();
}

} // namespace qvl
