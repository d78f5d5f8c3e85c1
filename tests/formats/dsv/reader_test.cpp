// Reading list text into a document: refusals, layouts and the joins done
// after the last line.

#include "dsv_test_support.h"

namespace qvl::dsv {
namespace {

// Each part, the last one included, ends in CRLF.
QString lines(std::initializer_list<const char*> parts)
{
    QString text;
    for (const char* p : parts)
        text += QString::fromUtf8(p) + QStringLiteral("\r\n");
    return text;
}

// Gives the message of the refusal, or "(read)" if the text was accepted, so that a wrongly
// accepted text shows up in the comparison. Exceptions of other types pass through and fail the
// test.
QString refusal(const QString& text)
{
    try {
        (void)parseDocument(text);
    } catch (const ReadError& e) {
        return e.errorDescription();
    }
    return QStringLiteral("(read)");
}

TEST(DsvModel, NewDocumentDefaultsAndLookups)
{
    Document d;
    EXPECT_EQ(d.listType, ListType::meetDefinition);
    EXPECT_EQ(d.version, 8);
    EXPECT_EQ(d.poolLength, QStringLiteral("25"));
    EXPECT_EQ(d.timing, QStringLiteral("AUTOMATISCH"));
    EXPECT_FALSE(d.deadline || d.directDebitOnly || d.proofFrom || d.proofTo);
    EXPECT_EQ(d.firstSessionDate(), std::nullopt);

    // One session has no date and the other two are out of order: the dates must come from
    // comparing, not from the first and last position, and the empty one must be skipped.
    d.sessions = {Session{1, std::nullopt, {}, {}, {}, false}, Session{2, QDate(2025, 3, 2), {}, {}, {}, false},
                  Session{3, QDate(2025, 3, 1), {}, {}, {}, false}};
    EXPECT_EQ(d.firstSessionDate(), QDate(2025, 3, 1));
    EXPECT_EQ(d.lastSessionDate(), QDate(2025, 3, 2));

    Event heat;
    heat.number = 3;
    heat.round = QStringLiteral("V");
    Event final1 = heat;
    final1.round = QStringLiteral("F");
    final1.distance = 100;
    Event final2 = final1;
    final2.distance = 200;
    d.events = {heat, final1, final2};
    // Two finals have the same number, and the first one listed is returned. The round has to
    // match in case as well.
    ASSERT_TRUE(d.event(3, QStringLiteral("F")));
    EXPECT_EQ(d.event(3, QStringLiteral("F"))->distance, 100);
    EXPECT_FALSE(d.event(3, QStringLiteral("f")));
}

TEST(DsvModel, RecordEqualityComparesTextsCanonically)
{
    // One name spells ü as u plus a combining mark, the other as a single character. A plain
    // QString comparison sees two different texts, so the records need normalised ones.
    Result a;
    a.name = QStringLiteral("Mu\u0308ller");
    a.nations = {QStringLiteral("GER"), QStringLiteral("AUT")};
    Result b = a;
    b.name = QStringLiteral("M\u00FCller");
    EXPECT_EQ(a, b);
    // The order of the nations is part of the record.
    b.nations = {QStringLiteral("AUT"), QStringLiteral("GER")};
    EXPECT_NE(a, b);
    b = a;
    b.note = QStringLiteral("x");
    EXPECT_NE(a, b);
    EXPECT_EQ((Start{1, 2, std::nullopt}), (Start{1, 2, std::nullopt}));
    // A missing time is not equal to any given time.
    EXPECT_NE((Start{1, 2, std::nullopt}), (Start{1, 2, 60.0}));
}

TEST(DsvReader, RefusalsCarryTheirExactTexts)
{
    const QString version5 = QStringLiteral("The file uses DSV-Standard format 5. Formats 6, 7 and 8 can be read.");
    EXPECT_EQ(refusal(lines({"FORMAT:Vereinsmeldeliste;5;"})), version5);
    // The version is quoted as written, and "7.0" isn't accepted as 7.
    EXPECT_EQ(refusal(lines({"FORMAT:Vereinsmeldeliste;7.0;"})),
              QStringLiteral("The file uses DSV-Standard format 7.0. Formats 6, 7 and 8 can be read."));
    // This number doesn't fit into 64 bits, so the message has to use the text of the field and
    // not a converted value.
    EXPECT_EQ(refusal(lines({"FORMAT:Vereinsmeldeliste;99999999999999999999999;"})),
              QStringLiteral("The file uses DSV-Standard format 99999999999999999999999. "
                             "Formats 6, 7 and 8 can be read."));
    const QString notDSV = QStringLiteral("The file isn't a DSV-Standard file (it doesn't start with FORMAT:).");
    EXPECT_EQ(refusal(QString()), notDSV);
    EXPECT_EQ(refusal(QStringLiteral("(* only a comment *)\n\n")), notDSV);
    // Behind another line, "Format" in mixed case isn't recognised as the format line, whereas
    // small letters pass further down where that line comes first.
    EXPECT_EQ(refusal(lines({"ERZEUGER:x;", "Format:Vereinsmeldeliste;7;"})), notDSV);

    EXPECT_EQ(parseDocument(lines({"FORMAT:Vereinsmeldeliste;V7;"})).version, 7);
    // A missing version is read as 7, not as the 8 that a new document starts with.
    EXPECT_EQ(parseDocument(lines({"FORMAT:Vereinsmeldeliste"})).version, 7);
    EXPECT_EQ(parseDocument(lines({" format : vereinsmeldeliste ; 7 ;"})).listType, ListType::clubEntries);
    // An unknown list name doesn't refuse the file; it is read as meet results.
    EXPECT_EQ(parseDocument(lines({"FORMAT:Unbekannt;6;"})).listType, ListType::meetResults);
}

TEST(DsvReader, ReadsEveryLineWhereverFormatAndDateiendeStand)
{
    // Of two FORMAT lines the first counts, but of two VERANSTALTUNG lines the last. Lines before
    // FORMAT and after DATEIENDE are read too.
    const Document d = parseDocument(lines({
        "ERZEUGER:Prog;1.0;a@b;",
        "FORMAT:Wettkampfdefinitionsliste;8;",
        "FORMAT:Vereinsmeldeliste;7;",
        "VERANSTALTUNG:Erstes;Stadt;50;HANDZEIT;",
        "VERANSTALTUNG:Zweites;",
        "DATEIENDE",
        "WETTKAMPF:1;;1;1;100;F;GL;M;9;v;",
        "WETTKAMPF:2;F;1;4;50;L;GL;X;;;;",
        "ABSCHNITT:1;1.2.2025;09:00;10:00;11:00;J;",
    }));
    EXPECT_EQ(d.listType, ListType::meetDefinition);
    EXPECT_EQ(d.version, 8);
    EXPECT_EQ(d.software, QStringLiteral("Prog"));
    EXPECT_EQ(d.meetName, QStringLiteral("Zweites"));
    // The second VERANSTALTUNG line replaces the first completely: the city is emptied, the pool
    // falls back to 25, and the timing becomes empty instead of keeping HANDZEIT.
    EXPECT_EQ(d.meetCity, QString());
    EXPECT_EQ(d.poolLength, QStringLiteral("25"));
    EXPECT_EQ(d.timing, QString());
    ASSERT_EQ(d.events.size(), 2u);
    // Exactly ten fields: the short layout, whatever the list.
    EXPECT_EQ(d.events[0].round, QStringLiteral("E"));
    EXPECT_EQ(d.events[0].rankingList, QStringLiteral("SW"));
    EXPECT_EQ(d.events[0].qualifyingNumber, 9);
    EXPECT_EQ(d.events[0].qualifyingRound, QStringLiteral("V"));
    EXPECT_EQ(d.events[1].swimmers, 4);
    // This line has eleven fields and so the long layout; its ranking field is blank and falls
    // back to SW.
    EXPECT_EQ(d.events[1].rankingList, QStringLiteral("SW"));
    ASSERT_EQ(d.sessions.size(), 1u);
    EXPECT_EQ(d.sessions[0].officialsMeeting, QStringLiteral("10:00"));
    EXPECT_TRUE(d.sessions[0].relative);
}

TEST(DsvReader, OneClubOfAnEntriesListIsEveryonesClub)
{
    const char* head = "FORMAT:Vereinsmeldeliste;7;";
    const char* person = "PNMELDUNG:Muster, Anna;123;1;W;2010;;;GER;;;";
    const char* team = "STMELDUNG:0;5;JG;2008;2011;Team;";
    // The officials' session lines stand both before and after the officials they belong to, and
    // two officials share number 1.
    const Document one = parseDocument(lines({head, "VEREIN:SV Test;1234;17;;", person, team,
                                              "KARIABSCHNITT:1;1;X;", "KARIMELDUNG:1;A;WKR;",
                                              "KARIMELDUNG:1;B;WKR;", "KARIABSCHNITT:1;2;j;"}));
    ASSERT_EQ(one.persons.size(), 1u);
    EXPECT_EQ(one.persons[0].name, QStringLiteral("Muster, Anna"));
    EXPECT_EQ(one.persons[0].club, QStringLiteral("SV Test"));
    EXPECT_EQ(one.persons[0].clubNumber, 1234);
    EXPECT_EQ(one.persons[0].nations, QStringList({"GER"}));
    // The team number 0 on the line is raised to 1.
    EXPECT_EQ(one.relayTeams[0].teamNumber, 1);
    EXPECT_EQ(one.relayTeams[0].club, QStringLiteral("SV Test"));
    EXPECT_EQ(one.clubs[0].nation, QStringLiteral("GER"));
    // With number 1 used twice, the sessions go to the later official. The X leaves no entry, and
    // the small j is stored as J.
    EXPECT_TRUE(one.officials[0].sessions.empty());
    EXPECT_EQ(one.officials[1].sessions, (std::map<qint64, QString>{{2, "J"}}));

    // With two clubs there is no telling whose swimmer this is, so persons and relay teams stay
    // without a club.
    const Document two = parseDocument(lines({head, "VEREIN:A;1;", "VEREIN:B;2;", person, team}));
    EXPECT_EQ(two.persons[0].club, QString());
    EXPECT_EQ(two.relayTeams[0].clubNumber, 0);
}

TEST(DsvReader, ClubResultsAreCompletedFromTheirPersonAndTeamLines)
{
    // Result lines carry only a number for the swimmer or relay, and the rest is joined from the
    // PERSON and STAFFEL lines. Swimmer 8 and relay 9 have no such line and show what is left
    // then.
    const Document d = parseDocument(lines({
        "FORMAT:Vereinsergebnisliste;7;",
        "VEREIN:SV Test;1234;17;GER;",
        "PERSON:Muster, Anna;123;3;W;2010;AK 14;GER;AUT;;",
        "PERSONENERGEBNIS:3;1;E;1;2;00:01:05,30;;;;",
        "PERSONENERGEBNIS:3;2;E;1;0;;DS;Wende;;",
        "PERSONENERGEBNIS:8;2;E;1;1;00:01:00,00;;;;",
        "STAFFEL:2;7;JG;2008;2011;",
        "STAFFELERGEBNIS:7;5;F;1;1;00:04:00,00;;;;;",
        "STAFFELERGEBNIS:9;5;F;1;2;00:04:10,00;;;;;",
    }));
    ASSERT_EQ(d.persons.size(), 1u);
    EXPECT_EQ(d.persons[0].club, QStringLiteral("SV Test"));
    ASSERT_EQ(d.results.size(), 3u);
    EXPECT_EQ(d.results[0].name, QStringLiteral("Muster, Anna"));
    EXPECT_EQ(d.results[0].dsvID, 123);
    EXPECT_EQ(d.results[0].nations, QStringList({"GER", "AUT"}));
    EXPECT_EQ(d.results[1].reason, QStringLiteral("DS"));
    EXPECT_EQ(d.results[1].note, QStringLiteral("Wende"));
    // Without a PERSON line the name stays empty and the gender is M, but the club is still that
    // of the list.
    EXPECT_EQ(d.results[2].name, QString());
    EXPECT_EQ(d.results[2].gender, QStringLiteral("M"));
    EXPECT_EQ(d.results[2].clubNumber, 1234);
    ASSERT_EQ(d.relayResults.size(), 2u);
    EXPECT_EQ(d.relayResults[0].teamNumber, 2);
    // Relay 7 takes team number 2 from its STAFFEL line; relay 9 has none and gets 1.
    EXPECT_EQ(d.relayResults[1].teamNumber, 1);
    EXPECT_EQ(d.clubs.size(), 1u);
}

TEST(DsvReader, MeetResultsBuildSwimmersAndClubsFromResults)
{
    // This list has no person lines, so swimmers are gathered from the results. A appears in two
    // events and counts once. B has the same swimmer number 1 but another name and club, and is a
    // swimmer of its own. That makes four: A, B, C and D.
    const Document d = parseDocument(lines({
        "FORMAT:Wettkampfergebnisliste;7;",
        "VEREIN:Given;5;;;",
        "PNERGEBNIS:1;E;1;1;;A;0;1;W;2010;;Club A;100;00:01:00,00;;;",
        "PNERGEBNIS:2;E;1;1;;A;0;1;W;2010;;Club A;100;00:01:00,00;;;",
        "PNERGEBNIS:1;E;1;2;;B;0;1;W;2010;;Club B;0;00:01:00,00;;;",
        "PNERGEBNIS:1;E;1;3;;C;0;2;W;2010;;Club B;0;00:01:00,00;;;",
        "PNERGEBNIS:1;E;1;4;;D;0;3;W;2010;;Given;5;00:01:00,00;;;",
        "STERGEBNIS:5;E;1;1;;1;1;Club C;0;00:04:00,00;;;;",
    }));
    ASSERT_EQ(d.persons.size(), 4u);
    EXPECT_EQ(d.persons[1].name, QStringLiteral("B"));
    EXPECT_EQ(d.persons[3].club, QStringLiteral("Given"));
    // "Given" is already there with number 5 and isn't added again by D's result. Club C is known
    // only from a relay result.
    ASSERT_EQ(d.clubs.size(), 4u);
    EXPECT_EQ(d.clubs[1].name, QStringLiteral("Club A"));
    EXPECT_EQ(d.clubs[2].name, QStringLiteral("Club B"));
    EXPECT_EQ(d.clubs[3].name, QStringLiteral("Club C"));
    EXPECT_EQ(d.clubs[3].nation, QStringLiteral("GER"));
}

TEST(DsvReader, UnknownLinesBecomeSortedWarnings)
{
    // The warnings are sorted by keyword, not by their order in the file, and each keyword is
    // counted once with its total. BAR counts even without fields, while the last line, in small
    // letters, neither raises the count of FOO nor gets a warning.
    const Document d = parseDocument(lines({"FORMAT:Wettkampfergebnisliste;7;", "HANDICAP:1;", "FOO:1;",
                                            "HANDICAP:2;", "BAR:", "FOO:2", "HANDICAP:3;", "foo:glued"}));
    EXPECT_EQ(d.warnings, QStringList({QStringLiteral("1 × BAR not read"), QStringLiteral("2 × FOO not read"),
                                       QStringLiteral("3 × HANDICAP (Para classes, not imported) not read")}));
}

TEST(DsvReader, AddClubMatchesByNumberOrByNameForNumberZero)
{
    // An empty name with number 0 adds nothing. B is dropped because number 7 is taken, whatever
    // the name. With number 0 the name decides, so A is found again and C is added once. The
    // number -1 isn't 0, so it is compared as a number and adds a second A.
    Document d;
    d.addClub(QString(), 0);
    d.addClub(QStringLiteral("A"), 7);
    d.addClub(QStringLiteral("B"), 7);
    d.addClub(QStringLiteral("A"), 0);
    d.addClub(QStringLiteral("C"), 0);
    d.addClub(QStringLiteral("C"), 0);
    d.addClub(QStringLiteral("A"), -1);
    ASSERT_EQ(d.clubs.size(), 3u);
    EXPECT_EQ(d.clubs[1].name, QStringLiteral("C"));
    EXPECT_EQ(d.clubs[2].number, -1);
}

} // namespace
} // namespace qvl::dsv
