#pragma once

#include "model/enums.h"
#include "model/record_id.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

// One record: the event and age band, the record time (for diving, the
// score in points), the holder and where and when it was set. Every key is
// required except `date`, which reads as absent when missing or null and is
// written only when set.
struct RecordRow {
    QUuid id = newRecordID();
    Gender gender = Gender::female;
    Stroke stroke = Stroke::free;
    // For a diving record the distance codes the board (see diveBoard()).
    qint64 distance = 50;
    qint64 lowAge = 0;
    qint64 highAge = 109;
    bool isRelay = false;
    double time = 0;
    QString holder;
    std::optional<QDateTime> date;
    QString lsc;
    QString team;
    LegType legType = LegType::actual;
    QString relayNames;
    QString meetName;
    // Held jointly after a tie.
    bool isTie = false;

    bool operator==(const RecordRow&) const = default;

    // The board of a diving record, decoded from `distance` (1, 3, 5, 7, 10,
    // or 9991, 9993, 9995, 9997, 9910); none for other strokes and for
    // distances that code no board.
    std::optional<qint64> diveBoard() const;
    // "3 m Diving", "10 m platform Diving", "7.5 m Diving" for a diving record
    // with a board; otherwise the event's long name ("100 Freestyle",
    // "Diving" for a diving record without a board).
    QString eventName() const;

    static RecordRow fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

// A named list of records in one course. Every key is required; one row that
// cannot be read fails the whole set.
struct RecordSet {
    QUuid id = newRecordID();
    QString name;
    Course course = Course::scy;
    QString year;
    QString description;
    // A short mark shown beside times of this set.
    QString flag = QStringLiteral("*");
    std::vector<RecordRow> rows;
    QDateTime createdAt = nowWholeSeconds();

    bool operator==(const RecordSet&) const = default;

    static RecordSet fromJson(const QJsonValue& v);
    QJsonValue toJson() const;
};

} // namespace qvl
