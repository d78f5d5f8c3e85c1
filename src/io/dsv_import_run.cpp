/*
 * Reads a DSV list out of raw bytes, converts it to LENEX and lets the LENEX import reach all this
 * through one bridge object. Club codes are looked up among the database's teams, so the converted
 * clubs carry codes the import can match to them. After the results are in, the bridge finds the
 * teams they belong to and has the list's "D" swimmers marked in those teams only.
 */
#include "io/dsv_import_run.h"

#include "formats/dsv/dsv_club_codes.h"
#include "formats/dsv/dsv_format.h"
#include "formats/dsv/dsv_lenex.h"
#include "formats/dsv/dsv_loading.h"
#include "formats/dsv/dsv_lookups.h"
#include "formats/dsv/dsv_reader.h"
#include "formats/lenex/lenex_meet.h"
#include "io/dsv_entries_import.h"

namespace qvl {

namespace {

// The club number is derived from both the team code and the division code, so a team can be
// recognised by either.
std::vector<dsv::TeamReference> teamReferences(const TeamDatabase& db)
{
    std::vector<dsv::TeamReference> teams;
    for (const Team& team : db.teams)
        teams.push_back({team.code, team.name, DSVEntriesExport::clubNumber({team.code, team.divisionCode})});
    return teams;
}

class DsvImportBridge final : public DsvLenexBridge {
public:
    std::optional<DsvLenexList> lenexList(const QByteArray& bytes, const TeamDatabase* db) const override
    {
        return dsvLenexList(bytes, db);
    }
    std::optional<QString> refusal(const QByteArray& bytes) const override { return dsv::validationMessage(bytes); }
    void afterImport(const DsvLenexList& list, const LenexMeet& meet, TeamDatabase& db,
                     const ImportOptions& options) const override
    {
        // A set is handed over in every case, never none. Results that match no team therefore
        // mark nobody, where none would open the marking to all athletes.
        DSVEntriesImport::markDiverseSwimmers(list.document, db, dsvResultTeamIDs(meet, db, options.onlyTeamCode));
    }
};

} // namespace

// Collects the team references anew on each call; dsvLenexList gathers them once instead because
// it asks for many clubs.
QString dsvClubCode(const dsv::Club& club, const TeamDatabase& db)
{
    if (const std::optional<QString> code = dsv::matchingTeamCode(club, teamReferences(db)))
        return *code;
    return dsv::defaultClubCode(club);
}

std::optional<DsvLenexList> dsvLenexList(const QByteArray& bytes, const TeamDatabase* db, const QDate& today)
{
    const std::optional<QByteArray> data = dsv::extractListData(bytes);
    if (!data)
        return std::nullopt;
    DsvLenexList list;
    // Only a ReadError is turned into none; any other exception goes on to the caller.
    try {
        list.document = dsv::parseDocument(dsv::decodeText(*data));
    } catch (const dsv::ReadError&) {
        return std::nullopt;
    }
    dsv::ClubCodeProvider clubCode;
    // The lambda owns its copy of the references and doesn't hold on to the database.
    if (db) {
        // The references are made once, before the conversion asks.
        clubCode = [teams = teamReferences(*db)](const dsv::Club& club) {
            if (const std::optional<QString> code = dsv::matchingTeamCode(club, teams))
                return *code;
            return dsv::defaultClubCode(club);
        };
    }
    list.lenex = dsv::lenexData(list.document, clubCode, today);
    list.version = int(list.document.version);
    list.venueName = list.document.venue.name;
    list.notes = dsv::lenexConversionNotes(list.document, false);
    if (const std::optional<QString> note = dsv::madeUpIDNote(list.document))
        list.notes.append(*note);
    return list;
}

QSet<QUuid> dsvResultTeamIDs(const LenexMeet& meet, const TeamDatabase& db, const QString& onlyTeamCode)
{
    QSet<QString> codes;
    for (const LenexResult& r : meet.results) {
        if (onlyTeamCode.isEmpty() || r.teamCode.compare(onlyTeamCode, Qt::CaseInsensitive) == 0)
            codes.insert(r.teamCode);
    }
    QSet<QUuid> ids;
    for (const QString& raw : codes) {
        // Blanks are trimmed after the onlyTeamCode comparison, so that comparison sees the code
        // as the result has it.
        const QString code = dsv::trimBlanks(raw);
        if (code.isEmpty())
            continue;
        for (const Team& team : db.teams) {
            // The first team with the code is taken; later ones sharing it are not included.
            if (team.code.compare(code, Qt::CaseInsensitive) == 0) {
                ids.insert(team.id);
                break;
            }
        }
    }
    return ids;
}

const DsvLenexBridge& dsvImportBridge()
{
    // Built on the first call and shared from then on; it holds no state of its own.
    static const DsvImportBridge bridge;
    return bridge;
}

} // namespace qvl
