#include "formats/csv/csv_athlete_row.h"

#include "formats/sdif/sdif_fields.h"
#include "model/dates.h"
#include "model/text_fields.h"

#include <algorithm>
#include <array>

namespace qvl {

namespace csv_athlete_row {
namespace {

// Values already read from a cell's text in this file, by that text: a
// roster repeats its genders and many of its birth dates, and building a
// date in the local time zone costs more than the rest of a row. A key is a
// view of the file's text where the cell is written as it reads, else of a
// copy the memo keeps, so it outlives the line it came from.
template <typename T>
class ViewMemo {
public:
    explicit ViewMemo(QStringView file) : file_(file) {}

    // `read` is given the text as a view (null for an empty cell).
    template <typename Read>
    T get(QStringView text, Read&& read)
    {
        const auto found = seen_.constFind(text);
        if (found != seen_.cend())
            return found->second;
        if (text.isEmpty()) {
            T value = read(QStringView());
            seen_.insert(QStringView(), {QString(), value});
            return value;
        }
        const auto from = quintptr(text.data());
        const auto fileFrom = quintptr(file_.data());
        const bool inFile = from >= fileFrom
            && from + quintptr(text.size()) * sizeof(QChar) <= fileFrom + quintptr(file_.size()) * sizeof(QChar);
        QString copy = inFile ? QString() : text.toString();
        const QStringView key = inFile ? text : QStringView(copy);
        T value = read(key);
        seen_.insert(key, {std::move(copy), value});
        return value;
    }

private:
    QStringView file_;
    QHash<QStringView, std::pair<QString, T>> seen_;
};

// The texts of one column, shared between the rows that repeat them: a
// roster repeats its team, group, city and year on every row, and one shared
// string costs less than making the same one again. A column that keeps
// bringing new values (names, addresses) soon stops being remembered: after
// a bound of different values, or, for a column of names, as soon as its
// first values were all different (a family's rows share their last name
// and keep it remembered). Each key is a view of the string it maps to.
class ColumnTexts {
public:
    explicit ColumnTexts(bool names = false) : names_(names) {}

