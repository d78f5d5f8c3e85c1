/*
 * Runs DSV lists held as text, or read from fixtures, through prepareLenexImport and checks what
 * lands in a TeamDatabase. Preparing parses the bytes against a database and may throw an Error;
 * calling apply on the result stores the meet and returns an ImportReport. The tests build on that
 * pair: they import a list once, reduce the stored swims to plain maps that compare in one step,
 * then import the same meet again or send it through the HY3, SD3 and .zkx writers. A repeated
 * import has to leave counts, ages and age classes as they were. The club code lookup and the
 * loading of a meet events file are tested directly, without that pair.
 */
#include "io/dsv_import_run.h"

#include "common/test_support.h"
#include "formats/dsv/dsv_lenex.h"
#include "formats/dsv/dsv_loading.h"
#include "formats/hytek/hy3_file.h"
#include "formats/hytek/hy3_results_writer.h"
#include "formats/lenex/lenex_meet.h"
#include "formats/sibling/zk_meet.h"
#include "formats/sdif/sdif_file.h"
#include "formats/sdif/sdif_results_writer.h"
#include "io/hy3_import.h"
#include "io/import/lenex_import_run.h"
#include "io/import/meet_events_file.h"
#include "io/import/meet_events_import.h"
#include "io/import/zephane_import.h"
#include "io/sdif_import.h"
#include "io_fixture.h"
#include "model/database_index.h"
#include "platform/error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qvl {
namespace {

// The path is relative, as readFixture takes it. The list serves twice: as a results list that
// imports, and as the body behind an overlong comment in the test of bad files.
const QString dresden = QStringLiteral("formats/dsv/dsc-2025-11-02-Dresden-Pr-DSV.dsv7");

// The expected value is the team's own code in the database, not the number in the list. The first
// two clubs have names that match no team, so only the number can find them.
TEST(DsvImportRun, ClubCodes)
{
    TeamDatabase db;
    Team byNumber = test::team(QStringLiteral("1234"), QStringLiteral("Another name"));
    Team byDivision = test::team(QStringLiteral("SVD"), QStringLiteral("SV D"));
    // The number 5678 is set as the division code while the team code stays "SVD". A club numbered
    // 5678 must therefore come back as "SVD".
    byDivision.divisionCode = QStringLiteral("5678");
    Team twinA = test::team(QStringLiteral("TA"), QStringLiteral("SV Zwilling"));
    // The twins differ only in upper and lower case, so the lookup must treat "SV Zwilling" and
    // "sv zwilling" as the same name to see two candidates. If it compared exactly, it would find
    // one team and return "TA".
    Team twinB = test::team(QStringLiteral("TB"), QStringLiteral("sv zwilling"));
    db.teams = {byNumber, byDivision, twinA, twinB};
    const dsv::Club numbered{QStringLiteral("SV Musterstadt"), 1234, 0, QStringLiteral("GER"), QString()};
    EXPECT_EQ(dsvClubCode(numbered, db), u"1234");
    const dsv::Club division{QStringLiteral("x"), 5678, 0, QStringLiteral("GER"), QString()};
    EXPECT_EQ(dsvClubCode(division, db), u"SVD");
    // Two teams of the club's name: none is chosen, the writer's code stays.
    const dsv::Club twin{QStringLiteral("SV Zwilling"), 0, 0, QStringLiteral("GER"), QString()};
    EXPECT_EQ(dsvClubCode(twin, db), dsv::defaultClubCode(twin));
}

// DSV lists go through the same entry point as Lenex files. That is why the action name still
// reads "Import Lenex", while the report's kind names the DSV format.
TEST(DsvImportRun, ResultsListImportsWithNotesFirst)
{
    TeamDatabase db;
    const QByteArray bytes = test::readFixture(dresden);
    ImportRunSettings settings;
    const PreparedImport prepared = prepareLenexImport(QStringLiteral("Pr.dsv7"), bytes, settings, db);
    EXPECT_EQ(prepared.actionName, u"Import Lenex");
    const ImportReport report = prepared.apply(db);
    EXPECT_EQ(report.kind, u"Meet Results (DSV-Standard (DSV7))");
    EXPECT_GT(db.results.size(), 100);
    // The list is converted a second time on its own, to get the notes that the import should have
    // reported. The size check must come before the loop, which indexes the report's exceptions by
    // the position of each note.
    const std::optional<DsvLenexList> list = dsvLenexList(bytes, nullptr);
    ASSERT_TRUE(list);
    ASSERT_GE(report.exceptions.size(), list->notes.size());
    // Notes must fill the first places in their own order. Exceptions raised by the import itself
    // may only follow them, so the report can be longer than the notes.
    for (qsizetype i = 0; i < list->notes.size(); ++i)
        EXPECT_EQ(report.exceptions[i], list->notes[i]);
}

// The refusal must come from the prepare step, since apply is not called here. The detail has to
// be the same text validationMessage gives for these bytes, so the two ways of checking a file
// cannot drift apart.
TEST(DsvImportRun, UnreadableListIsRefusedWithTheReadersMessage)
{
    TeamDatabase db;
    const QByteArray v5 = "FORMAT:Wettkampfergebnisliste;5;\r\nDATEIENDE\r\n";
    try {
        prepareLenexImport(QStringLiteral("old.dsv"), v5, ImportRunSettings{}, db);
        // FAIL records a failure and returns from the test; it throws nothing, so the catch block
        // below cannot swallow it.
        FAIL() << "a version 5 list was read";
    } catch (const Error& error) {
        EXPECT_EQ(error.title(), u"Couldn't read the DSV file");
        EXPECT_EQ(error.detail(), *dsv::validationMessage(v5));
        EXPECT_TRUE(error.detail().contains(u'5'));
    }
}

// A DSV file this card cannot import is refused as a DSV file, whatever went
// wrong with it: never as a LENEX file it was never taken for.
TEST(DsvImportRun, ABadDSVFileIsNamedAsOne)
{
    TeamDatabase db;
    // The comment pushes the FORMAT line more than 5000 bytes into the file. The list behind it is
    // the one that imports elsewhere, so only the distance to the FORMAT line sets this case
    // apart.
    QByteArray longBanner = "(* " + QByteArray(5000, 'x') + " *)\r\n";
    longBanner += test::readFixture(dresden);
    // Four different ways to go wrong: a list that stops without DATEIENDE, bytes that are no
    // list, a FORMAT line far from the start, and a readable list that holds club entries instead
    // of results.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"cut.dsv7", "FORMAT:Wettkampfergebnisliste;7;\r\nVERANSTALTUNG:Cup;Dresden;25;HANDZEIT;\r\n"},
        {"garbage.dsv7", "\x01\x02 not a list at all"},
        {"banner.dsv7", longBanner},
        {"entries.dsv7", test::readFixture(QStringLiteral("formats/dsv/2026-05-31-Twist-SVHaren-Me.dsv7"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Prepare and apply share one try block, so a refusal in either step is checked alike.
            // A case may also import, provided the report's kind names DSV. An exception that is
            // not an Error passes the catch and fails the test.
            const PreparedImport prepared =
                prepareLenexImport(QString::fromLatin1(c.name), c.bytes, ImportRunSettings{}, db);
            TeamDatabase into;
            const ImportReport report = prepared.apply(into);
            // Read after all: then as a DSV list.
            EXPECT_TRUE(report.kind.contains(u"DSV")) << report.kind.toStdString();
        } catch (const Error& error) {
            EXPECT_EQ(error.title(), u"Couldn't read the DSV file") << error.detail().toStdString();
            EXPECT_FALSE(error.detail().contains(u"Lenex", Qt::CaseInsensitive)) << error.detail().toStdString();
            // The message has to carry the file name as given, so that a user who imports several
            // files can tell which one was refused.
            EXPECT_TRUE(error.detail().contains(QString::fromLatin1(c.name))) << error.detail().toStdString();
        }
    }
}

// Both swimmers are stored as female and are listed with gender D. With onlyTeamCode set to
// "2222", only the swimmer of that club may be changed; the other must keep an unset value, which
// is not the same as false.
TEST(DsvImportRun, GenderDPassReachesOnlyTheTeamCode)
{
    // Two clubs' swimmers of gender D in a results list.
    const QByteArray bytes =
        "FORMAT:Wettkampfergebnisliste;7;\r\n"
        "ERZEUGER:Test;1;a@b.de;\r\n"
        "VERANSTALTUNG:Meet;Ort;25;AUTOMATISCH;\r\n"
        "VERANSTALTER:V;\r\n"
        "AUSRICHTER:A;N;;;;;;;;\r\n"
        "ABSCHNITT:1;01.06.2025;09:00;N;\r\n"
        "WETTKAMPF:1;E;1;1;100;F;GL;X;SW;;;\r\n"
        "WERTUNG:1;E;1;JG;0;9999;X;Offen;\r\n"
        "VEREIN:SV Eins;1111;13;GER;\r\n"
        "VEREIN:SV Zwei;2222;13;GER;\r\n"
        "PNERGEBNIS:1;E;1;1;;Eins, Kim;100001;1;D;2010;;SV Eins;1111;00:01:05,00;;;;\r\n"
        "PNERGEBNIS:1;E;1;2;;Zwei, Kim;100002;2;D;2010;;SV Zwei;2222;00:01:06,00;;;;\r\n"
        "DATEIENDE\r\n";
    TeamDatabase db;
    Team one = test::team(QStringLiteral("1111"), QStringLiteral("SV Eins"));
    Team two = test::team(QStringLiteral("2222"), QStringLiteral("SV Zwei"));
    db.teams = {one, two};
    Athlete kimOne = test::athlete(QStringLiteral("Eins"), QStringLiteral("Kim"), Gender::female);
    kimOne.teamID = one.id;
    Athlete kimTwo = test::athlete(QStringLiteral("Zwei"), QStringLiteral("Kim"), Gender::female);
    kimTwo.teamID = two.id;
    db.athletes = {kimOne, kimTwo};
    ImportRunSettings settings;
    settings.options.onlyTeamCode = QStringLiteral("2222");
    // With no new athletes allowed, the flag can only arrive on a swimmer already stored. This
    // makes the checks by position in db.athletes meaningful.
    settings.options.addNewAthletes = false;
    prepareLenexImport(QStringLiteral("r.dsv7"), bytes, settings, db).apply(db);
    EXPECT_FALSE(db.athletes[0].dsvGenderD.has_value());
    EXPECT_EQ(db.athletes[1].dsvGenderD, true);
}

// Relays as a results list ranks them, in lines shaped as real lists write
// them: a relay ranked under two ratings lists its four swimmers once per
// rating and is still one relay with each swimmer on her own leg; a masters
// relay ranked in a class of summed ages ("240+") keeps that class. A second
// import of the list adds and changes nothing.
namespace dsv_import_run_test {

// Wraps event lines in the header and end line that the lists here share. The body is written with
// plain "\n", which becomes "\r\n" here. It must end in a newline, or DATEIENDE would be joined to
// its last line.
QByteArray resultsList(const char* body)
{
    return QByteArray("FORMAT:Wettkampfergebnisliste;7;\r\n"
                      "ERZEUGER:Test;1;a@b.de;\r\n"
                      "VERANSTALTUNG:Pokal;Ort;25;AUTOMATISCH;\r\n"
                      "VERANSTALTER:V;\r\n"
                      "AUSRICHTER:A;N;;;;;;;;\r\n"
                      "ABSCHNITT:1;01.06.2025;09:00;N;\r\n")
        + QByteArray(body).replace("\n", "\r\n") + "DATEIENDE\r\n";
}

// A relay as stored: its legs' last names in leg order and its ages.
using StoredRelay = std::pair<std::string, std::pair<qint64, qint64>>;

// The stored relays by time in hundredths.
std::map<qint64, StoredRelay> storedRelays(const TeamDatabase& db)
{
    // The time is the key, so relays of equal time would overwrite one another; each list here
    // gives its relays different times. The comparison with the expected map does not depend on
    // the order in which swims were stored.
    std::map<qint64, StoredRelay> relays;
    for (const SwimResult& swim : db.results) {
        if (!swim.isRelay)
            continue;
        QStringList names;
        for (const auto& leg : swim.relayLegs) {
            // A leg that is unset or names no stored athlete becomes "?" instead of being dropped.
            // The names after it keep their places, and a missing swimmer shows up in the
            // comparison.
            const auto a = std::find_if(db.athletes.cbegin(), db.athletes.cend(),
                                        [&](const Athlete& x) { return leg && x.id == *leg; });
            names << (a == db.athletes.cend() ? QStringLiteral("?") : a->lastName);
        }
        // Rounding matters because a time such as 168.17 seconds need not be exact as a double,
        // and cutting off the fraction could give 16816. 00:02:48,17 is 168.17 seconds and has the
        // key 16817.
        relays[std::llround(swim.time * 100)] = {names.join(u',').toStdString(), {swim.lowAge, swim.highAge}};
    }
    return relays;
}

// The third field of a STERGEBNIS line is the rating's number from a WERTUNG line, and 7001 to
// 7003 tie each relay to its STAFFELPERSON lines. Relay 7001 is ranked under 22020000, the class
// "240+", and is expected back with the ages 240 to 279.
const char* const mastersRelays =
    "WETTKAMPF:21;E;1;4;50;F;GL;X;SW;;;\n"
    "WERTUNG:21;E;22010000;AK;100+;\n"
    "WERTUNG:21;E;22015000;AK;120+;\n"
    "WERTUNG:21;E;22020000;AK;240+;\n"
    "VEREIN:SV Dachau;4321;02;GER;\n"
    "STERGEBNIS:21;E;22020000;1;;1;7001;SV Dachau;4321;00:02:48,17;;;;\n"
    "STAFFELPERSON:7001;21;E;Alt, Anton;300001;1;M;1955;;;;;\n"
    "STAFFELPERSON:7001;21;E;Bauer, Berta;300002;2;W;1958;;;;;\n"
    "STAFFELPERSON:7001;21;E;Christ, Carl;300003;3;M;1960;;;;;\n"
    "STAFFELPERSON:7001;21;E;Dietz, Dora;300004;4;W;1962;;;;;\n"
    "STERGEBNIS:21;E;22015000;1;;2;7002;SV Dachau;4321;00:02:10,00;;;;\n"
    "STAFFELPERSON:7002;21;E;Eck, Emil;300005;1;M;1990;;;;;\n"
    "STAFFELPERSON:7002;21;E;Frei, Frida;300006;2;W;1992;;;;;\n"
    "STAFFELPERSON:7002;21;E;Graf, Gustav;300007;3;M;1993;;;;;\n"
    "STAFFELPERSON:7002;21;E;Horn, Hilde;300008;4;W;1994;;;;;\n"
    "STERGEBNIS:21;E;22010000;1;;3;7003;SV Dachau;4321;00:02:05,00;;;;\n"
    "STAFFELPERSON:7003;21;E;Iser, Ida;300009;1;W;2000;;;;;\n"
    "STAFFELPERSON:7003;21;E;Jung, Jan;300010;2;M;2001;;;;;\n"
    "STAFFELPERSON:7003;21;E;Kurz, Kai;300011;3;M;2002;;;;;\n"
    "STAFFELPERSON:7003;21;E;Lang, Lea;300012;4;W;2003;;;;;\n";

// Masters relays ranked in the open rating and in their classes of summed
// ages; `classFirst` lists each relay's class before its open listing.
std::string mastersRelaysAlsoOpen(bool classFirst)
{
    // The arrays open, inClass and legs are indexed by the same relay number, 0 for 7001 and 1 for
    // 7002. The first two must have equal length, because the loop below picks between them with a
    // conditional expression.
    const std::string open[] = {
        "STERGEBNIS:21;E;22000000;1;;1;7001;SV Dachau;4321;00:02:00,17;;;;\n",
        "STERGEBNIS:21;E;22000000;2;;2;7002;SV Dachau;4321;00:02:10,00;;;;\n",
    };
    const std::string inClass[] = {
        "STERGEBNIS:21;E;22016000;1;;1;7001;SV Dachau;4321;00:02:00,17;;;;\n",
        "STERGEBNIS:21;E;22015000;1;;2;7002;SV Dachau;4321;00:02:10,00;;;;\n",
    };
    // Each element is four lines joined by the compiler; the comma after the fourth line separates
    // the relays. A comma after any other line would split a relay's swimmers over two elements.
    const std::string legs[] = {
        "STAFFELPERSON:7001;21;E;Alt, Anton;300001;1;M;1965;;;;;\n"
        "STAFFELPERSON:7001;21;E;Bauer, Berta;300002;2;W;1968;;;;;\n"
        "STAFFELPERSON:7001;21;E;Christ, Carl;300003;3;M;1970;;;;;\n"
        "STAFFELPERSON:7001;21;E;Dietz, Dora;300004;4;W;1972;;;;;\n",
        "STAFFELPERSON:7002;21;E;Eck, Emil;300005;1;M;1990;;;;;\n"
        "STAFFELPERSON:7002;21;E;Frei, Frida;300006;2;W;1992;;;;;\n"
        "STAFFELPERSON:7002;21;E;Graf, Gustav;300007;3;M;1993;;;;;\n"
        "STAFFELPERSON:7002;21;E;Horn, Hilde;300008;4;W;1994;;;;;\n",
    };
    std::string body = "WETTKAMPF:21;E;1;4;50;F;GL;X;SW;;;\n"
                       "WERTUNG:21;E;22000000;JG;0;9999;X;Offene Wertung;\n"
                       "WERTUNG:21;E;22015000;AK;120+;\n"
                       "WERTUNG:21;E;22016000;AK;160+;\n"
                       "VEREIN:SV Dachau;4321;02;GER;\n";
    for (const int relay : {0, 1}) {
        // The swimmers follow each of the two listings, so every relay appears in full twice.
        // Relay 7002 is second in the open rating and first in its class, which shows later which
        // of the two places was stored.
        body += (classFirst ? inClass : open)[relay] + legs[relay];
        body += (classFirst ? open : inClass)[relay] + legs[relay];
    }
    return body;
}

} // namespace dsv_import_run_test

// Each case is imported twice into one database. The first pass checks legs, age range and place,
// and the second checks that the counts stand still.
TEST(DsvImportRun, RelaysAsTheListRanksThem)
{
    // The expected age range follows the rating a relay is ranked under, and "120+" ends at 159
    // even where the list's next class is "240+". A relay listed both in the open rating and in a
    // class of summed ages takes range and place from the class, whichever comes first: relay 7002
    // gets 120 to 159 and place 1, not its open place 2. A relay in the open and the youth rating
    // keeps the open range, 0 to 109.
    const struct {
        const char* name;
        std::string body;
        std::map<qint64, dsv_import_run_test::StoredRelay> relays; // by time in hundredths
        std::map<qint64, qint64> places;                            // by time in hundredths
    } cases[] = {
        {"a relay ranked under the open and the youth rating",
         "WETTKAMPF:5;E;1;4;50;F;GL;W;SW;;;\n"
         "WERTUNG:5;E;51;JG;0;9999;W;Offene Wertung;\n"
         "WERTUNG:5;E;52;JG;2007;9999;W;Jugendwertung;\n"
         "VEREIN:SC Potsdam;1234;13;GER;\n"
         "VEREIN:SV Babelsberg;5678;13;GER;\n"
         "STERGEBNIS:5;E;51;1;;1;9001;SC Potsdam;1234;00:02:05,00;;;;\n"
         "STAFFELPERSON:9001;5;E;Marquardt, Anna;100001;1;W;2008;;;;;\n"
         "STAFFELPERSON:9001;5;E;M\xc3\xb6ller, Berta;100002;2;W;2008;;;;;\n"
         "STAFFELPERSON:9001;5;E;Sommer, Clara;100003;3;W;2009;;;;;\n"
         "STAFFELPERSON:9001;5;E;Peters, Dora;100004;4;W;2009;;;;;\n"
         "STERGEBNIS:5;E;51;2;;1;9002;SV Babelsberg;5678;00:02:10,00;;;;\n"
         "STAFFELPERSON:9002;5;E;Adler, Eva;200001;1;W;1999;;;;;\n"
         "STAFFELPERSON:9002;5;E;Berg, Fia;200002;2;W;1998;;;;;\n"
         "STAFFELPERSON:9002;5;E;Conrad, Gesa;200003;3;W;1997;;;;;\n"
         "STAFFELPERSON:9002;5;E;Dorn, Hanna;200004;4;W;1996;;;;;\n"
         "STERGEBNIS:5;E;52;1;;1;9001;SC Potsdam;1234;00:02:05,00;;;;\n"
         "STAFFELPERSON:9001;5;E;Marquardt, Anna;100001;1;W;2008;;;;;\n"
         "STAFFELPERSON:9001;5;E;M\xc3\xb6ller, Berta;100002;2;W;2008;;;;;\n"
         "STAFFELPERSON:9001;5;E;Sommer, Clara;100003;3;W;2009;;;;;\n"
         "STAFFELPERSON:9001;5;E;Peters, Dora;100004;4;W;2009;;;;;\n",
         {{12500, {"Marquardt,M\xc3\xb6ller,Sommer,Peters", {0, 109}}},
          {13000, {"Adler,Berg,Conrad,Dorn", {0, 109}}}},
         {{12500, 1}, {13000, 2}}},
        {"masters relays ranked in classes of summed ages",
         dsv_import_run_test::mastersRelays,
         {{16817, {"Alt,Bauer,Christ,Dietz", {240, 279}}},
          {13000, {"Eck,Frei,Graf,Horn", {120, 159}}},
          {12500, {"Iser,Jung,Kurz,Lang", {100, 119}}}},
         {{16817, 1}, {13000, 1}, {12500, 1}}},
        {"masters relays ranked in the open rating and then in their classes",
         dsv_import_run_test::mastersRelaysAlsoOpen(false),
         {{12017, {"Alt,Bauer,Christ,Dietz", {160, 199}}}, {13000, {"Eck,Frei,Graf,Horn", {120, 159}}}},
         {{12017, 1}, {13000, 1}}},
        {"masters relays ranked in their classes and then in the open rating",
         dsv_import_run_test::mastersRelaysAlsoOpen(true),
         {{12017, {"Alt,Bauer,Christ,Dietz", {160, 199}}}, {13000, {"Eck,Frei,Graf,Horn", {120, 159}}}},
         {{12017, 1}, {13000, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The body has to outlive this call only, as resultsList copies the characters into the
        // array it returns.
        const QByteArray bytes = dsv_import_run_test::resultsList(c.body.c_str());
        TeamDatabase db;
        prepareLenexImport(QStringLiteral("r.dsv7"), bytes, ImportRunSettings{}, db).apply(db);
        EXPECT_EQ(dsv_import_run_test::storedRelays(db), c.relays);
        // Each relay's place in the rating its ages are those of.
        std::map<qint64, qint64> places;
        // Every stored swim counts here, not just relays. These lists hold no individual results,
        // so a stray swim at another time would add a key and fail the comparison.
        for (const SwimResult& swim : db.results)
            places[std::llround(swim.time * 100)] = swim.place;
        EXPECT_EQ(places, c.places);
        // An open-ended class such as "120+" gives no upper age. Its event must still get one that
        // is not below the lower age.
        for (const MeetEvent& e : db.meets.front().events)
            EXPECT_LE(e.lowAge, e.highAge) << e.number;

        // The sizes are taken as numbers before the second import, because apply changes the very
        // database they are read from.
        const qsizetype swims = db.results.size();
        const qsizetype athletes = db.athletes.size();
        const qsizetype events = db.meets.front().events.size();
        const ImportReport again = prepareLenexImport(QStringLiteral("r.dsv7"), bytes, ImportRunSettings{}, db).apply(db);
        EXPECT_EQ(db.results.size(), swims);
        EXPECT_EQ(db.athletes.size(), athletes);
        EXPECT_EQ(db.meets.front().events.size(), events);
        // Equal counts alone would miss a swim that was rewritten in place, so the report must
        // also show no updated results.
        EXPECT_EQ(again.resultsUpdated, 0);
    }
}

// The masters relays of a list written by our HY3 and SD3 writers: into the
// database they came from they add and change nothing, and into an empty one
// each comes back in its class of summed ages (an SD3 age code "120+", not
// "12 and over").
TEST(DsvImportRun, MastersRelayClassesThroughOurWrittenFiles)
{
    TeamDatabase source;
    prepareLenexImport(QStringLiteral("r.dsv7"), dsv_import_run_test::resultsList(dsv_import_run_test::mastersRelays),
                       ImportRunSettings{}, source)
        .apply(source);
    ASSERT_EQ(source.meets.size(), 1);
    const std::map<qint64, dsv_import_run_test::StoredRelay> relays = dsv_import_run_test::storedRelays(source);
    // Three relays must be there before anything is written. Otherwise the later comparisons could
    // succeed on empty maps.
    ASSERT_EQ(relays.size(), 3u);
    const Meet& meet = source.meets.front();
    QList<SwimResult> swims;
    for (const SwimResult& r : source.results)
        swims.append(r);
    const DatabaseIndex index(source);
    // A fixed time of writing keeps the written text independent of the clock.
    const QDateTime written(QDate(2026, 12, 1), QTime(9, 0));
    for (const bool sd3 : {false, true}) {
        SCOPED_TRACE(sd3 ? "SD3" : "HY3");
        const QString text = sd3 ? writeSDIFResults(meet, swims, source, index, true, written)
                                 : writeHY3MeetResults(&meet, swims, QStringLiteral("Meet Results"), source,
                                                       index, true, written);
        // The text is parsed anew on each call and goes through the importer of its own format.
        // Both importers return the same report type, so the checks below serve both.
        const auto importInto = [&](TeamDatabase& db) {
            return sd3 ? importSDIFFile(SDIFFile::parse(text), QStringLiteral("w.sd3"), db, ImportOptions{})
                       : importHY3File(HY3File::parse(text), QStringLiteral("w.hy3"), db, ImportOptions{});
        };
        // A fresh copy for each format keeps source unchanged, which matters because the writers,
        // the index and the expected values all rely on it.
        TeamDatabase own = source;
        const ImportReport report = importInto(own);
        EXPECT_EQ(report.relaysAdded + report.resultsAdded + report.resultsUpdated + report.eventsAdded, 0)
            << report.summaryText().toStdString();
        EXPECT_EQ(own.results.size(), source.results.size());
        TeamDatabase empty;
        // With no stored relay to match, names, leg order and age range can only come from the
        // written text. This shows that the format itself carries the class.
        importInto(empty);
        EXPECT_EQ(dsv_import_run_test::storedRelays(empty), relays);
    }
}

namespace dsv_import_run_test {

// Each stored swimmer by name: "born" or the age kept on her when she has no
// birth date, then each swim's stored age.
std::map<std::string, std::string> swimmerAges(const TeamDatabase& db)
{
    std::map<std::string, std::string> ages;
    for (const Athlete& a : db.athletes) {
        // Swims are found by the athlete's ID, and their ages are sorted so that the order of
        // storage does not affect the text. An athlete with no swim under that ID gets no numbers
        // after the first part.
        std::vector<qint64> swims;
        for (const SwimResult& swim : db.results)
            if (swim.athleteID == a.id)
                swims.push_back(swim.ageAtMeet);
        std::sort(swims.begin(), swims.end());
        std::string text = a.birthDate ? "born"
                                       : "age " + std::to_string(a.manualAge.value_or(a.age));
        for (const qint64 age : swims)
            text += " " + std::to_string(age);
        // Appending instead of assigning exposes duplicates. If an import added a second "Graf"
        // with the same data, her entry would read "born 9born 9" and no longer match.
        ages[a.lastName.toStdString()] += text;
    }
    return ages;
}

} // namespace dsv_import_run_test

// A swimmer the list gives without a birth year (Möller) has no age: none on
// the first import, none invented by a later import of the list or by our
// .zkx of the meet, into an empty database or the one it came from; and in
// the database it came from nothing is added. A swimmer with a year in an
// open-ended class (Graf, "2016 und älter") keeps the age her year gives.
TEST(DsvImportRun, BlankBirthYearGivesNoAgeAtAnyImport)
{
    const QByteArray bytes = test::readFixture(QStringLiteral("formats/dsv/blank-birth-year.dsv7"));
    TeamDatabase first;
    prepareLenexImport(QStringLiteral("Pr.dsv7"), bytes, ImportRunSettings{}, first).apply(first);
    ASSERT_EQ(first.meets.size(), 1);
    // "born 9 9" stands for a birth date and two swims at age 9. "age 0 0" means no birth date, a
    // kept age of 0 and one swim at age 0. The literals with umlauts are split where the next
    // letter is a hexadecimal digit: without the break, the "f" of "fer" would be read as part of
    // the escape.
    const std::map<std::string, std::string> expected = {
        {"M\xc3\xb6ller", "born 9 9"},
        {"Dietrich", "age 0 0"},
        {"Graf", "born 9"},
        {"Gross", "born 9 9"},
        {"Sch\xc3\xa4" "fer", "born"},
        {"Schr\xc3\xb6" "der", "born"},
    };
    EXPECT_EQ(dsv_import_run_test::swimmerAges(first), expected);

    // Writes the meet from first, never from db, so the same data is imported whichever database
    // is the target. All of first's teams are passed to the writer.
    const auto zkxInto = [&](TeamDatabase& db) {
        std::vector<QUuid> teams;
        for (const Team& t : first.teams)
            teams.push_back(t.id);
        const DatabaseIndex index(first);
        const std::optional<QByteArray> written = ZKMeet::write(first.meets.front(), teams, true, first, index);
        // The lambda returns a report, so an ASSERT macro, which returns without a value, cannot
        // be used in it. Throwing ends the test as a failure instead.
        if (!written)
            throw Error(QStringLiteral("not written"), QString());
        return importZephaneMeet(ZKMeet::readMeetDocument(*written, QStringLiteral("m.zkx")), QStringLiteral("m.zkx"),
                                 ZephaneImportPart::results, db, ImportOptions{});
    };
    // The flag own selects the starting database: a copy of the one the list was first imported
    // into, or an empty one. It also decides whether the checks for unchanged counts apply.
    const struct {
        const char* name;
        bool own;
        std::function<ImportReport(TeamDatabase&)> import;
    } cases[] = {
        {"the list again", true,
         [&](TeamDatabase& db) {
             return prepareLenexImport(QStringLiteral("Pr.dsv7"), bytes, ImportRunSettings{}, db).apply(db);
         }},
        {".zkx into its own database", true, zkxInto},
        {".zkx into an empty database", false, zkxInto},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case works on its own copy, because zkxInto still reads first and the later cases
        // compare with it.
        TeamDatabase db = c.own ? first : TeamDatabase();
        const ImportReport report = c.import(db);
        EXPECT_EQ(dsv_import_run_test::swimmerAges(db), expected);
        // An import into an empty database has to add swimmers and results, so there only the ages
        // are compared. For its own database nothing may be added or updated.
        if (c.own) {
            EXPECT_EQ(db.athletes.size(), first.athletes.size());
            EXPECT_EQ(db.results.size(), first.results.size());
            EXPECT_EQ(report.resultsAdded + report.resultsUpdated, 0) << report.summaryText().toStdString();
        }
    }
}

// An entries list, which the results import is not expected to take, is a valid source of events
// here. The loaded file also keeps the DSV list itself, with its type, beside the events.
TEST(DsvImportRun, MeetEventsFileCarriesTheList)
{
    const std::optional<MeetEventsFile> file = MeetEventsFile::load(
        test::readFixture(QStringLiteral("formats/dsv/2026-05-31-Twist-SVHaren-Me.dsv7")), QStringLiteral("Me.dsv7"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->source, u"DSV-Standard (DSV7)");
    ASSERT_TRUE(file->dsv);
    EXPECT_EQ(file->dsv->listType, dsv::ListType::clubEntries);
    EXPECT_FALSE(file->events.empty());
    EXPECT_EQ(file->country, QStringLiteral("GER"));

    // A German meet keeps its country and takes no state of the coach's;
    // a meet of the coach's own country takes the defaults.
    TeamDatabase db;
    // The defaults differ from the list's country on purpose. A state of "MA" on a meet in "GER"
    // would show that the state was filled in without regard to the country.
    db.preferences.defaultState = QStringLiteral("MA");
    db.preferences.defaultCountry = QStringLiteral("USA");
    MeetEventsImport::apply(*file, MeetEventsImport::Destination::newMeet(), false, false, db);
    ASSERT_EQ(db.meets.size(), 1);
    EXPECT_EQ(db.meets[0].country, QStringLiteral("GER"));
    EXPECT_TRUE(db.meets[0].state.isEmpty());
    // Only the country differs between the two imports, so the state "MA" on the second meet can
    // only be due to it. That meet is read with last() because the first one is still in the
    // database.
    MeetEventsFile home = *file;
    home.country = QStringLiteral("USA");
    MeetEventsImport::apply(home, MeetEventsImport::Destination::newMeet(), false, false, db);
    EXPECT_EQ(db.meets.last().country, QStringLiteral("USA"));
    EXPECT_EQ(db.meets.last().state, QStringLiteral("MA"));
}

} // namespace
} // namespace qvl
