#pragma once

// The parts of each report the user may turn on and off: table columns,
// detail lines inside rows, whole sections and layout options, each with its
// chooser text and default; and what a report run makes of the stored
// choices.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <map>
#include <optional>
#include <set>

namespace qvl {

enum class ReportColumnKind { column, detail, section, option };

struct ReportColumn {
    QString key; // for a column: the key or header text of the table column it controls
    QString label;
    bool defaultOn = true;
    ReportColumnKind kind = ReportColumnKind::column;

    bool operator==(const ReportColumn&) const = default;
};

size_t qHash(const ReportColumn& column, size_t seed = 0);

using ReportColumnState = std::map<QString, bool>;

// Report id to its entries in chooser order. Built once, on first use (safe
// against concurrent first use), read-only afterwards.
const QHash<QString, QList<ReportColumn>>& reportColumnCatalog();
// The report's entries, or an empty list.
QList<ReportColumn> reportColumns(const QString& reportID);

// Every entry of the report: its default ("Splits" takes `showSplits`),
// replaced by a stored choice. Choices for keys outside the catalog are
// ignored.
ReportColumnState reportColumnState(const QString& reportID, const std::optional<std::map<QString, bool>>& choices,
                                     bool showSplits);
// The keys of the report's entries that the state holds and turns off.
QSet<QString> hiddenColumnKeys(const QString& reportID, const ReportColumnState& state);
// "10 of 14 columns", "7 of 10 columns · 1 changed", "1 changed" or "".
QString columnSummaryText(const QString& reportID, const ReportColumnState& state);

} // namespace qvl
