/*
 * Converts record categories and their rows to and from JSON. A category reads its rows through
 * ZPRecordRow::fromJson, so one unreadable row fails the category that holds it. Codes for gender,
 * stroke and course stay plain text and are not mapped to enums, which lets values unknown to this
 * program survive a round trip.
 */
#include "model/zp_record_category.h"

namespace qvl {

ZPRecordRow ZPRecordRow::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "ZPRecordRow");
    ZPRecordRow row;
    row.id = r.required<QUuid>("id");
    row.genderCode = r.required<QString>("genderCode");
    row.isRelay = r.required<bool>("isRelay");
    row.distance = r.required<qint64>("distance");
    row.strokeCode = r.required<QString>("strokeCode");
    row.lowAge = r.required<qint64>("lowAge");
    row.highAge = r.required<qint64>("highAge");
    row.seconds = r.required<double>("seconds");
    row.holder = r.required<QString>("holder");
    row.holderTeam = r.required<QString>("holderTeam");
    // Year, month and day stay three separate integers and are not joined into a date, so a
    // combination that is no calendar day, such as month 0, is kept as it is.
    row.year = r.required<qint64>("year");
    row.month = r.required<qint64>("month");
    row.day = r.required<qint64>("day");
    // These three may be absent, whatever isRelay says: a relay row without names is still read.
    row.teamAbbr = r.optional<QString>("teamAbbr");
    row.relayNames = r.optional<QString>("relayNames");
    row.divingBoard = r.optional<QString>("divingBoard");
    return row;
}

QJsonValue ZPRecordRow::toJson() const
{
    JsonObjectWriter w("ZPRecordRow");
    w.write("id", id);
    w.write("genderCode", genderCode);
    w.write("isRelay", isRelay);
    w.write("distance", distance);
    w.write("strokeCode", strokeCode);
    w.write("lowAge", lowAge);
    w.write("highAge", highAge);
    w.write("seconds", seconds);
    w.write("holder", holder);
    w.write("holderTeam", holderTeam);
    w.write("year", year);
    w.write("month", month);
    w.write("day", day);
    w.writeOptional("teamAbbr", teamAbbr);
    w.writeOptional("relayNames", relayNames);
    w.writeOptional("divingBoard", divingBoard);
    return w;
}

ZPRecordCategory ZPRecordCategory::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "ZPRecordCategory");
    ZPRecordCategory c;
    c.id = r.required<QUuid>("id");
    c.name = r.required<QString>("name");
    c.flag = r.required<QString>("flag");
    // Stored only: the rows below are read in the same way whether the flag is true or false.
    c.isTimeStandard = r.required<bool>("isTimeStandard");
    c.courseCode = r.required<QString>("courseCode");
    c.rows = r.required<std::vector<ZPRecordRow>>("rows");
    return c;
}

QJsonValue ZPRecordCategory::toJson() const
{
    JsonObjectWriter w("ZPRecordCategory");
    w.write("id", id);
    w.write("name", name);
    w.write("flag", flag);
    w.write("isTimeStandard", isTimeStandard);
    w.write("courseCode", courseCode);
    w.write("rows", rows);
    return w;
}

} // namespace qvl
