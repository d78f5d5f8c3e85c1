/*
 * Reads and writes a saved athlete filter as a JSON object. Empty criteria are still written as
 * empty text, since a missing key would make the filter unreadable, while an unset team, course or
 * date is left out.
 */
#include "model/favorite_filter.h"

namespace qvl {

FavoriteFilter FavoriteFilter::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "FavoriteFilter");
    FavoriteFilter f;
    f.id = r.required<QUuid>("id");
    f.name = r.required<QString>("name");
    f.teamID = r.optional<QUuid>("teamID");
    f.teamDivision = r.required<QString>("teamDivision");
    f.group = r.required<QString>("group");
    f.subgroup = r.required<QString>("subgroup");
    f.wmGroup = r.required<QString>("wmGroup");
    f.wmSubgroup = r.required<QString>("wmSubgroup");
    f.schoolYear = r.required<QString>("schoolYear");
    f.course = r.optional<Course>("course");
    // Each date is read on its own; nothing here checks that the start lies before the end.
    f.sinceDate = r.optional<QDateTime>("sinceDate");
    f.untilDate = r.optional<QDateTime>("untilDate");
    // Only this filter's own flag is read; that a single filter is the default is not enforced
    // here.
    f.isDefault = r.required<bool>("isDefault");
    return f;
}

QJsonValue FavoriteFilter::toJson() const
{
    JsonObjectWriter w("FavoriteFilter");
    w.write("id", id);
    w.write("name", name);
    w.writeOptional("teamID", teamID);
    w.write("teamDivision", teamDivision);
    w.write("group", group);
    w.write("subgroup", subgroup);
    w.write("wmGroup", wmGroup);
    w.write("wmSubgroup", wmSubgroup);
    w.write("schoolYear", schoolYear);
    w.writeOptional("course", course);
    w.writeOptional("sinceDate", sinceDate);
    w.writeOptional("untilDate", untilDate);
    w.write("isDefault", isDefault);
    return w;
}

} // namespace qvl
