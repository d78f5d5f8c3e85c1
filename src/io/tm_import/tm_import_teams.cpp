/*
 * Imports codes, teams and coaches, in each case checking what the database already holds before
 * adding to it. importTeams fills teamMap_, from the file's team numbers to team ids, and
 * importCoaches resolves its rows through that map, so teams have to be imported first. A team row
 * that is skipped takes its coaches with it.
 */
#include "io/tm_import/tm_import_steps.h"

#include <algorithm>

namespace qvl::tm_import {

void Run::importCodes()
{
    std::optional<Rows> codes = load("CODE");
    if (!codes)
        return;
    for (const QStringList& row : codes->table.rows) {
        const qint64 number = TMI::intValue(codes->at(row, "TYPE"));
        const std::optional<CodeType> type = TMI::codeTypeFromNumber(number);
        if (!type)
            continue;
        const QString abbr = codes->at(row, "ABBR");
        const QString desc = codes->at(row, "DESC");
        if (abbr.isEmpty())
            continue;
        QList<CodeType> targets{*type};
        // A team division serves as a meet division too, so one row can add, and count, two codes.
        // Each target is checked on its own, and an existing code keeps its description.
        if (*type == CodeType::teamDivision)
            targets.append(CodeType::meetDivision);
        for (CodeType target : targets) {
            const bool exists = std::any_of(db_.codes.cbegin(), db_.codes.cend(), [&](const Code& code) {
                return code.type == target && code.code == abbr;
            });
            if (exists)
                continue;
            Code code;
            code.type = target;
            code.code = abbr;
            code.description = desc;
            db_.codes.append(code);
            summary().codes += 1;
        }
    }
}

// Tries the exact stored names first and falls back on the first letter only when none fits, so
// "high sch" still gives highSchool. Text that fits neither gives nullopt, and the caller then
// leaves the team's type as it was.
std::optional<TeamType> Run::teamTypeFrom(const QString& text)
{
    const QString upper = text.toUpper();
    for (const auto& c : EnumTraits<TeamType>::cases) {
        if (upper == QLatin1String(c.raw.data(), qsizetype(c.raw.size())))
            return c.value;
    }
    if (upper.startsWith(u'H'))
        return TeamType::highSchool;
    if (upper.startsWith(u'C'))
        return TeamType::college;
    if (upper.startsWith(u'M'))
        return TeamType::masters;
    if (upper.startsWith(u'R') || upper.startsWith(u'S'))
        return TeamType::recreation;
    return std::nullopt;
}

std::optional<RegistrationType> Run::registrationFrom(const QString& text)
{
    const QString upper = text.toUpper();
    for (const auto& c : EnumTraits<RegistrationType>::cases) {
        if (upper == QLatin1String(c.raw.data(), qsizetype(c.raw.size())))
            return c.value;
    }
    return std::nullopt;
}

void Run::importTeams()
{
    std::optional<Rows> teams = load("TEAM");
    if (!teams)
        return;
    for (const QStringList& row : teams->table.rows) {
        const QString tcode = teams->at(row, "TCode");
        const QString tname = teams->at(row, "TName");
        if (tcode.isEmpty() && tname.isEmpty())
            continue;
        // The filter looks at the code in the file, not at the one made up below, so a codeless
        // row never passes it. With a filter set, "abc" and "ABC" count as the same code.
        if (!options_.onlyTeamCode.isEmpty() && tcode.compare(options_.onlyTeamCode, Qt::CaseInsensitive) != 0)
            continue;
        // A codeless row is matched by the code it is given, never by "":
        // that would overwrite any team whose code happens to be empty.
        const QString code = tcode.isEmpty() ? tname.left(5).toUpper() : tcode;
        Team team;
        std::optional<qsizetype> position;
        if (options_.mergeExisting && !code.isEmpty()) {
            if (const std::optional<QUuid> id = lookup(teamCodes_, code.toUpper())) {
                for (qsizetype i = 0; i < db_.teams.size(); ++i) {
                    if (db_.teams.at(i).id == *id) {
                        // Starting from a copy of the stored team keeps its id and whatever the
                        // assignments below don't touch. Fields read from the row do replace the
                        // stored ones, even when blank.
                        team = db_.teams.at(i);
                        position = i;
                        break;
                    }
                }
            }
        }
        team.code = code;
        team.name = tname.isEmpty() ? tcode : tname;
        team.shortName = teams->at(row, "Short");
        team.lsc = teams->at(row, "LSC");
        team.mailTo = teams->at(row, "MailTo");
        team.address = teams->at(row, "TAddr");
        team.city = teams->at(row, "TCity");
        team.state = teams->at(row, "TState");
        team.zip = teams->at(row, "TZip");
        team.country = teams->at(row, "TCntry");
        team.dayPhone = teams->at(row, "Day");
        team.evePhone = teams->at(row, "Eve");
        team.fax = teams->at(row, "Fax");
        team.email = teams->at(row, "EMail");
        team.minAge = TMI::intValue(teams->at(row, "MinAge"));
        team.divisionCode = teams->at(row, "TDivision");
        if (const std::optional<TeamType> type = teamTypeFrom(teams->at(row, "TType")))
            team.teamType = *type;
        if (const std::optional<RegistrationType> reg = registrationFrom(teams->at(row, "Reg")))
            team.registration = *reg;
        if (position)
            db_.teams[*position] = team;
        else
            db_.teams.append(team);
        // Recorded for merged and added teams alike, so coaches of either find their team.
        teamMap_.insert(teams->at(row, "Team"), team.id);
        // Keys are upper case to match the lookup above. With mergeExisting on, a later row with
        // the same code merges into this team instead of adding a second.
        teamCodes_.insert(team.code.toUpper(), team.id);
        // A team merged into the one the database holds is not one added.
        if (!position)
            summary().teams += 1;
    }
}

void Run::importCoaches()
{
    std::optional<Rows> coaches = load("COACHES");
    if (!coaches)
        return;
    for (const QStringList& row : coaches->table.rows) {
        const std::optional<QUuid> teamID = lookup(teamMap_, coaches->at(row, "Team"));
        if (!teamID)
            continue;
        Coach coach;
        coach.teamID = *teamID;
        coach.lastName = coaches->first(row, {"cLastName", "CLast"});
        coach.firstName = coaches->first(row, {"cFirstName", "CFirst"});
        // Without a separate last name the full name is split at its spaces: "Mary Ann Smith"
        // gives Smith and "Mary Ann". The last word must be taken off before the rest is joined,
        // and a single word becomes the last name.
        if (coach.lastName.isEmpty()) {
            QStringList words = coaches->at(row, "CName").split(u' ', Qt::SkipEmptyParts);
            coach.lastName = words.isEmpty() ? QString() : words.takeLast();
            coach.firstName = words.join(u' ');
        }
        coach.phone = coaches->at(row, "CPhone");
        coach.cell = coaches->at(row, "CoachCell");
        coach.email = coaches->at(row, "CEMail");
        coach.title = coaches->at(row, "CTitle");
        // Either the flag or the title is enough, so "Head Coach" counts even with the flag unset.
        coach.isHead = TMI::flagValue(coaches->at(row, "Head")) || coach.title.toLower().contains(u"head");
        coach.exportWithEntries = TMI::flagValue(coaches->at(row, "Export"));
        for (int i = 1; i <= 5; ++i) {
            const QString name = coaches->at(row, QStringLiteral("Cert%1").arg(i));
            // A blank slot is skipped without ending the loop, so a gap between certificates loses
            // none of the later ones.
            if (name.isEmpty())
                continue;
            Certification cert;
            cert.name = name;
            cert.expires = TMI::dateValue(coaches->at(row, QStringLiteral("Cert%1Expire").arg(i)));
            coach.certifications.push_back(cert);
        }
        // Checked after the split, so only coaches with neither form of name are dropped.
        if (coach.lastName.isEmpty())
            continue;
        // Team id and exact name identify a coach. This holds with or without mergeExisting, and a
        // coach already present is left unchanged.
        const bool exists = std::any_of(db_.coaches.cbegin(), db_.coaches.cend(), [&](const Coach& other) {
            return other.teamID == coach.teamID && other.lastName == coach.lastName
                   && other.firstName == coach.firstName;
        });
        if (!exists)
            db_.coaches.append(coach);
    }
}

} // namespace qvl::tm_import
