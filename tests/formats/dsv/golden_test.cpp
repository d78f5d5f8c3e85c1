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

// The conversion is given this fixed day, so its output does not change with the date of the test
// run.
const QDate today(2025, 6, 1);

// A small deterministic generator, the same on every platform.
class Dice {
public:
    // The seed alone decides the whole sequence, so equal seeds and equal calls give equal lists.
    explicit Dice(quint32 seed) : m_state(seed) {}
    // A linear congruential step, with the unsigned state wrapping at 2^32. The low eight bits are
    // shifted out because they repeat soonest in such a generator. The result runs from 0 to n - 1
    // and n must be positive. Each call moves the state on, so one throw added or removed in a
    // list generator changes what comes after it, and with it the digests.
    int below(int n)
    {
        m_state = m_state * 1664525u + 1013904223u;
        return int((m_state >> 8) % quint32(n));
    }
    // True for the lowest throws: chance(20) holds for 0 to 19. One throw is spent whatever the
    // percentage.
    bool chance(int percent) { return below(100) < percent; }

private:
    quint32 m_state;
};

// Letters of several UTF-8 bytes and the characters XML has to escape (&, <, >, quotes).
// swimmerName() indexes this table modulo 13 and the next modulo 9, so a name added or removed
// needs the same change there.
const char* const familyNames[] = {"Müller", "Schmidt", "O'Neil", "Weiß", "Bäcker & Sohn", "Łukasz", "Nguyen",
                                   "Öztürk", "van der Berg", "<Lang>", "Ærø", "Dvořák", "\"Quote\""};
const char* const givenNames[] = {"Anna", "Jürgen", "Zoë", "Lea", "Max", "Émile", "Søren", "Ida", "Ben"};
// Odd but possible entries beside ordinary ones: short forms, an empty time, a word, a negative
// part and a zero time. someTime() throws for an index below 10, the length of this table.
const char* const times[] = {"00:01:05,30", "1:05,3", "59,99", "00:00:31,00", "", "inf", "00:02:10,00", "1:-05",
                             "00:00:00,00", "00:01:00,00"};

// A plain list names each swimmer the same way every time.
QString swimmerName(Dice& dice, int person, bool plain)
{
    // The throw stands first so that it is spent for a plain list too; with the operands swapped,
    // a plain list would skip it and the later throws would shift. Otherwise about one mention in
    // ten lacks the given name, so one person can appear under two spellings.
    const bool given = dice.chance(90) || plain;
    // The quotient keeps persons with the same family name apart: person 27 is entry 1 with number
    // 2 and given name 0, "Schmidt2, Anna".
    return QString::fromUtf8(familyNames[person % 13]) + QString::number(person / 13) +
           (given ? QStringLiteral(", ") + QString::fromUtf8(givenNames[person % 9]) : QString());
}

QString someTime(Dice& dice) { return QString::fromUtf8(times[dice.below(10)]); }
// Turns hundredths of a second into the list's time form: 6530 gives 1 minute, 65 % 60 = 5 seconds
// and 30 hundredths, "00:01:05,30". The hours are fixed at 00, and minutes are not carried into
// them.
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
    // These lines use no throws, so the head is the same for any seed and depends on the plain
    // flag alone.
    lines << QStringLiteral("ERZEUGER:Generator;2.1;gen@example.org;")
          << QStringLiteral("VERANSTALTUNG:Großes Meeting & Co;Köln;25;AUTOMATISCH;")
          << QStringLiteral("VERANSTALTUNGSORT:Bad;Straße 1;50667;Köln;GER;;;;")
          << QStringLiteral("AUSRICHTER:SV Köln;Ann;Weg 2;50667;Köln;GER;;;a@b.de;")
          << QStringLiteral("ABSCHNITT:1;01.02.2025;09:00;N;") << QStringLiteral("ABSCHNITT:2;02.02.2025;10:00;N;")
          << QStringLiteral("(* the events *)");
    // Indexed by e % 5, so event 1 takes R, event 4 takes L and event 5 wraps round to F.
    const char* strokes = "FRBSL";
    for (int e = 1; e <= 30; ++e) {
        const QString stroke = QString(QLatin1Char(strokes[e % 5]));
        const QString gender = QString::fromLatin1(e % 3 == 0 ? "W" : e % 3 == 1 ? "M" : "X");
        const int session = e <= 15 ? 1 : 2;
        // 50, 100 or 200, from the same remainder that picks the gender.
        const int distance = 50 << (e % 3);
        // Events 4, 14 and 24 are technique events, 7, 17 and 27 relays, and multiples of five
        // have a heat and a final. The list generators rely on this numbering when they choose an
        // event and its round.
        if (e % 10 == 4) {
            lines << QStringLiteral("WETTKAMPF:%1;E;%2;;%3;%4;BE;%5;SW;;;").arg(e).arg(session).arg(distance).arg(stroke, gender);
        } else if (e % 10 == 7) {
            lines << QStringLiteral("WETTKAMPF:%1;E;%2;4;50;L;GL;%3;SW;;;").arg(e).arg(session).arg(gender);
        } else if (e % 5 == 0) {
            // The final's line uses %1 twice, as its own number and as the number of the event it
            // qualifies from. Event 5 gives "WETTKAMPF:5;F;1;;200;F;GL;X;SW;5;V;".
            lines << QStringLiteral("WETTKAMPF:%1;V;%2;;%3;%4;GL;%5;SW;;;").arg(e).arg(session).arg(distance).arg(stroke, gender)
                  << QStringLiteral("WETTKAMPF:%1;F;%2;;%3;%4;GL;%5;SW;%1;V;").arg(e).arg(session).arg(distance).arg(stroke, gender);
        } else {
            // The lower-case codes make the reader cope with both cases within one list.
            lines << QStringLiteral("WETTKAMPF:%1;e;%2;;%3;%4;gl;%5;SW;;;").arg(e).arg(session).arg(distance).arg(stroke, gender);
            // This adds a re-swim to events 2, 11 and 29. Event 20 has the same remainder but
            // already went to the heat and final branch, which is why meetResultsList() excludes
            // multiples of five as well.
            if (e % 9 == 2 && !plain)
                lines << QStringLiteral("WETTKAMPF:%1;N;%2;;%3;%4;GL;%5;SW;;;").arg(e).arg(session).arg(distance).arg(stroke, gender);
        }
    }
    // A ranking for a round that no event line defines. PlainListsConvertInPlaceAsACopyWould needs
    // it to be present and looks for its name in the converted text.
    if (plain)
        lines << QStringLiteral("WERTUNG:2;N;9;JG;2008;2011;;Nachschwimmen;");
    for (int e = 1; e <= 30; ++e) {
        // Rankings belong to the round that decides the event, so for multiples of five they hang
        // on the final.
        const QString round = QString::fromLatin1(e % 10 == 7 || e % 10 == 4 ? "E" : e % 5 == 0 ? "F" : "E");
        // Relays come first because event 7 also has remainder 1 modulo 6 and would otherwise lose
        // its rankings. The identifiers are ten times the event plus a counter, 71 and 72 here,
        // and the relay results pick from just these two.
        if (e % 10 == 7) {
            lines << QStringLiteral("WERTUNG:%1;E;%2;AK;160+;;X;AK 160+;").arg(e).arg(e * 10 + 1)
                  << QStringLiteral("WERTUNG:%1;E;%2;JG;0;9999;X;Offen;").arg(e).arg(e * 10 + 2);
        } else if (e % 6 == 1) {
            // No rankings at all for these events.
        } else {
            lines << QStringLiteral("WERTUNG:%1;%2;%3;JG;2008;2011;;Jahrgang 2008-2011;").arg(e).arg(round).arg(e * 10 + 1)
                  << QStringLiteral("WERTUNG:%1;%2;%3;JG;2012;;;Jahrgang 2012;").arg(e).arg(round).arg(e * 10 + 2)
                  << QStringLiteral("WERTUNG:%1;%2;%3;AK;45;;;AK 45;").arg(e).arg(round).arg(e * 10 + 3);
            // The heat's own ranking gets the fourth identifier, 54 for event 5. Generated results
            // use the first three even when they were swum in the heat, so a heat result can name
            // a ranking of the final.
            if (e % 5 == 0)
                lines << QStringLiteral("WERTUNG:%1;V;%2;JG;0;9999;;Vorlauf;").arg(e).arg(e * 10 + 4);
        }
    }
}

