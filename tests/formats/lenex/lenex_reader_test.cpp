// Reading LENEX results: how events, rounds, age groups, statuses, places,
// heats, times, splits and relay legs come out of the file, and what the
// reader does with values and documents it must not trust.

#include "lenex_test_support.h"

#include "common/peak_memory.h"
#include "formats/lenex/lenex_xml.h"
#include "model/dates.h"
#include "platform/error.h"
#include "store/backups/zip_writer.h"

namespace qvl {
namespace {

using namespace test;

// Reads a one-event document holding the given result lines and hands back its result. The default
// swim style lets a test that cares about the RESULT element alone leave the event out of sight.
LenexResult onlyResult(const QByteArray& results, const QByteArray& swimstyle =
                                                       "<SWIMSTYLE distance=\"100\" stroke=\"FREE\"/>")
{
    const LenexMeet meet = readOrFail(oneEventDocument(results, swimstyle));
    // ASSERT_EQ needs a function returning void, so a wrong count is recorded here and the
    // function goes on. With no results it returns a default LenexResult, because front() of an
    // empty vector is undefined. Expected values equal to the defaults would still match then, and
    // this line is what reports the failure.
    EXPECT_EQ(meet.results.size(), 1u);
    return meet.results.empty() ? LenexResult{} : meet.results.front();
}

// Packs the data as an archive with one entry of the given name. The entry's date is fixed, so the
// test input does not depend on the clock.
QByteArray zipOf(const QString& name, const QByteArray& data)
{
    ZipWriter writer;
    writer.add(name, data);
    return writer.archiveData(QDateTime(QDate(2024, 3, 1), QTime(12, 0)));
}

// The distance expected is that of the whole swim: 100 with a relaycount of 4 gives 400, and 200
// with 4 gives 800. A relaycount that is 1, absent or unreadable leaves an individual swim at its
// own distance. MEDLEY, IMRELAY and IM all become Stroke::im, and a missing or unknown stroke
// becomes free.
TEST(LenexReader, SwimStyleGivesDistanceRelayAndStroke)
{
    const struct {
        const char* swimstyle;
        // Wider than int because a row expects 1073741824 to come through whole. Multiplied by its
        // relaycount of 4 it would be 4294967296, past the int maximum of 2147483647, so that row
        // expects the single distance and no relay. A distance of 4611686018427387904 is expected
        // as 0.
        qint64 distance;
        bool isRelay;
        Stroke stroke;
    } cases[] = {
        {R"(<SWIMSTYLE distance="100" relaycount="4" stroke="MEDLEY"/>)", 400, true, Stroke::im},
        {R"(<SWIMSTYLE distance="100" relaycount="1" stroke="FLY"/>)", 100, false, Stroke::fly},
        {R"(<SWIMSTYLE distance="100" stroke="BACK"/>)", 100, false, Stroke::back},
        {R"(<SWIMSTYLE distance="100" relaycount="x" stroke="BREAST"/>)", 100, false, Stroke::breast},
        {R"(<SWIMSTYLE distance="200" relaycount="4" stroke="IMRELAY"/>)", 800, true, Stroke::im},
        {R"(<SWIMSTYLE distance="200" stroke="IM"/>)", 200, false, Stroke::im},
        {R"(<SWIMSTYLE distance="50"/>)", 50, false, Stroke::free},
        {R"(<SWIMSTYLE distance="50" stroke="UNKNOWN"/>)", 50, false, Stroke::free},
        // A whole distance beyond int: the relay count does not read.
        {R"(<SWIMSTYLE distance="1073741824" relaycount="4" stroke="FREE"/>)", 1073741824, false, Stroke::free},
        {R"(<SWIMSTYLE distance="100" relaycount="4611686018427387904" stroke="FREE"/>)", 100, false, Stroke::free},
        {R"(<SWIMSTYLE distance="4611686018427387904" stroke="FREE"/>)", 0, false, Stroke::free},
    };
    for (const auto& c : cases) {
        const LenexResult r = onlyResult(R"(<RESULT eventid="1" swimtime="00:01:00.00"/>)", c.swimstyle);
        EXPECT_EQ(r.distance, c.distance) << c.swimstyle;
        EXPECT_EQ(r.isRelay, c.isRelay) << c.swimstyle;
        EXPECT_EQ(r.stroke, c.stroke) << c.swimstyle;
    }
}

// The round is matched by how its text begins and without regard to case, so "prel" is a prelim
// just as "PRE" is. TIM and an absent attribute both count as a final.
TEST(LenexReader, RoundsByTheirBeginning)
{
    // The nullptr row stands for an event without a round attribute, which is a different document
    // from one with an empty value.
    const struct {
        const char* round;
        Round expected;
    } cases[] = {{"SOP", Round::swimOff}, {"PRE", Round::prelim}, {"prel", Round::prelim}, {"SEM", Round::semi},
                 {"FIN", Round::final}, {"TIM", Round::final}, {nullptr, Round::final}};
    for (const auto& c : cases) {
        // The first piece must be a QByteArray: two plain character pointers cannot be joined with
        // +. For the nullptr row nothing is inserted, and the failure messages below print
        // "absent" because a null pointer must not be streamed.
        const QByteArray round = c.round ? QByteArray(" round=\"") + c.round + "\"" : QByteArray();
        // Written out here because onlyResult() can vary the swim style and the results but not
        // the attributes of the EVENT element.
        const QByteArray doc = lenexDocument(
            "<SESSIONS><SESSION date=\"2024-03-01\"><EVENTS><EVENT eventid=\"1\" number=\"3\"" + round
            + "><SWIMSTYLE distance=\"50\" stroke=\"FREE\"/></EVENT></EVENTS></SESSION></SESSIONS>"
              "<CLUBS><CLUB code=\"C\"><ATHLETES><ATHLETE lastname=\"A\"><RESULTS><RESULT eventid=\"1\"/>"
              "</RESULTS></ATHLETE></ATHLETES></CLUB></CLUBS>");
        const LenexMeet meet = readOrFail(doc);
        ASSERT_EQ(meet.results.size(), 1u) << (c.round ? c.round : "absent");
        EXPECT_EQ(meet.results[0].round, c.expected) << (c.round ? c.round : "absent");
    }
}

// A result takes the ages of the group its agegroupid names, and bounds of -1 mean open, read as 0
// to 109. The event takes the ages of its last group, here the open one, and not the 10 to 12 of
// the first.
TEST(LenexReader, AgeGroupsSetResultAgesAndTheLastSetsTheEvent)
{
    // The three results of event 1 have different times on purpose: listings of one athlete with
    // the same event and time are merged into one swim, which would spoil the count. Event 2 has
    // no age groups, event 3 has no swim style, and event 99 is not declared.
    const QByteArray doc = lenexDocument(
        R"(<SESSIONS><SESSION date="2024-03-01"><EVENTS><EVENT eventid="1" number="1" gender="M">
           <SWIMSTYLE distance="100" stroke="FREE"/>
           <AGEGROUPS><AGEGROUP agegroupid="10" agemin="10" agemax="12"/><AGEGROUP agegroupid="11" agemin="-1" agemax="-1"/></AGEGROUPS>
           </EVENT><EVENT eventid="2" number="2"><SWIMSTYLE distance="50" stroke="BACK"/></EVENT>
           <EVENT eventid="3" number="3"/></EVENTS></SESSION></SESSIONS>
           <CLUBS><CLUB code="C"><ATHLETES><ATHLETE lastname="A" firstname="B"><RESULTS>
           <RESULT eventid="1" agegroupid="10" swimtime="00:01:01.00"/>
           <RESULT eventid="1" agegroupid="11" swimtime="00:01:02.00"/><RESULT eventid="1" swimtime="00:01:03.00"/>
           <RESULT eventid="2"/><RESULT eventid="3"/><RESULT eventid="99"/>
           </RESULTS></ATHLETE></ATHLETES></CLUB></CLUBS>)");
    const LenexMeet meet = readOrFail(doc);
    // The results of the event without a swim style and of the unknown event
    // are skipped without a word.
    ASSERT_EQ(meet.results.size(), 4u);
    EXPECT_EQ(std::make_pair(meet.results[0].lowAge, meet.results[0].highAge), std::make_pair(qint64(10), qint64(12)));
    EXPECT_EQ(std::make_pair(meet.results[1].lowAge, meet.results[1].highAge), std::make_pair(qint64(0), qint64(109)));
    // A result that names no age group gets the open range, and so does the next one, whose event
    // has no groups at all.
    EXPECT_EQ(std::make_pair(meet.results[2].lowAge, meet.results[2].highAge), std::make_pair(qint64(0), qint64(109)));
    EXPECT_EQ(std::make_pair(meet.results[3].lowAge, meet.results[3].highAge), std::make_pair(qint64(0), qint64(109)));
    // Event 3 is missing here as well: without a swim style it gives neither results nor an event.
    ASSERT_EQ(meet.events.size(), 2u);
    EXPECT_EQ(meet.events[0].number, 1);
    EXPECT_EQ(meet.events[0].kind, EventKind::result);
    EXPECT_EQ(meet.events[0].lowAge, 0);
    EXPECT_EQ(meet.events[0].highAge, 109);
    EXPECT_EQ(meet.events[1].stroke, Stroke::back);
}

TEST(LenexReader, OneSwimRankedInSeveralAgeGroupsIsOneResult)
{
    // The athlete's 100 free is listed under the masters, open and class
    // rankings with each ranking's place, the no-show once per ranking;
    // the relay team's swim twice. Each is one swim, with the splits of its
    // first listing and the ages and place of its widest ranking (the first
    // of the widest).
    const QByteArray doc = lenexDocument(
        R"(<SESSIONS><SESSION date="2024-03-01"><EVENTS>
           <EVENT eventid="1" number="1" gender="M"><SWIMSTYLE distance="100" stroke="FREE"/>
           <AGEGROUPS><AGEGROUP agegroupid="5" agemin="40" agemax="49"/><AGEGROUP agegroupid="9" agemin="-1" agemax="-1"/>
           <AGEGROUP agegroupid="14" agemin="-1" agemax="-1"/></AGEGROUPS></EVENT>
           <EVENT eventid="2" number="2" gender="M"><SWIMSTYLE distance="50" stroke="BACK"/></EVENT>
           <EVENT eventid="3" number="3" gender="X"><SWIMSTYLE distance="50" relaycount="4" stroke="MEDLEY"/></EVENT>
           </EVENTS></SESSION></SESSIONS>
           <CLUBS><CLUB code="C"><ATHLETES>
           <ATHLETE athleteid="1" lastname="Muster" firstname="Max" gender="M"><RESULTS>
           <RESULT agegroupid="5" eventid="1" place="2" swimtime="00:01:01.20"><SPLITS><SPLIT distance="50" swimtime="00:00:29.10"/></SPLITS></RESULT>
           <RESULT agegroupid="9" eventid="1" place="42" swimtime="00:01:01.20"><SPLITS><SPLIT distance="50" swimtime="00:00:29.10"/></SPLITS></RESULT>
           <RESULT agegroupid="14" eventid="1" place="7" swimtime="00:01:01.20"><SPLITS><SPLIT distance="50" swimtime="00:00:29.10"/></SPLITS></RESULT>
           <RESULT agegroupid="9" eventid="2" place="-1" status="DNS" swimtime="NT"/>
           <RESULT agegroupid="14" eventid="2" place="-1" status="DNS" swimtime="NT"/>
           </RESULTS></ATHLETE>
           <ATHLETE athleteid="2" lastname="Probe" firstname="Lena" gender="F"><RESULTS>
           <RESULT agegroupid="9" eventid="1" place="50" swimtime="00:01:01.20"/>
           </RESULTS></ATHLETE></ATHLETES>
           <RELAYS><RELAY name="Team" number="1"><RESULTS>
           <RESULT eventid="3" place="3" swimtime="00:02:10.77"><RELAYPOSITIONS><RELAYPOSITION athleteid="1" number="1"/></RELAYPOSITIONS></RESULT>
           <RESULT eventid="3" place="1" swimtime="00:02:10.77"><RELAYPOSITIONS><RELAYPOSITION athleteid="1" number="1"/></RELAYPOSITIONS></RESULT>
           </RESULTS></RELAY></RELAYS></CLUB></CLUBS>)");
    const LenexMeet meet = readOrFail(doc);
    // Eight listings become four swims: three of Muster's 100 free, two of his no-show, one of
    // Probe's and two of the relay's. The relay comes after the athletes of its club.
    ASSERT_EQ(meet.results.size(), 4u);
    const LenexResult& free = meet.results[0];
    EXPECT_EQ(free.lastName, QStringLiteral("Muster"));
    EXPECT_EQ(free.eventNumber, 1);
    // Group 5 spans 40 to 49, while groups 9 and 14 are both open and so equally wide. The first
    // of those two is group 9, hence place 42 and not 2 or 7.
    EXPECT_EQ(free.place, 42);
    EXPECT_EQ(std::make_pair(free.lowAge, free.highAge), std::make_pair(qint64(0), qint64(109)));
    // One split, not three: merging keeps the splits of the first listing and does not append
    // those of the later ones.
    EXPECT_EQ(free.splits, std::vector<double>{29.1});
    EXPECT_EQ(meet.results[1].eventNumber, 2);
    // The no-show has no time to compare, yet its two listings still fold into one result.
    EXPECT_EQ(meet.results[1].status, ResultStatus::ns);
    // Another athlete's swim of the same event and time is a swim of its own.
    EXPECT_EQ(meet.results[2].lastName, QStringLiteral("Probe"));
    EXPECT_EQ(meet.results[2].place, 50);
    EXPECT_TRUE(meet.results[3].isRelay);
    // Neither relay listing names an age group, so they are equally wide and the first one's place
    // stays, although the second has a better one.
    EXPECT_EQ(meet.results[3].place, 3);
    // The repeated listing must not add its swimmer a second time.
    ASSERT_EQ(meet.results[3].relayLegs.size(), 1u);
}

// A masters relay's ages as the file ranks it: its class of summed ages
// (calculate="TOTAL"), which it is ranked in or, listed in the open rating
// only, gives itself (agetotalmin/agetotalmax), in either order of its
// listings; the place is the class's. A relay of single ages keeps its widest
// ranking, and no group's low is above its high.
TEST(LenexReader, RelayAgesAsTheFileRanksThem)
{
    // Groups 3 and 4 are classes of summed ages, marked by calculate="TOTAL"; the others are of
    // single ages. Group 3 also ranks result 32, for the case whose listings have no place. Group
    // 5 starts above the usual top age of 109, and group 6 has its bounds the wrong way round.
    const QByteArray groups =
        R"(<AGEGROUP agegroupid="1" agemin="-1" agemax="-1" name="Offene Wertung"/>
           <AGEGROUP agegroupid="2" agemin="10" agemax="17" name="Jugendwertung"/>
           <AGEGROUP agegroupid="3" agemin="240" agemax="279" name="AK 240+" calculate="TOTAL">
             <RANKINGS><RANKING order="1" place="1" resultid="32"/></RANKINGS></AGEGROUP>
           <AGEGROUP agegroupid="4" agemin="360" agemax="-1" name="AK 360+" calculate="TOTAL"/>
           <AGEGROUP agegroupid="5" agemin="120" agemax="-1" name="AK 120+"/>
           <AGEGROUP agegroupid="6" agemin="30" agemax="20" name="20-30"/>)";
    // The relay's own attributes, put into the RELAY element. For masters the single ages are open
    // and the summed ages are set; the youth relay has it the other way round, so its summed ages
    // of -1 name no class.
    const QByteArray masters = R"(agemin="-1" agemax="-1" agetotalmin="240" agetotalmax="279")";
    const QByteArray youth = R"(agemin="10" agemax="17" agetotalmin="-1" agetotalmax="-1")";
    // Builds one result line. An empty place leaves the attribute out, so that the place can come
    // from a RANKING. The time is the same in each listing, which is what makes two listings of a
    // case one swim.
    const auto listing = [](const char* group, const char* place, const char* id = "") {
        return QByteArray("<RESULT eventid=\"1\" resultid=\"") + id + "\" agegroupid=\"" + group + "\"" +
            (*place ? QByteArray(" place=\"") + place + "\"" : QByteArray()) + " swimtime=\"00:02:48.17\"/>";
    };
    // The summed class wins over the open rating even though 0 to 109 is the wider range: places 5
    // and 1 give 1 in either order. Among single ages width decides, so the open rating's 4 beats
    // the youth's 2. An open top is 109, or 999 where the low age is already above 109, as with
    // 120 and 360.
    const struct {
        const char* name;
        QByteArray relay;
        QByteArray listings;
        qint64 low;
        qint64 high;
        qint64 place;
    } cases[] = {
        {"ranked in its class", masters, listing("3", "1"), 240, 279, 1},
        {"ranked in the top class, open above", "", listing("4", "2"), 360, 999, 2},
        {"ranked in the open rating only, its own class", masters, listing("1", "5"), 240, 279, 5},
        {"its own class open above", R"(agetotalmin="360" agetotalmax="-1")", listing("1", "5"), 360, 999, 5},
        {"open rating then its class", masters, listing("1", "5") + listing("3", "1"), 240, 279, 1},
        {"its class then the open rating", masters, listing("3", "1") + listing("1", "5"), 240, 279, 1},
        {"its class then the open rating, no class of its own", "", listing("3", "1") + listing("1", "5"), 240, 279,
         1},
        {"open then class, placed only in the rankings", masters, listing("1", "", "31") + listing("3", "", "32"), 240,
         279, 1},
        {"single ages: open then youth", youth, listing("1", "4") + listing("2", "2"), 0, 109, 4},
        {"single ages: youth then open", youth, listing("2", "2") + listing("1", "4"), 0, 109, 4},
        {"single ages beginning above 109", "", listing("5", "3"), 120, 999, 3},
        {"single ages given high then low", "", listing("6", "3"), 20, 30, 3},
    };
    for (const auto& c : cases) {
        // The groups are the same for each case; what changes is the relay's own attributes and
        // its listings.
        const QByteArray doc = lenexDocument(
            R"(<SESSIONS><SESSION date="2022-02-05"><EVENTS>
               <EVENT eventid="1" number="21" gender="X"><SWIMSTYLE distance="50" relaycount="4" stroke="FREE"/>
               <AGEGROUPS>)" + groups + R"(</AGEGROUPS></EVENT></EVENTS></SESSION></SESSIONS>
               <CLUBS><CLUB code="6161" name="SV Dachau"><RELAYS><RELAY number="1" gender="X" name="SV Dachau" )"
            + c.relay + "><RESULTS>" + c.listings + "</RESULTS></RELAY></RELAYS></CLUB></CLUBS>");
        const LenexMeet meet = readOrFail(doc);
        // Two listings must have been merged by now. A count of 2 would mean the class and the
        // open rating were taken for separate swims.
        ASSERT_EQ(meet.results.size(), 1u) << c.name;
        const LenexResult& relay = meet.results.front();
        EXPECT_EQ(std::make_pair(relay.lowAge, relay.highAge), std::make_pair(c.low, c.high)) << c.name;
        EXPECT_EQ(relay.place, c.place) << c.name;
        // The event's ages come from its last group, which is the one given as 30 to 20. Bounds
        // taken over without reordering would therefore show up here, also in the cases whose
        // listing names another group.
        for (const MeetEvent& e : meet.events)
            EXPECT_LE(e.lowAge, e.highAge) << c.name;
    }
}

