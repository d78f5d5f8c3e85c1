#pragma once

// A backup of the sibling phone app: a zip archive of its store files in
// folders, or one store file whose kind is guessed from its name and content.

#include "formats/sibling/hrn_records.h"
#include "model/attendance.h"
#include "model/facility_setup.h"
#include "model/practice_calendar_entry.h"
#include "model/practice_group.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qvl {

struct HRNBackup {
    std::vector<HRNTeam> teams;
    std::vector<HRNMeet> meets;
    std::vector<HRNRecord> records;
    std::vector<HRNStandardSet> standards;
    std::vector<HRNFacility> facilities;
    std::vector<HRNSwimRecord> results;
    std::vector<AttendanceSessionEntry> attendanceSessions;
    std::vector<AttendanceCode> attendanceCodes;
    std::vector<PracticeCalendarEntry> practiceEntries;
    std::vector<PracticeGroup> practiceGroups;
    std::optional<FacilitySetup> facilitySetup;
    // The members looked at (skipped folders left out), names as stored.
    QStringList fileNames;
    // What makes an archive smaller than it should be, one line per problem,
    // each naming the member it is about: a member the manifest lists that
    // is missing or could not be read, a store file that is not JSON of its
    // shape, records of a file that could not be read, a count of the
    // manifest that differs from what was read. Empty for a sound backup
    // (and for one store file read on its own).
    QStringList damage;

    // Nothing worth importing: attendance codes alone do not count.
    bool isEmpty() const;

    // The file at `path` (read whole, bounded): a ".json" file as one store
    // file, anything else as a zip archive. None when it cannot be read or
    // nothing was found in it; never throws.
    // Throws an Error for a store file holding more than any team's data
    // needs (see HRNStoreFile::maxValues), which nothing is read from.
    static std::optional<HRNBackup> read(const QString& path);
    // The same on bytes already read; `fileName` decides ".json".
    static std::optional<HRNBackup> read(const QByteArray& bytes, const QString& fileName);
};

} // namespace qvl
