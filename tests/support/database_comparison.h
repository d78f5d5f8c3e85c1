#pragma once

// Two computers' databases compared record by record, every field: teams,
// athletes, meets with their events in order, swims with their meet, event
// and holder, and entries (relays with their legs among both). A computer
// makes its own holder meets and its own result events for the swims it
// receives, so those are named by what they hold rather than by their IDs:
// a holder by its day, an event by its place in its meet and what it is.

#include "model/json_coding.h"
#include "model/team_database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qvl::test {

inline QString compactJsonText(const QJsonValue& value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return value.toVariant().toString();
}

// How much of each record is compared.
enum class ComparedFields {
    // Every field but the stamps of when a record was written on this
    // computer (an athlete's `lastUpdated`, an entry's `createdAt`), an age
    // each computer works out from the birth date, and the fields that stay
    // on the computer that has them (see fieldsThatStayOnAComputer).
    all,
    // Where things sit: each swim's and entry's meet and event, and each
    // meet's events in order, an event by its number, letter, kind, gender,
    // stroke, distance, ages and relay mark.
    placement,
};

// A member of a record that the phone's records have no place for: it
// stays on the computer that has it, so a computer that never had it holds
// the record's default, and the sync pane's "Stays on This Computer" card
// names it (by these words) on the computer that holds one.
struct StaysOnAComputer {
    const char* record;
    const char* field;
    const char* cardWords;
};

inline const std::vector<StaysOnAComputer>& fieldsThatStayOnAComputer()
{
    static const char* const school = "school, registration and para details";
    static const std::vector<StaysOnAComputer> fields = {
        {"athlete", "preferredName", "preferred name"},
        {"athlete", "primary", "contact details"},
        {"athlete", "secondary", "contact details"},
        {"athlete", "athleteCell", "contact details"},
        {"athlete", "athleteEmail", "contact details"},
        {"athlete", "includeAthleteEmail", "contact details"},
        {"athlete", "medical", "medical details"},
        {"athlete", "goals", "goal times"},
        {"athlete", "team2ID", "third team"},
        {"athlete", "team3ID", "third team"},
        {"athlete", "groupCode", "notes and groups"},
        {"athlete", "subgroupCode", "notes and groups"},
        {"athlete", "wmGroupCode", "notes and groups"},
        {"athlete", "wmSubgroupCode", "notes and groups"},
        {"athlete", "notes", "notes and groups"},
        {"athlete", "trainingGroup", "notes and groups"},
        {"athlete", "customValues", "custom values"},
        {"athlete", "isForeign", school},
        {"athlete", "isDiveCertified", school},
        {"athlete", "isHidden", school},
        {"athlete", "joinedDate", school},
        {"athlete", "registration", school},
        {"athlete", "recruiting", school},
        {"athlete", "disabilityCode", school},
        {"athlete", "paraClasses", school},
        {"athlete", "dsvGenderD", school},
        {"team", "teamType", "and notes"},
        {"team", "registration", "and notes"},
        {"team", "divisionCode", "and notes"},
        {"team", "minAge", "and notes"},
        {"team", "notes", "and notes"},
        {"team", "facilityID", "and notes"},
        {"team", "defaultScoringFormat", "and notes"},
        {"team", "defaultLaneConfig", "and notes"},
        {"team", "mailTo", "and phones"},
        {"team", "address", "and phones"},
        {"team", "city", "and phones"},
        {"team", "state", "and phones"},
        {"team", "zip", "and phones"},
        {"team", "country", "and phones"},
        {"team", "dayPhone", "and phones"},
        {"team", "evePhone", "and phones"},
        {"team", "fax", "and phones"},
        {"team", "email", "and phones"},
        {"meet", "fees", "qualifying times"},
        {"meet", "sessions", "qualifying times"},
        {"meet", "address", "entry rules"},
        {"meet", "city", "entry rules"},
        {"meet", "state", "entry rules"},
        {"meet", "zip", "entry rules"},
        {"meet", "country", "entry rules"},
        {"meet", "meetTypeCode", "entry rules"},
        {"meet", "sanction", "entry rules"},
        {"meet", "isMasters", "entry rules"},
        {"meet", "altitude", "entry rules"},
        {"meet", "nonConformingFactor", "entry rules"},
        {"meet", "seedFastToSlow", "entry rules"},
        {"meet", "eligibility", "entry rules"},
        {"meet", "preEnteredAthleteIDs", "entry rules"},
        {"meet", "preEnteredSessions", "entry rules"},
        {"meet", "hostTeamCode", "entry rules"},
        {"meet", "hostLSC", "entry rules"},
        {"meet", "notes", "entry rules"},
        {"meet", "facilityID", "entry rules"},
        {"meet", "templateName", "entry rules"},
        {"event", "division", "and fee"},
        {"event", "fee", "and fee"},
        {"event", "qualifying", "qualifying times"},
        {"entry", "isAlternate", "alternate mark"},
    };
    return fields;
}

