// The entries spreadsheet builder: every field's cell for an individual and
// a relay record, lines per entry and per athlete, quoting, dates and years,
// ages, and the formula guard of people's texts.

#include "reports/entries_export/entries_csv_builder.h"

#include "common/qstring_printer.h"
#include "reports/entries_export_fixture.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace qvl;
using namespace qvl::test;

namespace entries_csv_builder_test {
namespace {

using F = EntriesCSVField;

// Checks the text an entries spreadsheet holds, from a single cell up to the bytes of a whole
// file. The fixture holds a small meet with one team and three athletes, and hands out two sample
// records, an individual swim and a relay. Each test copies or alters a record or a template,
// makes a builder over the fixture's meet, database and index, and compares its text with
// literals. The early tests pin cells, dates and quoting; the later ones pin whole lines, where
// header, row grouping and the formula guard work together.
class EntriesCSVBuilderTest : public ::testing::Test {
protected:
    TeamDatabase db;
    DatabaseIndex index;
    Meet meet;
    Team sharks;
    Athlete ann;
    Athlete cara;
    Athlete dana;

    void SetUp() override
    {
        // The default locale is process-wide, so it is pinned here to keep the expected texts
        // independent of the machine, and TearDown puts the C locale in its place.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        sharks.code = QStringLiteral("SHK");
        sharks.name = QStringLiteral("Harbor Sharks");
        sharks.shortName = QStringLiteral("Sharks");
        ann.teamID = sharks.id;
        ann.lastName = QStringLiteral("Lee");
        ann.firstName = QStringLiteral("Ann");
        ann.middleName = QStringLiteral("Q");
        ann.nameKana = QStringLiteral("アン");
        ann.gender = Gender::female;
        ann.birthDate = noonOf(2010, 3, 15);
        ann.schoolYear = QStringLiteral("JR");
        // The stray spaces are deliberate. The registration ID cell trims them and gives "F1",
        // while the USA Swimming ID cell writes "USS1 " with its trailing space kept.
        ann.federationID = QStringLiteral(" F1 ");
        ann.registrationID = QStringLiteral("USS1 ");
        // Cara gets no teamID, unlike Ann; the per-athlete test needs that to show the team code
        // coming from her relay.
        cara.lastName = QStringLiteral("Diaz");
        cara.firstName = QStringLiteral("Cara");
        cara.gender = Gender::female;
        cara.birthDate = noonOf(2013, 5, 5);
        cara.registrationID = QStringLiteral("C9");
        dana = cara;
        // The assignment above copied Cara's id too. Without a new one the two swimmers would be
        // the same athlete to whatever looks them up by id.
        dana.id = QUuid::createUuid();
        dana.lastName = QStringLiteral("Evans");
        db.teams = {sharks};
        db.athletes = {ann, cara, dana};
        // Built only once the teams and athletes are in db, since the index is made from the
        // database as it stands at this point.
        index = DatabaseIndex(db);
        meet.name = QStringLiteral("Spring, Open");
        meet.city = QStringLiteral("Hagåtña");
        meet.courseMode.raw = QStringLiteral("L");
        meet.startDate = noonOf(2024, 4, 6);
        // Chosen to differ from the start date in its result: Ann, born 15 March 2010, is 13 on 1
        // January 2024 but already 14 on 6 April. The expected age of 13 therefore proves that the
        // age-up date is used.
        meet.ageUpDate = noonOf(2024, 1, 1);
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Makes a new builder on each call from the fixture's current members, so a test that changes
    // the meet or its template calls this again to see the change. An empty nation means that none
    // was typed.
    EntriesCSVBuilder builder(EntriesCSVTemplate t = EntriesCSVTemplate(), const QString& nation = {}) const
    {
        return EntriesCSVBuilder(std::move(t), meet, db, index, nation);
    }

    // A record with nearly everything filled in. The stroke is left at its default, which the
    // cells show as Freestyle, and the lane stays unset to give an empty cell. The seed of 65.3
    // seconds reads "1:05.30" as a time and "65.30" in seconds.
    EntryExportRecord individual() const
    {
        EntryExportRecord r;
        r.event.number = 12;
        r.event.letter = QStringLiteral("A");
        r.event.gender = Gender::female;
        r.event.distance = 100;
        r.event.lowAge = 11;
        r.event.highAge = 12;
        r.event.rounds = QStringLiteral("psf");
        r.event.session = 2;
        r.entry.athleteID = ann.id;
        r.entry.heat = 3;
        r.entry.notes = QStringLiteral("a,b");
        r.entry.isBonus = true;
        r.athlete = ann;
        r.team = sharks;
        r.seedTime = 65.3;
        r.seedCourse = Course::lcm;
        return r;
    }

    // The counterpart with gaps: no athlete, no seed time, no session, and only leg slots 1 and 3
    // filled. The lower-case letter "b" must still count as relay number 2, and rounds "P" alone
    // reads as Timed Finals.
    EntryExportRecord relay() const
    {
        EntryExportRecord r;
        r.event.number = 4;
        r.event.gender = Gender::mixed;
        r.event.stroke = Stroke::im;
        r.event.distance = 200;
        r.event.isRelay = true;
        r.event.highAge = 99;
        r.event.rounds = QStringLiteral("P");
        r.entry.isRelay = true;
        r.entry.relayLetter = QStringLiteral("b");
        r.team = sharks;
        r.legs = {cara, std::nullopt, dana, std::nullopt};
        r.seedCourse = Course::lcm;
        return r;
    }

    // The leg counts from 1 and matters to the relay swimmer fields, while the text matters to
    // fixedText; other fields are expected to ignore both.
    static EntriesCSVColumn column(F field, qint64 leg = 1, const QString& text = {})
    {
        EntriesCSVColumn c;
        c.field = field;
        c.header = defaultHeader(field);
        c.leg = leg;
        c.text = text;
        return c;
    }
};

TEST_F(EntriesCSVBuilderTest, CellOfEveryFieldForAnIndividualAndARelay)
{
    // field, individual cell, relay cell
    const std::vector<std::tuple<F, const char*, const char*>> cells{
        {F::eventNumber, "12A", "4"},
        {F::eventName, "100 Freestyle", "200 Medley Relay"},
        {F::eventFullName, "F 11-12 100 Freestyle", "X 200 Medley Relay"},
        {F::eventGender, "F", "X"},
        {F::eventAgeGroup, "11-12", "Open"},
        {F::distance, "100", "200"},
        {F::legDistance, "100", "50"},
        {F::relayCount, "1", "4"},
        {F::stroke, "Freestyle", "Medley Relay"},
        {F::round, "Prelims/Semis/Finals", "Timed Finals"},
        {F::course, "LCM", "LCM"},
        {F::session, "2", ""},
        {F::lastName, "Lee", ""},
        {F::firstName, "Ann", ""},
        {F::middleName, "Q", ""},
        {F::fullName, "Lee, Ann", ""},
        {F::nameKana, "アン", ""},
        {F::athleteGender, "F", "X"},
        {F::birthDate, "03/15/2010", ""},
        {F::birthYear, "2010", ""},
        {F::age, "13", ""},
        {F::classYear, "JR", ""},
        {F::registrationID, "F1", ""},
        {F::usaSwimmingID, "USS1 ", ""},
        {F::teamName, "Harbor Sharks", "Harbor Sharks"},
        {F::teamCode, "SHK", "SHK"},
        {F::nation, "USA", "USA"},
        {F::entryTime, "1:05.30", "NT"},
        {F::entryTimeSeconds, "65.30", "NT"},
        {F::noTimeFlag, "N", "Y"},
        {F::bonus, "Y", "N"},
        {F::exhibition, "N", "N"},
        {F::heat, "3", ""},
        {F::lane, "", ""},
        {F::notes, "a,b", ""},
        {F::relayLetter, "", "b"},
        {F::relayNumber, "", "2"},
        {F::relayTeamName, "", "Sharks b"},
        {F::legLastName, "", "Diaz"},
        {F::legFirstName, "", "Cara"},
        {F::legFullName, "", "Diaz, Cara"},
        {F::legGender, "", "F"},
        {F::legBirthDate, "", "05/05/2013"},
        {F::legBirthYear, "", "2013"},
        {F::legRegistrationID, "", "C9"},
        {F::fixedText, "fixed", "fixed"},
        {F::blank, "", ""},
    };
    // A field without a row in the table would otherwise go untested unnoticed, so a differing
    // count stops the test before any cell is compared.
    ASSERT_EQ(cells.size(), size_t(entriesCSVFieldCount));
    const auto b = builder();
    for (const auto& [field, single, team] : cells) {
        SCOPED_TRACE(rawValue(field).toStdString());
        // Every field gets the same leg and text, which also shows who ignores them: blank stays
        // empty although its column carries "fixed".
        const auto c = column(field, 1, QStringLiteral("fixed"));
        EXPECT_EQ(b.cellValue(c, individual()), QString::fromUtf8(single));
        EXPECT_EQ(b.cellValue(c, relay()), QString::fromUtf8(team));
    }
    // Legs by number: an empty slot, a slot past the fourth and slot 0 give "".
    EXPECT_EQ(b.cellValue(column(F::legFirstName, 3), relay()), QStringLiteral("Cara"));
    // Leg numbers are not limited when a column is read from JSON, so a negative one can reach
    // this lookup and must give an empty cell, not an index outside the four slots.
    for (const qint64 leg : {2, 5, 0, -1})
        EXPECT_EQ(b.cellValue(column(F::legFirstName, leg), relay()), QString()) << leg;
    // The typed nation code wins over the team's country; Men/Women words.
    EntriesCSVTemplate guamish;
    // With this style the relay's gender prefix changes from "X" to "Mixed".
    guamish.genderStyle = EntriesCSVGenderStyle::menWomen;
    EXPECT_EQ(builder(guamish, QStringLiteral("GUM")).cellValue(column(F::nation), relay()), QStringLiteral("GUM"));
    EXPECT_EQ(builder(guamish).cellValue(column(F::eventFullName), relay()), QStringLiteral("Mixed 200 Medley Relay"));
}

TEST_F(EntriesCSVBuilderTest, CellEdgeCases)
{
    const auto b = builder();
    auto r = relay();
    // Each case makes one change to a copy of the relay and names the field whose cell should
    // react; the first member is the message printed on failure.
    struct Case {
        const char* what;
        std::function<void(EntryExportRecord&)> change;
        F field;
        const char* cell;
    };
    // The relay number is the letter's place in the alphabet in either case, so C gives 3, and
    // anything before A falls back to 1 instead of going to zero or below. The seed of 59.996
    // rounds to 60.00 and must carry into the minutes as "1:00.00". NaN and times too large to be
    // real count as no time, in the flag as well as in the time cells.
    const Case cases[] = {
        {"empty letter is relay 1", [](auto& x) { x.entry.relayLetter.clear(); }, F::relayNumber, "1"},
        {"letter before A is relay 1", [](auto& x) { x.entry.relayLetter = QStringLiteral("!"); }, F::relayNumber, "1"},
        {"capital C", [](auto& x) { x.entry.relayLetter = QStringLiteral("C"); }, F::relayNumber, "3"},
        {"letter alone without team", [](auto& x) { x.team.reset(); }, F::relayTeamName, "b"},
        {"name when no short name", [](auto& x) { x.team->shortName.clear(); }, F::relayTeamName, "Harbor Sharks b"},
        {"short name when no code", [](auto& x) { x.team->code.clear(); }, F::teamCode, "Sharks"},
        {"no team: no nation", [](auto& x) { x.team.reset(); }, F::nation, ""},
        {"diving has no distance", [](auto& x) { x.event.stroke = Stroke::diving; }, F::distance, ""},
        {"diving has no leg distance", [](auto& x) { x.event.stroke = Stroke::diving; }, F::legDistance, ""},
        {"rounds PF", [](auto& x) { x.event.rounds = QStringLiteral("pf"); }, F::round, "Prelims/Finals"},
        {"a real seed", [](auto& x) { x.seedTime = 59.996; }, F::entryTime, "1:00.00"},
        {"a NaN seed is no time", [](auto& x) { x.seedTime = std::numeric_limits<double>::quiet_NaN(); }, F::entryTime, "NT"},
        {"a huge seed is no time", [](auto& x) { x.seedTime = 1e300; }, F::entryTimeSeconds, "NT"},
        {"a huge seed has the no-time flag", [](auto& x) { x.seedTime = 1e7; }, F::noTimeFlag, "Y"},
    };
    for (const auto& c : cases) {
        // A fresh copy per case keeps the changes apart. One case drops the team and the next one
        // writes to the team's short name, which would fail on a shared record.
        auto changed = r;
        c.change(changed);
        EXPECT_EQ(b.cellValue(column(c.field), changed), QString::fromUtf8(c.cell)) << c.what;
    }

    // Ages: no birth date, no manual age and no stored age give "".
    Athlete ageless = ann;
    ageless.birthDate.reset();
    EXPECT_EQ(b.ageText(ageless), QString());
    // A manual age of 0 means not set, so the stored age of 9 is used; the 11 set below then wins
    // over that 9.
    ageless.manualAge = 0;
    ageless.age = 9;
    EXPECT_EQ(b.ageText(ageless), QStringLiteral("9"));
    ageless.manualAge = 11;
    EXPECT_EQ(b.ageText(ageless), QStringLiteral("11"));
    EXPECT_EQ(b.ageText(std::nullopt), QString());
    // An open individual event has no age part.
    auto open = individual();
    // Low age 0 with high age 99 means no limit at either end. The full name then leaves the age
    // part out, while the age group cell on its own says "Open".
    open.event.lowAge = 0;
    open.event.highAge = 99;
    EXPECT_EQ(b.eventFullName(open), QStringLiteral("F 100 Freestyle"));
    EXPECT_EQ(b.cellValue(column(F::eventAgeGroup), open), QStringLiteral("Open"));
    // A typed name: its parts, no middle name, the event's gender.
    auto typed = individual();
    // With no athlete on the record the name comes from the typed text. Its last word becomes the
    // last name and the words before it the first name, so "Jo" is not taken for a middle name.
    // Age stays empty because there is no birth date to count from.
    typed.athlete.reset();
    typed.entry.manualAthleteName = QStringLiteral(" Mary Jo  Smith ");
    EXPECT_EQ(b.cellValue(column(F::fullName), typed), QStringLiteral("Smith, Mary Jo"));
    EXPECT_EQ(b.cellValue(column(F::middleName), typed), QString());
    EXPECT_EQ(b.cellValue(column(F::athleteGender), typed), QStringLiteral("F"));
    EXPECT_EQ(b.cellValue(column(F::age), typed), QString());
}

TEST_F(EntriesCSVBuilderTest, DatesAndYears)
{
    // The Buddhist year is the Gregorian year plus 543, so 2010 becomes 2553 and 2012 becomes
    // 2555. The year cell follows the year style alone and is the same under every date style.
    const struct {
        EntriesCSVDateStyle style;
        EntriesCSVYearStyle year;
        int y, m, d;
        const char* date;
        const char* yearText;
    } cases[] = {
        {EntriesCSVDateStyle::dayMonthYearSlash, EntriesCSVYearStyle::gregorian, 2010, 3, 15, "15/03/2010", "2010"},
        {EntriesCSVDateStyle::monthDayYearSlash, EntriesCSVYearStyle::gregorian, 2010, 3, 15, "03/15/2010", "2010"},
        {EntriesCSVDateStyle::dayMonthYearDot, EntriesCSVYearStyle::gregorian, 2010, 3, 15, "15.03.2010", "2010"},
        {EntriesCSVDateStyle::iso, EntriesCSVYearStyle::gregorian, 2010, 3, 15, "2010-03-15", "2010"},
        {EntriesCSVDateStyle::yearMonthDaySlash, EntriesCSVYearStyle::gregorian, 2010, 3, 15, "2010/03/15", "2010"},
        {EntriesCSVDateStyle::dayMonthYearSlash, EntriesCSVYearStyle::buddhist, 2010, 3, 15, "15/03/2553", "2553"},
        {EntriesCSVDateStyle::iso, EntriesCSVYearStyle::buddhist, 2008, 1, 1, "2551-01-01", "2551"},
        // Only the year's four digits change, not a day and month that read alike.
        {EntriesCSVDateStyle::iso, EntriesCSVYearStyle::buddhist, 2012, 12, 20, "2555-12-20", "2555"},
    };
    for (const auto& c : cases) {
        EntriesCSVTemplate t;
        t.dateStyle = c.style;
        t.yearStyle = c.year;
        const auto b = builder(t);
        EXPECT_EQ(b.dateText(noonOf(c.y, c.m, c.d)), QString::fromLatin1(c.date)) << c.date;
        EXPECT_EQ(b.yearText(noonOf(c.y, c.m, c.d)), QString::fromLatin1(c.yearText)) << c.date;
    }
    // A missing date must give an empty cell in both date and year columns.
    EXPECT_EQ(builder().dateText(std::nullopt), QString());
    EXPECT_EQ(builder().yearText(std::nullopt), QString());
}

TEST_F(EntriesCSVBuilderTest, QuotingByDelimiter)
{
    // A cell is quoted when it holds the delimiter in use, a quote, a line feed or a carriage
    // return, and quotes inside it are doubled. A comma therefore needs quoting in a comma file
    // but not in a semicolon or tab file. An empty cell is written bare.
    const struct {
        EntriesCSVDelimiter delimiter;
        const char* cell;
        const char* written;
    } cases[] = {
        {EntriesCSVDelimiter::comma, "a,b", "\"a,b\""},
        {EntriesCSVDelimiter::semicolon, "a,b", "a,b"},
        {EntriesCSVDelimiter::semicolon, "a;b", "\"a;b\""},
        {EntriesCSVDelimiter::tab, "a,b", "a,b"},
        {EntriesCSVDelimiter::tab, "a\tb", "\"a\tb\""},
        {EntriesCSVDelimiter::semicolon, "say \"hi\"", "\"say \"\"hi\"\"\""},
        {EntriesCSVDelimiter::tab, "two\nlines", "\"two\nlines\""},
        {EntriesCSVDelimiter::comma, "cr\rhere", "\"cr\rhere\""},
        {EntriesCSVDelimiter::comma, "", ""},
    };
    for (const auto& c : cases) {
        EntriesCSVTemplate t;
        t.delimiter = c.delimiter;
        const QString d = delimiterText(c.delimiter);
        // The plain "x" in front shows that ordinary cells stay unquoted and that the delimiter is
        // written even before an empty cell, giving "x,".
        EXPECT_EQ(builder(t).csvLine({QStringLiteral("x"), QString::fromLatin1(c.cell)}),
                  QStringLiteral("x") + d + QString::fromLatin1(c.written))
            << c.cell;
    }
}

TEST_F(EntriesCSVBuilderTest, LinesPerEntry)
{
    EntriesCSVTemplate t;
    t.columns = {column(F::eventNumber), column(F::fullName), column(F::notes)};
    // The header is written even when there are no entries; with it switched off the result is an
    // empty list, not one blank line.
    EXPECT_EQ(builder(t).lines({}), QStringList{QStringLiteral("Event #,Name,Notes")});
    t.includeHeader = false;
    EXPECT_EQ(builder(t).lines({}), QStringList());
    t.includeHeader = true;
    t.preamble = EntriesCSVPreamble::splashMeetLine;
    // With semicolons the commas in "Spring, Open" and "Lee, Ann" need no quotes.
    t.delimiter = EntriesCSVDelimiter::semicolon;
    // The meet line comes before the header. Its date keeps the day.month.year form although the
    // template's own date style is month first. The relay has no athlete name or notes, yet keeps
    // its place for both as "4;;".
    EXPECT_EQ(builder(t, QStringLiteral("GUM")).lines({individual(), relay()}),
              (QStringList{QStringLiteral("Spring, Open;Hagåtña;GUM;LCM;06.04.2024"), QStringLiteral("Event #;Name;Notes"),
                           QStringLiteral("12A;Lee, Ann;a,b"), QStringLiteral("4;;")}));
    // Without a city the meet line falls back to the location. Its nation slot stays empty when no
    // code was typed, unlike the nation cell, which falls back to the team's country.
    meet.city.clear();
    meet.location = QStringLiteral("Main pool");
    EXPECT_EQ(builder(t).splashMeetLine(), QStringLiteral("Spring, Open;Main pool;;LCM;06.04.2024"));
    // Joined with the line end and one after the last line.
    t.preamble = EntriesCSVPreamble::none;
    t.useCRLF = false;
    t.encoding = EntriesCSVEncoding::utf8;
    EXPECT_EQ(builder(t).fileBytes({relay()}), QByteArray("Event #;Name;Notes\n4;;\n"));
    t.useCRLF = true;
    t.encoding = EntriesCSVEncoding::utf8BOM;
    // The byte order mark is a literal of its own because a hex escape takes every hex digit that
    // follows, and the E of "Event" is one.
    EXPECT_EQ(builder(t).fileBytes({relay()}), QByteArray("\xEF\xBB\xBF" "Event #;Name;Notes\r\n4;;\r\n"));
}

TEST_F(EntriesCSVBuilderTest, LinesPerAthlete)
{
    EntriesCSVTemplate t;
    t.rowMode = EntriesCSVRowMode::perAthlete;
    // The event number is asked for but absent from the expected lines: a row stands for an
    // athlete who may have several events, so that column is left out, header included.
    t.columns = {column(F::eventNumber), column(F::lastName), column(F::teamCode)};
    // Ann: two entries and a leg; Cara: a leg only, no team of her own, so the
    // relay's; typed names differing only in case are one swimmer, in inner
    // spaces two.
    auto second = individual();
    second.event.number = 13;
    auto bigRelay = relay();
    // Ann swims a leg here as well, so she reaches the list through two entries and a relay and
    // must still get one row.
    bigRelay.legs = {ann, cara, std::nullopt, std::nullopt};
    // Drops the athlete, the id and the team, so the typed name is all that is left to tell
    // swimmers apart, and the team code comes out empty.
    const auto typed = [&](const char* name) {
        auto r = individual();
        r.athlete.reset();
        r.entry.athleteID.reset();
        r.entry.manualAthleteName = QString::fromUtf8(name);
        r.team.reset();
        return r;
    };
    // Six records give four rows: Cara, Ann, "Ann Lee" merged with "ann lee", and "Ann  Lee" with
    // two spaces. Cara's row comes first although Ann's records were passed first, as the rows are
    // ordered by name.
    const auto lines = builder(t).lines(
        {individual(), bigRelay, second, typed("Ann Lee"), typed("ann lee"), typed("Ann  Lee")});
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Last Name,Team Code"), QStringLiteral("Diaz,SHK"),
                                  QStringLiteral("Lee,SHK"), QStringLiteral("Lee,"), QStringLiteral("Lee,")}));
    // The roster: no header, MALE / FEMALE, one row per athlete.
    const auto roster = builder(EntriesCSVTemplate::hytekRoster()).lines({individual(), second, bigRelay});
    // Ann's ID is the trimmed federation number, which is preferred to her USA Swimming one; Cara
    // has only the latter.
    EXPECT_EQ(roster, (QStringList{QStringLiteral("C9,05/05/2013,Cara,,Diaz,FEMALE,SHK"),
                                   QStringLiteral("F1,03/15/2010,Ann,Q,Lee,FEMALE,SHK")}));
}

