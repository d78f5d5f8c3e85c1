/*
 * Turns the settings of the generate form into a practice and stores it as a calendar entry.
 * loadDefaults() fills the settings from the database, generate() packs them into a request for
 * the generator, and regenerate() swaps a single set of the result. Both advance m_variation, the
 * seed, before they draw, so repeated calls do not reuse the last seed. The practice lives in
 * m_practice until save() writes it; before the first generate(), regenerate() and save() return
 * false.
 */
#include "views/training/practice/practice_generate_model.h"

#include "analysis/practice/practice_generator.h"
#include "analysis/practice/practice_text.h"
#include "model/dates.h"
#include "model/localization.h"
#include "model/practice_calendar.h"
#include "model/text_fields.h"
#include "store/store_face.h"
#include "store/edits/training_edits.h"
#include "views/training/practice/practice_entry_editor_model.h"
#include "views/training/practice/practice_set_generation.h"

#include <charconv>

namespace qvl {

namespace practice_generate_model {
namespace {

// The focus a regenerated main set is picked for: the zone's, else the
// practice's (mid-distance for an automatic one).
PracticeFocus mainSetFocus(const std::optional<EnergyZone>& zone, PracticeFocus practiceFocus)
{
    // A zone outranks the focus of the practice: a sprint practice with zone en2 gets a
    // mid-distance main set. Without a zone the same practice keeps sprint.
    if (!zone)
        return practiceFocus == PracticeFocus::auto_ ? PracticeFocus::midD : practiceFocus;
    switch (*zone) {
    case EnergyZone::en1Primary:
    case EnergyZone::en1Secondary:
        return PracticeFocus::distance;
    case EnergyZone::en2:
    case EnergyZone::en3:
        return PracticeFocus::midD;
    case EnergyZone::sprint:
        return PracticeFocus::sprint;
    case EnergyZone::recovery:
    case EnergyZone::meet:
    case EnergyZone::off:
        return PracticeFocus::recovery;
    }
    // Reached only by a value outside the listed zones. The switch has no default, so that
    // compilers can warn when a new zone is not handled.
    return PracticeFocus::midD;
}

} // namespace
} // namespace practice_generate_model

PracticeFocus PracticeGenerateModel::regeneratedMainSetFocus(const std::optional<EnergyZone>& zone,
                                                             PracticeFocus practiceFocus)
{
    return practice_generate_model::mainSetFocus(zone, practiceFocus);
}

PracticeGenerateModel::PracticeGenerateModel(StoreFace& store, const QDateTime& date,
                                             const std::optional<QUuid>& teamID)
    : date(date), teamID(teamID), m_store(store)
{
    // The generator is held as a callable, so generate() does not depend on PracticeGenerator
    // directly.
    m_generator = [](const PracticeRequest& request) { return PracticeGenerator::generate(request); };
}

void PracticeGenerateModel::loadDefaults()
{
    // Later calls do nothing, so settings the user has changed since the first call are not reset.
    if (m_loaded)
        return;
    m_loaded = true;
    const TeamDatabase& db = m_store.db();
    level = TrainingLevel::college;
    if (db.preferences.practiceTrainingLevel) {
        // A stored name that matches no level is ignored and college stays, just as when nothing
        // is stored.
        if (const auto stored = enumFromRaw<TrainingLevel>(*db.preferences.practiceTrainingLevel))
            level = *stored;
    }
    // Taken as stored, also outside the stepper's range: the generator
    // copes with any duration.
    minutes = db.preferences.practiceDefaultMinutes.value_or(90);
    const FacilitySetup setup = db.facilitySetup.value_or(FacilitySetup{});
    lanes = setup.totalLanes;
    swimmers = setup.defaultSwimmerCount;
}

// Accepts a positive whole number with an optional sign and gives nothing for all other input. So
// "+600" yields 600, while "0", "-5" and "1,200" yield nullopt, as does a number too large for 64
// bits.
std::optional<qint64> PracticeGenerateModel::parseYards(const QString& text)
{
    // Spaces and tabs go, line breaks do not.
    const QStringView digits = trimmedSpacesAndTabsView(text);
    if (digits.isEmpty() || digits.size() > 40)
        return std::nullopt;
    QByteArray ascii;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const char16_t c = digits.at(i).unicode();
        // A sign counts only in first place. A minus is let through here and falls at the check
        // for a positive value below.
        const bool sign = i == 0 && (c == u'+' || c == u'-');
        if (!sign && (c < u'0' || c > u'9'))
            return std::nullopt;
        ascii.append(char(c));
    }
    const char* first = ascii.constData();
    const char* last = first + ascii.size();
    // from_chars() reads a minus but not a plus, so the plus is stepped over. A lone "+" then
    // leaves nothing to read and is rejected.
    if (*first == '+')
        ++first;
    if (first == last)
        return std::nullopt;
    qint64 value = 0;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last || value <= 0)
        return std::nullopt;
    return value;
}

PoolSetup PracticeGenerateModel::poolSetup() const
{
    if (useFacility)
        return practicePoolSetup(m_store.db());
    // A pool typed into the form has just lane and swimmer counts, so it carries no lane
    // assignments.
    PoolSetup pool;
    pool.totalLanes = lanes;
    pool.laneAssignments.clear();
    pool.defaultSwimmerCount = swimmers;
    return pool;
}

QString PracticeGenerateModel::facilityLine() const
{
    const FacilitySetup setup = m_store.db().facilitySetup.value_or(FacilitySetup{});
    QString line = (setup.facilityName.isEmpty() ? localized(QStringLiteral("Pool")) : setup.facilityName)
        + QStringLiteral(": ") + QString::number(setup.totalLanes) + localized(QStringLiteral(" lanes, "))
        + QString::number(setup.defaultSwimmerCount) + localized(QStringLiteral(" swimmers, "))
        + localized(rawValue(setup.course));
    if (!setup.laneAssignments.empty())
        line += QStringLiteral(", ") + QString::number(setup.laneAssignments.size())
            + localized(QStringLiteral(" lane assignments"));
    return line;
}

