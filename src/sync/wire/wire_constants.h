#pragma once

// Constants that the sync mappings and the phone-app backup writer share.

#include <QDateTime>
#include <QSet>
#include <QString>

namespace qvl {

// The birth date written for an athlete who has none: 2000-01-01 12:00 UTC.
const QDateTime& placeholderBirthDate();

// Names of meets that only hold swims belonging to no meet of the phone app.
const QSet<QString>& holderMeetNames();

// The built-in scoring presets the phone app knows by name (the dash is
// U+2013).
const QSet<QString>& scoringPresetNames();

} // namespace qvl
