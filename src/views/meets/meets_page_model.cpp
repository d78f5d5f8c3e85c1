/*
 * Holds the state of the meets page, derives the list of meets from it and carries out the page's
 * actions. Setters emit `changed` only when a value really changes. Most of the care goes into
 * `listing`, which returns a cached list, corrects a single row of it or builds it anew, depending
 * on what differs from the last call. The cache refers to meets by address, so `m_rowMeets` holds
 * on to the list those addresses point into until the rows have been replaced. Actions that change
 * meets go through the store first and move the selection only after that has succeeded.
 */
#include "views/meets/meets_page_model.h"

#include "ui/page_navigation.h"
#include "model/dates.h"
#include "model/pluralized_count.h"
#include "model/preferences.h"
#include "platform/user_defaults.h"
#include "store/store_face.h"
#include "store/store_presenter.h"
#include "store/edits/store_edits.h"
#include "ui/alerts.h"
#include "ui/data_window.h"
#include "ui/data_window_store.h"

#include <QLocale>

#include <algorithm>

namespace qvl {

// The confirm question is kept as a callable member, so `deleteMeets` depends on its yes or no and
// not on a certain dialog.
MeetsPageModel::MeetsPageModel(StoreFace& store, PageNavigation& navigation, DataWindowStore& dataWindow,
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
                // Stored before the signals go out, so that a slot reading the request finds the
                // new one.
                m_eventsRequest = request;
                Q_EMIT changed();
                Q_EMIT eventsRequestReady();
            });
}

QString MeetsPageModel::listHiddenKey()
{
    return QStringLiteral("qvl.meets.listHidden");
}

// The page takes its time from the data window, so that new meets, the day in the listing key and
// the date filter all go by one clock.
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
    // Only a selection of exactly one meet is passed on. With none or several selected, the
    // navigation keeps the meet it had.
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
    // The setting lives in the user defaults alone, with no copy in a member, so it is compared
    // with what is stored there.
    if (hidden == listHidden())
        return;
    m_defaults.setValue(listHiddenKey(), hidden);
    Q_EMIT changed();
}

void MeetsPageModel::appeared()
{
    // A selection that already exists is kept. Otherwise the navigation's meet is taken, even if
    // the list does not show it yet, and failing that the first meet listed.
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
    // Another window starts without the earlier meets, even if they were shown under the last one.
    setShowEarlier(false);
}

// ----- derived --------------------------------------------------------------------------------

MeetsPageModel::ListingKey MeetsPageModel::listingKey() const
{
    ListingKey key;
    // Lowered once here, so that `lists` has only the meet's own texts to lower.
    key.query = m_search.toLower();
    key.showEarlier = m_showEarlier;
    // No interval means no limit by date, so showing earlier meets simply leaves it out.
    key.interval = m_showEarlier ? std::nullopt : m_dataWindow.currentInterval();
    // The day is part of the key only where dates limit the list. A list built at 23:50 and asked
    // for again at 00:10 then has a different key and is built anew, while a list without a limit
    // outlives midnight.
    if (key.interval)
        key.today = sharedGregorianCalendar().startOfDay(now());
    // Belongs to the key because a selected meet is listed outside the interval too; a new
    // selection can therefore add or drop a row.
    key.selection = m_selection;
    // The dates follow the locale, which can change while the page is open.
    key.dateStyle = QLocale().name() + QLatin1Char(' ') + screenDateFormat();
    return key;
}

bool MeetsPageModel::lists(const Meet& meet, const ListingKey& key, const QDateTime& at) const
{
    // The search comes first and spares nobody: a selected meet whose name and location both lack
    // the text is left out.
    if (!key.query.isEmpty() && !meet.name.toLower().contains(key.query)
        && !meet.location.toLower().contains(key.query))
        return false;
    // A selected meet is listed whatever its dates.
    return key.selection.contains(meet.id) || meetInDataWindow(meet, key.interval, at);
}

std::vector<std::pair<const Meet*, qsizetype>> MeetsPageModel::listedInOrder(const ListingKey& key) const
{
    // Read once, so that all meets are judged at the same moment.
    const QDateTime at = now();
    std::vector<std::pair<const Meet*, qsizetype>> listed;
    qsizetype index = 0;
    for (const Meet& meet : m_store.db().meets) {
        if (lists(meet, key, at))
            listed.emplace_back(&meet, index);
        // Counts the meets left out as well, since the number is the place in the store and not in
        // the list. Of three meets with the second left out, the indices are 0 and 2.
        ++index;
    }
    // The order of `sortMeetPointersNewestFirst`: the stable sort keeps
    // equal starts in stored order.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const auto& a, const auto& b) { return a.first->startDate > b.first->startDate; });
    return listed;
}

