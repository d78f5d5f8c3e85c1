// The reports of the database's setup data: teams with their coaches, the
// code tables and the import log. They cover the whole database whatever the
// filters say, and show no filter line.

#include "analysis/eligibility_engine.h"
#include "model/dates.h"
#include "model/text_fields.h"
#include "reports/catalog/report_catalog.h"

#include <algorithm>

namespace qvl {

namespace setup_reports {
namespace {

// The switch lists its cases without a default, so a compiler can warn when a new team type is not
// handled. A value outside the list gives empty text, and the row then drops out of the team's
// table.
QString teamTypeText(TeamType type)
{
    switch (type) {
    case TeamType::ageGroup: return QStringLiteral("Age Group Team");
    case TeamType::college: return QStringLiteral("College Team");
    case TeamType::highSchool: return QStringLiteral("High School Team");
    case TeamType::masters: return QStringLiteral("Masters Team");
    case TeamType::recreation: return QStringLiteral("Summer Recreation League Team");
    }
    return {};
}

// Works like teamTypeText: a value without a case gives empty text and so no row.
QString registrationBodyText(RegistrationType type)
{
    switch (type) {
    case RegistrationType::uss: return QStringLiteral("USA Swimming");
    case RegistrationType::other: return QStringLiteral("Other / No Registration");
    case RegistrationType::australia: return QStringLiteral("Swimming Australia");
    case RegistrationType::bcssa: return QStringLiteral("BCSSA");
    case RegistrationType::nzsf: return QStringLiteral("Swimming New Zealand");
    case RegistrationType::ssa: return QStringLiteral("Swimming South Africa");
    case RegistrationType::uk: return QStringLiteral("United Kingdom");
    }
    return {};
}

// Joins the texts that have content, so blank address parts leave no doubled separators. With the
// street and state blank, a city and a zip give just "city, zip"; if all are empty the result is
// empty too.
QString joinedNonEmpty(const QStringList& texts, const QString& separator)
{
    QStringList kept;
    for (const QString& text : texts)
        if (!text.isEmpty())
            kept << text;
    return kept.join(separator);
}

// Lists certifications in stored order, separated by semicolons. The expiry date is added in
// brackets only where one is recorded. No certifications give empty text, which leaves the coach's
// cell blank.
QString certificationsText(const std::vector<Certification>& certifications)
{
    QStringList texts;
    for (const Certification& c : certifications) {
        QString text = c.name;
        if (c.expires)
            text += QStringLiteral(" (exp ") + sharedSlashDateFormatter().string(*c.expires) + QLatin1Char(')');
        texts << text;
    }
    return texts.join(QStringLiteral("; "));
}

// Stable sort by a text key in plain character order.
template <typename T, typename Key>
QList<T> sortedByText(QList<T> items, Key key)
{
    // The list was passed by value, so sorting it leaves the caller's data, here the database, in
    // its own order. Items with equal keys keep their stored order.
    std::stable_sort(items.begin(), items.end(),
                     [&key](const T& a, const T& b) { return plainOrderLess(key(a), key(b)); });
    return items;
}

} // namespace
} // namespace setup_reports

// Prints a heading and a key-value table for each team, followed by its coaches. The teams are
// sorted by code in a copy, while coaches appear in database order.
HTMLReport ReportCatalog::teamsReport(const ReportContext& context)
{
    HTMLReport report(QStringLiteral("Teams & Coaches"), QString());
    const QList<Team> teams = setup_reports::sortedByText(context.db.teams, [](const Team& t) { return t.code; });
    for (const Team& team : teams) {
        report.addHeading2(team.code + QStringLiteral(" \u2014 ") + team.name);
        // The key-value table leaves out rows without a value.
        report.addKeyValueTable({
            {QStringLiteral("Short name"), team.shortName},
            {QStringLiteral("LSC"), team.lsc},
            {QStringLiteral("Type"), setup_reports::teamTypeText(team.teamType)},
            {QStringLiteral("Registration"), setup_reports::registrationBodyText(team.registration)},
            {QStringLiteral("Address"),
             setup_reports::joinedNonEmpty({team.address, team.city, team.state, team.zip}, QStringLiteral(", "))},
            {QStringLiteral("Phone"), team.dayPhone},
            {QStringLiteral("Email"), team.email},
            {QStringLiteral("Athletes"), EligibilityEngine::athleteStatusSummary(context.db.athletes, team.id)},
        });
        std::vector<std::vector<ReportCell>> rows;
        // The coaches are matched by team id with a full pass per team, so a coach whose id
        // matches no team does not appear in the report.
        for (const Coach& coach : context.db.coaches) {
            if (coach.teamID != team.id)
                continue;
            rows.push_back({coach.fullName(), coach.title, coach.phone, coach.cell, coach.email,
                            coach.isHead ? QStringLiteral("Yes") : QString(),
                            setup_reports::certificationsText(coach.certifications)});
        }
        // A team without coaches ends after its key-value table, with no empty coach table below
        // it.
        if (!rows.empty())
            report.addTable({QStringLiteral("Coach"), QStringLiteral("Title"), QStringLiteral("Phone"),
                             QStringLiteral("Cell"), QStringLiteral("Email"), QStringLiteral("Head"),
                             QStringLiteral("Certifications")},
                            std::move(rows));
    }
    return report;
}

// Prints one table for each code type that has codes, each sorted by code. The sections follow the
// order of the types array, not the order in the database.
HTMLReport ReportCatalog::codesReport(const ReportContext& context)
{
    HTMLReport report(QStringLiteral("Codes"), QString());
    // Pairs each code type with its heading and fixes the order of the sections. Codes of a type
    // not listed here are not printed, so a new type needs a line in this table. The headings are
    // read as Latin-1.
    static const std::pair<CodeType, const char*> types[] = {
        {CodeType::group, "Group"},
        {CodeType::subgroup, "Subgroup"},
        {CodeType::schoolYear, "School Year"},
        {CodeType::teamDivision, "Team Division"},
        {CodeType::wmGroup, "Workout Group"},
        {CodeType::wmSubgroup, "Workout Subgroup"},
        {CodeType::meetType, "Meet Type"},
        {CodeType::meetDivision, "Meet Division"},
    };
    for (const auto& [type, heading] : types) {
        QList<Code> codes;
        for (const Code& code : context.db.codes)
            if (code.type == type)
                codes.append(code);
        // Types without codes are passed over before the heading is added, so no section is left
        // empty.
        if (codes.isEmpty())
            continue;
        // Sorting replaces the list collected for this type; codes that are equal stay in database
        // order.
        codes = setup_reports::sortedByText(codes, [](const Code& c) { return c.code; });
        report.addHeading3(QString::fromLatin1(heading));
        std::vector<std::vector<ReportCell>> rows;
        for (const Code& code : codes)
            rows.push_back({code.code, code.description});
        report.addTable({QStringLiteral("Code"), QStringLiteral("Description")}, std::move(rows), {},
                        QStringLiteral("compact"));
    }
    return report;
}

// Prints the log entries in the order they are stored, each with a heading, its summary and, if
// there were any, a table of exceptions. An empty log gives one sentence instead of a blank page.
HTMLReport ReportCatalog::importLogReport(const ReportContext& context)
{
    HTMLReport report(QStringLiteral("Import / Export Log"), QString());
    if (context.db.importLog.isEmpty()) {
        report.addParagraph(QStringLiteral("No imports yet."), QString());
        return report;
    }
    for (const ImportLogEntry& entry : context.db.importLog) {
        report.addHeading3(mediumDateText(entry.date) + QStringLiteral("  ") + entry.kind + QStringLiteral(" \u2014 ")
                           + entry.fileName);
        report.addParagraph(entry.summary, QString());
        // An entry without exceptions is complete after its summary, so the table is skipped.
        if (entry.exceptions.isEmpty())
            continue;
        std::vector<std::vector<ReportCell>> rows;
        // Each exception becomes a row of its single cell, matching the one header.
        for (const QString& exception : entry.exceptions)
            rows.push_back({exception});
        report.addTable({QStringLiteral("Exceptions")}, std::move(rows), {}, QStringLiteral("compact"));
    }
    return report;
}

} // namespace qvl
