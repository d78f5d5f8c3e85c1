// DSV lists as LENEX text, and the notes on the conversion.

#include "dsv_test_support.h"

#include "formats/dsv/dsv_lenex.h"

#include <QRegularExpression>
#include <QSet>

namespace qvl::dsv {
namespace lenex_test {
namespace {

using namespace test;

// Checks the LENEX export from its smallest pieces up to whole lists: first the XML writer and the
// time and id helpers, then documents built in memory, and last real list files. Most tests fill a
// Document by hand, pass it to writeLENEX with one fixed date, pick single elements out of the
// text and compare them as strings. The fixed date keeps the output the same on every run, because
// the end of the age year is taken from it when a document has no sessions. Expected strings
// include attribute order, so a reordered attribute fails a test just as a wrong value does.
const QDate today(2025, 6, 1);

// Returns the trimmed lines that open the given element, in document order. It parses nothing and
// relies on the writer putting one element on each line. The character after the name must be a
// space, > or /, so MEET does not also collect MEETS; closing tags start with </ and never match.
QStringList elements(const QString& xml, const QString& name)
{
    QStringList out;
    for (const QString& line : xml.split(u'\n')) {
        const QString t = line.trimmed();
        if (t.startsWith(u'<' + name + u' ') || t.startsWith(u'<' + name + u'>') || t.startsWith(u'<' + name + u'/'))
            out.append(t);
    }
    return out;
}

// Builds a women's freestyle event in session 1, by default 100 m for one swimmer. The gender is
// the list's W, which the export turns into F. For relays, distance is the length of one leg: 50
// with 4 swimmers gives 200 m in all.
Event event(qint64 number, const char* round, qint64 distance = 100, qint64 swimmers = 1)
{
    Event e;
    e.number = number;
    e.round = QString::fromLatin1(round);
    e.session = 1;
    e.distance = distance;
    e.swimmers = swimmers;
    e.stroke = QStringLiteral("F");
    e.exercise = QStringLiteral("GL");
    e.gender = QStringLiteral("W");
    return e;
}

TEST(DsvLenexText, WriterFormsAndValues)
{
    LenexTextWriter w;
    EXPECT_EQ(w.text(), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
    // Closing with nothing open must leave the depth at 0; a negative depth would upset the
    // nesting of all that follows.
    w.closeElement(QStringLiteral("X"));
    EXPECT_EQ(w.depth(), 0);
    w.openElement(QStringLiteral("LENEX"), {{"version", "3.0"}});
    // The value mixes characters that must be escaped (&, both quotes) with ones that must vanish:
    // tab, newline, U+FFFE and U+FFFF. The empty daytime attribute must be left out altogether,
    // not written as an empty string.
    w.emptyElement(QStringLiteral("A"), {{"a", "1"}, {"daytime", ""}, {"b", "M\u00FCller & S\u00F6hne \"x\"\t'\uFFFE\uFFFF\n"}});
    w.closeElement(QStringLiteral("LENEX"));
    EXPECT_TRUE(w.text().endsWith(QStringLiteral(
        "<LENEX version=\"3.0\">\n  <A a=\"1\" b=\"Müller &amp; Söhne &quot;x&quot;&apos;\"/>\n</LENEX>\n")));
    // 59.999 must be rounded before it is split into minutes and seconds, giving 00:01:00.00 and
    // not 60 seconds in minute 0. Hours may grow past two digits: 360000 s is 100 h. Zero,
    // negative, missing and non-finite times all become NT.
    const struct { std::optional<double> t; const char* text; } times[] = {
        {65.432, "00:01:05.43"}, {3725.5, "01:02:05.50"}, {59.999, "00:01:00.00"}, {0.0, "NT"}, {-1.0, "NT"},
        {std::nullopt, "NT"}, {HUGE_VAL, "NT"}, {std::nan(""), "NT"}, {360000.0, "100:00:00.00"}};
    for (const auto& c : times)
        EXPECT_EQ(lenexTime(c.t), QString::fromLatin1(c.text));
    EXPECT_EQ(lenexDate(QDate(2025, 3, 1)), QStringLiteral("2025-03-01"));
}

TEST(DsvLenexText, Utf8IsWhatQtWritesForTheEscapedText)
{
    // Characters of one to four bytes, surrogates without partners, and a pair
    // that meets only once the control character between them is dropped.
    const QString value = QString::fromUtf16(u"a\u00E9\u20AC\U0001F600") + QChar(0xD83D) + u'x' + QChar(0xDE00) +
                          QChar(0xD83D) + QChar(0x01) + QChar(0xDE00) + QChar(0xD83D);
    LenexTextWriter w;
    w.emptyElement(QStringLiteral("A"), {{QStringLiteral("v"), value}});
    // Dropping U+0001 first brings 0xD83D and 0xDE00 together, so Qt encodes them as one four-byte
    // character. A writer that judged surrogates before dropping the control character would treat
    // them as two unpaired halves and give other bytes.
    QString kept = value;
    kept.remove(QChar(0x01));
    EXPECT_TRUE(w.data().endsWith("<A v=\"" + kept.toUtf8() + "\"/>\n")) << w.data().toStdString();
    EXPECT_EQ(w.text(), QString::fromUtf8(w.data()));
}

TEST(DsvLenex, EmptyDocumentGolden)
{
    // With nothing in the document the defaults show: a name, "-" as city, GER and SCM. The age
    // date is the last day of the year of the date passed in, and SESSIONS is still written
    // although it holds nothing.
    EXPECT_EQ(writeLENEX(Document(), {}, false, today),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<LENEX version=\"3.0\">\n"
                             "  <CONSTRUCTOR name=\"DSV-Standard\" version=\"1\">\n"
                             "    <CONTACT email=\"") + lenexContactEmail + QStringLiteral("\"/>\n"
                             "  </CONSTRUCTOR>\n"
                             "  <MEETS>\n"
                             "    <MEET name=\"Wettkampf\" city=\"-\" nation=\"GER\" course=\"SCM\">\n"
                             "      <AGEDATE type=\"YEAR\" value=\"2025-12-31\"/>\n"
                             "      <SESSIONS>\n"
                             "      </SESSIONS>\n"
                             "    </MEET>\n"
                             "  </MEETS>\n"
                             "</LENEX>\n"));
}

TEST(DsvLenex, EventIdsRoundsAndAgeGroups)
{
    // The id is the event number with one digit for the round appended: 7 in round V gives 7 * 10
    // + 1 = 71. Rounds of the same event number thus get different ids.
    EXPECT_EQ(lenexEventID(7, QStringLiteral("V")), 71);
    EXPECT_EQ(lenexEventID(7, QStringLiteral("E")), 74);
    EXPECT_EQ(lenexEventID(7, QStringLiteral("Q")), 77);
    EXPECT_EQ(lenexRound(QStringLiteral("Q")), QStringLiteral("TIM"));
    // The largest qint64 has no room for another digit, so the number comes back unchanged instead
    // of overflowing.
    EXPECT_EQ(lenexEventID(9223372036854775807, QStringLiteral("V")), 9223372036854775807);

    // JG bounds are years of birth, so they swap when turned into ages: 2025 - 2011 = 14 is the
    // minimum and 2025 - 2008 = 17 the maximum. The year 9999 leaves the range open, shown as -1.
    EXPECT_EQ(ageRange(QStringLiteral("JG"), QStringLiteral("2008"), QStringLiteral("2011"), 2025), (AgeRange{14, 17, false}));
    EXPECT_EQ(ageRange(QStringLiteral("JG"), QStringLiteral("2008"), QStringLiteral("9999"), 2025), (AgeRange{-1, 17, false}));
    // A plain AK value spans five years, 45 to 49. With a plus sign it is a total over the team,
    // 160 to 199, and the third member is true; 400+ has no upper end. Unreadable text gives an
    // open range.
    EXPECT_EQ(ageRange(QStringLiteral("AK"), QStringLiteral("45"), QString(), 2025), (AgeRange{45, 49, false}));
    EXPECT_EQ(ageRange(QStringLiteral("AK"), QStringLiteral("160+"), QString(), 2025), (AgeRange{160, 199, true}));
    EXPECT_EQ(ageRange(QStringLiteral("AK"), QStringLiteral("400+"), QString(), 2025), (AgeRange{400, -1, true}));
    EXPECT_EQ(ageRange(QStringLiteral("AK"), QStringLiteral("x"), QString(), 2025), (AgeRange{-1, -1, false}));

    Document d;
    d.events = {event(12, "F"), event(3, "V"), event(4, "F", 50, 4)};
    d.events[0].qualifyingNumber = 3;
    d.events[0].qualifyingRound = QStringLiteral("V");
    d.rankings = {Ranking{4, QStringLiteral("F"), 2, QStringLiteral("AK"), QStringLiteral("160+"), {}, {}, QStringLiteral("AK 160+")}};
    const QString xml = writeLENEX(d, {}, false, today);
    const QStringList events = elements(xml, QStringLiteral("EVENT"));
    ASSERT_EQ(events.size(), 3);
    // Event 12 keeps its first place from the document although its number is higher than 3. The
    // link to the heats uses the same id rule: event 3 in round V is 31.
    EXPECT_EQ(events[0], QStringLiteral("<EVENT eventid=\"123\" number=\"12\" gender=\"F\" round=\"FIN\" order=\"1\" preveventid=\"31\">"));
    const QStringList groups = elements(xml, QStringLiteral("AGEGROUP"));
    // An event without a ranking gets one open age group, whose id is the event id with a 0
    // appended: 123 becomes 1230. An event with rankings uses their own ids, as the third group
    // shows.
    EXPECT_EQ(groups[0], QStringLiteral("<AGEGROUP agegroupid=\"1230\" agemin=\"-1\" agemax=\"-1\"/>"));
    EXPECT_EQ(groups[2], QStringLiteral("<AGEGROUP agegroupid=\"2\" agemin=\"160\" agemax=\"199\" name=\"AK 160+\" calculate=\"TOTAL\"/>"));
}

TEST(DsvLenex, PlacesClubsStatusAndSplits)
{
    Document d;
    d.events = {event(1, "E"), event(2, "E", 50, 4)};
    d.rankings = {Ranking{1, QStringLiteral("E"), 1, QStringLiteral("JG"), QStringLiteral("0"), QStringLiteral("9999"), {}, QStringLiteral("Offen")}};
    // All three names shorten to SVB, which forces the export to number the second and third code.
    const char* clubNames[] = {"SV Vorwärts Berlin", "SV Victoria Bonn", "Sport Verein Bremen"};
    for (int i = 0; i < 9; ++i) {
        Result r;
        r.event = 1;
        r.round = QStringLiteral("E");
        r.ranking = 1;
        r.person = i + 1;
        r.name = QStringLiteral("P%1, X").arg(i + 1);
        r.club = QString::fromUtf8(clubNames[i % 3]);
        r.time = 60 + i;
        // Only i = 3, 4 and 8 have a place; the rest keep 0 and must not show up among the RANKING
        // elements.
        r.place = i == 4 ? 2 : (i == 8 || i == 3) ? 1 : 0;
        d.results.push_back(r);
    }
    d.results[0].reason = QStringLiteral("ZU");
    d.results[0].note = QStringLiteral("Zeitlimit");
    d.results[1].reason = QStringLiteral("DS");
    RelayResult relay;
    relay.event = 2;
    relay.round = QStringLiteral("E");
    relay.relay = 1;
    relay.club = QString::fromUtf8(clubNames[0]);
    relay.time = 120;
    d.relayResults = {relay};
    for (int leg = 1; leg <= 4; ++leg)
        d.relaySplits.push_back(Split{1, 2, QStringLiteral("E"), leg, 50, 30.0 * leg});
    // The round is left empty here, yet the member must still be attached to relay 1 of event 2.
    d.relayMembers = {RelayMember{1, 2, {}, 0, QStringLiteral("Neu, Nina"), 0, 1, QStringLiteral("W"), 2010, {}, {}}};

    const QString xml = writeLENEX(d, {}, false, today);
    // The results with i = 3, 8 and 4 have the ids 4, 9 and 5. Order runs on through a tie while
    // place repeats, and the place after the tie stays 2 as in the data.
    EXPECT_EQ(elements(xml, QStringLiteral("RANKING")),
              QStringList({"<RANKING order=\"1\" place=\"1\" resultid=\"4\"/>",
                           "<RANKING order=\"2\" place=\"1\" resultid=\"9\"/>",
                           "<RANKING order=\"3\" place=\"2\" resultid=\"5\"/>"}));
    const QStringList clubs = elements(xml, QStringLiteral("CLUB"));
    ASSERT_EQ(clubs.size(), 3);
    EXPECT_TRUE(clubs[0].contains(u"code=\"SVB\""));
    EXPECT_TRUE(clubs[1].contains(u"code=\"SVB2\""));
    EXPECT_TRUE(clubs[2].contains(u"code=\"SVB3\""));
    const QStringList results = elements(xml, QStringLiteral("RESULT"));
    EXPECT_TRUE(results[0].contains(u"status=\"DNF\" comment=\"ZU Zeitlimit\"")) << results[0].toStdString();
    // The closing /> in the filter also proves that no comment follows the status when the result
    // has no note.
    EXPECT_EQ(results.filter(QStringLiteral("status=\"DSQ\"/>")).size(), 1);
    const QStringList splits = elements(xml, QStringLiteral("SPLIT"));
    ASSERT_EQ(splits.size(), 4);
    // Split distances count within a leg, so the fourth is 3 * 50 + 50 = 200. Its time of 120 s is
    // already the running total and is not added up.
    EXPECT_EQ(splits[3], QStringLiteral("<SPLIT distance=\"200\" swimtime=\"00:02:00.00\"/>"));
    // The member without a person number gets the next id after persons 1 to 9.
    EXPECT_EQ(elements(xml, QStringLiteral("RELAYPOSITION")), QStringList({"<RELAYPOSITION athleteid=\"10\" number=\"1\"/>"}));
}

TEST(DsvLenex, RelaySplitsWithinLegsAndNewSwimmerIds)
{
    Document d;
    d.events = {event(5, "F", 50, 4)};
    Person p1;
    p1.id = 1;
    p1.name = QStringLiteral("Eins, A");
    Person p2 = p1;
    p2.id = 2;
    p2.name = QStringLiteral("Zwei, B");
    d.persons = {p1, p2};
    // Person 3 appears only in a result, not among the persons. The id for a new swimmer must skip
    // this number too, so the relay member below gets 4 and not 3.
    Result unlisted;
    unlisted.event = 5;
    unlisted.round = QStringLiteral("F");
    unlisted.person = 3;
    unlisted.name = QStringLiteral("Drei, C");
    d.results = {unlisted};
    // A second event with the same number and round but 100 m. The expected distances still follow
    // the 50 m legs of the first.
    d.events.push_back(event(5, "F"));
    RelayResult q;
    q.event = 5;
    q.round = QStringLiteral("F");
    q.relay = 7;
    d.relayResults = {q};
    for (int leg = 1; leg <= 4; ++leg) {
        d.relaySplits.push_back(Split{7, 5, QStringLiteral("F"), leg, 25, 15.0 * leg});
        d.relaySplits.push_back(Split{7, 5, QStringLiteral("F"), leg, 50, 30.0 * leg + 0.5});
    }
    d.relayMembers = {RelayMember{7, 5, QStringLiteral("F"), 0, QStringLiteral("Vier, D"), 0, 1, {}, 2011, {}, {}}};
    const QString xml = writeLENEX(d, {}, false, today);
    QStringList distances;
    for (const QString& s : elements(xml, QStringLiteral("SPLIT")))
        distances.append(QRegularExpression(QStringLiteral("distance=\"(\\d+)\"")).match(s).captured(1));
    // The 25 m split of leg 2 lies at 50 + 25 = 75, and so on up to 200.
    EXPECT_EQ(distances, QStringList({"25", "50", "75", "100", "125", "150", "175", "200"}));
    EXPECT_EQ(elements(xml, QStringLiteral("RELAYPOSITION")), QStringList({"<RELAYPOSITION athleteid=\"4\" number=\"1\"/>"}));
}

TEST(DsvLenex, AthleteIdsAreUniquePerClubOnly)
{
    Document d;
    d.events = {event(1, "E")};
    for (const char* club : {"Erster SV", "Zweiter SV"}) {
        Person p;
        p.id = 1;
        p.name = QString::fromLatin1(club);
        p.club = QString::fromLatin1(club);
        d.persons.push_back(p);
    }
    d.clubs = {Club{QStringLiteral("Erster SV"), 0, 0, QStringLiteral("GER"), {}},
               Club{QStringLiteral("Zweiter SV"), 0, 0, QStringLiteral("GER"), {}}};
    const QStringList athletes = elements(writeLENEX(d, {}, false, today), QStringLiteral("ATHLETE"));
    // Two people share the number 1 in different clubs. They must neither be merged nor
    // renumbered.
    ASSERT_EQ(athletes.size(), 2);
    EXPECT_TRUE(athletes[0].startsWith(QStringLiteral("<ATHLETE athleteid=\"1\"")));
    EXPECT_TRUE(athletes[1].startsWith(QStringLiteral("<ATHLETE athleteid=\"1\"")));
}

TEST(DsvLenex, PreparationAddsTheWidestRanking)
{
    Document d;
    d.sessions = {Session{1, QDate(2025, 5, 1), {}, {}, {}, false}};
    const auto jg = [](qint64 event, qint64 id, const char* from, const char* to) {
        return Ranking{event, QStringLiteral("E"), id, QStringLiteral("JG"), QString::fromLatin1(from), QString::fromLatin1(to), {}, {}};
    };
    d.rankings = {jg(1, 4, "2012", "2013"), jg(2, 5, "2010", "2015"), jg(1, 3, "2014", "2015")};
    const Document prepared = prepareForLENEX(d, today);
    // Event 1 has two rankings, so one covering both is added: years 2012 to 2015, with id 6, one
    // above the highest id in the document. Event 2 has a single ranking and gets nothing. The
    // result is grouped by event, so id 3 moves ahead of event 2.
    ASSERT_EQ(prepared.rankings.size(), 4u);
    EXPECT_EQ(prepared.rankings[0].id, 4);
    EXPECT_EQ(prepared.rankings[1].id, 3);
    EXPECT_EQ(prepared.rankings[2].id, 6);
    EXPECT_EQ(prepared.rankings[2].name, QStringLiteral("Jahrgänge 2012-2015"));
    EXPECT_EQ(prepared.rankings[3].event, 2);
}

TEST(DsvLenex, ConversionNotes)
{
    Document d;
    for (int n = 1; n <= 8; ++n) {
        Event e = event(n * 10 + 2, "E", 50);
        e.exercise = QStringLiteral("BE");
        d.events.push_back(e);
    }
    Event special = event(3, "E");
    special.stroke = QStringLiteral("X");
    d.events.push_back(special);
    d.events.push_back(event(7, "N"));
    d.events.push_back(event(3, "N"));
    // The lower-case n must not count as a swim-off, so event 4 is missing from the note.
    d.events.push_back(event(4, "n"));
    Person diverse;
    diverse.name = QStringLiteral("D, X");
    diverse.gender = QStringLiteral("D");
    // The same swimmer twice; the note must count one.
    d.persons = {diverse, diverse};
    d.warnings = {QStringLiteral("1 × FOO not read")};
    const QStringList notes = lenexConversionNotes(d, false);
    ASSERT_EQ(notes.size(), 4);
    // In the interface's language; the events keep the file's own names.
    EXPECT_EQ(notes[0], QStringLiteral("9 events without a whole stroke (kick, pull, start, turn, kicks …) not taken: "
                                       "Wk 12 50 m Freistil (BE), Wk 22 50 m Freistil (BE), Wk 3 100 m Sonderform, "
                                       "Wk 32 50 m Freistil (BE), Wk 42 50 m Freistil (BE), Wk 52 50 m Freistil (BE)"));
    EXPECT_EQ(notes[1], QStringLiteral("Swim-offs in events 3, 7 taken: the swim-off time replaces the first (without a place)"));
    EXPECT_EQ(notes[2], QStringLiteral("1 swimmer of gender D (diverse) taken with the gender of the events; written as D again in DSV exports"));
    EXPECT_EQ(notes[3], QStringLiteral("1 × FOO not read"));
    EXPECT_TRUE(lenexConversionNotes(Document(), true).isEmpty());
}

TEST(DsvLenex, FromFileAndRealLists)
{
    EXPECT_EQ(lenexDataFromFile("no list", {}, today), std::nullopt);
    EXPECT_EQ(lenexDataFromFile("FORMAT:Vereinsmeldeliste;5;\n", {}, today), std::nullopt);
    const QByteArray bytes = qvl::test::readFixture(dresdenResults);
    const std::optional<QByteArray> xml = lenexDataFromFile(bytes, {}, today);
    // Stops the test here if there is no value, since the next line dereferences it.
    ASSERT_TRUE(xml);
    EXPECT_EQ(*xml, lenexData(readList(dresdenResults), {}, today));
    const QString text = QString::fromUtf8(*xml);
    EXPECT_EQ(elements(text, QStringLiteral("MEET")).size(), 1);
    // Every result of an exported (whole-stroke) event, each once.
    const Document read = readList(dresdenResults);
    // Keyed by number and round together, because one event number can occur in several rounds.
    QSet<QString> exported;
    for (const Event& e : lenexEvents(read, false))
        exported.insert(QString::number(e.number) + u'|' + e.round);
    const auto inExported = [&](qint64 event, const QString& round) {
        return exported.contains(QString::number(event) + u'|' + round);
    };
    const auto results = std::count_if(read.results.begin(), read.results.end(),
                                       [&](const Result& r) { return inExported(r.event, r.round); }) +
                         std::count_if(read.relayResults.begin(), read.relayResults.end(),
                                       [&](const RelayResult& r) { return inExported(r.event, r.round); });
    // Keeps the comparison below from passing on an almost empty list.
    EXPECT_GT(results, 700);
    EXPECT_EQ(elements(text, QStringLiteral("RESULT")).size(), results);
    QSet<QString> codes;
    for (const QString& club : elements(text, QStringLiteral("CLUB")))
        codes.insert(QRegularExpression(QStringLiteral("code=\"([^\"]*)\"")).match(club).captured(1));
    // A set drops duplicates, so equal sizes mean that no two clubs share a code.
    EXPECT_EQ(codes.size(), elements(text, QStringLiteral("CLUB")).size());
    // For the other lists it is enough that the text starts with the declaration and reaches the
    // closing root tag.
    for (const QString& name : allLists()) {
        const QByteArray out = lenexData(readList(name), {}, today);
        EXPECT_TRUE(out.startsWith("<?xml")) << name.toStdString();
        EXPECT_TRUE(out.endsWith("</LENEX>\n")) << name.toStdString();
    }
}

} // namespace
} // namespace lenex_test
} // namespace qvl::dsv
