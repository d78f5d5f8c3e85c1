/*
 * Answers the tab's questions about one meet's age settings and carries out its edits. No meet
 * data is cached: each answer looks the meet up in the store by its id, so it is current after any
 * change. Setters start from the settings in effect, change their part and write through a named
 * store mutation, with applySettings as the shared path for the system, the rule and the switches.
 * Only the listed kind and the selection are state of the model's own.
 */
#include "views/meets/age_settings_model.h"

#include "analysis/meet_setup_edits.h"
#include "model/database_index.h"
#include "model/dates.h"
#include "model/localization.h"
#include "model/team_database.h"
#include "store/store_face.h"

namespace qvl {

MeetAgeSettingsModel::MeetAgeSettingsModel(StoreFace& store, const QUuid& meetID) : m_store(store), m_meetID(meetID)
{
}

Meet MeetAgeSettingsModel::meet() const
{
    // A meet that is no longer in the index reads as an empty Meet, so callers need no null check.
    // The result is a copy and stays valid when the index changes.
    if (const Meet* found = m_store.index().meet(m_meetID))
        return *found;
    return Meet{};
}

bool MeetAgeSettingsModel::hasStoredSettings() const
{
    return meet().ageSettings.has_value();
}

// Stored settings are returned whole. Without them the answer is put together from the database's
// system and saved nowhere, so reading never changes the meet.
MeetAgeSettings MeetAgeSettingsModel::settings() const
{
    const Meet current = meet();
    if (current.ageSettings)
        return *current.ageSettings;
    const AgeGroupSystem system = m_store.db().preferences.ageGroupSystem();
    MeetAgeSettings settings;
    settings.systemID = system.id;
    // A meet may carry an age-up date without any settings. It then counts as a specific date,
    // which keeps that date in view and open to editing instead of hiding it behind the system's
    // rule.
    settings.ageUpRule = current.ageUpDate ? AgeUpRule::specificDate : system.ageUpRule;
    settings.filterEntries = system.usesAgeGroups;
    settings.swimUpIndividual = system.swimUpIndividual;
    settings.swimUpRelays = system.swimUpRelays;
    return settings;
}

const AgeGroupSystem& MeetAgeSettingsModel::shownSystem() const
{
    return AgeGroupSystem::system(settings().systemID);
}

const std::vector<AgeGroupSystem>& MeetAgeSettingsModel::systems()
{
    return AgeGroupSystem::builtIn();
}

std::optional<int> MeetAgeSettingsModel::systemIndex() const
{
    const QString id = settings().systemID;
    const auto& all = systems();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].id == id)
            return int(i);
    }
    // The stored id may name no built-in system, and the caller has to show that as no choice.
    return std::nullopt;
}

QString MeetAgeSettingsModel::systemNote() const
{
    if (hasStoredSettings())
        return {};
    return QStringLiteral("Not set on this meet yet — showing the database default. Any change saves it.");
}

bool MeetAgeSettingsModel::showsUseForNewMeets() const
{
    return m_store.db().preferences.defaultAgeGroupSystemID != settings().systemID;
}

QString MeetAgeSettingsModel::useForNewMeetsTitle() const
{
    return QStringLiteral("Use ") + shownSystem().name + QStringLiteral(" for new meets");
}

QString MeetAgeSettingsModel::bandTitle(const AgeRange& range)
{
    // A range with one end missing still has a label of its own. Only one without both ends is
    // open.
    if (!range.min && !range.max)
        return QStringLiteral("Open");
    return range.label();
}

QString MeetAgeSettingsModel::bandsLine() const
{
    const AgeGroupSystem& system = shownSystem();
    if (system.bands.empty())
        return {};
    QStringList labels;
    for (const AgeRange& band : system.bands)
        labels << bandTitle(band);
    return QStringLiteral("Bands: ") + labels.join(QStringLiteral(" · "));
}

const std::vector<AgeUpRule>& MeetAgeSettingsModel::rules()
{
    // Kept in a static so the returned reference stays valid. The rule picker also uses positions
    // in this list as its indexes.
    static const std::vector<AgeUpRule> all = allCases<AgeUpRule>();
    return all;
}

bool MeetAgeSettingsModel::showsDatePicker() const
{
    return settings().ageUpRule == AgeUpRule::specificDate;
}

QDateTime MeetAgeSettingsModel::shownAgeUpDate() const
{
    const Meet current = meet();
    return current.ageUpDate.value_or(current.startDate);
}

QString MeetAgeSettingsModel::ageUpDateLine() const
{
    return QStringLiteral("Age-up date: ") + screenDateText(shownAgeUpDate());
}

