/*
 * Keeps the pairs of local and remote IDs, answers lookups in both directions, and stores the
 * whole map as JSON. An ID goes through idKey to become table text, and a lookup that finds no
 * usable link gives the ID back unchanged. link and the two unlink methods change both directions
 * of a SyncIDTable together, so use them rather than editing one of its maps. toJSON and fromJSON
 * work through the small helpers in sync_ids, where a badly shaped member falls back to its empty
 * default.
 */
#include "sync/state/sync_ids.h"

#include "model/json_coding.h"

#include <QCryptographicHash>

namespace qvl {

namespace sync_ids {
namespace {

QString idKey(const QUuid& id)
{
    return wireUuidText(id);
}

std::optional<QUuid> lookup(const std::map<QString, QString>& table, const QUuid& id)
{
    // Most tables are empty (every ID the same on both sides): no text to
    // make for the lookup.
    if (table.empty())
        return std::nullopt;
    const auto it = table.find(idKey(id));
    if (it == table.end())
        return std::nullopt;
    return wireUuid(it->second);
}

WireJSON textMap(const std::map<QString, QString>& map)
{
    // In order already (code-point order equals the map's own for every
    // identifier text): each member goes at the end, not through a search
    // of all before it, which a map of a million links would feel.
    WireJSON::Object object;
    for (const auto& [key, value] : map)
        object.emplace_hint(object.end(), key, WireJSON(value));
    return WireJSON(std::move(object));
}

WireJSON textSet(const std::set<QString>& set)
{
    WireJSON::Array array;
    for (const QString& text : set) // a std::set is already in order
        array.emplace_back(text);
    return WireJSON(std::move(array));
}

WireJSON tableJSON(const SyncIDTable& table)
{
    WireJSON::Object object;
    object.emplace(QStringLiteral("toLocal"), textMap(table.toLocal));
    object.emplace(QStringLiteral("toRemote"), textMap(table.toRemote));
    return WireJSON(std::move(object));
}

// A member of the wrong shape (anywhere inside it) is read as its empty
// default; the other members are read on their own.
std::map<QString, QString> readTextMap(const WireJSON* value)
{
    std::map<QString, QString> map;
    if (!value || !value->ifObject())
        return map;
    // One member that is not a text empties the whole map: {"A": "X", "B": 5} gives no pairs at
    // all, not just A's.
    for (const auto& [key, member] : *value->ifObject()) {
        const QString* text = member.ifString();
        if (!text)
            return {};
        map.emplace_hint(map.end(), key, *text);
    }
    return map;
}

QStringList readTextList(const WireJSON* value)
{
    QStringList list;
    if (!value || !value->ifArray())
        return list;
    for (const WireJSON& element : *value->ifArray()) {
        const QString* text = element.ifString();
        if (!text)
            return {};
        list.append(*text);
    }
    return list;
}

std::set<QString> readTextSet(const WireJSON* value)
{
    const QStringList list = readTextList(value);
    return {list.begin(), list.end()};
}

// The two directions are read apart, so a bad toRemote leaves toLocal as stored.
SyncIDTable readTable(const WireJSON* value)
{
    SyncIDTable table;
    if (!value || !value->ifObject())
        return table;
    table.toLocal = readTextMap(value->valueForKey(u"toLocal"));
    table.toRemote = readTextMap(value->valueForKey(u"toRemote"));
    return table;
}

SyncStandardLink readLink(const WireJSON& value)
{
    SyncStandardLink link;
    if (!value.ifObject())
        return link;
    if (const WireJSON* setID = value.valueForKey(u"setID"); setID && setID->ifString())
        link.setID = *setID->ifString();
    link.courses = readTextList(value.valueForKey(u"courses"));
    link.entries = readTextMap(value.valueForKey(u"entries"));
    return link;
}

} // namespace
} // namespace sync_ids

QUuid stableSyncUUID(const QStringList& parts)
{
    // Prefix, separator and order of the parts all go into the hash, so changing one of them gives
    // new IDs that no longer match the phone's. The parts "a" and "b" are hashed as QVL-sync|a|b.
    const QString text = QStringLiteral("QVL-sync|") + parts.join(QLatin1Char('|'));
    QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).left(16);
    // The high four bits become the version and the low four stay from the hash: 0xA7 turns into
    // 0x57.
    digest[6] = char((uchar(digest[6]) & 0x0F) | 0x50);
    // The top two bits become binary 10, the variant: 0xC4 turns into 0x84.
    digest[8] = char((uchar(digest[8]) & 0x3F) | 0x80);
    return QUuid::fromRfc4122(digest);
}

