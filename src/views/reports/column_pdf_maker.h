#pragma once

// Makes the PDF of a report page set to newspaper columns: the header laid
// out once across the top of the first page, the body laid out in a narrow
// page, measured, cut into bands and set in two or three columns per page,
// with table heads repeated where a table continues. The pages are vector
// PDF: each band is the one body page, clipped and placed.

#include "reports/columns/report_column_print_job.h"
#include "views/reports/report_column_print_error.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <variant>

namespace qvl {

struct ColumnPDF {
    QByteArray data;
    // Set when a table is wider than its column and is cut at the edge.
    std::optional<QString> warning;
};

// "A table is too wide for this many columns and is cut at the column's edge
// — try fewer columns or Landscape."
QString columnTooWideWarning();

struct ColumnPDFLimits {
    std::chrono::milliseconds load{30000};
    std::chrono::milliseconds measure{30000};
    std::chrono::milliseconds pdf{60000};
};

using ColumnPDFDone = std::function<void(std::variant<ColumnPDF, ReportColumnPrintError>)>;

// Starts making the PDF for `paper` (points); `done` is called once, on the
// main thread, after every off-screen page of the run has been closed.
void makeColumnPDF(const ReportColumnPrintJob& job, QSizeF paper, ColumnPDFDone done,
                   ColumnPDFLimits limits = {});

} // namespace qvl
