// Roster reports about people: birthdays, contacts by group and the team
// summary.

#include "reports/builders/roster_contact_reports.h"

#include "analysis/eligibility_engine.h"
#include "analysis/personal_bests.h"
#include "model/coach.h"
#include "model/dates.h"
#include "model/json_coding.h"
#include "model/meet_event.h"
#include "model/team.h"
#include "model/text_fields.h"
#include "platform/report_clock.h"
#include "reports/builders/result_season_reports.h"
#include "reports/catalog/report_catalog.h"

#include <QSet>

#include <algorithm>

namespace qvl {

namespace roster_contact_reports {
namespace {

// Builds three reports from a read-only ReportContext, each returned as a finished HTMLReport. The
// birthday and contact reports start from the context's filtered athletes and split them into
// buckets, by birth month or by group code, with one table per bucket. The team summary instead
// works team by team: it takes a roster from EligibilityEngine, turns it into a set of athlete
// ids, and uses that set to pick the team's swims and entries out of the whole database. Grouping
// by code is shared between the contact report and the summary, but each orders its codes in its
// own way.
const QString kCountDot = QStringLiteral("  \u00B7  ");

QString titleWithTeam(const QString& title, const ReportContext& context)
{
    // A context without a chosen team gives a null pointer here, and the title then stands alone,
    // with no dash.
    if (const Team* team = context.team())
        return title + QStringLiteral(" \u2014 ") + team->name;
    return title;
}

// The English month names, whatever the interface language; out-of-range
// numbers take the nearest month.
QString monthName(int month)
{
    static const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
    // The clamp comes before the subtraction, so the index stays within 0 to 11: month 0 reads
    // names[0] and month 13 reads names[11].
    return QString::fromLatin1(names[std::clamp(month, 1, 12) - 1]);
}

// The age a birthday makes the athlete this calendar year: the age now when
// the birthday is today (it has just been counted), else one more. A birth
// date the year cannot hold (29 February) stays where it was, so it counts
// as passed.
qint64 ageTheyTurn(const QDate& birthDay, const QDate& today, qint64 age)
{
    QDate thisYear(today.year(), birthDay.month(), birthDay.day());
    if (!thisYear.isValid())
        thisYear = birthDay;
    // Born 10 March 2012: on 5 March 2024 the age is 11 and the result 12; on 10 March the age is
    // already 12 and is returned as it is.
    return thisYear == today ? age : age + 1;
}

} // namespace
} // namespace roster_contact_reports

HTMLReport birthdaysReport(const ReportContext& context)
{
    HTMLReport report(roster_contact_reports::titleWithTeam(QStringLiteral("Birthday Report"), context),
                      context.filterDescription());
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    // The clock is read once, so the day tested for a birthday and the ages in all rows belong to
    // the same moment, even if midnight passes while the report is built.
    const QDateTime now = reportClockNow();
    const QDate today = calendar.day(now);

    const QList<Athlete> athletes = context.athletes();
    // The ordered map yields the months from January to December and holds only months with at
    // least one birthday, so no empty table is written.
    std::map<int, QList<Athlete>> byMonth;
    qint64 withDate = 0;
    for (const Athlete& athlete : athletes) {
        // Only athletes with a birth date get into byMonth, which is what lets the sort and the
        // rows below dereference birthDate without testing it again.
        if (!athlete.birthDate)
            continue;
        ++withDate;
        byMonth[calendar.day(*athlete.birthDate).month()].append(athlete);
    }
    // The reference is not const because the athletes of a month are sorted in place, inside the
    // map.
    for (auto& [month, members] : byMonth) {
        report.addHeading3(roster_contact_reports::monthName(month) + roster_contact_reports::kCountDot +
                           QString::number(members.size()) + QStringLiteral(" athlete") +
                           (members.size() == 1 ? QString() : QStringLiteral("s")));
        // All athletes here share a month, so the day alone gives calendar order and the birth
        // year plays no part. Athletes born on the same day fall back to roster order.
        std::stable_sort(members.begin(), members.end(), [&calendar](const Athlete& a, const Athlete& b) {
            const int dayA = calendar.day(*a.birthDate).day();
            const int dayB = calendar.day(*b.birthDate).day();
            if (dayA != dayB)
                return dayA < dayB;
            return rosterOrderLess(a, b);
        });
        std::vector<std::vector<ReportCell>> rows;
        for (const Athlete& athlete : members) {
            const QDate birthDay = calendar.day(*athlete.birthDate);
            const qint64 age = wholeYears(*athlete.birthDate, now);
            // The seven cells must keep the order of the headers and of the alignment list in
            // addTable below.
            rows.push_back({QString::number(birthDay.day()), athlete.displayName(context.db.preferences.nameCase),
                            context.index.teamCode(athlete.teamID), athlete.groupCode,
                            sharedSlashDateFormatter().string(*athlete.birthDate), QString::number(age),
                            QString::number(roster_contact_reports::ageTheyTurn(birthDay, today, age))});
        }
        report.addTable({QStringLiteral("Day"), QStringLiteral("Name"), QStringLiteral("Team"), QStringLiteral("Group"),
                         QStringLiteral("DOB"), QStringLiteral("Age"), QStringLiteral("Turns")},
                        std::move(rows),
                        {QStringLiteral("r"), QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("l"),
                         QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("r")},
                        QStringLiteral("compact"));
    }
    // Athletes without a date appear in no table, so this note is the only trace of them: 30
    // athletes with 27 dates give "3 athletes have", 29 dates give "1 athlete has".
    const qint64 missing = qint64(athletes.size()) - withDate;
    if (missing > 0)
        report.addNote(QString::number(missing) + QStringLiteral(" athlete")
                       + (missing == 1 ? QStringLiteral(" has") : QStringLiteral("s have"))
                       + QStringLiteral(" no birth date entered."));
    return report;
}

// Appending keeps the incoming order of the athletes within each group. Athletes without a code
// share the group under the empty string, which callers have to label themselves.
std::map<QString, QList<Athlete>> athletesByGroupCode(const QList<Athlete>& athletes)
{
    std::map<QString, QList<Athlete>> groups;
    for (const Athlete& athlete : athletes)
        groups[athlete.groupCode].append(athlete);
    return groups;
}

void sortGroupCodes(QStringList& codes)
{
    // A blank code is compared as "~", which follows the ASCII letters and digits in character
    // order, instead of as an empty string. Only the comparison sees the substitute; the list
    // keeps the blank code, so it still works as a map key.
    const auto key = [](const QString& code) { return code.isEmpty() ? QStringLiteral("~") : code; };
    std::stable_sort(codes.begin(), codes.end(),
                     [&key](const QString& a, const QString& b) { return plainOrderLess(key(a), key(b)); });
}

HTMLReport rosterContactsReport(const ReportContext& context)
{
    HTMLReport report(roster_contact_reports::titleWithTeam(QStringLiteral("Roster with Contacts"), context),
                      context.filterDescription());
    // The table has ten columns, several of them long contact texts, hence the wide page.
    report.landscape = true;
    const QList<Athlete> athletes = context.athletes();
    const std::map<QString, QList<Athlete>> groups = athletesByGroupCode(athletes);
    QStringList codes;
    for (const auto& group : groups)
        codes << group.first;
    sortGroupCodes(codes);
    for (const QString& code : codes) {
        // The codes were taken from this map's own keys, so at() finds each one; operator[] is not
        // available on a const map.
        const QList<Athlete>& members = groups.at(code);
        report.addHeading3((code.isEmpty() ? QStringLiteral("No group") : QStringLiteral("Group ") + code) +
                           roster_contact_reports::kCountDot + QString::number(members.size()));
        std::vector<std::vector<ReportCell>> rows;
        for (const Athlete& athlete : members) {
            // Only the parts that are filled in are collected, so a contact without a phone, or a
            // phone without a contact, leaves no stray space after the join.
            QStringList emergency;
            if (!athlete.medical.emergencyContact.isEmpty())
                emergency << athlete.medical.emergencyContact;
            if (!athlete.medical.emergencyPhone.isEmpty())
                emergency << athlete.medical.emergencyPhone;
            rows.push_back({athlete.displayName(context.db.preferences.nameCase), rawValue(athlete.gender), knownAgeText(athlete.age),
                            athlete.schoolYear, athlete.primary.mailTo, athlete.primary.cell,
                            athlete.primary.dayPhone, athlete.primary.email, athlete.athleteEmail,
                            emergency.join(QLatin1Char(' '))});
        }
        report.addTable({QStringLiteral("Athlete"), QStringLiteral("G"), QStringLiteral("Age"), QStringLiteral("Yr"),
                         QStringLiteral("Parent / Guardian"), QStringLiteral("Cell"), QStringLiteral("Phone"),
                         QStringLiteral("Email"), QStringLiteral("Athlete email"), QStringLiteral("Emergency")},
                        std::move(rows), {}, QStringLiteral("compact"));
    }
    report.addNote(QString::number(athletes.size()) + QStringLiteral(" athletes"));
    return report;
}

// ---------------------------------------------------------------------------
// Team summary

namespace roster_contact_reports {
namespace {

// Both limits are whole years and belong to the band. The label becomes the column header as
// Latin-1 text.
struct AgeBand {
    const char* label;
    qint64 low;
    qint64 high;
};

// The bands join without gap or overlap, so an age from 0 up falls in one column only. Adding or
// removing a band also changes the column count that addAgeTable's alignment list relies on.
const AgeBand kAgeBands[] = {{"8 & U", 0, 8},     {"9-10", 9, 10},   {"11-12", 11, 12},
                             {"13-14", 13, 14},   {"15-18", 15, 18}, {"19 & O", 19, 109}};

bool inBand(qint64 age, const AgeBand& band)
{
    const qint64 low = band.low < 1 ? 0 : band.low;
    // An upper limit of 99 or more means open-ended: the last band's 109 becomes 999, so it takes
    // ages 19 to 999, while 18 stays 18.
    const qint64 high = band.high >= 99 ? 999 : band.high;
    return low <= age && age <= high;
}

void addAgeTable(HTMLReport& report, const QList<Athlete>& roster, GenderDesignation designation)
{
    QStringList headers{QStringLiteral("Gender")};
    for (const AgeBand& band : kAgeBands)
        headers << QString::fromLatin1(band.label);
    headers << QStringLiteral("Total");
    std::vector<std::vector<ReportCell>> rows;
    for (Gender gender : {Gender::female, Gender::male}) {
        std::vector<ReportCell> row{genderWord(gender, designation)};
        // The total is counted by gender alone and not summed from the bands, so an athlete whose
        // age fits no band still shows up in it.
        qint64 total = 0;
        for (const Athlete& athlete : roster)
            total += athlete.gender == gender ? 1 : 0;
        for (const AgeBand& band : kAgeBands)
            row.emplace_back(QString::number(std::count_if(roster.begin(), roster.end(), [&](const Athlete& a) {
                return a.gender == gender && inBand(a.age, band);
            })));
        row.emplace_back(QString::number(total));
        rows.push_back(std::move(row));
    }
    // The footer ignores gender and counts the roster directly, so it does not depend on the two
    // rows above adding up to it.
    std::vector<ReportCell> footer{QStringLiteral("All")};
    for (const AgeBand& band : kAgeBands)
        footer.emplace_back(QString::number(
            std::count_if(roster.begin(), roster.end(), [&](const Athlete& a) { return inBand(a.age, band); })));
    footer.emplace_back(QString::number(roster.size()));
    // Eight columns: the gender, six age bands and the total. Only the first, which holds words,
    // is aligned left.
    QStringList align(8, QStringLiteral("r"));
    align[0] = QStringLiteral("l");
    report.addTable(headers, std::move(rows), align, QStringLiteral("compact"), footer);
}

void addGroupTable(HTMLReport& report, const QList<Athlete>& roster)
{
    const std::map<QString, QList<Athlete>> groups = athletesByGroupCode(roster);
    // When no athlete has a group code, the table would be a single "(none)" row repeating the
    // roster size, so it is left out. One coded athlete is enough to bring it back, with the
    // uncoded ones as their own row.
    if (groups.size() == 1 && groups.begin()->first.isEmpty())
        return;
    QStringList codes;
    for (const auto& group : groups)
        codes << group.first;
    // Codes are compared as they are, without the "~" substitute of sortGroupCodes, so a blank
    // code is ordered as an empty string here.
    std::stable_sort(codes.begin(), codes.end(), plainOrderLess);
    std::vector<std::vector<ReportCell>> rows;
    for (const QString& code : codes) {
        const QList<Athlete>& members = groups.at(code);
        const auto count = [&members](Gender gender) {
            return QString::number(std::count_if(members.begin(), members.end(),
                                                 [gender](const Athlete& a) { return a.gender == gender; }));
        };
        // The words stay "Women" and "Men" whatever the gender designation.
        rows.push_back({code.isEmpty() ? QStringLiteral("(none)") : code, QString::number(members.size()),
                        count(Gender::female), count(Gender::male)});
    }
    report.addTable({QStringLiteral("Group"), QStringLiteral("Athletes"), QStringLiteral("Women"),
                     QStringLiteral("Men")},
                    std::move(rows),
                    {QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("r"), QStringLiteral("r")},
                    QStringLiteral("compact"));
}

} // namespace
} // namespace roster_contact_reports

HTMLReport teamSummaryReport(const ReportContext& context)
{
    const std::vector<Meet> seasonMeetList = seasonMeets(context);
    HTMLReport report(QStringLiteral("Team Summary"), seasonRangeText(context, seasonMeetList));

    // Teams are copied, so one chosen team and the full list go through the same loop, and sorting
    // by code leaves the database's own order alone.
    std::vector<Team> teams;
    if (const Team* chosen = context.team()) {
        teams.push_back(*chosen);
    } else {
        for (const Team& team : context.db.teams)
            teams.push_back(team);
        sortTeamsByCode(teams);
    }
    QSet<QUuid> seasonMeetIDs;
    for (const Meet& meet : seasonMeetList)
        seasonMeetIDs.insert(meet.id);
    // Upcoming is judged against the moment, not the day: a meet that began
    // this morning is under way, one that starts tonight is still ahead.
    const QDateTime now = reportClockNow();
    std::vector<QUuid> upcoming;
    // This goes through all meets of the database, not the season list, so the report's date range
    // does not limit it. The list is built once and is the same for each team.
    for (const Meet& meet : context.db.meets)
        if (meet.startDate > now)
            upcoming.push_back(meet.id);

    for (const Team& team : teams) {
        report.addHeading2(team.code + QStringLiteral(" \u2014 ") + team.name);
        const QList<Athlete> roster =
            EligibilityEngine::rosterAthletes(context.db.athletes, team.id, context.includeInactive, {});
        roster_contact_reports::addAgeTable(report, roster, context.db.preferences.genderDesignation);
        roster_contact_reports::addGroupTable(report, roster);

        // This set ties swims to the team: a swim counts through its athlete's place on the roster
        // above, so the includeInactive choice carries over to the swim figures.
        QSet<QUuid> rosterIDs;
        for (const Athlete& athlete : roster)
            rosterIDs.insert(athlete.id);
        QStringList coaches;
        for (const Coach& coach : context.db.coaches)
            if (coach.teamID == team.id)
                coaches << coach.fullName();

        QSet<QUuid> meetsSwum;
        qint64 swims = 0, bests = 0;
        for (const SwimResult& swim : context.db.results) {
            // The test for a missing athlete must come first, since the next one dereferences the
            // id. Results without an athlete are passed over.
            if (!swim.athleteID || !rosterIDs.contains(*swim.athleteID) || !seasonMeetIDs.contains(swim.meetID))
                continue;
            // The meet is noted before the leg and status checks, so an athlete whose only swim
            // there was a later relay leg or did not end with status ok still makes it a meet
            // swum. Being a set, it counts a meet once however many swims it had.
            meetsSwum.insert(swim.meetID);
            // A later relay leg is stored like an individual swim but was
            // swum from a flying start: it is neither a swim of the athlete's
            // own nor a personal best.
            if (swim.legType == LegType::nonLeadOff || swim.status != ResultStatus::ok)
                continue;
            ++swims;
            // A swim without a positive time stays in the swim count but cannot be a best; a zero
            // would otherwise beat any earlier time.
            if (!(swim.time > 0))
                continue;
            // Without an earlier time there is nothing to improve, so a first swim is no best, and
            // equalling the old time is not enough: after 62.10, a 61.95 counts and another 62.10
            // does not. Each improving swim counts, so one athlete can add several.
            const std::optional<double> previous = previousBestTime(swim, context.index);
            if (previous && swim.time < *previous)
                ++bests;
        }
        qint64 entries = 0;
        // value() gives an empty list for a meet without entries, so such a meet adds nothing.
        for (const QUuid& meetID : upcoming)
            for (const MeetEntry& entry : context.index.entriesByMeet.value(meetID))
                if (entry.teamID == team.id || (entry.athleteID && rosterIDs.contains(*entry.athleteID)))
                    ++entries;

        // Upcoming meets is the database-wide number, whether or not this team has entered them;
        // the entries row below it is the team's own.
        report.addKeyValueTable({{QStringLiteral("Coaches"), coaches.join(QStringLiteral(", "))},
                                 {QStringLiteral("Meets swum"), QString::number(meetsSwum.size())},
                                 {QStringLiteral("Individual swims"), QString::number(swims)},
                                 {QStringLiteral("Personal bests"), QString::number(bests)},
                                 {QStringLiteral("Upcoming meets"), QString::number(upcoming.size())},
                                 {QStringLiteral("Entries in upcoming meets"), QString::number(entries)}});
    }
    return report;
}

} // namespace qvl
