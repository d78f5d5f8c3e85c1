#pragma once

// What a report page set to newspaper columns hands to column printing: a
// document holding only the page header and one holding only the body.

#include <QString>

namespace qvl {

struct ReportColumnPrintJob {
    QString title;
    QString headerHTML;
    QString bodyHTML;
    int columns = 2;
    bool landscape = false;

    bool operator==(const ReportColumnPrintJob&) const = default;
};

} // namespace qvl