QUuid SyncIDTable::localID(const QUuid& remote) const
{
    return sync_ids::lookup(toLocal, remote).value_or(remote);
}

QUuid SyncIDTable::remoteID(const QUuid& local) const
{
    return sync_ids::lookup(toRemote, local).value_or(local);
}

// With A-X and B-Y stored as remote-local pairs, link(A, Y) removes A-X, then B-Y, and stores A-Y.
// B and X are then unlinked, so each stands for itself again. Without both removals a stale entry
// would still answer for X or B.
void SyncIDTable::link(const QUuid& remote, const QUuid& local)
{
    const QString r = sync_ids::idKey(remote);
    const QString l = sync_ids::idKey(local);
    if (const auto it = toLocal.find(r); it != toLocal.end()) {
        // The partner's entry goes first, as its key is read through the iterator that the next
        // line invalidates.
        toRemote.erase(it->second);
        toLocal.erase(it);
    }
    if (const auto it = toRemote.find(l); it != toRemote.end()) {
        toLocal.erase(it->second);
        toRemote.erase(it);
    }
    // Equal IDs are left without an entry, which keeps the rule that an absent ID maps to itself.
    if (r != l) {
        toLocal[r] = l;
        toRemote[l] = r;
    }
}

void SyncIDTable::unlinkRemote(const QUuid& remote)
{
    const auto it = toLocal.find(sync_ids::idKey(remote));
    if (it == toLocal.end())
        return;
    toRemote.erase(it->second);
    toLocal.erase(it);
}

void SyncIDTable::unlinkLocal(const QUuid& local)
{
    const auto it = toRemote.find(sync_ids::idKey(local));
    if (it == toRemote.end())
        return;
    toLocal.erase(it->second);
    toRemote.erase(it);
}

// The set ID is kept as text and standardSetKey compares it with idKey's text, so the two
// spellings must agree.
SyncStandardLink::SyncStandardLink(const QUuid& set, const QList<Course>& linkedCourses) : setID(uuidText(set))
{
    for (const Course course : linkedCourses)
        courses.append(courseCode(course));
}

QString courseCode(Course course)
{
    switch (course) {
    case Course::scy:
        return QStringLiteral("Y");
    case Course::scm:
        return QStringLiteral("S");
    case Course::lcm:
        return QStringLiteral("L");
    }
    return {};
}

// A new course needs a branch here as well as in courseCode, or its code is dropped on the way
// back. Repeated codes give repeated courses.
QList<Course> coursesFromCodes(const QStringList& codes)
{
    QList<Course> courses;
    for (const QString& code : codes) {
        if (code == u"Y")
            courses.append(Course::scy);
        else if (code == u"S")
            courses.append(Course::scm);
        else if (code == u"L")
            courses.append(Course::lcm);
    }
    return courses;
}

// Asks for the key alone, so it is true even where the stored value is no UUID and localID would
// fall back to the given ID.
bool idTableHasEntry(const QUuid& id, const std::map<QString, QString>& table)
{
    return !table.empty() && table.contains(sync_ids::idKey(id));
}

// A search by value through the map, since resultEvents has no reverse table. Of several matching
// keys, the first in text order that is a UUID wins.
std::optional<QUuid> SyncIDMap::resultEventID(const QUuid& mappedTo) const
{
    const QString wanted = sync_ids::idKey(mappedTo);
    for (const auto& [key, value] : resultEvents) {
        if (value != wanted)
            continue;
        if (const auto id = parseUuidText(key))
            return id;
    }
    return std::nullopt;
}

