#pragma once

// One body cell of a report table. Text that comes from data is always
// escaped when the table is written; only cells the program itself builds as
// HTML (such as split times with bold laps) carry markup, and they say so by
// their type, never by a character inside the text.

#include <QString>

#include <utility>

namespace qvl {

// "&", "<", ">" and the double quote as "&amp;", "&lt;", "&gt;" and "&quot;".
QString escapedHtml(const QString& text);

struct ReportCell {
    QString text;
    // The text is HTML the program built, to be inserted as it is.
    bool markup = false;

    // A plain cell (escaped when written); implicit, so plain texts serve as
    // cells wherever a table takes them.
    ReportCell(QString plainText = {}) : text(std::move(plainText)) {}

    static ReportCell html(QString markup)
    {
        ReportCell cell(std::move(markup));
        cell.markup = true;
        return cell;
    }

    // The cell's content as HTML.
    QString toHtml() const { return markup ? text : escapedHtml(text); }

    bool operator==(const ReportCell&) const = default;
};

} // namespace qvl
