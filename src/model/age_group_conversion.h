#pragma once

#include "model/json_coding.h"

namespace qvl {

// The factors of the age-group course-conversion set, held by the
// preferences. `AgeGroupConversion{}` holds the values new preferences start
// with. All eleven keys are required on reading; what a failure means for
// the preferences is the preferences' reader's business.
struct AgeGroupConversion {
    double yardsToSCM = 1.11;
    // true: short-course and long-course metres convert with the turn values;
    // false: with straightFactor.
    bool useTurnValues = true;
    double turnFree = 0.8; // seconds per turn
    double turnBack = 0.6;
    double turnBreast = 1.0;
    double turnFly = 0.7;
    double turnIM = 0.8;
    double straightFactor = 0.02;
    double ld500to400 = 0.875;
    double ld1000to800 = 0.875;
    double ld1650to1500 = 0.997;

    bool operator==(const AgeGroupConversion&) const = default;

    static AgeGroupConversion fromJson(const QJsonValue& v); // throws JsonReadError
    // Throws JsonWriteError when a factor is not a finite number.
    QJsonValue toJson() const;
};

} // namespace qvl