// A swimmer who is sick counts as a no-show, and a lower-case status is understood. EXH is no
// status of its own: the result stays ok and the flag is set. Texts not known as a status, such as
// "DQ" or an empty one, read as ok without the flag.
TEST(LenexReader, StatusesAndTheExhibitionFlag)
{
    const struct {
        const char* status;
        ResultStatus expected;
        bool exhibition;
    } cases[] = {
        {"DSQ", ResultStatus::dq, false},    {"DNS", ResultStatus::ns, false},    {"sick", ResultStatus::ns, false},
        {"DNF", ResultStatus::dnf, false},   {"WDR", ResultStatus::scratch, false}, {"EXH", ResultStatus::ok, true},
        {"DQ", ResultStatus::ok, false},     {"", ResultStatus::ok, false},
    };
    for (const auto& c : cases) {
        const LenexResult r = onlyResult(QByteArray("<RESULT eventid=\"1\" status=\"") + c.status + "\"/>");
        EXPECT_EQ(r.status, c.expected) << c.status;
        EXPECT_EQ(r.isExhibition, c.exhibition) << c.status;
    }
}

// A place on the result itself wins and a RANKING fills in where it is missing or 0. A heatid that
// leads to a declared heat wins over the heat attribute, which serves as the fallback.
TEST(LenexReader, RankingsFillMissingPlacesAndHeatIdsBeatHeatNumbers)
{
    const QByteArray doc = lenexDocument(
        R"(<SESSIONS><SESSION date="2024-03-01"><EVENTS><EVENT eventid="1" number="1">
           <SWIMSTYLE distance="100" stroke="FREE"/><HEATS><HEAT heatid="h2" number="2"/><HEAT heatid="hx" number="x"/></HEATS>
           <AGEGROUPS><AGEGROUP agegroupid="1"><RANKINGS><RANKING resultid="r1" place="3"/><RANKING resultid="r2" place="3"/>
           <RANKING resultid="r3" place="0"/></RANKINGS></AGEGROUP></AGEGROUPS></EVENT></EVENTS></SESSION></SESSIONS>
           <CLUBS><CLUB code="C"><ATHLETES><ATHLETE lastname="A"><RESULTS>
           <RESULT resultid="r1" eventid="1" place="0" heatid="h2" heat="5" swimtime="00:01:01.00"/>
           <RESULT resultid="r2" eventid="1" place="2" heatid="nope" heat="5" swimtime="00:01:02.00"/>
           <RESULT resultid="r3" eventid="1" heatid="hx" heat="99999999999" swimtime="00:01:03.00"/>
           </RESULTS></ATHLETE></ATHLETES></CLUB></CLUBS>)");
    const LenexMeet meet = readOrFail(doc);
    ASSERT_EQ(meet.results.size(), 3u);
    // r1 has place 0, which counts as no place, so the 3 of its ranking is used.
    EXPECT_EQ(meet.results[0].place, 3);
    // The heat is 2 from h2, not the 5 written on the same result.
    EXPECT_EQ(meet.results[0].heat, 2);
    // r2 is ranked 3 but carries place 2 itself, and that stays. Its heatid matches no heat, so
    // the heat attribute's 5 is taken.
    EXPECT_EQ(meet.results[1].place, 2);
    EXPECT_EQ(meet.results[1].heat, 5);
    // r3 has no place and its ranking says 0, so there is nothing to fill in.
    EXPECT_EQ(meet.results[2].place, 0);
    // Neither source gives a number: heat hx is numbered "x", and 99999999999 does not fit an int.
    EXPECT_EQ(meet.results[2].heat, 0);
}

