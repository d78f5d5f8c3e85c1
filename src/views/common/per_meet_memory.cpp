/*
 * Keeps the team or event last used for a meet as text dictionaries in the user defaults. Reads go
 * through `lookUp`, which gives none when the key, the meet's entry or a readable UUID is lacking.
 * Writes read the whole dictionary, change one meet's entry and put the dictionary back, so the
 * entries of other meets survive.
 */
#include "views/common/per_meet_memory.h"

#include "model/meet_event.h"
#include "platform/user_defaults.h"

#include <QVariantMap>

namespace qvl {

namespace {

// The dictionary under `key`; none when absent or not a dictionary of texts.
std::optional<QVariantMap> readTextDictionary(const QString& key, const UserDefaults& defaults)
{
    const QVariant value = defaults.value(key);
    if (!value.isValid() || value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    QVariantMap map = value.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value().typeId() != QMetaType::QString)
            return std::nullopt;
    }
    return map;
}

std::optional<QUuid> uuidFromText(const QString& text)
{
    const QUuid id = QUuid::fromString(text);
    // `fromString` gives the null UUID for text it cannot parse, so a stored null UUID reads as
    // none as well.
    if (id.isNull())
        return std::nullopt;
    return id;
}

std::optional<QUuid> lookUp(const QString& key, const QUuid& meetID, const UserDefaults& defaults)
{
    const auto map = readTextDictionary(key, defaults);
    if (!map)
        return std::nullopt;
    const auto found = map->constFind(memoryUUIDText(meetID));
    if (found == map->cend())
        return std::nullopt;
    return uuidFromText(found->toString());
}

QString eventKey(const QString& prefix)
{
    return prefix + QStringLiteral(".eventByMeet");
}

} // namespace

QString memoryUUIDText(const QUuid& id)
{
    // `toString` gives lower case, and the dictionary's keys are case-sensitive. Storing and
    // looking up both have to use this function, or an entry would not be found again.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> rememberedTeamID(const QUuid& meetID, UserDefaults& defaults)
{
    return lookUp(QString::fromLatin1(kTeamByMeetKey), meetID, defaults);
}

void rememberTeam(const std::optional<QUuid>& teamID, const QUuid& meetID, UserDefaults& defaults)
{
    const QString key = QString::fromLatin1(kTeamByMeetKey);
    QVariantMap map = readTextDictionary(key, defaults).value_or(QVariantMap{});
    if (teamID)
        map.insert(memoryUUIDText(meetID), memoryUUIDText(*teamID));
    else
        map.remove(memoryUUIDText(meetID));
    defaults.setValue(key, map);
}

std::optional<QUuid> rememberedEventID(const QString& keyPrefix, const QUuid& meetID, UserDefaults& defaults)
{
    return lookUp(eventKey(keyPrefix), meetID, defaults);
}

void rememberEventID(const std::optional<QUuid>& eventID, const QString& keyPrefix, const QUuid& meetID,
                     UserDefaults& defaults)
{
    const QString key = eventKey(keyPrefix);
    QVariantMap map = readTextDictionary(key, defaults).value_or(QVariantMap{});
    const QString meetText = memoryUUIDText(meetID);
    const auto stored = map.constFind(meetText);
    // Compared as UUIDs and not as text, so an ID stored in lower case counts as unchanged and is
    // not written again.
    const std::optional<QUuid> current = stored == map.cend() ? std::nullopt : uuidFromText(stored->toString());
    if (current == eventID)
        return;
    if (eventID)
        map.insert(meetText, memoryUUIDText(*eventID));
    else
        map.remove(meetText);
    defaults.setValue(key, map);
}

// Drops a remembered event that is no longer in the list, such as a deleted one; an empty list
// gives none.
std::optional<QUuid> listedEventID(const std::optional<QUuid>& eventID, const std::vector<MeetEvent>& events)
{
    if (!eventID)
        return std::nullopt;
    for (const MeetEvent& event : events) {
        if (event.id == *eventID)
            return eventID;
    }
    return std::nullopt;
}

} // namespace qvl
