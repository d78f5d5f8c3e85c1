#include "formats/dsv/dsv_reader.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace qvl::dsv {

namespace {

const QString handicapWarning = QStringLiteral("HANDICAP (Para classes, not imported)");

using Fields = std::vector<QStringView>;

QStringView view(const Fields& f, qsizetype index)
{
    return index >= 0 && index < qsizetype(f.size()) ? f[size_t(index)] : QStringView();
}

qint64 intField(qsizetype index, const Fields& f)
{
    return parseInt(view(f, index));
}

// Texts met again and again (codes, clubs, names, classes) share one copy,
// so reading a long list does not allocate for each of its fields.
class TextPool {
public:
    QString text(QStringView v)
    {
        if (v.isEmpty())
            return v.isNull() ? QString() : QString(v.data(), 0);
        const auto found = m_texts.find(v);
        if (found != m_texts.end())
            return *found;
        return *m_texts.insert(v.toString()).first;
    }
    // The text upper-cased.
    QString code(QStringView v)
    {
        for (QChar c : v) {
            if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) {
                const auto found = m_codes.find(v);
                if (found != m_codes.end())
                    return found->second;
                return m_codes.emplace(v.toString(), v.toString().toUpper()).first->second;
            }
        }
        return text(v);
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(QStringView v) const noexcept { return qHash(v); }
    };
    struct Equal {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
    };
    std::unordered_set<QString, Hash, Equal> m_texts;
    std::unordered_map<QString, QString, Hash, Equal> m_codes;
};

qint64 teamNumberField(const Fields& f, qsizetype index)
{
    const qint64 n = intField(index, f);
    return n < 2 ? 1 : n;
}

QString versionDigits(const QString& text)
{
    QString digits;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        char32_t cp = c.unicode();
        qsizetype width = 1;
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(c, text[i + 1]);
            width = 2;
        }
        if (QChar::category(cp) == QChar::Number_DecimalDigit) {
            const int value = QChar::digitValue(cp);
            if (value >= 0)
                digits += QChar(u'0' + value);
        }
        i += width;
    }
    return digits;
}

// The version named by the FORMAT line's second field; throws for any other
// than 6, 7 or 8, also when its digits are too many to read.
qint64 readVersion(const Fields& f)
{
    if (f.size() < 2)
        return 7;
    const QString written = f[1].toString();
    const QString digits = versionDigits(written);
    if (digits.isEmpty())
        return 7;
    qint64 version = 0;
    for (QChar d : digits) {
        version = version * 10 + (d.unicode() - u'0');
        if (version > 8)
            throw ReadError::unsupportedVersion(written);
    }
    if (version < 6)
        throw ReadError::unsupportedVersion(written);
    return version;
}

// A swimmer of a meet results list: club number, club name and number.
struct PersonKey {
    qint64 clubNumber = 0;
    QString club;
    qint64 person = 0;
    bool operator==(const PersonKey&) const = default;
    friend size_t qHash(const PersonKey& k, size_t seed = 0) { return qHashMulti(seed, k.clubNumber, k.club, k.person); }
};

class Reader {
public:
    Document doc;

    void read(QStringView element, const Fields& f);
    void finish();
    // Room for the records of the long kinds, so no list is copied while it grows.
    void reserve(const std::vector<QStringView>& lines);

private:
    TextPool pool;
    QStringList lastNations;
    QStringView lastNationFields[3];

    QString field(const Fields& f, qsizetype index) { return pool.text(view(f, index)); }
    QString codeField(const Fields& f, qsizetype index) { return pool.code(view(f, index)); }
    QStringList nationsFrom(const Fields& f, qsizetype first);
    Address addressFrom(const Fields& f, qsizetype first);

    std::map<QString, qint64> skipped;
    std::vector<Person> heldPersons;
    std::vector<std::pair<qint64, Result>> heldResults;
    std::vector<RelayTeam> heldTeams;
    std::vector<RelayResult> heldRelayResults;

    void skip(const QString& text) { ++skipped[text]; }
};

