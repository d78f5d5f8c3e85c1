#pragma once

#include <QString>
#include <QUuid>

#include <optional>

namespace qvl {

// The choices one import runs with. Built fresh for every import and never
// stored; `ImportOptions{}` gives the defaults below.
struct ImportOptions {
    // An athlete of the file that matches nobody becomes a new athlete; off,
    // it becomes an exception line.
    bool addNewAthletes = true;
    // A team of the file that matches no team becomes a new team.
    bool addNewTeams = true;
    // The athlete matcher tries the registration ID before the names.
    bool matchOnRegistrationID = true;
    // An entries import replaces each imported team's entries of the meet.
    bool replaceExistingEntries = false;
    bool includeSplits = true;
    // A relay result with splits also gives its lead-off swimmer a result.
    bool createLeadOffResults = true;
    // Given to a file team that is not in the database instead of creating
    // one, and to a new athlete that comes without a team.
    std::optional<QUuid> assignTeamID;
    // When not empty, adapters that honour it import only the team with this
    // code (compared ignoring case).
    QString onlyTeamCode;
    // The meet that receives the file's events, entries and results; when
    // unset or gone, the meet is found or created from the file.
    std::optional<QUuid> targetMeetID;
    bool markImportedAsExhibition = false;
    // A swim already in the database is not added a second time.
    bool skipDuplicates = true;
    // Birth dates are compared by year only, and a registration-ID match
    // must agree with the first initial.
    bool birthYearOnly = false;

    bool operator==(const ImportOptions&) const = default;
};

} // namespace qvl
