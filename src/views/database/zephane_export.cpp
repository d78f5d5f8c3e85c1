/*
 * Packs one chosen meet as a .zkx document, for a single team or for every team, and names the
 * file after the meet.
 */
#include "views/database/zephane_export.h"

#include "formats/sibling/zk_meet.h"
#include "model/text_fields.h"
#include "platform/error.h"

namespace qvl {

std::vector<QUuid> zephaneExportTeamIDs(const TeamDatabase& database, const ExportChoices& choices)
{
    // The ID is passed on without looking the team up.
    if (choices.teamID)
        return {*choices.teamID};
    std::vector<QUuid> ids;
    for (const Team& team : database.teams)
        ids.push_back(team.id);
    return ids;
}

std::optional<ExportPackage> zephaneMeetPackage(const TeamDatabase& database, const DatabaseIndex& index,
                                                const ExportChoices& choices)
{
    const Meet* meet = index.meet(choices.meetID);
    if (!meet)
        return std::nullopt;
    QStringList notes;
    const std::optional<QByteArray> bytes =
        ZKMeet::write(*meet, zephaneExportTeamIDs(database, choices), choices.zkxResults, database, index, &notes);
    // A missing meet returned quietly above; a meet that is there but can't be encoded is an error
    // with a message.
    if (!bytes)
        throw Error(QStringLiteral("Export failed"), QStringLiteral("Couldn't encode the meet."));
    QString stem = sanitizedFileName(leadingCharacters(meet->name, 40));
    // Done after the name was made safe, so a stem of "City Open" gives "City_Open.zkx".
    stem.replace(QLatin1Char(' '), QLatin1Char('_'));
    ExportPackage package{stem + QStringLiteral(".zkx"), *bytes, QStringLiteral("Zephane meet")};
    package.notes = std::move(notes);
    return package;
}

} // namespace qvl