inline const StaysOnAComputer* stayingField(const std::string& record, const QString& field)
{
    for (const StaysOnAComputer& row : fieldsThatStayOnAComputer()) {
        if (record == row.record && field == QLatin1String(row.field))
            return &row;
    }
    return nullptr;
}

// Stamps of each side's own edits: when the record was last changed or made
// on that computer.
inline bool isOwnStamp(const std::string& record, const QString& field)
{
    return (record == "athlete" && field == QLatin1String("lastUpdated"))
        || (record == "entry" && field == QLatin1String("createdAt"));
}

// The record of that kind as made with no arguments, in its JSON form: what
// a computer holds of a member that stays on another.
inline const QJsonObject& blankRecord(const std::string& record)
{
    static const std::map<std::string, QJsonObject> blanks = {
        {"team", writeJson(Team()).toObject()},        {"athlete", writeJson(Athlete()).toObject()},
        {"meet", writeJson(Meet()).toObject()},        {"event", writeJson(MeetEvent()).toObject()},
        {"entry", writeJson(MeetEntry()).toObject()},  {"swim", writeJson(SwimResult()).toObject()},
    };
    static const QJsonObject none;
    const auto it = blanks.find(record);
    return it == blanks.end() ? none : it->second;
}

// What a computer that never had a member that stays on another holds of
// it once the record arrived: the record's default, but for the part of it
// the phone's record carries too (a meet's entry limits).
inline QJsonValue heldWithoutOwnValue(const std::string& record, const QString& field, const QJsonValue& sent)
{
    const QJsonValue blank = blankRecord(record).value(field);
    if (record == "meet" && field == QLatin1String("eligibility")) {
        QJsonObject rules = blank.toObject();
        for (const char* limit : {"maxCombinedEntries", "maxIndividualEntries", "maxRelayEntries"}) {
            const double value = sent.toObject().value(QLatin1String(limit)).toDouble();
            rules.insert(QLatin1String(limit), value > 0 ? value : 0.0);
        }
        return rules;
    }
    return blank;
}

