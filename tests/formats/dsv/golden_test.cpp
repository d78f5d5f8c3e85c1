// The exact bytes of the LENEX conversion, its notes and the list writer,
// over large generated lists of every kind and the real lists. The digests
// pin output that was checked by the other tests; a change here must be a
// deliberate change of the output (the produced text is kept in the temp
// folder for comparing with the previous build's).

#include "dsv_test_support.h"

#include "formats/dsv/dsv_lenex.h"
#include "formats/dsv/dsv_lookups.h"
#include "formats/dsv/dsv_writer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace qvl::dsv {
namespace golden_test {
namespace {

using namespace test;

const QDate today(2025, 6, 1);

// A small deterministic generator, the same on every platform.
class Dice {
public:
    explicit Dice(quint32 seed) : m_state(seed) {}
    int below(int n)
    {
        m_state = m_state * 1664525u + 1013904223u;
        return int((m_state >> 8) % quint32(n));
    }
    bool chance(int percent) { return below(100) < percent; }

private:
    quint32 m_state;
};

const char* const familyNames[] = {"Müller", "Schmidt", "O'Neil", "Weiß", "Bäcker & Sohn", "Łukasz", "Nguyen",
                                   "Öztürk", "van der Berg", "<Lang>", "Ærø", "Dvořák", "\"Quote\""};
const char* const givenNames[] = {"Anna", "Jürgen", "Zoë", "Lea", "Max", "Émile", "Søren", "Ida", "Ben"};
const char* const times[] = {"00:01:05,30", "1:05,3", "59,99", "00:00:31,00", "", "inf", "00:02:10,00", "1:-05",
                             "00:00:00,00", "00:01:00,00"};

// A plain list names each swimmer the same way every time.
QString swimmerName(Dice& dice, int person, bool plain)
{
    const bool given = dice.chance(90) || plain;
    return QString::fromUtf8(familyNames[person % 13]) + QString::number(person / 13) +
           (given ? QStringLiteral(", ") + QString::fromUtf8(givenNames[person % 9]) : QString());
}

QString someTime(Dice& dice) { return QString::fromUtf8(times[dice.below(10)]); }
QString seconds(int hundredths)
{
    return QStringLiteral("00:%1:%2,%3")
        .arg(hundredths / 6000, 2, 10, QLatin1Char('0'))
        .arg(hundredths / 100 % 60, 2, 10, QLatin1Char('0'))
        .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

// Definition lines shared by the lists: sessions, whole-stroke events with
// heats and finals, a re-swim, technique events, relays and their rankings.
// A plain list has no re-swim events, only a ranking for one.
void appendMeetHead(QStringList& lines, bool plain = false)
{
    lines << QStringLiteral("ERZEUGER:Generator;2.1;gen@example.org;")
          << QStringLiteral("VERANSTALTUNG:Großes Meeting & Co;Köln;25;AUTOMATISCH;")
          << QStringLiteral("VERANSTALTUNGSORT:Bad;Straße 1;50667;Köln;GER;;;;")
          << QStringLiteral("AUSRICHTER:SV Köln;Ann;Weg 2;50667;Köln;GER;;;a@b.de;")
          << QStringLiteral("ABSCHNITT:1;01.02.2025;09:00;N;") << QStringLiteral("ABSCHNITT:2;02.02.2025;10:00;N;")
          << QStringLiteral("(* the events *)");
    const char* strokes = "FRBSL";
    for (int e = 1; e <= 30; ++e) {
        const QString stroke = QString(QLatin1Char(strokes[e % 5]));
        const QString gender = QString::fromLatin1(e % 3 == 0 ? "W" : e % 3 == 1 ? "M" : "X");
        const int session = e <= 15 ? 1 : 2;
        const int distance = 50 << (e % 3);
        if (e % 10 == 4) {
            lines << QStringLiteral("WETTKAMPF:%1;E;%2;;%3;%4;BE;%5;SW;;;").arg(e).arg(session).arg(distance).arg(stroke, gender);
        } else if (e % 10 == 7) {
            lines << QStringLiteral("WETTKAMPF:%1;E;%2;4;50;L;GL;%3;SW;;;").arg(e).arg(session).arg(gender);
        } else if (e % 5 == 0) {
            lines << QStringLiteral("WETTKAMPF:%1;V;%2;;%3;%4;GL;%5;SW;;;").arg(e).arg(session).arg(distance).arg(stroke, gender)
                  << QStringLiteral("WETTKAMPF:%1;F;%2;;%3;%4;GL;%5;SW;%1;V;").arg(e).arg(session).arg(distance).arg(stroke, gender);
        } else {
            lines << QStringLiteral("WETTKAMPF:%1;e;%2;;%3;%4;gl;%5;SW;;;").arg(e).arg(session).arg(distance).arg(stroke, gender);
            if (e % 9 == 2 && !plain)
                lines << QStringLiteral("WETTKAMPF:%1;N;%2;;%3;%4;GL;%5;SW;;;").arg(e).arg(session).arg(distance).arg(stroke, gender);
        }
    }
    if (plain)
        lines << QStringLiteral("WERTUNG:2;N;9;JG;2008;2011;;Nachschwimmen;");
    for (int e = 1; e <= 30; ++e) {
        const QString round = QString::fromLatin1(e % 10 == 7 || e % 10 == 4 ? "E" : e % 5 == 0 ? "F" : "E");
        if (e % 10 == 7) {
            lines << QStringLiteral("WERTUNG:%1;E;%2;AK;160+;;X;AK 160+;").arg(e).arg(e * 10 + 1)
                  << QStringLiteral("WERTUNG:%1;E;%2;JG;0;9999;X;Offen;").arg(e).arg(e * 10 + 2);
        } else if (e % 6 == 1) {
            // No rankings at all for these events.
        } else {
            lines << QStringLiteral("WERTUNG:%1;%2;%3;JG;2008;2011;;Jahrgang 2008-2011;").arg(e).arg(round).arg(e * 10 + 1)
                  << QStringLiteral("WERTUNG:%1;%2;%3;JG;2012;;;Jahrgang 2012;").arg(e).arg(round).arg(e * 10 + 2)
                  << QStringLiteral("WERTUNG:%1;%2;%3;AK;45;;;AK 45;").arg(e).arg(round).arg(e * 10 + 3);
            if (e % 5 == 0)
                lines << QStringLiteral("WERTUNG:%1;V;%2;JG;0;9999;;Vorlauf;").arg(e).arg(e * 10 + 4);
        }
    }
}

struct Roster {
    QString name;
    int dsvID = 0;
    int year = 0;
    QString gender;
};

Roster rosterEntry(Dice& dice, int person, bool plain = false)
{
    Roster r;
    r.name = swimmerName(dice, person, plain);
    r.year = 2006 + person % 9;
    // Some guests carry a made-up number: birth year and a counter.
    r.dsvID = dice.chance(10) ? r.year * 100 + person % 3 : dice.chance(80) ? 100000 + person : 0;
    if (plain && r.dsvID > 0)
        r.dsvID = 100000 + person;
    r.gender = QString::fromLatin1(person % 17 == 0 ? "D" : person % 2 ? "M" : "W");
    return r;
}

// A meet results list with individual and relay results, splits, reaction
// times, clubs known by number or by name only, and a few odd lines. A plain
// list has neither re-swims nor made-up DSV IDs.
QString meetResultsList(int results, quint32 seed, bool plain = false)
{
    Dice dice(seed);
    QStringList lines{QStringLiteral("FORMAT:Wettkampfergebnisliste;7;")};
    appendMeetHead(lines, plain);
    const int clubs = 40;
    for (int c = 1; c <= clubs; ++c) {
        if (c % 11 == 0)
            lines << QStringLiteral("VEREIN:Verein ohne Nummer %1;0;17;GER;").arg(c % 2);
        else
            lines << QStringLiteral("VEREIN:SV Stadt-%1 e.V.;%2;%3;%4;").arg(c).arg(3000 + c).arg(c % 18 + 1).arg(QString::fromLatin1(c % 7 ? "GER" : "AUT"));
    }
    lines << QStringLiteral("VEREIN:SV Stadt-1 e.V.;3001;1;GER;");
    const int persons = std::max(1, results / 6);
    for (int i = 0; i < results; ++i) {
        const int person = dice.below(persons) + 1;
        const int c = person % clubs + 1;
        const bool unnumbered = c % 11 == 0;
        const QString club = unnumbered ? QStringLiteral("Verein ohne Nummer %1").arg(c % 2) : QStringLiteral("SV Stadt-%1 e.V.").arg(c);
        const int clubNumber = unnumbered ? 0 : 3000 + c;
        int event = dice.below(30) + 1;
        if (event % 10 == 7)
            ++event;
        const bool reswum = event % 9 == 2 && event % 5 != 0 && dice.chance(15) && !plain;
        const QString round = QString::fromLatin1(event % 5 == 0 ? (dice.chance(30) ? "F" : "V") : reswum ? "N" : "E");
        const Roster r = rosterEntry(dice, person, plain);
        const int reason = dice.below(20);
        const QString why = reason == 0 ? QStringLiteral("DS") : reason == 1 ? QStringLiteral("NA") : reason == 2 ? QStringLiteral("ZU") : reason == 3 ? QStringLiteral("ab") : QString();
        const int hundredths = 2500 + dice.below(20000);
        const QString time = dice.chance(8) ? someTime(dice) : seconds(hundredths);
        lines << QStringLiteral("PNERGEBNIS:%1;%2;%3;%4;%5;%6;%7;%8;%9;%10;%11;%12;%13;%14;%15;%16;%17;%18;")
                     .arg(event).arg(round).arg(event * 10 + 1 + dice.below(3)).arg(why.isEmpty() ? dice.below(9) : 0)
                     .arg(why, r.name).arg(r.dsvID).arg(person).arg(r.gender).arg(r.year)
                     .arg(dice.chance(10) ? QStringLiteral("AK 45") : QString(), club).arg(clubNumber).arg(time)
                     .arg(reason == 2 ? QStringLiteral("Zeitlimit") : dice.chance(5) ? QStringLiteral("Bem. <1> & \"2\"") : QString())
                     .arg(dice.chance(5) ? QStringLiteral("N") : QString(), dice.chance(20) ? QStringLiteral("AUT") : QStringLiteral("GER"));
        for (int d = 1; d <= 4; ++d) {
            if (dice.chance(35))
                lines << QStringLiteral("PNZWISCHENZEIT:%1;%2;%3;%4;%5;").arg(person).arg(event).arg(round).arg(d * 25)
                             .arg(dice.chance(5) ? QString() : seconds(hundredths * d / 5));
        }
        if (dice.chance(20))
            lines << QStringLiteral("PNREAKTION:%1;%2;%3;%4;0,%5;").arg(person).arg(event).arg(round).arg(QString::fromLatin1(dice.chance(10) ? "-" : "+")).arg(60 + dice.below(30));
    }
    const int relays = std::max(1, results / 20);
    for (int i = 1; i <= relays; ++i) {
        const int c = i % clubs + 1;
        const bool unnumbered = c % 11 == 0;
        const QString club = unnumbered ? QStringLiteral("Verein ohne Nummer %1").arg(c % 2) : QStringLiteral("SV Stadt-%1 e.V.").arg(c);
        const int event = (dice.below(3) * 10) + 7;
        const int relay = 500 + i;
        const int reason = dice.below(15);
        lines << QStringLiteral("STERGEBNIS:%1;E;%2;%3;%4;%5;%6;%7;%8;%9;%10;%11;;")
                     .arg(event).arg(event * 10 + 1 + dice.below(2)).arg(reason == 0 ? 0 : dice.below(6) + 1)
                     .arg(reason == 0 ? QStringLiteral("DS") : QString()).arg(dice.below(3) + 1).arg(relay)
                     .arg(club).arg(unnumbered ? 0 : 3000 + c).arg(seconds(12000 + dice.below(6000)))
                     .arg(reason == 0 ? 3 : 0).arg(dice.chance(5) ? QStringLiteral("Wechsel") : QString());
        const int members = dice.chance(10) ? 3 : 4;
        for (int m = 1; m <= members; ++m) {
            const int person = dice.below(persons) + 1;
            const Roster r = rosterEntry(dice, dice.chance(70) ? person : persons + i * 4 + m, plain);
            lines << QStringLiteral("STAFFELPERSON:%1;%2;E;%3;%4;%5;%6;%7;;GER;;;")
                         .arg(relay).arg(event).arg(r.name).arg(r.dsvID).arg(m).arg(r.gender).arg(r.year);
            if (dice.chance(60))
                lines << QStringLiteral("STZWISCHENZEIT:%1;%2;E;%3;50;%4;").arg(relay).arg(event).arg(m).arg(seconds(3000 * m + dice.below(500)));
            if (dice.chance(30))
                lines << QStringLiteral("STABLOESE:%1;%2;E;%3;%4;0,%5;").arg(relay).arg(event).arg(m).arg(QString::fromLatin1(dice.chance(10) ? "-" : "+")).arg(10 + dice.below(50));
        }
    }
    lines << QStringLiteral("FOO:unknown;") << QStringLiteral("HANDICAP:1;2;")
          << QStringLiteral("PNERGEBNIS:1;E;11;1;;Lange Zeile, Fortgesetzt;;99999;W;2010;;SV Stadt-2 e.V.;3002;")
          << QStringLiteral("00:01:00,00;;;GER;;;") << QStringLiteral("DATEIENDE");
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// A club results list: persons and relay teams first, their results after.
QString clubResultsList(int persons, quint32 seed)
{
    Dice dice(seed);
    QStringList lines{QStringLiteral("FORMAT:Vereinsergebnisliste;7;")};
    appendMeetHead(lines);
    lines << QStringLiteral("VEREIN:SG Bäder-Süd 1899;4711;17;GER;");
    for (int p = 1; p <= persons; ++p) {
        const Roster r = rosterEntry(dice, p);
        lines << QStringLiteral("PERSON:%1;%2;%3;%4;%5;;GER;;;").arg(r.name).arg(r.dsvID).arg(p).arg(r.gender).arg(r.year);
    }
    for (int i = 0; i < persons * 4; ++i) {
        const int person = dice.below(persons + 3) + 1; // a few results of persons never listed
        int event = dice.below(30) + 1;
        if (event % 10 == 7)
            ++event;
        const QString round = QString::fromLatin1(event % 5 == 0 ? (dice.chance(30) ? "F" : "V") : "E");
        lines << QStringLiteral("PERSONENERGEBNIS:%1;%2;%3;%4;%5;%6;%7;%8;;")
                     .arg(person).arg(event).arg(round).arg(event * 10 + 1 + dice.below(3)).arg(dice.below(8))
                     .arg(dice.chance(10) ? someTime(dice) : seconds(3000 + dice.below(9000)))
                     .arg(dice.chance(5) ? QStringLiteral("AU") : QString())
                     .arg(dice.chance(5) ? QStringLiteral("Notiz") : QString());
    }
    const int teams = std::max(1, persons / 8);
    for (int t = 1; t <= teams; ++t) {
        lines << QStringLiteral("STAFFEL:%1;%2;JG;2008;2012;").arg(t % 3 + 1).arg(900 + t);
        const int event = dice.below(3) * 10 + 7;
        lines << QStringLiteral("STAFFELERGEBNIS:%1;%2;E;%3;%4;%5;;0;;;").arg(900 + t).arg(event).arg(event * 10 + 1)
                     .arg(dice.below(5)).arg(seconds(11000 + dice.below(4000)));
        for (int m = 1; m <= 4; ++m) {
            const int person = dice.below(persons) + 1;
            const Roster r = rosterEntry(dice, person);
            lines << QStringLiteral("STAFFELPERSON:%1;%2;E;%3;%4;%5;%6;%7;;GER;;;")
                         .arg(900 + t).arg(event).arg(r.name).arg(r.dsvID).arg(m).arg(r.gender).arg(r.year);
        }
    }
    lines << QStringLiteral("DATEIENDE");
    return lines.join(QStringLiteral("\n")) + QStringLiteral("\n");
}

// A club entries list: persons with their starts and relays with members.
QString clubEntriesList(int persons, quint32 seed)
{
    Dice dice(seed);
    QStringList lines{QStringLiteral("FORMAT:Vereinsmeldeliste;8;")};
    appendMeetHead(lines);
    lines << QStringLiteral("VEREIN:SV Meldung;3867;17;GER;") << QStringLiteral("TRAINER:1;Coach, Carl;M;");
    for (int p = 1; p <= persons; ++p) {
        const Roster r = rosterEntry(dice, p);
        lines << QStringLiteral("PNMELDUNG:%1;%2;%3;%4;%5;;1;GER;;;").arg(r.name).arg(r.dsvID).arg(p).arg(r.gender).arg(r.year);
        for (int s = dice.below(5); s > 0; --s)
            lines << QStringLiteral("STARTPN:%1;%2;%3;").arg(p).arg(dice.below(32) + 1).arg(dice.chance(20) ? QString() : seconds(3000 + dice.below(9000)));
    }
    const int teams = std::max(1, persons / 8);
    for (int t = 1; t <= teams; ++t) {
        lines << QStringLiteral("STMELDUNG:%1;%2;AK;%3;;Staffel %2;").arg(t % 3 + 1).arg(700 + t).arg(QString::fromLatin1(t % 2 ? "160+" : "100+"));
        const int event = dice.below(3) * 10 + 7;
        lines << QStringLiteral("STARTST:%1;%2;%3;").arg(700 + t).arg(event).arg(seconds(11000 + dice.below(4000)));
        for (int m = 1; m <= 4; ++m)
            lines << QStringLiteral("STAFFELPERSON:%1;%2;%3;%4;").arg(700 + t).arg(event).arg(dice.below(persons) + 1).arg(m);
    }
    lines << QStringLiteral("DATEIENDE");
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QByteArray conversionOutput(const Document& d)
{
    QByteArray out = lenexData(d, {}, today);
    out += "\n--- notes\n";
    out += lenexConversionNotes(d, true).join(u'\n').toUtf8();
    out += "\n--- with technique events\n";
    out += writeLENEX(d, {}, true, today).toUtf8();
    out += "\n--- list v8\n";
    out += writeList(d, d.listType, 8).toUtf8();
    out += "\n--- list v7\n";
    out += writeList(d, d.listType, 7).toUtf8();
    return out;
}

// Checks the digest; a differing output is kept in the temp folder for
// comparing with the previous build's.
::testing::AssertionResult hasDigest(const QByteArray& output, const QString& name, const char* digest)
{
    const QByteArray actual = QCryptographicHash::hash(output, QCryptographicHash::Sha256).toHex();
    if (actual == digest)
        return ::testing::AssertionSuccess();
    const QString path = QDir::temp().filePath(QStringLiteral("dsv-golden-") + name + QStringLiteral(".txt"));
    QFile kept(path);
    if (kept.open(QIODevice::WriteOnly))
        kept.write(output);
    return ::testing::AssertionFailure() << name.toStdString() << ": digest " << actual.toStdString() << ", output in "
                                         << path.toStdString();
}

TEST(DsvGolden, GeneratedListsConvertToTheSameBytes)
{
    const struct {
        const char* name;
        QString text;
        const char* digest;
    } cases[] = {
        {"meet-results", meetResultsList(6000, 1), "b6c3fef84dc098db7540882042a1354cc2881fb110aa6176b80e2010ea9318c4"},
        {"club-results", clubResultsList(400, 2), "0916aebe72edd8f7f954e6ac0c8247e07648c450631e30aa8aa63333bc36eedd"},
        {"club-entries", clubEntriesList(600, 3), "c18e7fe53c54d508cd91ee0731425c745c12c719683bc05dbc6da1cf9db36dc5"},
    };
    for (const auto& c : cases) {
        const Document d = parseDocument(c.text);
        EXPECT_GT(d.results.size() + d.starts.size(), 1000u) << c.name;
        EXPECT_TRUE(hasDigest(conversionOutput(d), QString::fromLatin1(c.name), c.digest));
    }
}

TEST(DsvGolden, RealListsConvertToTheSameBytes)
{
    const struct {
        QString fixture;
        const char* digest;
    } cases[] = {
        {twist, "aab826eb155fd0294e3dc05904936d6ceda64d9095e1570f6b50d682fc80a87f"},
        {dresdenResults, "767cb270ca9381abe7112af8a21f07769208c531bffcfb5cf69864ab30199919"},
        {dresdenDefinition, "ddc1965f88afc491b760d1f8445d89f155adab4a8be7dfbea3ad7bc0ae1125bf"},
        {marienberg, "0f0c3b9c8eae5a05b2ac59ad6569f8c394d0f57bcc4e0a46d2a973eb64ed60bb"},
        {clubResults, "697c3ac42f115b63d6913f7d57de479aec0911a06e5f1052fc6ae639f9ea171a"},
        {definition8, "00161b0c653cba310a1147b06e5ae682598c4d508895482bd65c5cdb1b790298"},
        {definition6, "df493cb3d94db2f487bf3e88b8f386ff0e36bd012a9dce24a42fcb5653737d8f"},
    };
    for (const auto& c : cases) {
        const QString name = c.fixture.section(u'/', -1);
        EXPECT_TRUE(hasDigest(conversionOutput(readList(c.fixture)), name, c.digest));
    }
}

// A list with neither re-swims nor made-up DSV IDs is converted in place;
// the text must be the one a converted copy gives, its re-swim ranking
// dropped all the same.
TEST(DsvGolden, PlainListsConvertInPlaceAsACopyWould)
{
    const Document d = parseDocument(meetResultsList(3000, 5, true));
    ASSERT_TRUE(madeUpDSVIDs(d).isEmpty());
    ASSERT_TRUE(std::none_of(d.events.begin(), d.events.end(), [](const Event& e) { return e.round == u"N"; }));
    ASSERT_TRUE(std::any_of(d.rankings.begin(), d.rankings.end(), [](const Ranking& k) { return k.round == u"N"; }));
    const QByteArray xml = lenexData(d, {}, today);
    EXPECT_EQ(xml, writeLENEX(prepareForLENEX(d, today), {}, false, today).toUtf8());
    EXPECT_FALSE(xml.contains("Nachschwimmen"));
}

} // namespace
} // namespace golden_test
} // namespace qvl::dsv
