/*
 * Turns a failure into the sentence shown to the user: loadFailed, pdfFailed and timedOut splice
 * `message` in between parentheses, while the two layout checks have fixed texts and ignore it.
 */
#include "views/reports/report_column_print_error.h"

namespace qvl {

QString ReportColumnPrintError::text() const
{
    switch (kind) {
    case Kind::loadFailed: return QStringLiteral("The report couldn't be laid out (") + message + QStringLiteral(").");
    case Kind::pdfFailed: return QStringLiteral("The PDF couldn't be made (") + message + QStringLiteral(").");
    case Kind::timedOut: return QStringLiteral("The web view took too long (") + message + QStringLiteral(").");
    case Kind::measureFailed: return QStringLiteral("The report's layout couldn't be measured.");
    case Kind::unexpectedPDF: return QStringLiteral("The web view's PDF didn't cover the whole report.");
    }
    // Reached only when `kind` holds a value outside the enumerators; the text is then empty.
    return {};
}

} // namespace qvl
