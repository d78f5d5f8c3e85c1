/*
 * Parses the bytes of a meet file, as results or as a meet program, and prints what the parser
 * made of them as labelled lines. Both dumps parse first and write to `out` only when that worked;
 * a failure adds one message to `err` and returns 1. Totals come before the line for each result
 * or event, and both dumps share the helpers that end a line and print a date.
 */
#include "tools/lenex_commands.h"

#include "formats/lenex/lenex_meet.h"
#include "io/import/meet_events_file.h"
#include "model/dates.h"
#include "model/enums.h"
#include "model/swim_time.h"

#include <QString>
#include <QStringList>

#include <algorithm>

namespace qvl::tools {

namespace {

QByteArray line(const QString& text)
{
    return text.toUtf8() + '\n';
}

// Takes the day in the value's own time zone, with no conversion, and prints "none" for a missing
// date.
QString day(const std::optional<QDateTime>& date)
{
    return date ? date->date().toString(Qt::ISODate) : QStringLiteral("none");
}

} // namespace

int lenexDump(const QByteArray& bytes, QByteArray& out, QByteArray& err)
{
    const std::optional<LenexMeet> meet = LenexMeet::read(bytes);
    if (!meet) {
        err += "The file didn't parse as .lxf/.lef.\n";
        return 1;
    }
    // Each call scans all results again. The counts overlap: a disqualified relay adds one to
    // relays and one to dq, so they needn't add up to the number of results.
    const auto count = [&](auto predicate) {
        return qint64(std::count_if(meet->results.cbegin(), meet->results.cend(), predicate));
    };
    qint64 splits = 0;
    for (const LenexResult& r : meet->results)
        splits += qint64(r.splits.size());
    out += line(QStringLiteral("meet: ") + meet->name);
    out += line(QStringLiteral("city: ") + meet->city);
    out += line(QStringLiteral("course: ") + rawValue(meet->course));
    out += line(QStringLiteral("dates: ") + day(meet->startDate) + QStringLiteral(" - ") + day(meet->endDate));
    out += line(QStringLiteral("results: %1").arg(meet->results.size()));
    out += line(QStringLiteral("relays: %1").arg(count([](const LenexResult& r) { return r.isRelay; })));
    out += line(QStringLiteral("dq: %1").arg(count([](const LenexResult& r) { return r.status == ResultStatus::dq; })));
    out += line(QStringLiteral("ns: %1").arg(count([](const LenexResult& r) { return r.status == ResultStatus::ns; })));
    out += line(
        QStringLiteral("scratch: %1").arg(count([](const LenexResult& r) { return r.status == ResultStatus::scratch; })));
    out += line(QStringLiteral("splits: %1").arg(splits));
    out += line(QStringLiteral("events: %1").arg(meet->events.size()));
    for (const LenexResult& r : meet->results) {
        // A relay is named by its team name and letter, since the line has room for one name and
        // not for its swimmers.
        const QString who = r.isRelay
            ? r.relayName + QStringLiteral(" (") + lenexRelayLetter(r.relayName, r.relayNumber) + u')'
            : r.lastName + QStringLiteral(", ") + r.firstName;
        // The markers are filled in order: event number and distance take %1 and %2, the call with
        // six strings takes %3 to %8, and the place takes %9. A new field must go in at the same
        // position in both the text and the arguments.
        out += line(QStringLiteral("#%1 %2 %3 %4 | %5 | %6 | %7 %8 place %9")
                        .arg(r.eventNumber)
                        .arg(r.distance)
                        .arg(rawValue(r.stroke), rawValue(r.round), who, r.teamCode, formatSwimTime(r.time),
                             resultStatusCode(r.status))
                        .arg(r.place));
    }
    return 0;
}

int meetEventsDump(const QByteArray& bytes, const QString& fileName, QByteArray& out, QByteArray& err)
{
    QString laterKind;
    const std::optional<MeetEventsFile> file = MeetEventsFile::load(bytes, fileName, &laterKind);
    if (!file) {
        // A failed load that left a name in laterKind is reported as a kind not read yet; with
        // laterKind empty, the message is that there is no meet program.
        err += laterKind.isEmpty() ? QByteArray("no meet program\n") : laterKind.toUtf8() + " is not read yet\n";
        return 1;
    }
    out += line(QStringLiteral("source: ") + file->source);
    out += line(QStringLiteral("meet: ") + file->name);
    out += line(QStringLiteral("location: ") + file->location);
    out += line(QStringLiteral("course: ") + file->courseMode);
    out += line(QStringLiteral("dates: ") + day(file->startDate) + QStringLiteral(" - ") + day(file->endDate));
    out += line(QStringLiteral("age-up: ") + day(file->ageUpDate));
    out += line(QStringLiteral("summary: ") + file->summary());
    out += line(QStringLiteral("events: %1").arg(file->events.size()));
    for (const MeetEvent& e : file->events) {
        // For an event that isn't diving, %7 becomes an empty string, so two spaces stand before
        // "session".
        out += line(QStringLiteral("#%1 %2 %3 %4-%5 %6 %7 session %8")
                        .arg(e.number)
                        .arg(rawValue(e.gender))
                        .arg(eventDisplayName(e.stroke, e.distance, e.isRelay))
                        .arg(e.lowAge)
                        .arg(e.highAge)
                        .arg(e.rounds)
                        .arg(e.isDiving() ? divingBoardLabel(e.diveBoard) : QString())
                        .arg(e.session));
    }
    out += line(QStringLiteral("notes: %1").arg(file->notes.size()));
    for (const QString& note : file->notes)
        out += line(note);
    return 0;
}

} // namespace qvl::tools
