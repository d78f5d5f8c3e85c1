#include "formats/hytek/hy3_builders.h"
#include "formats/hytek/hytek_latin.h"
#include "store/document/text_decoding.h"
#include "formats/hytek/hy3_writer_support.h"

#include <QDate>
#include <QTime>

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::cols;

QDateTime noon(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(12, 0), Qt::LocalTime);
}

Team sampleTeam()
{
    Team team;
    team.code = QStringLiteral("SWIM");
    team.name = QStringLiteral("Swim Club");
    team.lsc = QStringLiteral("MA");
    team.teamType = TeamType::ageGroup;
    team.registration = RegistrationType::bcssa;
    team.address = QStringLiteral("1 Pool Road");
    team.city = QStringLiteral("Springfield");
    team.state = QStringLiteral("PA");
    team.zip = QStringLiteral("19000");
    team.country = QStringLiteral("usa");
    team.dayPhone = QStringLiteral("555-0100");
    team.fax = QStringLiteral("555-0199");
    team.email = QStringLiteral("team@example.org");
    return team;
}

SwimResult swim(ResultStatus status, const QString& dqCode = QString())
{
    SwimResult r;
    r.status = status;
    r.dqCode = dqCode;
    r.time = 61.5;
    return r;
}

TEST(Hy3Builders, HeaderLines)
{
    const QDateTime now(QDate(2024, 3, 5), QTime(14, 7), Qt::LocalTime);
    EXPECT_EQ(hy3TimestampText(now), QLatin1String("03052024 02:07 PM"));
    EXPECT_EQ(hy3TimestampText(QDateTime(QDate(2024, 3, 5), QTime(0, 30), Qt::LocalTime)),
              QLatin1String("03052024 12:30 AM"));

    const QString a1 = hy3A1Line(QStringLiteral("02"), QStringLiteral("Meet Entries"), QStringLiteral("Club DB"), now);
    EXPECT_EQ(cols(a1, 1, 4), QLatin1String("A102"));
    EXPECT_EQ(cols(a1, 5, 29), QStringLiteral("Meet Entries").leftJustified(25));
    EXPECT_EQ(cols(a1, 30, 58), QStringLiteral("Hy-Tek, Ltd    Win-TM 8.0Gb  "));
    EXPECT_EQ(cols(a1, 59, 75), QLatin1String("03052024 02:07 PM"));
    EXPECT_EQ(cols(a1, 76, 82), QLatin1String("Club DB"));

    // No age-up date: the start date stands in.
    const QString b1 = hy3B1Line(QStringLiteral("Open"), QStringLiteral("Pool"), noon(2024, 3, 5), noon(2024, 3, 6),
                                 std::nullopt);
    EXPECT_EQ(cols(b1, 93, 116), QLatin1String("030520240306202403052024"));
    EXPECT_EQ(cols(hy3B1Line(QString(), QString(), std::nullopt, std::nullopt, std::nullopt), 93, 116),
              QString(24, u' '));

    const QString b2 = hy3B2Line(Course::lcm, QStringLiteral("LO"), 12.5);
    EXPECT_EQ(cols(b2, 3, 95), QString(93, u' '));
    EXPECT_EQ(cols(b2, 96, 108), QLatin1String("   L  12.50LO"));

    test::expectWellFormedHy3({a1, b1, b2});
}