void Reader::reserve(const std::vector<QStringView>& lines)
{
    size_t results = 0, splits = 0, starts = 0, persons = 0, held = 0, reactions = 0;
    for (QStringView line : lines) {
        // Long lists write their element names in capitals; others are only not counted.
        if (line.startsWith(u"PNERGEBNIS:"))
            ++results;
        else if (line.startsWith(u"PNZWISCHENZEIT:"))
            ++splits;
        else if (line.startsWith(u"STARTPN:"))
            ++starts;
        else if (line.startsWith(u"PNMELDUNG:"))
            ++persons;
        else if (line.startsWith(u"PERSONENERGEBNIS:"))
            ++held;
        else if (line.startsWith(u"PNREAKTION:"))
            ++reactions;
    }
    doc.results.reserve(results + held);
    doc.splits.reserve(splits);
    doc.starts.reserve(starts);
    doc.persons.reserve(persons);
    doc.reactions.reserve(reactions);
    heldResults.reserve(held);
}

QStringList Reader::nationsFrom(const Fields& f, qsizetype first)
{
    // Most lines name the same nations as the line before: share its list.
    bool same = true;
    for (qsizetype i = 0; i < 3; ++i)
        same = same && view(f, first + i) == lastNationFields[i];
    if (same)
        return lastNations;
    QStringList nations;
    for (qsizetype i = 0; i < 3; ++i) {
        const QString code = codeField(f, first + i);
        if (!code.isEmpty())
            nations.append(code);
        lastNationFields[i] = view(f, first + i);
    }
    lastNations = nations;
    return nations;
}

Address Reader::addressFrom(const Fields& f, qsizetype first)
{
    Address a;
    a.name = field(f, first);
    a.street = field(f, first + 1);
    a.zip = field(f, first + 2);
    a.city = field(f, first + 3);
    a.country = field(f, first + 4);
    a.phone = field(f, first + 5);
    a.fax = field(f, first + 6);
    a.email = field(f, first + 7);
    return a;
}