// Works the list out anew on each call and does not use the cache of `listing`. The pointers lead
// into the store's records, so use them before the meets change.
std::vector<const Meet*> MeetsPageModel::visibleMeets() const
{
    std::vector<const Meet*> listed;
    for (const auto& [meet, index] : listedInOrder(listingKey()))
        listed.push_back(meet);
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

// With 5 meets stored and 1 shown this gives "· 1 meet · 4 earlier". During a search the second
// part is dropped, because the meets not shown may then be missing for their text and not for
// their date.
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
    // A window that covers everything has no earlier meets to offer.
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
    // The ID must still name a stored meet, which a selection alone does not promise.
    if (!id || !m_editedLookup.find(m_store.db().meets, *id))
        return std::nullopt;
    return id;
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
    // Fewer than two covers an empty selection and also a single ID that names no meet.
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

// Tallies all results by meet in one pass, so that asking for each row does not walk the results
// again. The tally is kept as long as the store's list still shares its data with the copy it was
// counted from and has the same size.
const QHash<QUuid, qint64>& MeetsPageModel::resultCounts() const
{
    const SharedList<SwimResult>& results = m_store.db().results;
    if (!m_countsValid || !results.isSharedWith(m_countedResults)
        || results.size() != m_countedResults.size()) {
        // The copy must be replaced together with the tally, since the next call compares against
        // it.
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
    // A meet without results is not in the hash and gets 0, without an entry being added.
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
    // The first `arg` fills %1 and %2 in one pass, and each later call fills the lowest number
    // left. The order of the calls therefore decides which count lands where: 12 entry events, 10
    // result events and 340 results read "12E/10R events · 340 results".
    return QStringLiteral("%1 · %2 · %3E/%4R events · %5 results")
        .arg(screenDateRangeText(meet.startDate, meet.endDate), meet.courseMode.raw)
        .arg(count(EventKind::entry))
        .arg(count(EventKind::result))
        .arg(resultCount(meet.id));
}

namespace meets_page_model {
namespace {

// The index of the one element of `now` that is not the node `before` holds
// there, when the two are otherwise the same nodes in the same order; -1
// when every element is; none when more differ. Chunks both lists still
// share are passed over whole.
std::optional<qsizetype> oneReplaced(const SharedList<Meet>& now, const SharedList<Meet>& before)
{
    // Equal sizes are required, so an added or removed meet never passes as a replacement.
    const qsizetype count = now.size();
    if (before.size() != count)
        return std::nullopt;
    const qsizetype head = now.sameNodesFrom(0, before, 0, count);
    if (head == count)
        return -1;
    // The matching run at the front and the one at the back must leave out exactly one element.
    // With 5 meets and number 2 replaced, head is 2 and the remaining 2 match from the back. With
    // 1 and 3 replaced, head is 1 but only 1 of the remaining 3 matches, so the answer is none.
    const qsizetype rest = count - head - 1;
    if (now.sameNodesBefore(count, before, count, rest) != rest)
        return std::nullopt;
    return head;
}

} // namespace
} // namespace meets_page_model

// Tries the cheapest way first: the list as it stands, then a single row corrected, then a full
// rebuild. The reference is to a member that the next call may change, so copy what has to last.
const MeetsPageModel::Listing& MeetsPageModel::listing() const
{
    const ListingKey key = listingKey();
    const TeamDatabase& db = m_store.db();
    // The results are compared too, because each row's text holds a result count.
    if (m_listingKey && key == *m_listingKey && db.results.isSharedWith(m_listedResults)) {
        if (db.meets.isSharedWith(m_rowMeets))
            return m_listing;
        if (const std::optional<qsizetype> changed = meets_page_model::oneReplaced(db.meets, m_rowMeets)) {
            // The same records in a list that is merely stored anew: the new list is taken over,
            // and the version stays, as no row differs.
            if (*changed < 0) {
                m_rowMeets = db.meets;
                return m_listing;
            }
            if (relistOne(*changed))
                return m_listing;
        }
    }
    rebuildListing(key);
    return m_listing;
}

// Corrects the cached list for one replaced meet. It relies on `listing` having checked that the
// key and results are unchanged and that no other meet differs. It returns false, with nothing
// changed, when the row would appear, vanish or move.
bool MeetsPageModel::relistOne(qsizetype index) const
{
    const SharedList<Meet>& meets = m_store.db().meets;
    // Points into the list of the last call, so it stays valid only until `m_rowMeets` is
    // assigned.
    const Meet* before = &m_rowMeets.at(index);
    const Meet* after = &meets.at(index);
    // Where the record was listed: the listing is ordered by start, newest
    // first, and equal starts by stored index.
    size_t low = 0;
    size_t high = m_listedIndices.size();
    // A binary search by the old start. Take rows 10 May (index 3), 3 May (index 0) and 3 May
    // (index 2), and look for index 2: the middle row 1 has the same start and a smaller index, so
    // low becomes 2; row 2 is not before it, so high becomes 2 and the search ends on that row.
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        const QDateTime& start = m_listing.meets[middle].meet->startDate;
        if (start > before->startDate || (start == before->startDate && m_listedIndices[middle] < index))
            low = middle + 1;
        else
            high = middle;
    }
    // For a meet that was not listed, the search ends where it would have stood, which is past the
    // end or at a row with another index.
    const bool wasListed = low < m_listedIndices.size() && m_listedIndices[low] == index;
    const bool listed = lists(*after, *m_listingKey, now());
    if (!wasListed && !listed) {
        // A meet the list leaves out, before and after.
        m_rowMeets = meets;
        return true;
    }
    // With the same start and the same stored index the row keeps its place, so only then can it
    // be replaced where it is.
    if (!wasListed || !listed || after->startDate != before->startDate)
        return false;
    const size_t row = low;
    const CachedRow line{resultCount(after->id), rowDetail(*after)};
    // The address is the key of the cache, so the row is moved from the old record to the new one.
    m_rows.remove(before);
    m_rows.insert(after, line);
    m_listing.meets[row] = {after, line.detail};
    // Only now is the record the cache was keyed by let go.
    m_rowMeets = meets;
    // The new version tells readers that the listing changed, and `changedRow` that this one row
    // is all that did.
    ++m_listing.version;
    m_listing.changedRow = qsizetype(row);
    return true;
}

// Builds all rows, but takes over the texts of the last call for records that are still the same,
// so only new or changed meets have their events counted again.
void MeetsPageModel::rebuildListing(const ListingKey& key) const
{
    const std::vector<std::pair<const Meet*, qsizetype>> meets = listedInOrder(key);
    // The cached texts contain dates in the old format, so none of them can be used again.
    if (key.dateStyle != m_rowDateStyle) {
        m_rows.clear();
        m_rowDateStyle = key.dateStyle;
    }
    // A fresh hash is filled instead of the old one being updated, which drops the rows of meets
    // no longer listed.
    QHash<const Meet*, CachedRow> rows;
    rows.reserve(qsizetype(meets.size()));
    std::vector<ListedMeet> listed;
    listed.reserve(meets.size());
    std::vector<qsizetype> indices;
    indices.reserve(meets.size());
    for (const auto& [meet, index] : meets) {
        const qint64 results = resultCount(meet->id);
        // An unchanged record keeps its address, and an edited one gets another, so finding the
        // address means the meet's part of the text still holds. The result count is not part of
        // the record and is compared separately.
        const auto cached = m_rows.constFind(meet);
        const QString detail
            = cached != m_rows.cend() && cached->results == results ? cached->detail : rowDetail(*meet);
        rows.insert(meet, {results, detail});
        listed.push_back({meet, detail});
        indices.push_back(index);
    }
    // Only now are the records of the previous call let go: until here they
    // kept every cached address naming the record it was built from.
    m_rows = std::move(rows);
    m_rowMeets = m_store.db().meets;
    m_listedResults = m_store.db().results;
    m_listing.meets = std::move(listed);
    m_listedIndices = std::move(indices);
    ++m_listing.version;
    // After a rebuild any row may differ, so no single one is named.
    m_listing.changedRow.reset();
    m_listingKey = key;
}

// Returns copies in stored order, whatever the order of the set. IDs that name no meet are passed
// over, so the result may be shorter than the set, or empty.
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
    // All three dates share one moment, so a new meet starts and ends on the same day.
    meet.startDate = meet.endDate = meet.createdAt = moment;
    meet.name = QStringLiteral("New Meet");
    meet.state = prefs.defaultState;
    meet.city = prefs.defaultCity;
    meet.country = prefs.defaultCountry;
    meet.lanes = prefs.defaultLanes;
    if (prefs.meetAgeUpMode == AgeUpMode::specificDate)
        meet.ageUpDate = prefs.meetAgeUpDate;

    const AgeGroupSystem system = prefs.ageGroupSystem();
    // A date fixed in the preferences takes precedence over the rule of the age group system.
    const AgeUpRule rule = meet.ageUpDate ? AgeUpRule::specificDate : system.ageUpRule;
    MeetAgeSettings settings;
    settings.systemID = system.id;
    settings.ageUpRule = rule;
    settings.filterEntries = system.usesAgeGroups;
    settings.swimUpIndividual = system.swimUpIndividual;
    settings.swimUpRelays = system.swimUpRelays;
    meet.ageSettings = settings;
    // Any other rule needs its date worked out, from the start, end and course set so far; this
    // therefore has to come after those fields. For the two rules named here the date stays empty.
    if (!meet.ageUpDate && rule != AgeUpRule::meetStart && rule != AgeUpRule::specificDate)
        meet.ageUpDate = ageUpRuleAgeUpDate(rule, meet.startDate, meet.endDate, meet.course());

    if (prefs.defaultScoringFormat)
        meet.scoring = defaultMeetScoring(*prefs.defaultScoringFormat);

    // If the save fails, the selection stays as it was and does not point at a meet that was never
    // stored.
    if (!edits::saveMeet(m_store, meet))
        return;
    setSelection({meet.id});
}

