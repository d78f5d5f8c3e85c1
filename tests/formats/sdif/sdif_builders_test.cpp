// The SDIF record builders: field texts, columns of every record and the
// record counts of Z0.

#include "formats/sdif/sdif_builders.h"
#include "formats/sdif/sdif_fields.h"
#include "formats/sdif/sdif_file.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTime>

#include <cmath>

namespace qvl {
namespace sdif_builders_test {
namespace {

// Columns `first` to `last`, 1-based and inclusive.
QString cols(const QString& line, int first, int last)
{
    // Turns inclusive columns into a zero-based start and a length: columns 12 to 17 become
    // mid(11, 6). A line that ends early gives a shorter text, so comparing it with a full-width
    // value fails.
    return line.mid(first - 1, last - first + 1);
}

QDateTime noon(int y, int m, int d)
{
    // Local time at midday lies twelve hours from either midnight, so a shift of less than that
    // leaves the calendar day, which is the part the records print, unchanged.
    return QDateTime(QDate(y, m, d), QTime(12, 0));
}

void expectRecord(const QString& line)
{
    // A record is 160 characters of printable ASCII or of 0xA1 to 0xFF. Control characters, line
    // ends and the no-break space (0xA0) all fail, so the builders return lines without a
    // terminator. ASSERT leaves only this helper: the calling test carries on after a failure.
    ASSERT_EQ(line.size(), 160) << line.toStdString();
    for (const QChar c : line)
        ASSERT_TRUE((c.unicode() >= 0x20 && c.unicode() <= 0x7E) || (c.unicode() >= 0xA1 && c.unicode() <= 0xFF))
            << line.toStdString();
}

Athlete anna()
{
    // The base athlete of most tests here. The registration ID is 14 characters long, made of the
    // birth date 05/14/10, "ANN", "M" and "SMIT", which matters because D0 has room for fewer.
    // Citizenship is cleared and no team is set, so the columns of both come out blank until a
    // test fills them.
    Athlete a;
    a.lastName = QStringLiteral("Smith");
    a.firstName = QStringLiteral("Anna");
    a.middleName = QStringLiteral("Marie");
    a.gender = Gender::female;
    a.birthDate = noon(2010, 5, 14);
    a.registrationID = QStringLiteral("051410ANNMSMIT");
    a.preferredName = QStringLiteral("Annie");
    a.registration.citizenship.clear();
    return a;
}

MeetEvent event(Stroke stroke, qint64 distance)
{
    // Number, letter and ages show up in the records as " 12A1112": the number right-aligned in
    // three columns, the letter, then the age code for 11 to 12.
    MeetEvent e;
    e.number = 12;
    e.letter = QStringLiteral("A");
    e.gender = Gender::female;
    e.stroke = stroke;
    e.distance = distance;
    e.lowAge = 11;
    e.highAge = 12;
    return e;
}

SwimResult swim(Round round, double time, Course course = Course::scy)
{
    SwimResult s;
    s.round = round;
    s.time = time;
    s.course = course;
    return s;
}

TEST(SdifBuilders, FieldTexts)
{
    // The name is last name, comma, first name and middle initial, padded to 28 columns. The long
    // last name below has 32 characters on its own, so the cut at 28 drops its end and the whole
    // first name.
    Athlete a = anna();
    EXPECT_EQ(sdifPersonName(a), QStringLiteral("Smith, Anna M").leftJustified(28));
    a.middleName.clear();
    EXPECT_EQ(sdifPersonName(a), QStringLiteral("Smith, Anna").leftJustified(28));
    a.lastName = QStringLiteral("Zoë-Ångström Vandermeulen-Smythe");
    // Accented letters stay, as real files keep them in the Windows code page.
    EXPECT_EQ(sdifPersonName(a), QStringLiteral("Zoë-Ångström Vandermeulen-Sm"));

    // Without a birth date the school year is written whatever age is passed, and with neither the
    // text is a bare "0". With a birth date the age is right-aligned in two columns, so 9 becomes
    // " 9".
    Athlete b;
    b.schoolYear = QStringLiteral("JR");
    EXPECT_EQ(sdifAgeOrClass(b, 0), QStringLiteral("JR"));
    EXPECT_EQ(sdifAgeOrClass(b, 15), QStringLiteral("JR")); // no birth date
    b.schoolYear.clear();
    EXPECT_EQ(sdifAgeOrClass(b, 0), QStringLiteral("0"));
    EXPECT_EQ(sdifAgeOrClass(anna(), 9), QStringLiteral(" 9"));
    EXPECT_EQ(sdifAgeOrClass(anna(), 14), QStringLiteral("14"));

    // Two characters for each end of the range, with a leading zero for one digit. A low age of 0
    // becomes "UN", and a high age of 99 or 109 becomes "OV".
    EXPECT_EQ(sdifAgeCode(11, 12), QStringLiteral("1112"));
    EXPECT_EQ(sdifAgeCode(0, 12), QStringLiteral("UN12"));
    EXPECT_EQ(sdifAgeCode(0, 109), QStringLiteral("UNOV"));
    EXPECT_EQ(sdifAgeCode(8, 8), QStringLiteral("0808"));
    EXPECT_EQ(sdifAgeCode(15, 99), QStringLiteral("15OV"));

    // Texts are eight columns wide, right-aligned, with minutes that run past 60 instead of an
    // hour part: 3725.5 s is 62 minutes and 5.5 s. The limit applies to the rounded value:
    // 5999.996 s would round to 100 minutes, which does not fit, so it becomes "NT". A status
    // other than ok wins over a time that is present.
    const struct {
        ResultStatus status;
        double seconds;
        const char* text;
    } times[] = {
        {ResultStatus::ok, 59.5, "   59.50"},
        {ResultStatus::ok, 65.25, " 1:05.25"},
        {ResultStatus::ok, 3600, "60:00.00"},
        {ResultStatus::ok, 3725.5, "62:05.50"},
        {ResultStatus::ok, 5999.99, "99:59.99"},
        {ResultStatus::ok, 5999.996, "      NT"},
        {ResultStatus::ok, 6000, "      NT"},
        {ResultStatus::ok, 90000, "      NT"},
        {ResultStatus::ok, 0, "      NT"},
        {ResultStatus::ok, -3, "      NT"},
        {ResultStatus::ok, std::nan(""), "      NT"},
        {ResultStatus::dq, 30.12, "      DQ"},
        {ResultStatus::ns, 0, "      NS"},
        {ResultStatus::scratch, 44, "     SCR"},
        {ResultStatus::dnf, 0, "     DNF"},
        {ResultStatus::dfs, 0, "      DQ"}, // SDIF has no false-start code
    };
    for (const auto& t : times)
        EXPECT_EQ(sdifTimeText(t.status, t.seconds), QString::fromLatin1(t.text)) << t.seconds;

    // Every written time reads back as itself.
    for (const double t : {0.01, 9.99, 59.99, 60.0, 3599.99, 3600.0, 5999.99})
        EXPECT_DOUBLE_EQ(parseSDIFTime(sdifTimeText(ResultStatus::ok, t)).first, t);
}

TEST(SdifBuilders, TeamCodeColumns)
{
    Team t;
    t.code = QStringLiteral("ABC");
    t.lsc = QStringLiteral("PC");
    t.name = QStringLiteral("Pacific Swim");
    // The LSC takes two columns and the first four characters of the code follow. A fifth
    // character goes to column 150 of C1, which is blank for shorter codes.
    EXPECT_EQ(cols(sdifC1Line(t), 12, 17), QStringLiteral("PCABC "));
    EXPECT_EQ(cols(sdifC1Line(t), 150, 150), QStringLiteral(" "));
    EXPECT_EQ(cols(sdifC1Line(t), 48, 63), QStringLiteral("Pacific Swim    ")); // the name stands in
    // A missing LSC still takes its two columns as blanks, so the code does not move to the left.
    t.lsc.clear();
    EXPECT_EQ(cols(sdifC1Line(t), 12, 17), QStringLiteral("  ABC "));
    t.lsc = QStringLiteral("PC");
    t.code = QStringLiteral("ABCDE");
    const QString c1 = sdifC1Line(t);
    EXPECT_EQ(cols(c1, 12, 17), QStringLiteral("PCABCD"));
    EXPECT_EQ(cols(c1, 150, 150), QStringLiteral("E"));
    expectRecord(c1);
    const QString c2 = sdifC2Line(t, nullptr, 5, 3, 3);
    expectRecord(c2);
    EXPECT_EQ(cols(c2, 12, 17), QStringLiteral("PCABCD"));
    // C2 has no place for the fifth character. Searching the whole line works because nothing else
    // in this record contains a capital E.
    EXPECT_EQ(c2.count(u'E'), 0);
    EXPECT_EQ(cols(c2, 18, 59).trimmed(), QString()); // no coach
    EXPECT_EQ(cols(c2, 60, 65), QStringLiteral("     5"));
    EXPECT_EQ(cols(c2, 66, 71), QStringLiteral("     3"));
    EXPECT_EQ(cols(c2, 72, 76), QStringLiteral("    3"));
    // The 12 is not passed in: it is four times the 3 before it.
    EXPECT_EQ(cols(c2, 77, 82), QStringLiteral("    12"));
    EXPECT_EQ(cols(c2, 83, 88), QStringLiteral("     0"));
    const QString e0 = sdifE0Line(t, QStringLiteral("A"), event(Stroke::free, 200), 4, 50, Course::scy, nullptr,
                                  nullptr, nullptr, std::nullopt, 0);
    // The same six characters start at column 12 in C1 and C2, 13 in E0 and 16 in F0, and the
    // fifth character of the code is left off in each relay record.
    EXPECT_EQ(cols(e0, 13, 18), QStringLiteral("PCABCD"));
    EXPECT_EQ(cols(sdifF0Line(t, QStringLiteral("A"), anna(), 14, 1, 1, Course::scy, 0), 16, 21), QStringLiteral("PCABCD"));

    // The stray spaces around the names must be trimmed before joining, or the text would start
    // with a blank and shift within its 30 columns.
    Coach coach;
    coach.firstName = QStringLiteral(" Hana");
    coach.lastName = QStringLiteral("Head ");
    coach.phone = QStringLiteral("555-0123");
    const QString withCoach = sdifC2Line(t, &coach, 0, 0, 0);
    EXPECT_EQ(cols(withCoach, 18, 47), QStringLiteral("Hana Head").leftJustified(30));
    EXPECT_EQ(cols(withCoach, 48, 59), QStringLiteral("555-0123    "));
}

TEST(SdifBuilders, HeaderRecords)
{
    const QString a0 = sdifA0Line(QStringLiteral("02"), QStringLiteral("Hana Head"), QStringLiteral("555"), noon(2024, 11, 1));
    expectRecord(a0);
    // "A0", then "1" and "V3", then six blanks, which puts the file code in columns 12 and 13.
    EXPECT_EQ(cols(a0, 1, 13), QStringLiteral("A01V3      02"));
    EXPECT_EQ(cols(a0, 44, 73), QStringLiteral("Quorvel             1.0       "));
    EXPECT_EQ(cols(a0, 74, 93).trimmed(), QStringLiteral("Hana Head"));
    // Dates are written month, day, year: 1 November 2024 is 11012024.
    EXPECT_EQ(cols(a0, 106, 113), QStringLiteral("11012024"));

    Meet meet;
    meet.name = QStringLiteral("Fall Classic");
    meet.city = QStringLiteral("Springfield");
    meet.state = QStringLiteral("PA");
    meet.startDate = noon(2024, 10, 12);
    meet.endDate = noon(2024, 10, 13);
    // Five digits for a field of four columns: the last four are kept, giving 2345, so the columns
    // after it stay in place.
    meet.altitude = 12345;
    meet.courseMode.raw = QStringLiteral("LO");
    const QString b1 = sdifB1Line(meet, QStringLiteral("9"));
    expectRecord(b1);
    EXPECT_EQ(cols(b1, 12, 41).trimmed(), QStringLiteral("Fall Classic"));
    // The country is written as "USA" although this meet sets none; the second argument follows it
    // in column 121.
    EXPECT_EQ(cols(b1, 118, 121), QStringLiteral("USA9"));
    EXPECT_EQ(cols(b1, 122, 137), QStringLiteral("1012202410132024"));
    EXPECT_EQ(cols(b1, 138, 141), QStringLiteral("2345"));
    EXPECT_EQ(cols(b1, 150, 150), QStringLiteral("L"));
    // Reads the two records back through the parser, joined by CR LF. The padded fields return
    // trimmed, and the "L" taken from the raw mode "LO" returns as the long course.
    const SDIFFile read = SDIFFile::parse(a0 + QStringLiteral("\r\n") + b1);
    EXPECT_EQ(read.fileCode, QStringLiteral("02"));
    EXPECT_EQ(read.software, QStringLiteral("Quorvel"));
    EXPECT_EQ(read.meetName, QStringLiteral("Fall Classic"));
    EXPECT_EQ(read.course, Course::lcm);
}

TEST(SdifBuilders, IndividualSwimRecord)
{
    const Athlete a = anna();
    SwimResult prelim = swim(Round::prelim, 62.34);
    prelim.heat = 3;
    prelim.lane = 5;
    prelim.place = 7;
    // The final is in short course metres, the prelim in yards and the seed in long course metres,
    // so the letters S, Y and L show that each time carries its own course.
    SwimResult finals = swim(Round::final, 61.2, Course::scm);
    finals.heat = 1;
    finals.lane = 4;
    finals.place = 2;
    finals.points = 100;
    const QString d0 = sdifD0Line(a, 14, event(Stroke::back, 100), Course::lcm, &prelim, &finals, nullptr,
                                  noon(2024, 10, 12), 63.5);
    expectRecord(d0);
    EXPECT_EQ(cols(d0, 1, 11), QStringLiteral("D01        "));
    EXPECT_EQ(cols(d0, 12, 39), QStringLiteral("Smith, Anna M").leftJustified(28));
    // Empty citizenship stays blank; without a team no attach code.
    EXPECT_EQ(cols(d0, 40, 55), QStringLiteral("051410ANNMSM    "));
    // Birth date 05142010, age 14, the athlete's sex, the event's sex, distance " 100", stroke
    // code 2, event " 12A" and ages 1112: 25 columns without separators, so one field of the wrong
    // width would shift all that follow.
    EXPECT_EQ(cols(d0, 56, 80), QStringLiteral("0514201014FF 1002 12A1112"));
    EXPECT_EQ(cols(d0, 81, 97), QStringLiteral("10122024 1:03.50L"));
    // The swim-off never swum is blank.
    EXPECT_EQ(cols(d0, 98, 124), QStringLiteral(" 1:02.34Y          1:01.20S"));
    // Prelim heat and lane, final heat and lane in two columns each, the two places in three each,
    // and the points in four. 100 is written without a decimal, since "100.0" would need five
    // columns.
    EXPECT_EQ(cols(d0, 125, 142), QStringLiteral(" 3 5 1 4  7  2 100"));
    // With a team, column 52 holds "A", followed by the citizenship in 53 to 55. The registration
    // ID before it has only columns 40 to 51, so D0 cuts its 14 characters to 12.
    Athlete attached = a;
    attached.teamID = QUuid::createUuid();
    attached.registration.citizenship = QStringLiteral("IRL");
    EXPECT_EQ(cols(sdifD0Line(attached, 9, event(Stroke::back, 100), Course::lcm, &prelim, &finals, nullptr,
                              std::nullopt, std::nullopt),
                   52, 65),
              QStringLiteral("AIRL05142010 9"));

    // Points: one decimal below 99.95, blank without a finals swim.
    finals.points = 12.5;
    EXPECT_EQ(cols(sdifD0Line(a, 14, event(Stroke::back, 100), Course::lcm, nullptr, &finals, nullptr, std::nullopt, 0), 139, 142), QStringLiteral("12.5"));
    // Zero points are left blank rather than written as a number.
    finals.points = 0;
    EXPECT_EQ(cols(sdifD0Line(a, 14, event(Stroke::back, 100), Course::lcm, nullptr, &finals, nullptr, std::nullopt, 0), 139, 142), QStringLiteral("    "));

    // An entry: no swims at all, a seed of 0 is "NT", no seed is blank.
    const QString entry = sdifD0Line(a, 14, event(Stroke::free, 50), Course::scm, nullptr, nullptr, nullptr, std::nullopt, 0);
    expectRecord(entry);
    EXPECT_EQ(cols(entry, 81, 88), QString(8, u' '));
    EXPECT_EQ(cols(entry, 89, 124), QStringLiteral("      NTS                           "));
    EXPECT_EQ(cols(entry, 125, 142), QString(18, u' '));
    // Without a seed the course letter goes too, so all nine columns are blank, while a seed of 0
    // keeps its letter after "NT".
    EXPECT_EQ(cols(sdifD0Line(a, 14, event(Stroke::free, 50), Course::scm, nullptr, nullptr, nullptr, std::nullopt,
                              std::nullopt),
                   89, 97),
              QString(9, u' '));

    // A final-only swim with a seed, as a real results file writes it
    // (seed, blank prelim, blank swim-off, the final) and a DQ with its course.
    SwimResult only = swim(Round::final, 25.0);
    EXPECT_EQ(cols(sdifD0Line(a, 14, event(Stroke::free, 25), Course::scy, nullptr, &only, nullptr, std::nullopt, 26.1),
                   89, 124),
              QStringLiteral("   26.10Y                     25.00Y"));
    // A disqualified swim keeps its time marked "X" where the seed's course,
    // else the meet's, is its own; otherwise, and without a time, "DQ" and
    // its course, as real files write a disqualification.
    only.status = ResultStatus::dq;
    // Each row changes what the seed and the meet say about the course of the same yards swim. The
    // seed is asked first: in the second row it says long course, so the time is dropped even
    // though the meet is in yards. The "X" takes the column of the course letter, so a time marked
    // that way shows no course of its own.
    const struct {
        const char* name;
        double time;
        std::optional<double> seed;
        Course seedCourse;
        std::optional<Course> meetCourse;
        const char* written;
    } disqualified[] = {
        {"a seed in its course", 25.0, 26.1, Course::scy, std::nullopt, "   25.00X"},
        {"a seed in another course", 25.0, 26.1, Course::lcm, Course::scy, "      DQY"},
        {"no seed, the meet in its course", 25.0, std::nullopt, Course::scy, Course::scy, "   25.00X"},
        {"no seed, the meet in another course", 25.0, std::nullopt, Course::scy, Course::lcm, "      DQY"},
        {"no seed, no meet course", 25.0, std::nullopt, Course::scy, std::nullopt, "      DQY"},
        {"no time", 0, 26.1, Course::scy, Course::scy, "      DQY"},
        {"a time beyond the columns", 6000, 26.1, Course::scy, Course::scy, "      DQY"},
    };
    for (const auto& c : disqualified) {
        only.time = c.time;
        // Columns 116 to 124 are the final's: eight for the time and one for the letter.
        EXPECT_EQ(cols(sdifD0Line(a, 14, event(Stroke::free, 25), Course::scy, nullptr, &only, nullptr, std::nullopt,
                                  c.seed, c.seedCourse, c.meetCourse),
                       116, 124),
                  QLatin1String(c.written))
            << c.name;
    }

    // A swim-off without a final: its heat, lane and place, no points.
    SwimResult swimOff = swim(Round::swimOff, 30.5);
    // The swim-off uses the heat, lane and place columns that a final would fill, so 9, 2 and 1
    // appear there and the prelim's columns stay blank. Its 5 points must not appear.
    swimOff.heat = 9;
    swimOff.lane = 2;
    swimOff.place = 1;
    swimOff.points = 5;
    const QString off = sdifD0Line(a, 14, event(Stroke::free, 50), Course::scy, nullptr, nullptr, &swimOff, std::nullopt, 0);
    EXPECT_EQ(cols(off, 107, 124), QStringLiteral("   30.50Y         "));
    EXPECT_EQ(cols(off, 125, 142), QStringLiteral("     9 2     1    "));
}

TEST(SdifBuilders, DivingRecord)
{
    // Distance 0 is not printed for diving: the board height takes the distance columns, and "H"
    // is the stroke code. Without a board the record says 1.
    MeetEvent dive = event(Stroke::diving, 0);
    dive.diveBoard = 3;
    SwimResult prelim = swim(Round::prelim, 0);
    prelim.divePointsTotal = 245.3;
    const QString d0 = sdifD0Line(anna(), 14, dive, Course::scy, &prelim, nullptr, nullptr, std::nullopt, 0);
    EXPECT_EQ(cols(d0, 68, 72), QStringLiteral("   3H"));
    // The points total takes the place of the time, written with two decimals, and the course
    // column stays blank. The time of 0 does not turn it into "NT".
    EXPECT_EQ(cols(d0, 98, 106), QStringLiteral("  245.30 "));
    prelim.status = ResultStatus::dq;
    EXPECT_EQ(cols(sdifD0Line(anna(), 14, dive, Course::scy, &prelim, nullptr, nullptr, std::nullopt, 0), 98, 106),
              QStringLiteral("      DQY"));
    dive.diveBoard.reset();
    const QString noBoard = sdifD0Line(anna(), 14, dive, Course::scy, nullptr, nullptr, nullptr, std::nullopt, 0);
    EXPECT_EQ(cols(noBoard, 68, 72), QStringLiteral("   1H"));
    // The text in `d0` was built before the board was reset, so it still carries 3. The parser
    // files swims under a team, hence the C1 line in front.
    const SDIFSwim back = SDIFFile::parse(QStringLiteral("C11  SWIM\n") + d0).teams.at(0).swims.at(0);
    EXPECT_EQ(back.stroke, Stroke::diving);
    EXPECT_EQ(back.diveBoard, 3);
}

TEST(SdifBuilders, RelayAndRegistrationRecords)
{
    Team t;
    t.code = QStringLiteral("SWIM");
    t.lsc = QStringLiteral("MA");
    // 110.4 s prints as 1:50.40, and the seed of 112 s as 1:52.00.
    SwimResult finals = swim(Round::final, 110.4);
    finals.place = 1;
    finals.points = 40;
    const QString e0 = sdifE0Line(t, QStringLiteral("A"), event(Stroke::im, 200), 3, 41, Course::scy, nullptr, &finals,
                                  nullptr, noon(2024, 10, 13), 112);
    expectRecord(e0);
    // Relay letter, team code, the argument 3 in two columns, sex, distance " 200", stroke code 7,
    // event " 12A", ages 1112 and the argument 41 in three columns.
    EXPECT_EQ(cols(e0, 1, 37), QStringLiteral("E01        AMASWIM 3F 2007 12A1112 41"));
    EXPECT_EQ(cols(e0, 38, 81), QStringLiteral("10132024 1:52.00Y                   1:50.40Y"));
    // Same layout as in D0. The final's heat and lane were never set and print as 0, whereas the
    // prelim, which has no swim at all, is blank.
    EXPECT_EQ(cols(e0, 82, 99), QStringLiteral("     0 0     140.0"));
    // Free and medley relays have codes of their own; a back, breast or fly
    // relay keeps its stroke's code rather than turning freestyle.
    for (const auto& [stroke, code] : {std::pair{Stroke::free, "6"}, std::pair{Stroke::im, "7"},
                                       std::pair{Stroke::back, "2"}, std::pair{Stroke::breast, "3"},
                                       std::pair{Stroke::fly, "4"}}) {
        // Column 26 holds the stroke code. Parsing it back must give the stroke it came from, so
        // the relay codes 6 and 7 have to read as free and medley.
        const QString relay = sdifE0Line(t, QStringLiteral("A"), event(stroke, 200), 0, 0, Course::scy, nullptr,
                                         nullptr, nullptr, std::nullopt, 0);
        EXPECT_EQ(cols(relay, 26, 26), QLatin1String(code));
        EXPECT_EQ(parseSDIFStroke(cols(relay, 26, 26)).first, stroke);
    }

    const QString f0 = sdifF0Line(t, QStringLiteral("A"), anna(), 14, 0, 3, Course::scy, 30.12);
    expectRecord(f0);
    EXPECT_EQ(cols(f0, 1, 22), QStringLiteral("F01            MASWIMA"));
    // After the birth date, age and sex come three one-digit columns, here "003": a fixed 0 and
    // the two numbers passed in. The time with its course follows, then four blanks.
    EXPECT_EQ(cols(f0, 63, 92), QStringLiteral("   0514201014F003   30.12Y    "));
    // A results file leaves the rounds a leg did not swim blank, and a leg
    // without a time.
    EXPECT_EQ(cols(sdifF0Line(t, QStringLiteral("A"), anna(), 14, 0, 3, Course::scy, 0, true), 63, 92),
              QStringLiteral("   0514201014F  3             "));
    // F0 and D3 have room for all 14 characters of the registration ID, which D0 cuts short,
    // followed by the preferred name in 15 columns.
    EXPECT_EQ(cols(f0, 93, 121), QStringLiteral("051410ANNMSMITAnnie          "));

    const QString d3 = sdifD3Line(anna());
    expectRecord(d3);
    EXPECT_EQ(cols(d3, 1, 31), QStringLiteral("D3051410ANNMSMITAnnie          "));
}

TEST(SdifBuilders, TerminatorCounts)
{
    // Bare record codes are enough, since lines are told apart by their first two characters. Each
    // longer G0 line has 3 + 52 characters before its sequence number, which puts that number in
    // column 56.
    const QStringList lines{
        QStringLiteral("A0"), QStringLiteral("C1"), QStringLiteral("D0"), QStringLiteral("D3"), QStringLiteral("D0"),
        QStringLiteral("E0"), QStringLiteral("F0"),
        QStringLiteral("G01") + QString(52, u' ') + QStringLiteral("1"),
        QStringLiteral("G01") + QString(52, u' ') + QStringLiteral("2"),
        QStringLiteral("G01"), // too short to carry a sequence number
    };
    const QString z0 = sdifZ0Line(lines, QStringLiteral("02"));
    expectRecord(z0);
    EXPECT_EQ(cols(z0, 1, 13), QStringLiteral("Z01        02"));
    // The leading 0 reflects that there is no B1 line, and the 2 counts the D0 lines. Of three G0
    // lines only the one with sequence number 1 counts, so the last field is 1, not 3.
    EXPECT_EQ(cols(z0, 44, 86), QStringLiteral("  0  1   1   1     2     1    1     1     1"));
}

TEST(SdifBuilders, SwimListHelpers)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    // Two finals with different times show that the first in list order is returned, not the last.
    // The times serve only as labels.
    QList<SwimResult> swims{swim(Round::final, 1), swim(Round::prelim, 2), swim(Round::final, 3)};
    EXPECT_EQ(firstResult(swims, Round::final)->time, 1);
    EXPECT_EQ(firstResult(swims, Round::prelim)->time, 2);
    EXPECT_FALSE(firstResult(swims, Round::swimOff));
    EXPECT_FALSE(hasSwimOffResult(swims));
    swims.append(swim(Round::swimOff, 4));
    EXPECT_TRUE(hasSwimOffResult(swims));

    Athlete x;
    x.id = a;
    QHash<QUuid, Athlete> byID{{a, x}};
    // A leg without an ID and a leg whose ID is not in the map are both skipped, so three legs
    // give one athlete.
    const std::vector<std::optional<QUuid>> legs{std::nullopt, b, a};
    const QList<Athlete> found = legAthletes(legs, byID);
    // ASSERT, because the next line indexes the list and an empty one would crash the test.
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].id, a);
    // Only the first swim gets an athlete; the second keeps an unset ID, which must match nobody.
    swims[0].athleteID = a;
    EXPECT_TRUE(hasAthleteID(swims[0], a));
    EXPECT_FALSE(hasAthleteID(swims[0], b));
    EXPECT_FALSE(hasAthleteID(swims[1], a));
}

} // namespace
} // namespace sdif_builders_test
} // namespace qvl
