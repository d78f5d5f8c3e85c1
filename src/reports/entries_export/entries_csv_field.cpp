/*
 * Describes each column field in one constant table and answers every question about a field from
 * it: its stored name, its label, its default header and its group. Going from a field to its row
 * is an index by enumerator value, so table and enum must keep the same order; going from a stored
 * name back to a field is a search through the rows. The column record builds its JSON on those
 * stored names, and reading is forgiving, so that one bad key costs only that key. The hash of a
 * column takes in the same five members as its equality.
 */
#include "reports/entries_export/entries_csv_field.h"

#include <QHashFunctions>

#include <cmath>

namespace qvl {

namespace entries_csv_field {
namespace {

// `raw` is the name written to stored templates, plain ASCII and different for every row. `label`
// and `header` are for people and can be reworded freely, as stored columns keep their own header
// text.
struct FieldRow {
    EntriesCSVField field;
    const char* raw;
    const char* label; // UTF-8
    const char* header;
    EntriesCSVFieldGroup group;
};

using F = EntriesCSVField;
using G = EntriesCSVFieldGroup;

// Row i must describe the enumerator with value i, because row() indexes without searching:
// F::distance is the sixth enumerator, value 5, and sits at index 5. A new field therefore needs
// an enumerator, a row at the same position and a higher entriesCSVFieldCount. A count raised
// without a row still compiles and leaves a last row whose text pointers are null.
constexpr std::array<FieldRow, entriesCSVFieldCount> fieldRows{{
    {F::eventNumber, "eventNumber", "Event Number", "Event #", G::event},
    {F::eventName, "eventName", "Event (e.g. 100 Freestyle)", "Event", G::event},
    {F::eventFullName, "eventFullName", "Event with Gender & Age (e.g. Girls 9-10 50 Freestyle)", "Event", G::event},
    {F::eventGender, "eventGender", "Event Gender", "Gender", G::event},
    {F::eventAgeGroup, "eventAgeGroup", "Event Age Group", "Age Group", G::event},
    {F::distance, "distance", "Distance (relay: total)", "Distance", G::event},
    {F::legDistance, "legDistance", "Distance (relay: per swimmer)", "Distance", G::event},
    {F::relayCount, "relayCount", "Swimmers per Entry (1 or 4)", "Relay Count", G::event},
    {F::stroke, "stroke", "Stroke", "Stroke", G::event},
    {F::round, "round", "Round", "Round", G::event},
    {F::course, "course", "Course", "Course", G::event},
    {F::session, "session", "Session", "Session", G::event},
    {F::lastName, "lastName", "Last Name", "Last Name", G::athlete},
    {F::firstName, "firstName", "First Name", "First Name", G::athlete},
    {F::middleName, "middleName", "Middle Name", "Middle Name", G::athlete},
    {F::fullName, "fullName", "Full Name", "Name", G::athlete},
    {F::nameKana, "nameKana", "Name (Kana / Other Script)", "Name (Kana)", G::athlete},
    {F::athleteGender, "athleteGender", "Athlete Gender", "Gender", G::athlete},
    {F::birthDate, "birthDate", "Date of Birth", "Date of Birth", G::athlete},
    {F::birthYear, "birthYear", "Year of Birth", "Year of Birth", G::athlete},
    {F::age, "age", "Age (on the meet's age-up date)", "Age", G::athlete},
    {F::classYear, "classYear", "Class Year", "Class", G::athlete},
    {F::registrationID, "registrationID", "Registration ID (federation, else USA Swimming)", "Registration ID",
     G::athlete},
    {F::usaSwimmingID, "usaSwimmingID", "USA Swimming ID", "USA Swimming ID", G::athlete},
    {F::teamName, "teamName", "Team Name", "Team", G::team},
    {F::teamCode, "teamCode", "Team Code", "Team Code", G::team},
    {F::nation, "nation", "Nation Code", "Nation", G::team},
    {F::entryTime, "entryTime", "Entry Time", "Entry Time", G::entry},
    {F::entryTimeSeconds, "entryTimeSeconds", "Entry Time in Seconds", "Entry Time (s)", G::entry},
    {F::noTimeFlag, "noTimeFlag", "No Time (Y/N)", "No Time", G::entry},
    {F::bonus, "bonus", "Bonus (Y/N)", "Bonus", G::entry},
    {F::exhibition, "exhibition", "Exhibition (Y/N)", "Exhibition", G::entry},
    {F::heat, "heat", "Heat", "Heat", G::entry},
    {F::lane, "lane", "Lane", "Lane", G::entry},
    {F::notes, "notes", "Notes", "Notes", G::entry},
    {F::relayLetter, "relayLetter", "Relay Letter (A, B \u2026)", "Relay", G::relay},
    {F::relayNumber, "relayNumber", "Relay Number (1, 2 \u2026)", "Relay #", G::relay},
    {F::relayTeamName, "relayTeamName", "Relay Team Name (e.g. Sharks A)", "Relay Team", G::relay},
    {F::legLastName, "legLastName", "Relay Swimmer Last Name", "Swimmer Last Name", G::relay},
    {F::legFirstName, "legFirstName", "Relay Swimmer First Name", "Swimmer First Name", G::relay},
    {F::legFullName, "legFullName", "Relay Swimmer Full Name", "Swimmer", G::relay},
    {F::legGender, "legGender", "Relay Swimmer Gender", "Swimmer Gender", G::relay},
    {F::legBirthDate, "legBirthDate", "Relay Swimmer Date of Birth", "Swimmer DOB", G::relay},
    {F::legBirthYear, "legBirthYear", "Relay Swimmer Year of Birth", "Swimmer YOB", G::relay},
    {F::legRegistrationID, "legRegistrationID", "Relay Swimmer Registration ID", "Swimmer ID", G::relay},
    {F::fixedText, "fixedText", "Fixed Text", "Note", G::other},
    {F::blank, "blank", "Empty Column", "", G::other},
}};

// Needs a declared enumerator; the index isn't checked. Values from stored text meet this, as they
// come through entriesCSVFieldFromRaw.
const FieldRow& row(EntriesCSVField field)
{
    return fieldRows[size_t(field)];
}

} // namespace
} // namespace entries_csv_field

// Reads the fields out of the table instead of counting through the enum values, so the list
// follows the table's rows. The lambda runs once, on the first call.
const std::array<EntriesCSVField, entriesCSVFieldCount>& allEntriesCSVFields()
{
    static const auto fields = [] {
        std::array<EntriesCSVField, entriesCSVFieldCount> all{};
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = entries_csv_field::fieldRows[i].field;
        return all;
    }();
    return fields;
}

const std::array<EntriesCSVFieldGroup, 6>& allEntriesCSVFieldGroups()
{
    static constexpr std::array<EntriesCSVFieldGroup, 6> groups{
        entries_csv_field::G::event, entries_csv_field::G::athlete, entries_csv_field::G::team,
        entries_csv_field::G::entry, entries_csv_field::G::relay,   entries_csv_field::G::other};
    return groups;
}

QString rawValue(EntriesCSVField field)
{
    return QString::fromLatin1(entries_csv_field::row(field).raw);
}

// Compares against each row in turn, exactly and by case: "eventName" is found, "eventname" is
// not. Raw names are unique, so the first match is the only one.
std::optional<EntriesCSVField> entriesCSVFieldFromRaw(const QString& raw)
{
    for (const auto& r : entries_csv_field::fieldRows) {
        if (raw == QLatin1String(r.raw))
            return r.field;
    }
    return std::nullopt;
}

QString label(EntriesCSVField field)
{
    return QString::fromUtf8(entries_csv_field::row(field).label);
}

// The result for `blank` is an empty text, which is its real header and not a sign of failure.
QString defaultHeader(EntriesCSVField field)
{
    return QString::fromUtf8(entries_csv_field::row(field).header);
}

EntriesCSVFieldGroup group(EntriesCSVField field)
{
    return entries_csv_field::row(field).group;
}

// An overload of the field version, chosen by the enum type of the argument. The switch has no
// default, so compilers can warn when a new group lacks a case; the return after it covers a value
// outside the enum.
QString rawValue(EntriesCSVFieldGroup group)
{
    switch (group) {
    case entries_csv_field::G::event: return QStringLiteral("event");
    case entries_csv_field::G::athlete: return QStringLiteral("athlete");
    case entries_csv_field::G::team: return QStringLiteral("team");
    case entries_csv_field::G::entry: return QStringLiteral("entry");
    case entries_csv_field::G::relay: return QStringLiteral("relay");
    case entries_csv_field::G::other: return QStringLiteral("other");
    }
    return {};
}

// Raises the first letter of the raw name: "athlete" becomes "A" + "thlete". An empty raw name
// gives an empty title, since left and mid accept it.
QString title(EntriesCSVFieldGroup group)
{
    const QString raw = rawValue(group);
    return raw.left(1).toUpper() + raw.mid(1);
}

// Relies on the enum keeping the seven swimmer fields next to each other, from legLastName to
// legRegistrationID. A new one must go between these two ends; placed elsewhere it would not count
// as a leg field. relayTeamName just before and fixedText just after are outside the range.
bool isLegField(EntriesCSVField field)
{
    return field >= entries_csv_field::F::legLastName && field <= entries_csv_field::F::legRegistrationID;
}

QJsonObject EntriesCSVColumn::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), uuidText(id)},
        {QStringLiteral("field"), rawValue(field)},
        {QStringLiteral("header"), header},
        {QStringLiteral("leg"), double(leg)},
        {QStringLiteral("text"), text},
    };
}