TEST(Hy3Builders, TeamLines)
{
    Team team = sampleTeam();
    const QString c1 = hy3C1Line(team);
    EXPECT_EQ(cols(c1, 3, 7), QLatin1String("SWIM "));
    EXPECT_EQ(cols(c1, 38, 53), QStringLiteral("SWIM").leftJustified(16)); // no short name
    EXPECT_EQ(cols(c1, 54, 55), QLatin1String("MA"));
    EXPECT_EQ(cols(c1, 120, 122), QLatin1String("AGE"));
    team.shortName = QStringLiteral("Swimmers");
    EXPECT_EQ(cols(hy3C1Line(team), 38, 53), QStringLiteral("Swimmers").leftJustified(16));
    // A name keeps the letters of the code page, as an athlete's does.
    team.name = QStringLiteral("Genève Natation 1885");
    team.shortName = QStringLiteral("Bülach");
    EXPECT_EQ(cols(hy3C1Line(team), 8, 37), QStringLiteral("Genève Natation 1885").leftJustified(30));
    EXPECT_EQ(cols(hy3C1Line(team), 38, 53), QStringLiteral("Bülach").leftJustified(16));
    EXPECT_EQ(cols(hy3B1Line(QStringLiteral("Coupe de Genève"), QString(), std::nullopt, std::nullopt, std::nullopt),
                   3, 47),
              QStringLiteral("Coupe de Genève").leftJustified(45));
    team.name = QStringLiteral("Swim Club");
    team.shortName = QStringLiteral("Swimmers");

    const QString c2 = hy3C2Line(team);
    EXPECT_EQ(cols(c2, 63, 67), QLatin1String("Sprin"));
    EXPECT_EQ(cols(c2, 93, 107), QLatin1String("PA19000     USA"));
    EXPECT_EQ(cols(c2, 109, 112), QLatin1String("BCSS"));

    // Without a coach: blank name and cell, the team's phone, fax and e-mail.
    const QString c3 = hy3C3Line(team, nullptr);
    EXPECT_EQ(cols(c3, 3, 32), QString(30, u' '));
    EXPECT_EQ(cols(c3, 33, 52), QStringLiteral("555-0100").leftJustified(20));
    EXPECT_EQ(cols(c3, 53, 72), QString(20, u' '));
    EXPECT_EQ(cols(c3, 73, 92), QStringLiteral("555-0199").leftJustified(20));
    EXPECT_EQ(cols(c3, 93, 128), QStringLiteral("team@example.org").leftJustified(36));

    // A coach's empty phone and e-mail still win over the team's; a blank
    // first name leaves no leading blank.
    Coach coach;
    coach.lastName = QStringLiteral("Ng");
    coach.cell = QStringLiteral("555-0111");
    const QString withCoach = hy3C3Line(team, &coach);
    EXPECT_EQ(cols(withCoach, 3, 32), QStringLiteral("Ng").leftJustified(30));
    EXPECT_EQ(cols(withCoach, 33, 52), QString(20, u' '));
    EXPECT_EQ(cols(withCoach, 53, 72), QStringLiteral("555-0111").leftJustified(20));
    EXPECT_EQ(cols(withCoach, 93, 128), QString(36, u' '));

    test::expectWellFormedHy3({c1, c2, c3, withCoach});
}

TEST(Hy3Builders, AthleteLine)
{
    Athlete athlete;
    athlete.gender = Gender::female;
    athlete.lastName = QStringLiteral("Müller");
    athlete.firstName = QStringLiteral("Zoë");
    athlete.middleName = QStringLiteral("quinn");
    athlete.registrationID = QStringLiteral(" ABC123 ");
    athlete.birthDate = noon(2024, 3, 5);
    athlete.schoolYear = QStringLiteral("SO");

    const QString d1 = hy3D1Line(athlete, 123456, 7);
    EXPECT_EQ(cols(d1, 3, 8), QLatin1String("F23456"));
    // Names keep their accented letters; the id starts at its column.
    EXPECT_EQ(cols(d1, 9, 28), QStringLiteral("Müller").leftJustified(20));
    EXPECT_EQ(cols(d1, 29, 48), QStringLiteral("Zoë").leftJustified(20));
    EXPECT_EQ(cols(d1, 69, 69), QLatin1String("q"));
    EXPECT_EQ(cols(d1, 70, 83), QLatin1String("ABC123        "));
    // A letter the Windows code page lacks is folded.
    athlete.lastName = QStringLiteral("Čapek");
    EXPECT_EQ(cols(hy3D1Line(athlete, 1, 7), 9, 28), QStringLiteral("Capek").leftJustified(20));
    EXPECT_EQ(cols(d1, 89, 101), QLatin1String("03052024  7SO"));

    athlete.registrationID.clear();
    athlete.birthDate.reset();
    const QString plain = hy3D1Line(athlete, 7, 12);
    EXPECT_EQ(cols(plain, 4, 8), QLatin1String("    7"));
    EXPECT_EQ(cols(plain, 70, 83), QString(14, u' '));
    EXPECT_EQ(cols(plain, 89, 96), QString(8, u' '));
    test::expectWellFormedHy3({d1, plain});
}

