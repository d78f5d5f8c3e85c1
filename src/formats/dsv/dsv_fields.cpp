/*
 * Describes the lines of a DSV list as tables, in which each field pairs a function that reads it
 * from a split line with one that writes it back as text. Small templates such as `text`, `code`
 * and `number` build these pairs from a pointer to the record's member, and the tables below are
 * put together from them. The tables are private to this code, and the accessors at the end hand
 * them out. `FieldReader` does the shared work of reading: access that tolerates short lines, and
 * pools that let repeated texts share one string.
 */
#include "formats/dsv/dsv_fields.h"

#include "formats/dsv/dsv_format.h"
#include "formats/dsv/dsv_writer.h"

#include <type_traits>
#include <utility>

namespace qvl::dsv {

namespace dsv_fields {
namespace {

// Takes the record type out of a pointer to member, so that a table entry need only name
// `&Club::name` and not `Club` as well. The general template has no body: anything but a pointer
// to member fails to compile.
template <typename T>
struct MemberOf;
template <typename R, typename V>
struct MemberOf<V R::*> {
    using Record = R;
};
// For `&Club::name` this is `Club`, the record type that the field's two functions work on.
template <auto member>
using RecordOf = typename MemberOf<decltype(member)>::Record;

// How each kind of field is read and written. A kind's read and write are a
// pair: the text written is the text that reads back as the same value.

// A field of one text read by `parse` and written by `format`.
template <auto member, auto parse, auto format>
constexpr Field<RecordOf<member>> plain(qsizetype position, std::string_view name)
{
    using R = RecordOf<member>;
    // Neither lambda captures anything, since `member`, `parse` and `format` are template
    // arguments. `parse` also has to cope with a null view, which is what `at` gives when the line
    // is too short.
    return {position, name,
            [](FieldReader&, const LineFields& f, qsizetype at, R& r) { r.*member = parse(FieldReader::at(f, at)); },
            [](const R& r, QStringList& out) { out.append(format(r.*member)); }};
}

// Writes 0 and negative numbers as they are, unlike the two variants below.
QString numberText(qint64 n) { return QString::number(n); }
// Only a value of 1 or more is written; empty otherwise.
QString positiveText(qint64 n) { return n >= 1 ? QString::number(n) : QString(); }
// A count or a team number: below 2 reads as 1.
qint64 parseOneOrMore(QStringView text)
{
    // An empty field gives 0 here and so becomes 1, the value for which `swimmersText` writes an
    // empty field; "4" stays 4.
    const qint64 n = parseInt(text);
    return n < 2 ? 1 : n;
}
// A count of swimmers below 2 is written empty.
QString swimmersText(qint64 n) { return n >= 2 ? QString::number(n) : QString(); }
// For members of plain `double`, which cannot hold "no time" apart from 0.
double parseTimeOrZero(QStringView text) { return parseTime(text).value_or(0); }
// Writes J or N, so a false flag is not left empty.
QString flagText(bool yes) { return yes ? QStringLiteral("J") : QStringLiteral("N"); }
// "-" for a start before the signal, "+" otherwise.
QString signText(bool early) { return early ? QStringLiteral("-") : QStringLiteral("+"); }

// A text as it stands, shared with the same texts of the list.
template <auto member>
constexpr Field<RecordOf<member>> text(qsizetype position, std::string_view name)
{
    using R = RecordOf<member>;
    // The reader is needed here, unlike in `plain`, because its pool supplies the shared string.
    return {position, name, [](FieldReader& in, const LineFields& f, qsizetype at, R& r) { r.*member = in.text(f, at); },
            [](const R& r, QStringList& out) { out.append(r.*member); }};
}

// A code, read upper-cased.
template <auto member>
constexpr Field<RecordOf<member>> code(qsizetype position, std::string_view name)
{
    using R = RecordOf<member>;
    // Only reading changes the case. Writing puts out the member as it stands, so code that fills
    // a record itself must supply upper case.
    return {position, name, [](FieldReader& in, const LineFields& f, qsizetype at, R& r) { r.*member = in.code(f, at); },
            [](const R& r, QStringList& out) { out.append(r.*member); }};
}

// A whole number; 0 for an unreadable text.
template <auto member>
constexpr auto number(qsizetype position, std::string_view name)
{
    // 0 is written as "0". Where 0 means "none" and should leave the field empty, `positive` is
    // the one to use.
    return plain<member, parseInt, numberText>(position, name);
}

// A whole number that may be missing: an empty field reads as 0, and 0 is written as an empty
// field again.
template <auto member>
constexpr auto positive(qsizetype position, std::string_view name)
{
    return plain<member, parseInt, positiveText>(position, name);
}

// An individual event has 1 swimmer, which is written empty and read back as 1; a relay of 4 is
// written as "4".
template <auto member>
constexpr auto swimmers(qsizetype position, std::string_view name)
{
    return plain<member, parseOneOrMore, swimmersText>(position, name);
}

// A relay team's number: below 2 reads as 1; written as it is.
template <auto member>
constexpr auto teamNumber(qsizetype position, std::string_view name)
{
    return plain<member, parseOneOrMore, numberText>(position, name);
}

// "hh:mm:ss,hh"; a member that is no optional holds 0 for no time.
template <auto member>
constexpr auto time(qsizetype position, std::string_view name)
{
    using Value = std::remove_cvref_t<decltype(std::declval<RecordOf<member>&>().*member)>;
    // The member's type picks the reader at compile time: a `double` gets 0 for a missing time,
    // any other type takes the result of `parseTime` itself. Both share `timeText` for writing.
    if constexpr (std::is_same_v<Value, double>)
        return plain<member, parseTimeOrZero, timeText>(position, name);
    else
        return plain<member, parseTime, timeText>(position, name);
}

// A day, read by `parseDate` and written by `dateText`.
template <auto member>
constexpr auto date(qsizetype position, std::string_view name)
{
    return plain<member, parseDate, dateText>(position, name);
}

// A yes or no held in the member; `flagText` writes it as J or N.
template <auto member>
constexpr auto flag(qsizetype position, std::string_view name)
{
    return plain<member, parseFlag, flagText>(position, name);
}

// Money with a decimal comma.
template <auto member>
constexpr auto amount(qsizetype position, std::string_view name)
{
    return plain<member, parseAmount, amountText>(position, name);
}

// The sign of a reaction time, held as a flag apart from the time itself.
template <auto member>
constexpr auto early(qsizetype position, std::string_view name)
{
    return plain<member, parseEarly, signText>(position, name);
}

// Three fields of nation codes; written with empty fields for the missing.
template <auto member>
constexpr Field<RecordOf<member>> nations(qsizetype position, std::string_view name)
{
    using R = RecordOf<member>;
    // Covers the positions `position` to `position + 2`, so a field placed after it would have to
    // start three further on. In the tables below it stands last.
    return {position, name,
            [](FieldReader& in, const LineFields& f, qsizetype at, R& r) { r.*member = in.nations(f, at); },
            [](const R& r, QStringList& out) {
                // Appends exactly three texts, whatever the list's length: one nation gives that
                // code and two empty fields, and a fourth nation would not be written.
                const QStringList& list = r.*member;
                for (qsizetype i = 0; i < 3; ++i)
                    out.append(i < list.size() ? list[i] : QString());
            }};
}

// In this and the following tables the number is the zero-based place the field is read from.
// Writing only appends and never looks at that number, so the entries must stand in the same
// order. A field put in the middle means renumbering those after it.
const Field<Address> address[] = {
    text<&Address::name>(0, "name"),   text<&Address::street>(1, "street"), text<&Address::zip>(2, "postal code"),
    text<&Address::city>(3, "city"),   text<&Address::country>(4, "country"), text<&Address::phone>(5, "phone"),
    text<&Address::fax>(6, "fax"),     text<&Address::email>(7, "email"),
};

const Field<Session> session[] = {
    number<&Session::number>(0, "session number"),   date<&Session::date>(1, "day"),
    text<&Session::admission>(2, "admission"),       text<&Session::officialsMeeting>(3, "officials' meeting"),
    text<&Session::start>(4, "start"),               flag<&Session::relative>(5, "start relative"),
};

// Without admission and officials' meeting the start moves from position 4 to 2 and the relative
// flag from 5 to 3. Reading by this table leaves the two absent members untouched.
const Field<Session> shortSession[] = {
    number<&Session::number>(0, "session number"),
    date<&Session::date>(1, "day"),
    text<&Session::start>(2, "start"),
    flag<&Session::relative>(3, "start relative"),
};

// The fields both event layouts share.
#define QVL_DSV_EVENT_HEAD                                                                                             \
    number<&Event::number>(0, "event number"), code<&Event::round>(1, "round"),                                       \
        number<&Event::session>(2, "session number"), swimmers<&Event::swimmers>(3, "relay swimmers"),                 \
        number<&Event::distance>(4, "distance"), code<&Event::stroke>(5, "stroke"),                                    \
        code<&Event::exercise>(6, "exercise"), code<&Event::gender>(7, "gender")

// The shared head fills positions 0 to 7, so the layout's own fields begin at 8.
const Field<Event> event[] = {
    QVL_DSV_EVENT_HEAD,
    code<&Event::rankingList>(8, "ranking list"),
    positive<&Event::qualifyingNumber>(9, "qualifying event"),
    code<&Event::qualifyingRound>(10, "qualifying round"),
};

// Has no ranking list, so the qualifying event stands at 8 here and at 9 in the longer layout. The
// two tables are not interchangeable for reading.
const Field<Event> shortEvent[] = {
    QVL_DSV_EVENT_HEAD,
    positive<&Event::qualifyingNumber>(8, "qualifying event"),
    code<&Event::qualifyingRound>(9, "qualifying round"),
};

#undef QVL_DSV_EVENT_HEAD

// `minimum` and `maximum` are kept as text, not as numbers, and so are written back exactly as
// they were read.
const Field<Ranking> ranking[] = {
    number<&Ranking::event>(0, "event number"), code<&Ranking::round>(1, "round"),
    number<&Ranking::id>(2, "ranking number"),  code<&Ranking::classType>(3, "class type"),
    text<&Ranking::minimum>(4, "minimum"),      text<&Ranking::maximum>(5, "maximum"),
    code<&Ranking::gender>(6, "gender"),        text<&Ranking::name>(7, "name"),
};

const Field<QualifyingTime> qualifying[] = {
    number<&QualifyingTime::event>(0, "event number"), code<&QualifyingTime::round>(1, "round"),
    code<&QualifyingTime::classType>(2, "class type"), text<&QualifyingTime::minimum>(3, "minimum"),
    text<&QualifyingTime::maximum>(4, "maximum"),      time<&QualifyingTime::time>(5, "time"),
    code<&QualifyingTime::gender>(6, "gender"),
};

// The event number is `positive`: a fee that belongs to no event holds 0 and is written with an
// empty field.
const Field<Fee> fee[] = {
    code<&Fee::type>(0, "fee type"),
    amount<&Fee::amount>(1, "amount"),
    positive<&Fee::event>(2, "event number"),
};

// Direct debit is held as a code, not as a flag, so the text read is kept apart from its case. On
// writing, J in either case gives J, and anything else, an empty text included, gives N.
const Field<Club> club[] = {
    text<&Club::name>(0, "name"),
    number<&Club::number>(1, "club number"),
    number<&Club::federation>(2, "federation"),
    code<&Club::nation>(3, "nation"),
    // Read as written; written as the flag it names.
    {4, "direct debit", [](FieldReader& in, const LineFields& f, qsizetype at, Club& c) { c.directDebit = in.code(f, at); },
     [](const Club& c, QStringList& out) {
         out.append(c.directDebit.toUpper() == u"J" ? QStringLiteral("J") : QStringLiteral("N"));
     }},
};

const Field<Official> official[] = {
    number<&Official::number>(0, "official number"),
    text<&Official::name>(1, "name"),
    code<&Official::group>(2, "group"),
    code<&Official::gender>(3, "gender"),
};

const Field<PanelMember> panel[] = {
    number<&PanelMember::session>(0, "session number"),
    code<&PanelMember::position>(1, "position"),
    text<&PanelMember::name>(2, "name"),
    text<&PanelMember::club>(3, "club"),
};

const Field<Coach> coach[] = {
    number<&Coach::number>(0, "coach number"),
    text<&Coach::name>(1, "name"),
    code<&Coach::gender>(2, "gender"),
};

// The form of a person in which a coach can be named. Coach 0, which the entries export sets when
// there are no coaches, is written empty. The nations start at 7 and run to 9.
const Field<Person> entryPerson[] = {
    text<&Person::name>(0, "name"),          number<&Person::dsvID>(1, "DSV ID"),
    number<&Person::id>(2, "person number"), code<&Person::gender>(3, "gender"),
    number<&Person::birthYear>(4, "birth year"), text<&Person::ageClass>(5, "age class"),
    positive<&Person::coach>(6, "coach number"), nations<&Person::nations>(7, "nations"),
};

// Names the swimmer by person number only, so the number must match the `id` written in a person
// line.
const Field<Start> start[] = {
    number<&Start::person>(0, "person number"),
    number<&Start::event>(1, "event number"),
    time<&Start::time>(2, "entry time"),
};

// `id` is the number that relay starts and relay members refer to; `teamNumber` only tells the
// club's teams apart and is never below 1 after reading.
const Field<RelayTeam> relayTeam[] = {
    teamNumber<&RelayTeam::teamNumber>(0, "team number"), number<&RelayTeam::id>(1, "relay number"),
    code<&RelayTeam::classType>(2, "class type"),         text<&RelayTeam::minimum>(3, "minimum"),
    text<&RelayTeam::maximum>(4, "maximum"),              text<&RelayTeam::name>(5, "name"),
};

const Field<RelayStart> relayStart[] = {
    number<&RelayStart::relay>(0, "relay number"),
    number<&RelayStart::event>(1, "event number"),
    time<&RelayStart::time>(2, "entry time"),
};

// Refers to the swimmer by person number, whereas the longer layout below carries name, DSV ID and
// birth year itself and has no person number.
const Field<RelayMember> entryMember[] = {
    number<&RelayMember::relay>(0, "relay number"),
    number<&RelayMember::event>(1, "event number"),
    number<&RelayMember::person>(2, "person number"),
    number<&RelayMember::position>(3, "leg"),
};

const Field<RelayMember> member[] = {
    number<&RelayMember::relay>(0, "relay number"),   number<&RelayMember::event>(1, "event number"),
    code<&RelayMember::round>(2, "round"),            text<&RelayMember::name>(3, "name"),
    number<&RelayMember::dsvID>(4, "DSV ID"),         number<&RelayMember::position>(5, "leg"),
    code<&RelayMember::gender>(6, "gender"),          number<&RelayMember::birthYear>(7, "birth year"),
    text<&RelayMember::ageClass>(8, "age class"),     nations<&RelayMember::nations>(9, "nations"),
};

// Carries the swimmer's and the club's details in the line itself; `personResult` further down
// holds the same kind of record but points to the person by number.
const Field<Result> result[] = {
    number<&Result::event>(0, "event number"),   code<&Result::round>(1, "round"),
    number<&Result::ranking>(2, "ranking number"), number<&Result::place>(3, "place"),
    code<&Result::reason>(4, "reason"),           text<&Result::name>(5, "name"),
    number<&Result::dsvID>(6, "DSV ID"),          number<&Result::person>(7, "person number"),
    code<&Result::gender>(8, "gender"),           number<&Result::birthYear>(9, "birth year"),
    text<&Result::ageClass>(10, "age class"),     text<&Result::club>(11, "club"),
    number<&Result::clubNumber>(12, "club number"), time<&Result::time>(13, "time"),
    text<&Result::note>(14, "note"),              code<&Result::lateFee>(15, "late entry fee"),
    nations<&Result::nations>(16, "nations"),
};

// The leg that broke a rule; "0" for a relay out without one named.
void writeFaultLeg(const RelayResult& r, QStringList& out)
{
    // With the reason DS and no leg known the field is "0", with any other reason it is empty. A
    // fault at leg 3 is written as "3" whatever the reason.
    if (r.faultPosition >= 1)
        out.append(QString::number(r.faultPosition));
    else
        out.append(r.reason == u"DS" ? QStringLiteral("0") : QString());
}

// "0" and an empty field both read as 0. The difference is not lost, because `writeFaultLeg`
// derives it again from the reason.
void readFaultLeg(FieldReader&, const LineFields& f, qsizetype at, RelayResult& r)
{
    r.faultPosition = parseInt(FieldReader::at(f, at));
}

// The fault leg is given as a pair of functions instead of a template, since writing it needs the
// reason as well as its own member.
const Field<RelayResult> relayResult[] = {
    number<&RelayResult::event>(0, "event number"),
    code<&RelayResult::round>(1, "round"),
    number<&RelayResult::ranking>(2, "ranking number"),
    number<&RelayResult::place>(3, "place"),
    code<&RelayResult::reason>(4, "reason"),
    teamNumber<&RelayResult::teamNumber>(5, "team number"),
    number<&RelayResult::relay>(6, "relay number"),
    text<&RelayResult::club>(7, "club"),
    number<&RelayResult::clubNumber>(8, "club number"),
    time<&RelayResult::time>(9, "time"),
    {10, "fault leg", readFaultLeg, writeFaultLeg},
    text<&RelayResult::note>(11, "note"),
    code<&RelayResult::lateFee>(12, "late entry fee"),
};

// `owner` holds a person number here and a relay number in the relay layout. The record does not
// say which, so the table used has to fit the line.
const Field<Split> split[] = {
    number<&Split::owner>(0, "person number"), number<&Split::event>(1, "event number"),
    code<&Split::round>(2, "round"),           number<&Split::distance>(3, "distance"),
    time<&Split::time>(4, "time"),
};

// Adds the leg at position 3, which moves distance and time one further on than for a single
// swimmer.
const Field<Split> relaySplit[] = {
    number<&Split::owner>(0, "relay number"), number<&Split::event>(1, "event number"),
    code<&Split::round>(2, "round"),          number<&Split::position>(3, "leg"),
    number<&Split::distance>(4, "distance"),  time<&Split::time>(5, "time"),
};

// Sign and time are two fields: a start 0.05 seconds before the signal is written as "-" followed
// by the time.
const Field<Reaction> reaction[] = {
    number<&Reaction::owner>(0, "person number"), number<&Reaction::event>(1, "event number"),
    code<&Reaction::round>(2, "round"),           early<&Reaction::early>(3, "sign"),
    time<&Reaction::time>(4, "time"),
};

const Field<Reaction> relayReaction[] = {
    number<&Reaction::owner>(0, "relay number"), number<&Reaction::event>(1, "event number"),
    code<&Reaction::round>(2, "round"),          number<&Reaction::position>(3, "leg"),
    early<&Reaction::early>(4, "sign"),          time<&Reaction::time>(5, "time"),
};

// Like the entries' person but without the coach, so the nations begin at 6 instead of 7.
const Field<Person> person[] = {
    text<&Person::name>(0, "name"),             number<&Person::dsvID>(1, "DSV ID"),
    number<&Person::id>(2, "person number"),    code<&Person::gender>(3, "gender"),
    number<&Person::birthYear>(4, "birth year"), text<&Person::ageClass>(5, "age class"),
    nations<&Person::nations>(6, "nations"),
};

// The order differs from `result`: the person number leads, and the time comes before the reason.
const Field<Result> personResult[] = {
    number<&Result::person>(0, "person number"), number<&Result::event>(1, "event number"),
    code<&Result::round>(2, "round"),            number<&Result::ranking>(3, "ranking number"),
    number<&Result::place>(4, "place"),          time<&Result::time>(5, "time"),
    code<&Result::reason>(6, "reason"),          text<&Result::note>(7, "note"),
    code<&Result::lateFee>(8, "late entry fee"),
};

// The fault leg stands at 7 here and at 10 in `relayResult`, with the same two functions, so both
// layouts treat the DS case alike.
const Field<RelayResult> teamResult[] = {
    number<&RelayResult::relay>(0, "relay number"),
    number<&RelayResult::event>(1, "event number"),
    code<&RelayResult::round>(2, "round"),
    number<&RelayResult::ranking>(3, "ranking number"),
    number<&RelayResult::place>(4, "place"),
    time<&RelayResult::time>(5, "time"),
    code<&RelayResult::reason>(6, "reason"),
    {7, "fault leg", readFaultLeg, writeFaultLeg},
    text<&RelayResult::note>(8, "note"),
    code<&RelayResult::lateFee>(9, "late entry fee"),
};

} // namespace
} // namespace dsv_fields

// A position outside the line gives a null view instead of an error, so a line cut short reads as
// if its last fields were missing. The test for a negative position must come before the cast to
// `size_t`, which would turn it into a huge index.
QStringView FieldReader::at(const LineFields& fields, qsizetype position)
{
    return position >= 0 && position < qsizetype(fields.size()) ? fields[size_t(position)] : QStringView();
}

QString FieldReader::pooled(QStringView v)
{
    // Empty texts bypass the pool and keep the difference between a missing field, which gives a
    // null string, and one that is present but empty, which gives an empty string that is not
    // null.
    if (v.isEmpty())
        return v.isNull() ? QString() : QString(v.data(), 0);
    // The lookup takes the view itself, so a new string is built only for a text not met before.
    // Later copies share its data through Qt's implicit sharing.
    const auto found = m_texts.find(v);
    if (found != m_texts.end())
        return *found;
    return *m_texts.insert(v.toString()).first;
}

// Codes made of A to Z and 0 to 9 alone need no conversion and go through the common text pool.
// The first other character sends the whole code to `m_codes`.
QString FieldReader::pooledCode(QStringView v)
{
    for (QChar c : v) {
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) {
            const auto found = m_codes.find(v);
            if (found != m_codes.end())
                return found->second;
            // Keyed by the text as read, with the upper-cased form as the value: "ger" is
            // converted once and then found as "GER". A sign such as "-" also lands here and
            // simply stays as it is.
            return m_codes.emplace(v.toString(), v.toString().toUpper()).first->second;
        }
    }
    return pooled(v);
}

