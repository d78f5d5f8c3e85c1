#pragma once

// The phone app keeps strokes, genders, courses, event names, record
// categories and age groups as free texts. These pure functions are the one
// place where such texts become the database's values and back; a text they
// cannot read gives a fixed fallback, never an error.

#include "formats/sibling/hrn_records.h"
#include "model/enums.h"
#include "model/meet_event.h"

#include <QString>

#include <optional>

namespace qvl::HRNInterop {

struct EventShape {
    Stroke stroke = Stroke::free;
    qint64 distance = 0;
    bool isRelay = false;
    bool operator==(const EventShape&) const = default;
};

struct RecordCategory {
    QString key;                 // "meet", "conference", "pool", "ncaa", "team", "school", "other"
    std::optional<QString> label; // what follows the title and " — "
    bool operator==(const RecordCategory&) const = default;
};

// "div" (outside "individual"), "back", "breast", "fly", "butter", "medley",
// " im" or a leading "im"; otherwise free.
Stroke strokeCode(const QString& text);
// The first number above 24 among the words (split at single spaces) is the
// distance; none without one. Diving gives distance 0.
std::optional<EventShape> parseEventName(const QString& text);
EventShape eventShape(const HRNEvent& event);
// "Freestyle", "Backstroke", ... ; "Medley Relay" for a medley relay.
QString strokeName(const MeetEvent& event);
// Compared whole, not trimmed: female words, mixed words, else male.
Gender gender(const std::optional<QString>& text);
Course course(const std::optional<QString>& text);
// A meet's course-mode text.
QString courseCode(const std::optional<QString>& text);
// "" for an open group; "10 & Under", "15 & Over", "12", "11-12".
QString ageGroupText(qint64 low, qint64 high);
RecordCategory recordCategory(const QString& description);
QString recordSetTitle(const std::optional<QString>& categoryKey);

// The separator between a record-set title and its label: " — ".
const QString& recordCategorySeparator();

} // namespace qvl::HRNInterop
