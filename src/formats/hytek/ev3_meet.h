#pragma once

// The parsed form of one EV3 or HYV event file: the meet line and its events,
// in either of the two layouts (told apart by the first line's content).

#include "formats/hytek/hytek_tally.h"
#include "model/meet.h"
#include "model/meet_event.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace qvl {

struct EV3Meet {
    QString name;
    QString facility;
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    std::optional<QDateTime> ageUpDate;
    QString courseMode = QStringLiteral("Y");
    qint64 maxIndividual = 0;
    qint64 maxRelay = 0;
    qint64 maxCombined = 0;
    std::vector<MeetEvent> events;         // in file order
    std::vector<Session> sessions;         // by ascending number

    // Reads the decoded text of a file; none when it holds no line with
    // anything but whitespace. Event lines that cannot be read are skipped
    // (counted in `tally` under "event" when given; the first line under
    // "meet").
    static std::optional<EV3Meet> parse(const QString& text, HytekTally* tally = nullptr);
};

} // namespace qvl
