#pragma once

// The teams, records, standards and facilities files of the phone app's
// backup, and its facility setup file.

#include "sync/backup/hrn_backup_writer.h"

#include <QJsonArray>
#include <QByteArray>
#include <QString>
#include <QUuid>

#include <map>
#include <optional>
#include <vector>

namespace qvl::HRNInterop {

struct TeamItems {
    QJsonArray items;
    // A team's upper-cased code -> its local ID; a later team of the same
    // code replaces an earlier one.
    std::map<QString, QUuid> teamsByCode;
};

// One item per team of the list that the index holds, in list order, with
// its athletes (first team only), their short-course-yards best times, the
// team's relay best times and its practice logs.
TeamItems teamItems(ExportContext& context, const std::vector<QUuid>& teamIDs);
// One item per record row with a time, set by set.
QJsonArray recordItems(ExportContext& context, const std::vector<QUuid>& teamIDs,
                       const std::map<QString, QUuid>& teamsByCode);
// The standards payloads of every set with designators, one per course
// group that has entries.
QJsonArray standardItems(ExportContext& context);
// Every facility of the database.
QJsonArray facilityItems(ExportContext& context);
// The facility setup in its own JSON form, its facility's ID mapped; none
// when the database has none or it cannot be written.
std::optional<QByteArray> facilitySetupData(ExportContext& context);

// The name without " SCY", " SCM" or " LCM" (any letter case) when that is
// the suffix of the given course and the name is longer than it.
QString stripCourseSuffix(const QString& name, Course course);

} // namespace qvl::HRNInterop
