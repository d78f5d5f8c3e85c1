#pragma once

// The officials (Kampfrichter) a club provides at one meet, kept in the
// user's settings on this computer rather than in the database: one JSON
// array per pair of meet and team, under "dsvOfficials.<MEET>.<TEAM>".

#include <QString>
#include <QUuid>

#include <vector>

namespace qvl {
class UserDefaults;
}

namespace qvl::DSVEntriesExport {

struct OfficialInfo {
    QUuid id = QUuid::createUuid();
    QString name;                   // "Nachname, Vorname"
    QString group = QStringLiteral("WKR");
    QString gender;                 // "", "W", "M" or "D"
    std::vector<qint64> sessions;   // session numbers, in the order held

    bool operator==(const OfficialInfo&) const = default;
};

// "dsvOfficials." and both ids as 36 upper-case characters: 86 characters.
QString officialsKey(const QUuid& meetID, const QUuid& teamID);

// The compact JSON array of the records, members in the order id, name,
// group, gender, sessions.
QByteArray officialsJSON(const std::vector<OfficialInfo>& officials);
// The records of such an array; none (an empty list) when any element lacks a
// member, has one of the wrong type or the data is no JSON array.
std::vector<OfficialInfo> officialsFromJSON(const QByteArray& data);

// The stored list; empty when there is none or it cannot be read (the stored
// value is then left as it is).
std::vector<OfficialInfo> loadOfficials(const QUuid& meetID, const QUuid& teamID, const UserDefaults& defaults);
// Stores the records whose name is not blank (spaces and tabs; a line break
// is not blank), unchanged; removes the key when none is left.
void saveOfficials(const std::vector<OfficialInfo>& officials, const QUuid& meetID, const QUuid& teamID,
                   UserDefaults& defaults);

} // namespace qvl::DSVEntriesExport
