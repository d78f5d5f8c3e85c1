// A backup's records, each added as a row of a record set chosen by name and
// course, unless the set already holds it.

#include "sync/backup/hrn_import.h"

#include "formats/sibling/hrn_interop.h"
#include "model/swim_time.h"
#include "model/text_fields.h"
#include "sync/wire/wire_text.h"

namespace qvl {

namespace hrn_import_records {
namespace {

QString courseName(Course course)
{
    switch (course) {
    case Course::scy: return QStringLiteral("SCY");
    case Course::scm: return QStringLiteral("SCM");
    case Course::lcm: return QStringLiteral("LCM");
    }
    return QStringLiteral("SCY");
}

} // namespace
} // namespace hrn_import_records

// A label of spaces or tabs alone counts as no label. A team named "Sharks" then gives "Sharks
// Records".
QString hrnRecordSetName(const HRNRecord& record, const QString& teamName)
{
    const QString label = trimmedSpacesAndTabs(record.setLabel.value_or(QString()));
    if (!label.isEmpty())
        return label;
    return teamName + QStringLiteral(" Records");
}

// Both the event name and the time are checked before a set is looked up, so a record that cannot
// be read does not leave an empty set behind.
void importHRNRecord(const HRNRecord& record, const QString& teamCode, const QString& teamName, bool spansCourses,
                     TeamDatabase& db, const HRNImportContext& context, ImportReport& report)
{
    const std::optional<HRNInterop::EventShape> shape = HRNInterop::parseEventName(record.eventName.value_or(QString()));
    if (!shape)
        return;
    const std::optional<double> time = parseSwimTime(record.time.value_or(QString()));
    // Written as a negated comparison so that a NaN is turned away along with zero and negative
    // times.
    if (!time || !(*time > 0))
        return;
    const Course course = HRNInterop::course(record.course);
    const QString baseName = hrnRecordSetName(record, teamName);
    const QString courseSetName = baseName + QLatin1Char(' ') + hrn_import_records::courseName(course);

    qsizetype position = -1;
    // Remembers that a set of this name exists for another course. With "Sharks Records" stored
    // for SCY, an LCM record finds no position here, and a set made for it is named "Sharks
    // Records LCM".
    bool baseNameTaken = false;
    for (qsizetype i = 0; i < db.recordSets.size() && position < 0; ++i) {
        const RecordSet& set = db.recordSets.at(i);
        if (set.name == baseName) {
            baseNameTaken = true;
            if (set.course == course)
                position = i;
        }
    }
    // Finds the set that an earlier record made under the name with the course; without this pass
    // each further record of that course would make another set.
    for (qsizetype i = 0; i < db.recordSets.size() && position < 0; ++i)
        if (db.recordSets.at(i).name == courseSetName && db.recordSets.at(i).course == course)
            position = i;
    if (position < 0) {
        RecordSet set;
        set.name = baseNameTaken || spansCourses ? courseSetName : baseName;
        set.course = course;
        set.description = HRNInterop::recordSetTitle(record.category);
        if (record.assignedFacilityID) {
            QUuid facilityID = *record.assignedFacilityID;
            // The facility import may have matched the backup's facility to a stored one with
            // another ID, so the ID is translated first. An ID that leads to no stored facility
            // adds nothing to the description.
            if (const auto it = context.facilityMap.constFind(facilityID); it != context.facilityMap.cend())
                facilityID = it.value();
            const auto facility = std::find_if(db.facilities.cbegin(), db.facilities.cend(),
                                               [&](const Facility& f) { return f.id == facilityID; });
            if (facility != db.facilities.cend())
                set.description += HRNInterop::recordCategorySeparator() + facility->name;
        }
        set.flag = QStringLiteral("*");
        set.createdAt = context.currentTime();
        db.recordSets.append(set);
        position = db.recordSets.size() - 1;
    }

    RecordRow row;
    row.gender = HRNInterop::gender(record.gender);
    row.stroke = shape->stroke;
    row.distance = shape->distance;
    // Either source is enough: an event name that reads as a relay, or a record type that starts
    // with "relay" in any case.
    row.isRelay = shape->isRelay || record.recordType.value_or(QString()).toLower().startsWith(QLatin1String("relay"));
    // Open age limits become fixed numbers, so that rows can be compared: a missing or negative
    // lower age is 0, and a missing upper age or one above 98 is 109. Ages 13 and 99 are stored as
    // 13 and 109.
    row.lowAge = record.minAge && *record.minAge >= 0 ? *record.minAge : 0;
    row.highAge = record.maxAge && *record.maxAge <= 98 ? *record.maxAge : 109;
    row.time = *time;
    row.holder = record.holderName.value_or(QString());
    row.date = parseWireDay(record.setDate);
    row.team = teamCode;
    row.legType = LegType::actual;
    row.relayNames = record.relayNames.value_or(QString());
    row.meetName = record.meetName.value_or(QString());
    row.isTie = false;

    RecordSet& set = db.recordSets[position];
    // Holder, date and meet take no part in the comparison. Times less than 0.005 s apart are the
    // same: 52.31 matches 52.312 but not 52.32, which becomes a further row.
    const bool held = std::any_of(set.rows.cbegin(), set.rows.cend(), [&](const RecordRow& r) {
        return r.gender == row.gender && r.stroke == row.stroke && r.distance == row.distance
            && r.isRelay == row.isRelay && r.lowAge == row.lowAge && r.highAge == row.highAge
            && std::abs(r.time - row.time) < 0.005;
    });
    if (held)
        return;
    set.rows.push_back(row);
    report.recordsAdded += 1;
}

} // namespace qvl
