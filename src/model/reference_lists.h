#pragma once

// The reference lists that editors offer in their pickers: USA Swimming LSCs,
// US states and territories, and the world's countries. Each is a CSV
// resource ("LSC", "States", "Countries") in ":/reference": one header line,
// then one "code,name" record per line, without quoting.

#include <QString>
#include <QStringList>

#include <vector>

namespace qvl {

struct ReferenceEntry {
    QString code;
    QString name;

    bool operator==(const ReferenceEntry&) const = default;
};

// The records of "<folder>/<name>.csv" read as UTF-8: the header line is
// skipped, each further line is trimmed of spaces and tabs and, unless blank,
// split at every "," (fields untrimmed, empty fields kept). Empty when the
// file is missing, unreadable, larger than 8 MiB or has fewer than two lines.
std::vector<QStringList> loadResourceCSV(const QString& name, const QString& folder = QStringLiteral(":/reference"));

// The records with at least two fields, as (first, second).
std::vector<ReferenceEntry> codeNamePairs(const QString& name, const QString& folder = QStringLiteral(":/reference"));

// The "LSC" pairs of the folder, or the single pair ("NE", "NEW ENGLAND")
// when there are none.
std::vector<ReferenceEntry> lscPairs(const QString& folder = QStringLiteral(":/reference"));

// The application's lists, read once on first use (thread-safe) and kept.
const std::vector<ReferenceEntry>& lscReferenceList();
const std::vector<ReferenceEntry>& stateReferenceList();
const std::vector<ReferenceEntry>& countryReferenceList();

} // namespace qvl
