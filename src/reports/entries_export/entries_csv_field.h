#pragma once

// The catalogue of what an entries spreadsheet column can hold, and the
// column record that templates are made of. Stored templates keep a field by
// its raw value, so the raw values never change.

#include "model/json_coding.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>

namespace qvl {

enum class EntriesCSVField {
    eventNumber, eventName, eventFullName, eventGender, eventAgeGroup, distance, legDistance, relayCount, stroke,
    round, course, session,
    lastName, firstName, middleName, fullName, nameKana, athleteGender, birthDate, birthYear, age, classYear,
    registrationID, usaSwimmingID,
    teamName, teamCode, nation,
    entryTime, entryTimeSeconds, noTimeFlag, bonus, exhibition, heat, lane, notes,
    relayLetter, relayNumber, relayTeamName, legLastName, legFirstName, legFullName, legGender, legBirthDate,
    legBirthYear, legRegistrationID,
    fixedText, blank,
};

enum class EntriesCSVFieldGroup { event, athlete, team, entry, relay, other };

inline constexpr int entriesCSVFieldCount = 47;

// Every field in catalogue order (the order of the editor's picker).
const std::array<EntriesCSVField, entriesCSVFieldCount>& allEntriesCSVFields();
const std::array<EntriesCSVFieldGroup, 6>& allEntriesCSVFieldGroups();

QString rawValue(EntriesCSVField field);
// The field whose raw value is exactly `raw` (case matters); none otherwise.
std::optional<EntriesCSVField> entriesCSVFieldFromRaw(const QString& raw);
// The editor's name of the field; a lookup key of the interface texts.
QString label(EntriesCSVField field);
// The header a new column of the field starts with.
QString defaultHeader(EntriesCSVField field);
EntriesCSVFieldGroup group(EntriesCSVField field);

QString rawValue(EntriesCSVFieldGroup group);
QString title(EntriesCSVFieldGroup group);

// The relay-swimmer fields, which speak of the swimmer of the column's leg.
bool isLegField(EntriesCSVField field);

struct EntriesCSVColumn {
    QUuid id = QUuid::createUuid();
    EntriesCSVField field = EntriesCSVField::blank;
    QString header;
    // The relay swimmer (1 to 4) of a relay-swimmer field.
    qint64 leg = 1;
    // The cell of a fixed-text column.
    QString text;

    bool operator==(const EntriesCSVColumn&) const = default;

    // All five keys, always.
    QJsonObject toJson() const;
    // Lenient: each key is read on its own and a missing, null or mistyped
    // one keeps its default (a fresh id, `blank`, "", 1, ""). None only when
    // the value is not an object.
    static std::optional<EntriesCSVColumn> fromJson(const QJsonValue& value);
};

size_t qHash(const EntriesCSVColumn& column, size_t seed = 0) noexcept;

} // namespace qvl
