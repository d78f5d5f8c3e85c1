#pragma once

// The roster reports that look at people rather than swims: birthdays by
// month, the roster by group with parent and emergency contacts, and one
// summary block per team. Each builder has the catalog's builder signature.

#include "reports/context/report_context.h"
#include "reports/output/html_report.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>

namespace qvl {

HTMLReport birthdaysReport(const ReportContext& context);
HTMLReport rosterContactsReport(const ReportContext& context);
HTMLReport teamSummaryReport(const ReportContext& context);

// The athletes under their exact group code (the empty code included), each
// list in input order.
std::map<QString, QList<Athlete>> athletesByGroupCode(const QList<Athlete>& athletes);

// Group codes in roster order: plain text order, with the empty code placed
// as if it were "~", so athletes without a group come after the ordinary
// codes. Stable.
void sortGroupCodes(QStringList& codes);

} // namespace qvl
