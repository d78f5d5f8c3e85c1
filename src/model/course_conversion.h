#pragma once

// Converting a swim time from the course it was swum in to another, by the
// database's conversion set (standard, age group, NCAA or NFHS).

#include "model/enums.h"

#include <QStringList>

#include <map>
#include <optional>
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

// The yard-metre factors of the individual freestyle events whose distance
// differs between yards and metres, under both distances of a pair: 400 and
// 500, 800 and 1000 give 0.875; 1500 and 1650 give 0.997. Every other event
// uses 1.11. Built once; read-only.
const std::map<qint64, double>& freeDistanceFactors();

// The NCAA factor from a long course metre time to a short course yard time
// of an event, for women when `gender` is female and for men otherwise. A
// distance-bound freestyle event is found under either of its distances
// (400 or 500, 800 or 1000, 1500 or 1650). None for an event the table does
// not hold.
std::optional<double> ncaaLongCourseToYardsFactor(Stroke stroke, qint64 distance, bool isRelay, Gender gender);

// The set's name where the user picks or is told which set converts times
// ("Standard (Hy-Tek compatible)").
QString conversionSetName(ConversionSet set);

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
