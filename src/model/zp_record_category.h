#pragma once

#include "model/json_coding.h"
#include "model/record_id.h"

#include <optional>
#include <vector>

namespace qvl {

// One record or time standard of a sibling-program category. The codes
// (gender, stroke, board) are that program's texts, kept as they are. The
// team merges rewrite `holderTeam`; the athlete merges rewrite `holder` in
// rows that are not relays.
struct ZPRecordRow {
    QUuid id = newRecordID();
    QString genderCode = QStringLiteral("F");
    bool isRelay = false;
    qint64 distance = 100;
    QString strokeCode = QStringLiteral("A");
    qint64 lowAge = 0;
    qint64 highAge = 109;
    double seconds = 0;
    QString holder;
    QString holderTeam;
    qint64 year = 0;
    qint64 month = 0;
    qint64 day = 0;
    std::optional<QString> teamAbbr;
    std::optional<QString> relayNames;
    std::optional<QString> divingBoard;

    // `seconds` compares by value, so 0 and -0 are equal.
    bool operator==(const ZPRecordRow&) const = default;

    static ZPRecordRow fromJson(const QJsonValue& v); // throws JsonReadError
    QJsonValue toJson() const;
};

// A category of records, or of time standards, kept by the sibling program.
// Its rows keep their order; one unreadable row fails the category.
struct ZPRecordCategory {
    QUuid id = newRecordID();
    QString name;
    QString flag;
    bool isTimeStandard = false;
    QString courseCode = QStringLiteral("SCY");
    std::vector<ZPRecordRow> rows;

    bool operator==(const ZPRecordCategory&) const = default;

    static ZPRecordCategory fromJson(const QJsonValue& v); // throws JsonReadError
    QJsonValue toJson() const;
};

} // namespace qvl
