/*
 * Turns the state of a report filter set into the short choices a panel offers, and turns a pick
 * back into that state. The splits choice joins two stored values, a switch shared by the whole
 * filter set and a style kept per report, so its reader and its writer must agree on both. The
 * remaining functions build or order lists and compute a start date from their arguments alone.
 * Lists come back as new values, while presets are sorted in place.
 */
#include "reports/settings/report_filter_choices.h"

#include "model/custom_age_group.h"
#include "model/dates.h"
#include "model/json_coding.h"
#include "model/localization.h"
#include "model/team_database.h"

#include <QCollator>
#include <QTimeZone>

#include <algorithm>

namespace qvl {

const std::vector<ReportSplitsChoice>& allReportSplitsChoices()
{
    // A choice missing from this list could still be written by `rawValue` but never read back,
    // because the lookup by text searches only here.
    static const std::vector<ReportSplitsChoice> all{ReportSplitsChoice::off, ReportSplitsChoice::cumulative,
                                                     ReportSplitsChoice::subtractive, ReportSplitsChoice::both};
    return all;
}

QString rawValue(ReportSplitsChoice choice)
{
    switch (choice) {
    case ReportSplitsChoice::off:
        return QStringLiteral("off");
    case ReportSplitsChoice::cumulative:
        return QStringLiteral("cumulative");
    case ReportSplitsChoice::subtractive:
        return QStringLiteral("subtractive");
    case ReportSplitsChoice::both:
        return QStringLiteral("both");
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return QStringLiteral("off");
}

std::optional<ReportSplitsChoice> reportSplitsChoice(const QString& raw)
{
    // Compares against the text `rawValue` writes, so reading and writing share one spelling.
    for (ReportSplitsChoice choice : allReportSplitsChoices())
        if (rawValue(choice) == raw)
            return choice;
    return std::nullopt;
}

QString displayName(ReportSplitsChoice choice)
{
    switch (choice) {
    case ReportSplitsChoice::off:
        return QStringLiteral("Off");
    case ReportSplitsChoice::cumulative:
        return QStringLiteral("Cumulative");
    case ReportSplitsChoice::subtractive:
        return QStringLiteral("Subtractive");
    case ReportSplitsChoice::both:
        return QStringLiteral("Both");
    }
    return QStringLiteral("Off");
}

ReportSplitsChoice reportSplitsChoice(const ReportFilterSet& filters, const QString& reportID)
{
    // The switch wins over the style: a report with a recorded style of both still shows off while
    // splits are off.
    if (!filters.includeSplits)
        return ReportSplitsChoice::off;
    switch (filters.splitStyle(reportID)) {
    case ReportSplitStyle::cumulative:
        return ReportSplitsChoice::cumulative;
    case ReportSplitStyle::subtractive:
        return ReportSplitsChoice::subtractive;
    case ReportSplitStyle::both:
        return ReportSplitsChoice::both;
    }
    return ReportSplitsChoice::cumulative;
}

void applyReportSplitsChoice(ReportFilterSet& filters, const QString& reportID, ReportSplitsChoice choice)
{
    switch (choice) {
    case ReportSplitsChoice::off:
        // The recorded style stays in place, so turning splits on again elsewhere brings this
        // report back to it.
        filters.includeSplits = false;
        return;
    case ReportSplitsChoice::cumulative:
        filters.splitStyles[reportID] = ReportSplitStyle::cumulative;
        break;
    case ReportSplitsChoice::subtractive:
        filters.splitStyles[reportID] = ReportSplitStyle::subtractive;
        break;
    case ReportSplitsChoice::both:
        filters.splitStyles[reportID] = ReportSplitStyle::both;
        break;
    }
    filters.includeSplits = true;
}

QString ReportAgePreset::id() const
{
    return QString::number(low) + QLatin1Char('-') + QString::number(high);
}

QList<CustomAgeGroup> sortedCustomAgeGroups(QList<CustomAgeGroup> groups)
{
    std::stable_sort(groups.begin(), groups.end(),
                     [](const CustomAgeGroup& a, const CustomAgeGroup& b) { return a.lowAge < b.lowAge; });
    return groups;
}

std::vector<ReportAgePreset> reportAgePresets(const TeamDatabase& database)
{
    std::vector<ReportAgePreset> presets;
    const auto add = [&presets](qint64 low, qint64 high) {
        // A band without a minimum and with maximum 8 arrives as 0 to 8 and is kept; 0 to 109 is
        // dropped.
        if (low <= 0 && high >= 99)
            return; // that is every age, which "All ages" already offers
        const ReportAgePreset preset{low, high};
        const bool listed = std::any_of(presets.begin(), presets.end(),
                                        [&](const ReportAgePreset& p) { return p.id() == preset.id(); });
        if (!listed)
            presets.push_back(preset);
    };
    // Bands go in first, so a custom group with the same range as a band is the one left out. Only
    // the custom groups are sorted, not the joined list.
    for (const AgeRange& band : database.preferences.ageGroupSystem().bands)
        add(band.min.value_or(0), band.max.value_or(109));
    for (const CustomAgeGroup& group : sortedCustomAgeGroups(database.customAgeGroups))
        add(group.lowAge, group.highAge);
    return presets;
}

void sortReportPresets(QList<ReportFilterPreset>& presets)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(presets.begin(), presets.end(), [&collator](const ReportFilterPreset& a, const ReportFilterPreset& b) {
        return collator.compare(a.name, b.name) < 0;
    });
}

std::vector<QUuid> reportTeamIDsToggled(const std::vector<QUuid>& teamIDs, const QUuid& teamID, bool on)
{
    // The toggled team is left out first in both cases and appended once when on, so turning on a
    // team already chosen adds no second copy. Repeated ids are reduced to one.
    std::vector<QUuid> ids;
    for (const QUuid& id : teamIDs)
        if (id != teamID && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    if (on)
        ids.push_back(teamID);
    std::stable_sort(ids.begin(), ids.end(), [](const QUuid& a, const QUuid& b) { return uuidText(a) < uuidText(b); });
    return ids;
}

std::vector<qint64> reportSessionChoices(const std::vector<qint64>& sessions)
{
    std::vector<qint64> kept;
    std::copy_if(sessions.begin(), sessions.end(), std::back_inserter(kept), [](qint64 s) { return s >= 1; });
    return kept;
}

QDateTime reportDateShortcutStart(const QDateTime& now, ReportDateShortcutUnit unit, qint64 amount)
{
    // Moves the calendar date and then asks for that day's start in the same time zone, instead of
    // subtracting hours, so a daylight-saving change within the span does not shift the result. In
    // a year without a leap day, 15 March 14:30 with -30 days gives the start of 13 February.
    const QDateTime start = sharedGregorianCalendar().startOfDay(now);
    const QDate day = start.date();
    // QDate clamps a day the target month lacks, as the calendar does.
    const QDate moved = unit == ReportDateShortcutUnit::day ? day.addDays(amount) : day.addYears(int(amount));
    return moved.startOfDay(start.timeZone());
}

QString reportAllTeamsEntry()
{
    return localized(QStringLiteral("All teams"));
}

QString reportNoOpponentEntry()
{
    // A dash needs no translation, so this entry does not go through `localized`.
    return QStringLiteral("\u2014");
}

} // namespace qvl