QString PracticeGenerateModel::intervalOffsetText(qint64 seconds)
{
    // number() writes the minus itself, so just the plus is added: 5 gives "+5 s", 0 gives "+0 s"
    // and -5 gives "-5 s".
    return localized(QStringLiteral("Interval offset: ")) + (seconds >= 0 ? QStringLiteral("+") : QString())
        + QString::number(seconds) + QStringLiteral(" s");
}

QString PracticeGenerateModel::zoneText(EnergyZone zone)
{
    // Indexed by the numeric value of the zone, so the texts must stand in the order of the enum,
    // and a new zone needs its text here or the lookup runs past the end.
    static const char* const descriptions[] = {"Moderate aerobic", "Low aerobic (volume)", "Threshold",
                                               "High intensity",   "Max power / neuromuscular", "Active recovery",
                                               "Competition",      "Rest"};
    return localized(rawValue(zone)) + QStringLiteral(" \u2014 ") + QString::fromUtf8(descriptions[int(zone)]);
}

// Collects the form's state without changing it; the caller supplies the seed. A yardage field
// that is blank or unreadable becomes nullopt, not zero.
PracticeRequest PracticeGenerateModel::request(quint64 seed) const
{
    PracticeRequest r;
    r.date = date;
    r.level = level;
    r.focus = focus;
    r.targetYards = parseYards(targetText);
    r.durationMinutes = minutes;
    r.kickYards = parseYards(kickText);
    r.pullYards = parseYards(pullText);
    r.sprintYards = parseYards(sprintText);
    r.specialRequests = requests;
    r.instructionalTimeMinutes = instructional;
    r.intervalOffsetSeconds = intervalOffset;
    r.poolSetup = poolSetup();
    r.unavailableEquipment = unavailable;
    r.energyZone = zone;
    r.variationSeed = seed;
    r.customTemplates = customMainSetTemplates(m_store.db());
    return r;
}

void PracticeGenerateModel::generate()
{
    m_variation = advancedVariation(m_variation);
    m_practice = m_generator(request(m_variation));
    // The title is set afresh from the new practice and replaces whatever it held; regenerate()
    // does the same.
    title = practiceCalendarTitle(*m_practice);
}

bool PracticeGenerateModel::regenerate(const QUuid& segmentID)
{
    if (!m_practice)
        return false;
    // All work is done on a copy that replaces m_practice at the end, so a failed attempt leaves
    // the shown practice and its title unchanged.
    Practice practice = *m_practice;
    const auto found = std::find_if(practice.segments.begin(), practice.segments.end(),
                                    [&](const PracticeSegment& s) { return s.id == segmentID; });
    if (found == practice.segments.end())
        return false;
    // The seed moves on even if no set comes out, so the next attempt draws from a different
    // state.
    m_variation = advancedVariation(m_variation);
    PracticeRandomState state = practiceSetRandomState(m_variation);
    const PoolSetup pool = poolSetup();
    PracticeSetGeneration how;
    how.level = level;
    how.practiceFocus = practice.focus;
    how.mainSetFocus = regeneratedMainSetFocus(zone, practice.focus);
    how.observer = m_setObserver;
    how.labelFocus = practice.focus;
    how.tags = PracticeGenerator::requestTags(requests).tags;
    how.unavailable = unavailable;
    how.zone = zone;
    how.customTemplates = customMainSetTemplates(m_store.db());
    // Steps at ten swimmers in a lane: a maximum of 9 turns rounding on, 10 turns it off.
    how.roundToFive = pool.maxSwimmersPerLane() < 10;
    // The new set is asked for with the label and yards of the old one, so it fills the same place
    // in the practice. The whole segment is then overwritten, its id included, and both totals are
    // computed again from the changed list.
    const std::optional<PracticeSegment> fresh = generatePracticeSet(found->label, found->yards, how, state);
    if (!fresh)
        return false;
    *found = *fresh;
    practice.recomputeTotalYards();
    practice.recomputeEstimatedMinutes(level);
    m_practice = practice;
    title = practiceCalendarTitle(practice);
    return true;
}

bool PracticeGenerateModel::save()
{
    if (!m_practice)
        return false;
    // A copy again, so the chosen day is stamped on what is stored and m_practice keeps its own
    // date. The entry holds the practice twice: as text for reading and editing, and as structure
    // for regenerating sets.
    Practice practice = *m_practice;
    practice.date = date;
    PracticeCalendarEntry entry;
    entry.id = QUuid::createUuid();
    entry.date = sharedGregorianCalendar().startOfDay(date);
    entry.teamID = teamID;
    entry.teamNameSnapshot = practiceTeamName(m_store.db(), teamID);
    entry.source = PracticeCalendarEntry::Source::generated;
    // A title the user has emptied falls back to the one derived from the practice.
    entry.title = title.isEmpty() ? practiceCalendarTitle(practice) : title;
    entry.body = practiceText(practice);
    entry.structuredPractice = practice;
    entry.createdAt = nowWholeSeconds();
    // Copied from createdAt instead of reading the clock twice, so a new entry has two equal
    // times.
    entry.updatedAt = entry.createdAt;
    entry.groupID = groupID;
    entry.session = session;
    return m_store.mutate(QStringLiteral("Add Generated Practice"),
                          [&entry](TeamDatabase& db) { savePracticeEntry(db, entry); });
}

} // namespace qvl
