/*
 * Serves the facilities page, the editor of one facility and the sheet that copies a facility into
 * a meet. The editor and the sheet hold a facility's id and look the record up in the store at
 * each read, so a record deleted meanwhile shows up as missing rather than stale. Changes go
 * through the store's edits, and selection or messages follow only when the edit reports success.
 * The page raises a flag to ask for the apply sheet; the sheet then checks again that both meet
 * and facility exist before it writes.
 */
#include "views/training/facilities/facilities_models.h"

#include "model/dates.h"
#include "model/database_index.h"
#include "model/localization.h"
#include "model/pluralized_count.h"
#include "model/team_database.h"
#include "model/text_fields.h"
#include "store/store_face.h"
#include "store/edits/store_edits.h"
#include "store/edits/facility_edits.h"
#include "store/edits/record_edit.h"
#include "ui/course_picker_option.h"
#include "ui/data_window.h"
#include "views/training/pool/pool_setup_models.h"

#include <QCollator>

#include <algorithm>

namespace qvl {

namespace facilities_models {
namespace {

const QString separator = QStringLiteral(" · ");

// An emptied field is stored as no value, which `applyFacility` then skips. The text is not
// trimmed, so a single blank counts as a value.
std::optional<QString> optionalText(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// 0 and negative numbers mean no value; 1 is the smallest number kept.
std::optional<qint64> optionalNumber(qint64 value)
{
    if (value < 1)
        return std::nullopt;
    return value;
}

} // namespace
} // namespace facilities_models

// ----- the page ----------------------------------------------------------------------------

FacilitiesPageModel::FacilitiesPageModel(StoreFace& store, QObject* parent)
    : ListPageModel(store, QStringLiteral(" facilities selected"), parent)
{
}

void FacilitiesPageModel::setShowApply(bool show)
{
    // Only a real change is announced. The flag has to go back to false before another
    // `applyToMeet` can emit the signal again.
    if (show == m_showApply)
        return;
    m_showApply = show;
    Q_EMIT showApplyChanged(show);
}

QList<Facility> FacilitiesPageModel::filteredFacilities() const
{
    // Both sides are lowercased, so the search ignores case. A query of blanks alone becomes empty
    // and shows every facility.
    const QString query = trimmedAsciiSpacesAndTabs(search().toLower());
    QList<Facility> shown;
    for (const Facility& facility : m_store.db().facilities) {
        if (query.isEmpty() || facility.name.toLower().contains(query) || facility.location.toLower().contains(query)
            || facility.city.value_or(QString()).toLower().contains(query))
            shown.append(facility);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names equal but for case, such as "North" and "north", compare as equal, and the stable sort
    // keeps them in database order.
    std::stable_sort(shown.begin(), shown.end(), [&](const Facility& a, const Facility& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return shown;
}

QString FacilitiesPageModel::rowTitle(const Facility& facility)
{
    return facility.name.isEmpty() ? localized(QStringLiteral("Unnamed facility")) : facility.name;
}

QString FacilitiesPageModel::rowDetail(const Facility& facility)
{
    // Gathers all parts first, blank ones included, and drops the blanks before joining so that no
    // separator stands alone. A location "North" without a city, with 6 lanes and `Course::scy`,
    // reads "North · 6 lanes · SCY" in English.
    QStringList parts{facility.location, facility.city.value_or(QString())};
    if (facility.lanes)
        parts.append(QString::number(*facility.lanes) + localized(QStringLiteral(" lanes")));
    if (facility.course) {
        switch (*facility.course) {
        case Course::scy: parts.append(QStringLiteral("SCY")); break;
        case Course::scm: parts.append(QStringLiteral("SCM")); break;
        case Course::lcm: parts.append(QStringLiteral("LCM")); break;
        }
    }
    // A null string equals an empty one in Qt, so this removes both kinds.
    parts.removeAll(QString());
    return parts.join(facilities_models::separator);
}

QString FacilitiesPageModel::emptyTitle()
{
    return localized(QStringLiteral("Facilities"));
}

QString FacilitiesPageModel::emptyMessage()
{
    return localized(QStringLiteral("Pools and venues you swim at: address, lanes, course and altitude. Apply one to "
                                    "a meet to fill its location, or link it as the practice pool."));
}

bool FacilitiesPageModel::hasMeets() const
{
    return !m_store.db().meets.isEmpty();
}

bool FacilitiesPageModel::canApplyToMeet(const QSet<QUuid>& ids) const
{
    // One facility fills one meet, so a selection of several is refused. Whether the id is still
    // stored is checked later, by the sheet's `canApply`.
    return ids.size() == 1 && hasMeets();
}

// Ids without a stored record are skipped, and the result is in database order whatever the set's
// order.
QList<Facility> FacilitiesPageModel::found(const QSet<QUuid>& ids) const
{
    QList<Facility> result;
    for (const Facility& facility : m_store.db().facilities) {
        if (ids.contains(facility.id))
            result.append(facility);
    }
    return result;
}

std::optional<QUuid> FacilitiesPageModel::firstStored(const QSet<QUuid>& ids) const
{
    return firstIn(m_store.db().facilities, ids);
}

void FacilitiesPageModel::add()
{
    Facility facility;
    facility.name = QStringLiteral("New facility");
    facility.lanes = 6;
    facility.course = Course::scy;
    if (!edits::saveFacility(m_store, facility))
        return;
    // Selected only after the save succeeded, so the selection does not name a record that was not
    // stored.
    selectAfterEdit({facility.id});
}

void FacilitiesPageModel::duplicate(const QSet<QUuid>& ids)
{
    QList<Facility> copies = found(ids);
    if (copies.isEmpty())
        return;
    QSet<QUuid> copyIDs;
    // The loop changes the copies in place. Each needs a new id, or it would collide with its
    // original; meets, teams and the practice pool link by id and so stay with the original.
    for (Facility& copy : copies) {
        copy.id = QUuid::createUuid();
        copy.name += QStringLiteral(" Copy");
        copyIDs.insert(copy.id);
    }
    const QString name =
        copies.size() == 1 ? QStringLiteral("Duplicate Facility") : QStringLiteral("Duplicate Facilities");
    if (!addFacilities(m_store, name, copies))
        return;
    selectAfterEdit(copyIDs);
}

QString FacilitiesPageModel::deleteQuestion(qsizetype count)
{
    return count == 1 ? localized(QStringLiteral("Delete facility?")) : localized(QStringLiteral("Delete facilities?"));
}

// Three facilities without linked meets give "3 facilities will be removed."; a single one is
// named in quotes instead of counted.
QString FacilitiesPageModel::deleteDetail(const QList<Facility>& doomed, qint64 linkedMeets)
{
    QString text = doomed.size() == 1 ? QStringLiteral("\"") + doomed.first().name + QStringLiteral("\"")
                                      : QString::number(doomed.size()) + QStringLiteral(" facilities");
    text += QStringLiteral(" will be removed");
    if (linkedMeets > 0)
        text += QStringLiteral("; ") + pluralizedCount(linkedMeets, QStringLiteral("meet"))
                + QStringLiteral(" keep their location text but lose the link.");
    else
        text += QStringLiteral(".");
    return text;
}

void FacilitiesPageModel::remove(const QSet<QUuid>& ids)
{
    // Looked up first: ids that are all gone ask no question and make no edit.
    const QList<Facility> doomed = found(ids);
    if (doomed.isEmpty())
        return;
    // Counted before the question, because its text tells how many meets lose their link.
    qint64 linked = 0;
    for (const Meet& meet : m_store.db().meets) {
        if (meet.facilityID && ids.contains(*meet.facilityID))
            ++linked;
    }
    // A refusal here, like a failed delete below, leaves the selection as it was.
    if (!confirm(deleteQuestion(doomed.size()), deleteDetail(doomed, linked)))
        return;
    if (!edits::deleteFacilities(m_store, ids))
        return;
    deselectAfterEdit(ids);
}

void FacilitiesPageModel::applyToMeet(const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    // Runs before the flag is raised, so a listener to `showApplyChanged` finds this step already
    // done.
    edit(ids);
    setShowApply(true);
}

// ----- the editor --------------------------------------------------------------------------

Facility FacilityEditorModel::facility() const
{
    // A missing record yields a default `Facility`, so callers can read fields without a null
    // check; `exists` tells the two cases apart.
    const Facility* facility = recordWithID(m_store.db().facilities, m_facilityID);
    return facility ? *facility : Facility{};
}

bool FacilityEditorModel::exists() const
{
    return recordWithID(m_store.db().facilities, m_facilityID) != nullptr;
}

// The common path of all the setters below. They pass lambdas that capture their arguments by
// reference, so `change` must have run by the time this returns. The lookup takes `auto&` and so
// accepts a const or a mutable database.
bool FacilityEditorModel::update(const std::function<void(Facility&)>& change)
{
    return editStoredRecord(
        m_store, localized(QStringLiteral("Edit Facility")), m_facilityID,
        [&](auto& db) { return recordWithID(db.facilities, m_facilityID); }, change);
}

bool FacilityEditorModel::setName(const QString& text)
{
    // A facility is picked by its name in the meet, pool and practice
    // lists; a blank one could not be told apart there.
    if (text.trimmed().isEmpty())
        return false;
    // The check ignores outer blanks, but the name is stored as typed, blanks included.
    return update([&](Facility& f) { f.name = text; });
}

bool FacilityEditorModel::setLocation(const QString& text)
{
    // Location and notes are plain strings: an empty text is stored as such, with no separate "no
    // value".
    return update([&](Facility& f) { f.location = text; });
}

bool FacilityEditorModel::setNotes(const QString& text)
{
    return update([&](Facility& f) { f.notes = text; });
}

bool FacilityEditorModel::setAddress(const QString& text)
{
    return update([&](Facility& f) { f.address = facilities_models::optionalText(text); });
}

bool FacilityEditorModel::setCity(const QString& text)
{
    return update([&](Facility& f) { f.city = facilities_models::optionalText(text); });
}

bool FacilityEditorModel::setState(const QString& text)
{
    return update([&](Facility& f) { f.state = facilities_models::optionalText(text); });
}

bool FacilityEditorModel::setZip(const QString& text)
{
    return update([&](Facility& f) { f.zip = facilities_models::optionalText(text); });
}

bool FacilityEditorModel::setLanes(qint64 lanes)
{
    // Too many lanes are refused without an edit, while 0 or less passes on and clears the value:
    // 8 stores 8, 0 stores none.
    if (lanes > maxFacilityLanes)
        return false;
    return update([&](Facility& f) { f.lanes = facilities_models::optionalNumber(lanes); });
}

bool FacilityEditorModel::setAltitude(qint64 altitude)
{
    // There is no upper limit here. 0 or less is stored as no altitude, and applying the facility
    // then leaves the meet's altitude alone.
    return update([&](Facility& f) { f.altitude = facilities_models::optionalNumber(altitude); });
}

bool FacilityEditorModel::setCourse(const std::optional<Course>& course)
{
    return update([&](Facility& f) { f.course = course; });
}

QList<std::pair<QString, std::optional<Course>>> FacilityEditorModel::courseOptions()
{
    // The dash row carries no course, which `setCourse` stores as such to clear the field.
    QList<std::pair<QString, std::optional<Course>>> options{{QStringLiteral("—"), std::nullopt}};
    for (const Course course : {Course::scy, Course::scm, Course::lcm}) {
        const CoursePickerOption option = coursePickerOption(course);
        options.append({option.label, option.course});
    }
    return options;
}

// The pointers refer to meets inside the store's database, so use them before the next edit and do
// not keep them.
std::vector<const Meet*> FacilityEditorModel::linkedMeets() const
{
    std::vector<const Meet*> meets;
    for (const Meet& meet : m_store.db().meets) {
        if (meet.facilityID == m_facilityID)
            meets.push_back(&meet);
    }
    sortMeetPointersNewestFirst(meets);
    return meets;
}

QList<Team> FacilityEditorModel::homePoolTeams() const
{
    QList<Team> teams;
    for (const Team& team : m_store.db().teams) {
        if (team.facilityID == m_facilityID)
            teams.append(team);
    }
    return teams;
}

bool FacilityEditorModel::isPracticePool() const
{
    const std::optional<FacilitySetup>& setup = m_store.db().facilitySetup;
    // Without a stored setup no facility is the practice pool.
    return setup && setup->facilityID == m_facilityID;
}

QString FacilityEditorModel::teamLine(const Team& team)
{
    return localized(QStringLiteral("Home pool of ")) + (team.name.isEmpty() ? team.code : team.name);
}

QString FacilityEditorModel::meetLine(const Meet& meet)
{
    return screenDateText(meet.startDate) + QStringLiteral("  ") + meet.name;
}

QString FacilityEditorModel::practicePoolLine()
{
    return localized(QStringLiteral("Practice pool (Practice Setup)"));
}

QString FacilityEditorModel::usedBySubtitle() const
{
    // Any one of three references, practice pool, home pool or meet, leaves the subtitle empty.
    // The meets are only tested for a match, which spares building and sorting `linkedMeets`.
    if (isPracticePool() || !homePoolTeams().isEmpty()
        || std::any_of(m_store.db().meets.cbegin(), m_store.db().meets.cend(),
                       [this](const Meet& meet) { return meet.facilityID == m_facilityID; }))
        return {};
    return localized(QStringLiteral("Nothing references this facility yet."));
}

bool FacilityEditorModel::canApplyToMeet() const
{
    return exists() && !m_store.db().meets.isEmpty();
}

bool FacilityEditorModel::unlink(const QUuid& meetID)
{
    return m_store.mutate(QStringLiteral("Unlink Facility"), [&](TeamDatabase& db) {
        for (Meet& meet : db.meets) {
            if (meet.id == meetID) {
                // Clears the link alone; the location, lanes and other values copied into the meet
                // stay.
                meet.facilityID.reset();
                return;
            }
        }
    });
}

bool FacilityEditorModel::useAsPracticePool()
{
    // A facility that is gone would leave the pool linked to nothing.
    if (!exists())
        return false;
    // A copy taken before the edit, so the lambda does not read a record of the database it is
    // changing.
    const Facility shown = facility();
    return m_store.mutate(QStringLiteral("Set Practice Pool"), [&](TeamDatabase& db) {
        // Starts from the current setup and writes the whole of it back, so the link is added to
        // what is already there.
        FacilitySetup setup = currentFacilitySetup(db);
        linkFacilityAsPool(setup, shown);
        db.facilitySetup = setup;
    });
}

// ----- the apply sheet ---------------------------------------------------------------------

Facility ApplyFacilityModel::facility() const
{
    for (const Facility& facility : m_store.db().facilities) {
        if (facility.id == m_facilityID)
            return facility;
    }
    return Facility{};
}

bool ApplyFacilityModel::facilityExists() const
{
    // Asked separately because `facility` returns a default record when the id is gone, which
    // looks like a blank facility.
    const QList<Facility>& all = m_store.db().facilities;
    return std::any_of(all.cbegin(), all.cend(), [&](const Facility& f) { return f.id == m_facilityID; });
}

QString ApplyFacilityModel::title() const
{
    return localized(QStringLiteral("Apply ")) + QStringLiteral("\"") + facility().name + QStringLiteral("\"")
           + localized(QStringLiteral(" to a Meet"));
}

std::vector<const Meet*> ApplyFacilityModel::meetsOffered() const
{
    // Pointers into the store's database again, valid until the next edit.
    return meetPointersNewestFirst(m_store.db().meets);
}

QString ApplyFacilityModel::meetOptionTitle(const Meet& meet)
{
    return FacilityEditorModel::meetLine(meet);
}

// A chosen meet that has been deleted counts as no choice. The result is a copy, so it stays
// usable after the database changes.
std::optional<Meet> ApplyFacilityModel::chosenMeet() const
{
    if (!meetID)
        return std::nullopt;
    if (const Meet* meet = m_store.index().meet(meetID))
        return *meet;
    return std::nullopt;
}

QString ApplyFacilityModel::nowLine() const
{
    const std::optional<Meet> meet = chosenMeet();
    if (!meet)
        return {};
    // A meet without a location but with the city "Springfield" and 6 lanes reads "Now: no
    // location, Springfield · 6 lanes" in English.
    QString line = localized(QStringLiteral("Now: "))
                   + (meet->location.isEmpty() ? localized(QStringLiteral("no location")) : meet->location);
    if (!meet->city.isEmpty())
        line += QStringLiteral(", ") + meet->city;
    return line + facilities_models::separator + QString::number(meet->lanes) + localized(QStringLiteral(" lanes"));
}

QString ApplyFacilityModel::explanation()
{
    return localized(QStringLiteral("Copies the facility into the meet's location, address, city, state, ZIP, lanes "
                                    "and altitude, and links the meet to this facility. Blank facility fields leave "
                                    "the meet's value alone."));
}

bool ApplyFacilityModel::canApply() const
{
    return chosenMeet().has_value() && facilityExists();
}

void ApplyFacilityModel::applyFacility(Meet& meet, const Facility& facility)
{
    // The name wins over the facility's own location: "North Pool" at "Main Street" sets the
    // meet's location to "North Pool". The meet keeps its text only when both are empty.
    const QString location = facility.name.isEmpty() ? facility.location : facility.name;
    if (!location.isEmpty())
        meet.location = location;
    const auto copyText = [](QString& target, const std::optional<QString>& value) {
        // Guards against a value that is present but empty as well as one that is absent; either
        // would otherwise wipe the meet's text.
        if (value && !value->isEmpty())
            target = *value;
    };
    copyText(meet.address, facility.address);
    copyText(meet.city, facility.city);
    copyText(meet.state, facility.state);
    copyText(meet.zip, facility.zip);
    // Stored lanes are not assumed to have passed `setLanes`: below 1 they are skipped, above
    // `maxFacilityLanes` they are cut to it.
    if (facility.lanes && *facility.lanes >= 1)
        meet.lanes = std::min(*facility.lanes, maxFacilityLanes);
    if (facility.altitude)
        meet.altitude = *facility.altitude;
    // Set even when every other field was blank, so the meet is linked in any case.
    meet.facilityID = facility.id;
}

bool ApplyFacilityModel::apply()
{
    // A meet or facility that has gone meanwhile would give an empty edit
    // reported as done, or a meet linked to nothing.
    if (!canApply())
        return false;
    // Facility and meet id are fixed before the edit begins. Reading `*meetID` is valid because
    // `canApply` has just found a chosen meet.
    const Facility shown = facility();
    const QUuid target = *meetID;
    const bool done = m_store.mutate(QStringLiteral("Apply Facility to Meet"), [&](TeamDatabase& db) {
        for (Meet& meet : db.meets) {
            if (meet.id == target) {
                applyFacility(meet, shown);
                // Leaves the lambda only, once the single target is changed; the outer method goes
                // on with the result of `mutate`.
                return;
            }
        }
    });
    if (!done)
        return false;
    // Posted after the edit succeeded, so the user is not told of a change that was not made.
    m_store.postMessage(QStringLiteral("Facility applied"), QStringLiteral("The meet now uses ") + shown.name
                                                                 + QStringLiteral("."));
    return true;
}

} // namespace qvl
