#pragma once

// The program of one meet (its name, place, dates, sessions, events and entry
// limits) read from a file another program wrote, for the meet-events
// import. Hy-Tek EV3 and HYV files, plain or zipped, are read; DSV lists and
// LENEX documents are recognised but not read yet, so that the user is told
// so instead of being told the file holds no events.

#include "model/meet.h"
#include "model/meet_event.h"
#include "platform/error.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

struct MeetEventsFile {
    QString source; // "Hy-Tek EV3/HYV"
    QString name;
    QString location;
    QString city;
    QString courseMode;
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    std::optional<QDateTime> ageUpDate;
    std::vector<Session> sessions;
    std::vector<MeetEvent> events; // in program order
    qint64 maxIndividual = 0;      // per-athlete limits; 0 = none given
    qint64 maxRelay = 0;
    qint64 maxCombined = 0;
    QStringList notes; // what reading left out or changed

    bool operator==(const MeetEventsFile&) const = default;

    // Reads the bytes of a file named `fileName` (only its extension is
    // used); none when they hold no program. Never throws. When the bytes
    // hold a DSV list or a LENEX document (plain or zipped), the result is
    // none and `laterKind`, when given, is set to "DSV" or "LENEX".
    static std::optional<MeetEventsFile> load(const QByteArray& bytes, const QString& fileName,
                                              QString* laterKind = nullptr);
    // The EV3 path: none for an empty text or one without events.
    static std::optional<MeetEventsFile> fromEV3(const QString& text);
    // Whether the first 4096 bytes name a LENEX root element (any case).
    static bool looksLikeLenex(const QByteArray& bytes);

    qint64 individualEventCount() const; // neither relay nor diving
    qint64 relayEventCount() const;
    qint64 divingEventCount() const;
    // "2 sessions · 14 swim events · 1 relay · 0 diving".
    QString summary() const;
};

// Stable, by number ascending.
void sortSessionsByNumber(std::vector<Session>& sessions);

// Reads the file at `path` for a meet-events import. Throws `Error` with the
// user's message when the file cannot be read, holds a DSV list that does
// not read, is of a kind not read yet, or holds no meet events.
MeetEventsFile readMeetEventsFile(const QString& path);

} // namespace qvl
