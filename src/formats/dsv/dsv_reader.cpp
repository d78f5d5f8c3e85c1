/*
 * Turns the text of a list into a Document in stages. LogicalLines first cleans and joins the
 * physical lines, then parseDocument() looks for the FORMAT line and takes the list type and
 * version from it, because both must be known before other lines are read. Reader::read() then
 * handles one line at a time, sending its fields through the field table for its element into the
 * matching list of the document. Rows that name no club of their own are held back, and
 * Reader::finish() completes them once the whole text has been seen. The lines are mostly views,
 * so the text and the LogicalLines object must outlive the reading.
 */
#include "formats/dsv/dsv_reader.h"

#include "formats/dsv/dsv_fields.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>

namespace qvl::dsv {

namespace {

// Serves as the key under which HANDICAP lines are counted, so three of them end up as one warning
// with the count 3 instead of three separate ones.
const QString handicapWarning = QStringLiteral("HANDICAP (Para classes, not imported)");

using Fields = LineFields;

qint64 intField(qsizetype index, const Fields& f)
{
    return parseInt(FieldReader::at(f, index));
}

// Collects the decimal digits of a text in any script and returns them as ASCII, dropping
// everything else: "Version 7" gives "7", and a text without digits gives an empty string.
QString versionDigits(const QString& text)
{
    QString digits;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        char32_t cp = c.unicode();
        qsizetype width = 1;
        // A digit outside the basic plane takes two UTF-16 units. The pair is decoded together and
        // skipped together, otherwise its halves would be looked at as two characters and the
        // digit lost.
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
    // A missing version field, like one without a digit in it, counts as version 7 and is not
    // refused.
    if (f.size() < 2)
        return 7;
    const QString written = f[1].toString();
    const QString digits = versionDigits(written);
    if (digits.isEmpty())
        return 7;
    qint64 version = 0;
    for (QChar d : digits) {
        version = version * 10 + (d.unicode() - u'0');
        // Checking inside the loop ends a long run of digits before the number can overflow:
        // "99999" throws at its first 9. Leading zeros do no harm, so "07" is still 7.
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
    // Hashes the same three members that operator== compares, as QSet requires; a member added to
    // the key must go into the hash or at least never make equal keys hash differently.
    friend size_t qHash(const PersonKey& k, size_t seed = 0) { return qHashMulti(seed, k.clubNumber, k.club, k.person); }
};

// Collects one document. The caller sets doc.listType first, since read() chooses layouts by it,
// then calls read() for the lines in text order and finish() once at the end; after that doc may
// be moved out.
class Reader {
public:
    Document doc;

    void read(QStringView element, const Fields& f);
    void finish();
    // Room for the records of the long kinds, so no list is copied while it grows.
    void reserve(const std::vector<QStringView>& lines);

private:
    FieldReader in;

    QString field(const Fields& f, qsizetype index) { return in.text(f, index); }
    QString codeField(const Fields& f, qsizetype index) { return in.code(f, index); }
    // Reads an address that starts at field `first`. AUSRICHTER passes 1 because its field 0 is
    // the host's name; the other address lines start at 0.
    Address addressFrom(const Fields& f, qsizetype first)
    {
        Address a;
        readFields(addressFields(), in, f, a, first);
        return a;
    }
    // A record of the line appended to `list`.
    template <typename Record>
    Record& append(std::vector<Record>& list, FieldTable<Record> table, const Fields& f)
    {
        // The returned reference is good only until the list grows again, so callers use it at
        // once to fill in defaults and do not keep it.
        Record& record = list.emplace_back();
        readFields(table, in, f, record);
        return record;
    }

    // Count per text of what was not read. The map is ordered, so the warnings come out sorted by
    // text, not in the order the lines appeared.
    std::map<QString, qint64> skipped;
    // Rows of a club results list. Their club stands in a VEREIN line and a result refers to its
    // swimmer or team by number, so they wait here until finish() can look both up.
    std::vector<Person> heldPersons;
    std::vector<std::pair<qint64, Result>> heldResults;
    std::vector<RelayTeam> heldTeams;
    std::vector<RelayResult> heldRelayResults;

    void skip(const QString& text) { ++skipped[text]; }
};

// Counts lines by their prefix to size the lists beforehand. A line missed here, for example one
// in lower case, is still read by read(); the list then merely grows in the usual way.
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
    // Held results are counted here as well, because finish() moves them from heldResults into
    // doc.results.
    doc.results.reserve(results + held);
    doc.splits.reserve(splits);
    doc.starts.reserve(starts);
    doc.persons.reserve(persons);
    doc.reactions.reserve(reactions);
    heldResults.reserve(held);
}

// Expects the element in upper case. Elements with a single value in the document overwrite what
// an earlier line set, so the last one wins, while the record kinds add a row per line.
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
        doc.deadline = parseDate(FieldReader::at(f, 0));
        doc.deadlineTime = field(f, 1);
    } else if (e == u"BANKVERBINDUNG") {
        doc.bankName = field(f, 0);
        doc.iban = field(f, 1);
        doc.bic = field(f, 2);
        doc.accountHolder = field(f, 3);
    } else if (e == u"LASTSCHRIFT") {
        doc.directDebitOnly = parseFlag(FieldReader::at(f, 0));
    } else if (e == u"BESONDERES") {
        // Notes containing semicolons arrive split into several fields. They are joined again, so
        // the fields "Hall" and "closed" become "Hall; closed".
        QStringList parts;
        for (qsizetype i = 0; i < qsizetype(f.size()); ++i)
            parts.append(field(f, i));
        doc.notes = parts.join(QStringLiteral("; "));
    } else if (e == u"NACHWEIS") {
        doc.proofFrom = parseDate(FieldReader::at(f, 0));
        doc.proofTo = parseDate(FieldReader::at(f, 1));
        doc.proofCourse = codeField(f, 2);
    } else if (e == u"ANSPRECHPARTNER") {
        doc.contact = addressFrom(f, 0);
    } else if (e == u"ABSCHNITT") {
        // Outside a meet definition the number of fields decides the layout: six or more are read
        // with the full table, five or fewer with the short one.
        const bool full = doc.listType == ListType::meetDefinition || f.size() >= 6;
        append(doc.sessions, full ? sessionFields() : shortSessionFields(), f);
    } else if (e == u"WETTKAMPF") {
        // A club entries line with up to ten fields is short, in other lists only one with exactly
        // ten. A results line with nine fields is therefore read with the long table, as one with
        // trailing fields left off.
        const bool shortLayout = (entries && f.size() <= 10) || f.size() == 10;
        Event& ev = append(doc.events, shortLayout ? shortEventFields() : eventFields(), f);
        if (ev.round.isEmpty())
            ev.round = QStringLiteral("E");
        // The short layout gets "SW" whatever was read; in the long layout it only replaces an
        // empty value.
        if (shortLayout || ev.rankingList.isEmpty())
            ev.rankingList = QStringLiteral("SW");
    } else if (e == u"WERTUNG") {
        append(doc.rankings, rankingFields(), f);
    } else if (e == u"PFLICHTZEIT") {
        append(doc.qualifyingTimes, qualifyingFields(), f);
    } else if (e == u"MELDEGELD") {
        append(doc.fees, feeFields(), f);
    } else if (e == u"VEREIN") {
        Club& c = append(doc.clubs, clubFields(), f);
        if (c.nation.isEmpty())
            c.nation = QStringLiteral("GER");
    } else if (e == u"KARIMELDUNG") {
        append(doc.officials, officialFields(), f);
    } else if (e == u"KARIABSCHNITT") {
        const qint64 number = intField(0, f);
        // Searched from the back, so when two officials share a number the session goes to the one
        // listed last. A line whose number matches no official so far is dropped without a
        // warning, which makes the order KARIMELDUNG before KARIABSCHNITT necessary.
        for (auto o = doc.officials.rbegin(); o != doc.officials.rend(); ++o) {
            if (o->number == number) {
                o->sessions[intField(1, f)] = codeField(f, 2);
                break;
            }
        }
    } else if (e == u"KAMPFGERICHT") {
        append(doc.panel, panelFields(), f);
    } else if (e == u"TRAINER") {
        append(doc.coaches, coachFields(), f);
    } else if (e == u"PNMELDUNG") {
        append(doc.persons, entryPersonFields(), f);
    } else if (e == u"HANDICAP") {
        skip(handicapWarning);
    } else if (e == u"STARTPN") {
        append(doc.starts, startFields(), f);
    } else if (e == u"STMELDUNG") {
        append(doc.relayTeams, relayTeamFields(), f);
    } else if (e == u"STARTST") {
        append(doc.relayStarts, relayStartFields(), f);
    } else if (e == u"STAFFELPERSON") {
        // As with events, the short table applies only in a club entries list, here for up to
        // eight fields; a longer line is read with the table the results lists use.
        append(doc.relayMembers, entries && f.size() <= 8 ? entryMemberFields() : memberFields(), f);
    } else if (e == u"PNERGEBNIS") {
        append(doc.results, resultFields(), f);
    } else if (e == u"STERGEBNIS") {
        append(doc.relayResults, relayResultFields(), f);
    } else if (e == u"PNZWISCHENZEIT") {
        append(doc.splits, splitFields(), f);
    } else if (e == u"STZWISCHENZEIT") {
        append(doc.relaySplits, relaySplitFields(), f);
    } else if (e == u"PNREAKTION") {
        append(doc.reactions, reactionFields(), f);
    } else if (e == u"STABLOESE") {
        append(doc.relayReactions, relayReactionFields(), f);
    } else if (e == u"PERSON") {
        append(heldPersons, personFields(), f);
    } else if (e == u"PERSONENERGEBNIS") {
        Result x;
        // Stands in for a gender until finish() copies the swimmer's own, and stays when no PERSON
        // line has the result's number.
        x.gender = QStringLiteral("M");
        readFields(personResultFields(), in, f, x);
        heldResults.emplace_back(x.person, std::move(x));
    } else if (e == u"STAFFEL") {
        // A club results list's team: the entry line without the name.
        append(heldTeams, relayTeamFields().first(5), f);
    } else if (e == u"STAFFELERGEBNIS") {
        append(heldRelayResults, teamResultFields(), f);
    } else {
        skip(e.toString());
    }
}

