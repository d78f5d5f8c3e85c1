/*
 * Turns stored set templates into the working sets used for generation, and computes their yardage
 * and printed lines. MainSetTemplate::fromRecord builds its base through SetTemplate::fromRecord
 * first, then uses the base's total to fill in a yardage range the record leaves open. Texts that
 * match no enumeration case are dropped on the way.
 */
#include "model/set_template.h"

#include "model/saturating_arithmetic.h"

#include <algorithm>

namespace qvl {

namespace {

// The cases among `texts` that are exact raw values; other texts are ignored.
template <typename E>
std::set<E> knownCases(const QStringList& texts)
{
    // Collecting into a set also merges repeated texts.
    std::set<E> out;
    for (const QString& text : texts) {
        if (const auto value = enumFromRaw<E>(text))
            out.insert(*value);
    }
    return out;
}

} // namespace

QString SetLine::text() const
{
    // Any count below 2, including 0, prints the distance alone.
    QString out = reps < 2 ? QString::number(distance) : QString::number(reps) + QLatin1Char('x') + QString::number(distance);
    if (!stroke.isEmpty() && stroke != QLatin1String("free"))
        out += QLatin1Char(' ') + stroke;
    if (!interval.isEmpty())
        out += QStringLiteral(" on ") + interval;
    if (!descriptor.isEmpty())
        out += QStringLiteral(" — ") + descriptor;
    return out;
}

qint64 SetTemplate::yardsPerRound() const
{
    qint64 sum = 0;
    // Lines of 4x100 and 2x50 give 400 + 100 = 500 yards a round, so three rounds make 1500 in
    // totalYards().
    for (const SetLine& line : lines)
        sum = saturatingAdd(sum, saturatingMultiply(line.reps, line.distance));
    return sum;
}

qint64 SetTemplate::totalYards() const
{
    return saturatingMultiply(rounds, yardsPerRound());
}

SetTemplate SetTemplate::fromRecord(const SetTemplateRecord& record)
{
    SetTemplate t;
    t.name = record.name;
    t.focuses = knownCases<PracticeFocus>(record.focuses);
    t.rounds = std::max<qint64>(record.rounds, 1);
    // The braces fill SetLine by position. Four of the fields are strings, so a changed member
    // order would still compile but swap their contents.
    for (const SetLineRecord& line : record.lines)
        t.lines.push_back({line.reps, line.distance, line.stroke, line.interval, line.descriptor, line.intoDescriptor});
    t.extras = record.extras;
    if (!record.notes.isEmpty())
        t.notes = record.notes;
    return t;
}

MainSetTemplate MainSetTemplate::fromRecord(const SetTemplateRecord& record)
{
    MainSetTemplate m;
    m.base = SetTemplate::fromRecord(record);
    const qint64 yards = m.base.totalYards();
    m.name = record.name;
    m.focuses = knownCases<PracticeFocus>(record.focuses);
    if (m.focuses.empty())
        m.focuses = {PracticeFocus::auto_};
    // Zero or less means not set. When neither bound is set, 1500 yards give 750 to 3000, and a
    // set without yards gives 100 to 100; the floors of 100 and 50 keep the derived pair in order.
    if (record.minYards > 0)
        m.minYards = record.minYards;
    else
        m.minYards = yards < 200 ? 100 : yards / 2;
    // A stored maximum below the stored minimum is raised to it: 2000 and 1500 become 2000 and
    // 2000.
    if (record.maxYards > 0)
        m.maxYards = std::max(record.minYards, record.maxYards);
    else
        m.maxYards = saturatingMultiply(2, std::max<qint64>(yards, 50));
    m.requiresEquipment = knownCases<EquipmentItem>(record.requiresEquipment);
    if (record.zones) {
        auto zones = knownCases<EnergyZone>(*record.zones);
        // A list with no known zone leaves zones unset, which means any zone; an empty set would
        // instead name no zone at all.
        if (!zones.empty())
            m.zones = std::move(zones);
    }
    m.recordID = record.id;
    return m;
}

} // namespace qvl