QString FieldReader::text(const LineFields& fields, qsizetype position)
{
    return pooled(at(fields, position));
}

QString FieldReader::code(const LineFields& fields, qsizetype position)
{
    return pooledCode(at(fields, position));
}

// Reads three fields from `first` on into one list. Neighbouring lines often repeat the same
// nations, so the last three fields and their list are remembered and handed out again when all
// three match.
QStringList FieldReader::nations(const LineFields& fields, qsizetype first)
{
    bool same = true;
    for (qsizetype i = 0; i < 3; ++i)
        same = same && at(fields, first + i) == m_lastNationFields[i];
    if (same)
        return m_lastNations;
    QStringList list;
    for (qsizetype i = 0; i < 3; ++i) {
        const QString nation = code(fields, first + i);
        // Empty fields are dropped, not kept as gaps: GER, empty, AUT gives a list of two, which
        // is written back as GER, AUT, empty.
        if (!nation.isEmpty())
            list.append(nation);
        // Updated for an empty field too; otherwise the next comparison would mix fields of two
        // different lines.
        m_lastNationFields[i] = at(fields, first + i);
    }
    // Must be stored together with the three fields above, since the early return trusts that they
    // belong to each other.
    m_lastNations = list;
    return list;
}

// These accessors are the only way to the tables from outside, as the arrays sit in an unnamed
// namespace. The arrays last for the whole run of the program.
FieldTable<Address> addressFields() { return dsv_fields::address; }
FieldTable<Session> sessionFields() { return dsv_fields::session; }
// The caller chooses the layout: the same record type has a full and a short table here, as events
// do below, and the type alone does not tell them apart.
FieldTable<Session> shortSessionFields() { return dsv_fields::shortSession; }
FieldTable<Event> eventFields() { return dsv_fields::event; }
FieldTable<Event> shortEventFields() { return dsv_fields::shortEvent; }
FieldTable<Ranking> rankingFields() { return dsv_fields::ranking; }
FieldTable<QualifyingTime> qualifyingFields() { return dsv_fields::qualifying; }
FieldTable<Fee> feeFields() { return dsv_fields::fee; }
FieldTable<Club> clubFields() { return dsv_fields::club; }
FieldTable<Official> officialFields() { return dsv_fields::official; }
FieldTable<PanelMember> panelFields() { return dsv_fields::panel; }
FieldTable<Coach> coachFields() { return dsv_fields::coach; }
FieldTable<Person> entryPersonFields() { return dsv_fields::entryPerson; }
FieldTable<Start> startFields() { return dsv_fields::start; }
FieldTable<RelayTeam> relayTeamFields() { return dsv_fields::relayTeam; }
FieldTable<RelayStart> relayStartFields() { return dsv_fields::relayStart; }
FieldTable<RelayMember> entryMemberFields() { return dsv_fields::entryMember; }
FieldTable<RelayMember> memberFields() { return dsv_fields::member; }
FieldTable<Result> resultFields() { return dsv_fields::result; }
FieldTable<RelayResult> relayResultFields() { return dsv_fields::relayResult; }
FieldTable<Split> splitFields() { return dsv_fields::split; }
FieldTable<Split> relaySplitFields() { return dsv_fields::relaySplit; }
FieldTable<Reaction> reactionFields() { return dsv_fields::reaction; }
FieldTable<Reaction> relayReactionFields() { return dsv_fields::relayReaction; }
FieldTable<Person> personFields() { return dsv_fields::person; }
FieldTable<Result> personResultFields() { return dsv_fields::personResult; }
FieldTable<RelayResult> teamResultFields() { return dsv_fields::teamResult; }

} // namespace qvl::dsv
