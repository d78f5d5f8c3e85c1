/*
 * Converts a team to and from JSON, sorts teams by code and builds the texts and rows that pickers
 * show. The reader and the writer mirror each other field by field, so a key spelled differently
 * on one side breaks the round trip. The row builders pair a text with the team's id, so a choice
 * can be resolved even when two teams show the same text.
 */
#include "model/team.h"

#include "model/text_fields.h"

#include <algorithm>

namespace qvl {

// Fills a local team that is returned only after the last read, so a read that throws leaves the
// caller no half-filled record.
Team Team::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "Team");
    Team t;
    t.id = r.required<QUuid>("id");
    t.code = r.required<QString>("code");
    t.name = r.required<QString>("name");
    t.shortName = r.required<QString>("shortName");
    t.lsc = r.required<QString>("lsc");
    t.teamType = r.required<TeamType>("teamType");
    t.registration = r.required<RegistrationType>("registration");
    t.divisionCode = r.required<QString>("divisionCode");
    t.mailTo = r.required<QString>("mailTo");
    t.address = r.required<QString>("address");
    t.city = r.required<QString>("city");
    t.state = r.required<QString>("state");
    t.zip = r.required<QString>("zip");
    t.country = r.required<QString>("country");
    t.dayPhone = r.required<QString>("dayPhone");
    t.evePhone = r.required<QString>("evePhone");
    t.fax = r.required<QString>("fax");
    t.email = r.required<QString>("email");
    t.minAge = r.required<qint64>("minAge");
    t.notes = r.required<QString>("notes");
    // Absence is kept as an empty optional here, with no default put in its place.
    t.seasonStart = r.optional<QDateTime>("seasonStart");
    t.seasonEnd = r.optional<QDateTime>("seasonEnd");
    t.facilityID = r.optional<QUuid>("facilityID");
    t.practiceNotes = r.optional<QString>("practiceNotes");
    t.defaultScoringFormat = r.optional<ScoringFormat>("defaultScoringFormat");
    t.defaultLaneConfig = r.optional<LaneConfig>("defaultLaneConfig");
    return t;
}

// A field added to the struct needs a line here and one in `fromJson` under the same key; made
// required there, it makes JSON without that key unreadable.
QJsonValue Team::toJson() const
{
    JsonObjectWriter w("Team");
    w.write("id", id);
    w.write("code", code);
    w.write("name", name);
    w.write("shortName", shortName);
    w.write("lsc", lsc);
    w.write("teamType", teamType);
    w.write("registration", registration);
    w.write("divisionCode", divisionCode);
    w.write("mailTo", mailTo);
    w.write("address", address);
    w.write("city", city);
    w.write("state", state);
    w.write("zip", zip);
    w.write("country", country);
    w.write("dayPhone", dayPhone);
    w.write("evePhone", evePhone);
    w.write("fax", fax);
    w.write("email", email);
    w.write("minAge", minAge);
    w.write("notes", notes);
    w.writeOptional("seasonStart", seasonStart);
    w.writeOptional("seasonEnd", seasonEnd);
    w.writeOptional("facilityID", facilityID);
    w.writeOptional("practiceNotes", practiceNotes);
    w.writeOptional("defaultScoringFormat", defaultScoringFormat);
    w.writeOptional("defaultLaneConfig", defaultLaneConfig);
    return w;
}

void sortTeamsByCode(std::vector<Team>& teams)
{
    // Teams with an empty code come first, since an empty text sorts before every other.
    std::stable_sort(teams.begin(), teams.end(),
                     [](const Team& a, const Team& b) { return plainOrderLess(a.code, b.code); });
}

QString teamChoiceLabel(const Team& team)
{
    if (team.code.isEmpty())
        return team.name;
    // Code "ABC" without a name gives "ABC — ABC", where `teamCodeNamePickerRow` gives "ABC — "
    // with nothing after the dash.
    return team.code + QStringLiteral(" — ") + (team.name.isEmpty() ? team.code : team.name);
}

TeamPickerRow teamChoiceRow(const Team& team)
{
    return {teamChoiceLabel(team), team.id};
}

TeamPickerRow teamPickerRow(const Team& team)
{
    return {team.code, team.id};
}

TeamPickerRow teamCodeNamePickerRow(const Team& team)
{
    return {team.code + QStringLiteral(" \u2014 ") + team.name, team.id};
}

} // namespace qvl
