#pragma once

// Two computers' databases compared record by record, every field: teams,
// athletes, meets with their events in order, swims with their meet, event
// and holder, and entries (relays with their legs among both). A computer
// makes its own holder meets and its own result events for the swims it
// receives, so those are named by what they hold rather than by their IDs:
// a holder by its day, an event by all of its fields but the ID.

#include "model/json_coding.h"
#include "model/team_database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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
    // computer (an athlete's `lastUpdated`, an entry's `createdAt`).
    all,
    // Where things sit: each swim's and entry's meet and event, and each
    // meet's events in order, an event by its number, letter, kind, gender,
    // stroke, distance, ages and relay mark.
    placement,
};

// An event as any computer holding it writes it: everything but its ID.
inline QString sharedEventText(const MeetEvent& event, ComparedFields fields = ComparedFields::all)
{
    if (fields == ComparedFields::placement) {
        return QStringLiteral("#%1%2 %3 %4 %5 %6 %7-%8%9")
            .arg(event.number)
            .arg(event.letter, rawValue(event.kind), rawValue(event.gender), rawValue(event.stroke))
            .arg(event.distance)
            .arg(event.lowAge)
            .arg(event.highAge)
            .arg(event.isRelay ? QStringLiteral(" relay") : QString());
    }
    QJsonObject o = writeJson(event).toObject();
    o.remove(QStringLiteral("id"));
    return compactJsonText(o);
}

// Each record of the database by a name both computers give it, with its
// fields as text. `holders`: the ID texts of the database's holder meets
// (its identifier map's `containerMeets`).
inline std::map<QString, QString> sharedRecordTexts(const TeamDatabase& db, const std::set<QString>& holders,
                                                    ComparedFields fields = ComparedFields::all)
{
    const bool all = fields == ComparedFields::all;
    const auto only = [all](QJsonObject o, std::initializer_list<const char*> own) {
        if (all) {
            for (const char* name : own)
                o.remove(QString::fromLatin1(name));
            return o;
        }
        return QJsonObject();
    };
    std::map<QString, QString> out;
    std::map<QUuid, QString> meetNames;
    std::map<QUuid, QString> eventTexts;
    for (const Meet& meet : db.meets) {
        const bool holder = holders.contains(uuidText(meet.id));
        const QString name = holder ? QStringLiteral("holder meet of ") + meet.startDate.toUTC().date().toString(Qt::ISODate)
                                    : QStringLiteral("meet ") + uuidText(meet.id);
        meetNames[meet.id] = name;
        QJsonArray events;
        for (const MeetEvent& event : meet.events) {
            eventTexts[event.id] = sharedEventText(event, fields);
            events.append(sharedEventText(event, fields));
        }
        QJsonObject o = only(writeJson(meet).toObject(), {});
        if (holder)
            o = QJsonObject{{QStringLiteral("name"), meet.name}};
        o.insert(QStringLiteral("events"), events);
        QString& text = out[name];
        // Two holders of one day would be one record here: both are told.
        text += compactJsonText(o);
    }
    const auto placed = [&](QJsonObject o, const QUuid& meetID, const std::optional<QUuid>& eventID) {
        const auto meet = meetNames.find(meetID);
        o.insert(QStringLiteral("meetID"), meet == meetNames.end() ? QStringLiteral("no such meet ") + uuidText(meetID)
                                                                   : meet->second);
        if (eventID) {
            const auto event = eventTexts.find(*eventID);
            o.insert(QStringLiteral("eventID"), event == eventTexts.end() ? QStringLiteral("no such event") : event->second);
        }
        return compactJsonText(o);
    };
    if (all) {
        for (const Team& team : db.teams)
            out[QStringLiteral("team ") + uuidText(team.id)] = compactJsonText(writeJson(team));
        for (const Athlete& athlete : db.athletes)
            out[QStringLiteral("athlete ") + uuidText(athlete.id)] =
                compactJsonText(only(writeJson(athlete).toObject(), {"lastUpdated"}));
    }
    for (const SwimResult& swim : db.results)
        out[QStringLiteral("swim ") + uuidText(swim.id)] = placed(only(writeJson(swim).toObject(), {}), swim.meetID, swim.eventID);
    for (const MeetEntry& entry : db.entries)
        out[QStringLiteral("entry ") + uuidText(entry.id)] =
            placed(only(writeJson(entry).toObject(), {"createdAt"}), entry.meetID, std::optional<QUuid>(entry.eventID));
    return out;
}

// What differs between two computers' databases, one line per record (at
// most `limit` lines, then a count of the rest); empty when they agree.
inline std::vector<std::string> databaseDifferences(const TeamDatabase& a, const std::set<QString>& holdersOfA,
                                                    const TeamDatabase& b, const std::set<QString>& holdersOfB,
                                                    ComparedFields fields = ComparedFields::all, size_t limit = 12)
{
    const auto left = sharedRecordTexts(a, holdersOfA, fields);
    const auto right = sharedRecordTexts(b, holdersOfB, fields);
    std::vector<std::string> lines;
    size_t more = 0;
    const auto note = [&](std::string line) {
        if (lines.size() < limit)
            lines.push_back(std::move(line));
        else
            ++more;
    };
    for (const auto& [name, text] : left) {
        const auto other = right.find(name);
        if (other == right.end())
            note(name.toStdString() + " only on the first: " + text.toStdString());
        else if (other->second != text)
            note(name.toStdString() + " differs:\n  first:  " + text.toStdString() + "\n  second: "
                 + other->second.toStdString());
    }
    for (const auto& [name, text] : right) {
        if (!left.contains(name))
            note(name.toStdString() + " only on the second: " + text.toStdString());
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