// The personal data as one line of a list gives it; a dsvID of 0 stands for a person without a
// number.
struct Roster {
    QString name;
    int dsvID = 0;
    int year = 0;
    QString gender;
};

// Birth year and gender follow from the person's number and stay the same at each mention, but the
// name and the DSV ID are thrown anew. In a list that is not plain, one person may therefore carry
// a real number, a made-up one or none from line to line.
Roster rosterEntry(Dice& dice, int person, bool plain = false)
{
    Roster r;
    r.name = swimmerName(dice, person, plain);
    // Years run from 2006 to 2014, which puts swimmers on both sides of the border between the
    // 2008-2011 and 2012 rankings.
    r.year = 2006 + person % 9;
    // Some guests carry a made-up number: birth year and a counter.
    r.dsvID = dice.chance(10) ? r.year * 100 + person % 3 : dice.chance(80) ? 100000 + person : 0;
    // Replaces a made-up number after the throws are done: person 10, born 2007, may have got
    // 200700 + 1 = 200701 and now has 100010. A missing number stays missing, so plain lists still
    // have swimmers without one.
    if (plain && r.dsvID > 0)
        r.dsvID = 100000 + person;
    // Multiples of 17 are tested first; the others go by odd and even.
    r.gender = QString::fromLatin1(person % 17 == 0 ? "D" : person % 2 ? "M" : "W");
    return r;
}