bool MeetAgeSettingsModel::showsSwimUp() const
{
    return settings().filterEntries;
}

// Gives the date to store beside the settings. For meetStart it is none, and shownAgeUpDate then
// falls back to the start date, so the shown date moves along when the start does. For
// specificDate a date the meet already holds is kept, and otherwise the start date is the first
// value. The other rules work theirs out from the meet's dates and course.
std::optional<QDateTime> MeetAgeSettingsModel::storedAgeUpDate(const MeetAgeSettings& settings) const
{
    const Meet current = meet();
    switch (settings.ageUpRule) {
    case AgeUpRule::meetStart: return std::nullopt;
    case AgeUpRule::specificDate: return current.ageUpDate.value_or(current.startDate);
    default: return ageUpRuleAgeUpDate(settings.ageUpRule, current.startDate, current.endDate, current.course());
    }
}

// The settings and the date that belongs to them go into one mutation, so the store is not left
// holding a new rule beside the old rule's date.
void MeetAgeSettingsModel::applySettings(const MeetAgeSettings& settings)
{
    // The date is worked out from the meet as it stands before the edit.
    const std::optional<QDateTime> date = storedAgeUpDate(settings);
    const QUuid meetID = m_meetID;
    (void)m_store.mutate(
        QStringLiteral("Age Groups"), [&](TeamDatabase& db) { applyAgeSettings(db, meetID, settings, date); });
}

void MeetAgeSettingsModel::setSystem(const QString& systemID)
{
    const MeetAgeSettings current = settings();
    // Going on with the same system would reset a rule or switch that was changed by hand to the
    // system's defaults.
    if (systemID == current.systemID)
        return;
    const AgeGroupSystem& system = AgeGroupSystem::system(systemID);
    // Starts from blank settings on purpose: the filter and both swim-up switches come from the
    // new system, and the earlier choices are dropped.
    MeetAgeSettings next;
    next.systemID = system.id;
    next.filterEntries = system.usesAgeGroups;
    next.swimUpIndividual = system.swimUpIndividual;
    next.swimUpRelays = system.swimUpRelays;
    // With a date but no settings the rule becomes specificDate. Once settings are stored, the new
    // system's rule wins, even over an earlier specificDate.
    const Meet stored = meet();
    // A meet that only carries a date keeps it: the date was chosen on purpose.
    next.ageUpRule = !stored.ageSettings && stored.ageUpDate ? AgeUpRule::specificDate : system.ageUpRule;
    applySettings(next);
}

void MeetAgeSettingsModel::setRule(AgeUpRule rule)
{
    // Starting from the full settings keeps the other fields as they are. On a meet without stored
    // settings it also turns the shown defaults into stored ones.
    MeetAgeSettings next = settings();
    next.ageUpRule = rule;
    applySettings(next);
}

void MeetAgeSettingsModel::setFilterEntries(bool on)
{
    MeetAgeSettings next = settings();
    next.filterEntries = on;
    applySettings(next);
}

void MeetAgeSettingsModel::setSwimUpIndividual(bool on)
{
    MeetAgeSettings next = settings();
    next.swimUpIndividual = on;
    applySettings(next);
}

void MeetAgeSettingsModel::setSwimUpRelays(bool on)
{
    MeetAgeSettings next = settings();
    next.swimUpRelays = on;
    applySettings(next);
}

void MeetAgeSettingsModel::setAgeUpDate(const QDateTime& date)
{
    // Read before the mutation begins, and used only for a meet that has no settings yet.
    const MeetAgeSettings current = settings();
    (void)m_store.mutate(QStringLiteral("Age-Up Date"), [&](TeamDatabase& db) {
        // Only the date is written here. The rule stays as it is, which fits because the tab
        // offers the date picker only under specificDate.
        updateMeet(db, m_meetID, [&](Meet& meet) {
            if (!meet.ageSettings)
                meet.ageSettings = current;
            meet.ageUpDate = date;
            // A meet with an ambrelSetup holds the date in two places, and both change in the same
            // edit.
            if (meet.ambrelSetup)
                meet.ambrelSetup->ageUpDate = date;
        });
    });
}

void MeetAgeSettingsModel::useForNewMeets()
{
    // This changes only the preference. The meet keeps its settings, and showsUseForNewMeets turns
    // false because the two ids now agree.
    const QString id = settings().systemID;
    (void)m_store.mutate(QStringLiteral("Default Age-Group System"),
        [&](TeamDatabase& db) { db.preferences.defaultAgeGroupSystemID = id; });
}

