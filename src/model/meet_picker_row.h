#pragma once

#include "model/meet.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace qvl {

// One choice of a meet picker: the text shown and the meet it stands for
// (none for a picker's "no meet" choice).
struct MeetPickerRow {
    QString text;
    std::optional<QUuid> id;
    bool operator==(const MeetPickerRow&) const = default;
};

// The meet's name, " (", its start date as "M/d/yyyy" whatever the locale,
// and ")": two meets of one name differ by their dates.
MeetPickerRow meetPickerRow(const Meet& meet);

} // namespace qvl
