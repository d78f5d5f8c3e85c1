#pragma once

#include "model/json_coding.h"
#include "model/record_id.h"

#include <QString>
#include <QUuid>

#include <vector>

namespace qvl {

// One dive on a diving result's score sheet: the dive's code as entered, its
// degree of difficulty, the judges' awards in the order entered and two
// flags. Every key is required when read; all six are always written.
struct DiveScore {
    QUuid id = newRecordID();
    QString code;
    double dd = 0;
    std::vector<double> awards;
    bool isVoluntary = false;
    bool isFailed = false;

    bool operator==(const DiveScore&) const = default;

    // The dive's points: the extreme awards dropped by panel size (none for up
    // to three judges, one each way for four to six, two each way for seven or
    // more), panels of four and six brought to the scale of three awards, times
    // `dd`, rounded to hundredths with halves away from zero. A failed dive, an
    // empty panel and a zero `dd` give 0; so does a dive whose awards or `dd`
    // are not finite numbers, or whose points would not be finite. Never
    // changes the record (its awards keep their order).
    double points() const;

    static DiveScore fromJson(const JsonSource& v);
    QJsonValue toJson() const;
};

} // namespace qvl