std::vector<MeetEvent> MeetAgeSettingsModel::events() const
{
    const Meet current = meet();
    return m_kind == EventKind::entry ? current.entryEvents() : current.resultEvents();
}

bool MeetAgeSettingsModel::hasAgeGroup(const MeetEvent& event)
{
    // A highest age of 0 or of 109 and more sets no upper limit. Ages 0 to 10 and 13 to 109 count
    // as a group, while 0 to 0 and 0 to 109 do not.
    return event.lowAge > 0 || (event.highAge >= 1 && event.highAge <= 108);
}

QString MeetAgeSettingsModel::countText() const
{
    const std::vector<MeetEvent> listed = events();
    qint64 withGroup = 0;
    for (const MeetEvent& event : listed)
        withGroup += hasAgeGroup(event) ? 1 : 0;
    return QStringLiteral("%1 of %2 events have an age group").arg(withGroup).arg(qint64(listed.size()));
}

QString MeetAgeSettingsModel::numberText(const MeetEvent& event)
{
    return QString::number(event.number) + event.letter;
}

QString MeetAgeSettingsModel::eventName(const MeetEvent& event)
{
    return localizeSwimTerms(
        event.isDiving() ? event.divingLabel() : eventDisplayName(event.stroke, event.distance, event.isRelay));
}

QString MeetAgeSettingsModel::genderText(const MeetEvent& event) const
{
    return localized(genderWord(event.gender, m_store.db().preferences.genderDesignation));
}

QString MeetAgeSettingsModel::typeText(const MeetEvent& event)
{
    // The relay flag is asked first, so it decides the type even for a diving event.
    if (event.isRelay)
        return QStringLiteral("Relay");
    return event.isDiving() ? QStringLiteral("Diving") : QStringLiteral("Individual");
}

bool MeetAgeSettingsModel::isOpen(const MeetEvent& event)
{
    const AgeRange range = AgeRange::forEvent(event.lowAge, event.highAge);
    return !range.min && !range.max;
}

QString MeetAgeSettingsModel::ageGroupLabel(const MeetEvent& event)
{
    return bandTitle(AgeRange::forEvent(event.lowAge, event.highAge));
}

// The same rule as in AgeBandPopoverModel::bands, so a relay's row menu and the popover for a
// selection of relays offer the same bands.
std::vector<AgeRange> MeetAgeSettingsModel::bandsFor(bool relay) const
{
    const AgeGroupSystem& system = shownSystem();
    return relay && !system.relayBands.empty() ? system.relayBands : system.bands;
}

std::vector<MeetAgeSettingsModel::MenuItem> MeetAgeSettingsModel::ageGroupMenu(const MeetEvent& event) const
{
    // An event whose ages match no band, such as 9 to 12 in a system with 9 to 10 and 11 to 12,
    // gets a menu without a tick.
    const AgeRange held = AgeRange::forEvent(event.lowAge, event.highAge);
    const QString check = QStringLiteral("✓ ");
    std::vector<MenuItem> items;
    const QString open = QStringLiteral("Open (no age limit)");
    items.push_back({isOpen(event) ? check + open : open, AgeRange{}});
    for (const AgeRange& band : bandsFor(event.isRelay))
        items.push_back({band == held ? check + bandTitle(band) : bandTitle(band), band});
    return items;
}

void MeetAgeSettingsModel::setAgeGroup(const AgeRange& range, const QUuid& eventID)
{
    (void)m_store.mutate(QStringLiteral("Set Age Group"),
        [&](TeamDatabase& db) { setEventAges(db, m_meetID, QSet<QUuid>{eventID}, range); });
}

// Walks all the meet's events, not just the listed kind, because the selection can span both. One
// selected event that is no relay settles it as false. An empty selection, or one whose ids have
// all left the meet, is false too, which the flag tells apart from "all relays".
bool MeetAgeSettingsModel::selectionIsAllRelays() const
{
    bool any = false;
    for (const MeetEvent& event : meet().events) {
        if (!m_selection.contains(event.id))
            continue;
        if (!event.isRelay)
            return false;
        any = true;
    }
    return any;
}

void MeetAgeSettingsModel::applyToSelection(const AgeRange& range)
{
    // An empty selection makes no mutation, so the store sees no edit that changes nothing.
    if (!m_selection.isEmpty()) {
        const QSet<QUuid> ids = m_selection;
        (void)m_store.mutate(
            QStringLiteral("Set Age Group"), [&](TeamDatabase& db) { setEventAges(db, m_meetID, ids, range); });
    }
    // Cleared after the write, so the next choice starts from an empty selection.
    m_selection.clear();
}

} // namespace qvl
