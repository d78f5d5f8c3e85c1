// The meet-day sheets: lane and timer sheets, entry cards and the distance
// split tally, each built from a small meet made for the case.

#include "reports/builders/entry_report_texts.h"
#include "reports/catalog/report_catalog.h"

#include "model/dates.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace qvl;

namespace meet_day_sheets_test {
namespace {

// Turns a small number into a fixed, valid-looking UUID by padding it to twelve decimal digits in
// the last group, so uid(10) ends in 000000000010. The same number gives the same id on every
// call, which lets a test name a row by its constant and compare without storing ids.
QUuid uid(int n)
{
    return QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// Teams, meet, events and athletes all draw on the one number space that uid() maps, so the
// constants must stay distinct. Tests also use bare numbers: 3 and 4 for extra teams, 20 and 21
// for extra athletes, and 98 and 99 for athletes that are in no database.
constexpr int kABC = 1, kXYZ = 2, kMeet = 100;
constexpr int kFree = 200, kMedley = 201, kBack = 202, kMenFree = 203, kDive = 204;
constexpr int kAmy = 10, kBeth = 11, kDan = 13;

// A team of 0 leaves teamID unset, giving an unattached athlete. The names are read as UTF-8.
Athlete makeAthlete(int id, const char* last, const char* first, Gender gender, qint64 age, int team)
{
    Athlete a;
    a.id = uid(id);
    a.lastName = QString::fromUtf8(last);
    a.firstName = QString::fromUtf8(first);
    a.gender = gender;
    a.age = age;
    if (team)
        a.teamID = uid(team);
    return a;
}

// Heat, session and similar details keep their defaults, so a test that needs them sets them on
// the event afterwards. For a relay, Stroke::im is what the reports print as "Medley Relay".
MeetEvent makeEvent(int id, qint64 number, Gender gender, Stroke stroke, qint64 distance, bool relay = false)
{
    MeetEvent e;
    e.id = uid(id);
    e.kind = EventKind::entry;
    e.number = number;
    e.gender = gender;
    e.stroke = stroke;
    e.distance = distance;
    e.isRelay = relay;
    return e;
}

// A yards meet of 6 lanes: women's 100 free (#1), women's medley relay (#2),
// women's 50 back (#3), men's 100 free (#4), mixed 1 m diving (#5).
TeamDatabase baseDatabase()
{
    TeamDatabase db;
    // The expected titles depend on these two settings: event names in this suite read "Women 100
    // Freestyle" and "Men 100 Free...", with no extra word for open events.
    db.preferences.genderDesignation = GenderDesignation::menWomen;
    db.preferences.openDesignation = OpenDesignation::none;
    Team abc;
    abc.id = uid(kABC);
    abc.code = QStringLiteral("ABC");
    Team xyz;
    xyz.id = uid(kXYZ);
    xyz.code = QStringLiteral("XYZ");
    db.teams = {abc, xyz};
    db.athletes = {makeAthlete(kAmy, "Able", "Amy", Gender::female, 12, kABC),
                   makeAthlete(kBeth, "Baker", "Beth", Gender::female, 11, kABC),
                   makeAthlete(kDan, "Dunn", "Dan", Gender::male, 12, kXYZ)};
    Meet meet;
    meet.id = uid(kMeet);
    meet.name = QStringLiteral("Test Meet");
    meet.courseMode = MeetCourseMode{QStringLiteral("Y")};
    meet.lanes = 6;
    meet.startDate = QDateTime(QDate(2026, 3, 7), QTime(12, 0));
    meet.endDate = QDateTime(QDate(2026, 3, 7), QTime(12, 0));
    // Tests reach events by position as well as by id (events[1] is the medley relay, events[2]
    // the 50 back), so the order of this list matters as much as the numbers.
    meet.events = {makeEvent(kFree, 1, Gender::female, Stroke::free, 100),
                   makeEvent(kMedley, 2, Gender::female, Stroke::im, 200, true),
                   makeEvent(kBack, 3, Gender::female, Stroke::back, 50),
                   makeEvent(kMenFree, 4, Gender::male, Stroke::free, 100),
                   makeEvent(kDive, 5, Gender::mixed, Stroke::diving, 1)};
    db.meets = {meet};
    return db;
}

// Shared by the whole test binary and never reset, so entry ids differ between tests and depend on
// which ran before. No expectation may rely on an entry's id. It starts at 1000 to stay clear of
// the constants above.
int nextEntryId = 1000;

// Appends an entry and returns a reference into db.entries, so that a test can set further fields
// on it. The reference lasts until the next append, which may move the list: finish with it, or
// copy the entry, before adding another. An athlete of 0 leaves athleteID unset, for typed names
// and relays; heat 0 and lane 0 mean not seeded.
MeetEntry& addEntry(TeamDatabase& db, int athlete, int event, qint64 heat = 0, qint64 lane = 0)
{
    MeetEntry e;
    e.id = uid(nextEntryId++);
    e.meetID = uid(kMeet);
    e.eventID = uid(event);
    if (athlete)
        e.athleteID = uid(athlete);
    e.heat = heat;
    e.lane = lane;
    db.entries.append(e);
    return db.entries.last();
}

// Builds on addEntry with no athlete, then fills in the relay fields. The team is ABC unless the
// caller overwrites teamID through the returned reference, which has the same short life as the
// one from addEntry.
MeetEntry& addRelay(TeamDatabase& db, int event, const char* letter, RelayLegs legs, qint64 heat = 0,
                    qint64 lane = 0)
{
    MeetEntry& e = addEntry(db, 0, event, heat, lane);
    e.isRelay = true;
    e.relayLetter = QString::fromLatin1(letter);
    e.relayLegs = std::move(legs);
    e.teamID = uid(kABC);
    return e;
}

// Takes a snapshot: the database is copied into the context and the index is built from that copy.
// Entries added to db afterwards are not seen, so tests call this again after each change. Without
// a meet, meetID stays unset and the reports take their "no meet" path.
ReportContext contextOf(const TeamDatabase& db, bool withMeet = true)
{
    ReportContext c;
    c.db = db;
    c.index = DatabaseIndex(c.db);
    if (withMeet)
        c.meetID = uid(kMeet);
    return c;
}

// Joins the parts with newlines, for checks that don't care which part holds a text. Tests that do
// care look at report.parts directly.
QString html(const HTMLReport& report)
{
    return report.parts.join(QLatin1Char('\n'));
}

// The table under `heading`, which may sit under an h2: its CSV title
// then names the h2 first.
const ReportCSVSection* sectionUnder(const HTMLReport& report, const QString& heading)
{
    for (const ReportCSVSection& section : report.csvSections)
        if (section.title == heading || section.title.endsWith(QStringLiteral(" \u00B7 ") + heading))
            return &section;
    return nullptr;
}

// Returns a copy of the rows, so it can be called on a temporary report. A missing heading records
// a failure but doesn't stop the test, and the caller then gets an empty list; check the size
// before indexing into it.
std::vector<QStringList> rowsUnder(const HTMLReport& report, const QString& heading)
{
    if (const ReportCSVSection* section = sectionUnder(report, heading))
        return section->rows;
    ADD_FAILURE() << "no table under " << heading.toStdString();
    return {};
}

// Picks one cell from each row. QStringList::value gives an empty string for a row that is too
// short, so a missing cell shows up as a mismatch and not as a crash.
QStringList column(const std::vector<QStringList>& rows, int at)
{
    QStringList values;
    for (const QStringList& row : rows)
        values << row.value(at);
    return values;
}

QStringList headingsOf(const HTMLReport& report)
{
    QStringList titles;
    for (const ReportCSVSection& section : report.csvSections)
        titles << section.title;
    return titles;
}

const QString kNote = QStringLiteral(
    "Write each watch time in its box; the final time is the middle of three watches (or the average of two).");
const QString kFreeBlock = QStringLiteral("#1 Women 100 Freestyle  \u00B7  Heat ");

// Heading of one heat of the women's 100 free. The second number counts the heats that have
// entries and is not the highest heat number: with swimmers in heats 1 and 3 the headings read
// "Heat 1 of 2" and "Heat 3 of 2".
QString freeHeat(int heat, int of)
{
    return kFreeBlock + QString::number(heat) + QStringLiteral(" of ") + QString::number(of);
}

// The option is looked up by its label, so the key must match "By lane" exactly. It switches the
// report from one block per heat to one sheet per lane.
ReportContext byLane(const TeamDatabase& db)
{
    ReportContext c = contextOf(db);
    c.columnState[QStringLiteral("By lane")] = true;
    return c;
}

// ---------------------------------------------------------------------------
// Lane and timer sheets

TEST(LaneTimerSheets, StyleBlockIsFixed)
{
    // The size, both ends and the number of newlines pin the style block without repeating it
    // here. Any edit to the CSS, even one space, changes the byte count and has to be matched in
    // this test. The entry cards and check-in sheets start with the same block.
    const QString& style = ReportCatalog::timerCardStyle();
    EXPECT_EQ(style.toUtf8().size(), 775);
    EXPECT_TRUE(style.startsWith(QStringLiteral("<style>\ntable.timer td { height:22px;")));
    EXPECT_TRUE(style.endsWith(QStringLiteral(".ecard .legs { font-size:10px; margin-top:2px; }\n</style>")));
    EXPECT_EQ(style.count(QLatin1Char('\n')), 12);
}

TEST(LaneTimerSheets, WithoutMeetOrEntries)
{
    TeamDatabase db = baseDatabase();
    const HTMLReport none = ReportCatalog::laneTimerReport(contextOf(db, false));
    EXPECT_EQ(none.title, QStringLiteral("Lane / Timer Sheets"));
    EXPECT_EQ(none.subtitle, QStringLiteral("No meet selected"));
    EXPECT_TRUE(none.parts.isEmpty());

    // Only a diving entry and a men's entry filtered out by gender.
    addEntry(db, kDan, kDive, 1, 1);
    // Dan belongs to XYZ, so the team filter set below would let both entries through. The men's
    // event falls to the gender filter and the diving entry is left out because lane sheets skip
    // diving, which leaves the report with nothing to list.
    addEntry(db, kDan, kMenFree, 1, 2);
    ReportContext c = contextOf(db);
    c.gender = Gender::female;
    c.teamID = uid(kXYZ);
    const HTMLReport empty = ReportCatalog::laneTimerReport(c);
    EXPECT_EQ(empty.title, QStringLiteral("Lane / Timer Sheets \u2014 Test Meet"));
    // Even with no entries the report keeps its frame: style block, message, then the note on how
    // to use the watches.
    ASSERT_EQ(empty.parts.size(), 3);
    EXPECT_EQ(empty.parts[0], ReportCatalog::timerCardStyle());
    EXPECT_TRUE(empty.parts[1].contains(QStringLiteral("No entries for this meet and team XYZ.")));
    EXPECT_TRUE(empty.parts[2].contains(kNote));
}

// The number of rows in a block is the larger of the pool's lanes and the highest believable entry
// lane in the meet, at least 1 and at most 99. A pool of 6 with an entry in lane 8 gives 8 rows in
// every block, also in events where nobody swims in lane 8.
TEST(LaneTimerSheets, LaneCountOfEveryBlock)
{
    struct Case {
        const char* name;
        qint64 meetLanes;
        qint64 entryLane; // of a second entry, in heat 1 of the 50 back
        qsizetype rows;
    };
    const Case cases[] = {
        {"an entry past the pool's lanes widens every block", 6, 8, 8},
        {"no lanes and no entry lane give one row", 0, 0, 1},
        {"an absurd lane number does not count", 6, 2000000000, 6},
        {"an absurd pool width is capped", 2000000000, 3, 99},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TeamDatabase db = baseDatabase();
        db.meets.first().lanes = test.meetLanes;
        // This swimmer keeps a heat 1 block of the 100 free in the report whatever the second
        // entry does. With no pool lanes she gets lane 0 too, so that no entry raises the count
        // above one row.
        addEntry(db, kAmy, kFree, 1, test.meetLanes > 0 ? 1 : 0);
        addEntry(db, kBeth, kBack, 1, test.entryLane);
        const HTMLReport report = ReportCatalog::laneTimerReport(contextOf(db));
        if (test.meetLanes > 0) {
            EXPECT_EQ(rowsUnder(report, freeHeat(1, 1)).size(), test.rows);
        }
        for (const ReportCSVSection& section : report.csvSections) {
            // The match is case-sensitive on purpose of the loop: heat blocks say "Heat 1 of 1",
            // while the list "Not seeded into a heat yet" has a small h and is skipped, since its
            // length depends on entries and not on lanes.
            if (section.title.contains(QStringLiteral("Heat"))) {
                EXPECT_EQ(section.rows.size(), test.rows) << section.title.toStdString();
            }
        }
    }
}

// An entry with a heat but an impossible lane must not vanish from the printout. Both layouts put
// it in the unseeded list, and since it was the meet's one entry, no heat block or lane sheet
// appears beside that list.
TEST(LaneTimerSheets, AbsurdLaneIsListedAsNotSeeded)
{
    TeamDatabase db = baseDatabase();
    addEntry(db, kAmy, kFree, 1, 2000000000);
    for (const ReportContext& c : {contextOf(db), byLane(db)}) {
        const HTMLReport report = ReportCatalog::laneTimerReport(c);
        EXPECT_EQ(headingsOf(report), QStringList{QStringLiteral("Not seeded into a heat yet")});
        EXPECT_EQ(rowsUnder(report, QStringLiteral("Not seeded into a heat yet")),
                  (std::vector<QStringList>{{"#1 Women 100 Freestyle", "Able, Amy", "ABC", "NT"}}));
    }
}

TEST(LaneTimerSheets, HeatBlocks)
{
    // Heats 1 and 3 are filled out of order and heat 2 is left empty. The blocks must come out by
    // heat number, with no block for heat 2.
    TeamDatabase db = baseDatabase();
    addEntry(db, kAmy, kFree, 3, 5);
    addEntry(db, kBeth, kFree, 1, 2);
    addEntry(db, kDan, kFree, 1, 2);       // same heat and lane: hidden here
    addEntry(db, 0, kFree, 3, 0).manualAthleteName = QStringLiteral("Lost"); // lane 0: nowhere
    addEntry(db, 0, kFree, 0, 4).manualAthleteName = QStringLiteral("Waiting");
    addRelay(db, kMedley, "A", {uid(kAmy), uid(kBeth)}, 1, 1);
    const HTMLReport report = ReportCatalog::laneTimerReport(contextOf(db));

    // Blocks follow the event order and then the heat, and the unseeded list comes last.
    EXPECT_EQ(headingsOf(report),
              (QStringList{freeHeat(1, 2), freeHeat(3, 2), QStringLiteral("#2 Women 200 Medley Relay  \u00B7  Heat 1 of 1"),
                           QStringLiteral("Not seeded into a heat yet")}));
    const std::vector<QStringList> heat1 = rowsUnder(report, freeHeat(1, 2));
    // Each lane of the pool gets a row, so a heat with one visible swimmer still has six. Lane n
    // sits at index n - 1: Beth in lane 2 is heat1[1], and the empty lane 1 keeps its number with
    // blank cells for writing in.
    ASSERT_EQ(heat1.size(), 6u);
    EXPECT_EQ(heat1[1], (QStringList{"2", "Baker, Beth", "ABC", "NT", "", "", "", ""}));
    EXPECT_EQ(heat1[0], (QStringList{"1", "", "", "", "", "", "", ""}));
    EXPECT_EQ(column(rowsUnder(report, freeHeat(3, 2)), 1), (QStringList{"", "", "", "", "Able, Amy", ""}));
    EXPECT_EQ(rowsUnder(report, QStringLiteral("#2 Women 200 Medley Relay  \u00B7  Heat 1 of 1"))[0][1],
              QStringLiteral("ABC 'A' Relay \u2014 Able, Amy (BK), Baker, Beth (BR)"));
    // Heat 0 decides what counts as unseeded, even when a lane is given: "Waiting" has lane 4 and
    // is listed here. "Lost" is the reverse, with heat 3 and lane 0, and appears neither in the
    // block nor in this list.
    EXPECT_EQ(column(rowsUnder(report, QStringLiteral("Not seeded into a heat yet")), 1), QStringList{"Waiting"});
    EXPECT_FALSE(html(report).contains(QStringLiteral("Lost")));
    EXPECT_TRUE(report.parts.last().contains(kNote));
    EXPECT_FALSE(html(report).contains(QStringLiteral("class=\"pb\"")));

    // Turning the option off removes the swimmers from the relay's cell but leaves its name. The
    // earlier check without any setting shows that they print by default in heat blocks.
    ReportContext bare = contextOf(db);
    bare.columnState[QStringLiteral("Relay swimmers")] = false;
    EXPECT_EQ(rowsUnder(ReportCatalog::laneTimerReport(bare),
                        QStringLiteral("#2 Women 200 Medley Relay  \u00B7  Heat 1 of 1"))[0][1],
              QStringLiteral("ABC 'A' Relay"));
}

TEST(LaneTimerSheets, LaneSheets)
{
    TeamDatabase db = baseDatabase();
    addEntry(db, kAmy, kFree, 3, 2);
    addEntry(db, kBeth, kFree, 1, 2);
    addEntry(db, kDan, kFree, 1, 2); // shown here though hidden from the heat block
    addEntry(db, kAmy, kBack, 2, 5);
    addEntry(db, 0, kBack, 2, 0).manualAthleteName = QStringLiteral("Lost");
    addEntry(db, kBeth, kBack, 0, 5);
    addRelay(db, kMedley, "A", {uid(kAmy)}, 1, 6);
    const HTMLReport report = ReportCatalog::laneTimerReport(byLane(db));

    // A sheet is made for a lane that has an entry, so lanes 1, 3 and 4 get none although the pool
    // has six lanes.
    EXPECT_EQ(headingsOf(report), (QStringList{"Lane 2", "Lane 5", "Lane 6", "Not seeded into a heat yet"}));
    // Rows run by event and heat, so heat 1 comes before heat 3 although heat 3 was added first.
    // The first column carries event and heat, as the lane is already in the heading. Two swimmers
    // in the same heat and lane both get a row, which brings a double booking to light.
    EXPECT_EQ(rowsUnder(report, QStringLiteral("Lane 2")),
              (std::vector<QStringList>{{"#1 H1", "Baker, Beth", "ABC", "NT", "", "", "", ""},
                                        {"#1 H1", "Dunn, Dan", "XYZ", "NT", "", "", "", ""},
                                        {"#1 H3", "Able, Amy", "ABC", "NT", "", "", "", ""}}));
    // Lane sheets name the relay without its swimmers, unlike the heat blocks, and no option was
    // needed for that.
    EXPECT_EQ(column(rowsUnder(report, QStringLiteral("Lane 6")), 1), QStringList{"ABC 'A' Relay"});
    EXPECT_EQ(column(rowsUnder(report, QStringLiteral("Not seeded into a heat yet")), 0),
              QStringList{"#3 Women 50 Backstroke"});
    // Three lane sheets need two page breaks between them. The break goes before the second and
    // third sheets, so printing doesn't start with an empty page.
    EXPECT_EQ(html(report).count(QStringLiteral("<div class=\"pb\"></div>")), 2);
    EXPECT_NE(report.parts[1], QStringLiteral("<div class=\"pb\"></div>"));
    EXPECT_FALSE(html(report).contains(QStringLiteral("Lost")));
    EXPECT_TRUE(report.parts.last().contains(kNote));
}

TEST(LaneTimerSheets, HiddenColumnsLeaveEveryTable)
{
    TeamDatabase db = baseDatabase();
    addEntry(db, kAmy, kFree, 1, 1);
    addEntry(db, kBeth, kFree, 0, 0);
    for (bool lanes : {false, true}) {
        // The hidden columns apply while this object lives, so it must exist before the report is
        // built. Being inside the loop, it is dropped and set again for each layout.
        ActiveHiddenColumnsScope hidden({QStringLiteral("Watch 3"), QStringLiteral("Final time"),
                                         QStringLiteral("Team")});
        const HTMLReport report = ReportCatalog::laneTimerReport(lanes ? byLane(db) : contextOf(db));
        for (const ReportCSVSection& section : report.csvSections) {
            EXPECT_FALSE(section.headers.contains(QStringLiteral("Watch 3"))) << section.title.toStdString();
            EXPECT_FALSE(section.headers.contains(QStringLiteral("Final time"))) << section.title.toStdString();
            EXPECT_FALSE(section.headers.contains(QStringLiteral("Team"))) << section.title.toStdString();
        }
        EXPECT_EQ(sectionUnder(report, QStringLiteral("Not seeded into a heat yet"))->headers,
                  (QStringList{"Event", "Swimmer / Relay", "Seed"}));
        // Both layouts have eight columns in full: lane or event, swimmer, team, seed, three
        // watches and final time. Hiding three of them leaves five.
        EXPECT_EQ(report.csvSections.front().headers.size(), 5);
    }
}

// ---------------------------------------------------------------------------
// Entry cards

QStringList cardsOf(const HTMLReport& report)
{
    for (const QString& part : report.parts)
        if (part.startsWith(QStringLiteral("<div class=\"ecards\">"))) {
            QStringList cards = part.split(QStringLiteral("<div class=\"ecard\">"));
            cards.removeFirst();
            return cards;
        }
    ADD_FAILURE() << "no card grid";
    return {};
}

// A card without a badge gives a null QString, which compares equal to the empty strings in the
// expected lists.
QString badgeOf(const QString& card)
{
    static const QRegularExpression badge(QStringLiteral("<span class=\"hl\">(.*?)</span>"));
    const QRegularExpressionMatch match = badge.match(card);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString factsOf(const QString& card)
{
    // The pattern needs class="mt" with nothing after it, directly behind a closing div. That
    // picks the line of facts and passes over the "Time / Place" line, which has the same class
    // but also a style attribute.
    static const QRegularExpression facts(QStringLiteral("</div><div class=\"mt\">(.*?)</div>"));
    return facts.match(card).captured(1);
}

TEST(EntryCards, OrderAndBadges)
{
    TeamDatabase db = baseDatabase();
    addEntry(db, kAmy, kFree, 2, 4);
    addEntry(db, kBeth, kFree, 1, 6);
    addEntry(db, 0, kFree, 0, 2).manualAthleteName = QStringLiteral("Zed");
    addEntry(db, 0, kFree, 0, 2).manualAthleteName = QStringLiteral("Ann");
    addEntry(db, kDan, kFree, 1, 3);
    addEntry(db, kAmy, kBack, 3, 0);
    // Cards run by event, then by heat and lane, with unseeded ones last in their event and sorted
    // by name: Ann before Zed, although Zed was added first. The badge depends on the heat alone:
    // heat 0 with lane 2 shows none, while heat 3 with lane 0 shows "H3 · L0".
    const QStringList expected{"H1 \u00B7 L3", "H1 \u00B7 L6", "H2 \u00B7 L4", "", "", "H3 \u00B7 L0"};

    const QStringList cards = cardsOf(ReportCatalog::entryCardsReport(contextOf(db)));
    ASSERT_EQ(cards.size(), 6);
    QStringList badges;
    for (const QString& card : cards)
        badges << badgeOf(card);
    EXPECT_EQ(badges, expected);
    EXPECT_TRUE(cards[3].contains(QStringLiteral("<div class=\"nm\">Ann</div>")));
    EXPECT_TRUE(cards[4].contains(QStringLiteral("<div class=\"nm\">Zed</div>")));

    ReportContext off = contextOf(db);
    off.columnState[QStringLiteral("Heat & lane")] = false;
    const QStringList plain = cardsOf(ReportCatalog::entryCardsReport(off));
    ASSERT_EQ(plain.size(), 6);
    for (qsizetype i = 0; i < plain.size(); ++i) {
        EXPECT_FALSE(plain[i].contains(QStringLiteral("class=\"hl\"")));
        // Hiding the badge must change nothing else, so each plain card has to equal the earlier
        // card with its badge span cut out, in the same order. The copy is needed because
        // QString::remove edits in place and cards is const.
        EXPECT_EQ(plain[i], QString(cards[i]).remove(QRegularExpression(QStringLiteral("<span class=\"hl\">.*?</span>"))));
    }
}

TEST(EntryCards, WholeCardAndFacts)
{
    TeamDatabase db = baseDatabase();
    db.athletes[0].firstName = QStringLiteral("A&<b>");
    MeetEntry& added = addEntry(db, kAmy, kFree, 1, 3);
    added.customTime = 61.5;
    added.customCourse = Course::scy;
    // A copy, not a reference: the entries added next may move the list and leave `added`
    // dangling, and this entry is needed again further down to work out its seed text.
    const MeetEntry amy = added;
    // No athlete has id 99, so this entry points at someone who is no longer in the database. Its
    // card must still print, with a dash for the name.
    MeetEntry& gone = addEntry(db, 99, kFree);
    gone.isExhibition = true;
    gone.isBonus = true;
    addEntry(db, 98, kFree).manualAthleteName = QStringLiteral("Typed");
    addRelay(db, kMedley, "A", {uid(kAmy), uid(kBeth)});
    ReportContext c = contextOf(db);
    const QString& style = ReportCatalog::timerCardStyle();

    const HTMLReport report = ReportCatalog::entryCardsReport(c);
    EXPECT_EQ(report.title, QStringLiteral("Entry Cards \u2014 Test Meet"));
    EXPECT_EQ(report.subtitle, dateRangeText(db.meets[0].startDate, db.meets[0].endDate));
    ASSERT_EQ(report.parts.size(), 3);
    EXPECT_EQ(report.parts[0], style);
    const QStringList cards = cardsOf(report);
    ASSERT_EQ(cards.size(), 4);
    // The seed is taken from the report's own helper, so the test fixes where the seed stands on
    // the card and leaves its format to that function.
    const QString seed = entrySeedText(c, amy, db.meets[0].events[0], db.meets[0]);
    // The full card is spelled out to catch any change in markup. The name must be escaped, so
    // "A&<b>" becomes "A&amp;&lt;b&gt;". The two closing tags at the end belong to the last line
    // and to the card itself, whose opening tag cardsOf() cut away.
    EXPECT_EQ(cards[0],
              QStringLiteral("<span class=\"hl\">H1 \u00B7 L3</span><div class=\"ev\">#1 Women 100 Freestyle</div>"
                             "<div class=\"nm\">Able, A&amp;&lt;b&gt;</div><div class=\"mt\">F 12 \u00B7 ABC \u00B7 Seed ")
                  + seed
                  + QStringLiteral("</div><div class=\"mt\" style=\"margin-top:8px\">Time: ____________   Place: "
                                   "______</div></div>"));
    EXPECT_EQ(factsOf(cards[1]), QStringLiteral("Seed NT"));          // typed name sorts before the dash
    EXPECT_TRUE(cards[1].contains(QStringLiteral(">Typed<")));
    EXPECT_EQ(factsOf(cards[2]), QStringLiteral("Seed NT \u00B7 XB")); // deleted athlete, no team
    EXPECT_TRUE(cards[2].contains(QStringLiteral("<div class=\"nm\">\u2014</div>")));
    EXPECT_EQ(factsOf(cards[3]), QStringLiteral("ABC \u00B7 Seed NT"));
    EXPECT_TRUE(cards[3].contains(QStringLiteral("<div class=\"nm\">ABC 'A' Relay</div>")));
    EXPECT_TRUE(cards[3].contains(QStringLiteral("<div class=\"legs\">Able, A&amp;&lt;b&gt; (BK), Baker, Beth (BR)</div>")));

    c.columnState[QStringLiteral("Seed")] = false;
    c.columnState[QStringLiteral("Relay swimmers")] = false;
    const QStringList bare = cardsOf(ReportCatalog::entryCardsReport(c));
    // Facts are joined with dots between those present, so a hidden seed must not leave a stray
    // separator: "Seed NT · XB" shrinks to plain "XB".
    EXPECT_EQ(factsOf(bare[0]), QStringLiteral("F 12 \u00B7 ABC"));
    EXPECT_EQ(factsOf(bare[2]), QStringLiteral("XB"));
    EXPECT_FALSE(bare[3].contains(QStringLiteral("class=\"legs\"")));
}

TEST(EntryCards, GenderFilterAndEmptyMeet)
{
    TeamDatabase db = baseDatabase();
    addEntry(db, kAmy, kFree);
    addEntry(db, kDan, kMenFree);
    addEntry(db, kDan, kDive);
    ReportContext men = contextOf(db);
    men.gender = Gender::male;
    const QStringList cards = cardsOf(ReportCatalog::entryCardsReport(men));
    // The men's filter keeps event #4 and also the mixed event #5, and drops Amy's women's event.
    // Diving gets entry cards, though it is left out of the lane sheets.
    ASSERT_EQ(cards.size(), 2);
    EXPECT_TRUE(cards[0].contains(QStringLiteral("#4 Men 100 Free")));
    EXPECT_TRUE(cards[1].contains(QStringLiteral("#5 ")));

    ReportContext abc = contextOf(baseDatabase());
    abc.teamID = uid(kABC);
    const HTMLReport empty = ReportCatalog::entryCardsReport(abc);
    // With no entries the empty grid is still written, and the message follows it as a fourth
    // part.
    ASSERT_EQ(empty.parts.size(), 4);
    EXPECT_EQ(empty.parts[2], QStringLiteral("<div class=\"ecards\"></div>"));
    EXPECT_TRUE(empty.parts[3].contains(QStringLiteral("No entries for this meet and team ABC.")));

    const HTMLReport none = ReportCatalog::entryCardsReport(contextOf(db, false));
    EXPECT_EQ(none.title, QStringLiteral("Entry Cards"));
    EXPECT_TRUE(none.parts.isEmpty());
}

// ---------------------------------------------------------------------------
// Distance split tally

struct TallyRow {
    QString lengths;
    QString distance;
    bool bell = false;
};

std::vector<TallyRow> tallyRows(const HTMLReport& report)
{
    std::vector<TallyRow> rows;
    // Reads lengths and distance as digits and takes the other cells as one piece. The lazy match
    // ends at the nearest closing row tag, so one match can't swallow the next row.
    static const QRegularExpression row(QStringLiteral("<tr><td>(\\d+)</td><td>(\\d+)</td>(.*?)</tr>"));
    for (const QString& part : report.parts) {
        if (!part.startsWith(QStringLiteral("<table class=\"grid tally\">")))
            continue;
        for (auto it = row.globalMatch(part); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // A bell row must carry the mark in all three remaining cells, and any other row must
            // have three empty ones. A row marked in part fails the check below.
            const bool bell = m.captured(3).count(QStringLiteral("\U0001F514 bell")) == 3;
            EXPECT_TRUE(bell || m.captured(3) == QStringLiteral("<td></td><td></td><td></td>"));
            rows.push_back({m.captured(1), m.captured(2), bell});
        }
    }
    return rows;
}

TEST(DistanceSplitTally, RowsUnitsAndBell)
{
    struct Case {
        qint64 distance;
        std::optional<Course> course;
        const char* title;
        const char* subtitle;
        size_t rows;
        const char* first; // lengths/distance
        const char* last;
        const char* bell; // distance of the bell row, "" for none
    };
    // Rows step by 50, with the finish as a last row if it falls between steps: 525 gives ten rows
    // and then 21/525. Lengths are the distance divided by 25, or by 50 in a long-course pool,
    // rounded down, so 30 m counts as 1. The bell sits 50 before the finish when a row exists
    // there: 450 for 500, but none for 525 (475 is no row) or 50. Distances of 0, -5 and
    // 1000000000 fall back to 500 yards.
    const Case cases[] = {
        {500, std::nullopt, "500 Yard Freestyle Split Recording Sheet", "Yards", 10, "2/50", "20/500", "450"},
        {1650, std::nullopt, "1650 Yard Freestyle Split Recording Sheet", "Yards", 33, "2/50", "66/1650", "1600"},
        {1500, std::nullopt, "1500 Meter Freestyle Split Recording Sheet", "SC Meters", 30, "2/50", "60/1500", "1450"},
        {1500, Course::lcm, "1500 Meter Freestyle Split Recording Sheet", "LC Meters", 30, "1/50", "30/1500", "1450"},
        {500, Course::lcm, "500 Meter Freestyle Split Recording Sheet", "LC Meters", 10, "1/50", "10/500", "450"},
        {0, std::nullopt, "500 Yard Freestyle Split Recording Sheet", "Yards", 10, "2/50", "20/500", "450"},
        {-5, std::nullopt, "500 Yard Freestyle Split Recording Sheet", "Yards", 10, "2/50", "20/500", "450"},
        {1000000000, std::nullopt, "500 Yard Freestyle Split Recording Sheet", "Yards", 10, "2/50", "20/500", "450"},
        {525, Course::scy, "525 Yard Freestyle Split Recording Sheet", "Yards", 11, "2/50", "21/525", ""},
        {525, std::nullopt, "525 Meter Freestyle Split Recording Sheet", "SC Meters", 11, "2/50", "21/525", ""},
        {50, std::nullopt, "50 Meter Freestyle Split Recording Sheet", "SC Meters", 1, "2/50", "2/50", ""},
        {30, std::nullopt, "30 Meter Freestyle Split Recording Sheet", "SC Meters", 1, "1/30", "1/30", ""},
        {100, std::nullopt, "100 Meter Freestyle Split Recording Sheet", "SC Meters", 2, "2/50", "4/100", "50"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.distance);
        ReportContext c;
        c.splitDistance = test.distance;
        // Without a course the unit follows from the distance: 500 and 1650 are taken as yards,
        // the other valid distances here as short-course meters. A given course wins, so 525 is
        // yards with scy and meters without.
        c.course = test.course;
        const HTMLReport report = ReportCatalog::distanceSplitsReport(c);
        EXPECT_EQ(report.title, QString::fromUtf8(test.title));
        EXPECT_EQ(report.subtitle, QString::fromUtf8(test.subtitle));
        const std::vector<TallyRow> rows = tallyRows(report);
        ASSERT_EQ(rows.size(), test.rows);
        EXPECT_EQ(rows.front().lengths + QLatin1Char('/') + rows.front().distance, QString::fromUtf8(test.first));
        EXPECT_EQ(rows.back().lengths + QLatin1Char('/') + rows.back().distance, QString::fromUtf8(test.last));
        QStringList bells;
        for (const TallyRow& row : rows)
            if (row.bell)
                bells << row.distance;
        EXPECT_EQ(bells.join(QLatin1Char(',')), QString::fromUtf8(test.bell));
        // The column heading has just two forms: "SC Meters" and "LC Meters" in the subtitle both
        // go with "Meters" in the table.
        const bool yards = QString::fromUtf8(test.subtitle) == QStringLiteral("Yards");
        EXPECT_TRUE(report.parts[2].contains(yards ? QStringLiteral("<th style=\"width:70px\">Yards</th>")
                                                   : QStringLiteral("<th style=\"width:70px\">Meters</th>")));
    }
}

TEST(DistanceSplitTally, SheetParts)
{
    // A default context has no database and no meet, and still yields a full sheet, because this
    // form is a blank to be filled in by hand.
    const HTMLReport report = ReportCatalog::distanceSplitsReport(ReportContext());
    ASSERT_EQ(report.parts.size(), 4);
    EXPECT_EQ(report.parts[0], ReportCatalog::splitBoxStyle());
    EXPECT_TRUE(report.parts[1].contains(
        QStringLiteral("Event #: ____________     Men   /   Women   (circle one)     Lane: ______")));
    EXPECT_TRUE(report.parts[3].contains(QStringLiteral("The bell row marks the last-50 warning.")));
}

// ---------------------------------------------------------------------------
// Check-in sheets

TEST(CheckInSheets, SessionsInOrderWithHeadings)
{
    TeamDatabase db = baseDatabase();
    Meet& meet = db.meets.first();
    // Events are spread over sessions against their number order, so the sheets must be ordered by
    // session. Session 0 stands for events without a session and prints first as "All events".
    meet.events[0].session = 2;  // #1
    meet.events[1].session = 1;  // #2 relay
    meet.events[2].session = 0;  // #3
    meet.events[3].session = 1;  // #4 men
    Session one;
    one.number = 1;
    one.name = QStringLiteral("Saturday AM");
    one.date = QDateTime(QDate(2025, 3, 14), QTime(12, 0));
    one.warmupTime = QStringLiteral("7:00");
    // Session 1 is the one with a record, which supplies its name, date and warm-up time. Session
    // 2 exists merely as a number on event #1, so its heading is the bare "Session 2".
    meet.sessions = {one};
    addEntry(db, kAmy, kFree);
    addEntry(db, kBeth, kBack);
    addRelay(db, kMedley, "A", {uid(kAmy), uid(kBeth)});
    addEntry(db, kDan, kMenFree);

    const HTMLReport report = ReportCatalog::checkInReport(contextOf(db));
    EXPECT_EQ(report.title, QStringLiteral("Check-In \u2014 Test Meet"));
    EXPECT_EQ(headingsOf(report),
              (QStringList{"All events",
                           "Session 1 \u2014 Saturday AM  \u00B7  3/14/2025  \u00B7  warm-up 7:00", "Session 2"}));
    EXPECT_EQ(html(report).count(QStringLiteral("<div class=\"pb\"></div>")), 2);
    EXPECT_EQ(report.parts[0], ReportCatalog::timerCardStyle());
    EXPECT_NE(report.parts[1], QStringLiteral("<div class=\"pb\"></div>"));
    // The last three cells are blank for the check-in marks and the signature. Beth appears here
    // for her own entry in event #3, and again in session 1 through the relay.
    EXPECT_EQ(rowsUnder(report, QStringLiteral("All events")),
              (std::vector<QStringList>{{"Baker, Beth", "11", "ABC", "#3", "", "", ""}}));
    EXPECT_TRUE(html(report).contains(QStringLiteral("<span class=\"box\"></span>")));
    EXPECT_TRUE(html(report).contains(QStringLiteral("1 athletes")));

    // Women only: session 1 keeps the women of the relay, Dan's event drops.
    ReportContext women = contextOf(db);
    women.gender = Gender::female;
    // A relay's swimmers are checked in one by one, although neither woman has an entry of her own
    // in this session.
    EXPECT_EQ(column(rowsUnder(ReportCatalog::checkInReport(women),
                               QStringLiteral("Session 1 \u2014 Saturday AM  \u00B7  3/14/2025  \u00B7  warm-up 7:00")),
                     0),
              (QStringList{"Able, Amy", "Baker, Beth"}));

    // A session holding only men's events prints nothing under a women filter.
    meet.events[1].session = 3;
    EXPECT_FALSE(headingsOf(ReportCatalog::checkInReport([&] {
                     ReportContext c = contextOf(db);
                     c.gender = Gender::female;
                     return c;
                 }())).contains(QStringLiteral("Session 1")));
}

TEST(CheckInSheets, LabelsOrderAndFilters)
{
    TeamDatabase db = baseDatabase();
    Meet& meet = db.meets.first();
    for (MeetEvent& event : meet.events)
        event.session = 1;
    meet.events[2].number = 11;
    // The numbers 3, 9 and 11 tell numeric order from text order: sorted as text, "#11" would come
    // before "#3".
    meet.events[1].number = 9;
    meet.events[0].number = 3;
    db.athletes.append(makeAthlete(20, "adams", "zed", Gender::female, 10, kXYZ));
    db.athletes.append(makeAthlete(21, "Mixed", "Max", Gender::male, 13, kABC));
    addEntry(db, kAmy, kFree).isScratched = true; // scratched still checks in
    // The empty third slot is passed over, and Max in the fourth counts as a relay swimmer. The
    // athlete in the fifth slot is an alternate and gets no row, which is why adams is missing
    // from the first list.
    addRelay(db, kMedley, "A", {uid(kBeth), uid(kAmy), std::nullopt, uid(21), uid(20)});
    addEntry(db, kAmy, kBack);
    // A relay-only entry adds no event label, so Beth's row shows "#9 'A'" and not #11.
    addEntry(db, kBeth, kBack).isRelayOnly = true;
    // A typed name without an athlete record gets no check-in row.
    addEntry(db, 0, kBack).manualAthleteName = QStringLiteral("Guest");
    MeetEntry& orphan = addEntry(db, kDan, kFree);
    // The new random id matches no event in the meet, so the entry belongs to no session. It is
    // Dan's one entry, and he must not appear.
    orphan.eventID = QUuid::createUuid();

    const HTMLReport report = ReportCatalog::checkInReport(contextOf(db));
    const std::vector<QStringList> rows = rowsUnder(report, QStringLiteral("Session 1"));
    EXPECT_EQ(column(rows, 0), (QStringList{"Able, Amy", "Baker, Beth", "Mixed, Max"}));
    EXPECT_EQ(rows[0][3], QStringLiteral("#3, #9 'A', #11"));
    EXPECT_EQ(rows[1][3], QStringLiteral("#9 'A'"));
    EXPECT_TRUE(html(report).contains(QStringLiteral("3 athletes")));

    // adams sorts before Baker: the names are compared lower-cased.
    addEntry(db, 20, kBack);
    EXPECT_EQ(column(rowsUnder(ReportCatalog::checkInReport(contextOf(db)), QStringLiteral("Session 1")), 0),
              (QStringList{"Able, Amy", "adams, zed", "Baker, Beth", "Mixed, Max"}));

    ActiveHiddenColumnsScope hidden({QStringLiteral("Signature"), QStringLiteral("Scratch")});
    // The temporary report lives until the comparison is finished, so the pointer from
    // sectionUnder() is still valid when its headers are read. Storing that pointer in a variable
    // would leave it dangling.
    EXPECT_EQ(sectionUnder(ReportCatalog::checkInReport(contextOf(db)), QStringLiteral("Session 1"))->headers,
              (QStringList{"Athlete", "Age", "Team", "Events", "In"}));
}

TEST(CheckInSheets, WithoutMeetOrEntries)
{
    const HTMLReport none = ReportCatalog::checkInReport(contextOf(baseDatabase(), false));
    EXPECT_EQ(none.title, QStringLiteral("Check-In Sheets"));
    EXPECT_EQ(none.subtitle, QStringLiteral("No meet selected"));
    EXPECT_TRUE(none.parts.isEmpty());

    ReportContext abc = contextOf(baseDatabase());
    abc.teamID = uid(kABC);
    const HTMLReport empty = ReportCatalog::checkInReport(abc);
    ASSERT_EQ(empty.parts.size(), 2);
    EXPECT_TRUE(empty.parts[1].contains(QStringLiteral("No entries for this meet and team ABC.")));
}

// ---------------------------------------------------------------------------
// Relay leg sheets

SwimResult makeSwim(int athlete, Stroke stroke, qint64 distance, double time, Course course = Course::scy)
{
    SwimResult r;
    r.id = QUuid::createUuid();
    r.athleteID = uid(athlete);
    r.gender = Gender::female;
    r.stroke = stroke;
    r.distance = distance;
    r.course = course;
    r.time = time;
    return r;
}

// Kept apart from the event name because sectionUnder() finds a sheet by this part alone, while
// headingsOf() returns both joined together.
const QString kMedleyHeading = QStringLiteral("ABC 'A' Relay  \u00B7  seed NT");
// The relay's event, the h2 its sheets sit under: each sheet's CSV title
// names it.
const QString kMedleyEvent = QStringLiteral("#2 Women 200 Medley Relay \u00B7 ");

TEST(RelayLegSheets, MedleyLegsBestTimesAndBoxes)
{
    TeamDatabase db = baseDatabase();
    // Amy's faster 50 free and her 100 back are decoys: leg 1 of a 200 medley relay is 50 back, so
    // 30.12 is the time to find.
    db.results = {makeSwim(kAmy, Stroke::back, 50, 30.12), makeSwim(kAmy, Stroke::free, 50, 25.00),
                makeSwim(kAmy, Stroke::back, 100, 61.00), makeSwim(kBeth, Stroke::breast, 50, 33.00),
                makeSwim(kBeth, Stroke::breast, 50, 35.50)};
    // Index 3 is Beth's 33.00. As a lead-off swim it still beats her 35.50, but the sheet has to
    // say where it came from.
    db.results[3].legType = LegType::leadOff;
    MeetEntry& relay = addRelay(db, kMedley, "A", {uid(kAmy), uid(kBeth)});
    // A split of 0 means none was recorded, so leg 1 prints 28.10 while leg 2 gets an empty box
    // like the legs beyond the end of this list.
    relay.relayLegSplits = std::vector<double>{28.1, 0};
    const HTMLReport report = ReportCatalog::relayLegsReport(contextOf(db));

    EXPECT_EQ(report.title, QStringLiteral("Relay Leg Sheets \u2014 Test Meet"));
    EXPECT_EQ(report.parts[0], ReportCatalog::splitBoxStyle());
    EXPECT_EQ(headingsOf(report), QStringList{kMedleyEvent + kMedleyHeading});
    const ReportCSVSection* table = sectionUnder(report, kMedleyHeading);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->headers, (QStringList{"Leg", "Stroke", "Swimmer", "Age", "Best 50", "Split", "Takeoff"}));
    ASSERT_EQ(table->rows.size(), 5u);
    EXPECT_EQ(table->rows[0].mid(0, 6), (QStringList{"Leg 1", "Back", "Able, Amy", "12", "30.12Y", "28.10"}));
    EXPECT_EQ(table->rows[1].mid(0, 5), (QStringList{"Leg 2", "Breast", "Baker, Beth", "11", "33.00Y (Lead-Off)"}));
    EXPECT_EQ(table->rows[2].mid(0, 5), (QStringList{"Leg 3", "Fly", "________________", "", ""}));
    EXPECT_EQ(table->rows[3].mid(0, 5), (QStringList{"Leg 4", "Free", "________________", "", ""}));
    // The total adds the best times that were found, 30.12 + 33.00 = 63.12, shown as 1:03.12. Legs
    // 3 and 4 have none, hence "(incomplete)".
    EXPECT_EQ(table->rows[4], (QStringList{"", "", "Leg total", "", "1:03.12 (incomplete)", "", ""}));
    const QString body = html(report);
    EXPECT_TRUE(body.contains(QStringLiteral("<span>28.10</span>")));
    EXPECT_EQ(body.count(QStringLiteral("<span class=\"sbox\"></span>")), 3 + 3); // splits 2-4, takeoffs 2-4
    // The single dash is the takeoff of leg 1: the first swimmer starts from the signal and has no
    // exchange to time.
    EXPECT_EQ(body.count(QStringLiteral("<span class=\"muted\">\u2014</span>")), 1);
}

TEST(RelayLegSheets, SlotsAlternatesAndMissingSwimmers)
{
    TeamDatabase db = baseDatabase();
    db.results = {makeSwim(kAmy, Stroke::back, 50, 30.00), makeSwim(kBeth, Stroke::breast, 50, 35.00),
                makeSwim(kAmy, Stroke::fly, 50, 30.00, Course::lcm), makeSwim(kBeth, Stroke::free, 50, 28.00)};
    // Slots past the fourth are alternates. They show name and age but no stroke or best time, and
    // they don't count in the total, so this relay's total is complete with four timed legs.
    addRelay(db, kMedley, "A", {uid(kAmy), uid(kBeth), uid(kAmy), uid(kBeth), uid(kAmy), uid(kBeth)});
    MeetEntry& ten = addRelay(db, kMedley, "B", {});
    for (int i = 0; i < 10; ++i)
        ten.relayLegs.push_back(uid(kAmy));
    addRelay(db, kMedley, "C", {uid(kAmy), uid(99)});
    const HTMLReport report = ReportCatalog::relayLegsReport(contextOf(db));

    const std::vector<QStringList> six = rowsUnder(report, kMedleyHeading);
    ASSERT_EQ(six.size(), 7u);
    EXPECT_EQ(column(six, 0), (QStringList{"Leg 1", "Leg 2", "Leg 3", "Leg 4", "Alt 1", "Alt 2", ""}));
    EXPECT_EQ(column(six, 1), (QStringList{"Back", "Breast", "Fly", "Free", "", "", ""}));
    EXPECT_EQ(six[4].mid(2, 3), (QStringList{"Able, Amy", "12", ""}));
    // Amy's one 50 fly was swum in long-course meters, so it is converted to yards and marked with
    // an apostrophe. The pattern checks the form and leaves the converted figure open.
    static const QRegularExpression convertedYards(QStringLiteral("^\\d+\\.\\d\\dY'$"));
    EXPECT_TRUE(convertedYards.match(six[2][4]).hasMatch()) << six[2][4].toStdString();
    EXPECT_FALSE(six[6][4].contains(QStringLiteral("incomplete")));

    // Ten swimmers are cut to eight slots, four legs and four alternates; with the total that
    // makes nine rows.
    EXPECT_EQ(rowsUnder(report, QStringLiteral("ABC 'B' Relay  \u00B7  seed NT")).size(), 9u);

    const std::vector<QStringList> gone = rowsUnder(report, QStringLiteral("ABC 'C' Relay  \u00B7  seed NT"));
    // A swimmer who is set but not in the database prints a dash, whereas an empty slot prints a
    // line to write on. Either way the leg has no time and the total stays incomplete.
    EXPECT_EQ(gone[1].mid(2, 3), (QStringList{"\u2014", "", ""}));
    EXPECT_EQ(gone.back()[4], QStringLiteral("30.00 (incomplete)"));

    // No named leg at all: an empty total.
    TeamDatabase bare = baseDatabase();
    addRelay(bare, kMedley, "A", {});
    EXPECT_EQ(rowsUnder(ReportCatalog::relayLegsReport(contextOf(bare)), kMedleyHeading).back()[4], QString());
}

TEST(RelayLegSheets, OrderHeadingsAndLegDistances)
{
    TeamDatabase db = baseDatabase();
    Team bbb;
    bbb.id = uid(3);
    bbb.code = QStringLiteral("BBB");
    Team aaa;
    aaa.id = uid(4);
    aaa.code = QStringLiteral("AAA");
    db.teams << bbb << aaa;
    // Teams and letters are added in reverse, so the expected order can't come from the order of
    // entry. Sheets sort by team code and then by relay letter.
    for (const auto& [team, letter] : {std::pair{3, "B"}, {3, "A"}, {4, "B"}, {4, "A"}})
        addRelay(db, kMedley, letter, {}).teamID = uid(team);
    // A team id that matches no team gives an empty code. The heading then starts with a space,
    // and the sheet sorts before all the others.
    addRelay(db, kMedley, "A", {}).teamID = QUuid::createUuid();
    MeetEntry& seeded = addRelay(db, kMedley, "C", {}, 2, 0);
    seeded.isExhibition = true;
    const HTMLReport report = ReportCatalog::relayLegsReport(contextOf(db));
    QStringList sheets{" 'A' Relay  \u00B7  seed NT", "AAA 'A' Relay  \u00B7  seed NT", "AAA 'B' Relay  \u00B7  seed NT",
                       "ABC 'C' Relay  \u00B7  seed NT  \u00B7  heat 2 lane 0  \u00B7  exhibition",
                       "BBB 'A' Relay  \u00B7  seed NT", "BBB 'B' Relay  \u00B7  seed NT"};
    for (QString& sheet : sheets)
        sheet.prepend(kMedleyEvent);
    EXPECT_EQ(headingsOf(report), sheets);

    // The leg distance is a quarter of the event's, but no less than 25: 100 gives 25 exactly, 50
    // would give 12.5, and 0 would give nothing to look up.
    for (qint64 distance : {100, 50, 0}) {
        TeamDatabase small = baseDatabase();
        small.meets[0].events[1].distance = distance;
        addRelay(small, kMedley, "A", {});
        EXPECT_EQ(sectionUnder(ReportCatalog::relayLegsReport(contextOf(small)), kMedleyHeading)->headers[4],
                  QStringLiteral("Best 25"))
            << distance;
    }

    ActiveHiddenColumnsScope hidden({QStringLiteral("Age"), QStringLiteral("Takeoff")});
    for (const ReportCSVSection& section : ReportCatalog::relayLegsReport(contextOf(db)).csvSections)
        EXPECT_EQ(section.headers, (QStringList{"Leg", "Stroke", "Swimmer", "Best 50", "Split"}));
}

TEST(RelayLegSheets, NothingToPrint)
{
    const HTMLReport none = ReportCatalog::relayLegsReport(contextOf(baseDatabase(), false));
    EXPECT_EQ(none.title, QStringLiteral("Relay Leg Sheets"));
    EXPECT_TRUE(none.parts.isEmpty());

    TeamDatabase db = baseDatabase();
    // An individual entry must not count as a relay, so the meet has entries and the report still
    // has none to print.
    addEntry(db, kAmy, kFree);
    ReportContext c = contextOf(db);
    const HTMLReport empty = ReportCatalog::relayLegsReport(c);
    ASSERT_EQ(empty.parts.size(), 2);
    EXPECT_TRUE(empty.parts[1].contains(QStringLiteral("No relays entered for this meet.")));
    // The filter is set on the same context, so the second report differs from the first just by
    // the team named in its message.
    c.teamID = uid(kABC);
    const HTMLReport forTeam = ReportCatalog::relayLegsReport(c);
    EXPECT_TRUE(forTeam.parts[1].contains(QStringLiteral("No relays entered for this meet and team ABC.")));
}

} // namespace
} // namespace meet_day_sheets_test
