#pragma once

// The program of one meet (its name, place, dates, sessions, events and entry
// limits) read from a file another program wrote, for the meet-events
// import. Hy-Tek EV3 and HYV files and LENEX documents, plain or zipped, are
// read, and DSV lists through their LENEX form.

#include "io/dsv_import_run.h"
#include "io/import/lenex_dsv_bridge.h"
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
    QString source; // "Hy-Tek EV3/HYV", "Lenex", "Zephane (Lenex)"
    QString name;
    QString location;
    QString city;
    QString country; // the file's three-letter code; empty: none given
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
    // The list itself when the program came from a DSV list (its entries can
    // be imported with the events).
    std::optional<dsv::Document> dsv;

    bool operator==(const MeetEventsFile&) const = default;

    // Reads the bytes of a file named `fileName` (only its extension is
    // used); none when they hold no program. Throws an Error only for an
    // archive whose program would inflate to more than a LENEX document may
    // (maxLenexDocumentBytes). A DSV list the
    // bridge converts is read as LENEX; one it does not gives none with
    // `laterKind`, when given, set to "DSV".
    static std::optional<MeetEventsFile> load(const QByteArray& bytes, const QString& fileName,
                                              QString* laterKind = nullptr,
                                              const DsvLenexBridge& dsv = dsvImportBridge());
    // The EV3 path: none for an empty text or one without events.
    static std::optional<MeetEventsFile> fromEV3(const QString& text);
    // Whether the first 4096 bytes name a LENEX root element (any case).
    static bool looksLikeLenex(const QByteArray& bytes);
    // The LENEX bytes a file holds: a converted DSV list, the file itself
    // when it passes the sniff, or the first archive member that does
    // (whatever its name); none otherwise.
    static std::optional<QByteArray> lenexData(const QByteArray& bytes,
                                               const DsvLenexBridge& dsv = dsvImportBridge());
    // A LENEX program without results: an EVENT or ZPHDIVINGEVENT element
    // with attributes and no RESULT element with attributes (names in any
    // case, followed by a blank, tab or line break).
    static bool isEventsOnlyLenex(const QByteArray& bytes, const DsvLenexBridge& dsv = dsvImportBridge());
    // The file's LENEX text names the sibling meet program's diving events
    // ("<ZPHDIVINGEVENT", any case).
    static bool containsDivingEvents(const QByteArray& bytes, const DsvLenexBridge& dsv = dsvImportBridge());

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
