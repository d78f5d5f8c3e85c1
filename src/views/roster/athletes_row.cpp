/*
 * Flattens an athlete into a row of display texts and numbers, describes the table's columns, and
 * sorts rows by several keys. The column key ties these together: the two spec tables define most
 * columns, textMember maps a key to the row field behind it, and sortOf tells whether and how a
 * key sorts. A new column therefore needs an entry in a table, a field filled by the AthleteRow
 * constructor, and a way for AthleteRow::text to find it. Sorting reads only the finished rows,
 * never the athletes.
 */
#include "views/roster/athletes_row.h"

#include "model/athlete.h"
#include "model/database_index.h"
#include "model/dates.h"
#include "model/json_coding.h"
#include "model/localization.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

namespace qvl {

namespace athletes_row {
namespace {

// The two parts joined by the separator, an empty part left out. Every row
// joins three such pairs, so no list is made for them.
QString joinNonEmpty(const QString& first, const QString& second, const QString& separator)
{
    // "A" and "2" with "/" give "A/2"; "A" alone gives "A", and two empty parts give an empty text
    // with no stray separator.
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return first + separator + second;
}

// The gender's letter, made once: every row shows one.
QString genderText(Gender gender)
{
    // Filled on the first call from the first three cases of EnumTraits, which must hold at least
    // that many. Later calls return a QString that shares the stored text, so no new one is
    // allocated per row. A gender outside these three goes through rawValue at the end.
    static const std::array<std::pair<Gender, QString>, 3> letters = [] {
        std::array<std::pair<Gender, QString>, 3> out;
        for (size_t i = 0; i < out.size(); ++i) {
            const Gender g = EnumTraits<Gender>::cases[i].value;
            out[i] = {g, rawValue(g)};
        }
        return out;
    }();
    for (const auto& [g, letter] : letters) {
        if (g == gender)
            return letter;
    }
    return rawValue(gender);
}

QString dateText(const std::optional<QDateTime>& date)
{
    return date ? screenDateText(*date) : QString();
}

QString registrationWord(RegistrationStatus status)
{
    // There is no default case, so a compiler that warns about unhandled enum values points here
    // when a status is added. The return after the switch covers a value outside the enum.
    switch (status) {
    case RegistrationStatus::none: return {};
    case RegistrationStatus::new_: return localized(QStringLiteral("New"));
    case RegistrationStatus::renewal: return localized(QStringLiteral("Renewal"));
    case RegistrationStatus::seasonal: return localized(QStringLiteral("Seasonal"));
    case RegistrationStatus::noReg: return localized(QStringLiteral("X - No Reg"));
    }
    return {};
}

QString customValue(const Athlete& athlete, int index)
{
    // Only the upper end is checked, so `index` must not be negative. An athlete with fewer custom
    // values than columns gets empty texts for the rest.
    return index < athlete.customValues.size() ? athlete.customValues.at(index) : QString();
}

// idealWidth is meant for zoom 1; athleteColumns multiplies it by the zoom, so 96 becomes 144 at
// zoom 1.5.
struct ColumnSpec {
    const char* key;
    const char* header;
    const char* picker; // nullptr: the header
    double minWidth;
    double idealWidth;
};

// The optional columns after the nine default ones, in table order.
constexpr ColumnSpec kExtraColumns[] = {
    {"first", "First name", nullptr, 50, 90},
    {"last", "Last name", nullptr, 50, 100},
    {"middle", "Middle name", nullptr, 40, 80},
    {"preferred", "Preferred name", nullptr, 40, 80},
    {"email", "Athlete email", nullptr, 60, 170},
    {"cell", "Athlete cell", nullptr, 50, 110},
    {"contact", "Primary contact", nullptr, 60, 150},
    {"contactEmail", "Contact email", nullptr, 60, 170},
    {"contactPhone", "Contact phone", nullptr, 50, 110},
    {"city", "City", nullptr, 40, 100},
    {"state", "State", nullptr, 28, 50},
    {"zip", "ZIP", nullptr, 34, 60},
    {"joined", "Joined", nullptr, 44, 80},
    {"regStatus", "Registration status", nullptr, 44, 100},
    {"citizenship", "Citizenship", nullptr, 30, 60},
    {"gradYear", "Graduation year", nullptr, 34, 60},
    {"trainingGroup", "Training group", nullptr, 40, 90},
    {"diveCert", "Dive-certified", nullptr, 24, 50},
    {"para", "Para classes", nullptr, 34, 80},
    {"allergies", "Allergies / condition", nullptr, 60, 150},
    {"emergency", "Emergency contact", nullptr, 60, 150},
};

// A column of the default set, which unlike the extra ones can be sorted. Its `picker` is read
// without falling back to the header, so each entry has to name one; nullptr would come out as an
// empty title.
struct DefaultColumnSpec {
    ColumnSpec spec;
    AthleteColumnSort sort;
};

constexpr DefaultColumnSpec kDefaultColumns[] = {
    {{"gender", "G", "Gender", 22, 28}, AthleteColumnSort::text},
    {{"age", "Age", "Age", 28, 40}, AthleteColumnSort::number},
    // Wide enough for "10/24/2020" and a five-letter team code in the body
    // font, so neither is cut at the default widths.
    {{"birth", "Birth", "Birth date", 72, 96}, AthleteColumnSort::text},
    {{"team", "Team", "Team", 40, 76}, AthleteColumnSort::text},
    {{"group", "Group", "Group", 34, 90}, AthleteColumnSort::text},
    {{"year", "Yr", "School year", 24, 36}, AthleteColumnSort::text},
    {{"reg", "Reg ID", "Registration ID", 40, 120}, AthleteColumnSort::text},
    {{"swims", "Swims", "Swims", 30, 50}, AthleteColumnSort::number},
    {{"status", "Status", "Status", 40, 64}, AthleteColumnSort::text},
};

// The text field behind a column key; none for Age, Swims and unknown keys.
QString AthleteRow::*textMember(const QString& key)
{
    // Built once, then only looked up. The keys must match those of the spec tables and the "c0"
    // to "c7" made in athleteColumns; a text column missing here would show empty cells. The
    // result is a pointer to a member, so one lookup serves every row of a sort.
    static const QHash<QString, QString AthleteRow::*> texts{
        {QStringLiteral("name"), &AthleteRow::name},
        {QStringLiteral("gender"), &AthleteRow::gender},
        {QStringLiteral("birth"), &AthleteRow::birth},
        {QStringLiteral("team"), &AthleteRow::team},
        {QStringLiteral("group"), &AthleteRow::group},
        {QStringLiteral("year"), &AthleteRow::year},
        {QStringLiteral("reg"), &AthleteRow::reg},
        {QStringLiteral("status"), &AthleteRow::status},
        {QStringLiteral("first"), &AthleteRow::first},
        {QStringLiteral("last"), &AthleteRow::last},
        {QStringLiteral("middle"), &AthleteRow::middle},
        {QStringLiteral("preferred"), &AthleteRow::preferred},
        {QStringLiteral("email"), &AthleteRow::email},
        {QStringLiteral("cell"), &AthleteRow::cell},
        {QStringLiteral("contact"), &AthleteRow::contact},
        {QStringLiteral("contactEmail"), &AthleteRow::contactEmail},
        {QStringLiteral("contactPhone"), &AthleteRow::contactPhone},
        {QStringLiteral("city"), &AthleteRow::city},
        {QStringLiteral("state"), &AthleteRow::state},
        {QStringLiteral("zip"), &AthleteRow::zip},
        {QStringLiteral("joined"), &AthleteRow::joined},
        {QStringLiteral("regStatus"), &AthleteRow::regStatus},
        {QStringLiteral("citizenship"), &AthleteRow::citizenship},
        {QStringLiteral("gradYear"), &AthleteRow::gradYear},
        {QStringLiteral("trainingGroup"), &AthleteRow::trainingGroup},
        {QStringLiteral("diveCert"), &AthleteRow::diveCert},
        {QStringLiteral("para"), &AthleteRow::para},
        {QStringLiteral("allergies"), &AthleteRow::allergies},
        {QStringLiteral("emergency"), &AthleteRow::emergency},
        {QStringLiteral("c0"), &AthleteRow::c0},
        {QStringLiteral("c1"), &AthleteRow::c1},
        {QStringLiteral("c2"), &AthleteRow::c2},
        {QStringLiteral("c3"), &AthleteRow::c3},
        {QStringLiteral("c4"), &AthleteRow::c4},
        {QStringLiteral("c5"), &AthleteRow::c5},
        {QStringLiteral("c6"), &AthleteRow::c6},
        {QStringLiteral("c7"), &AthleteRow::c7},
    };
    return texts.value(key, nullptr);
}

// Only the name column and the nine default ones sort. Extra, custom and unknown keys give `none`,
// which makes sortAthleteRows pass over them.
AthleteColumnSort sortOf(const QString& key)
{
    if (key == kAthleteNameColumn)
        return AthleteColumnSort::text;
    for (const DefaultColumnSpec& column : kDefaultColumns) {
        if (key == QLatin1String(column.spec.key))
            return column.sort;
    }
    return AthleteColumnSort::none;
}

// One resolved step of a sort: a text field, or a number field.
struct SortStep {
    // Exactly one of the two pointers must be set: sortAthleteRows takes a null `number` to mean
    // text and then reads through `text` unchecked. Each key that sortOf calls text therefore
    // needs an entry in textMember.
    QString AthleteRow::*text = nullptr;
    qint64 AthleteRow::*number = nullptr;
    bool ascending = true;
};

int compareCodePointViews(QStringView a, QStringView b)
{
    // UTF-16 units order like code points except that surrogates (the code
    // points above U+FFFF) sort below U+E000-U+FFFF; lift them above it.
    const auto rank = [](char16_t unit) -> quint32 {
        // Surrogates move to F800-FFFF and the units from E000 up move down to D800-F7FF, so no
        // two units share a rank. U+1F600 starts with D83D, which ranks F83D; U+FB01 ranks F301
        // and so sorts before it, as its code point does. Compared raw, D83D would come before
        // FB01.
        return unit >= 0xD800 && unit <= 0xDFFF ? quint32(unit) + 0x2000 : (unit >= 0xE000 ? quint32(unit) - 0x800 : unit);
    };
    const qsizetype n = std::min(a.size(), b.size());
    const QChar* x = a.constData();
    const QChar* y = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t p = x[i].unicode();
        const char16_t q = y[i].unicode();
        // The first unit that differs decides, so the ranks are worked out at most once per
        // comparison.
        if (p != q)
            return rank(p) < rank(q) ? -1 : 1;
    }
    // One text is the start of the other, or they are equal: the shorter goes first, "Ann" before
    // "Anna", and an empty text before all others.
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace
} // namespace athletes_row

// Takes a snapshot: text() and the sort read only these fields, so a later change to the athlete
// or the index needs a new row. An active athlete has an empty status, which an ascending sort
// puts before "Inactive".
AthleteRow::AthleteRow(const Athlete& athlete, const DatabaseIndex& index, NameCase nameCase)
    : id(athlete.id)
    , name(athlete.displayName(nameCase))
    , gender(athletes_row::genderText(athlete.gender))
    , age(athlete.age)
    , birth(athletes_row::dateText(athlete.birthDate))
    , team(athlete.teamID ? index.teamCode(athlete.teamID) : QString())
    , group(athletes_row::joinNonEmpty(athlete.groupCode, athlete.subgroupCode, QStringLiteral("/")))
    , subgroup(athlete.subgroupCode)
    , year(athlete.schoolYear)
    , reg(athlete.registrationID)
    , status(athlete.isInactive ? QStringLiteral("Inactive") : QString())
{
    // An athlete with no entry in the index has no results and counts 0 swims.
    const auto results = index.resultsByAthlete.constFind(athlete.id);
    swims = results == index.resultsByAthlete.cend() ? 0 : results->size();

    first = athlete.firstName;
    last = athlete.lastName;
    middle = athlete.middleName;
    preferred = athlete.preferredName;
    email = athlete.athleteEmail;
    cell = athlete.athleteCell;
    contact = athlete.primary.mailTo;
    contactEmail = athlete.primary.email;
    // The first number that is not empty wins, in the order cell, day, evening. With no cell but
    // both others filled in, the day phone is shown.
    for (const QString* phone : {&athlete.primary.cell, &athlete.primary.dayPhone, &athlete.primary.evePhone}) {
        if (!phone->isEmpty()) {
            contactPhone = *phone;
            break;
        }
    }
    city = athlete.primary.city;
    state = athlete.primary.state;
    zip = athlete.primary.zip;
    joined = athletes_row::dateText(athlete.joinedDate);
    regStatus = athletes_row::registrationWord(athlete.registration.status);
    citizenship = athlete.registration.citizenship;
    // A graduation year that was set wins, even when it was set to 0.
    const qint64 graduation = athlete.yearOfGraduation ? *athlete.yearOfGraduation : athlete.hsGradYear;
    // Years below 1 show as blank. With yearOfGraduation set to 0 and hsGradYear 2027 the cell is
    // empty; with yearOfGraduation not set it reads 2027.
    gradYear = graduation >= 1 ? QString::number(graduation) : QString();
    trainingGroup = athlete.trainingGroup.value_or(QString());
    diveCert = athlete.isDiveCertified ? QStringLiteral("\u2713") : QString();
    para = athlete.paraClasses;
    allergies = athletes_row::joinNonEmpty(athlete.medical.allergies, athlete.medical.condition, QStringLiteral("; "));
    emergency = athletes_row::joinNonEmpty(athlete.medical.emergencyContact, athlete.medical.emergencyPhone,
                                           QStringLiteral(" "));
    // The fields are separate members so that textMember can point at each; this array lets the
    // loop reach them by number. Position i has to be field ci, since customColumnTitle names the
    // columns by the same number.
    QString* custom[] = {&c0, &c1, &c2, &c3, &c4, &c5, &c6, &c7};
    for (int i = 0; i < 8; ++i)
        *custom[i] = athletes_row::customValue(athlete, i);
}

// Age and Swims are kept as numbers so that they sort by value, and become text only here. Other
// keys go through textMember, and a key it does not know gives an empty text.
QString AthleteRow::text(const QString& key) const
{
    if (key == QLatin1String("age"))
        return knownAgeText(age);
    if (key == QLatin1String("swims"))
        return QString::number(swims);
    QString AthleteRow::*member = athletes_row::textMember(key);
    return member ? this->*member : QString();
}

QString customColumnTitle(int index, const QStringList& names)
{
    // A name of nothing but spaces is trimmed to empty and counts as not set. The index starts at
    // 0 but the fallback title at 1, so index 2 without a name gives "Custom 3".
    const QString name = index >= 0 && index < names.size() ? names.at(index).trimmed() : QString();
    return name.isEmpty() ? QStringLiteral("Custom %1").arg(index + 1) : name;
}

// Lists the columns in the same order as athleteColumns, but leaves out the name column, which
// that function puts first. The last value of each choice is true for the nine default columns
// alone.
QList<AthleteColumnChoice> athleteColumnCatalog(const QStringList& customFieldNames)
{
    QList<AthleteColumnChoice> choices;
    for (const athletes_row::DefaultColumnSpec& column : athletes_row::kDefaultColumns)
        choices.append({QString::fromLatin1(column.spec.key), QString::fromUtf8(column.spec.picker), true});
    for (const athletes_row::ColumnSpec& column : athletes_row::kExtraColumns)
        choices.append({QString::fromLatin1(column.key), QString::fromUtf8(column.header), false});
    for (int i = 0; i < 8; ++i)
        choices.append({QStringLiteral("c%1").arg(i), customColumnTitle(i, customFieldNames), false});
    return choices;
}

// Returns all columns, shown by default or not: the name, nine default, 21 extra and eight custom
// ones, 39 in total. Only the first ten are marked as shown and given a sort.
QList<AthleteColumn> athleteColumns(double zoom, const QStringList& customFieldNames)
{
    QList<AthleteColumn> columns;
    columns.append({kAthleteNameColumn, QStringLiteral("Athlete"), QStringLiteral("Athlete"), true,
                    AthleteColumnSort::text, 120 * zoom, 220 * zoom, false});
    for (const athletes_row::DefaultColumnSpec& column : athletes_row::kDefaultColumns) {
        columns.append({QString::fromLatin1(column.spec.key), QString::fromUtf8(column.spec.header),
                        QString::fromUtf8(column.spec.picker), true, column.sort, column.spec.minWidth,
                        column.spec.idealWidth * zoom, false});
    }
    for (const athletes_row::ColumnSpec& column : athletes_row::kExtraColumns) {
        const QString header = QString::fromUtf8(column.header);
        columns.append({QString::fromLatin1(column.key), header, header, false, AthleteColumnSort::none,
                        column.minWidth, column.idealWidth * zoom, false});
    }
    for (int i = 0; i < 8; ++i) {
        const QString title = customColumnTitle(i, customFieldNames);
        columns.append(
            {QStringLiteral("c%1").arg(i), title, title, false, AthleteColumnSort::none, 40, 90 * zoom, true});
    }
    return columns;
}

// Gives -1, 0 or 1 by code point, with no regard to locale or case: "Z" comes before "a". It is
// the same comparison sortAthleteRows uses for its text keys.
int compareCodePoints(const QString& a, const QString& b)
{
    return athletes_row::compareCodePointViews(a, b);
}

// Sorts in place, the first key of `order` deciding and each later one breaking ties. Keys that
// cannot be sorted are skipped, so the next one takes their place; if none is left, the rows keep
// their order.
void sortAthleteRows(QList<AthleteRow>& rows, const QList<AthleteSortKey>& order)
{
    QList<athletes_row::SortStep> steps;
    for (const AthleteSortKey& key : order) {
        switch (athletes_row::sortOf(key.column)) {
        case AthleteColumnSort::none:
            break;
        case AthleteColumnSort::number:
            // Any number column other than "age" is read as swims, so a third one would need its
            // own case here.
            steps.append({nullptr, key.column == QLatin1String("age") ? &AthleteRow::age : &AthleteRow::swims,
                          key.ascending});
            break;
        case AthleteColumnSort::text:
            steps.append({athletes_row::textMember(key.column), nullptr, key.ascending});
            break;
        }
    }
    if (steps.isEmpty())
        return;
    // Rows are large and lie far apart, and so do their texts: the sort
    // reads its keys from compact copies (the texts end to end in one
    // buffer, the numbers themselves) rather than from the rows, then moves
    // each row once.
    struct StepKeys {
        std::vector<char16_t> text;
        std::vector<std::pair<qsizetype, qsizetype>> spans; // start and length in `text`
        std::vector<qint64> numbers;
        bool isNumber = false;
        bool ascending = true;
    };
    // Entry i of each step's spans or numbers belongs to rows[i], so `rows` must not change until
    // the sorted list is built below.
    std::vector<StepKeys> keys(size_t(steps.size()));
    for (qsizetype s = 0; s < steps.size(); ++s) {
        const athletes_row::SortStep& step = steps.at(s);
        StepKeys& k = keys[size_t(s)];
        k.ascending = step.ascending;
        k.isNumber = step.number != nullptr;
        if (k.isNumber) {
            k.numbers.reserve(size_t(rows.size()));
            // std::as_const keeps the loop from detaching the QList, which would copy every row if
            // the list were shared.
            for (const AthleteRow& row : std::as_const(rows))
                k.numbers.push_back(row.*step.number);
        } else {
            k.spans.reserve(size_t(rows.size()));
            for (const AthleteRow& row : std::as_const(rows)) {
                const QString& t = row.*step.text;
                // The span is noted before the text is added, because the buffer's size is then
                // the start. "Lee" and "Kim" give {0, 3} and {3, 3}. Offsets stay valid when the
                // vector grows, where pointers would not.
                k.spans.emplace_back(qsizetype(k.text.size()), t.size());
                k.text.insert(k.text.end(), t.utf16(), t.utf16() + t.size());
            }
        }
    }
    // Row numbers are sorted instead of rows; afterwards places[i] is the old position of the row
    // that belongs at i.
    std::vector<qsizetype> places(size_t(rows.size()));
    std::iota(places.begin(), places.end(), 0);
    // A stable sort, so rows equal in every key keep the order they came in.
    std::stable_sort(places.begin(), places.end(), [&keys](qsizetype x, qsizetype y) {
        for (const StepKeys& k : keys) {
            int c = 0;
            if (k.isNumber) {
                const qint64 a = k.numbers[size_t(x)];
                const qint64 b = k.numbers[size_t(y)];
                c = a < b ? -1 : (a > b ? 1 : 0);
            } else {
                const auto [xStart, xLength] = k.spans[size_t(x)];
                const auto [yStart, yLength] = k.spans[size_t(y)];
                c = athletes_row::compareCodePointViews(QStringView(k.text.data() + xStart, xLength),
                                          QStringView(k.text.data() + yStart, yLength));
            }
            // Descending turns the test round rather than reversing the finished list, so ties
            // keep their order there too. For age descending, then name ascending, two athletes
            // aged 12 named Lee and Kim tie on age, and the name puts Kim first.
            if (c != 0)
                return k.ascending ? c < 0 : c > 0;
        }
        // Equal rows must compare false both ways, as std::stable_sort requires of its comparison.
        return false;
    });
    QList<AthleteRow> sorted;
    sorted.reserve(rows.size());
    // With places {2, 0, 1} the old third row comes first. Each position occurs once, so no row is
    // moved from twice; the emptied rows are then replaced by the sorted list.
    for (const qsizetype i : places)
        sorted.append(std::move(rows[i]));
    rows = std::move(sorted);
}

} // namespace qvl
