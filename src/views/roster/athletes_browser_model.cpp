/*
 * Holds the state behind a list of athletes: filter, sort order, selection, columns, and the merge
 * and duplicates requests. The athletes themselves stay in the store; rows(), the texts and the
 * control states are worked out from it on each call, and edits go back to it as named actions.
 * Signals go out after the state is set, so listeners can read the new values at once. IDs handed
 * in may belong to athletes deleted since, so deleting, duplicating and merging look them up in
 * the database first. Filter choices, inspector visibility and columns are also kept in the user
 * settings.
 */
#include "views/roster/athletes_browser_model.h"

#include "analysis/eligibility_engine.h"
#include "ui/page_navigation.h"
#include "model/database_index.h"
#include "model/dates.h"
#include "model/json_coding.h"
#include "model/localization.h"
#include "model/meet_event.h"
#include "model/pluralized_count.h"
#include "model/team_database.h"
#include "platform/user_defaults.h"
#include "store/store_face.h"
#include "store/edits/store_edits.h"
#include "store/edits/record_edits.h"
#include "ui/alerts.h"
#include "ui/athlete_filter_bar_choices.h"

#include <algorithm>
#include <vector>

namespace qvl {

namespace {

AthleteStatusFilter statusFromWord(const QString& word)
{
    if (word == QLatin1String("inactive"))
        return AthleteStatusFilter::inactive;
    if (word == QLatin1String("all"))
        return AthleteStatusFilter::all;
    return AthleteStatusFilter::active;
}

std::optional<Gender> genderFromLetter(const QString& letter)
{
    if (letter == QLatin1String("M"))
        return Gender::male;
    if (letter == QLatin1String("F"))
        return Gender::female;
    if (letter == QLatin1String("X"))
        return Gender::mixed;
    // Reached for the empty text applyFilter() stores when no gender is chosen, and for any
    // unknown letter.
    return std::nullopt;
}

} // namespace

QString athleteStatusWord(AthleteStatusFilter status)
{
    return rawValue(status);
}

AthletesBrowserModel::AthletesBrowserModel(StoreFace& store, PageNavigation& navigation,
                                           UserDefaults& defaults, QObject* parent)
    : QObject(parent), m_store(store), m_navigation(navigation), m_defaults(defaults),
      m_clock([] { return nowWholeSeconds(); })
{
    m_confirm = [](const QString& message, const QString& informativeText) {
        return runConfirmAlert(message, informativeText, QStringLiteral("Delete"));
    };
    QStringList keys;
    for (const AthleteColumn& column : athleteColumns(1, {}))
        keys.append(column.key);
    m_columns = AthleteColumnState::fromJson(m_defaults.stringValue(columnsKey()).toUtf8(), keys);
}

// Settings already saved are found by these names, so renaming one loses the stored value.
QString AthletesBrowserModel::inspectorKey() { return QStringLiteral("athletes.inspector"); }
QString AthletesBrowserModel::statusKey() { return QStringLiteral("athletes.status"); }
QString AthletesBrowserModel::teamKey() { return QStringLiteral("athletes.filter.team"); }
QString AthletesBrowserModel::genderKey() { return QStringLiteral("athletes.filter.gender"); }
QString AthletesBrowserModel::groupKey() { return QStringLiteral("athletes.filter.group"); }
QString AthletesBrowserModel::lowAgeKey() { return QStringLiteral("athletes.filter.lowAge"); }
QString AthletesBrowserModel::highAgeKey() { return QStringLiteral("athletes.filter.highAge"); }
// True once applyFilter() has stored a whole filter; until then restoreFilter() leaves the team,
// gender, group and age keys unread.
QString AthletesBrowserModel::savedKey() { return QStringLiteral("athletes.filter.saved"); }
QString AthletesBrowserModel::columnsKey() { return QStringLiteral("athletes.columns"); }

// ----- filter ---------------------------------------------------------------------

void AthletesBrowserModel::putFilter(const AthleteFilter& filter, bool writeStatusChange)
{
    // An equal filter neither writes nor signals, so setting the same one again causes no rebuild
    // of the list.
    if (filter == m_filter)
        return;
    const bool statusChanged = filter.status != m_filter.status;
    m_filter = filter;
    if (writeStatusChange && statusChanged)
        writeStatus(m_filter.status);
    Q_EMIT changed();
}

void AthletesBrowserModel::writeStatus(AthleteStatusFilter status)
{
    m_defaults.setValue(statusKey(), athleteStatusWord(status));
}

void AthletesBrowserModel::setFilter(const AthleteFilter& filter)
{
    // Of a filter set this way only the status reaches the settings; team, gender, group and ages
    // are stored by applyFilter() alone.
    putFilter(filter, true);
}

void AthletesBrowserModel::setSearch(const QString& search)
{
    AthleteFilter next = m_filter;
    next.search = search;
    putFilter(next, true);
}

void AthletesBrowserModel::restoreFilter()
{
    AthleteFilter next = m_filter;
    if (m_defaults.boolValue(savedKey(), false)) {
        // A saved filter replaces the current one as a whole, the search text included.
        next = AthleteFilter{};
        const std::optional<QUuid> team = parseUuidText(m_defaults.stringValue(teamKey()));
        const auto& teams = m_store.db().teams;
        // The saved team may have been deleted since; one that is no longer in the database is
        // dropped, and the filter starts without a team.
        if (team && std::any_of(teams.cbegin(), teams.cend(), [&](const Team& t) { return t.id == *team; }))
            next.teamID = team;
        next.gender = genderFromLetter(m_defaults.stringValue(genderKey()));
        next.group = m_defaults.stringValue(groupKey());
        // The fallbacks 0 and 109 set no age limit, as filterSummary() reads a high age above 108
        // as open.
        next.lowAge = m_defaults.integerValue(lowAgeKey(), 0);
        next.highAge = m_defaults.integerValue(highAgeKey(), 109);
    } else if (const std::optional<FavoriteFilter> favorite = m_store.defaultFavoriteFilter();
               favorite && m_filter == AthleteFilter{}) {
        // The favorite is taken only while the filter is untouched, so a choice made before this
        // call is not overwritten.
        next = AthleteFilterBarChoices::filterFromFavorite(*favorite);
    }
    // Set after both branches, so the stored status also wins over the favorite's own.
    next.status = statusFromWord(m_defaults.stringValue(statusKey(), QStringLiteral("active")));
    // The status comes from the settings, so there is nothing to write back.
    putFilter(next, false);
}

void AthletesBrowserModel::applyFilter(AthleteFilter filter)
{
    // The given filter's search text is ignored: the current one stays.
    filter.search = m_filter.search;
    // Choices that are off are written as empty text, so that an earlier saved team or gender does
    // not come back.
    m_defaults.setValue(teamKey(), filter.teamID ? uuidText(*filter.teamID) : QString());
    m_defaults.setValue(genderKey(), filter.gender ? rawValue(*filter.gender) : QString());
    m_defaults.setValue(groupKey(), filter.group);
    m_defaults.setValue(lowAgeKey(), filter.lowAge);
    m_defaults.setValue(highAgeKey(), filter.highAge);
    writeStatus(filter.status);
    m_defaults.setValue(savedKey(), true);
    // The settings are written even when the filter equals the current one; putFilter() then only
    // decides on the signal, with the status already stored.
    putFilter(filter, false);
}

// ----- rows -----------------------------------------------------------------------

void AthletesBrowserModel::setSortOrder(const QList<AthleteSortKey>& order)
{
    if (order == m_sortOrder)
        return;
    m_sortOrder = order;
    Q_EMIT changed();
}

void AthletesBrowserModel::sortByColumn(const QString& key)
{
    // A key that names no column, or one without a sort, leaves the order alone.
    const auto columns = athleteColumns(1, {});
    const bool sortable = std::any_of(columns.cbegin(), columns.cend(), [&](const AthleteColumn& c) {
        return c.key == key && c.sort != AthleteColumnSort::none;
    });
    if (!sortable)
        return;
    // The first call for a column sorts it ascending, a second descending, a third ascending
    // again. The new order has this one key only; earlier keys are dropped.
    if (!m_sortOrder.isEmpty() && m_sortOrder.first().column == key)
        setSortOrder({AthleteSortKey{key, !m_sortOrder.first().ascending}});
    else
        setSortOrder({AthleteSortKey{key, true}});
}

QList<AthleteRow> AthletesBrowserModel::rows() const
{
    // The filter's own test and the roster key, over the stored athletes in
    // place: copying every kept athlete only to read a few fields of it would
    // cost more than the rest of the work together.
    const DatabaseIndex& index = m_store.index();
    const QString query = m_filter.preparedQuery();
    // The keys sit end to end in one buffer: one list per athlete would be
    // thousands of allocations scattered over the heap on every build.
    struct Kept {
        // An offset instead of a pointer, because keyText may move its memory while it grows.
        size_t start;
        size_t length;
        // Points into the store's list, so the database must not change until the rows are built.
        const Athlete* athlete;
    };
    std::vector<uint> keyText;
    std::vector<Kept> kept;
    const auto& athletes = m_store.db().athletes;
    kept.reserve(size_t(athletes.size()));
    for (const Athlete& athlete : athletes) {
        if (m_filter.matches(athlete, query, index)) {
            const QList<uint> key = rosterSortKey(athlete);
            // The start is the buffer's size before the key goes in: keys of 5 and 7 units start
            // at 0 and 5 and leave 12 in the buffer.
            kept.push_back({keyText.size(), size_t(key.size()), &athlete});
            keyText.insert(keyText.end(), key.cbegin(), key.cend());
        }
    }
    // Compares the key slices unit by unit; a key that is the beginning of another goes first, and
    // equal keys keep the database order.
    std::stable_sort(kept.begin(), kept.end(), [&keyText](const Kept& x, const Kept& y) {
        const uint* a = keyText.data() + x.start;
        const uint* b = keyText.data() + y.start;
        return std::lexicographical_compare(a, a + x.length, b, b + y.length);
    });
    QList<AthleteRow> rows;
    rows.reserve(qsizetype(kept.size()));
    const NameCase nameCase = m_store.db().preferences.nameCase;
    for (const Kept& k : kept)
        rows.emplaceBack(*k.athlete, index, nameCase);
    sortAthleteRows(rows, m_sortOrder);
    return rows;
}

QString AthletesBrowserModel::countsText(qint64 shown) const
{
    // The status summary is given only the filter's team, not its gender, group, ages or search,
    // so its numbers need not add up to the shown count.
    return QString::number(shown) + QStringLiteral(" shown \u00B7 ")
        + EligibilityEngine::athleteStatusSummary(m_store.db().athletes, m_filter.teamID);
}

QString AthletesBrowserModel::filterSummary() const
{
    QStringList parts;
    if (m_filter.teamID) {
        // A team deleted since still takes its (empty) place.
        const Team* team = m_store.index().team(m_filter.teamID);
        parts.append(team ? team->code : QString());
    }
    if (m_filter.gender)
        parts.append(localized(genderWord(*m_filter.gender, m_store.db().preferences.genderDesignation)));
    if (!m_filter.group.isEmpty())
        parts.append(m_filter.group);
    // A high age above 108 leaves the range open above: it reads "12 & Over",
    // as age groups do everywhere, never "12–109".
    if (m_filter.highAge > 108) {
        // 12 and 109 give "12 & Over"; 0 and 109 set no limit at all and add no part.
        if (m_filter.lowAge >= 1)
            parts.append(localized(ageRangeLabel(m_filter.lowAge, m_filter.highAge)));
    } else {
        parts.append(QString::number(m_filter.lowAge) + QStringLiteral("\u2013") + QString::number(m_filter.highAge));
    }
    // Active is the usual case and is not named, so a filter without other choices gives an empty
    // summary and a plain button.
    if (m_filter.status == AthleteStatusFilter::inactive)
        parts.append(localized(QStringLiteral("Inactive")));
    else if (m_filter.status == AthleteStatusFilter::all)
        parts.append(localized(QStringLiteral("All")));
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString AthletesBrowserModel::filtersButtonTitle() const
{
    const QString summary = filterSummary();
    const QString title = localized(QStringLiteral("Filters"));
    return summary.isEmpty() ? title : title + QStringLiteral(": ") + summary;
}

QString AthletesBrowserModel::filtersButtonSymbol() const
{
    return filterSummary().isEmpty() ? QStringLiteral("line.3.horizontal.decrease.circle")
                                     : QStringLiteral("line.3.horizontal.decrease.circle.fill");
}

// ----- selection ------------------------------------------------------------------

void AthletesBrowserModel::setSelection(const QSet<QUuid>& selection)
{
    // A list that answers the signal by setting the same selection again is stopped here, so the
    // two cannot call each other forever.
    if (selection == m_selection)
        return;
    m_selection = selection;
    Q_EMIT selectionChanged();
}

void AthletesBrowserModel::selectOnly(const QUuid& id)
{
    setSelection({id});
}

QList<Athlete> AthletesBrowserModel::selectedAthletes() const
{
    QList<Athlete> selected;
    if (m_selection.isEmpty())
        return selected;
    for (const Athlete& athlete : m_store.db().athletes) {
        if (m_selection.contains(athlete.id))
            selected.append(athlete);
    }
    return selected;
}

bool AthletesBrowserModel::allSelectedActive() const
{
    const QList<Athlete> selected = selectedAthletes();
    // none_of() holds for an empty list, so without the emptiness test a selection with no athlete
    // left would count as all active.
    return !selected.isEmpty()
        && std::none_of(selected.cbegin(), selected.cend(), [](const Athlete& a) { return a.isInactive; });
}

// ----- inspector ------------------------------------------------------------------

bool AthletesBrowserModel::inspectorShown() const
{
    return m_defaults.boolValue(inspectorKey(), true);
}

void AthletesBrowserModel::setInspectorShown(bool shown)
{
    // Read before writing. The default is shown, so a first call with true stores the value but
    // sends no signal.
    const bool before = inspectorShown();
    m_defaults.setValue(inspectorKey(), shown);
    if (before != shown)
        Q_EMIT changed();
}

AthletesInspectorKind AthletesBrowserModel::inspectorKind() const
{
    // A single ID is looked up, so an athlete deleted meanwhile leaves the inspector empty. Two or
    // more are counted as selected, without a lookup.
    if (m_selection.size() == 1)
        return m_store.index().athlete(*m_selection.cbegin()) ? AthletesInspectorKind::editor
                                                               : AthletesInspectorKind::empty;
    return m_selection.size() >= 2 ? AthletesInspectorKind::multipleSelection : AthletesInspectorKind::empty;
}

std::optional<QUuid> AthletesBrowserModel::editedAthleteID() const
{
    if (inspectorKind() != AthletesInspectorKind::editor)
        return std::nullopt;
    return *m_selection.cbegin();
}

QString AthletesBrowserModel::selectionCountText() const
{
    return QString::number(m_selection.size()) + localized(QStringLiteral(" athletes selected"));
}

// ----- the controls' states ----------------------------------------------------------

AthletesStatusToggle AthletesBrowserModel::statusToggle() const
{
    AthletesStatusToggle toggle;
    // The flag is the state a click would set. Two active athletes and one inactive give false, so
    // the click makes all three active; only an all-active selection is offered to go inactive.
    toggle.inactive = allSelectedActive();
    toggle.title = markInactiveActionName(toggle.inactive);
    toggle.symbol = toggle.inactive ? QStringLiteral("person.crop.circle.badge.xmark")
                                    : QStringLiteral("person.crop.circle.badge.checkmark");
    toggle.enabled = !m_selection.isEmpty();
    return toggle;
}

AthleteRowMenuState AthletesBrowserModel::menuState(const QSet<QUuid>& ids) const
{
    const qsizetype n = ids.size();
    // The values follow the field order of AthleteRowMenuState. The first needs exactly one
    // athlete, the third at least two, the rest at least one; for a single athlete only the third
    // is false.
    return {n == 1, n >= 1, n >= 2, n >= 1, n >= 1};
}

QList<std::pair<QString, QUuid>> AthletesBrowserModel::teamChoices() const
{
    QList<std::pair<QString, QUuid>> choices;
    for (const Team& team : m_store.db().teams)
        choices.append({team.code, team.id});
    return choices;
}

QList<std::pair<QString, QString>> AthletesBrowserModel::groupChoices() const
{
    QList<std::pair<QString, QString>> choices{{localized(QStringLiteral("(none)")), QString()}};
    for (const Code& code : m_store.codes(CodeType::group))
        choices.append({code.code, code.code});
    return choices;
}

// ----- actions ----------------------------------------------------------------------

void AthletesBrowserModel::editAthletes(const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    // One ID becomes the selection so that the editor opens on it; several leave the selection as
    // it is.
    if (ids.size() == 1)
        setSelection(ids);
    setInspectorShown(true);
}

QUuid AthletesBrowserModel::addAthlete()
{
    const TeamDatabase& db = m_store.db();
    Athlete athlete;
    // Team and gender follow the filter, so that the new athlete fits these two choices; without a
    // team filter the first team is taken, and without teams none.
    if (m_filter.teamID)
        athlete.teamID = m_filter.teamID;
    else if (!db.teams.isEmpty())
        athlete.teamID = db.teams.first().id;
    athlete.gender = m_filter.gender.value_or(Gender::female);
    athlete.lastName = QStringLiteral("New");
    athlete.firstName = QStringLiteral("Athlete");
    athlete.registration.citizenship = db.preferences.defaultCountry;
    athlete.primary.city = db.preferences.defaultCity;
    athlete.primary.state = db.preferences.defaultState;
    athlete.primary.zip = db.preferences.defaultZip;
    // On a refused save the caller gets a null ID, and selection and inspector stay as they are.
    if (!edits::saveAthlete(m_store, athlete))
        return {};
    // Selecting comes after saving, since inspectorKind() finds the athlete only once it is in the
    // store.
    setSelection({athlete.id});
    setInspectorShown(true);
    return athlete.id;
}

void AthletesBrowserModel::duplicateAthletes(const QSet<QUuid>& ids)
{
    const QDateTime now = m_clock();
    QList<Athlete> copies;
    for (const Athlete& athlete : m_store.db().athletes) {
        if (!ids.contains(athlete.id))
            continue;
        Athlete copy = athlete;
        // Results refer to athletes by ID, so with a new one they stay with the original. The
        // registration ID is cleared below to keep two records from sharing it.
        copy.id = QUuid::createUuid();
        copy.firstName += QStringLiteral(" Copy");
        copy.registrationID.clear();
        copy.lastUpdated = now;
        copies.append(copy);
    }
    if (copies.isEmpty())
        return;
    const QString name = copies.size() > 1 ? QStringLiteral("Duplicate Athletes") : QStringLiteral("Duplicate Athlete");
    // The copies were collected first, because appending to the list while looping over it could
    // move its elements. They go in as one edit.
    if (!m_store.mutate(name, [&copies](TeamDatabase& db) { db.athletes.append(copies); }))
        return;
    QSet<QUuid> copied;
    for (const Athlete& copy : std::as_const(copies))
        copied.insert(copy.id);
    setSelection(copied);
    if (copies.size() == 1)
        setInspectorShown(true);
}

void AthletesBrowserModel::setInactive(const QSet<QUuid>& ids, bool inactive)
{
    if (ids.isEmpty())
        return;
    (void)m_store.mutate(markInactiveActionName(inactive),
                         [&](TeamDatabase& db) { setAthletesInactive(db, ids, inactive); });
}

void AthletesBrowserModel::setSelectionInactive(bool inactive)
{
    setInactive(m_selection, inactive);
}

void AthletesBrowserModel::toggleSelectionInactive()
{
    setInactive(m_selection, statusToggle().inactive);
}

void AthletesBrowserModel::moveToTeam(const QSet<QUuid>& ids, const QUuid& teamID)
{
    if (ids.isEmpty())
        return;
    (void)m_store.mutate(QStringLiteral("Move to Team"), [&](TeamDatabase& db) { moveAthletes(db, ids, teamID); });
}

void AthletesBrowserModel::setGroup(const QSet<QUuid>& ids, const QString& group)
{
    if (ids.isEmpty())
        return;
    (void)m_store.mutate(QStringLiteral("Set Group"), [&](TeamDatabase& db) { setAthletesGroup(db, ids, group); });
}

std::optional<AthleteDeleteQuestion> AthletesBrowserModel::deleteQuestion(const QSet<QUuid>& ids) const
{
    // The selection may still hold IDs of athletes deleted since (by an undo
    // or a merge): only the athletes that exist are counted, named and
    // deleted, so no stale ID takes results of someone else with it.
    AthleteDeleteQuestion question;
    for (const Athlete& athlete : m_store.db().athletes) {
        if (ids.contains(athlete.id))
            question.athleteIDs.insert(athlete.id);
    }
    if (question.athleteIDs.isEmpty())
        return std::nullopt;
    qint64 results = 0;
    for (const SwimResult& result : m_store.db().results) {
        // Results without an athlete ID are passed over, so the number covers only those tied to
        // one of these athletes.
        if (result.athleteID && question.athleteIDs.contains(*result.athleteID))
            ++results;
    }
    const qint64 count = question.athleteIDs.size();
    question.message = QStringLiteral("Delete ") + pluralizedCount(count, QStringLiteral("athlete")) + QLatin1Char('?');
    question.informativeText = QStringLiteral("This also deletes their ")
        + pluralizedCount(results, QStringLiteral("result"))
        + QStringLiteral(" and any entries. Consider marking them inactive instead.");
    question.actionName = StoreFace::deleteActionName(QStringLiteral("Athlete"), count);
    return question;
}

bool AthletesBrowserModel::confirmAndDelete(const QSet<QUuid>& ids)
{
    const std::optional<AthleteDeleteQuestion> question = deleteQuestion(ids);
    // The question carries the set that is deleted, so the number asked about and the athletes
    // removed agree.
    if (!question || !m_confirm(question->message, question->informativeText))
        return false;
    if (!edits::deleteAthletes(m_store, question->actionName, question->athleteIDs))
        return false;
    // All given IDs leave the selection, stale ones too. It is read after the edit, as the store's
    // change may already have altered it.
    QSet<QUuid> remaining = m_selection;
    for (const QUuid& id : ids)
        remaining.remove(id);
    setSelection(remaining);
    return true;
}

// ----- merging ----------------------------------------------------------------------

bool AthletesBrowserModel::mergeAthletes(const QSet<QUuid>& ids)
{
    QList<Athlete> athletes;
    for (const Athlete& athlete : m_store.db().athletes) {
        if (ids.contains(athlete.id))
            athletes.append(athlete);
    }
    // Checked on the found athletes: two IDs of which one is gone do not start a merge.
    if (athletes.size() < 2)
        return false;
    sortAthletesByLastFirst(athletes);
    RosterMergeRequest request{QUuid::createUuid(), {}};
    for (const Athlete& athlete : std::as_const(athletes))
        request.athleteIDs.append(athlete.id);
    // Stored before the signal, so a listener can read the request at once; it stays until
    // mergeSheetClosed().
    m_mergeRequest = request;
    Q_EMIT mergeRequested();
    return true;
}

void AthletesBrowserModel::mergeSheetClosed()
{
    m_mergeRequest.reset();
}

void AthletesBrowserModel::mergeCompleted(const QUuid& survivorID)
{
    // Drops the IDs of the records merged away and leaves the kept one for the editor.
    selectOnly(survivorID);
}

void AthletesBrowserModel::findDuplicates()
{
    m_showDuplicates = true;
    Q_EMIT duplicatesRequested();
}

void AthletesBrowserModel::duplicatesSheetClosed()
{
    m_showDuplicates = false;
}

void AthletesBrowserModel::importRoster()
{
    m_navigation.showPage(SidebarItem::importData);
}

// ----- columns ----------------------------------------------------------------------

QStringList AthletesBrowserModel::customFieldNames() const
{
    return m_store.db().preferences.customFieldNames;
}

QList<AthleteColumnChoice> AthletesBrowserModel::columnCatalog() const
{
    return athleteColumnCatalog(customFieldNames());
}

bool AthletesBrowserModel::isColumnShown(const QString& key) const
{
    if (key == kAthleteNameColumn)
        return true;
    // The display settings hide these columns whatever the Columns picker
    // holds, so the picker's choice comes back when they are turned on again.
    const Preferences& display = m_store.db().preferences;
    if ((key == QLatin1String("age") && !display.showAthleteAge)
        || (key == QLatin1String("year") && !display.showSchoolYear)
        || (key == QLatin1String("birth") && !display.showBirthDate))
        return false;
    // The default is handed along for a column the user has made no choice for. A key not in the
    // catalog, which is built from the current custom field names, counts as hidden.
    for (const AthleteColumnChoice& choice : columnCatalog()) {
        if (choice.key == key)
            return m_columns.isShown(key, choice.shownByDefault);
    }
    return false;
}

void AthletesBrowserModel::setColumnShown(const QString& key, bool shown)
{
    if (key == kAthleteNameColumn)
        return;
    m_columns.setShown(key, shown);
    saveColumns();
}

void AthletesBrowserModel::showDefaultColumns()
{
    m_columns.showDefaultColumns(columnCatalog());
    saveColumns();
}

void AthletesBrowserModel::setColumnWidth(const QString& key, double width)
{
    // Width and order go to the settings without columnsChanged(), unlike saveColumns(), so a
    // table reporting a drag is not told to rebuild its columns.
    if (m_columns.width(key) == width)
        return;
    m_columns.setWidth(key, width);
    m_defaults.setValue(columnsKey(), QString::fromUtf8(m_columns.toJson()));
}

void AthletesBrowserModel::setColumnOrder(const QStringList& keys)
{
    // Compared with the full effective order, so a table reporting the order it already shows
    // writes nothing.
    if (orderedColumnKeys() == keys)
        return;
    m_columns.setOrder(keys);
    m_defaults.setValue(columnsKey(), QString::fromUtf8(m_columns.toJson()));
}

QStringList AthletesBrowserModel::orderedColumnKeys() const
{
    QStringList keys;
    for (const AthleteColumn& column : athleteColumns(1, {}))
        keys.append(column.key);
    return m_columns.ordered(keys);
}

void AthletesBrowserModel::saveColumns()
{
    m_defaults.setValue(columnsKey(), QString::fromUtf8(m_columns.toJson()));
    Q_EMIT columnsChanged();
}

} // namespace qvl