// Every name goes out readable: what the Windows code page holds as it is,
// other Latin letters as their plain letters, other scripts in Latin
// letters; the file's bytes are the code page's and the checksum adds them.
TEST(Hy3Builders, NamesInAnyScriptGoOutReadable)
{
    const struct {
        const char* stored;
        const char* written;
    } cases[] = {
        {"Müller", "Müller"},
        {"Šimunović", "Šimunovic"},       // Š and š are bytes 0x8A, 0x9A
        {"Žaneta Œuvre Ÿves", "Žaneta Œuvre Ÿves"},
        {"Łukasz Gergő", "Lukasz Gergo"},
        {"Щукин", "Shchukin"},
        {"Жукова Юлия", "Zhukova Yuliya"},
        {"Чернышёв", "Chernyshëv"},
        {"Ђоковић", "Dokovic"},
        {"Παπαδόπουλος", "Papadópoulos"},
        {"O\u2019Brien", "O\u2019Brien"}, // the code page's right quote
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const QString written = hy3LatinText(QString::fromUtf8(c.stored));
        EXPECT_EQ(written, QString::fromUtf8(c.written));
        EXPECT_EQ(hy3NameField(QString::fromUtf8(c.stored), 20), QString::fromUtf8(c.written).leftJustified(20, u' ', true));
        for (const QChar ch : written)
            EXPECT_TRUE(windows1252Holds(ch.unicode())) << int(ch.unicode());
    }
    EXPECT_EQ(hytekFileBytes(QStringLiteral("Šš é")), QByteArray("\x8A\x9A \xE9"));
    // A decoded line reads its letters back as the code page's.
    EXPECT_EQ(decodeTextFile(hytekFileBytes(hy3LatinText(QStringLiteral("Šimunović")))), QStringLiteral("Šimunovic"));

    Athlete athlete;
    athlete.lastName = QStringLiteral("Šimunović");
    athlete.firstName = QStringLiteral("Šime");
    const QString d1 = hy3D1Line(athlete, 1, 12);
    EXPECT_EQ(cols(d1, 9, 28), QStringLiteral("Šimunovic").leftJustified(20));
    test::expectWellFormedHy3({d1});
    // The checksum counts Š as its byte 0x8A (138), not as U+0160 (352): the
    // same line with the byte's Latin-1 twin in its place sums alike.
    QString twin = d1.left(128);
    twin.replace(QChar(0x0160), QChar(0x8A)).replace(QChar(0x0161), QChar(0x9A));
    EXPECT_EQ(d1.right(2), hy3LineChecksum(twin));
}

TEST(Hy3Builders, EntryFlagsAndSeedLine)
{
    EXPECT_EQ(hy3E1EntryFlags(true, Round::timeTrial), QStringLiteral("X") + QString(11, u' ') + u'T' + QString(32, u' '));
    EXPECT_EQ(hy3E1EntryFlags(false, Round::swimOff).mid(12, 1), QLatin1String("S"));
    EXPECT_EQ(hy3E1EntryFlags(false, Round::prelim), QString(45, u' '));
    EXPECT_EQ(hy3E1EntryFlags(false, std::nullopt), QString(45, u' '));

    const QString seed = hy3SeedLine(3, 12, QStringLiteral("E2P"));
    EXPECT_EQ(cols(seed, 1, 26), QStringLiteral("E2P") + QString(17, u' ') + QStringLiteral("  3 12"));
    test::expectWellFormedHy3({seed});
}

