// LENEX documents read as meet programs, the LENEX steps of the meet-events
// loading, and telling a program from a results file.

#include "io/import/lenex_meet_events_reader.h"
#include "io/import/meet_events_file.h"

#include "common/test_support.h"
#include "formats/lenex/lenex_meet.h"
#include "store/backups/zip_writer.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>

namespace qvl {
namespace lenex_meet_events_test {
namespace {

namespace R = LenexMeetEventsReader;

// Wraps the given XML in a LENEX document with one meet called Spring. head goes before MEETS, and
// afterMeet goes behind the first MEET but still inside MEETS. The parts are joined as they are,
// so a case can also put in unusual markup.
QByteArray program(const QByteArray& meetBody, const QByteArray& head = {}, const QByteArray& afterMeet = {})
{
    return "<?xml version=\"1.0\"?>\n<LENEX version=\"3.0\">" + head + "<MEETS><MEET name=\"Spring\" city=\"Bern\">"
        + meetBody + "</MEET>" + afterMeet + "</MEETS></LENEX>";
}

// attributes is the text inside the opening tag, inner the child elements, both already in XML
// form.
QByteArray swimEvent(const QByteArray& attributes, const QByteArray& inner)
{
    return "<EVENT " + attributes + ">" + inner + "</EVENT>";
}

// Packs the members in the order given, under a fixed time stamp, so a case can put another file
// in front of the LENEX one.
QByteArray zipOf(const std::vector<std::pair<QString, QByteArray>>& members)
{
    ZipWriter writer;
    for (const auto& [name, data] : members)
        writer.add(name, data);
    return writer.archiveData(QDateTime(QDate(2024, 3, 1), QTime(12, 0)));
}

// The swim style for cases that are about something else. It has no relaycount, so its event is an
// individual one.
const QByteArray kFree50 = R"(<SWIMSTYLE distance="50" stroke="FREE"/>)";

// Each case is a small document and a function that checks what was read from it.
TEST(LenexMeetEventsReader, ProgramCases)
{
    // An ASSERT inside a check leaves only that function, so a failing case does not keep the
    // later ones from running.
    struct Case {
        const char* label;
        QByteArray document;
        std::function<void(const MeetEventsFile&)> check;
    };
    const std::vector<Case> cases = {
        {"medley relay", program(swimEvent(R"(number="1")", R"(<SWIMSTYLE distance="100" relaycount="4" stroke="MEDLEY"/>)")
                                 + swimEvent(R"(number="2")", R"(<SWIMSTYLE distance="100" relaycount="4" stroke="IMRELAY"/>)")),
         [](const MeetEventsFile& f) {
             ASSERT_EQ(f.events.size(), 2u);
             for (const MeetEvent& e : f.events) {
                 EXPECT_TRUE(e.isRelay);
                 // The file gives the distance of one leg, the event the whole race: 4 times 100
                 // is 400.
                 EXPECT_EQ(e.distance, 400);
                 // MEDLEY and IMRELAY both become Stroke::im, and isRelay tells the event from an
                 // individual medley.
                 EXPECT_EQ(e.stroke, Stroke::im);
                 EXPECT_EQ(e.kind, EventKind::entry);
             }
         }},
        {"no swim style", program(swimEvent(R"(number="3" gender="F")", "") + swimEvent(R"(number="4")", kFree50)),
         [](const MeetEventsFile& f) {
             // Event 3 has no swim style and is skipped; the rest of the program is still read.
             ASSERT_EQ(f.events.size(), 1u);
             // Without a style the distance reads as 0 and the stroke as an empty text, hence the
             // space before the bracket.
             EXPECT_EQ(f.notes, QStringList{QStringLiteral("Event 3 (F 0 ) skipped: stroke not recognised.")});
         }},
        {"age groups merge",
         program(swimEvent(R"(number="1")", kFree50 + R"(<AGEGROUP agemin="11" agemax="12"/><AGEGROUP agemin="13" agemax="14"/>)")
                 + swimEvent(R"(number="2")", kFree50 + R"(<AGEGROUP agemin="11" agemax="12"/><AGEGROUP agemin="13" agemax="14"/><AGEGROUP agemin="15" agemax="-1"/>)")),
         [](const MeetEventsFile& f) {
             ASSERT_EQ(f.events.size(), 2u);
             // Two groups, 11 to 12 and 13 to 14, become one range from the lowest age to the
             // highest.
             EXPECT_EQ(std::make_pair(f.events[0].lowAge, f.events[0].highAge), std::make_pair(qint64(11), qint64(14)));
             // A top age of -1 means no limit and becomes 109. Taken as a plain number it would
             // lose against the 14 of the group before it.
             EXPECT_EQ(std::make_pair(f.events[1].lowAge, f.events[1].highAge), std::make_pair(qint64(11), qint64(109)));
         }},
        // A masters relay's classes of summed ages: open above at 999, never
        // a low above its high.
        {"classes of summed ages",
         program(swimEvent(R"(number="1")", R"(<SWIMSTYLE distance="50" relaycount="4" stroke="FREE"/>)"
                                                R"(<AGEGROUP agemin="100" agemax="119" calculate="TOTAL"/>)"
                                                R"(<AGEGROUP agemin="360" agemax="-1" calculate="TOTAL"/>)")
                 + swimEvent(R"(number="2")", R"(<SWIMSTYLE distance="50" relaycount="4" stroke="FREE"/>)"
                                                R"(<AGEGROUP agemin="360" agemax="-1" calculate="TOTAL"/>)")),
         [](const MeetEventsFile& f) {
             ASSERT_EQ(f.events.size(), 2u);
             EXPECT_EQ(std::make_pair(f.events[0].lowAge, f.events[0].highAge), std::make_pair(qint64(100), qint64(999)));
             // With the 109 used for a single swimmer's age, this class would run from 360 down to
             // 109, so sums of ages need a higher top.
             EXPECT_EQ(std::make_pair(f.events[1].lowAge, f.events[1].highAge), std::make_pair(qint64(360), qint64(999)));
         }},
        {"final joins its prelim",
         program(R"(<SESSIONS><SESSION number="1" date="2025-03-01" daytime="09:00"><EVENTS>)"
                 + swimEvent(R"(number="5" eventid="10" round="PRE")", kFree50)
                 + R"(</EVENTS></SESSION><SESSION number="2" date="2025-03-01" daytime="17:00"><EVENTS>)"
                 + swimEvent(R"(number="6" eventid="11" preveventid="10" round="FIN")", kFree50)
                 + "</EVENTS></SESSION></SESSIONS>"),
         [](const MeetEventsFile& f) {
             // The final names the prelim's eventid 10 in preveventid, so the two become one event
             // despite their different numbers.
             ASSERT_EQ(f.events.size(), 1u);
             // Number and session stay those of the prelim, which comes first; the final adds only
             // its round.
             EXPECT_EQ(f.events[0].number, 5);
             EXPECT_EQ(f.events[0].rounds, QStringLiteral("PF"));
             EXPECT_EQ(f.events[0].session, 1);
         }},
        {"final before its prelim stays apart",
         program(swimEvent(R"(number="6" eventid="11" preveventid="10" round="FIN")", kFree50)
                 + swimEvent(R"(number="5" eventid="10" round="PRE")", kFree50)),
         [](const MeetEventsFile& f) { EXPECT_EQ(f.events.size(), 2u); }},
        {"rounds texts",
         program(swimEvent(R"(number="1" round="PRE")", kFree50) + swimEvent(R"(number="1" round="SEM")", kFree50)
                 + swimEvent(R"(number="1" round="FIN")", kFree50) + swimEvent(R"(number="2" round="SEM")", kFree50)
                 + swimEvent(R"(number="2" round="FIN")", kFree50) + swimEvent(R"(number="3")", kFree50)),
         [](const MeetEventsFile& f) {
             // These events have no eventid, so it is the shared number that joins their rounds.
             ASSERT_EQ(f.events.size(), 3u);
             EXPECT_EQ(f.events[0].rounds, QStringLiteral("PSF"));
             // Event 2 begins with a semi-final and has no prelim. Its first round then counts as
             // the prelim, which gives "PF" and not "SF".
             EXPECT_EQ(f.events[1].rounds, QStringLiteral("PF"));
             // An event without a round is a final.
             EXPECT_EQ(f.events[2].rounds, QStringLiteral("F"));
         }},
        {"age date of a year", program(R"(<AGEDATE type="YEAR" value="2025"/>)" + swimEvent(R"(number="1")", kFree50)),
         [](const MeetEventsFile& f) {
             ASSERT_TRUE(f.ageUpDate);
             // A year alone stands for its last day.
             EXPECT_EQ(f.ageUpDate->date(), QDate(2025, 12, 31));
         }},
        {"age date of a day", program(R"(<AGEDATE type="DATE" value="2025-06-01"/>)" + swimEvent(R"(number="1")", kFree50)),
         [](const MeetEventsFile& f) {
             ASSERT_TRUE(f.ageUpDate);
             EXPECT_EQ(f.ageUpDate->date(), QDate(2025, 6, 1));
         }},
        {"diving boards",
         program(R"(<ZPHDIVINGEVENT number="1" board="3M"/><ZPHDIVINGEVENT number="2" board="Platform" dives="5"/>)"
                 R"(<ZPHDIVINGEVENT number="3" board="0.5"/><ZPHDIVINGEVENT number="0" board="1M"/>)"),
         [](const MeetEventsFile& f) {
             // Four are in the file; the one numbered 0 is left out.
             ASSERT_EQ(f.events.size(), 3u);
             EXPECT_EQ(f.events[0].stroke, Stroke::diving);
             EXPECT_EQ(f.events[0].diveBoard, std::optional<qint64>(3));
             // Six dives are assumed when the element does not give a number.
             EXPECT_EQ(f.events[0].numDives, 6);
             EXPECT_EQ(f.events[1].diveBoard, std::optional<qint64>(10));
             EXPECT_EQ(f.events[1].numDives, 5);
             // No board height fits 0.5. The event is kept and only its board stays open.
             EXPECT_EQ(f.events[2].diveBoard, std::nullopt);
             EXPECT_EQ(f.divingEventCount(), 3);
         }},
        {"only the first meet",
         program(swimEvent(R"(number="1")", kFree50), {},
                 "<MEET name=\"Second\"><EVENTS>" + swimEvent(R"(number="2")", kFree50) + "</EVENTS></MEET>"),
         [](const MeetEventsFile& f) {
             // Name and events both come from the first MEET; nothing of the second is mixed in.
             EXPECT_EQ(f.name, QStringLiteral("Spring"));
             ASSERT_EQ(f.events.size(), 1u);
             EXPECT_EQ(f.events[0].number, 1);
         }},
        {"session days",
         program(R"(<SESSIONS><SESSION number="2" date="2025-03-02" daytime="18:45:00"/><SESSION number="1" date="2025-03-01" daytime="00:30"/>)"
                 R"(<SESSION number="3"/></SESSIONS>)" + swimEvent(R"(number="1")", kFree50)),
         [](const MeetEventsFile& f) {
             // The file lists the sessions as 2, 1, 3, and they come out sorted by number.
             ASSERT_EQ(f.sessions.size(), 3u);
             EXPECT_EQ(f.sessions[0].number, 1);
             // Days count from the earliest session date: 1 March is day 1, so the session on 2
             // March is on day 2.
             EXPECT_EQ(f.sessions[0].day, 1);
             EXPECT_EQ(f.sessions[0].startTime, QStringLiteral("12:30 AM"));
             EXPECT_EQ(f.sessions[1].day, 2);
             EXPECT_EQ(f.sessions[1].startTime, QStringLiteral("6:45 PM"));
             EXPECT_EQ(f.sessions[1].name, QStringLiteral("Session 2"));
             // A session without a date is put on day 1 and its date stays empty.
             EXPECT_EQ(f.sessions[2].day, 1);
             EXPECT_FALSE(f.sessions[2].date);
             // The meet element has no dates here, so the first and last day come from the
             // sessions.
             EXPECT_EQ(f.startDate->date(), QDate(2025, 3, 1));
             EXPECT_EQ(f.endDate->date(), QDate(2025, 3, 2));
         }},
        {"sibling constructor",
         program(swimEvent(R"(number="1")", kFree50), R"(<CONSTRUCTOR name="ZEPHANE Meet 2"/>)"),
         [](const MeetEventsFile& f) { EXPECT_EQ(f.source, QStringLiteral("Zephane (Lenex)")); }},
        {"program order",
         program(swimEvent(R"(number="4")", kFree50) + swimEvent(R"(number="3" order="2")", kFree50)
                 + swimEvent(R"(number="9" order="1")", kFree50) + swimEvent(R"(number="1")", kFree50)),
         [](const MeetEventsFile& f) {
             std::vector<qint64> numbers;
             for (const MeetEvent& e : f.events)
                 numbers.push_back(e.number);
             // Events with an order come first, sorted by it: 9 and then 3. Those without follow
             // by number: 1 and then 4.
             EXPECT_EQ(numbers, (std::vector<qint64>{9, 3, 1, 4}));
             // No CONSTRUCTOR element is there to name a program, so the source is the plain
             // format name.
             EXPECT_EQ(f.source, QStringLiteral("Lenex"));
             EXPECT_EQ(f.location, QStringLiteral("Bern"));
             // The document gives no course, and "Y" is what the reader then uses.
             EXPECT_EQ(f.courseMode, QStringLiteral("Y"));
         }},
        {"cut short", program(swimEvent(R"(number="1")", kFree50) + swimEvent(R"(number="2")", kFree50)).left(
                          program(swimEvent(R"(number="1")", kFree50)).indexOf("</MEET>") + 30),
         [](const MeetEventsFile& f) {
             // The cut lies 30 bytes past the end of event 1, within the SWIMSTYLE tag of event 2.
             // What was complete before the cut is kept.
             ASSERT_EQ(f.events.size(), 1u);
             EXPECT_EQ(f.events[0].number, 1);
         }},
        {"relay whole distance beyond int",
         program(swimEvent(R"(number="1" gender="M")", R"(<SWIMSTYLE distance="1073741824" relaycount="4" stroke="FREE"/>)")
                 + swimEvent(R"(number="2")", kFree50)),
         [](const MeetEventsFile& f) {
             // 4 times 1073741824 is 4294967296, which is 2 to the power of 32 and would wrap to 0
             // in a 32-bit int. The event is skipped rather than stored with a wrong distance.
             ASSERT_EQ(f.events.size(), 1u);
             EXPECT_EQ(f.notes, QStringList{QStringLiteral("Event 1 (M 1073741824 FREE) skipped: stroke not recognised.")});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::optional<MeetEventsFile> file = R::read(c.document);
        // Stops the whole test, since the check below needs a file to look at.
        ASSERT_TRUE(file.has_value());
        c.check(*file);
    }
    // Without a LENEX root, a MEET or a numbered event there is no program.
    EXPECT_FALSE(R::read("<MEET name=\"x\"><EVENT number=\"1\"><SWIMSTYLE stroke=\"FREE\"/></EVENT></MEET>"));
    // Has the root but no MEET around the event.
    EXPECT_FALSE(R::read("<LENEX><EVENT number=\"1\"/></LENEX>"));
    // Number 0 does not count as numbered, so the only event drops out and nothing is left to
    // return.
    EXPECT_FALSE(R::read(program(swimEvent(R"(number="0")", kFree50))));
}

TEST(LenexMeetEventsReader, Helpers)
{
    // A text that is no time of day comes back unchanged, such as "24:00", "10:60" or "9". Seconds
    // are cut off, and the hours 0 and 12 both show as 12.
    const struct {
        const char* text;
        const char* expected;
    } times[] = {{"09:05", "9:05 AM"}, {"00:30", "12:30 AM"}, {"12:00", "12:00 PM"}, {"18:45:00", "6:45 PM"},
                 {"24:00", "24:00"},   {"9", "9"},             {"ab:cd", "ab:cd"},     {"10:60", "10:60"}};
    for (const auto& t : times)
        EXPECT_EQ(R::twelveHourTime(QString::fromLatin1(t.text)), QString::fromLatin1(t.expected)) << t.text;

    // The height is neither cut nor rounded to whole metres: 7.5 gives 7, but 9.5 gives 10. Letter
    // case, outer spaces and a trailing m do not matter, and a text without a usable height gives
    // no value.
    const struct {
        const char* board;
        std::optional<qint64> height;
    } boards[] = {{"PLATFORM", 10}, {" plat ", 10}, {"3M", 3},  {"1m", 1},   {"7.5", 7},  {"9.5", 10},
                  {"5", 5},         {"0.5", {}},    {"", {}},   {"x", {}},   {"1.2.3", {}}, {"10m", 10}};
    for (const auto& b : boards)
        EXPECT_EQ(R::boardHeight(QString::fromLatin1(b.board)), b.height) << b.board;

    EXPECT_EQ(R::stroke(QStringLiteral("free")), Stroke::free);
    EXPECT_EQ(R::stroke(QStringLiteral("IMRELAY")), Stroke::im);
    // "IM" is no stroke name in these files, although the program's own stroke is called im.
    EXPECT_EQ(R::stroke(QStringLiteral("IM")), std::nullopt);
    EXPECT_EQ(R::stroke(QStringLiteral("UNKNOWN")), std::nullopt);
    // Timed finals and prelims are on the same stage, as either can be the first round of an
    // event.
    EXPECT_EQ(R::roundStage(QStringLiteral("TIM")), R::roundStage(QStringLiteral("PRE")));
    EXPECT_LT(R::roundStage(QStringLiteral("QUA")), R::roundStage(QStringLiteral("SEM")));
}

// Two questions are asked of each input: whether it is a program without results, and whether it
// has diving events. The answers are independent, as the diving element without attributes shows:
// no program, yet diving.
TEST(LenexMeetEventsFile, EventsOnlyAndDivingTests)
{
    const QByteArray events = program(swimEvent(R"(number="1")", kFree50));
    // A line break after the element name instead of a space: looking for "<RESULT " would miss it
    // and take the file for a program.
    const QByteArray results = program(swimEvent(R"(number="1")", kFree50) + "<RESULT\r\n eventid=\"1\"/>");
    // Lower case and a tab, so neither the letter case nor the kind of white space may matter.
    const QByteArray diving = program(R"(<zphdivingevent	number="1"/>)");
    const struct {
        const char* label;
        QByteArray bytes;
        bool eventsOnly;
        bool diving;
    } cases[] = {
        {"program", events, true, false},
        {"results after a line break", results, false, false},
        {"event without attributes", program("<EVENT></EVENT>"), false, false},
        {"diving with a tab", diving, true, true},
        {"diving element without attributes", program("<ZPHDIVINGEVENT/>"), false, true},
        {"zipped program under any name", zipOf({{QStringLiteral("x/readme.txt"), "hi"}, {QStringLiteral("p.lxf"), events}}),
         true, false},
        {"macosx member ignored", zipOf({{QStringLiteral("__MACOSX/p.lef"), events}}), false, false},
        {"no lenex", "<EVENT number=\"1\"/>", false, false},
        {"empty", QByteArray(), false, false},
    };
    // For an archive both answers must come from the LENEX member inside, even when another file
    // stands before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(MeetEventsFile::isEventsOnlyLenex(c.bytes), c.eventsOnly);
        EXPECT_EQ(MeetEventsFile::containsDivingEvents(c.bytes), c.diving);
    }
    // The sniff looks at the first 4096 bytes only.
    const QByteArray late = QByteArray(4100, ' ') + events;
    EXPECT_FALSE(MeetEventsFile::looksLikeLenex(late));
    EXPECT_FALSE(MeetEventsFile::lenexData(late));
    // A plain document is handed back unchanged; only an archive has to be unpacked.
    EXPECT_EQ(MeetEventsFile::lenexData(events), std::optional<QByteArray>(events));
}

TEST(LenexMeetEventsFile, RealFiles)
{
    // The lifesaving program names only strokes this program does not swim.
    const QByteArray meet = test::readFixture(QStringLiteral("formats/lenex/meet.lxf"));
    EXPECT_TRUE(MeetEventsFile::isEventsOnlyLenex(meet));
    EXPECT_FALSE(MeetEventsFile::containsDivingEvents(meet));
    // The parsed rows still hold the events whose stroke is unknown; load turns those into notes.
    // That is why 51 rows here meet 51 notes and no events below.
    const R::Parsed parsed = R::parse(*MeetEventsFile::lenexData(meet));
    EXPECT_EQ(parsed.rows.size(), 51u);
    EXPECT_EQ(parsed.sessions.size(), 4u);
    const std::optional<MeetEventsFile> file = MeetEventsFile::load(meet, QStringLiteral("meet.lxf"));
    ASSERT_TRUE(file);
    // A program in which no event can be used still loads, so that the notes can tell why.
    EXPECT_TRUE(file->events.empty());
    EXPECT_EQ(file->notes.size(), 51);
    EXPECT_EQ(file->sessions.size(), 4u);
    EXPECT_TRUE(file->notes.first().endsWith(QLatin1String(" UNKNOWN) skipped: stroke not recognised.")));

    // A results file also has events, so load reads a program from it. Keeping the two kinds apart
    // is left to isEventsOnlyLenex.
    for (const char* name : {"formats/lenex/sem2004-results.lef", "formats/lenex/lenex-java_example-results.lxf"}) {
        const QByteArray bytes = test::readFixture(QString::fromLatin1(name));
        EXPECT_FALSE(MeetEventsFile::isEventsOnlyLenex(bytes)) << name;
        const std::optional<MeetEventsFile> results = MeetEventsFile::load(bytes, QString::fromLatin1(name));
        ASSERT_TRUE(results) << name;
        EXPECT_FALSE(results->events.empty()) << name;
        EXPECT_TRUE(results->notes.isEmpty()) << name;
    }
}

// Cut short and damaged copies of the real files through the program reader
// and the program-or-results test.
void checkProgramReadsSafely(const QByteArray& bytes)
{
    (void)MeetEventsFile::isEventsOnlyLenex(bytes);
    (void)MeetEventsFile::containsDivingEvents(bytes);
    // Damaged bytes may well give no file, and that is no failure. If there is one, its events
    // must still keep the rule that numbers start at 1.
    if (const std::optional<MeetEventsFile> file = MeetEventsFile::load(bytes, QStringLiteral("f.lxf"))) {
        for (const MeetEvent& e : file->events)
            ASSERT_GE(e.number, 1);
    }
}

// Both forms are included: plain .lef text and the zipped .lxf, where damage hits the archive and
// not the XML directly.
const char* const kRealFiles[] = {"formats/lenex/sem2004-results.lef", "formats/lenex/lenex-java_example-results.lxf",
                                  "formats/lenex/meet.lxf"};

TEST(LenexMeetEventsFile, DamagedCopiesReadSafely)
{
    // A fixed seed damages the same places on each run, so a failure can be repeated.
    QRandomGenerator random(5757);
    for (const char* name : kRealFiles) {
        const QByteArray file = test::readFixture(QString::fromLatin1(name));
        // 334 copies of each of the three files make 1002 reads.
        for (int flip = 0; flip < 334; ++flip) {
            // A new copy each time, so that exactly one bit differs from the real file and the
            // damage does not add up.
            QByteArray damaged = file;
            // bounded leaves out its upper limit, so the position is always inside the data.
            const qsizetype at = qsizetype(random.bounded(quint32(damaged.size())));
            // Shifting 1 by 0 to 7 picks one bit of the byte, and the exclusive or turns it over,
            // so the byte does change each time.
            damaged[at] = char(damaged[at] ^ char(1 << random.bounded(8)));
            checkProgramReadsSafely(damaged);
        }
    }
}

// A cut file ends in the middle of a tag, a value or an archive record, which a flipped bit seldom
// brings about.
TEST(LenexMeetEventsFile, CutShortCopiesReadSafely)
{
    for (const char* name : kRealFiles) {
        const QByteArray file = test::readFixture(QString::fromLatin1(name));
        // The sniff reads the first 4 KiB: every length of those.
        for (const qsizetype n : test::cutLengths(file, 4096))
            checkProgramReadsSafely(file.left(n));
    }
}

} // namespace
} // namespace lenex_meet_events_test
} // namespace qvl