void Reader::read(QStringView e, const Fields& f)
{
    const bool entries = doc.listType == ListType::clubEntries;
    if (e == u"FORMAT" || e == u"DATEIENDE") {
        return;
    } else if (e == u"ERZEUGER") {
        doc.software = field(f, 0);
        doc.softwareVersion = field(f, 1);
        doc.softwareContact = field(f, 2);
    } else if (e == u"VERANSTALTUNG") {
        doc.meetName = field(f, 0);
        doc.meetCity = field(f, 1);
        doc.poolLength = codeField(f, 2);
        if (doc.poolLength.isEmpty())
            doc.poolLength = QStringLiteral("25");
        doc.timing = codeField(f, 3);
    } else if (e == u"VERANSTALTUNGSORT") {
        doc.venue = addressFrom(f, 0);
    } else if (e == u"AUSSCHREIBUNGIMNETZ") {
        doc.announcementURL = field(f, 0);
    } else if (e == u"VERANSTALTER") {
        doc.organizer = field(f, 0);
    } else if (e == u"AUSRICHTER") {
        doc.hostName = field(f, 0);
        doc.host = addressFrom(f, 1);
    } else if (e == u"MELDEADRESSE") {
        doc.entryAddress = addressFrom(f, 0);
    } else if (e == u"MELDESCHLUSS") {
        doc.deadline = parseDate(view(f, 0));
        doc.deadlineTime = field(f, 1);
    } else if (e == u"BANKVERBINDUNG") {
        doc.bankName = field(f, 0);
        doc.iban = field(f, 1);
        doc.bic = field(f, 2);
        doc.accountHolder = field(f, 3);
    } else if (e == u"LASTSCHRIFT") {
        doc.directDebitOnly = parseFlag(view(f, 0));
    } else if (e == u"BESONDERES") {
        QStringList parts;
        for (qsizetype i = 0; i < qsizetype(f.size()); ++i)
            parts.append(field(f, i));
        doc.notes = parts.join(QStringLiteral("; "));
    } else if (e == u"NACHWEIS") {
        doc.proofFrom = parseDate(view(f, 0));
        doc.proofTo = parseDate(view(f, 1));
        doc.proofCourse = codeField(f, 2);
    } else if (e == u"ANSPRECHPARTNER") {
        doc.contact = addressFrom(f, 0);
    } else if (e == u"ABSCHNITT") {
        Session s;
        s.number = intField(0, f);
        s.date = parseDate(view(f, 1));
        if (doc.listType == ListType::meetDefinition || f.size() >= 6) {
            s.admission = field(f, 2);
            s.officialsMeeting = field(f, 3);
            s.start = field(f, 4);
            s.relative = parseFlag(view(f, 5));
        } else {
            s.start = field(f, 2);
            s.relative = parseFlag(view(f, 3));
        }
        doc.sessions.push_back(std::move(s));
    } else if (e == u"WETTKAMPF") {
        Event ev;
        ev.number = intField(0, f);
        ev.round = codeField(f, 1);
        if (ev.round.isEmpty())
            ev.round = QStringLiteral("E");
        ev.session = intField(2, f);
        ev.swimmers = intField(3, f);
        if (ev.swimmers < 2)
            ev.swimmers = 1;
        ev.distance = intField(4, f);
        ev.stroke = codeField(f, 5);
        ev.exercise = codeField(f, 6);
        ev.gender = codeField(f, 7);
        const bool shortLayout = (entries && f.size() <= 10) || f.size() == 10;
        if (shortLayout) {
            ev.rankingList = QStringLiteral("SW");
            ev.qualifyingNumber = intField(8, f);
            ev.qualifyingRound = codeField(f, 9);
        } else {
            ev.rankingList = codeField(f, 8);
            if (ev.rankingList.isEmpty())
                ev.rankingList = QStringLiteral("SW");
            ev.qualifyingNumber = intField(9, f);
            ev.qualifyingRound = codeField(f, 10);
        }
        doc.events.push_back(std::move(ev));
    } else if (e == u"WERTUNG") {
        Ranking k;
        k.event = intField(0, f);
        k.round = codeField(f, 1);
        k.id = intField(2, f);
        k.classType = codeField(f, 3);
        k.minimum = field(f, 4);
        k.maximum = field(f, 5);
        k.gender = codeField(f, 6);
        k.name = field(f, 7);
        doc.rankings.push_back(std::move(k));
    } else if (e == u"PFLICHTZEIT") {
        QualifyingTime q;
        q.event = intField(0, f);
        q.round = codeField(f, 1);
        q.classType = codeField(f, 2);
        q.minimum = field(f, 3);
        q.maximum = field(f, 4);
        q.time = parseTime(view(f, 5));
        q.gender = codeField(f, 6);
        doc.qualifyingTimes.push_back(std::move(q));
    } else if (e == u"MELDEGELD") {
        Fee fee;
        fee.type = codeField(f, 0);
        fee.amount = parseAmount(view(f, 1));
        fee.event = intField(2, f);
        doc.fees.push_back(std::move(fee));
    } else if (e == u"VEREIN") {
        Club c;
        c.name = field(f, 0);
        c.number = intField(1, f);
        c.federation = intField(2, f);
        c.nation = codeField(f, 3);
        if (c.nation.isEmpty())
            c.nation = QStringLiteral("GER");
        c.directDebit = codeField(f, 4);
        doc.clubs.push_back(std::move(c));
    } else if (e == u"KARIMELDUNG") {
        Official o;
        o.number = intField(0, f);
        o.name = field(f, 1);
        o.group = codeField(f, 2);
        o.gender = codeField(f, 3);
        doc.officials.push_back(std::move(o));
    } else if (e == u"KARIABSCHNITT") {
        const qint64 number = intField(0, f);
        for (auto o = doc.officials.rbegin(); o != doc.officials.rend(); ++o) {
            if (o->number == number) {
                o->sessions[intField(1, f)] = codeField(f, 2);
                break;
            }
        }
    } else if (e == u"KAMPFGERICHT") {
        PanelMember p;
        p.session = intField(0, f);
        p.position = codeField(f, 1);
        p.name = field(f, 2);
        p.club = field(f, 3);
        doc.panel.push_back(std::move(p));
    } else if (e == u"TRAINER") {
        Coach c;
        c.number = intField(0, f);
        c.name = field(f, 1);
        c.gender = codeField(f, 2);
        doc.coaches.push_back(std::move(c));
    } else if (e == u"PNMELDUNG") {
        Person p;
        p.name = field(f, 0);
        p.dsvID = intField(1, f);
        p.id = intField(2, f);
        p.gender = codeField(f, 3);
        p.birthYear = intField(4, f);
        p.ageClass = field(f, 5);
        p.coach = intField(6, f);
        p.nations = nationsFrom(f, 7);
        doc.persons.push_back(std::move(p));
    } else if (e == u"HANDICAP") {
        skip(handicapWarning);
    } else if (e == u"STARTPN") {
        Start s;
        s.person = intField(0, f);
        s.event = intField(1, f);
        s.time = parseTime(view(f, 2));
        doc.starts.push_back(std::move(s));
    } else if (e == u"STMELDUNG") {
        RelayTeam t;
        t.teamNumber = teamNumberField(f, 0);
        t.id = intField(1, f);
        t.classType = codeField(f, 2);
        t.minimum = field(f, 3);
        t.maximum = field(f, 4);
        t.name = field(f, 5);
        doc.relayTeams.push_back(std::move(t));
    } else if (e == u"STARTST") {
        RelayStart s;
        s.relay = intField(0, f);
        s.event = intField(1, f);
        s.time = parseTime(view(f, 2));
        doc.relayStarts.push_back(std::move(s));
    } else if (e == u"STAFFELPERSON") {
        RelayMember m;
        m.relay = intField(0, f);
        m.event = intField(1, f);
        if (entries && f.size() <= 8) {
            m.person = intField(2, f);
            m.position = intField(3, f);
        } else {
            m.round = codeField(f, 2);
            m.name = field(f, 3);
            m.dsvID = intField(4, f);
            m.position = intField(5, f);
            m.gender = codeField(f, 6);
            m.birthYear = intField(7, f);
            m.ageClass = field(f, 8);
            m.nations = nationsFrom(f, 9);
        }
        doc.relayMembers.push_back(std::move(m));
    } else if (e == u"PNERGEBNIS") {
        Result& x = doc.results.emplace_back();
        x.event = intField(0, f);
        x.round = codeField(f, 1);
        x.ranking = intField(2, f);
        x.place = intField(3, f);
        x.reason = codeField(f, 4);
        x.name = field(f, 5);
        x.dsvID = intField(6, f);
        x.person = intField(7, f);
        x.gender = codeField(f, 8);
        x.birthYear = intField(9, f);
        x.ageClass = field(f, 10);
        x.club = field(f, 11);
        x.clubNumber = intField(12, f);
        x.time = parseTime(view(f, 13));
        x.note = field(f, 14);
        x.lateFee = codeField(f, 15);
        x.nations = nationsFrom(f, 16);
    } else if (e == u"STERGEBNIS") {
        RelayResult x;
        x.event = intField(0, f);
        x.round = codeField(f, 1);
        x.ranking = intField(2, f);
        x.place = intField(3, f);
        x.reason = codeField(f, 4);
        x.teamNumber = teamNumberField(f, 5);
        x.relay = intField(6, f);
        x.club = field(f, 7);
        x.clubNumber = intField(8, f);
        x.time = parseTime(view(f, 9));
        x.faultPosition = intField(10, f);
        x.note = field(f, 11);
        x.lateFee = codeField(f, 12);
        doc.relayResults.push_back(std::move(x));
    } else if (e == u"PNZWISCHENZEIT") {
        Split& s = doc.splits.emplace_back();
        s.owner = intField(0, f);
        s.event = intField(1, f);
        s.round = codeField(f, 2);
        s.distance = intField(3, f);
        s.time = parseTime(view(f, 4)).value_or(0);
    } else if (e == u"STZWISCHENZEIT") {
        Split s;
        s.owner = intField(0, f);
        s.event = intField(1, f);
        s.round = codeField(f, 2);
        s.position = intField(3, f);
        s.distance = intField(4, f);
        s.time = parseTime(view(f, 5)).value_or(0);
        doc.relaySplits.push_back(std::move(s));
    } else if (e == u"PNREAKTION") {
        Reaction x;
        x.owner = intField(0, f);
        x.event = intField(1, f);
        x.round = codeField(f, 2);
        x.early = parseEarly(view(f, 3));
        x.time = parseTime(view(f, 4)).value_or(0);
        doc.reactions.push_back(std::move(x));
    } else if (e == u"STABLOESE") {
        Reaction x;
        x.owner = intField(0, f);
        x.event = intField(1, f);
        x.round = codeField(f, 2);
        x.position = intField(3, f);
        x.early = parseEarly(view(f, 4));
        x.time = parseTime(view(f, 5)).value_or(0);
        doc.relayReactions.push_back(std::move(x));
    } else if (e == u"PERSON") {
        Person p;
        p.name = field(f, 0);
        p.dsvID = intField(1, f);
        p.id = intField(2, f);
        p.gender = codeField(f, 3);
        p.birthYear = intField(4, f);
        p.ageClass = field(f, 5);
        p.nations = nationsFrom(f, 6);
        heldPersons.push_back(std::move(p));
    } else if (e == u"PERSONENERGEBNIS") {
        Result x;
        x.gender = QStringLiteral("M");
        x.person = intField(0, f);
        x.event = intField(1, f);
        x.round = codeField(f, 2);
        x.ranking = intField(3, f);
        x.place = intField(4, f);
        x.time = parseTime(view(f, 5));
        x.reason = codeField(f, 6);
        x.note = field(f, 7);
        x.lateFee = codeField(f, 8);
        heldResults.emplace_back(x.person, std::move(x));
    } else if (e == u"STAFFEL") {
        RelayTeam t;
        t.teamNumber = teamNumberField(f, 0);
        t.id = intField(1, f);
        t.classType = codeField(f, 2);
        t.minimum = field(f, 3);
        t.maximum = field(f, 4);
        heldTeams.push_back(std::move(t));
    } else if (e == u"STAFFELERGEBNIS") {
        RelayResult x;
        x.relay = intField(0, f);
        x.event = intField(1, f);
        x.round = codeField(f, 2);
        x.ranking = intField(3, f);
        x.place = intField(4, f);
        x.time = parseTime(view(f, 5));
        x.reason = codeField(f, 6);
        x.faultPosition = intField(7, f);
        x.note = field(f, 8);
        x.lateFee = codeField(f, 9);
        heldRelayResults.push_back(std::move(x));
    } else {
        skip(e.toString());
    }
}

