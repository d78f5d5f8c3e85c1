#pragma once

// Converting a swim time from the course it was swum in to another, by the
// database's conversion set (standard, age group, NCAA or NFHS).

#include "model/enums.h"

#include <QStringList>

#include <vector>

namespace qvl {

struct Preferences;

struct ConvertedTime {
    double time = 0;
    // False when nothing was converted (no time, same course, diving).
    bool converted = false;
};

// `distance` may be given in either course's numbering (400 or 500, 800 or
// 1000, 1500 or 1650). `gender` picks the women's or men's factors of the
// NCAA and NFHS tables (mixed uses the men's).
ConvertedTime convertSwimTime(double time, Course from, Course to, Stroke stroke, qint64 distance, bool isRelay,
                              Gender gender, const Preferences& preferences);

// The rows of the factor reference table: set, gender letter, "I"/"R",
// event, first factor, second factor.
std::vector<QStringList> conversionFactorRows();

struct ConversionEvent {
    Stroke stroke;
    qint64 distance;
    bool isRelay;
};

// Individual events before relays, then by stroke and distance.
bool eventSortsBefore(const ConversionEvent& a, const ConversionEvent& b);

} // namespace qvl
