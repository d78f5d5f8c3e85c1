#pragma once

// The failures of laying out, measuring and printing a report off screen,
// with the text the report window shows for each.

#include <QString>

namespace qvl {

struct ReportColumnPrintError {
    enum class Kind {
        loadFailed,    // the page did not load; `message` says why
        pdfFailed,     // the PDF could not be made or read; `message` says why
        timedOut,      // a step took too long; `message` names the step
        measureFailed, // the measurer gave no usable layout
        unexpectedPDF, // a PDF page does not cover the whole laid-out page
    };
    Kind kind = Kind::loadFailed;
    QString message;

    QString text() const;
    bool operator==(const ReportColumnPrintError&) const = default;
};

} // namespace qvl