    QString get(QStringView text)
    {
        if (givenUp_)
            return text.toString();
        const auto found = seen_.constFind(text);
        if (found != seen_.cend()) {
            repeated_ = true;
            return *found;
        }
        ++distinct_;
        if (distinct_ == kGiveUp || (names_ && !repeated_ && distinct_ == kNamesAllNew)) {
            givenUp_ = true;
            seen_ = {};
            return text.toString();
        }
        const QString value = text.toString();
        seen_.insert(QStringView(value), value);
        return value;
    }

private:
    static constexpr int kGiveUp = 64;
    static constexpr int kNamesAllNew = 16;
    QHash<QStringView, QString> seen_;
    int distinct_ = 0;
    bool names_;
    bool repeated_ = false;
    bool givenUp_ = false;
};

// The fields a row reads, by their keys in the alias table.
enum class Field {
    last, first, middle, pref, gender, dob, age, teamCode, teamName, reg, group, subgroup, year, addr, addr2, city,
    state, zip, email, email2, athEmail, phone, cell, athCell, mailTo, inactive, notes,
    custom1, custom2, custom3, custom4, custom5, custom6, custom7, custom8,
};
constexpr size_t kFieldCount = size_t(Field::custom8) + 1;
constexpr const char* kFieldKeys[kFieldCount] = {
    "last", "first", "middle", "pref", "gender", "dob", "age", "teamcode", "teamname", "reg", "group", "subgroup",
    "year", "addr", "addr2", "city", "state", "zip", "email", "email2", "athemail", "phone", "cell", "athcell",
    "mailto", "inactive", "notes", "custom1", "custom2", "custom3", "custom4", "custom5", "custom6", "custom7",
    "custom8",
};

// Alias table with every alias already normalised.
const std::vector<std::pair<QString, QStringList>>& normalizedAliases()
{
    static const std::vector<std::pair<QString, QStringList>> table = [] {
        std::vector<std::pair<QString, QStringList>> t;
        for (const auto& [key, aliases] : CSVAthleteRow::columnAliases()) {
            QStringList normalized;
            for (const QString& alias : aliases)
                normalized.append(CSVAthleteRow::normalizedHeader(alias));
            t.emplace_back(key, normalized);
        }
        return t;
    }();
    return table;
}

// Each normalised alias with the fields that take it, in table order, so a
// header cell finds its field with one lookup instead of a walk through
// every alias of every field.
const QHash<QString, std::vector<Field>>& fieldsByAlias()
{
    static const QHash<QString, std::vector<Field>> table = [] {
        QHash<QString, std::vector<Field>> t;
        for (const auto& entry : normalizedAliases()) {
            const QString& key = entry.first;
            const auto known = std::find_if(std::begin(kFieldKeys), std::end(kFieldKeys),
                                            [&key](const char* k) { return key == QLatin1String(k); });
            Q_ASSERT(known != std::end(kFieldKeys));
            const Field field = Field(known - std::begin(kFieldKeys));
            for (const QString& alias : entry.second) {
                std::vector<Field>& fields = t[alias];
                if (std::find(fields.begin(), fields.end(), field) == fields.end())
                    fields.push_back(field);
            }
        }
        return t;
    }();
    return table;
}

// A plain run of ASCII digits read as a number, as QStringView::toLongLong
// reads it; anything else goes through toLongLong. Ages are on every row of
// many rosters and the general conversion costs more than the rest of it.
std::optional<qint64> wholeNumber(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    if (text.size() <= 18) {
        qint64 value = 0;
        bool plain = true;
        for (const QChar c : text) {
            if (c.unicode() < u'0' || c.unicode() > u'9') {
                plain = false;
                break;
            }
            value = value * 10 + (c.unicode() - u'0');
        }
        if (plain)
            return value;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace
} // namespace csv_athlete_row

const QStringList& CSVAthleteRowDetails::blankCustom()
{
    static const QStringList cells(8, QString());
    return cells;
}

const CSVAthleteRowDetails& CSVAthleteRowDetailsHolder::get() const
{
    static const CSVAthleteRowDetails blank;
    return d_ ? d_->value : blank;
}

CSVAthleteRowDetails& CSVAthleteRowDetailsHolder::edit()
{
    if (!d_)
        d_ = new Shared;
    return d_->value;
}

const std::vector<std::pair<QString, QStringList>>& CSVAthleteRow::columnAliases()
{
    static const std::vector<std::pair<QString, QStringList>> table{
        // "memb last name" and its kin head the membership exports of a
        // common team program; without them such rosters read no rows.
        {QStringLiteral("last"),
         {"lastname", "last", "athletelastname", "surname", "familyname", "memblastname"}},
        {QStringLiteral("first"), {"firstname", "first", "athletefirstname", "givenname", "membfirstname"}},
        {QStringLiteral("middle"),
         {"middlename", "middle", "athletemiddlename", "mi", "middleinitial", "init", "membmiddleinitial"}},
        {QStringLiteral("pref"), {"preferredname", "preferred", "nickname", "prefname", "pref"}},
        {QStringLiteral("gender"), {"gender", "sex", "athletegender"}},
        {QStringLiteral("dob"),
         {"dob", "birthdate", "birthday", "dateofbirth", "birth", "athletebirthdate", "athletedateofbirth"}},
        {QStringLiteral("age"), {"age", "athleteage"}},
        {QStringLiteral("teamcode"),
         {"teamcode", "teamabbr", "teamabbreviation", "team", "clubcode", "teamid", "code"}},
        {QStringLiteral("teamname"), {"teamname", "team name", "club", "school"}},
        {QStringLiteral("reg"),
         {"swimmingid", "ussid", "usaswimmingid", "registrationid", "regid", "id", "ussnumber", "usa swimming id",
          "athleteid", "swimmerid", "idcard"}},
        {QStringLiteral("group"), {"group", "groupcode", "trainingroup", "traininggroup", "roster group"}},
        {QStringLiteral("subgroup"), {"subgroup", "subgroupcode"}},
        {QStringLiteral("year"), {"schoolyear", "year", "class", "grade", "classyear"}},
        {QStringLiteral("addr"), {"address", "street", "address1", "mailingaddress"}},
        {QStringLiteral("addr2"), {"address2", "street2"}},
        {QStringLiteral("city"), {"city"}},
        {QStringLiteral("state"), {"state", "province"}},
        {QStringLiteral("zip"), {"zip", "zipcode", "postalcode", "postcode"}},
        {QStringLiteral("email"), {"email", "parentemail", "guardianemail", "emailaddress", "primaryemail"}},
        {QStringLiteral("email2"), {"email2", "secondaryemail"}},
        {QStringLiteral("athemail"), {"athleteemail", "swimmeremail", "studentemail"}},
        {QStringLiteral("phone"), {"phone", "dayphone", "homephone", "primaryphone", "phonenumber"}},
        {QStringLiteral("cell"), {"cell", "cellphone", "mobile", "mobilephone", "parentcell"}},
        {QStringLiteral("athcell"), {"athletecell", "athletemobile", "swimmercell"}},
        {QStringLiteral("mailto"), {"mailto", "parent", "parentname", "guardian", "guardianname", "contactname"}},
        {QStringLiteral("inactive"), {"inactive", "active", "status"}},
        {QStringLiteral("notes"), {"notes", "comments", "remarks"}},
        {QStringLiteral("custom1"), {"custom1", "custom 1", "cust1"}},
        {QStringLiteral("custom2"), {"custom2"}},
        {QStringLiteral("custom3"), {"custom3"}},
        {QStringLiteral("custom4"), {"custom4"}},
        {QStringLiteral("custom5"), {"custom5"}},
        {QStringLiteral("custom6"), {"custom6"}},
        {QStringLiteral("custom7"), {"custom7"}},
        {QStringLiteral("custom8"), {"custom8"}},
    };
    return table;
}

const QStringList& CSVAthleteRow::nameColumnHeaders()
{
    static const QStringList headers{"name", "athletename", "athlete", "fullname", "swimmer"};
    return headers;
}

const QStringList& CSVAthleteRow::inactiveYesWords()
{
    static const QStringList words{"y", "yes", "true", "1", "x", "-1"};
    return words;
}

const QStringList& CSVAthleteRow::inactiveNoWords()
{
    static const QStringList words{"n", "no", "false", "0"};
    return words;
}

QString CSVAthleteRow::normalizedHeader(const QString& text)
{
    const QString lower = text.toLower();
    QString kept;
    kept.reserve(lower.size());
    for (const QChar c : lower) {
        if (c.isLetterOrNumber())
            kept.append(c);
    }
    return kept;
}

QString CSVAthleteRow::cellText(const QString& key, const QHash<QString, qsizetype>& columns, const QStringList& row)
{
    const auto it = columns.constFind(key);
    if (it == columns.constEnd() || it.value() >= row.size())
        return {};
    return trimmedAsciiSpacesAndTabsView(row.at(it.value())).toString();
}

std::optional<bool> CSVAthleteRow::parseInactive(const QString& value, const QString& header)
{
    const QString word = trimmedAsciiSpacesAndTabsView(value).toString().toLower();
    if (word.isEmpty())
        return std::nullopt;
    if (word == QLatin1String("inactive") || word == QLatin1String("i"))
        return true;
    if (word == QLatin1String("active") || word == QLatin1String("a"))
        return false;
    const bool yes = inactiveYesWords().contains(word);
    const bool no = inactiveNoWords().contains(word);
    if (!yes && !no)
        return std::nullopt;
    const QString column = normalizedHeader(header);
    if (column == QLatin1String("active"))
        return no;
    if (column == QLatin1String("status"))
        return std::nullopt;
    return yes;
}

bool CSVCellReader::endLine()
{
    if (cells_.size() == 1 && trimmedSpacesAndTabsView(cells_.back()).isEmpty()) {
        cells_.clear();
        return false;
    }
    return true;
}

bool CSVCellReader::next()
{
    cells_.clear();
    if (recycle_)
        used_ = 0;
    const QChar* const d = text_.data();
    const qsizetype n = text_.size();
    qsizetype i = at_;
    while (i < n) {
        const qsizetype start = i;
        while (i < n) {
            const char16_t c = d[i].unicode();
            if (c == u',' || c == u'\n' || c == u'\r' || c == u'"')
                break;
            ++i;
        }
        QStringView cell(d + start, i - start);
        if (i < n && d[i] == u'"') {
            // Quotes toggle anywhere in a cell, so the rest of this cell is
            // rewritten into a string of its own, run by run.
            if (used_ == rewritten_.size())
                rewritten_.emplace_back();
            QString& field = rewritten_[used_++];
            field.resize(0);
            field.append(cell);
            bool quoting = false;
            while (i < n) {
                qsizetype run = i;
                if (quoting) {
                    while (run < n && d[run] != u'"' && d[run] != u'\r')
                        ++run;
                    field.append(d + i, run - i);
                    i = run;
                    if (i == n)
                        break;
                    if (d[i] == u'\r') {
                        field += u'\n';
                        i += (i + 1 < n && d[i + 1] == u'\n') ? 2 : 1;
                    } else if (i + 1 < n && d[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                    } else {
                        quoting = false;
                        ++i;
                    }
                    continue;
                }
                while (run < n && d[run] != u'"' && d[run] != u',' && d[run] != u'\n' && d[run] != u'\r')
                    ++run;
                field.append(d + i, run - i);
                i = run;
                if (i == n || d[i] != u'"')
                    break;
                quoting = true;
                ++i;
            }
            cell = field;
        }
        if (i == n) {
            at_ = n;
            // An empty last cell alone on its line is no line.
            if (cell.isEmpty() && cells_.empty())
                return false;
            cells_.push_back(cell);
            return endLine();
        }
        cells_.push_back(cell);
        if (d[i] == u',') {
            ++i;
            if (i == n) {
                at_ = n;
                cells_.push_back(QStringView());
                return endLine();
            }
            continue;
        }
        i += (d[i] == u'\r' && i + 1 < n && d[i + 1] == u'\n') ? 2 : 1;
        if (endLine()) {
            at_ = i;
            return true;
        }
    }
    at_ = n;
    return false;
}

CSVCellTable::CSVCellTable(QStringView text) : reader_(text, CSVCellReader::Lines::kept)
{
    while (reader_.next()) {
        const std::span<const QStringView> line = reader_.cells();
        cells_.insert(cells_.end(), line.begin(), line.end());
        rowStarts_.push_back(qsizetype(cells_.size()));
    }
}

CSVAthleteRows CSVAthleteRow::rowsFromCSV(const QString& text)
{
    CSVAthleteRows result;
    if (text.size() > kRosterCSVMaxChars) {
        result.textTooLong = true;
        return result;
    }
    CSVCellReader reader(text);
    if (!reader.next())
        return result;

    QStringList header;
    for (const QStringView cell : reader.cells())
        header.append(cell.toString());
    // Each field's column, found once for the whole file; -1 for none. A
    // header cell selects the first field in table order that takes it and
    // has no column yet.
    using csv_athlete_row::Field;
    std::array<qsizetype, csv_athlete_row::kFieldCount> at;
    at.fill(-1);
    const QHash<QString, std::vector<Field>>& fieldsByAlias = csv_athlete_row::fieldsByAlias();
    for (qsizetype col = 0; col < header.size(); ++col) {
        const QString cell = normalizedHeader(header.at(col).left(kRosterCSVMaxCellChars));
        bool mapped = false;
        const auto fields = fieldsByAlias.constFind(cell);
        if (fields != fieldsByAlias.cend()) {
            for (const Field field : *fields) {
                if (at[size_t(field)] >= 0)
                    continue;
                at[size_t(field)] = col;
                mapped = true;
                break;
            }
        }
        if (!mapped)
            result.unmatchedHeaders.append(header.at(col).left(kRosterCSVMaxCellChars));
    }
    std::optional<qsizetype> nameColumn;
    if (at[size_t(Field::last)] < 0) {
        for (qsizetype col = 0; col < header.size(); ++col) {
            if (nameColumnHeaders().contains(normalizedHeader(header.at(col).left(kRosterCSVMaxCellChars)))) {
                nameColumn = col;
                break;
            }
        }
        if (!nameColumn)
            return result;
    }
    const QString inactiveHeader =
        at[size_t(Field::inactive)] >= 0 ? header.at(at[size_t(Field::inactive)]) : QString();

    // The text fields the file has columns for, with where each goes.
    using Slot = QString& (*)(CSVAthleteRow&);
    const std::pair<Field, Slot> allTexts[] = {
        {Field::last, [](CSVAthleteRow& r) -> QString& { return r.lastName; }},
        {Field::first, [](CSVAthleteRow& r) -> QString& { return r.firstName; }},
        {Field::middle, [](CSVAthleteRow& r) -> QString& { return r.middleName; }},
        {Field::pref, [](CSVAthleteRow& r) -> QString& { return r.editDetails().preferredName; }},
        {Field::teamCode, [](CSVAthleteRow& r) -> QString& { return r.teamCode; }},
        {Field::teamName, [](CSVAthleteRow& r) -> QString& { return r.editDetails().teamName; }},
        {Field::reg, [](CSVAthleteRow& r) -> QString& { return r.registrationID; }},
        {Field::group, [](CSVAthleteRow& r) -> QString& { return r.group; }},
        {Field::subgroup, [](CSVAthleteRow& r) -> QString& { return r.editDetails().subgroup; }},
        {Field::year, [](CSVAthleteRow& r) -> QString& { return r.editDetails().schoolYear; }},
        {Field::mailTo, [](CSVAthleteRow& r) -> QString& { return r.editDetails().contact.mailTo; }},
        {Field::addr, [](CSVAthleteRow& r) -> QString& { return r.editDetails().contact.address; }},
        {Field::addr2, [](CSVAthleteRow& r) -> QString& { return r.editDetails().contact.address2; }},
        {Field::city, [](CSVAthleteRow& r) -> QString& { return r.editDetails().contact.city; }},
        {Field::state, [](CSVAthleteRow& r) -> QString& { return r.editDetails().contact.state; }},
        {Field::zip, [](CSVAthleteRow& r) -> QString& { return r.editDetails().contact.zip; }},
        {Field::email, [](CSVAthleteRow& r) -> QString& { return r.editDetails().contact.email; }},
        {Field::email2, [](CSVAthleteRow& r) -> QString& { return r.editDetails().contact.email2; }},
        {Field::phone, [](CSVAthleteRow& r) -> QString& { return r.editDetails().contact.dayPhone; }},
        {Field::cell, [](CSVAthleteRow& r) -> QString& { return r.editDetails().contact.cell; }},
        {Field::athEmail, [](CSVAthleteRow& r) -> QString& { return r.editDetails().athleteEmail; }},
        {Field::athCell, [](CSVAthleteRow& r) -> QString& { return r.editDetails().athleteCell; }},
        {Field::notes, [](CSVAthleteRow& r) -> QString& { return r.editDetails().notes; }},
    };
    std::vector<std::pair<Field, Slot>> texts;
    for (const auto& [field, slot] : allTexts) {
        const bool nameField = field == Field::last || field == Field::first || field == Field::middle;
        if (at[size_t(field)] >= 0 && !(nameColumn && nameField))
            texts.emplace_back(field, slot);
    }
    std::vector<csv_athlete_row::ColumnTexts> columnTexts;
    for (const auto& [field, slot] : texts) {
        const bool names = field == Field::last || field == Field::first || field == Field::middle
            || field == Field::pref;
        columnTexts.emplace_back(names);
    }
    // Fields that belong to one athlete or household are not remembered:
    // their values hardly ever repeat, and trying costs a lookup per row.
    std::vector<bool> ownValues(texts.size());
    for (size_t t = 0; t < texts.size(); ++t) {
        switch (texts[t].first) {
        case Field::reg: case Field::addr: case Field::addr2: case Field::email: case Field::email2:
        case Field::athEmail: case Field::phone: case Field::cell: case Field::athCell: case Field::mailTo:
        case Field::notes:
            ownValues[t] = true;
            break;
        default:
            break;
        }
    }
    std::vector<std::pair<Field, int>> customs;
    for (int k = 0; k < 8; ++k) {
        const Field custom = Field(int(Field::custom1) + k);
        if (at[size_t(custom)] >= 0)
            customs.emplace_back(custom, k);
    }
    std::vector<csv_athlete_row::ColumnTexts> customTexts(customs.size());
    csv_athlete_row::ViewMemo<std::optional<QDateTime>> dates(text);
    csv_athlete_row::ViewMemo<Gender> genders(text);
    // The words of the inactive column repeat on every row, and reading one
    // looks at its column's header again.
    csv_athlete_row::ViewMemo<std::optional<bool>> inactives(text);
    const CSVAthleteRow blank;

    while (reader.next()) {
        const std::span<const QStringView> line = reader.cells();
        if (qsizetype(result.rows.size()) >= kRosterCSVMaxRows) {
            // This line and every one after it are left out.
            result.skippedLines += 1;
            while (reader.next())
                result.skippedLines += 1;
            break;
        }
        const qsizetype lineSize = qsizetype(line.size());
        const qsizetype used = std::min(lineSize, header.size());
        if (std::any_of(line.begin(), line.begin() + used,
                        [](QStringView cell) { return cell.size() > kRosterCSVMaxCellChars; })) {
            result.skippedLines += 1;
            continue;
        }
        const auto view = [&](Field field) {
            const qsizetype col = at[size_t(field)];
            return col < 0 || col >= lineSize ? QStringView() : trimmedAsciiSpacesAndTabsView(line[size_t(col)]);
        };

        // A row without a last name is no row: known before one is made.
        PersonName name;
        if (nameColumn) {
            if (*nameColumn < lineSize)
                name = splitPersonName(line[size_t(*nameColumn)].toString());
            if (name.last.isEmpty())
                continue;
        } else if (view(Field::last).isEmpty()) {
            continue;
        }

        // Rows start as copies of one blank row, without details of their
        // own until a cell that goes there is written; only the fields the
        // file has a column for are written.
        CSVAthleteRow& row = result.rows.emplace_back(blank);
        if (nameColumn) {
            row.lastName = std::move(name.last);
            row.firstName = std::move(name.first);
            row.middleName = std::move(name.middle);
        }
        for (size_t t = 0; t < texts.size(); ++t) {
            const QStringView v = view(texts[t].first);
            if (!v.isEmpty())
                texts[t].second(row) = ownValues[t] ? v.toString() : columnTexts[t].get(v);
        }
        for (size_t c = 0; c < customs.size(); ++c) {
            const QStringView v = view(customs[c].first);
            if (!v.isEmpty())
                row.editDetails().custom[customs[c].second] = customTexts[c].get(v);
        }
        row.gender = genders.get(view(Field::gender), [](QStringView t) { return genderFromCode(t.toString()); });
        row.birthDate = dates.get(view(Field::dob), [](QStringView t) { return parseLenientDate(t); });
        row.age = csv_athlete_row::wholeNumber(view(Field::age)).value_or(0);
        if (at[size_t(Field::inactive)] >= 0)
            row.inactive = inactives.get(view(Field::inactive),
                                         [&](QStringView t) { return parseInactive(t.toString(), inactiveHeader); });
    }
    return result;
}

} // namespace qvl