namespace entries_csv_field {
namespace {

// A JSON number that is a whole number a 64-bit integer can hold; anything
// else (fractions, huge exponents, texts) is not an integer.
std::optional<qint64> integerOf(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // The finite test comes first, so NaN and infinity never reach the others. The limits lie just
    // inside the 64-bit range, which ends near 9.223e18, so the cast below is always defined. A
    // value of 2.0 passes and gives 2; 2.5 fails the trunc comparison.
    if (!std::isfinite(d) || d != std::trunc(d) || d < -9.2e18 || d > 9.2e18)
        return std::nullopt;
    return qint64(d);
}

} // namespace
} // namespace entries_csv_field

// Starts from a default column, which already has a new random id, and overwrites only what can be
// read. An empty object therefore gives a valid blank column, not a failure.
std::optional<EntriesCSVColumn> EntriesCSVColumn::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    EntriesCSVColumn column;
    if (const QJsonValue id = o.value(QStringLiteral("id")); id.isString()) {
        // Only the plain 36-character form counts as a UUID text.
        const QString text = id.toString();
        // fromString gives the null UUID when it can't parse, which is also the correct result for
        // the text of zeros; hence the separate comparison with that text below. The length test
        // turns away the form in braces, which has 38 characters. A refused id leaves the fresh
        // one in place.
        const QUuid parsed = QUuid::fromString(text);
        if (text.size() == 36 && (!parsed.isNull() || text == QLatin1String("00000000-0000-0000-0000-000000000000")))
            column.id = parsed;
    }
    // An unknown field name becomes `blank` instead of dropping the column, so its header, its
    // text and the positions of the columns after it survive.
    if (const QJsonValue f = o.value(QStringLiteral("field")); f.isString())
        column.field = entriesCSVFieldFromRaw(f.toString()).value_or(EntriesCSVField::blank);
    if (const QJsonValue h = o.value(QStringLiteral("header")); h.isString())
        column.header = h.toString();
    if (const auto leg = entries_csv_field::integerOf(o.value(QStringLiteral("leg"))))
        column.leg = *leg;
    if (const QJsonValue t = o.value(QStringLiteral("text")); t.isString())
        column.text = t.toString();
    return column;
}

// Covers the five members that operator== compares, so equal columns hash alike for the same seed.
// Each step feeds its result into the next, which makes the order matter. The id is included, so
// two columns that look the same but were made separately usually hash differently.
size_t qHash(const EntriesCSVColumn& column, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, column.id);
    seed = combine(seed, rawValue(column.field));
    seed = combine(seed, column.header);
    seed = combine(seed, column.leg);
    seed = combine(seed, column.text);
    return seed;
}

} // namespace qvl
