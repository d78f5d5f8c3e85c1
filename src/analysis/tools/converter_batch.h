#pragma once

// The course converter's batch: pasted text with one time per line, each line
// naming its own event and course where it likes ("100 Free 52.34 Y",
// "200 IM, 2:05.11 L"), the rest taken from the page's fields. Each
// non-empty line becomes one converted row; the rows are written as
// tab-separated text for the clipboard.

#include "analysis/tools/coach_factor_conversion.h"
#include "model/event_key.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

struct Preferences;

struct ConverterBatchRow {
    QUuid id = QUuid::createUuid();
    // The line with spaces and tabs trimmed from both ends, commas as typed.
    QString input;
    // Never a relay.
    EventKey key;
    Course from = Course::scy;
    Course to = Course::scy;
    // Rounded to hundredths; 0 when the line has no time.
    double time = 0;
    // None when there is no time or the coach factors cannot convert it.
    std::optional<double> converted;
    // The event's distance in the target course (500 yards free to SCM: 400).
    qint64 toDistance = 0;
    // "", "No time found", "Same course", "Conversion not available" or the
    // note of a distance pair ("400M/500Y conversion applied.").
    QString note;

    bool operator==(const ConverterBatchRow&) const = default;
};

size_t qHash(const ConverterBatchRow& row, size_t seed = 0) noexcept;

// The distances a line may name.
const std::vector<qint64>& converterBatchDistances();

// The page's fields: what a line leaves out.
struct ConverterBatchDefaults {
    Stroke stroke = Stroke::free;
    qint64 distance = 100;
    Course from = Course::scy;
    Course to = Course::scy;
    // Used by the database method only.
    Gender gender = Gender::male;
    ConverterMethod method = ConverterMethod::coachFactors;
};

// One row per non-empty line, in line order. Lines end at any line break
// (LF, VT, FF, CR, NEL, U+2028, U+2029). `preferences` give the database
// method its conversion set.
std::vector<ConverterBatchRow> parseConverterBatch(const QString& text, const ConverterBatchDefaults& defaults,
                                                   const Preferences& preferences);

// "Input\tEvent\tFrom\tTime\tTo\tConverted\tNote" and one line per row, each
// ended by a newline, times always with a decimal point. Tabs and line
// breaks inside an input become spaces so its line keeps seven columns.
QString converterBatchText(const std::vector<ConverterBatchRow>& rows);

} // namespace qvl