// The time code and code columns of the result line, and whether an H1
// follows; a valid swim never gets an H1, whatever code it holds.
TEST(Hy3Builders, StatusCodesAndDisqualificationLines)
{
    struct Case {
        ResultStatus status;
        const char* dqCode;
        const char* columns13to15;
        const char* h1; // code and start of the description, or null
    };
    const Case cases[] = {
        {ResultStatus::ok, "", "   ", nullptr},
        {ResultStatus::ok, "6F", "   ", nullptr},
        {ResultStatus::ns, "6F", "R  ", nullptr},
        {ResultStatus::scratch, "6F", "S  ", nullptr},
        {ResultStatus::dq, "", "Q  ", "  Judged"},
        {ResultStatus::dq, "6FX", "Q6F", "6FJudged"},
        {ResultStatus::dnf, "", "D  ", nullptr},
        {ResultStatus::dnf, "2A", "D2A", "2AJudged"},
        {ResultStatus::dfs, "", "F7B", "7BJudged"},
        {ResultStatus::dfs, "9C", "F9C", "9CJudged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.columns13to15) + " / " + c.dqCode);
        const SwimResult r = swim(c.status, QString::fromLatin1(c.dqCode));
        EXPECT_EQ(cols(hy3ResultLine(r, false, QStringLiteral("E2")), 13, 15), QLatin1String(c.columns13to15));
        const auto h1 = hy3DQLine(r, QStringLiteral("Judged"));
        ASSERT_EQ(h1.has_value(), c.h1 != nullptr);
        if (h1) {
            EXPECT_EQ(cols(*h1, 1, 10), QStringLiteral("H1") + QLatin1String(c.h1));
            test::expectWellFormedHy3({*h1});
        }
    }
    // A declared false start without a code or text gets its standard text;
    // a disqualification without either a blank one.
    EXPECT_EQ(cols(*hy3DQLine(swim(ResultStatus::dfs), QString()), 1, 24), QLatin1String("H17BDeclared false start"));
    EXPECT_EQ(cols(*hy3DQLine(swim(ResultStatus::dq), QString()), 1, 128), QStringLiteral("H1").leftJustified(128));
}

TEST(Hy3Builders, ResultLine)
{
    SwimResult r;
    r.round = Round::prelim;
    r.course = Course::scm;
    r.time = -3.25;
    r.heat = 4;
    r.lane = 5;
    r.place = 12;
    r.isExhibition = true;
    r.swimDate = noon(2024, 3, 5);

    const QString e2 = hy3ResultLine(r, false, QStringLiteral("E2"));
    // The place in the heat stays 0 when unknown: the overall place is not it.
    EXPECT_EQ(cols(e2, 1, 33), QLatin1String("E2P    0.00S   X   0  4  5  0  12"));
    EXPECT_EQ(cols(e2, 66, 73), QLatin1String("   -3.25"));
    EXPECT_EQ(cols(e2, 88, 95), QLatin1String("03052024"));

    r.placeInHeat = 2;
    r.time = 65.4;
    const QString f2 = hy3ResultLine(r, true, QStringLiteral("F2"));
    EXPECT_EQ(cols(f2, 4, 11), QLatin1String("   65.40"));
    EXPECT_EQ(cols(f2, 27, 33), QLatin1String("  2  12"));
    EXPECT_EQ(cols(f2, 88, 102), QString(15, u' '));
    EXPECT_EQ(cols(f2, 103, 110), QLatin1String("03052024"));

    // A diving result writes its points where the time stands.
    r.stroke = Stroke::diving;
    r.divePointsTotal = 245.35;
    EXPECT_EQ(cols(hy3ResultLine(r, false, QStringLiteral("E2")), 4, 11), QLatin1String("  245.35"));
    test::expectWellFormedHy3({e2, f2});
}

TEST(Hy3Builders, SplitLines)
{
    // The count is the distance at the split divided by 25, in every course.
    const QStringList longCourse = hy3G1Lines({30.1, 62.5}, Round::final, Course::lcm, 100);
    ASSERT_EQ(longCourse.size(), 1);
    EXPECT_EQ(cols(longCourse[0], 1, 24), QLatin1String("G1F 2   30.10F 4   62.50"));
    EXPECT_EQ(cols(longCourse[0], 25, 128), QString(104, u' '));

    const QStringList shortCourse = hy3G1Lines({30.1, 62.5}, Round::semi, Course::scy, 100);
    EXPECT_EQ(cols(shortCourse[0], 1, 24), QLatin1String("G1S 2   30.10S 4   62.50"));
    const struct {
        std::vector<double> splits;
        Course course;
        qint64 distance;
        const char* counts;
    } cases[] = {
        {{15.1, 31.0, 47.2, 62.5}, Course::scy, 100, "1234"},  // 100 yards split every 25
        {{24.4, 51.1, 79.0, 107.9}, Course::scy, 200, "2468"}, // the SEC results' 200s
        {{30.1, 62.5}, Course::lcm, 0, "24"},                  // no distance: a split per length
        {{15.1, 31.0}, Course::scm, 0, "12"},
        {{15.1, 31.0, 47.2}, Course::scy, 100, "123"},         // uneven parts: a split per length
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counts);
        const QString line = hy3G1Lines(c.splits, Round::final, c.course, c.distance).front();
        QString counts;
        for (size_t i = 0; i < c.splits.size(); ++i)
            counts += cols(line, 3 + 11 * int(i) + 1, 3 + 11 * int(i) + 2).trimmed();
        EXPECT_EQ(counts, QLatin1String(c.counts));
    }

    EXPECT_TRUE(hy3G1Lines({}, Round::final, Course::scy).isEmpty());
    EXPECT_TRUE(hy3G1Lines({30.1}, Round::final, Course::scy).isEmpty());

    std::vector<double> many;
    for (int i = 1; i <= 50; ++i)
        many.push_back(30.0 * i);
    const QStringList lines = hy3G1Lines({many.begin(), many.begin() + 23}, Round::prelim, Course::scy);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(cols(lines[0], 113, 123), QLatin1String("P11  330.00"));
    EXPECT_EQ(cols(lines[1], 3, 13), QLatin1String("P12  360.00"));
    EXPECT_EQ(cols(lines[2], 3, 13), QLatin1String("P23  690.00"));
    EXPECT_EQ(cols(lines[2], 14, 128), QString(115, u' '));
    // The 1650's last split, at 66 lengths of 25: the count keeps its last
    // two digits.
    EXPECT_EQ(cols(hy3G1Lines(many, Round::final, Course::scy, 2500).last(), 58, 68), QLatin1String("F00 1500.00"));
    test::expectWellFormedHy3(lines);
}

