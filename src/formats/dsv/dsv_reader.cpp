#include "formats/dsv/dsv_reader.h"

#include <QHash>
#include <QSet>

#include <map>

namespace qvl::dsv {

namespace {

const QString handicapWarning = QStringLiteral("HANDICAP (Para classes, not imported)");

QStringList nationsFrom(const QStringList& f, qsizetype first)
{
    QStringList nations;
    for (qsizetype i = first; i < first + 3; ++i) {
        const QString code = codeField(f, i);
        if (!code.isEmpty())
            nations.append(code);
    }
    return nations;
}

Address addressFrom(const QStringList& f, qsizetype first)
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

qint64 teamNumberField(const QStringList& f, qsizetype index)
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
qint64 readVersion(const QStringList& f)
{
    if (f.size() < 2)
        return 7;
    const QString written = field(f, 1);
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

class Reader {
public:
    Document doc;

    void read(const Record& r);
    void finish();

private:
    std::map<QString, qint64> skipped;
    std::vector<Person> heldPersons;
    std::vector<std::pair<qint64, Result>> heldResults;
    std::vector<RelayTeam> heldTeams;
    std::vector<RelayResult> heldRelayResults;

    void skip(const QString& text) { ++skipped[text]; }
};

void Reader::read(const Record& r)
{
    const QStringList& f = r.fields;
    const QString& e = r.element;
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
        doc.deadline = parseDate(field(f, 0));
        doc.deadlineTime = field(f, 1);
    } else if (e == u"BANKVERBINDUNG") {
        doc.bankName = field(f, 0);
        doc.iban = field(f, 1);
        doc.bic = field(f, 2);
        doc.accountHolder = field(f, 3);
    } else if (e == u"LASTSCHRIFT") {
        doc.directDebitOnly = parseFlag(field(f, 0));
    } else if (e == u"BESONDERES") {
        QStringList parts;
        for (qsizetype i = 0; i < f.size(); ++i)
            parts.append(field(f, i));
        doc.notes = parts.join(QStringLiteral("; "));
    } else if (e == u"NACHWEIS") {
        doc.proofFrom = parseDate(field(f, 0));
        doc.proofTo = parseDate(field(f, 1));
        doc.proofCourse = codeField(f, 2);
    } else if (e == u"ANSPRECHPARTNER") {
        doc.contact = addressFrom(f, 0);
    } else if (e == u"ABSCHNITT") {
        Session s;
        s.number = intField(0, f);
        s.date = parseDate(field(f, 1));
        if (doc.listType == ListType::meetDefinition || f.size() >= 6) {
            s.admission = field(f, 2);
            s.officialsMeeting = field(f, 3);
            s.start = field(f, 4);
            s.relative = parseFlag(field(f, 5));
        } else {
            s.start = field(f, 2);
            s.relative = parseFlag(field(f, 3));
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
        q.time = parseTime(field(f, 5));
        q.gender = codeField(f, 6);
        doc.qualifyingTimes.push_back(std::move(q));
    } else if (e == u"MELDEGELD") {
        Fee fee;
        fee.type = codeField(f, 0);
        fee.amount = parseAmount(field(f, 1));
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
        s.time = parseTime(field(f, 2));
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
        s.time = parseTime(field(f, 2));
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
        Result x;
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
        x.time = parseTime(field(f, 13));
        x.note = field(f, 14);
        x.lateFee = codeField(f, 15);
        x.nations = nationsFrom(f, 16);
        doc.results.push_back(std::move(x));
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
        x.time = parseTime(field(f, 9));
        x.faultPosition = intField(10, f);
        x.note = field(f, 11);
        x.lateFee = codeField(f, 12);
        doc.relayResults.push_back(std::move(x));
    } else if (e == u"PNZWISCHENZEIT") {
        Split s;
        s.owner = intField(0, f);
        s.event = intField(1, f);
        s.round = codeField(f, 2);
        s.distance = intField(3, f);
        s.time = parseTime(field(f, 4)).value_or(0);
        doc.splits.push_back(std::move(s));
    } else if (e == u"STZWISCHENZEIT") {
        Split s;
        s.owner = intField(0, f);
        s.event = intField(1, f);
        s.round = codeField(f, 2);
        s.position = intField(3, f);
        s.distance = intField(4, f);
        s.time = parseTime(field(f, 5)).value_or(0);
        doc.relaySplits.push_back(std::move(s));
    } else if (e == u"PNREAKTION") {
        Reaction x;
        x.owner = intField(0, f);
        x.event = intField(1, f);
        x.round = codeField(f, 2);
        x.early = parseEarly(field(f, 3));
        x.time = parseTime(field(f, 4)).value_or(0);
        doc.reactions.push_back(std::move(x));
    } else if (e == u"STABLOESE") {
        Reaction x;
        x.owner = intField(0, f);
        x.event = intField(1, f);
        x.round = codeField(f, 2);
        x.position = intField(3, f);
        x.early = parseEarly(field(f, 4));
        x.time = parseTime(field(f, 5)).value_or(0);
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
        x.time = parseTime(field(f, 5));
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
        x.time = parseTime(field(f, 5));
        x.reason = codeField(f, 6);
        x.faultPosition = intField(7, f);
        x.note = field(f, 8);
        x.lateFee = codeField(f, 9);
        heldRelayResults.push_back(std::move(x));
    } else {
        skip(e);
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
        QSet<QString> keys;
        for (const Result& x : doc.results) {
            const QString key = QString::number(x.clubNumber) + u'|' + x.club + u'|' + QString::number(x.person);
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

std::vector<Record> splitRecords(QStringView text)
{
    std::vector<QString> logical;
    QString stripped;
    for (QStringView physical : physicalLines(text)) {
        // Most lines hold no comment: they are used in place.
        QStringView line = physical;
        if (physical.contains(u"(*")) {
            stripped = stripComments(physical);
            line = stripped;
        }
        line = trimmedView(line);
        if (line.isEmpty())
            continue;
        if (!logical.empty() && !isRecordStart(line))
            logical.back() += line;
        else
            logical.push_back(line.toString());
    }
    std::vector<Record> records;
    records.reserve(logical.size());
    for (const QString& line : logical)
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
    const std::vector<Record> records = splitRecords(text);
    const Record* format = nullptr;
    for (const Record& r : records) {
        if (r.element == u"FORMAT") {
            format = &r;
            break;
        }
    }
    if (!format)
        throw ReadError::notDSV();
    Reader reader;
    reader.doc.listType =
        listTypeFromText(field(format->fields, 0)).value_or(ListType::meetResults);
    reader.doc.version = readVersion(format->fields);
    for (const Record& r : records)
        reader.read(r);
    reader.finish();
    return std::move(reader.doc);
}

} // namespace qvl::dsv