void Reader::finish()
{
    const Club* single = doc.clubs.size() == 1 ? &doc.clubs.front() : nullptr;
    const QString singleName = single ? single->name : QString();
    const qint64 singleNumber = single ? single->number : 0;
    if (single && doc.listType == ListType::clubEntries) {
        for (Person& p : doc.persons) {
            p.club = singleName;
            p.clubNumber = singleNumber;
        }
        for (RelayTeam& t : doc.relayTeams) {
            t.club = singleName;
            t.clubNumber = singleNumber;
        }
    }

    if (!heldPersons.empty() || !heldResults.empty() || !heldTeams.empty() || !heldRelayResults.empty()) {
        // First match wins, as a linear search from the front would find.
        QHash<qint64, qsizetype> personAt;
        for (qsizetype i = 0; i < qsizetype(heldPersons.size()); ++i) {
            if (!personAt.contains(heldPersons[size_t(i)].id))
                personAt.insert(heldPersons[size_t(i)].id, i);
        }
        QHash<qint64, qint64> teamNumberOf;
        for (const RelayTeam& t : heldTeams) {
            if (!teamNumberOf.contains(t.id))
                teamNumberOf.insert(t.id, t.teamNumber);
        }
        for (Person& p : heldPersons) {
            p.club = singleName;
            p.clubNumber = singleNumber;
            doc.persons.push_back(std::move(p));
        }
        const qsizetype firstHeld = qsizetype(doc.persons.size()) - qsizetype(heldPersons.size());
        for (auto& [number, x] : heldResults) {
            const auto found = personAt.constFind(number);
            if (found != personAt.constEnd()) {
                const Person& p = doc.persons[size_t(firstHeld + *found)];
                x.name = p.name;
                x.dsvID = p.dsvID;
                x.gender = p.gender;
                x.birthYear = p.birthYear;
                x.ageClass = p.ageClass;
                x.nations = p.nations;
            }
            x.club = singleName;
            x.clubNumber = singleNumber;
            doc.results.push_back(std::move(x));
        }
        for (RelayTeam& t : heldTeams) {
            t.club = singleName;
            t.clubNumber = singleNumber;
            doc.relayTeams.push_back(std::move(t));
        }
        for (RelayResult& x : heldRelayResults) {
            x.teamNumber = teamNumberOf.value(x.relay, 1);
            x.club = singleName;
            x.clubNumber = singleNumber;
            doc.relayResults.push_back(std::move(x));
        }
    }

    if (doc.persons.empty()) {
        QSet<PersonKey> keys;
        for (const Result& x : doc.results) {
            const PersonKey key{x.clubNumber, x.club, x.person};
            if (keys.contains(key))
                continue;
            keys.insert(key);
            Person p;
            p.id = x.person;
            p.name = x.name;
            p.dsvID = x.dsvID;
            p.gender = x.gender;
            p.birthYear = x.birthYear;
            p.ageClass = x.ageClass;
            p.nations = x.nations;
            p.club = x.club;
            p.clubNumber = x.clubNumber;
            doc.persons.push_back(std::move(p));
        }
    }

    // Clubs met in results, indexed so that long lists stay linear; the
    // outcome is that of Document::addClub called for each in turn.
    QSet<qint64> numbers;
    QSet<QString> names;
    for (const Club& c : doc.clubs) {
        numbers.insert(c.number);
        names.insert(c.name.normalized(QString::NormalizationForm_C));
    }
    const auto addClub = [&](const QString& name, qint64 number) {
        if (name.isEmpty() && number < 1)
            return;
        if (number >= 1 && numbers.contains(number))
            return;
        const QString key = name.normalized(QString::NormalizationForm_C);
        if (number == 0 && names.contains(key))
            return;
        Club club;
        club.name = name;
        club.number = number;
        doc.clubs.push_back(std::move(club));
        numbers.insert(number);
        names.insert(key);
    };
    for (const Result& x : doc.results) {
        if (!x.club.isEmpty() || x.clubNumber > 0)
            addClub(x.club, x.clubNumber);
    }
    for (const RelayResult& x : doc.relayResults)
        addClub(x.club, x.clubNumber);

    for (const auto& [text, count] : skipped)
        doc.warnings.append(QString::number(count) + QStringLiteral(" × ") + text + QStringLiteral(" not read"));
}

} // namespace