TEST(Hy3Builders, RelayLegLine)
{
    Athlete first;
    first.lastName = QStringLiteral("Lo");
    Athlete third;
    third.gender = Gender::female;
    third.lastName = QStringLiteral("Abernathy");
    const QString f3 = hy3F3Line({std::make_pair(first, qint64(2)), std::nullopt, std::make_pair(third, qint64(15)),
                                  std::nullopt, std::make_pair(first, qint64(2))},
                                 Round::prelim);
    // The known legs one after another with their leg numbers, as real files
    // list them; an alternate follows the four.
    EXPECT_EQ(cols(f3, 3, 15), QLatin1String("M    2Lo   P1"));
    EXPECT_EQ(cols(f3, 16, 28), QLatin1String("F   15AbernP3"));
    EXPECT_EQ(cols(f3, 29, 41), QLatin1String("M    2Lo   P5"));
    EXPECT_EQ(cols(f3, 42, 128), QString(87, u' '));
    EXPECT_EQ(cols(hy3F3Line({std::nullopt, std::nullopt, std::make_pair(third, qint64(15))}, Round::final), 3, 15),
              QLatin1String("F   15AbernF3"));
    EXPECT_EQ(cols(hy3F3Line({std::make_pair(first, qint64(2))}, std::nullopt), 3, 15), QLatin1String("M    2Lo   F1"));
    test::expectWellFormedHy3({f3});
}

} // namespace
} // namespace qvl