// A local set can have one link per course, so the set ID alone could pick the wrong record; both
// must match. The first such key in order wins.
std::optional<QString> SyncIDMap::standardSetKey(const QUuid& localSet, Course course) const
{
    const QString set = sync_ids::idKey(localSet);
    const QString code = courseCode(course);
    for (const auto& [key, link] : standardSets) {
        if (link.setID == set && link.courses.contains(code))
            return key;
    }
    return std::nullopt;
}

QByteArray SyncIDMap::toJSON() const
{
    WireJSON::Object links;
    for (const auto& [key, link] : standardSets) {
        WireJSON::Object object;
        object.emplace(QStringLiteral("courses"), WireJSON::stringArray(link.courses));
        object.emplace(QStringLiteral("entries"), sync_ids::textMap(link.entries));
        object.emplace(QStringLiteral("setID"), WireJSON(link.setID));
        links.emplace(key, WireJSON(std::move(object)));
    }
    WireJSON::Object object;
    // Each name has to be the one fromJSON asks for: a mismatch is no error there, just an empty
    // member. The order of the calls does not matter, as names are written sorted.
    object.emplace(QStringLiteral("teams"), sync_ids::tableJSON(teams));
    object.emplace(QStringLiteral("athletes"), sync_ids::tableJSON(athletes));
    object.emplace(QStringLiteral("meets"), sync_ids::tableJSON(meets));
    object.emplace(QStringLiteral("facilities"), sync_ids::tableJSON(facilities));
    object.emplace(QStringLiteral("events"), sync_ids::tableJSON(events));
    object.emplace(QStringLiteral("entries"), sync_ids::tableJSON(entries));
    object.emplace(QStringLiteral("records"), sync_ids::tableJSON(records));
    object.emplace(QStringLiteral("resultEvents"), sync_ids::textMap(resultEvents));
    object.emplace(QStringLiteral("standardSets"), WireJSON(std::move(links)));
    object.emplace(QStringLiteral("containerMeets"), sync_ids::textSet(containerMeets));
    object.emplace(QStringLiteral("cloudMeets"), sync_ids::textSet(cloudMeets));
    object.emplace(QStringLiteral("swims"), sync_ids::tableJSON(swims));
    object.emplace(QStringLiteral("unverified"), sync_ids::textSet(unverified));
    object.emplace(QStringLiteral("athletesKeptForRecords"), sync_ids::textMap(athletesKeptForRecords));
    return WireJSON(std::move(object)).write();
}

std::optional<SyncIDMap> SyncIDMap::fromJSON(QByteArrayView json)
{
    const auto root = WireJSON::tryRead(json, WireJSON::maxValuesPerStateFile);
    if (!root || !root->ifObject())
        return std::nullopt;
    SyncIDMap map;
    map.teams = sync_ids::readTable(root->valueForKey(u"teams"));
    map.athletes = sync_ids::readTable(root->valueForKey(u"athletes"));
    map.meets = sync_ids::readTable(root->valueForKey(u"meets"));
    map.facilities = sync_ids::readTable(root->valueForKey(u"facilities"));
    map.events = sync_ids::readTable(root->valueForKey(u"events"));
    map.entries = sync_ids::readTable(root->valueForKey(u"entries"));
    map.records = sync_ids::readTable(root->valueForKey(u"records"));
    map.resultEvents = sync_ids::readTextMap(root->valueForKey(u"resultEvents"));
    if (const WireJSON* links = root->valueForKey(u"standardSets"); links && links->ifObject()) {
        for (const auto& [key, link] : *links->ifObject()) {
            // One link that is not an object drops all links, those already read too. A wrong
            // member inside a link costs just that member.
            if (!link.ifObject()) {
                map.standardSets.clear();
                break;
            }
            map.standardSets.emplace(key, sync_ids::readLink(link));
        }
    }
    map.containerMeets = sync_ids::readTextSet(root->valueForKey(u"containerMeets"));
    map.cloudMeets = sync_ids::readTextSet(root->valueForKey(u"cloudMeets"));
    map.swims = sync_ids::readTable(root->valueForKey(u"swims"));
    map.unverified = sync_ids::readTextSet(root->valueForKey(u"unverified"));
    map.athletesKeptForRecords = sync_ids::readTextMap(root->valueForKey(u"athletesKeptForRecords"));
    return map;
}

} // namespace qvl
