/*
 * Holds the tab and the id of the system shown, and works out the rest from the built-in systems
 * and the store's database on each call. The setters emit changed() on a real change, which tells
 * a view to read everything again. The two edits act on whichever system shownSystem() gives and
 * reach the database through the store.
 */
#include "views/setup/age_groups_hub_model.h"

#include "model/meet_age_settings.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "store/edits/store_edits.h"
#include "views/setup/custom_age_groups_page_model.h"

namespace qvl {

// Starts on the first built-in system, so the built-in list must not be empty; shownSystem()
// relies on that too.
AgeGroupsHubModel::AgeGroupsHubModel(StoreFace& store, QObject* parent)
    : QObject(parent), m_store(store), m_systemID(systems().front().id)
{
}

void AgeGroupsHubModel::setTab(int tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    Q_EMIT changed();
}

void AgeGroupsHubModel::setSystemID(const QString& id)
{
    if (id == m_systemID)
        return;
    m_systemID = id;
    Q_EMIT changed();
}

void AgeGroupsHubModel::pageShown()
{
    // Going through the setter means changed() is emitted only when the database's system differs
    // from the one shown.
    setSystemID(m_store.db().preferences.ageGroupSystem().id);
}

const std::vector<AgeGroupSystem>& AgeGroupsHubModel::systems()
{
    return AgeGroupSystem::builtIn();
}

bool AgeGroupsHubModel::isDefault(const AgeGroupSystem& system) const
{
    return system.id == m_store.db().preferences.ageGroupSystem().id;
}

const AgeGroupSystem& AgeGroupsHubModel::shownSystem() const
{
    // An id that matches no built-in system falls through to the first one, so callers get a valid
    // reference in that case too.
    for (const AgeGroupSystem& system : systems()) {
        if (system.id == m_systemID)
            return system;
    }
    return systems().front();
}

QList<std::pair<QString, QString>> AgeGroupsHubModel::ruleRows(const AgeGroupSystem& system)
{
    return {
        {QStringLiteral("Age-up date:"), ageUpRuleLabel(system.ageUpRule)},
        {QStringLiteral("Age groups used:"),
         system.usesAgeGroups ? QStringLiteral("Yes") : QStringLiteral("No — every event is open")},
        {QStringLiteral("Swim-up in individual events:"),
         system.swimUpIndividual ? QStringLiteral("Allowed") : QStringLiteral("Not allowed")},
        {QStringLiteral("Swim-up on relays:"),
         system.swimUpRelays ? QStringLiteral("Allowed") : QStringLiteral("Not allowed")},
    };
}

QString AgeGroupsHubModel::bandLabel(const AgeRange& range)
{
    return !range.min && !range.max ? QStringLiteral("Open") : range.label();
}

QStringList AgeGroupsHubModel::bandLabels(const std::vector<AgeRange>& bands)
{
    QStringList out;
    for (const AgeRange& band : bands)
        out.append(bandLabel(band));
    return out;
}

void AgeGroupsHubModel::useAsDefault()
{
    (void)edits::setDefaultAgeGroupSystem(m_store, shownSystem().id);
}

std::vector<std::pair<qint64, qint64>> AgeGroupsHubModel::customRanges(const std::vector<AgeRange>& bands)
{
    std::vector<std::pair<qint64, qint64>> ranges;
    for (const AgeRange& band : bands) {
        if (!band.min && !band.max)
            continue;
        // For example "8 & Under" has no lower end and gives (0, 8), "9-10" gives (9, 10), and "18
        // & Over" gives (18, 109).
        ranges.emplace_back(band.min.value_or(0), band.max.value_or(109));
    }
    return ranges;
}

void AgeGroupsHubModel::createCustomGroups()
{
    const std::vector<std::pair<qint64, qint64>> ranges = customRanges(shownSystem().bands);
    // When the store reports that the edit did not go through, the toast is skipped as well.
    if (!m_store.mutate(QStringLiteral("Custom Age Groups"),
                        [&](TeamDatabase& db) { appendMissingAgeGroups(db, ranges); }))
        return;
    m_store.postMessage(QStringLiteral("Custom age groups added"), QStringLiteral("See the Custom Age Groups tab."));
}

} // namespace qvl
