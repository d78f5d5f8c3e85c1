// Writing documents as list text, naming list files, and reading written
// lists back.

#include "dsv_test_support.h"

#include "formats/dsv/dsv_writer.h"

namespace qvl::dsv {
namespace {

using namespace test;

// Writes the document and splits it into lines without their CR LF. The text ends with CR LF, so
// splitting leaves an empty piece at the end, which is removed. The check before it matters: with
// an unended last line, removeLast would drop real content.
QStringList writtenLines(const Document& d, ListType type, int version)
{
    const QString text = writeList(d, type, version);
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

// Picks the lines of one element and keeps their order. The colon belongs to the comparison:
// "STAFFEL" alone would also match the lines of STAFFELPERSON and STAFFELERGEBNIS.
QStringList linesStartingWith(const QStringList& lines, const QString& element)
{
    QStringList out;
    for (const QString& l : lines) {
        if (l.startsWith(element + u':'))
            out.append(l);
    }
    return out;
}

TEST(DsvWriter, NewDocumentAsEntriesList)
{
    // A new document still gives a full list: texts stay empty, numbers become 0, the country
    // becomes GER and the pool 25 with AUTOMATISCH.
    EXPECT_EQ(writeList(Document(), ListType::clubEntries, 7),
              QStringLiteral("FORMAT:Vereinsmeldeliste;7;\r\nERZEUGER:Swim Ambrel;1;;\r\n"
                             "VERANSTALTUNG:;;25;AUTOMATISCH;\r\nVEREIN:;0;0;GER;\r\n"
                             "ANSPRECHPARTNER:;;;;;;;;\r\nDATEIENDE\r\n"));
    // Version 6 is asked for but version 8 is written, as the FORMAT line shows. In version 8 the
    // club line has one more field, N for a new document.
    const QStringList v8 = writtenLines(Document(), ListType::clubEntries, 6);
    EXPECT_EQ(v8.first(), QStringLiteral("FORMAT:Vereinsmeldeliste;8;"));
    EXPECT_EQ(v8[3], QStringLiteral("VEREIN:;0;0;GER;N;"));
}

TEST(DsvWriter, NewDocumentAsDefinitionList)
{
    // Elements without data are written all the same, with 18:00 as the closing hour and one fee
    // of 0,00.
    EXPECT_EQ(writtenLines(Document(), ListType::meetDefinition, 8),
              QStringList({"FORMAT:Wettkampfdefinitionsliste;8;", "ERZEUGER:Swim Ambrel;1;;",
                           "VERANSTALTUNG:;;25;AUTOMATISCH;", "VERANSTALTUNGSORT:;;;;GER;;;;",
                           "AUSSCHREIBUNGIMNETZ:;", "VERANSTALTER:;", "AUSRICHTER:;;;;;GER;;;;",
                           "MELDEADRESSE:;;;;;;;;", "MELDESCHLUSS:;18:00;", "MELDEGELD:EINZELMELDEGELD;0,00;;",
                           "DATEIENDE"}));
}

TEST(DsvWriter, ValueTexts)
{
    // Times are rounded to hundredths: 0.005 gives 1 hundredth, 0.004 none. 3723.45 is 1 hour
    // (3600), 2 minutes (120) and 3.45 seconds. Hours may grow past two digits, as 360000 s = 100
    // h shows, but 2e9 is too large and becomes the zero time, like negative, infinite, NaN and
    // missing values.
    const struct { std::optional<double> seconds; const char* text; } times[] = {
        {65.3, "00:01:05,30"}, {3723.45, "01:02:03,45"}, {std::nullopt, "00:00:00,00"}, {0.0, "00:00:00,00"},
        {-1.0, "00:00:00,00"}, {0.005, "00:00:00,01"}, {0.004, "00:00:00,00"}, {360000.0, "100:00:00,00"},
        {HUGE_VAL, "00:00:00,00"}, {std::nan(""), "00:00:00,00"}, {2e9, "00:00:00,00"},
    };
    for (const auto& t : times)
        EXPECT_EQ(timeText(t.seconds), QString::fromLatin1(t.text)) << t.text;
    EXPECT_EQ(amountText(12.5), QStringLiteral("12,50"));
    EXPECT_EQ(amountText(0), QStringLiteral("0,00"));
    EXPECT_EQ(amountText(-3), QStringLiteral("-3,00"));
    EXPECT_EQ(amountText(HUGE_VAL), QStringLiteral("0,00"));
    // Every kind of line break becomes a blank, CR LF together just one, and the semicolon that
    // separates fields becomes a comma. Outer blanks go. The literal is cut after \x0B and \x0C
    // because the letters E and F would otherwise be read as further hex digits.
    EXPECT_EQ(cleanField(QStringLiteral(" Muster; Anna\r\nB\nC\rD\x0B" "E\x0C" "F\u0085G\u2028H\u2029I ")),
              QStringLiteral("Muster, Anna B C D E F G H I"));
    // A blank goes between parenthesis and star, so neither pair is left in a field.
    EXPECT_EQ(cleanField(QStringLiteral("(*x*)")), QStringLiteral("( *x* )"));
    // Lower case counts like upper case. An empty round gets 6, behind N with 5, so it sorts last.
    EXPECT_EQ(roundOrder(QStringLiteral("v")), 0);
    EXPECT_EQ(roundOrder(QStringLiteral("N")), 5);
    EXPECT_EQ(roundOrder(QString()), 6);
}

TEST(DsvWriter, OrdersEventsByNumberAndRoundAndFiltersEntries)
{
    Document d;
    // The events go in unsorted. The expected order for event 1 is V, E, F, A, which is neither
    // the order of insertion nor the alphabet, so it has to come from roundOrder.
    for (auto [number, round] : std::initializer_list<std::pair<int, const char*>>{
             {2, "V"}, {1, "F"}, {1, "V"}, {1, "A"}, {1, "E"}}) {
        Event e;
        e.number = number;
        e.round = QString::fromLatin1(round);
        e.exercise = QStringLiteral("KB");
        d.events.push_back(e);
    }
    const QStringList definition = linesStartingWith(writtenLines(d, ListType::meetDefinition, 7), "WETTKAMPF");
    ASSERT_EQ(definition.size(), 5);
    for (const auto& [i, head] : std::initializer_list<std::pair<int, const char*>>{
             {0, "WETTKAMPF:1;V;"}, {1, "WETTKAMPF:1;E;"}, {2, "WETTKAMPF:1;F;"}, {3, "WETTKAMPF:1;A;"},
             {4, "WETTKAMPF:2;V;"}})
        EXPECT_TRUE(definition[i].startsWith(QString::fromLatin1(head))) << definition[i].toStdString();
    // The exercise KB is written as X in version 7 and under its own code in version 8.
    EXPECT_TRUE(definition[0].contains(u";X;"));
    EXPECT_TRUE(linesStartingWith(writtenLines(d, ListType::meetDefinition, 8), "WETTKAMPF")[0].contains(u";KB;"));

    Person p;
    p.id = 1;
    d.persons = {p};
    // One of the three starts is left: the second names person 2 and the third names event 3, and
    // the document has neither.
    d.starts = {Start{1, 1, 60.0}, Start{2, 1, 61.0}, Start{1, 3, std::nullopt}};
    const QStringList entries = writtenLines(d, ListType::clubEntries, 7);
    EXPECT_EQ(linesStartingWith(entries, "WETTKAMPF").size(), 3);
    EXPECT_EQ(linesStartingWith(entries, "STARTPN"), QStringList({"STARTPN:1;1;00:01:00,00;"}));
}

TEST(DsvWriter, FileNamesAndAsciiNames)
{
    // Umlauts become two letters, while blanks and hyphens vanish.
    EXPECT_EQ(fileNameWord(QStringLiteral("Düsseldorf-Süd 1899")), QStringLiteral("DuesseldorfSued1899"));
    // The same letter as u plus a combining mark must give the same name.
    EXPECT_EQ(fileNameWord(QStringLiteral("Du\u0308sseldorf")), QStringLiteral("Duesseldorf"));
    // Other accents are dropped and the base letter stays. Letters that have no base letter to
    // fall back on, as in the next check, are left out, so the result can be empty.
    EXPECT_EQ(fileNameWord(QStringLiteral("\u017Dilina Å")), QStringLiteral("ZilinaA"));
    EXPECT_EQ(fileNameWord(QStringLiteral("øłæ-")), QString());

    Document d;
    d.meetCity = QStringLiteral("München");
    // Two days, 15 and 16 March: the name takes the later one. The day passed as today is used
    // when there are no sessions, as the last case shows.
    d.sessions = {Session{1, QDate(2025, 3, 15), {}, {}, {}, false}, Session{2, QDate(2025, 3, 16), {}, {}, {}, false}};
    const QDate today(2030, 1, 2);
    EXPECT_EQ(fileName(d, ListType::clubEntries, 7, QStringLiteral("SC Fähre 08"), today),
              QStringLiteral("2025-03-16-Muenchen-SCFaehreMe.DSV7"));
    d.meetCity = QStringLiteral("Köln");
    EXPECT_EQ(fileName(d, ListType::meetDefinition, 8, QString(), today), QStringLiteral("2025-03-16-Koeln-Wk.DSV8"));
    d.sessions.clear();
    d.meetCity.clear();
    // With nothing to go by, the city becomes "Ort". Version 6 gets the ending DSV8, in line with
    // the version the writer puts into such a list.
    EXPECT_EQ(fileName(d, ListType::clubEntries, 6, QString(), today), QStringLiteral("2030-01-02-Ort-Me.DSV8"));
}

TEST(DsvWriter, FieldsThatWouldBreakALineStayInTheirRecord)
{
    Document d;
    Person p;
    p.id = 1;
    // The name tries to smuggle in a second record behind a line separator. It must stay one
    // field, with commas for the semicolons and the separator turned into a blank, so one start is
    // read back and not two.
    p.name = QStringLiteral("Muster\u2028STARTPN:1;99;00:01:00,00;(* x");
    // This number does not survive the round trip; it reads back as 0.
    p.dsvID = 9223372036854775807;
    d.persons = {p};
    // An infinite time is written as 00:00:00,00, which is read back as no time.
    d.starts = {Start{1, 1, HUGE_VAL}};
    const Document again = parseDocument(writeList(d, ListType::clubEntries, 7));
    ASSERT_EQ(again.persons.size(), 1u);
    EXPECT_EQ(again.persons[0].name, QStringLiteral("Muster STARTPN:1,99,00:01:00,00,( * x"));
    EXPECT_EQ(again.persons[0].dsvID, 0);
    ASSERT_EQ(again.starts.size(), 1u);
    EXPECT_FALSE(again.starts[0].time);
}

TEST(DsvWriter, ResultLinesOrderAndDetails)
{
    Document d;
    Event relay;
    relay.number = 2;
    relay.round = QStringLiteral("F");
    relay.swimmers = 4;
    d.events = {relay};
    // Places 2, 0, 1 go in and C, B, A come out: place 0 means unplaced and goes to the end, not
    // before place 1.
    for (auto [place, name] : std::initializer_list<std::pair<int, const char*>>{{2, "B"}, {0, "A"}, {1, "C"}}) {
        Result r;
        r.event = 1;
        r.round = QStringLiteral("V");
        r.place = place;
        // Gives B the person number 2 + 10 = 12, the one the split below refers to.
        r.person = place + 10;
        r.name = QString::fromLatin1(name);
        d.results.push_back(r);
    }
    d.splits = {Split{12, 1, QStringLiteral("V"), 0, 50, 30.0}};
    RelayResult rr;
    rr.event = 2;
    rr.round = QStringLiteral("F");
    rr.relay = 5;
    rr.reason = QStringLiteral("DS");
    d.relayResults = {rr};
    // Legs go in as 3, 1, 2 to show that the writer sorts them. Their round is empty, and they
    // still belong to the relay's swim in round F.
    for (int leg : {3, 1, 2})
        d.relayMembers.push_back(RelayMember{5, 2, {}, 0, QStringLiteral("L%1").arg(leg), 0, leg, {}, 0, {}, {}});
    d.relaySplits = {Split{5, 2, QStringLiteral("F"), 1, 50, 28.0}};

    const QStringList lines = writtenLines(d, ListType::meetResults, 8);
    const QStringList results = linesStartingWith(lines, "PNERGEBNIS");
    ASSERT_EQ(results.size(), 3);
    EXPECT_TRUE(results[0].contains(u";C;"));
    EXPECT_TRUE(results[1].contains(u";B;"));
    EXPECT_TRUE(results[2].contains(u";A;"));
    EXPECT_EQ(linesStartingWith(lines, "PNZWISCHENZEIT"), QStringList({"PNZWISCHENZEIT:12;1;V;50;00:00:30,00;"}));
    // Three members of a four-swimmer relay: no swimmers, but the splits.
    EXPECT_TRUE(linesStartingWith(lines, "STAFFELPERSON").isEmpty());
    EXPECT_EQ(linesStartingWith(lines, "STZWISCHENZEIT").size(), 1);
    // Without place and time the line shows 0 and 00:00:00,00; the reason DS tells why.
    EXPECT_EQ(linesStartingWith(lines, "STERGEBNIS"), QStringList({"STERGEBNIS:2;F;0;0;DS;1;5;;0;00:00:00,00;0;;;"}));

    // With the fourth member the count reaches the event's 4 swimmers, and now all four are
    // written, by leg.
    d.relayMembers.push_back(RelayMember{5, 2, QStringLiteral("F"), 0, QStringLiteral("L4"), 0, 4, {}, 0, {}, {}});
    const QStringList members = linesStartingWith(writtenLines(d, ListType::meetResults, 8), "STAFFELPERSON");
    ASSERT_EQ(members.size(), 4);
    EXPECT_TRUE(members[0].contains(u";L1;"));
    EXPECT_TRUE(members[3].contains(u";L4;"));

    const QStringList club = writtenLines(d, ListType::clubResults, 7);
    // The document has no persons and no relay teams. The three PERSON lines come from the three
    // results, and the STAFFEL line below from the relay result.
    EXPECT_EQ(linesStartingWith(club, "PERSON").size(), 3);
    EXPECT_EQ(linesStartingWith(club, "STAFFEL"), QStringList({"STAFFEL:1;5;JG;0;9999;"}));
    // Members must stand before the relay results in a club list, so the positions of the first
    // line of each kind are compared.
    const qsizetype firstMember = club.indexOf(linesStartingWith(club, "STAFFELPERSON").first());
    EXPECT_LT(firstMember, club.indexOf(linesStartingWith(club, "STAFFELERGEBNIS").first()));
}

TEST(DsvWriter, RealListsReadBackAsTheSameDocument)
{
    for (const QString& name : {twist, dresdenResults, clubResults}) {
        for (int version : {7, 8}) {
            // What the writer fills in: the host's country, and in version 8
            // the club's direct-debit flag.
            Document original = readList(name);
            // The writer puts GER for an empty host country. The same change is made to the
            // original, or the comparison would report a difference that is intended.
            if (original.listType != ListType::clubEntries && original.host.country.isEmpty())
                original.host.country = QStringLiteral("GER");
            if (version == 8 && original.listType == ListType::clubEntries) {
                for (Club& c : original.clubs)
                    c.directDebit = c.directDebit == u"J" ? QStringLiteral("J") : QStringLiteral("N");
            }
            // Adds list and version to each failure in this scope, also to those reported inside
            // expectSameDocuments.
            SCOPED_TRACE(name.toStdString() + " v" + std::to_string(version));
            const Document again = parseDocument(writeList(original, original.listType, version));
            EXPECT_TRUE(again.warnings.isEmpty());
            expectSameDocuments(original, again);
        }
    }
}

} // namespace
} // namespace qvl::dsv