// The differing members of two records of one kind, one "name: x vs y" per
// member; empty when they agree. A member that stays on a computer agrees
// when both hold the same or either holds the default.
inline QStringList recordDifferences(const std::string& record, const QJsonObject& a, const QJsonObject& b)
{
    QStringList keys = a.keys() + b.keys();
    keys.removeDuplicates();
    keys.sort();
    QStringList out;
    for (const QString& key : keys) {
        if (isOwnStamp(record, key))
            continue;
        // With a birth date the age is worked out on each side from its own
        // age-up day; the phone's record has the birth date alone.
        if (record == "athlete" && key == QLatin1String("age") && a.contains(QStringLiteral("birthDate"))
            && b.contains(QStringLiteral("birthDate")))
            continue;
        const QJsonValue x = a.value(key);
        const QJsonValue y = b.value(key);
        if (x == y)
            continue;
        if (stayingField(record, key) && (x == heldWithoutOwnValue(record, key, y) || y == heldWithoutOwnValue(record, key, x)))
            continue;
        // Never written set by this program and read as not scratched
        // wherever it is read: "not scratched" and no mark are one value.
        if (record == "entry" && key == QLatin1String("isScratched") && !x.toBool() && !y.toBool())
            continue;
        if (record == "meet" && key == QLatin1String("events") && x.isArray() && y.isArray()
            && x.toArray().size() == y.toArray().size()) {
            // The events in order, each like a record of its own.
            const QJsonArray xs = x.toArray(), ys = y.toArray();
            for (qsizetype i = 0; i < xs.size(); ++i) {
                for (const QString& line : recordDifferences("event", xs.at(i).toObject(), ys.at(i).toObject()))
                    out << QStringLiteral("events[%1].").arg(i) + line;
            }
            continue;
        }
        out << key + QStringLiteral(": ") + compactJsonText(QJsonArray{x}) + QStringLiteral(" vs ")
                + compactJsonText(QJsonArray{y});
    }
    return out;
}

// An event as any computer holding it names it: what it is.
inline QString placedEventText(const MeetEvent& event)
{
    return QStringLiteral("#%1%2 %3 %4 %5 %6 %7-%8%9")
        .arg(event.number)
        .arg(event.letter, rawValue(event.kind), rawValue(event.gender), rawValue(event.stroke))
        .arg(event.distance)
        .arg(event.lowAge)
        .arg(event.highAge)
        .arg(event.isRelay ? QStringLiteral(" relay") : QString());
}

// A bonus rule's cut standard by the set's name and the level's code, as
// each computer names the set by an ID of its own and the level by its
// place or its code.
inline QString cutStandardText(const QString& reference, const TeamDatabase& db)
{
    const qsizetype hash = reference.indexOf(QLatin1Char('#'));
    const QString setText = hash < 0 ? reference : reference.left(hash);
    const QString level = hash < 0 ? QString() : reference.mid(hash + 1);
    const auto setID = parseUuidText(setText);
    for (const TimeStandardSet& set : db.standards) {
        if (!setID || set.id != *setID)
            continue;
        bool isIndex = false;
        const qsizetype index = level.toLongLong(&isIndex);
        const QStringList codes = set.designatorLabels();
        const QString code = isIndex && index >= 0 && index < codes.size() ? codes.at(index) : level;
        return QStringLiteral("set ") + set.name + QLatin1Char('#') + code;
    }
    return QStringLiteral("no such set ") + reference;
}

