/*
 * Computes a practice's yard and minute totals, supplies the pace for each level and the text for
 * each energy zone, and reads and writes practices with their segments. The minute estimate starts
 * from the stored totalYards, so after a change to the segments recomputeTotalYards() has to run
 * before recomputeEstimatedMinutes(). Reading a practice takes both totals as stored and does not
 * recompute them.
 */
#include "model/practice.h"

#include "model/json_set_coding.h"
#include "model/saturating_arithmetic.h"

#include <cmath>

namespace qvl {

// Every path returns a positive pace, which recomputeEstimatedMinutes() needs because it divides
// by it. A value outside the enumeration gets the college pace.
double yardsPerMinute(TrainingLevel level)
{
    switch (level) {
    case TrainingLevel::ageGroup10U: return 35;
    case TrainingLevel::ageGroup11to12: return 45;
    case TrainingLevel::ageGroup13to14: return 55;
    case TrainingLevel::highSchool: return 65;
    case TrainingLevel::college: return 75;
    case TrainingLevel::masters: return 55;
    }
    return 75;
}

QString zoneDescription(EnergyZone zone)
{
    switch (zone) {
    case EnergyZone::en1Primary:
        return QStringLiteral("Zone: EN-1 — HR max -40 to -30 • lactate < 2 mmol/L • moderate aerobic, steady state");
    case EnergyZone::en1Secondary:
        return QStringLiteral("Zone: EN-1 Secondary — HR max -60 to -40 • lactate < 2 mmol/L • long easy aerobic");
    case EnergyZone::en2:
        return QStringLiteral("Zone: EN-2 — HR max -20 to -10 • lactate 2-4 mmol/L • aerobic threshold, 1-3 sec over best /100");
    case EnergyZone::en3:
        return QStringLiteral("Zone: EN-3 — HR 170-180 • lactate 4-8 mmol/L • VO2max/anaerobic threshold, 3-4 sec over best /100");
    case EnergyZone::sprint:
        return QStringLiteral("Zone: Sprint — neuromuscular max speed • full recovery between efforts • quality over volume");
    case EnergyZone::recovery:
        return QStringLiteral("Zone: Recovery — HR max -70 to -50 • lactate < 1.5 mmol/L • active recovery, focus on technique");
    case EnergyZone::meet:
    case EnergyZone::off:
        return {};
    }
    return {};
}

PracticeSegment PracticeSegment::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "PracticeSegment");
    PracticeSegment s;
    // The new object's own values serve as fallbacks, so the defaults are kept in the struct
    // alone. A segment stored without an id gets the one just made by newRecordID().
    s.id = r.valueOr<QUuid>("id", s.id);
    s.label = r.valueOr<QString>("label", s.label);
    s.lines = r.valueOr<QStringList>("lines", {});
    s.yards = r.valueOr<qint64>("yards", s.yards);
    s.instructionalMinutesAfter = r.valueOr<qint64>("instructionalMinutesAfter", s.instructionalMinutesAfter);
    return s;
}

QJsonValue PracticeSegment::toJson() const
{
    JsonObjectWriter w("PracticeSegment");
    w.write("id", id);
    w.write("label", label);
    w.write("lines", lines);
    w.write("yards", yards);
    w.write("instructionalMinutesAfter", instructionalMinutesAfter);
    return w;
}

void Practice::recomputeTotalYards()
{
    // Starting from 0 means a practice without segments gets a total of 0 yards.
    qint64 sum = 0;
    for (const PracticeSegment& segment : segments)
        sum = saturatingAdd(sum, segment.yards);
    totalYards = sum;
}

// The pace comes from forLevel, and the practice's own level is neither read nor changed. For
// example, 3000 yards at the college pace of 75 take 40 minutes, and three segments with 2 minutes
// after each add 4, giving 44. Comparing i + 1 with the size keeps the loop from running on an
// empty list, where size() - 1 would wrap around.
void Practice::recomputeEstimatedMinutes(TrainingLevel forLevel)
{
    // std::round rounds halves away from zero.
    qint64 minutes = saturatingFromDouble(std::round(double(totalYards) / yardsPerMinute(forLevel)));
    // The minutes after the final segment do not count: the practice is over.
    for (size_t i = 0; i + 1 < segments.size(); ++i)
        minutes = saturatingAdd(minutes, segments[i].instructionalMinutesAfter);
    estimatedMinutes = minutes;
}

Practice Practice::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "Practice");
    Practice p;
    p.id = r.valueOr<QUuid>("id", p.id);
    p.date = r.valueOr<QDateTime>("date", p.date);
    p.level = r.valueOr<TrainingLevel>("level", p.level);
    p.focus = r.valueOr<PracticeFocus>("focus", p.focus);
    p.segments = r.valueOr<std::vector<PracticeSegment>>("segments", {});
    // A stored total is kept even if it differs from the sum of the segments just read.
    p.totalYards = r.valueOr<qint64>("totalYards", p.totalYards);
    p.estimatedMinutes = r.valueOr<qint64>("estimatedMinutes", p.estimatedMinutes);
    p.notes = r.valueOr<QStringList>("notes", {});
    // SetJson is the wrapper that carries a set through the JSON coding; toJson() wraps the set
    // the same way, so both sides use one form.
    p.requiredEquipment = r.valueOr<SetJson<EquipmentItem>>("requiredEquipment", {}).values;
    return p;
}

QJsonValue Practice::toJson() const
{
    JsonObjectWriter w("Practice");
    w.write("id", id);
    w.write("date", date);
    w.write("level", level);
    w.write("focus", focus);
    w.write("segments", segments);
    w.write("totalYards", totalYards);
    w.write("estimatedMinutes", estimatedMinutes);
    w.write("notes", notes);
    w.write("requiredEquipment", SetJson<EquipmentItem>{requiredEquipment});
    return w;
}

} // namespace qvl
