#include "formats/csv/csv_athlete_row.h"

#include "formats/sdif/sdif_fields.h"
#include "model/dates.h"
#include "model/text_fields.h"

#include <algorithm>

namespace qvl {

namespace {

QString trimmedBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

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

} // namespace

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
    return trimmedBlanks(row.at(it.value()));
}

std::optional<bool> CSVAthleteRow::parseInactive(const QString& value, const QString& header)
{
    const QString word = trimmedBlanks(value).toLower();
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

CSVAthleteRows CSVAthleteRow::rowsFromCSV(const QString& text)
{
    CSVAthleteRows result;
    if (text.size() > kRosterCSVMaxChars) {
        result.textTooLong = true;
        return result;
    }
    const std::vector<QStringList> lines = parseCSVRows(text);
    if (lines.empty())
        return result;

    const QStringList& header = lines.front();
    QHash<QString, qsizetype> columns;
    for (qsizetype col = 0; col < header.size(); ++col) {
        const QString cell = normalizedHeader(header.at(col).left(kRosterCSVMaxCellChars));
        bool mapped = false;
        for (const auto& [key, aliases] : normalizedAliases()) {
            if (columns.contains(key) || !aliases.contains(cell))
                continue;
            columns.insert(key, col);
            mapped = true;
            break;
        }
        if (!mapped)
            result.unmatchedHeaders.append(header.at(col).left(kRosterCSVMaxCellChars));
    }
    std::optional<qsizetype> nameColumn;
    if (!columns.contains(QStringLiteral("last"))) {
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
        columns.contains(QStringLiteral("inactive")) ? header.at(columns.value(QStringLiteral("inactive"))) : QString();

    for (size_t i = 1; i < lines.size(); ++i) {
        const QStringList& line = lines[i];
        if (qsizetype(result.rows.size()) >= kRosterCSVMaxRows) {
            result.skippedLines += qint64(lines.size() - i);
            break;
        }
        const qsizetype used = std::min(line.size(), header.size());
        if (std::any_of(line.cbegin(), line.cbegin() + used,
                        [](const QString& cell) { return cell.size() > kRosterCSVMaxCellChars; })) {
            result.skippedLines += 1;
            continue;
        }
        const auto cell = [&](const char* key) { return cellText(QString::fromLatin1(key), columns, line); };

        CSVAthleteRow row;
        if (nameColumn) {
            if (*nameColumn < line.size()) {
                const PersonName name = splitPersonName(line.at(*nameColumn));
                row.lastName = name.last;
                row.firstName = name.first;
                row.middleName = name.middle;
            }
        } else {
            row.lastName = cell("last");
            row.firstName = cell("first");
            row.middleName = cell("middle");
        }
        if (row.lastName.isEmpty())
            continue;
        row.preferredName = cell("pref");
        row.teamCode = cell("teamcode");
        row.teamName = cell("teamname");
        row.registrationID = cell("reg");
        row.group = cell("group");
        row.subgroup = cell("subgroup");
        row.schoolYear = cell("year");
        row.contact.mailTo = cell("mailto");
        row.contact.address = cell("addr");
        row.contact.address2 = cell("addr2");
        row.contact.city = cell("city");
        row.contact.state = cell("state");
        row.contact.zip = cell("zip");
        row.contact.email = cell("email");
        row.contact.email2 = cell("email2");
        row.contact.dayPhone = cell("phone");
        row.contact.cell = cell("cell");
        row.athleteEmail = cell("athemail");
        row.athleteCell = cell("athcell");
        row.notes = cell("notes");
        for (int k = 0; k < 8; ++k)
            row.custom[k] = cellText(QStringLiteral("custom") + QString::number(k + 1), columns, line);
        row.gender = genderFromCode(cell("gender"));
        row.birthDate = parseLenientDate(cell("dob"));
        bool ok = false;
        const qint64 age = cell("age").toLongLong(&ok, 10);
        row.age = ok ? age : 0;
        row.inactive = parseInactive(cell("inactive"), inactiveHeader);
        result.rows.push_back(std::move(row));
    }
    return result;
}

} // namespace qvl
