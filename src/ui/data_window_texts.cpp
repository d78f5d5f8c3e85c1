/*
 * Builds the wording of the data window's views purely from the values handed in; it reads no
 * store and no clock. The label and the interval arrive separately, so a caller must take both
 * from the same window and moment, or the summary would name one span and count another.
 */
#include "ui/data_window_texts.h"

#include "model/localization.h"
#include "model/pluralized_count.h"

namespace qvl {

QString dataWindowShowingText(const QString& label)
{
    // The marker is filled in after translation, so a translation can place the label where its
    // language needs it.
    return localized(QStringLiteral("Showing: %1")).arg(label);
}

QString dataWindowSummaryLine(const DataWindow& window, const QString& label,
                              const std::optional<DateInterval>& interval, const SharedList<Meet>& meets,
                              const QDateTime& now)
{
    QString line = QStringLiteral("Now showing: ") + label + QStringLiteral(" · ");
    // All time counts the whole list and never looks at the interval.
    if (window.kind == DataWindowKind::all)
        return line + pluralizedCount(meets.size(), QStringLiteral("meet"));
    // The plural is formed from the total and not from the number shown, as in "1 of 12 meets".
    const qsizetype shown = meetsInDataWindowCount(meets, interval, now);
    return line + QString::number(shown) + QStringLiteral(" of ") + pluralizedCount(meets.size(), QStringLiteral("meet"));
}

QString dataWindowSeasonExplanation(const std::optional<DateInterval>& teamSeason)
{
    if (!teamSeason) {
        return localized(QStringLiteral(
            "\"This season\" runs from the most recent season start to the day before the next one. Set the "
            "team's own season dates under Roster ▸ Teams to use those instead."));
    }
    // Both dates go in through one arg call, which fills the markers in a single pass, so text
    // from the first date is never taken for a marker.
    return localized(QStringLiteral("Your team's season dates (%1 – %2) are used for \"This season\" instead."))
        .arg(screenDateText(teamSeason->start), screenDateText(teamSeason->end));
}

QString dataWindowCardExplanation()
{
    return localized(QStringLiteral(
        "Shown as \"Showing: …\" on Meets, Results, Top Times, the athlete's Results tab, Practice Calendar, "
        "Attendance and Home, with a menu to change it there. Meet pickers list the meets in the window, with "
        "\"Show earlier meets\" for the rest. Reports start with the window as their date range."));
}

const QStringList& monthNames()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid. The
    // list counts from 0: month 9, September, is at index 8.
    static const QStringList names{
        QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
        QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
        QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
        QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December"),
    };
    return names;
}

} // namespace qvl