// Times are rounded to hundredths, so 30.125 becomes 30.13.
TEST(LenexReader, TimesPointsAndSplits)
{
    const LenexResult r = onlyResult(
        R"(<RESULT eventid="1" swimtime="00:00:30.125" points="512.5" lane="4">
           <SPLITS><SPLIT distance="50" swimtime="00:00:14.50"/><SPLIT swimtime="00:00:20.00"/><SPLIT distance="75"/>
           <SPLIT distance="x" swimtime="NT"/></SPLITS></RESULT>)");
    EXPECT_DOUBLE_EQ(r.time, 30.13);
    EXPECT_DOUBLE_EQ(r.points, 512.5);
    EXPECT_EQ(r.lane, 4);
    // Four SPLIT elements give three entries. The one at 75 has no swimtime attribute and is
    // dropped, while the one marked NT is kept with time 0.
    EXPECT_EQ(r.splits, (std::vector<double>{14.5, 20.0, 0.0}));
    // The two lists run in step, one distance per time. A missing or unreadable distance is stored
    // as 0 so that the later entries keep their index.
    EXPECT_EQ(r.splitDistances, (std::vector<qint64>{50, 0, 0}));
}

TEST(LenexReader, SwimTimeTexts)
{
    const struct {
        const char* text;
        double seconds;
    } cases[] = {
        {"00:00:30.125", 30.13}, {"00:01:02.34", 62.34}, {"01:00:00.00", 3600.0}, {"NT", 0.0},
        {"", 0.0},               {"1:02.34", 62.34},     {"00:00:nan", 0.0},      {"00:00:inf", 0.0},
        {"00:-1:30.00", 0.0},    {"0x1p3:00:00", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(lenexSwimTime(QString::fromLatin1(c.text)), c.seconds) << c.text;
}

// A number that cannot be taken at its word becomes 0, and the result itself is kept.
TEST(LenexReader, UntrustedNumbersReadAsUnreadable)
{
    // General number parsers may accept these spellings: 1e999 is beyond double and can turn into
    // infinity, and a leading space is often skipped. Each of them must give 0 points here.
    for (const char* points : {"nan", "inf", "-inf", "0x1p3", "1e999", " 5"}) {
        const LenexResult r = onlyResult(QByteArray("<RESULT eventid=\"1\" points=\"") + points + "\"/>");
        EXPECT_EQ(r.points, 0.0) << points;
        EXPECT_TRUE(std::isfinite(r.points)) << points;
    }
    // 2147483648 is one more than the largest int, so the place reads as 0 and does not wrap to a
    // negative number. A leading plus sign is accepted, which makes the lane 3.
    const LenexResult big = onlyResult(R"(<RESULT eventid="1" heat="99999999999" lane="+3" place="2147483648"/>)");
    EXPECT_EQ(big.heat, 0);
    EXPECT_EQ(big.lane, 3);
    EXPECT_EQ(big.place, 0);
}

// Covers the ways a position can name its swimmer: by the ID of an athlete of the club, by a name
// on the position itself, or by an ATHLETE nested in it.
TEST(LenexReader, RelayLegsFollowTheirPositionNumbers)
{
    // The first relay lists its positions backwards, so reading order and swimming order differ.
    // Its position 5 names an athlete who is known by then, so being left out is due to the number
    // and not to the ID.
    const QByteArray doc = lenexDocument(
        R"(<SESSIONS><SESSION date="2024-03-01"><EVENTS>
           <EVENT eventid="1" number="1"><SWIMSTYLE distance="100" stroke="FREE"/></EVENT>
           <EVENT eventid="2" number="2" gender="X"><SWIMSTYLE distance="50" relaycount="4" stroke="MEDLEY"/></EVENT>
           </EVENTS></SESSION></SESSIONS>
           <CLUBS><CLUB shortname="SHORT" name="Short Club"><ATHLETES>
           <ATHLETE athleteid="a1" lastname="One" firstname="Ann" gender="F" birthdate="1900-01-01"><RESULTS><RESULT eventid="1"/></RESULTS></ATHLETE>
           <ATHLETE athleteid="a2" lastname="Two" firstname="Bo" gender="M"/>
           </ATHLETES><RELAYS><RELAY name="Club B" number="0"><RESULTS>
           <RESULT eventid="2" swimtime="00:02:00.00"><RELAYPOSITIONS>
             <RELAYPOSITION number="4" athleteid="a1"/>
             <RELAYPOSITION number="3" lastname="Three" firstname="Cy" gender="F"/>
             <RELAYPOSITION number="2" athleteid="unknown"><ATHLETE athleteid="a9" lastname="Nested" firstname="Di" gender="F"/></RELAYPOSITION>
             <RELAYPOSITION number="1" athleteid="a2"/>
             <RELAYPOSITION number="5" athleteid="a9"/>
           </RELAYPOSITIONS></RESULT>
           <RESULT eventid="2"><RELAYPOSITIONS>
             <RELAYPOSITION athleteid="a2"/><RELAYPOSITION athleteid="a1"/><RELAYPOSITION athleteid="a9"/>
           </RELAYPOSITIONS></RESULT>
           </RESULTS></RELAY></RELAYS></CLUB></CLUBS>)");
    const LenexMeet meet = readOrFail(doc);
    // The two relay results are of the same event but stay apart, since one has a time and the
    // other has none.
    ASSERT_EQ(meet.results.size(), 3u);
    const LenexResult& individual = meet.results[0];
    EXPECT_FALSE(individual.isRelay);
    // The club has no code, and its short name is used in place of the full name.
    EXPECT_EQ(individual.teamCode, QStringLiteral("SHORT"));
    // A birth date of 1900-01-01 is treated as not given.
    EXPECT_FALSE(individual.birthDate.has_value());

    const LenexResult& relay = meet.results[1];
    EXPECT_TRUE(relay.isRelay);
    // The distance is that of the whole relay: 4 legs of 50.
    EXPECT_EQ(relay.distance, 200);
    EXPECT_EQ(relay.relayName, QStringLiteral("Club B"));
    EXPECT_EQ(relay.relayNumber, 0);
    EXPECT_EQ(relay.gender, Gender::mixed);
    // The athlete's name fields stay blank for a relay; its name is in relayName and its swimmers
    // are in relayLegs.
    EXPECT_TRUE(relay.lastName.isEmpty());
    EXPECT_TRUE(relay.firstName.isEmpty());
    // Sorted by position number: 1 is a2, 2 the nested athlete, 3 the name on the position, 4 is
    // a1. The file has them as 4, 3, 2, 1.
    EXPECT_EQ(relay.relayLegs, (std::vector<LenexLeg>{{QStringLiteral("Two"), QStringLiteral("Bo"), Gender::male},
                                                      {QStringLiteral("Nested"), QStringLiteral("Di"), Gender::female},
                                                      {QStringLiteral("Three"), QStringLiteral("Cy"), Gender::female},
                                                      {QStringLiteral("One"), QStringLiteral("Ann"), Gender::female}}));
    // Numberless positions count 1, 2, 3 in reading order; the nested
    // athlete's id was registered by the first relay.
    const LenexResult& second = meet.results[2];
    ASSERT_EQ(second.relayLegs.size(), 3u);
    EXPECT_EQ(second.relayLegs[0].lastName, QStringLiteral("Two"));
    EXPECT_EQ(second.relayLegs[2].lastName, QStringLiteral("Nested"));
}

// A relay leg naming a swimmer of a club listed further on by its athlete
// ID is that swimmer, filled once the file is read; an ID no athlete of the
// file has names nobody and is left out, the other legs keeping their order.
TEST(LenexReader, ARelayLegOfAClubFurtherOnIsItsSwimmer)
{
    // ID 14 belongs to the second club, which comes after the relay in the file, so it cannot be
    // looked up while the relay is being read. ID 99 belongs to nobody.
    const QByteArray doc = lenexDocument(
        R"(<SESSIONS><SESSION date="2025-02-08"><EVENTS>
           <EVENT eventid="2" number="2" gender="F"><SWIMSTYLE distance="50" relaycount="4" stroke="FREE"/></EVENT>
           </EVENTS></SESSION></SESSIONS>
           <CLUBS><CLUB code="MYT" name="СШ Мытищи"><ATHLETES>
           <ATHLETE athleteid="1" lastname="Белова" firstname="Анна" gender="F"/>
           <ATHLETE athleteid="2" lastname="Громова" firstname="Вера" gender="F"/>
           </ATHLETES><RELAYS><RELAY number="1"><RESULTS>
           <RESULT eventid="2" swimtime="00:02:01.10"><RELAYPOSITIONS>
             <RELAYPOSITION number="1" athleteid="1"/>
             <RELAYPOSITION number="2" athleteid="14"/>
             <RELAYPOSITION number="3" athleteid="99"/>
             <RELAYPOSITION number="4" athleteid="2"/>
           </RELAYPOSITIONS></RESULT>
           </RESULTS></RELAY></RELAYS></CLUB>
           <CLUB code="YUN" name="СШОР Юность"><ATHLETES>
           <ATHLETE athleteid="14" lastname="Ершова" firstname="Дарья" gender="F" birthdate="2010-01-30" license="400104"/>
           </ATHLETES></CLUB></CLUBS>)");
    const LenexMeet meet = readOrFail(doc);
    ASSERT_EQ(meet.results.size(), 1u);
    const std::vector<LenexLeg>& legs = meet.results.front().relayLegs;
    // Four positions less the unknown 99 leave three legs, so the swimmer of position 4 moves up
    // to index 2.
    ASSERT_EQ(legs.size(), 3u);
    EXPECT_EQ(legs[0].lastName, QStringLiteral("Белова"));
    EXPECT_EQ(legs[1].lastName, QStringLiteral("Ершова"));
    // The late lookup must bring over the licence and birth date as well as the name.
    EXPECT_EQ(legs[1].license, QStringLiteral("400104"));
    EXPECT_EQ(legs[1].birthDate, parseLenientDate(QStringLiteral("2010-01-30")));
    EXPECT_EQ(legs[2].lastName, QStringLiteral("Громова"));
    // A swimmer of relays only is no athlete without swims.
    EXPECT_TRUE(meet.athletesWithoutSwims.empty());
}

// Element names match in lower, upper or mixed case, but an attribute has to be spelled in lower
// case to be seen.
TEST(LenexReader, NamesInAnyCaseAttributesOnlyInLowerCase)
{
    const QByteArray doc = R"(<lenex><meets><meet name="Lower" course="LCM"><sessions><session date="2024-03-01"><events>
        <event eventid="1" number="1"><swimstyle distance="50" stroke="FLY"/></event></events></session></sessions>
        <clubs><Club code="C"><athletes><athlete lastname="A"><results>
        <result eventid="1" SwimTime="00:00:30.00"/><Result eventid="1" swimtime="00:00:31.00"/>
        </results></athlete></athletes></Club></clubs></meet></meets></lenex>)";
    const LenexMeet meet = readOrFail(doc);
    EXPECT_EQ(meet.name, QStringLiteral("Lower"));
    EXPECT_EQ(meet.course, Course::lcm);
    ASSERT_EQ(meet.results.size(), 2u);
    // "SwimTime" is not recognised as swimtime, so the first result is kept without a time. The
    // second, with its element written "Result", has its 31 seconds.
    EXPECT_EQ(meet.results[0].time, 0.0);
    EXPECT_EQ(meet.results[1].time, 31.0);
}

// The document itself reads without trouble; the prefixed element is passed over and not taken for
// a RESULT.
TEST(LenexReader, PrefixedNamesAreOtherElements)
{
    const LenexMeet meet = readOrFail(oneEventDocument(R"(<lx:RESULT xmlns:lx="urn:x" eventid="1"/>)"));
    EXPECT_TRUE(meet.results.empty());
}

// The start is the date of the first session and the end that of the last readable one, in file
// order and without sorting. That is why the end lies a day before the start here, and why "soon"
// changes nothing.
TEST(LenexReader, DatesFollowSessionOrder)
{
    const QByteArray doc = lenexDocument(R"(<SESSIONS><SESSION date="2024-03-02"/><SESSION date="2024-03-01"/>
        <SESSION date="soon"/></SESSIONS>)");
    const LenexMeet meet = readOrFail(doc);
    // Both dates are optional, so the test must stop here before they are dereferenced.
    ASSERT_TRUE(meet.startDate && meet.endDate);
    EXPECT_EQ(meet.startDate->date(), QDate(2024, 3, 2));
    EXPECT_EQ(meet.endDate->date(), QDate(2024, 3, 1));
    EXPECT_EQ(meet.course, Course::scy);
}

// For these inputs read() returns an empty optional and does not throw, unlike for a document
// nested too deeply.
TEST(LenexReader, DocumentsThatGiveNothing)
{
    EXPECT_FALSE(LenexMeet::read(QByteArray()));
    EXPECT_FALSE(LenexMeet::read("<LENEX><MEETS>"));
    EXPECT_FALSE(LenexMeet::read("<html><body/></html>"));
    EXPECT_FALSE(LenexMeet::read(zipOf(QStringLiteral("notes.txt"), "<LENEX/>")));
    // The counterpart that must be read: the entry is found inside a folder and with an upper-case
    // extension, and an event without results still makes a meet.
    EXPECT_TRUE(LenexMeet::read(zipOf(QStringLiteral("inner/Results.LEF"), oneEventDocument({}))));
}

TEST(LenexReader, EntityExpansionIsRefusedInBoundedMemory)
{
    // a0 is ten characters, and each later entity names the one before it ten times: a1 stands for
    // 100 characters, a2 for 1000, and so on up to a12.
    QByteArray bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE LENEX [\n<!ENTITY a0 \"aaaaaaaaaa\">\n";
    for (int i = 1; i <= 12; ++i)
        bomb += QByteArray("<!ENTITY a") + QByteArray::number(i) + " \"" + QByteArray("&a").append(QByteArray::number(i - 1)).append(";").repeated(10) + "\">\n";
    // The entities cost little while they are merely declared. It is the reference to a12 in the
    // meet's name that asks for the expansion.
    bomb += "]>\n<LENEX><MEETS><MEET name=\"&a12;\"/></MEETS></LENEX>\n";
    EXPECT_FALSE(LenexMeet::read(bomb));
    // No expansion ran away: a full one would need about 10^13 characters.
    const long rise = test::peakRiseMegabytes([&] { (void)LenexMeet::read(bomb); });
    // A negative figure would pass the upper bound below without having shown anything, so it is
    // ruled out first.
    EXPECT_GE(rise, 0);
    EXPECT_LT(rise, 100);
}

TEST(LenexReader, NestingPastTheDepthLimitIsRefusedInBoundedMemory)
{
    // Three million elements inside each other, a few megabytes of text:
    // refused at the first element past the limit, without keeping the
    // others open.
    const QByteArray open = "<A>";
    // The elements are left open, about nine megabytes of them. The depth error must therefore
    // come before the end of the text, where the document would be incomplete anyway.
    const QByteArray deep = "<?xml version=\"1.0\"?>\n<LENEX version=\"3.0\"><MEETS>" + open.repeated(3'000'000);
    // Walks the bytes with handlers that do nothing and returns the title of the Error thrown, or
    // a null string if the walk ends without one. The comparisons with the expected title then
    // fail for a document that was let through.
    const auto refusal = [](const QByteArray& bytes, LenexXmlWalk walk) {
        try {
            (void)walkLenexXml(bytes, LenexXmlHandlers{[](const QString&, const LenexAttributes&) {},
                                                       [](const QString&) {}},
                               walk);
        } catch (const Error& e) {
            return e.title();
        }
        return QString();
    };
    // Both ways of walking must keep the same limit, so that the choice of walker does not decide
    // which documents are accepted.
    for (const LenexXmlWalk walk : {LenexXmlWalk::fastest, LenexXmlWalk::xmlStreamOnly}) {
        EXPECT_EQ(refusal(deep, walk), QStringLiteral("The LENEX file is nested too deeply."));
        // A document the fast walker leaves at once is bounded the same way.
        const QByteArray prefixed = "<?xml version=\"1.0\"?>\n<LENEX><x:A>" + open.repeated(2 * maxLenexDepth);
        EXPECT_EQ(refusal(prefixed, walk), QStringLiteral("The LENEX file is nested too deeply."));
    }
    // The same refusal must come through LenexMeet::read() as an Error and not be turned into the
    // empty optional given for other unreadable documents.
    QString title;
    try {
        (void)LenexMeet::read(deep);
    } catch (const Error& e) {
        title = e.title();
    }
    EXPECT_EQ(title, QStringLiteral("The LENEX file is nested too deeply."));
    // The error is caught inside the measured function, so that the measurement runs to its end
    // and includes the refusal.
    const long rise = test::peakRiseMegabytes([&] {
        try {
            (void)LenexMeet::read(deep);
        } catch (const Error&) {
        }
    });
    EXPECT_GE(rise, 0);
    EXPECT_LT(rise, 100);

    // Exactly at the limit a document is walked to its end.
    QByteArray atLimit = "<LENEX>" + open.repeated(maxLenexDepth - 1);
    // LENEX itself takes one level, which leaves maxLenexDepth - 1 for the inner elements. The
    // loop starts at 1 to write just as many closing tags; one too few and the document would be
    // incomplete.
    for (qsizetype i = 1; i < maxLenexDepth; ++i)
        atLimit += "</A>";
    atLimit += "</LENEX>";
    for (const LenexXmlWalk walk : {LenexXmlWalk::fastest, LenexXmlWalk::xmlStreamOnly}) {
        // Counted anew for each walker. The total equals the depth because each element holds at
        // most one other.
        qint64 starts = 0;
        EXPECT_TRUE(walkLenexXml(atLimit,
                                 LenexXmlHandlers{[&](const QString&, const LenexAttributes&) { ++starts; },
                                                  [](const QString&) {}},
                                 walk));
        EXPECT_EQ(starts, maxLenexDepth);
    }
}

// The number decides first: 3 is C and 8 is H, whatever the name says. For 0, 9 and 12 the name is
// asked, and A is the answer when it gives no letter.
TEST(LenexRelayLetter, NumbersThenTheNamesLastLetter)
{
    // The name's letter must stand alone as its last word: "Club B" gives B, while "Club",
    // "Club-B" and "Team 2" give A. White space around it is ignored and a lower-case letter is
    // raised, so "club b " is B as well.
    const struct {
        const char* name;
        qint64 number;
        const char* letter;
    } cases[] = {
        {"Anything", 3, "C"}, {"", 8, "H"},       {"Club B", 9, "B"}, {"Club B", 0, "B"}, {"club b ", 0, "B"},
        {"Club", 0, "A"},     {"b", 0, "B"},      {"Team 2", 0, "A"}, {"", 0, "A"},       {"Relay C", 12, "C"},
        {" \tx\t", 0, "X"},   {"Club-B", 0, "A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lenexRelayLetter(QString::fromLatin1(c.name), c.number), QString::fromLatin1(c.letter))
            << c.name << " " << c.number;
}

// These defaults are what a result shows where the file says nothing: the open range of 0 to 109,
// a time of 0 as for NT, status ok and the final round. onlyResult() also falls back on such a
// record.
TEST(LenexRecords, NewResultHasOpenTopAgeAndZeros)
{
    const LenexResult r;
    EXPECT_EQ(r.highAge, 109);
    EXPECT_EQ(r.lowAge, 0);
    EXPECT_EQ(r.distance, 0);
    EXPECT_EQ(r.time, 0.0);
    EXPECT_EQ(r.status, ResultStatus::ok);
    EXPECT_EQ(r.round, Round::final);
}

} // namespace
} // namespace qvl