TEST_F(EntriesCSVBuilderTest, PeoplesTextsCannotBecomeFormulas)
{
    // Covers the five leading characters that get an apostrophe put in front: equals, at, minus,
    // plus and tab.
    auto r = individual();
    r.athlete->lastName = QStringLiteral("=1+2");
    r.athlete->firstName = QStringLiteral("@cmd");
    r.athlete->schoolYear = QStringLiteral("-5");
    r.team->name = QStringLiteral("+Team");
    r.entry.notes = QStringLiteral("\tnote");
    EntriesCSVTemplate t;
    t.columns = {column(F::lastName), column(F::firstName), column(F::fullName), column(F::classYear),
                 column(F::teamName), column(F::notes), column(F::fixedText, 1, QStringLiteral("=SUM(1)")),
                 column(F::eventAgeGroup)};
    // Headers and fixed text belong to the template and not to a person, so both are written as
    // typed, even with a leading equals sign.
    t.columns[0].header = QStringLiteral("=H");
    // The guard looks only at the start of a finished cell, so the full name gets one apostrophe
    // although both its parts would need one alone. It is added before quoting and so ends up
    // inside the quotes.
    EXPECT_EQ(builder(t).lines({r}),
              (QStringList{QStringLiteral("=H,First Name,Name,Class,Team,Notes,Note,Age Group"),
                           QStringLiteral("'=1+2,'@cmd,\"'=1+2, @cmd\",'-5,'+Team,'\tnote,=SUM(1),11-12")}));
    // The importers' files are written exactly.
    auto splash = EntriesCSVTemplate::splash();
    // The built-in importer layouts skip the guard, since an extra apostrophe would become part of
    // the name that is read in. The exemption does not pass to a duplicate of the same layout, as
    // the last check shows.
    const auto b = builder(splash);
    EXPECT_EQ(b.cellValue(column(F::lastName), r), QStringLiteral("=1+2"));
    EXPECT_EQ(builder(EntriesCSVTemplate::hytekRoster()).cellValue(column(F::teamName), r), QStringLiteral("+Team"));
    // A user's copy of the importer layout is a spreadsheet like any other.
    EXPECT_EQ(builder(splash.duplicated(QStringLiteral("Mine"))).cellValue(column(F::lastName), r),
              QStringLiteral("'=1+2"));
}

} // namespace
} // namespace entries_csv_builder_test