// Each record of the database by a name both computers give it, with its
// fields. `holders`: the ID texts of the database's holder meets (its
// identifier map's `containerMeets`).
inline std::map<QString, std::pair<std::string, QJsonObject>>
sharedRecords(const TeamDatabase& db, const std::set<QString>& holders, ComparedFields fields = ComparedFields::all)
{
    const bool all = fields == ComparedFields::all;
    std::map<QString, std::pair<std::string, QJsonObject>> out;
    std::map<QUuid, QString> meetNames;
    std::map<QUuid, QString> eventNames;
    for (const Meet& meet : db.meets) {
        const bool holder = holders.contains(uuidText(meet.id));
        const QString name = holder ? QStringLiteral("holder meet of ") + meet.startDate.toUTC().date().toString(Qt::ISODate)
                                    : QStringLiteral("meet ") + uuidText(meet.id);
        meetNames[meet.id] = name;
        QJsonArray events;
        for (size_t i = 0; i < meet.events.size(); ++i) {
            const MeetEvent& event = meet.events[i];
            // A holder's events are made on each computer as its swims come.
            eventNames[event.id] = holder ? placedEventText(event)
                                          : QStringLiteral("event %1 ").arg(i) + placedEventText(event);
            QJsonObject e = all ? writeJson(event).toObject() : QJsonObject{{QStringLiteral("event"), placedEventText(event)}};
            e.remove(QStringLiteral("id"));
            events.append(e);
        }
        QJsonObject o = all && !holder ? writeJson(meet).toObject() : QJsonObject();
        if (holder)
            o = QJsonObject{{QStringLiteral("name"), meet.name}};
        if (o.contains(QStringLiteral("bonusRule"))) {
            QJsonObject rule = o.value(QStringLiteral("bonusRule")).toObject();
            if (meet.bonusRule && meet.bonusRule->cutStandardID)
                rule.insert(QStringLiteral("cutStandardID"), cutStandardText(*meet.bonusRule->cutStandardID, db));
            o.insert(QStringLiteral("bonusRule"), rule);
        }
        o.insert(QStringLiteral("events"), events);
        auto& [kind, record] = out[name];
        if (!kind.empty()) {
            // Two holders of one day would be one record here: both are told.
            record.insert(QStringLiteral("another holder of that day"), o);
            continue;
        }
        kind = "meet";
        record = o;
    }
    const auto placed = [&](QJsonObject o, const QUuid& meetID, const std::optional<QUuid>& eventID) {
        const auto meet = meetNames.find(meetID);
        o.insert(QStringLiteral("meetID"), meet == meetNames.end() ? QStringLiteral("no such meet ") + uuidText(meetID)
                                                                   : meet->second);
        if (eventID) {
            const auto event = eventNames.find(*eventID);
            o.insert(QStringLiteral("eventID"), event == eventNames.end() ? QStringLiteral("no such event") : event->second);
        }
        return o;
    };
    if (all) {
        for (const Team& team : db.teams)
            out[QStringLiteral("team ") + uuidText(team.id)] = {"team", writeJson(team).toObject()};
        for (const Athlete& athlete : db.athletes)
            out[QStringLiteral("athlete ") + uuidText(athlete.id)] = {"athlete", writeJson(athlete).toObject()};
    }
    for (const SwimResult& swim : db.results)
        out[QStringLiteral("swim ") + uuidText(swim.id)] = {
            "swim", placed(all ? writeJson(swim).toObject() : QJsonObject(), swim.meetID, swim.eventID)};
    for (const MeetEntry& entry : db.entries)
        out[QStringLiteral("entry ") + uuidText(entry.id)] = {
            "entry", placed(all ? writeJson(entry).toObject() : QJsonObject(), entry.meetID, entry.eventID)};
    return out;
}

// What differs between two computers' databases, one line per record (at
// most `limit` lines, then a count of the rest); empty when they agree.
inline std::vector<std::string> databaseDifferences(const TeamDatabase& a, const std::set<QString>& holdersOfA,
                                                    const TeamDatabase& b, const std::set<QString>& holdersOfB,
                                                    ComparedFields fields = ComparedFields::all, size_t limit = 12)
{
    const auto left = sharedRecords(a, holdersOfA, fields);
    const auto right = sharedRecords(b, holdersOfB, fields);
    std::vector<std::string> lines;
    size_t more = 0;
    const auto note = [&](std::string line) {
        if (lines.size() < limit)
            lines.push_back(std::move(line));
        else
            ++more;
    };
    for (const auto& [name, record] : left) {
        const auto other = right.find(name);
        if (other == right.end()) {
            note(name.toStdString() + " only on the first: " + compactJsonText(record.second).toStdString());
            continue;
        }
        const QStringList apart = recordDifferences(record.first, record.second, other->second.second);
        if (!apart.isEmpty())
            note(name.toStdString() + " differs: " + apart.join(QStringLiteral("; ")).toStdString());
    }
    for (const auto& [name, record] : right) {
        if (!left.contains(name))
            note(name.toStdString() + " only on the second: " + compactJsonText(record.second).toStdString());
    }
    if (more > 0)
        lines.push_back("and " + std::to_string(more) + " more");
    return lines;
}

inline std::string joinedLines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

} // namespace qvl::test