void MeetsPageModel::duplicateMeets(const QSet<QUuid>& ids)
{
    // These are copies, so giving them new IDs and names leaves the stored meets alone.
    QList<Meet> copies = meetsWithIDs(ids);
    if (copies.isEmpty())
        return;
    QSet<QUuid> copyIDs;
    for (Meet& copy : copies) {
        // The meet, its events and its sessions each need an ID of their own, or lookups would
        // confuse them with the originals. Results are found by meet ID, so a copy starts with
        // none.
        copy.id = QUuid::createUuid();
        copy.name += QStringLiteral(" Copy");
        for (MeetEvent& event : copy.events)
            event.id = QUuid::createUuid();
        for (Session& session : copy.sessions)
            session.id = QUuid::createUuid();
        copyIDs.insert(copy.id);
    }
    // All copies are appended in one change under one name, so they are added together or not at
    // all.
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
        // Should two stored meets carry the same ID, the results under it are counted only once.
        if (foundIDs.contains(meet.id))
            continue;
        foundIDs.insert(meet.id);
        results += resultCount(meet.id);
    }
    // One meet is asked about by name, as in "Delete Spring Open?", several by their number.
    const QString message = found.size() == 1
        ? QStringLiteral("Delete ") + found.first().name + QLatin1Char('?')
        : QStringLiteral("Delete ") + pluralizedCount(found.size(), QStringLiteral("meet")) + QLatin1Char('?');
    const QString informative = QStringLiteral("This also deletes ") + pluralizedCount(results, QStringLiteral("result"))
        + QStringLiteral(" and all entries for the meet") + (found.size() > 1 ? QStringLiteral("s") : QString())
        + QLatin1Char('.');
    // Nothing has been changed up to here, so a refusal leaves everything as it was.
    if (!m_confirm(message, informative))
        return;
    if (!edits::deleteMeets(m_store, StoreFace::deleteActionName(QStringLiteral("Meet"), found.size()), foundIDs))
        return;
    // All the IDs passed in leave the selection, also those that named no meet. Selected meets
    // that were not among them stay selected.
    QSet<QUuid> remaining = m_selection;
    for (const QUuid& id : ids)
        remaining.remove(id);
    setSelection(remaining);
}

