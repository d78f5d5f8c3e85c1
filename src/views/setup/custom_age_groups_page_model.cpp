#include "views/setup/custom_age_groups_page_model.h"

#include "model/dates.h"
#include "model/localization.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "store/edits/record_edit.h"
#include "ui/list_commands.h"
#include "ui/list_page_model.h"

#include <algorithm>

namespace qvl {

namespace custom_age_groups_page_model {
namespace {

EventKey ev(Stroke stroke, qint64 distance, bool isRelay = false)
{
    return EventKey{stroke, distance, isRelay};
}

} // namespace
} // namespace custom_age_groups_page_model

const std::vector<EventKey>& CustomAgeGroupsPageModel::defaultEvents()
{
    using custom_age_groups_page_model::ev;
    static const std::vector<EventKey> events{
        ev(Stroke::free, 50),         ev(Stroke::free, 100),        ev(Stroke::free, 200),
        ev(Stroke::free, 500),        ev(Stroke::free, 1000),       ev(Stroke::free, 1650),
        ev(Stroke::back, 50),         ev(Stroke::back, 100),        ev(Stroke::back, 200),
        ev(Stroke::breast, 50),       ev(Stroke::breast, 100),      ev(Stroke::breast, 200),
        ev(Stroke::fly, 50),          ev(Stroke::fly, 100),         ev(Stroke::fly, 200),
        ev(Stroke::im, 100),          ev(Stroke::im, 200),          ev(Stroke::im, 400),
        ev(Stroke::free, 200, true),  ev(Stroke::free, 400, true),  ev(Stroke::free, 800, true),
        ev(Stroke::im, 200, true),    ev(Stroke::im, 400, true),
    };
    return events;
}

const std::vector<EventKey>& CustomAgeGroupsPageModel::metricEvents()
{
    using custom_age_groups_page_model::ev;
    static const std::vector<EventKey> events{
        ev(Stroke::free, 50),         ev(Stroke::free, 100),       ev(Stroke::free, 200),
        ev(Stroke::free, 400),        ev(Stroke::free, 800),       ev(Stroke::free, 1500),
        ev(Stroke::back, 50),         ev(Stroke::back, 100),       ev(Stroke::back, 200),
        ev(Stroke::breast, 50),       ev(Stroke::breast, 100),     ev(Stroke::breast, 200),
        ev(Stroke::fly, 50),          ev(Stroke::fly, 100),        ev(Stroke::fly, 200),
        ev(Stroke::im, 200),          ev(Stroke::im, 400),         ev(Stroke::free, 200, true),
        ev(Stroke::free, 400, true),  ev(Stroke::free, 800, true), ev(Stroke::im, 200, true),
        ev(Stroke::im, 400, true),
    };
    return events;
}

const std::vector<EventKey>& CustomAgeGroupsPageModel::editorEvents()
{
    static const std::vector<EventKey> events = [] {
        std::vector<EventKey> out = defaultEvents();
        for (const EventKey& event : metricEvents()) {
            if (std::find(out.cbegin(), out.cend(), event) == out.cend())
                out.push_back(event);
        }
        return out;
    }();
    return events;
}

const std::vector<std::pair<qint64, qint64>>& CustomAgeGroupsPageModel::standardBands()
{
    static const std::vector<std::pair<qint64, qint64>> bands{{0, 10}, {11, 12}, {13, 14}, {15, 109}};
    return bands;
}

QString CustomAgeGroupsPageModel::standardButtonTitle()
{
    return QStringLiteral("Standard 10&&U / 11-12 / 13-14 / 15-O");
}

void appendMissingAgeGroups(TeamDatabase& db, const std::vector<std::pair<qint64, qint64>>& bands)
{
    for (const auto& [low, high] : bands) {
        const bool exists = std::any_of(db.customAgeGroups.cbegin(), db.customAgeGroups.cend(),
                                        [&](const CustomAgeGroup& g) { return g.lowAge == low && g.highAge == high; });
        if (exists)
            continue;
        CustomAgeGroup group;
        group.lowAge = low;
        group.highAge = high;
        group.events = CustomAgeGroupsPageModel::defaultEvents();
        group.order = 0;
        db.customAgeGroups.append(group);
    }
}

CustomAgeGroupsPageModel::CustomAgeGroupsPageModel(StoreFace& store, QObject* parent)
    : ListPageModel(store, QStringLiteral(" age groups selected"), parent, EditGone::keepSelection)
{
}

QList<CustomAgeGroup> CustomAgeGroupsPageModel::listedGroups() const
{
    QList<CustomAgeGroup> groups = m_store.db().customAgeGroups;
    std::stable_sort(groups.begin(), groups.end(),
                     [](const CustomAgeGroup& a, const CustomAgeGroup& b) { return a.lowAge < b.lowAge; });
    return groups;
}

QString CustomAgeGroupsPageModel::rowTitle(const CustomAgeGroup& group)
{
    return localized(ageRangeLabel(group.lowAge, group.highAge));
}

QString CustomAgeGroupsPageModel::rowCount(const CustomAgeGroup& group)
{
    return localized(QStringLiteral("%1 events")).arg(qsizetype(group.events.size()));
}

std::optional<CustomAgeGroup> CustomAgeGroupsPageModel::editedGroup() const
{
    const std::optional<QUuid> id = editedID();
    if (!id)
        return std::nullopt;
    return *recordWithID(m_store.db().customAgeGroups, *id);
}

std::optional<QUuid> CustomAgeGroupsPageModel::firstStored(const QSet<QUuid>& ids) const
{
    return firstIn(listedGroups(), ids);
}

QString CustomAgeGroupsPageModel::emptyTitle()
{
    return QStringLiteral("Custom age groups");
}

QString CustomAgeGroupsPageModel::emptyMessage()
{
    return QStringLiteral("Define the age groups your program uses (e.g. 8&U, 9-10, 11-12, 13-14, Senior) and which "
                          "events each group swims.");
}

// ----- edits ------------------------------------------------------------------------------

void CustomAgeGroupsPageModel::add()
{
    CustomAgeGroup group;
    group.lowAge = 0;
    group.highAge = 109;
    group.order = 0;
    if (!m_store.mutate(QStringLiteral("Add Age Group"),
                        [&](TeamDatabase& db) { db.customAgeGroups.append(group); }))
        return;
    selectAfterEdit({group.id});
}

void CustomAgeGroupsPageModel::addStandardGroups()
{
    (void)m_store.mutate(QStringLiteral("Standard Age Groups"),
                         [](TeamDatabase& db) { appendMissingAgeGroups(db, standardBands()); });
}

void CustomAgeGroupsPageModel::duplicate(const QSet<QUuid>& ids)
{
    QList<CustomAgeGroup> copies;
    for (const CustomAgeGroup& group : m_store.db().customAgeGroups) {
        if (!ids.contains(group.id))
            continue;
        CustomAgeGroup copy = group;
        copy.id = QUuid::createUuid();
        copies.append(copy);
    }
    if (copies.isEmpty())
        return;
    const QString name =
        copies.size() == 1 ? QStringLiteral("Duplicate Age Group") : QStringLiteral("Duplicate Age Groups");
    if (!m_store.mutate(name, [&](TeamDatabase& db) { db.customAgeGroups.append(copies); }))
        return;
    QSet<QUuid> selected;
    for (const CustomAgeGroup& copy : copies)
        selected.insert(copy.id);
    selectAfterEdit(selected);
}

void CustomAgeGroupsPageModel::remove(const QSet<QUuid>& ids)
{
    const auto texts = deleteConfirmationTexts(ids.size(), QStringLiteral("age group"), std::nullopt, {});
    if (!texts || !confirm(texts->first, texts->second))
        return;
    const QString name = StoreFace::deleteActionName(QStringLiteral("Age Group"), ids.size());
    if (!m_store.mutate(name, [&](TeamDatabase& db) {
            db.customAgeGroups.removeIf([&](const CustomAgeGroup& group) { return ids.contains(group.id); });
        }))
        return;
    deselectAfterEdit(ids);
}

void CustomAgeGroupsPageModel::update(const QUuid& id, const std::function<void(CustomAgeGroup&)>& change)
{
    const QList<CustomAgeGroup>& groups = m_store.db().customAgeGroups;
    if (std::none_of(groups.cbegin(), groups.cend(), [&](const CustomAgeGroup& g) { return g.id == id; }))
        return;
    (void)editStoredRecord(
        m_store, localized(QStringLiteral("Edit Age Group")), id,
        [&](auto& db) { return recordWithID(db.customAgeGroups, id); }, change);
}

void CustomAgeGroupsPageModel::setLowAge(const QUuid& id, qint64 age)
{
    update(id, [&](CustomAgeGroup& group) { group.lowAge = age; });
}

void CustomAgeGroupsPageModel::setHighAge(const QUuid& id, qint64 age)
{
    update(id, [&](CustomAgeGroup& group) { group.highAge = age; });
}

void CustomAgeGroupsPageModel::setEventShown(const QUuid& id, const EventKey& event, bool shown)
{
    update(id, [&](CustomAgeGroup& group) {
        if (shown) {
            if (std::find(group.events.cbegin(), group.events.cend(), event) == group.events.cend())
                group.events.push_back(event);
        } else {
            std::erase(group.events, event);
        }
    });
}

} // namespace qvl