// A meet results list with individual and relay results, splits, reaction
// times, clubs known by number or by name only, and a few odd lines. A plain
// list has neither re-swims nor made-up DSV IDs.
QString meetResultsList(int results, quint32 seed, bool plain = false)
{
    // One generator runs through the whole list, so the order of the loops and of the throws
    // within them belongs to the pinned output.
    Dice dice(seed);
    QStringList lines{QStringLiteral("FORMAT:Wettkampfergebnisliste;7;")};
    appendMeetHead(lines, plain);
    const int clubs = 40;
    // Clubs 11, 22 and 33 have number 0 and are known by name alone. Their names end in c % 2, so
    // 11 and 33 are the same name on two lines.
    for (int c = 1; c <= clubs; ++c) {
        if (c % 11 == 0)
            lines << QStringLiteral("VEREIN:Verein ohne Nummer %1;0;17;GER;").arg(c % 2);
        else
            lines << QStringLiteral("VEREIN:SV Stadt-%1 e.V.;%2;%3;%4;").arg(c).arg(3000 + c).arg(c % 18 + 1).arg(QString::fromLatin1(c % 7 ? "GER" : "AUT"));
    }
    // Club 1 a second time with the same name and number but another federation, 1 where the loop
    // above wrote 1 % 18 + 1 = 2.
    lines << QStringLiteral("VEREIN:SV Stadt-1 e.V.;3001;1;GER;");
    // About six results a person, 1000 persons for 6000 results. The lower bound of 1 keeps the
    // throw below from dividing by zero when fewer than six results are asked for.
    const int persons = std::max(1, results / 6);
    for (int i = 0; i < results; ++i) {
        const int person = dice.below(persons) + 1;
        // The club follows from the person, so a swimmer stays in one club through the list. Name
        // and number below must be built just as in the VEREIN lines, or the results would belong
        // to clubs that were never listed.
        const int c = person % clubs + 1;
        const bool unnumbered = c % 11 == 0;
        const QString club = unnumbered ? QStringLiteral("Verein ohne Nummer %1").arg(c % 2) : QStringLiteral("SV Stadt-%1 e.V.").arg(c);
        const int clubNumber = unnumbered ? 0 : 3000 + c;
        int event = dice.below(30) + 1;
        // Events 7, 17 and 27 are relays; moving on by one keeps individual results out of them
        // and never passes 30.
        if (event % 10 == 7)
            ++event;
        // The same condition that gave events 2, 11 and 29 their re-swim in the head. The plain
        // flag is tested after the throw, so a plain list spends it too and only its outcome is
        // ignored.
        const bool reswum = event % 9 == 2 && event % 5 != 0 && dice.chance(15) && !plain;
        const QString round = QString::fromLatin1(event % 5 == 0 ? (dice.chance(30) ? "F" : "V") : reswum ? "N" : "E");
        const Roster r = rosterEntry(dice, person, plain);
        // Four of the twenty throws give a reason, one of them in lower case; the other sixteen
        // leave it empty.
        const int reason = dice.below(20);
        const QString why = reason == 0 ? QStringLiteral("DS") : reason == 1 ? QStringLiteral("NA") : reason == 2 ? QStringLiteral("ZU") : reason == 3 ? QStringLiteral("ab") : QString();
        // From 25.00 seconds to 3:44.99. The splits below are taken from this value even when the
        // written time is replaced by one of the odd ones.
        const int hundredths = 2500 + dice.below(20000);
        const QString time = dice.chance(8) ? someTime(dice) : seconds(hundredths);
        // A result with a reason gets place 0 but keeps its time. A place of 0 can also be thrown
        // without a reason, so place and reason don't imply each other.
        lines << QStringLiteral("PNERGEBNIS:%1;%2;%3;%4;%5;%6;%7;%8;%9;%10;%11;%12;%13;%14;%15;%16;%17;%18;")
                     .arg(event).arg(round).arg(event * 10 + 1 + dice.below(3)).arg(why.isEmpty() ? dice.below(9) : 0)
                     .arg(why, r.name).arg(r.dsvID).arg(person).arg(r.gender).arg(r.year)
                     .arg(dice.chance(10) ? QStringLiteral("AK 45") : QString(), club).arg(clubNumber).arg(time)
                     .arg(reason == 2 ? QStringLiteral("Zeitlimit") : dice.chance(5) ? QStringLiteral("Bem. <1> & \"2\"") : QString())
                     .arg(dice.chance(5) ? QStringLiteral("N") : QString(), dice.chance(20) ? QStringLiteral("AUT") : QStringLiteral("GER"));
        // Up to four splits at 25, 50, 75 and 100, whatever the event's distance. A split is d
        // fifths of the time: 6530 hundredths at 50 gives 6530 * 2 / 5 = 2612, "00:00:26,12". The
        // last is four fifths, so splits rise and stay below the end time.
        for (int d = 1; d <= 4; ++d) {
            if (dice.chance(35))
                lines << QStringLiteral("PNZWISCHENZEIT:%1;%2;%3;%4;%5;").arg(person).arg(event).arg(round).arg(d * 25)
                             .arg(dice.chance(5) ? QString() : seconds(hundredths * d / 5));
        }
        // The throw of 60 to 89 always has two digits, so it can follow "0," without padding.
        if (dice.chance(20))
            lines << QStringLiteral("PNREAKTION:%1;%2;%3;%4;0,%5;").arg(person).arg(event).arg(round).arg(QString::fromLatin1(dice.chance(10) ? "-" : "+")).arg(60 + dice.below(30));
    }
    // One relay to twenty results but at least one, numbered from 501 so that the members, splits
    // and take-overs below can refer to it.
    const int relays = std::max(1, results / 20);
    for (int i = 1; i <= relays; ++i) {
        const int c = i % clubs + 1;
        const bool unnumbered = c % 11 == 0;
        const QString club = unnumbered ? QStringLiteral("Verein ohne Nummer %1").arg(c % 2) : QStringLiteral("SV Stadt-%1 e.V.").arg(c);
        // Gives 7, 17 or 27, the relay events of the head.
        const int event = (dice.below(3) * 10) + 7;
        const int relay = 500 + i;
        // One relay in about fifteen is disqualified. It gets place 0, the reason DS and leg 3 as
        // the one at fault; the others have 0 for the leg.
        const int reason = dice.below(15);
        lines << QStringLiteral("STERGEBNIS:%1;E;%2;%3;%4;%5;%6;%7;%8;%9;%10;%11;;")
                     .arg(event).arg(event * 10 + 1 + dice.below(2)).arg(reason == 0 ? 0 : dice.below(6) + 1)
                     .arg(reason == 0 ? QStringLiteral("DS") : QString()).arg(dice.below(3) + 1).arg(relay)
                     .arg(club).arg(unnumbered ? 0 : 3000 + c).arg(seconds(12000 + dice.below(6000)))
                     .arg(reason == 0 ? 3 : 0).arg(dice.chance(5) ? QStringLiteral("Wechsel") : QString());
        // About one relay in ten lacks its fourth swimmer, which covers incomplete teams.
        const int members = dice.chance(10) ? 3 : 4;
        for (int m = 1; m <= members; ++m) {
            const int person = dice.below(persons) + 1;
            // Three members in ten get a number above the swimmers thrown for individual results.
            // i * 4 + m differs for each relay and leg, so these persons are known from their
            // relay alone.
            const Roster r = rosterEntry(dice, dice.chance(70) ? person : persons + i * 4 + m, plain);
            lines << QStringLiteral("STAFFELPERSON:%1;%2;E;%3;%4;%5;%6;%7;;GER;;;")
                         .arg(relay).arg(event).arg(r.name).arg(r.dsvID).arg(m).arg(r.gender).arg(r.year);
            // The split grows by 30 seconds a leg with less than 5 seconds of scatter, so it rises
            // with the position: leg 1 lies from 30.00 to 34.99, leg 4 from 2:00.00 to 2:04.99.
            if (dice.chance(60))
                lines << QStringLiteral("STZWISCHENZEIT:%1;%2;E;%3;50;%4;").arg(relay).arg(event).arg(m).arg(seconds(3000 * m + dice.below(500)));
            if (dice.chance(30))
                lines << QStringLiteral("STABLOESE:%1;%2;E;%3;%4;0,%5;").arg(relay).arg(event).arg(m).arg(QString::fromLatin1(dice.chance(10) ? "-" : "+")).arg(10 + dice.below(50));
        }
    }
    // Ends with elements outside the usual ones and a result broken over two lines. The second
    // piece begins with a digit, so it starts no record and its time becomes the fourteenth field
    // of the line before it.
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
    // The person's number p is the key by which the result lines refer back; those lines carry no
    // name, so name and club have to be found through the list.
    for (int p = 1; p <= persons; ++p) {
        const Roster r = rosterEntry(dice, p);
        lines << QStringLiteral("PERSON:%1;%2;%3;%4;%5;;GER;;;").arg(r.name).arg(r.dsvID).arg(p).arg(r.gender).arg(r.year);
    }
    for (int i = 0; i < persons * 4; ++i) {
        const int person = dice.below(persons + 3) + 1; // a few results of persons never listed
        // The same step past the relay events as in meetResultsList(), and the same split of the
        // rounds between heat and final.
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
        // The team line gives the number, 901 onwards, that the result and the members repeat.
        // Team numbers cycle through 1 to 3 and so are not unique.
        lines << QStringLiteral("STAFFEL:%1;%2;JG;2008;2012;").arg(t % 3 + 1).arg(900 + t);
        const int event = dice.below(3) * 10 + 7;
        lines << QStringLiteral("STAFFELERGEBNIS:%1;%2;E;%3;%4;%5;;0;;;").arg(900 + t).arg(event).arg(event * 10 + 1)
                     .arg(dice.below(5)).arg(seconds(11000 + dice.below(4000)));
        // Members are thrown independently, so a person may swim more than one leg. These lines
        // spell out name and year, and as the roster is thrown again they may differ from the
        // person's own line.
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
    // The one generated list that is marked version 8; the other two are version 7.
    Dice dice(seed);
    QStringList lines{QStringLiteral("FORMAT:Vereinsmeldeliste;8;")};
    appendMeetHead(lines);
    lines << QStringLiteral("VEREIN:SV Meldung;3867;17;GER;") << QStringLiteral("TRAINER:1;Coach, Carl;M;");
    for (int p = 1; p <= persons; ++p) {
        const Roster r = rosterEntry(dice, p);
        lines << QStringLiteral("PNMELDUNG:%1;%2;%3;%4;%5;;1;GER;;;").arg(r.name).arg(r.dsvID).arg(p).arg(r.gender).arg(r.year);
        // The start value is thrown once, giving 0 to 4 starts. Events go up to 32 although the
        // head defines 30, so some starts name an unknown event, and relay events are not skipped
        // here. A fifth of the starts have no time.
        for (int s = dice.below(5); s > 0; --s)
            lines << QStringLiteral("STARTPN:%1;%2;%3;").arg(p).arg(dice.below(32) + 1).arg(dice.chance(20) ? QString() : seconds(3000 + dice.below(9000)));
    }
    const int teams = std::max(1, persons / 8);
    for (int t = 1; t <= teams; ++t) {
        // %2 stands twice, as the relay's number and in its name: team 1 gives 701 and "Staffel
        // 701", with 160+ for odd teams and 100+ for even ones.
        lines << QStringLiteral("STMELDUNG:%1;%2;AK;%3;;Staffel %2;").arg(t % 3 + 1).arg(700 + t).arg(QString::fromLatin1(t % 2 ? "160+" : "100+"));
        const int event = dice.below(3) * 10 + 7;
        lines << QStringLiteral("STARTST:%1;%2;%3;").arg(700 + t).arg(event).arg(seconds(11000 + dice.below(4000)));
        // The short member form of the entries list: relay, event, person and position. The person
        // is a bare reference to a PNMELDUNG line, unlike the long form of the results lists.
        for (int m = 1; m <= 4; ++m)
            lines << QStringLiteral("STAFFELPERSON:%1;%2;%3;%4;").arg(700 + t).arg(event).arg(dice.below(persons) + 1).arg(m);
    }
    lines << QStringLiteral("DATEIENDE");
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Joins the outputs into one text, so a single digest covers the LENEX text, the notes, the
// variant with technique events and the list in both versions. The headings are hashed too:
// reordering or rewording them changes the digests, and in a kept file they show which part
// differs.
QByteArray conversionOutput(const Document& d)
{
    QByteArray out = lenexData(d, {}, today);
    out += "\n--- notes\n";
    out += lenexConversionNotes(d, true).join(u'\n').toUtf8();
    out += "\n--- with technique events\n";
    out += writeLENEX(d, {}, true, today).toUtf8();
    // The list is written as the type it was read as; the other types are covered by
    // EveryElementWritesTheSameLines.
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
    // toHex() gives lower-case digits, so the expected digests must be written in lower case to
    // match.
    const QByteArray actual = QCryptographicHash::hash(output, QCryptographicHash::Sha256).toHex();
    if (actual == digest)
        return ::testing::AssertionSuccess();
    // The name goes into the file name, so two checks with the same name would overwrite each
    // other's output.
    const QString path = QDir::temp().filePath(QStringLiteral("dsv-golden-") + name + QStringLiteral(".txt"));
    QFile kept(path);
    if (kept.open(QIODevice::WriteOnly))
        kept.write(output);
    return ::testing::AssertionFailure() << name.toStdString() << ": digest " << actual.toStdString() << ", output in "
                                         << path.toStdString();
}

TEST(DsvGolden, GeneratedListsConvertToTheSameBytes)
{
    // Sizes and seeds belong to the pinned text, so changing one needs a new digest just as a
    // change of a generator does.
    const struct {
        const char* name;
        QString text;
        const char* digest;
    } cases[] = {
        {"meet-results", meetResultsList(6000, 1), "e46b7ae74f3551477c1b56d14ff5c3cce269134517a1c1fd891596f406589b47"},
        {"club-results", clubResultsList(400, 2), "0c79a40f4cc3663f74cd0cc9f99103424e0a0a80ef796bfc8b3a629ef66450e6"},
        {"club-entries", clubEntriesList(600, 3), "c18e7fe53c54d508cd91ee0731425c745c12c719683bc05dbc6da1cf9db36dc5"},
    };
    for (const auto& c : cases) {
        const Document d = parseDocument(c.text);
        // Guards the digest against being taken over a nearly empty document, as when a
        // generator's lines are no longer read. Results and starts are added because an entries
        // list has starts where the others have results.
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
        {dresdenResults, "c1fb6d23eb5c736487a69e06b6ef965fe11119d7bca1dad0935c3cc4fbddf7be"},
        {dresdenDefinition, "ddc1965f88afc491b760d1f8445d89f155adab4a8be7dfbea3ad7bc0ae1125bf"},
        {marienberg, "10afdf57708a32d80bfa404746ea44df9fed2b8ce85d621db53c9186cc4e12c9"},
        {clubResults, "697c3ac42f115b63d6913f7d57de479aec0911a06e5f1052fc6ae639f9ea171a"},
        {definition8, "00161b0c653cba310a1147b06e5ae682598c4d508895482bd65c5cdb1b790298"},
        {definition6, "df493cb3d94db2f487bf3e88b8f386ff0e36bd012a9dce24a42fcb5653737d8f"},
    };
    for (const auto& c : cases) {
        // The part after the last slash, so that a fixture in a folder still gives a plain file
        // name for the kept output.
        const QString name = c.fixture.section(u'/', -1);
        EXPECT_TRUE(hasDigest(conversionOutput(readList(c.fixture)), name, c.digest));
    }
}

// Every field of a document, one line a record, so that two reads can be
// compared whole; a time or an amount with all its digits.
class DocumentDump {
public:
    // The quotes tell an empty text from a missing value, which none() writes as a bare dash, and
    // show blanks at either end.
    DocumentDump& operator<<(const QString& text)
    {
        m_line << QStringLiteral("\"") + text + QStringLiteral("\"");
        return *this;
    }
    // A plain int fits this overload, the one for bool and the one for double equally well and
    // would not compile, so such a value needs a cast to qint64 first.
    DocumentDump& operator<<(qint64 n)
    {
        m_line << QString::number(n);
        return *this;
    }
    // A string literal would land here and print "yes", because a pointer turns into bool more
    // readily than into a QString. Texts must be passed as QString; the record's kind goes through
    // line() instead.
    DocumentDump& operator<<(bool yes)
    {
        m_line << QString::fromLatin1(yes ? "yes" : "no");
        return *this;
    }
    DocumentDump& operator<<(double x)
    {
        // Seventeen significant digits tell any two doubles apart, so even a change in the last
        // bit of a parsed time shows up.
        m_line << QString::number(x, 'g', 17);
        return *this;
    }
    // A present value goes through the overload for its plain type, so it prints the same as one
    // that isn't optional.
    DocumentDump& operator<<(const std::optional<double>& x) { return x ? *this << *x : none(); }
    // Keeps three states apart, "yes", "no" and a dash, so a flag left out of a line isn't taken
    // for a no.
    DocumentDump& operator<<(const std::optional<bool>& x) { return x ? *this << *x : none(); }
    DocumentDump& operator<<(const std::optional<QDate>& x)
    {
        return x ? *this << x->toString(Qt::ISODate) : none();
    }
    // The entries become one quoted field, so the length of a list doesn't shift the fields after
    // it.
    DocumentDump& operator<<(const QStringList& list) { return *this << list.join(u'|'); }
    DocumentDump& operator<<(const Address& a)
    {
        return *this << a.name << a.street << a.zip << a.city << a.country << a.phone << a.fax << a.email;
    }
    // Opens a record and first moves the one before it into the text; the fields streamed after
    // the call belong to the new record. It has to come before the first field, as it sets the
    // kind at the front of the line.
    DocumentDump& line(const char* kind)
    {
        if (!m_line.isEmpty())
            m_text += m_line.join(u';') + u'\n';
        m_line = {QString::fromLatin1(kind)};
        return *this;
    }
    // The last record is still pending, so another line is opened to push it out. That "end" line
    // itself stays behind and is not in the result; a second call would add it.
    QByteArray text()
    {
        line("end");
        return m_text.toUtf8();
    }

private:
    // Written without quotes, so it can't be confused with a text that is a dash.
    DocumentDump& none()
    {
        m_line << QStringLiteral("-");
        return *this;
    }
    // The fields of the record being built; m_text holds the finished lines.
    QStringList m_line;
    QString m_text;
};

// Writes the records in the order in which the document holds them, so a changed order shows as
// well as a changed value. A field added here changes the digests of all the reading tests.
QByteArray dumped(const Document& d)
{
    DocumentDump o;
    // The list type goes in as its number, so renumbering the enumerators would change the digests
    // even if reading stays the same.
    o.line("list") << qint64(d.listType) << d.version << d.software << d.softwareVersion << d.softwareContact
                   << d.meetName << d.meetCity << d.poolLength << d.timing;
    o.line("venue") << d.venue << d.announcementURL << d.organizer << d.hostName;
    o.line("host") << d.host;
    o.line("entries") << d.entryAddress << d.deadline << d.deadlineTime;
    o.line("bank") << d.bankName << d.iban << d.bic << d.accountHolder << d.directDebitOnly << d.notes;
    o.line("proof") << d.proofFrom << d.proofTo << d.proofCourse;
    o.line("contact") << d.contact;
    for (const Session& s : d.sessions)
        o.line("session") << s.number << s.date << s.admission << s.officialsMeeting << s.start << s.relative;
    for (const Event& e : d.events)
        o.line("event") << e.number << e.round << e.session << e.swimmers << e.distance << e.stroke << e.exercise
                        << e.gender << e.rankingList << e.qualifyingNumber << e.qualifyingRound;
    for (const Ranking& k : d.rankings)
        o.line("ranking") << k.event << k.round << k.id << k.classType << k.minimum << k.maximum << k.gender << k.name;
    for (const QualifyingTime& q : d.qualifyingTimes)
        o.line("qualifying") << q.event << q.round << q.classType << q.minimum << q.maximum << q.time << q.gender;
    for (const Fee& f : d.fees)
        o.line("fee") << f.type << f.amount << f.event;
    for (const Club& c : d.clubs)
        o.line("club") << c.name << c.number << c.federation << c.nation << c.directDebit;
    // The sessions follow on the official's own line as pairs of number and code, since line() is
    // not called for them. This shows which official a KARIABSCHNITT line was assigned to.
    for (const Official& x : d.officials) {
        o.line("official") << x.number << x.name << x.group << x.gender;
        for (const auto& [session, code] : x.sessions)
            o << session << code;
    }
    for (const PanelMember& p : d.panel)
        o.line("panel") << p.session << p.position << p.name << p.club;
    for (const Coach& c : d.coaches)
        o.line("coach") << c.number << c.name << c.gender;
    for (const Person& p : d.persons)
        o.line("person") << p.id << p.name << p.dsvID << p.gender << p.birthYear << p.ageClass << p.coach << p.nations
                         << p.club << p.clubNumber;
    for (const Start& s : d.starts)
        o.line("start") << s.person << s.event << s.time;
    for (const RelayTeam& t : d.relayTeams)
        o.line("team") << t.teamNumber << t.id << t.classType << t.minimum << t.maximum << t.name << t.club
                       << t.clubNumber;
    for (const RelayStart& s : d.relayStarts)
        o.line("relay start") << s.relay << s.event << s.time;
    for (const RelayMember& m : d.relayMembers)
        o.line("member") << m.relay << m.event << m.round << m.person << m.name << m.dsvID << m.position << m.gender
                         << m.birthYear << m.ageClass << m.nations;
    for (const Result& x : d.results)
        o.line("result") << x.event << x.round << x.ranking << x.place << x.reason << x.person << x.name << x.dsvID
                         << x.gender << x.birthYear << x.ageClass << x.club << x.clubNumber << x.time << x.note
                         << x.lateFee << x.nations;
    for (const RelayResult& x : d.relayResults)
        o.line("relay result") << x.event << x.round << x.ranking << x.place << x.reason << x.teamNumber << x.relay
                               << x.club << x.clubNumber << x.time << x.faultPosition << x.note << x.lateFee;
    // Individual and relay splits have the same type, so the kind at the front of the line is what
    // tells them apart in the dump. The reactions below work the same way.
    const auto splits = [&o](const char* kind, const std::vector<Split>& list) {
        for (const Split& s : list)
            o.line(kind) << s.owner << s.event << s.round << s.position << s.distance << s.time;
    };
    splits("split", d.splits);
    splits("relay split", d.relaySplits);
    const auto reactions = [&o](const char* kind, const std::vector<Reaction>& list) {
        for (const Reaction& r : list)
            o.line(kind) << r.owner << r.event << r.round << r.position << r.early << r.time;
    };
    reactions("reaction", d.reactions);
    reactions("relay reaction", d.relayReactions);
    // Warnings are pinned as well, so rewording one counts as a change of the reader's output.
    for (const QString& w : d.warnings)
        o.line("warning") << w;
    return o.text();
}

// Every element the reader knows, with the odd forms each field may take:
// short lines, lower-case codes, empty defaults, the entries list's short
// layouts and values out of range.
QString everyElementList(const char* listType)
{
    // The type in the FORMAT line is the one thing that differs between calls. The body stays the
    // same, so a difference between two read documents comes from how the type makes the reader
    // take the fields.
    QStringList lines{QStringLiteral("FORMAT:%1;8;").arg(QString::fromLatin1(listType))};
    // Some elements stand in two layouts, such as ABSCHNITT with four or six fields and
    // STAFFELPERSON with a person's number or the full name. Others hold a date that doesn't exist
    // (31.02.2025), a word for a time, or refer to an official, person or relay that no line
    // introduces.
    lines << QStringLiteral("ERZEUGER:Prog;3.2;")
          << QStringLiteral("VERANSTALTUNG:Meet;Ort;;automatisch;")
          << QStringLiteral("VERANSTALTUNGSORT:Bad;Str. 1;12345;Ort;ger;0123;0456;a@b.de;")
          << QStringLiteral("AUSSCHREIBUNGIMNETZ:http://x.de/a;b;")
          << QStringLiteral("VERANSTALTER:Verband;")
          << QStringLiteral("AUSRICHTER:Verein;Name;Weg;1;Stadt;;;;")
          << QStringLiteral("MELDEADRESSE:Meldestelle;W 2;2;S;GER;;;m@x.de;")
          << QStringLiteral("MELDESCHLUSS:31.02.2025;18:00;")
          << QStringLiteral("BANKVERBINDUNG:Bank;DE00 1234;BIC1;Inhaber;")
          << QStringLiteral("LASTSCHRIFT:j;")
          << QStringLiteral("BESONDERES:eins;zwei; drei ;")
          << QStringLiteral("NACHWEIS:01.01.2024;;kurz;")
          << QStringLiteral("ANSPRECHPARTNER:Kontakt;;;;;;;k@x.de;")
          << QStringLiteral("ABSCHNITT:1;01.03.2025;08:00;08:30;09:00;J;")
          << QStringLiteral("ABSCHNITT:2;02.03.2025;10:00;n;")
          << QStringLiteral("ABSCHNITT:x;;")
          << QStringLiteral("WETTKAMPF:1;v;1;;100;f;gl;w;sw;;;")
          << QStringLiteral("WETTKAMPF:2;;1;4;50;L;;X;;3;v;")
          << QStringLiteral("WETTKAMPF:3;E;1;1;200;B;BE;M;5;f;")
          << QStringLiteral("WETTKAMPF:4;E;2;0;25;R;GL;M;")
          << QStringLiteral("WERTUNG:1;v;11;jg;2008;2011;w;Jahrgang;")
          << QStringLiteral("WERTUNG:2;E;21;AK;;;;")
          << QStringLiteral("PFLICHTZEIT:1;V;JG;2008;2011;00:01:10,50;W;")
          << QStringLiteral("PFLICHTZEIT:2;E;AK;;;kaputt;")
          << QStringLiteral("MELDEGELD:einzelmeldegeld;1.234,5;;")
          << QStringLiteral("MELDEGELD:WKMELDEGELD;3,00;2;")
          << QStringLiteral("MELDEGELD:x;;")
          << QStringLiteral("VEREIN:SV Eins;1234;17;;j;")
          << QStringLiteral("VEREIN:SV Zwei;0;;aut;")
          << QStringLiteral("KARIMELDUNG:1;Kari, Karl;wkr;m;")
          << QStringLiteral("KARIABSCHNITT:1;2;ja;")
          << QStringLiteral("KARIABSCHNITT:1;1;n;")
          << QStringLiteral("KARIABSCHNITT:9;1;J;")
          << QStringLiteral("KAMPFGERICHT:1;sch;Name, Vor;SV Eins;")
          << QStringLiteral("TRAINER:3;Coach;w;")
          << QStringLiteral("PNMELDUNG:Muster, Max;123456;1;M;2010;ak 12;3;ger;aut;;")
          << QStringLiteral("PNMELDUNG:Kurz;")
          << QStringLiteral("STARTPN:1;1;00:01:02,03;")
          << QStringLiteral("STARTPN:1;3;;")
          << QStringLiteral("STMELDUNG:0;7;jg;2008;2012;Staffel 1;")
          << QStringLiteral("STMELDUNG:3;8;AK;100+;;")
          << QStringLiteral("STARTST:7;2;00:02:00,00;")
          << QStringLiteral("STAFFELPERSON:7;2;1;1;")
          << QStringLiteral("STAFFELPERSON:7;2;e;Muster, Max;123456;2;M;2010;ak;GER;;;")
          << QStringLiteral("PNERGEBNIS:1;V;11;1;;Muster, Max;123456;1;M;2010;AK 12;SV Eins;1234;00:01:01,00;;n;GER;;;")
          << QStringLiteral("PNERGEBNIS:3;E;;0;ds;Zweite, Zoe;0;2;W;2011;;SV Drei;0;;Bem.;;")
          << QStringLiteral("STERGEBNIS:2;E;21;1;;1;7;SV Eins;1234;00:02:01,00;;;;")
          << QStringLiteral("STERGEBNIS:2;E;21;0;DS;4;8;;0;;2;Wechsel;n;")
          << QStringLiteral("PNZWISCHENZEIT:1;1;V;50;00:00:30,00;")
          << QStringLiteral("PNZWISCHENZEIT:1;1;V;75;;")
          << QStringLiteral("STZWISCHENZEIT:7;2;E;1;50;00:00:29,00;")
          << QStringLiteral("PNREAKTION:1;1;V;-;0,60;")
          << QStringLiteral("PNREAKTION:1;1;V;+;x;")
          << QStringLiteral("STABLOESE:7;2;E;2;+;0,21;")
          << QStringLiteral("PERSON:Person, Paul;654321;5;M;2009;;GER;;;")
          << QStringLiteral("PERSONENERGEBNIS:5;1;V;11;2;00:01:05,00;;Notiz;j;")
          << QStringLiteral("PERSONENERGEBNIS:6;3;E;31;0;;AB;;;")
          << QStringLiteral("STAFFEL:0;9;JG;2008;2012;")
          << QStringLiteral("STAFFEL:2;9;AK;;;")
          << QStringLiteral("STAFFELERGEBNIS:9;2;E;21;3;00:02:10,00;;;;;")
          << QStringLiteral("STAFFELERGEBNIS:10;2;E;21;0;;DS;3;Wechsel;;")
          << QStringLiteral("HANDICAP:1;")
          << QStringLiteral("UNBEKANNT:1;")
          << QStringLiteral("DATEIENDE");
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Reading is pinned whole, field by field: real lists, the generated ones
// and a list of every element in all four list types (which choose layouts).
TEST(DsvGolden, ListsReadToTheSameDocuments)
{
    // Smaller lists than in the conversion test, with the same seeds. They are not the beginnings
    // of the larger ones: the size also sets the number of persons, 333 instead of 1000 for the
    // meet results, and so the range of the throws.
    const struct {
        const char* name;
        QString text;
        const char* digest;
    } generated[] = {
        {"read-meet-results", meetResultsList(2000, 1), "15884e1b76e211cee963c2deb4199a10b4432f1eb64a31e81014b035d2ef8bf6"},
        {"read-club-results", clubResultsList(200, 2), "15fba86f1277deda3bf131be920a63d81ce5f8cc5e152ceda8516512c4546d2b"},
        {"read-club-entries", clubEntriesList(300, 3), "eddb590da727d6df6332020de58ec13165bf73fa0888f3667fda13e770b3597b"},
        {"read-every-definition", everyElementList("Wettkampfdefinitionsliste"), "044d0da8f04ee2884db108c0bd2ba6a7512a952e4c061ed8a4cd887c6ab14164"},
        {"read-every-entries", everyElementList("Vereinsmeldeliste"), "2e6c76810152c961cdc27775b8c1c30e830582c5c39d4ca367e85b620eefd207"},
        {"read-every-club-results", everyElementList("Vereinsergebnisliste"), "60fc76f9059b7760678aa21dbdb216315f75c97613f980b5dd981cefc349345d"},
        {"read-every-meet-results", everyElementList("Wettkampfergebnisliste"), "ad49f41f1d355b83811d76cb907bea363f2c71233dfb62d5f0f73caadee9c119"},
    };
    for (const auto& c : generated)
        EXPECT_TRUE(hasDigest(dumped(parseDocument(c.text)), QString::fromLatin1(c.name), c.digest));
    const struct {
        QString fixture;
        const char* digest;
    } real[] = {
        {twist, "8026c9a778d03a9406af0ea278fc556011178039387d07783b19fbb1593e0423"},
        {dresdenResults, "f0c802b492e701b290aefe24a84cbc8418749af5577fe7e356663e6acb772a41"},
        {dresdenDefinition, "0c111c3fef5efcbb16d7cb590cbf297bbe19fc365f2365c1f8620843e8ab1c83"},
        {marienberg, "a45afb0b8ec12bea37c91e59cf0de26861a3c0953814cc4a09e8a4cbfba5cf1b"},
        {clubResults, "fcc06e60d22385c0b7a4855c397fc289096144eaafdb08c48db96e6302594a03"},
        {definition8, "629931e5f3c70bec3d11a44ff7329dddca4e15fb83c786f3a0d79e3754071fa4"},
        {definition6, "e13ebce9efefc970e3432d52ad7a3f9fda98e522e9240b9caffc495698158e4d"},
    };
    for (const auto& c : real) {
        // The prefix keeps this output apart from that of RealListsConvertToTheSameBytes, which
        // uses the same file names.
        const QString name = QStringLiteral("read-") + c.fixture.section(u'/', -1);
        EXPECT_TRUE(hasDigest(dumped(readList(c.fixture)), name, c.digest));
    }
}

// The list writer over the list of every element, read as each list type
// and written as each, in both versions: every line kind and its layouts.
TEST(DsvGolden, EveryElementWritesTheSameLines)
{
    // The last two digests are equal: read as either kind of results list, the document writes the
    // same lines. The headings below name the type written and not the type read, so they add no
    // difference.
    const struct {
        const char* name;
        const char* listType;
        const char* digest;
    } cases[] = {
        {"write-every-definition", "Wettkampfdefinitionsliste", "af78b2687ed9622a1929295623965f93cb98afb4a5cd8de10f161b1ea0ae781f"},
        {"write-every-entries", "Vereinsmeldeliste", "97a8ed3718942444389984a783fca7d7995b4e92bce01be40b321b767498a601"},
        {"write-every-club-results", "Vereinsergebnisliste", "841e97c2e9399a7aa59a6744b3b2c2843404ea24ea20982f99fafcbbe92f3fd4"},
        {"write-every-meet-results", "Wettkampfergebnisliste", "841e97c2e9399a7aa59a6744b3b2c2843404ea24ea20982f99fafcbbe92f3fd4"},
    };
    for (const auto& c : cases) {
        const Document d = parseDocument(everyElementList(c.listType));
        QByteArray out;
        // Eight or so lines of heading aside, the text is what the writer gives for one document
        // in each type and version, so it also covers writing a type from records that were read
        // under another. The order of allListTypes is part of the digest.
        for (const ListType type : allListTypes) {
            for (const qint64 version : {7, 8}) {
                out += "--- " + rawValue(type).toUtf8() + " v" + QByteArray::number(version) + "\n";
                out += writeList(d, type, version).toUtf8();
            }
        }
        EXPECT_TRUE(hasDigest(out, QString::fromLatin1(c.name), c.digest));
    }
}

// A list with neither re-swims nor made-up DSV IDs is converted in place;
// the text must be the one a converted copy gives, its re-swim ranking
// dropped all the same.
TEST(DsvGolden, PlainListsConvertInPlaceAsACopyWould)
{
    // The last argument asks for a plain list; the three assertions below make sure that it is one
    // before the two ways of converting are compared.
    const Document d = parseDocument(meetResultsList(3000, 5, true));
    ASSERT_TRUE(madeUpDSVIDs(d).isEmpty());
    ASSERT_TRUE(std::none_of(d.events.begin(), d.events.end(), [](const Event& e) { return e.round == u"N"; }));
    // Without this ranking in the input, the check that it is dropped would pass without testing
    // anything.
    ASSERT_TRUE(std::any_of(d.rankings.begin(), d.rankings.end(), [](const Ranking& k) { return k.round == u"N"; }));
    const QByteArray xml = lenexData(d, {}, today);
    // The right-hand side takes the long way: prepareForLENEX() gives a converted document, which
    // is then written without technique events.
    EXPECT_EQ(xml, writeLENEX(prepareForLENEX(d, today), {}, false, today).toUtf8());
    // Equal texts would not show a ranking that both ways had kept, so its name is looked for
    // separately.
    EXPECT_FALSE(xml.contains("Nachschwimmen"));
}

} // namespace
} // namespace golden_test
} // namespace qvl::dsv