namespace {

// The logical lines of a list: comments removed, blanks trimmed, empty lines
// dropped and continuation lines glued to the line before. Lines are views
// into the text; only glued lines and lines with comments are copied.
class LogicalLines {
public:
    explicit LogicalLines(QStringView text)
    {
        std::vector<qsizetype> ownedAt;
        QString stripped;
        for (QStringView physical : physicalLines(text)) {
            QStringView line = physical;
            bool copy = false;
            if (physical.contains(u"(*")) {
                stripped = stripComments(physical);
                line = stripped;
                copy = true;
            }
            line = trimmedView(line);
            if (line.isEmpty())
                continue;
            if (!m_lines.empty() && !isRecordStart(line)) {
                if (ownedAt.back() < 0) {
                    ownedAt.back() = qsizetype(m_owned.size());
                    m_owned.push_back(m_lines.back().toString());
                }
                m_owned[size_t(ownedAt.back())] += line;
            } else if (copy) {
                ownedAt.push_back(qsizetype(m_owned.size()));
                m_owned.push_back(line.toString());
                m_lines.push_back(QStringView());
            } else {
                ownedAt.push_back(-1);
                m_lines.push_back(line);
            }
        }
        // The copies are complete now: point at them.
        for (size_t i = 0; i < m_lines.size(); ++i) {
            if (ownedAt[i] >= 0)
                m_lines[i] = m_owned[size_t(ownedAt[i])];
        }
    }

