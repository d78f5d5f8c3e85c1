#include "views/meets/meets_page_model.h"

#include "app/navigation_state.h"
#include "model/dates.h"
#include "model/pluralized_count.h"
#include "model/preferences.h"
#include "platform/user_defaults.h"
#include "store/store_face.h"
#include "store/store_presenter.h"
#include "store/store_edits.h"
#include "ui/alerts.h"
#include "ui/data_window.h"
#include "ui/data_window_store.h"

#include <QLocale>

#include <algorithm>

namespace qvl {

MeetsPageModel::MeetsPageModel(StoreFace& store, NavigationState& navigation, DataWindowStore& dataWindow,
                               UserDefaults& defaults, QObject* parent)
    : QObject(parent), m_store(store), m_navigation(navigation), m_dataWindow(dataWindow), m_defaults(defaults),
      m_confirm([](const QString& message, const QString& informativeText) {
          return runConfirmAlert(message, informativeText, QStringLiteral("Delete"));
      }),
      m_eventsReading(new MeetEventsFileReading(store, this))
{
    connect(m_eventsReading, &MeetEventsFileReading::busyChanged, this, &MeetsPageModel::changed);
    connect(m_eventsReading, &MeetEventsFileReading::requestReady, this,
            [this](const MeetEventsImportRequest& request) {
                m_eventsRequest = request;
                Q_EMIT changed();
                Q_EMIT eventsRequestReady();
            });
}

QString MeetsPageModel::listHiddenKey()
{
    return QStringLiteral("qvl.meets.listHidden");
}

QDateTime MeetsPageModel::now() const
{
    return m_dataWindow.now();
}

// ----- state ----------------------------------------------------------------------------------

void MeetsPageModel::setSelection(const QSet<QUuid>& selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    if (m_selection.size() == 1)
        m_navigation.setMeetID(*m_selection.cbegin());
    Q_EMIT changed();
}

void MeetsPageModel::setSearch(const QString& search)
{
    if (search == m_search)
        return;
    m_search = search;
    Q_EMIT changed();
}

void MeetsPageModel::setShowEarlier(bool on)
{
    if (on == m_showEarlier)
        return;
    m_showEarlier = on;
    Q_EMIT changed();
}

bool MeetsPageModel::listHidden() const
{
    return m_defaults.boolValue(listHiddenKey(), false);
}

void MeetsPageModel::setListHidden(bool hidden)
{
    if (hidden == listHidden())
        return;
    m_defaults.setValue(listHiddenKey(), hidden);
    Q_EMIT changed();
}

void MeetsPageModel::appeared()
{
    if (!m_selection.isEmpty())
        return;
    if (const std::optional<QUuid> id = m_navigation.meetID()) {
        setSelection({*id});
        return;
    }
    const std::vector<const Meet*> listed = visibleMeets();
    if (!listed.empty())
        setSelection({listed.front()->id});
}

void MeetsPageModel::dataWindowChanged()
{
    setShowEarlier(false);
}

// ----- derived --------------------------------------------------------------------------------

std::vector<const Meet*> MeetsPageModel::visibleMeets() const
{
    const QString query = m_search.toLower();
    const std::optional<DateInterval> interval
        = m_showEarlier ? std::nullopt : m_dataWindow.currentInterval();
    const QDateTime at = now();

    // A selected meet is listed whatever its dates.
    std::vector<const Meet*> listed;
    for (const Meet& meet : m_store.db().meets) {
        if (!query.isEmpty() && !meet.name.toLower().contains(query) && !meet.location.toLower().contains(query))
            continue;
        if (m_selection.contains(meet.id) || meetInDataWindow(meet, interval, at))
            listed.push_back(&meet);
    }
    sortMeetPointersNewestFirst(listed);
    return listed;
}

qint64 MeetsPageModel::hiddenCount() const
{
    return qint64(m_store.db().meets.size()) - qint64(visibleMeets().size());
}

QString MeetsPageModel::detailText() const
{
    return detailText(qint64(visibleMeets().size()));
}

QString MeetsPageModel::detailText(qint64 shown) const
{
    QString text = QStringLiteral("· %1 meet").arg(shown);
    if (shown != 1)
        text += QLatin1Char('s');
    const qint64 hidden = qint64(m_store.db().meets.size()) - shown;
    if (hidden >= 1 && m_search.isEmpty())
        text += QStringLiteral(" · %1 earlier").arg(hidden);
    return text;
}

bool MeetsPageModel::offersShowEarlier() const
{
    return m_dataWindow.window().kind != DataWindowKind::all;
}

std::optional<QUuid> MeetsPageModel::singleSelectedID() const
{
    if (m_selection.size() == 1)
        return *m_selection.cbegin();
    return std::nullopt;
}

std::optional<QUuid> MeetsPageModel::editedMeetID() const
{
    const std::optional<QUuid> id = singleSelectedID();
    if (!id)
        return std::nullopt;
    for (const Meet& meet : m_store.db().meets) {
        if (meet.id == *id)
            return id;
    }
    return std::nullopt;
}

bool MeetsPageModel::listShown() const
{
    // Hidden only while the editor is there to bring it back: a single
    // selected ID that names no meet (after an undo of "Add Meet", say) shows
    // the placeholder, which has no such button.
    return !(listHidden() && editedMeetID());
}

QString MeetsPageModel::placeholderTitle() const
{
    if (m_selection.size() < 2)
        return QStringLiteral("Meets");
    return QString::number(m_selection.size()) + QStringLiteral(" meets selected");
}

QString MeetsPageModel::placeholderMessage() const
{
    if (m_selection.size() < 2) {
        return QStringLiteral("Create a meet by hand, add its events from a Zephane (.lxf/.lef) or Hy-Tek (.ev3/.hyv) "
                              "events file, or let a results import create it.");
    }
    return QStringLiteral("Delete or duplicate them together, or select one to edit it.");
}

const QHash<QUuid, qint64>& MeetsPageModel::resultCounts() const
{
    const SharedList<SwimResult>& results = m_store.db().results;
    if (!m_countsValid || !results.isSharedWith(m_countedResults)
        || results.size() != m_countedResults.size()) {
        m_countedResults = results;
        m_resultCounts.clear();
        for (const SwimResult& result : results)
            ++m_resultCounts[result.meetID];
        m_countsValid = true;
    }
    return m_resultCounts;
}

qint64 MeetsPageModel::resultCount(const QUuid& meetID) const
{
    return resultCounts().value(meetID, 0);
}

QString MeetsPageModel::rowDetail(const Meet& meet) const
{
    // Counted in place: the list is refreshed at every keystroke of a name,
    // and the meets' sorted event lists are not needed for a count.
    const auto count = [&meet](EventKind kind) {
        return qulonglong(std::count_if(meet.events.begin(), meet.events.end(),
                                        [kind](const MeetEvent& event) { return event.kind == kind; }));
    };
    return QStringLiteral("%1 · %2 · %3E/%4R events · %5 results")
        .arg(screenDateRangeText(meet.startDate, meet.endDate), meet.courseMode.raw)
        .arg(count(EventKind::entry))
        .arg(count(EventKind::result))
        .arg(resultCount(meet.id));
}

std::vector<MeetsPageModel::ListedMeet> MeetsPageModel::listedMeets() const
{
    const std::vector<const Meet*> meets = visibleMeets();
    // The dates follow the locale, which can change while the page is open.
    const QString dateStyle = QLocale().name() + QLatin1Char(' ') + screenDateFormat();
    if (dateStyle != m_rowDateStyle) {
        m_rows.clear();
        m_rowDateStyle = dateStyle;
    }
    QHash<const Meet*, CachedRow> rows;
    rows.reserve(qsizetype(meets.size()));
    std::vector<ListedMeet> listed;
    listed.reserve(meets.size());
    for (const Meet* meet : meets) {
        const qint64 results = resultCount(meet->id);
        const auto cached = m_rows.constFind(meet);
        const QString detail
            = cached != m_rows.cend() && cached->results == results ? cached->detail : rowDetail(*meet);
        rows.insert(meet, {results, detail});
        listed.push_back({meet, detail});
    }
    // Only now are the records of the previous call let go: until here they
    // kept every cached address naming the record it was built from.
    m_rows = std::move(rows);
    m_rowMeets = m_store.db().meets;
    return listed;
}

QList<Meet> MeetsPageModel::meetsWithIDs(const QSet<QUuid>& ids) const
{
    QList<Meet> out;
    for (const Meet& meet : m_store.db().meets) {
        if (ids.contains(meet.id))
            out.append(meet);
    }
    return out;
}

// ----- actions --------------------------------------------------------------------------------

void MeetsPageModel::addMeet()
{
    const Preferences& prefs = m_store.db().preferences;
    const QDateTime moment = now();
    Meet meet;
    meet.startDate = meet.endDate = meet.createdAt = moment;
    meet.name = QStringLiteral("New Meet");
    meet.state = prefs.defaultState;
    meet.city = prefs.defaultCity;
    meet.country = prefs.defaultCountry;
    meet.lanes = prefs.defaultLanes;
    if (prefs.meetAgeUpMode == AgeUpMode::specificDate)
        meet.ageUpDate = prefs.meetAgeUpDate;

    const AgeGroupSystem system = prefs.ageGroupSystem();
    const AgeUpRule rule = meet.ageUpDate ? AgeUpRule::specificDate : system.ageUpRule;
    MeetAgeSettings settings;
    settings.systemID = system.id;
    settings.ageUpRule = rule;
    settings.filterEntries = system.usesAgeGroups;
    settings.swimUpIndividual = system.swimUpIndividual;
    settings.swimUpRelays = system.swimUpRelays;
    meet.ageSettings = settings;
    if (!meet.ageUpDate && rule != AgeUpRule::meetStart && rule != AgeUpRule::specificDate)
        meet.ageUpDate = ageUpRuleAgeUpDate(rule, meet.startDate, meet.endDate, meet.course());

    if (prefs.defaultScoringFormat)
        meet.scoring = defaultMeetScoring(*prefs.defaultScoringFormat);

    if (!edits::saveMeet(m_store, meet))
        return;
    setSelection({meet.id});
}

void MeetsPageModel::duplicateMeets(const QSet<QUuid>& ids)
{
    QList<Meet> copies = meetsWithIDs(ids);
    if (copies.isEmpty())
        return;
    QSet<QUuid> copyIDs;
    for (Meet& copy : copies) {
        copy.id = QUuid::createUuid();
        copy.name += QStringLiteral(" Copy");
        for (MeetEvent& event : copy.events)
            event.id = QUuid::createUuid();
        for (Session& session : copy.sessions)
            session.id = QUuid::createUuid();
        copyIDs.insert(copy.id);
    }
    if (!m_store.mutate(copies.size() == 1 ? QStringLiteral("Duplicate Meet") : QStringLiteral("Duplicate Meets"),
                        [&](TeamDatabase& db) { db.meets.append(copies); }))
        return;
    setSelection(copyIDs);
}

void MeetsPageModel::deleteMeets(const QSet<QUuid>& ids)
{
    // Only the meets found are named and deleted: an ID kept in a selection
    // through an undo may name no meet any more, yet still be the meet ID of
    // entries and results that belong to no meet the user is asked about.
    const QList<Meet> found = meetsWithIDs(ids);
    if (found.isEmpty())
        return;
    QSet<QUuid> foundIDs;
    qint64 results = 0;
    for (const Meet& meet : found) {
        if (foundIDs.contains(meet.id))
            continue;
        foundIDs.insert(meet.id);
        results += resultCount(meet.id);
    }
    const QString message = found.size() == 1
        ? QStringLiteral("Delete ") + found.first().name + QLatin1Char('?')
        : QStringLiteral("Delete ") + pluralizedCount(found.size(), QStringLiteral("meet")) + QLatin1Char('?');
    const QString informative = QStringLiteral("This also deletes ") + pluralizedCount(results, QStringLiteral("result"))
        + QStringLiteral(" and all entries for the meet") + (found.size() > 1 ? QStringLiteral("s") : QString())
        + QLatin1Char('.');
    if (!m_confirm(message, informative))
        return;
    if (!edits::deleteMeets(m_store, StoreFace::deleteActionName(QStringLiteral("Meet"), found.size()), foundIDs))
        return;
    QSet<QUuid> remaining = m_selection;
    for (const QUuid& id : ids)
        remaining.remove(id);
    setSelection(remaining);
}

void MeetsPageModel::openMeet(const QSet<QUuid>& ids, SidebarItem page)
{
    const QList<Meet> known = meetsWithIDs(ids);
    std::optional<QUuid> id;
    if (!known.isEmpty())
        id = known.first().id;
    else if (!ids.isEmpty())
        id = *ids.cbegin();
    if (!id)
        return;
    m_navigation.setMeetID(*id);
    m_navigation.setSelection(page);
}

void MeetsPageModel::selectOnly(const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    // The set has no order; the meet stored first is taken, so that the
    // choice does not depend on hashing.
    const QList<Meet> known = meetsWithIDs(ids);
    setSelection({known.isEmpty() ? *ids.cbegin() : known.first().id});
}

bool MeetsPageModel::offersEventsFromFile() const
{
    return meetEventsImportHooks().available();
}

bool MeetsPageModel::importEventsFromFile()
{
    const MeetEventsImportHooks& hooks = meetEventsImportHooks();
    if (!hooks.available() || !m_store.presenter())
        return false;
    const std::optional<QUuid> target = singleSelectedID();
    const std::optional<QString> path
        = m_store.presenter()->chooseOpenFile(QStringLiteral("Events from File…"), meetEventsFileExtensions(), {});
    if (!path)
        return false;
    m_eventsReading->start(*path, target);
    return true;
}

void MeetsPageModel::eventsImportDone()
{
    if (const std::optional<QUuid> id = m_navigation.meetID())
        setSelection({*id});
}

void MeetsPageModel::eventsSheetDismissed()
{
    if (!m_eventsRequest)
        return;
    m_eventsRequest.reset();
    Q_EMIT changed();
}

} // namespace qvl