void MeetsPageModel::openMeet(const QSet<QUuid>& ids, SidebarItem page)
{
    // The first meet in stored order is opened. If none of the IDs is known, one of them is still
    // handed on, and only an empty set does nothing.
    const QList<Meet> known = meetsWithIDs(ids);
    std::optional<QUuid> id;
    if (!known.isEmpty())
        id = known.first().id;
    else if (!ids.isEmpty())
        id = *ids.cbegin();
    if (!id)
        return;
    // The meet is set before the page is shown, so that the page opens on it.
    m_navigation.setMeetID(*id);
    m_navigation.showPage(page);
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
    // Read before the file dialog opens, so the events go to the meet that was selected when the
    // command was given. With none or several selected there is no target.
    const std::optional<QUuid> target = singleSelectedID();
    const std::optional<QString> path
        = m_store.presenter()->chooseOpenFile(QStringLiteral("Events from File…"), meetEventsFileExtensions(), {});
    if (!path)
        return false;
    // Only starts the reading: true means that a file was chosen, not that it was read. The
    // request arrives later through `requestReady`.
    m_eventsReading->start(*path, target);
    return true;
}

void MeetsPageModel::eventsImportDone()
{
    // The selection follows the navigation's meet; without one it stays.
    if (const std::optional<QUuid> id = m_navigation.meetID())
        setSelection({*id});
}

void MeetsPageModel::eventsSheetDismissed()
{
    // A second dismissal finds no request and emits nothing.
    if (!m_eventsRequest)
        return;
    m_eventsRequest.reset();
    Q_EMIT changed();
}

} // namespace qvl
