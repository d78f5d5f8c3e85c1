/*
 * Turns a swim's cumulative splits into one line of text, which splitsHTML then escapes and marks
 * up and splitsCell wraps for a report table. splitsText is the gate for all three: it returns
 * nothing for a swim without recorded splits, then hands over to one helper per style. Empty text
 * travels through the later stages unchanged, so a swim without splits ends as an empty cell.
 */
#include "model/split_texts.h"

#include "model/swim_time.h"

#include <QRegularExpression>
#include <QStringList>

namespace qvl {

namespace {

const QString kSeparator = QStringLiteral("  ");

QString cumulativeText(const std::vector<double>& splits)
{
    QStringList parts;
    for (double s : splits) {
        if (isValidSwimTime(s))
            parts << displaySwimTime(s);
    }
    return parts.join(kSeparator);
}

// The lap is taken against the direct neighbour, not the last valid split, so a gap never shows
// two laps as one: 30.50, 0, 96.00 gives "30.50  1:36.00" without brackets.
QString bothText(const std::vector<double>& splits)
{
    QStringList parts;
    for (size_t i = 0; i < splits.size(); ++i) {
        const double s = splits[i];
        if (!isValidSwimTime(s))
            continue;
        QString part = displaySwimTime(s);
        if (i > 0 && isValidSwimTime(splits[i - 1]) && splits[i - 1] < s)
            part += QStringLiteral(" (") + displaySwimTime(s - splits[i - 1]) + u')';
        parts << part;
    }
    return parts.join(kSeparator);
}

QString subtractiveText(const std::vector<double>& splits, std::optional<double> finalTime)
{
    // normalizedSplits either appends the final time or puts it in place of the last split, when
    // the two are close. With 30.50, 63.25 and a final 96.00 the difference of 32.75 exceeds the
    // margin of 16.00, so a third point is added.
    const std::vector<double> list =
        finalTime && isValidSwimTime(*finalTime) ? normalizedSplits(splits, std::nullopt, *finalTime) : splits;
    std::vector<std::optional<double>> laps;
    laps.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        if (i == 0) {
            laps.push_back(isValidSwimTime(list[0]) ? std::optional<double>(list[0]) : std::nullopt);
            continue;
        }
        // One missing split costs two laps, the one ending at it and the one starting from it.
        if (isValidSwimTime(list[i]) && isValidSwimTime(list[i - 1]) && list[i - 1] < list[i])
            laps.push_back(list[i] - list[i - 1]);
        else
            laps.push_back(std::nullopt);
    }
    // Only the tail is cut; unknown laps before a known one keep their dash so that later laps
    // stay in position.
    while (!laps.empty() && !laps.back())
        laps.pop_back();

    QStringList parts;
    for (const auto& lap : laps)
        parts << (lap ? displaySwimTime(*lap) : QStringLiteral("\u2014"));
    return parts.join(kSeparator);
}

} // namespace

QString splitsText(const std::vector<double>& splits, std::optional<double> finalTime, ReportSplitStyle style)
{
    // A lone split of 30.50 with a final time of 30.60 counts as the finish itself, so nothing is
    // shown.
    if (finalTime && !hasRecordedSplits(splits, *finalTime))
        return {};
    switch (style) {
    case ReportSplitStyle::cumulative:
        return cumulativeText(splits);
    case ReportSplitStyle::both:
        return bothText(splits);
    case ReportSplitStyle::subtractive:
        return subtractiveText(splits, finalTime);
    }
    return {};
}

QString splitsHTML(const std::vector<double>& splits, std::optional<double> finalTime, ReportSplitStyle style)
{
    // Escaping must come before the bold tags go in, or the tags themselves would be escaped. The
    // time texts hold no brackets of their own, so the pattern finds just those bothText added.
    QString html = escapedHtml(splitsText(splits, finalTime, style));
    if (style == ReportSplitStyle::both) {
        static const QRegularExpression lap(QStringLiteral("(\\([^)]*\\))"));
        html.replace(lap, QStringLiteral("<b>\\1</b>"));
    }
    return html;
}

ReportCell splitsCell(const std::vector<double>& splits, std::optional<double> finalTime, ReportSplitStyle style)
{
    if (style != ReportSplitStyle::both)
        return ReportCell(splitsText(splits, finalTime, style));
    const QString html = splitsHTML(splits, finalTime, style);
    if (html.isEmpty())
        return ReportCell();
    return ReportCell::html(html);
}

} // namespace qvl
