/*
 * Supplies the behaviour behind the plain records of a DSV document: how they compare, how list
 * types map to their text, how a refusal is worded, and the lookups over sessions, events and
 * clubs. Record equality runs in layers: a macro writes one operator per type, which ties the
 * fields into a tuple, sameFields walks two such tuples in step, and an overload of same compares
 * each pair. Texts end in sameText, so differently composed accents don't make two records differ.
 * The lookups are linear scans that leave the document unchanged; addClub is the one that writes.
 */
#include "formats/dsv/dsv_document.h"

#include <QHash>

#include <tuple>

namespace qvl::dsv {

namespace {

// The version goes between prefix and suffix: "5" gives "The file uses DSV-Standard format 5.
// Formats 6, 7 and 8 can be read."
const QString formatPrefix = QStringLiteral("The file uses DSV-Standard format ");
const QString formatSuffix = QStringLiteral(". Formats 6, 7 and 8 can be read.");
const QString readTitle = QStringLiteral("Couldn't read the DSV file");

// One comparison per field kind, so that every record compares texts the same way.
bool same(const QString& a, const QString& b) { return sameText(a, b); }
// Fields need an overload that fits exactly: an int would convert equally well to qint64, bool or
// double, and the call would be ambiguous.
bool same(qint64 a, qint64 b) { return a == b; }
bool same(bool a, bool b) { return a == b; }
// Exact comparison with no tolerance, so times that differ by rounding alone are different.
bool same(double a, double b) { return a == b; }
bool same(const std::optional<double>& a, const std::optional<double>& b) { return a == b; }
bool same(const std::optional<QDate>& a, const std::optional<QDate>& b) { return a == b; }
// Order counts: the same texts in another order are not equal.
bool same(const QStringList& a, const QStringList& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!sameText(a[i], b[i]))
            return false;
    }
    return true;
}
bool same(const std::map<qint64, QString>& a, const std::map<qint64, QString>& b)
{
    if (a.size() != b.size())
        return false;
    // A map iterates in key order, so equal maps line up pair by pair whatever the order of
    // insertion. The size test above keeps j from running past its end.
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first || !sameText(i->second, j->second))
            return false;
    }
    return true;
}

// The tuples' own == would compare texts without NFC, so each pair goes through same, stopping at
// the first difference. Both tuples share T, so their lengths agree at compile time. New overloads
// of same belong above this template, or calls with built-in types won't find them.
template <typename... T>
bool sameFields(const std::tuple<const T&...>& a, const std::tuple<const T&...>& b)
{
    return std::apply([&](const auto&... x) {
        return std::apply([&](const auto&... y) { return (same(x, y) && ...); }, b);
    }, a);
}

} // namespace

QString rawValue(ListType type)
{
    switch (type) {
    case ListType::meetDefinition: return QStringLiteral("Wettkampfdefinitionsliste");
    case ListType::clubEntries: return QStringLiteral("Vereinsmeldeliste");
    case ListType::clubResults: return QStringLiteral("Vereinsergebnisliste");
    case ListType::meetResults: return QStringLiteral("Wettkampfergebnisliste");
    }
    // Reached just for a value outside the enumerators. The switch has no default, so compilers
    // can warn when a new type lacks its text.
    return {};
}

std::optional<ListType> listTypeFromRawValue(const QString& text)
{
    // Searching through rawValue keeps both directions in agreement without a second table. Text
    // in another case, or empty text, matches nothing.
    for (ListType type : allListTypes) {
        if (rawValue(type) == text)
            return type;
    }
    return std::nullopt;
}

// The description becomes the detail of the base Error, while the version is also kept by itself
// so that callers needn't parse the message.
ReadError::ReadError(Kind kind, QString version, QString description)
    : Error(readTitle, std::move(description)), m_kind(kind), m_version(std::move(version))
{
}

ReadError ReadError::unsupportedVersion(const QString& version)
{
    return ReadError(Kind::unsupportedVersion, version, formatPrefix + version + formatSuffix);
}

ReadError ReadError::notDSV()
{
    return ReadError(Kind::notDSV, QString(),
                     QStringLiteral("The file isn't a DSV-Standard file (it doesn't start with FORMAT:)."));
}

