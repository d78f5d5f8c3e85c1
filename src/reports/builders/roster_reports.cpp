// The reports that list the roster: athletes, registration and contacts,
// medical sheets and mailing labels. All take their athletes, in order, from
// the context's athlete list and show the stored age.

#include "model/dates.h"
#include "model/report_cell.h"
#include "model/text_fields.h"
#include "reports/catalog/report_catalog.h"

namespace qvl {

namespace roster_reports {
namespace {

// Returns the stored raw value of the gender unchanged, so the text shown in the athletes table
// and in the medical headings depends on how the enum is stored. Changing those raw values would
// change both reports.
QString genderLetter(Gender gender)
{
    return rawValue(gender);
}

// A missing date gives an empty string, so the cell stays blank. The optional is tested before it
// is dereferenced, and callers can pass an unset birth date without a check of their own.
QString slashDate(const std::optional<QDateTime>& date)
{
    return date ? sharedSlashDateFormatter().string(*date) : QString();
}

// Turns the stored status into the wording shown in the registration list. The switch has no
// default branch, so a compiler with switch warnings on can point out a newly added status that
// has no text here.
QString registrationStatusText(RegistrationStatus status)
{
    switch (status) {
    case RegistrationStatus::none: return QStringLiteral("(none)");
    case RegistrationStatus::new_: return QStringLiteral("New");
    case RegistrationStatus::renewal: return QStringLiteral("Renewal");
    case RegistrationStatus::seasonal: return QStringLiteral("Seasonal");
    case RegistrationStatus::noReg: return QStringLiteral("X - No Reg");
    }
    // Reached only by a value outside the listed cases; it reads the same as no status at all.
    return QStringLiteral("(none)");
}

// A value and, when there is one, two spaces and its phone.
QString withPhone(const QString& value, const QString& phone)
{
    // The test is on the phone alone. A name without a phone comes back unchanged, and two empty
    // inputs give an empty string, which lets the key-value table drop the row. A phone without a
    // name still shows, after two leading spaces.
    return phone.isEmpty() ? value : value + QStringLiteral("  ") + phone;
}

// Takes the text by value, so the removal works on a local copy and the caller's string is left as
// it was. Every U+001F character is dropped, wherever it stands.
QString withoutMarkers(QString html)
{
    return html.remove(QChar(0x1F));
}

} // namespace
} // namespace roster_reports

HTMLReport ReportCatalog::athletesReport(const ReportContext& context)
{
    HTMLReport report = startReport(context, QStringLiteral("Athletes"));
    const Preferences& display = context.db.preferences;
    const bool showBirth = display.showBirthDate;
    // The list is fetched once and kept, because it drives the rows, the reserved size and the
    // count in the closing note. All three therefore describe the same athletes.
    const QList<Athlete> athletes = context.athletes();
    std::vector<std::vector<ReportCell>> rows;
    rows.reserve(size_t(athletes.size()));
    for (const Athlete& a : athletes) {
        // The display settings blank what they hide, as the birth date does.
        rows.push_back({a.displayName(display.nameCase), roster_reports::genderLetter(a.gender),
                        display.showAthleteAge ? knownAgeText(a.age) : QString(),
                        showBirth ? roster_reports::slashDate(a.birthDate) : QString(),
                        context.index.teamCode(a.teamID), a.groupCode, a.subgroupCode,
                        display.showSchoolYear ? a.schoolYear : QString(), a.registrationID,
                        a.isInactive ? QStringLiteral("Inactive") : QString(), a.athleteEmail, a.primary.mailTo,
                        a.primary.cell, a.primary.email});
    }
    // Headers, alignments and the cells of each row are matched by position, 14 of each. A column
    // added or moved here must be added or moved in the row above and in the alignment list below
    // as well.
    const QStringList headers{QStringLiteral("Athlete"), QStringLiteral("G"), QStringLiteral("Age"),
                              QStringLiteral("Birth"), QStringLiteral("Team"), QStringLiteral("Group"),
                              QStringLiteral("Sub"), QStringLiteral("Yr"), QStringLiteral("Reg ID"), QString(),
                              QStringLiteral("Athlete Email"), QStringLiteral("Parent / Guardian"),
                              QStringLiteral("Cell"), QStringLiteral("Email")};
    // The status column has no header; its key lets the user hide it.
    QStringList keys = headers;
    // Index 9 is the empty header that follows "Reg ID", counting "Athlete" as 0. A column
    // inserted before it shifts the status column, and this index has to move with it or another
    // column's key is overwritten.
    keys[9] = QStringLiteral("Status");
    report.addTable(headers, std::move(rows),
                    {QStringLiteral("l"), QStringLiteral("c"), QStringLiteral("r"), QStringLiteral("l"),
                     QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("c"),
                     QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("l"),
                     QStringLiteral("l"), QStringLiteral("l")},
                    QStringLiteral("compact"), std::nullopt, keys);
    // The word stays plural for every count.
    report.addNote(QString::number(athletes.size()) + QStringLiteral(" athletes"));
    return report;
}

// Builds one row of 12 cells per athlete, with all contact columns taken from the primary contact.
// Only the name case is read from the preferences, so age and birth date appear here whatever the
// display settings for the athletes table say.
HTMLReport ReportCatalog::registrationReport(const ReportContext& context)
{
    HTMLReport report = startReport(context, QStringLiteral("Registration & Contact List"), true);
    std::vector<std::vector<ReportCell>> rows;
    for (const Athlete& a : context.athletes()) {
        const ContactInfo& c = a.primary;
        rows.push_back({a.displayName(context.db.preferences.nameCase), knownAgeText(a.age), roster_reports::slashDate(a.birthDate),
                        a.registrationID, roster_reports::registrationStatusText(a.registration.status), c.mailTo,
                        c.address, c.cityStateZip(), c.dayPhone, c.cell, c.email, a.athleteEmail});
    }
    report.addTable({QStringLiteral("Athlete"), QStringLiteral("Age"), QStringLiteral("Birth"),
                     QStringLiteral("Reg ID"), QStringLiteral("Status"), QStringLiteral("Mail To"),
                     QStringLiteral("Address"), QStringLiteral("City/State/Zip"), QStringLiteral("Phone"),
                     QStringLiteral("Cell"), QStringLiteral("Email"), QStringLiteral("Athlete Email")},
                    std::move(rows), {}, QStringLiteral("compact"));
    return report;
}

HTMLReport ReportCatalog::medicalReport(const ReportContext& context)
{
    HTMLReport report = startReport(context, QStringLiteral("Medical & Emergency Information"));
    for (const Athlete& a : context.athletes()) {
        // The heading joins name, gender and age, with the brackets added here. The age comes as a
        // suffix placed directly after the gender, so any separator between the two has to come
        // from knownAgeSuffix.
        report.addHeading3(a.displayName(context.db.preferences.nameCase) + QStringLiteral("  (") + roster_reports::genderLetter(a.gender) + knownAgeSuffix(a.age) + QLatin1Char(')'));
        const MedicalInfo& m = a.medical;
        // The key-value table leaves out rows without a value.
        report.addKeyValueTable({
            {QStringLiteral("Condition"), m.condition},
            {QStringLiteral("Medication"), m.medication},
            {QStringLiteral("Allergies"), m.allergies},
            {QStringLiteral("Doctor"), roster_reports::withPhone(m.doctorName, m.doctorPhone)},
            {QStringLiteral("Emergency"), roster_reports::withPhone(m.emergencyContact, m.emergencyPhone)},
            {QStringLiteral("Parent/Guardian"), roster_reports::withPhone(a.primary.mailTo, a.primary.cell)},
            {QStringLiteral("Notes"), m.notes},
        });
    }
    return report;
}

HTMLReport ReportCatalog::labelsReport(const ReportContext& context)
{
    // The labels are assembled as raw HTML and appended to the report's parts directly, not
    // through one of the add methods. This function must therefore do its own escaping and close
    // its own tags.
    HTMLReport report = startReport(context, QStringLiteral("Mailing Labels"));
    QString block = QStringLiteral("<div class=\"labels\">");
    for (const Athlete& a : context.athletes()) {
        const ContactInfo& c = a.primary;
        // The contact's mailing name wins. Without one the label is addressed to the parents, and
        // the trim removes the space left by a missing name: an empty first name with last name
        // "Lee" gives "Parents of Lee". The name line is thus never empty, and each athlete gets a
        // label.
        QString name = c.mailTo;
        if (name.isEmpty())
            name = QStringLiteral("Parents of ") + trimmedSpacesAndTabs(a.firstName + QLatin1Char(' ') + a.lastName);
        QStringList lines;
        // Empty lines are skipped, so a contact without a second address line leaves no gap in the
        // label. Each line is escaped before the join, since escaping afterwards would also turn
        // the <br> separators into visible text.
        for (const QString& line : {name, c.address, c.address2, c.cityStateZip()})
            if (!line.isEmpty())
                lines << escapedHtml(line);
        block += QStringLiteral("<div class=\"label\">") + lines.join(QStringLiteral("<br>")) + QStringLiteral("</div>");
    }
    block += QStringLiteral("</div>");
    // The markers are stripped once from the finished block, which covers every field that went
    // into it.
    report.parts << roster_reports::withoutMarkers(block);
    return report;
}

} // namespace qvl