    const std::vector<QStringView>& lines() const { return m_lines; }

private:
    std::vector<QStringView> m_lines;
    std::vector<QString> m_owned;
};

// The element of a record upper-cased, in `storage` only when it must change.
QStringView upperElement(QStringView element, QString& storage)
{
    for (QChar c : element) {
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) {
            storage = element.toString().toUpper();
            return storage;
        }
    }
    return element;
}

} // namespace

std::vector<Record> splitRecords(QStringView text)
{
    const LogicalLines logical(text);
    std::vector<Record> records;
    records.reserve(logical.lines().size());
    for (QStringView line : logical.lines())
        records.push_back(parseRecord(line));
    return records;
}

bool looksLikeDSVText(QStringView text)
{
    for (QStringView physical : physicalLines(text)) {
        const QString line = trimBlanks(stripComments(physical));
        if (line.isEmpty())
            continue;
        return line.toUpper().startsWith(u"FORMAT") && line.contains(u':');
    }
    return false;
}

Document parseDocument(QStringView text)
{
    const LogicalLines logical(text);
    RecordView record;
    QString upper;
    const auto element = [&](QStringView line) {
        splitRecord(line, record);
        return upperElement(record.element, upper);
    };
    const auto format = std::find_if(logical.lines().begin(), logical.lines().end(),
                                     [&](QStringView line) { return element(line) == u"FORMAT"; });
    if (format == logical.lines().end())
        throw ReadError::notDSV();
    Reader reader;
    reader.reserve(logical.lines());
    reader.doc.listType = listTypeFromText(record.fields.empty() ? QString() : record.fields.front().toString())
                              .value_or(ListType::meetResults);
    reader.doc.version = readVersion(record.fields);
    for (QStringView line : logical.lines())
        reader.read(element(line), record.fields);
    reader.finish();
    return std::move(reader.doc);
}

} // namespace qvl::dsv
