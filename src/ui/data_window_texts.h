#pragma once

// The texts of the data window's views: the Showing menu's label, the
// settings card's summary line, its season explanation and month names.

#include "ui/data_window.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qvl {

// "Showing: " and the window's label, through the interface's translation.
QString dataWindowShowingText(const QString& label);

// "Now showing: <label> · 12 meets" for all time, else
// "Now showing: <label> · 5 of 12 meets" (the word stays "meets" for every
// count). Not translated.
QString dataWindowSummaryLine(const DataWindow& window, const QString& label,
                              const std::optional<DateInterval>& interval, const SharedList<Meet>& meets,
                              const QDateTime& now);

// What "This season" means: the default rule, or the team's own season
// dates when there are some.
QString dataWindowSeasonExplanation(const std::optional<DateInterval>& teamSeason);

// Where the window shows and what it never limits.
QString dataWindowCardExplanation();

// "January" … "December".
const QStringList& monthNames();

} // namespace qvl