bool sameText(const QString& a, const QString& b)
{
    // The plain comparison comes first because it is cheap and settles most equal texts;
    // normalising builds new strings. Case still counts.
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

// The lambda takes a const record so that std::tie yields the const references sameFields expects.
// A field left out of the list is silently ignored by ==.
#define QVL_DSV_FIELDS(Type, ...)                                     \
    bool operator==(const Type& a, const Type& b)                     \
    {                                                                 \
        auto fields = [](const Type& r) { return std::tie(__VA_ARGS__); }; \
        return sameFields(fields(a), fields(b));                      \
    }

QVL_DSV_FIELDS(Address, r.name, r.street, r.zip, r.city, r.country, r.phone, r.fax, r.email)
QVL_DSV_FIELDS(Session, r.number, r.date, r.admission, r.officialsMeeting, r.start, r.relative)
QVL_DSV_FIELDS(Event, r.number, r.round, r.session, r.swimmers, r.distance, r.stroke, r.exercise, r.gender,
               r.rankingList, r.qualifyingNumber, r.qualifyingRound)
QVL_DSV_FIELDS(Ranking, r.event, r.round, r.id, r.classType, r.minimum, r.maximum, r.gender, r.name)
QVL_DSV_FIELDS(QualifyingTime, r.event, r.round, r.classType, r.minimum, r.maximum, r.time, r.gender)
QVL_DSV_FIELDS(Fee, r.type, r.amount, r.event)
QVL_DSV_FIELDS(Club, r.name, r.number, r.federation, r.nation, r.directDebit)
QVL_DSV_FIELDS(Official, r.number, r.name, r.group, r.gender, r.sessions)
QVL_DSV_FIELDS(PanelMember, r.session, r.position, r.name, r.club)
QVL_DSV_FIELDS(Coach, r.number, r.name, r.gender)
QVL_DSV_FIELDS(Person, r.id, r.name, r.dsvID, r.gender, r.birthYear, r.ageClass, r.coach, r.nations, r.club,
               r.clubNumber)
QVL_DSV_FIELDS(Start, r.person, r.event, r.time)
QVL_DSV_FIELDS(RelayTeam, r.teamNumber, r.id, r.classType, r.minimum, r.maximum, r.name, r.club, r.clubNumber)
QVL_DSV_FIELDS(RelayStart, r.relay, r.event, r.time)
QVL_DSV_FIELDS(RelayMember, r.relay, r.event, r.round, r.person, r.name, r.dsvID, r.position, r.gender,
               r.birthYear, r.ageClass, r.nations)
QVL_DSV_FIELDS(Result, r.event, r.round, r.ranking, r.place, r.reason, r.person, r.name, r.dsvID, r.gender,
               r.birthYear, r.ageClass, r.club, r.clubNumber, r.time, r.note, r.lateFee, r.nations)
QVL_DSV_FIELDS(RelayResult, r.event, r.round, r.ranking, r.place, r.reason, r.teamNumber, r.relay, r.club,
               r.clubNumber, r.time, r.faultPosition, r.note, r.lateFee)
QVL_DSV_FIELDS(Split, r.owner, r.event, r.round, r.position, r.distance, r.time)
QVL_DSV_FIELDS(Reaction, r.owner, r.event, r.round, r.position, r.early, r.time)

#undef QVL_DSV_FIELDS

std::optional<QDate> Document::firstSessionDate() const
{
    std::optional<QDate> first;
    for (const Session& s : sessions) {
        // Sessions needn't be in date order, so the whole list is scanned; those without a date
        // are passed over, and no dates at all gives an empty result.
        if (s.date && (!first || *s.date < *first))
            first = s.date;
    }
    return first;
}

std::optional<QDate> Document::lastSessionDate() const
{
    std::optional<QDate> last;
    for (const Session& s : sessions) {
        if (s.date && (!last || *s.date > *last))
            last = s.date;
    }
    return last;
}

std::optional<Event> Document::event(qint64 number, const QString& round) const
{
    for (const Event& e : events) {
        // The round is compared with plain ==, without the normalising of sameText.
        if (e.number == number && e.round == round)
            return e;
    }
    return std::nullopt;
}

void Document::addClub(const QString& name, qint64 number)
{
    if (name.isEmpty() && number < 1)
        return;
    for (const Club& c : clubs) {
        // A numbered club is matched by number alone, so the stored name stays even if another is
        // passed. Without a number, the name may match a club that has one: with "SC Nord" stored
        // as 815, adding "SC Nord" with 0 does nothing, but adding it with 4711 makes a second
        // entry.
        if ((number >= 1 && c.number == number) || (number == 0 && sameText(c.name, name)))
            return;
    }
    Club club;
    club.name = name;
    club.number = number;
    clubs.push_back(std::move(club));
}

} // namespace qvl::dsv