// Completes the document after the last line. The order matters: held rows get their club and
// swimmer first, then missing persons are derived from the results, then missing clubs are added
// from the results, which by then carry their club.
void Reader::finish()
{
    // A club is assigned only when exactly one was read. With none or several there is no telling
    // which is meant, and held rows get an empty name and the number 0.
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
        // The held persons were appended behind those already there, and heldPersons keeps its
        // size although its elements were moved from. With 3 persons before and 5 held the list
        // has 8, so firstHeld is 3 and held index 2 is found at 5.
        const qsizetype firstHeld = qsizetype(doc.persons.size()) - qsizetype(heldPersons.size());
        for (auto& [number, x] : heldResults) {
            const auto found = personAt.constFind(number);
            // A result without a matching person is kept with what its own line gave, not dropped.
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
            // A result whose team has no STAFFEL line is taken as team number 1.
            x.teamNumber = teamNumberOf.value(x.relay, 1);
            x.club = singleName;
            x.clubNumber = singleNumber;
            doc.relayResults.push_back(std::move(x));
        }
    }

    // With no person lines at all, the swimmers are gathered from the results. The first result of
    // a swimmer supplies the data, and the same number in two clubs makes two persons, since the
    // key includes the club.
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
        // Names are compared in composed form, so an "ü" written as one character and one written
        // as u plus a combining mark count as the same club.
        names.insert(c.name.normalized(QString::NormalizationForm_C));
    }
    // A club with a number is recognised by the number, one with number 0 by its name. If "SV A"
    // is known as number 5, then "SV A" with 5 or with 0 adds nothing, while "SV A" with 7 is
    // added as a further club.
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
    // Keeps a slot in ownedAt for each logical line: -1 while the line is a view into `text`,
    // otherwise the index of its copy in m_owned. `text` must live as long as the lines are used.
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
            // A line that starts no record belongs to the one before and is added without a blank
            // between them, so "X:1;" followed by "2;" becomes "X:1;2;". With no line before it,
            // it stands as a line of its own.
            if (!m_lines.empty() && !isRecordStart(line)) {
                if (ownedAt.back() < 0) {
                    ownedAt.back() = qsizetype(m_owned.size());
                    m_owned.push_back(m_lines.back().toString());
                }
                m_owned[size_t(ownedAt.back())] += line;
            } else if (copy) {
                ownedAt.push_back(qsizetype(m_owned.size()));
                m_owned.push_back(line.toString());
                // A placeholder. A view taken now could dangle when a later continuation makes the
                // copied string reallocate.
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
    // Pure A-Z and digits return the given view without allocating. The first other character,
    // even a non-letter, sends the whole element through toUpper(); the result then points into
    // `storage` and lasts until that is next changed.
    for (QChar c : element) {
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) {
            storage = element.toString().toUpper();
            return storage;
        }
    }
    return element;
}

} // namespace

// Splits without interpreting: no FORMAT line is looked for and no version checked.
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
        // Upper-casing lets "Format:" pass too. Only this first line with content decides, whereas
        // parseDocument() also accepts a FORMAT line further down.
        return line.toUpper().startsWith(u"FORMAT") && line.contains(u':');
    }
    return false;
}

Document parseDocument(QStringView text)
{
    const LogicalLines logical(text);
    RecordView record;
    QString upper;
    // Splits a line into the shared `record` and returns its element. The fields stay in `record`
    // until the next call, and the returned view may point into `upper`, so both must be used
    // before then.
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
    // The search stopped at the FORMAT line, so `record` still holds its fields here. An unknown
    // or missing list type is read as meet results.
    reader.doc.listType = listTypeFromText(record.fields.empty() ? QString() : record.fields.front().toString())
                              .value_or(ListType::meetResults);
    reader.doc.version = readVersion(record.fields);
    for (QStringView line : logical.lines())
        reader.read(element(line), record.fields);
    reader.finish();
    // `doc` is a member and not a local variable, so without the move the whole document would be
    // copied.
    return std::move(reader.doc);
}

} // namespace qvl::dsv
