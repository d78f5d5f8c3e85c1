#pragma once

// The page every report builder fills: headings, notes, key-value tables,
// side-by-side blocks and grid tables. It becomes the screen page, the CSV
// text of its tables and, for pages set to newspaper columns, the two
// documents of column printing. The page carries no script; text from data is
// always escaped, and only markup the program builds (`ReportCell::html`, the
// blocks of `addColumns`) is inserted as it is.

#include "model/report_cell.h"
#include "model/text_fields.h"
#include "reports/columns/report_column_print_job.h"
#include "reports/settings/report_page_options.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace qvl {

struct Preferences;

// One grid table as the CSV text records it.
struct ReportCSVSection {
    QString title;
    QStringList headers;
    std::vector<QStringList> rows;

    bool operator==(const ReportCSVSection&) const = default;
};

class HTMLReport {
public:
    HTMLReport(QString title, QString subtitle);

    QString title;
    QString subtitle;
    // The builder asks for a landscape page (wide reports).
    bool landscape = false;
    std::optional<ReportPageOptions> pageOptions;
    // A `data:` image URI; shown only when the page options ask for the logo
    // and it is a well-formed base64 image URI.
    QString logoDataURI;
    // Body fragments in order, each a single line.
    QStringList parts;
    std::vector<ReportCSVSection> csvSections;
    // The text of the latest h2 or h3, unescaped.
    QString lastHeading;
    // Column keys switched off, copied from `activeHiddenColumns()` when the
    // report is made.
    const QSet<QString> hiddenColumns;
    // CSV copies of times and numbers get a decimal point when shown times
    // use a decimal comma; taken from the user's setting when the report is
    // made.
    bool decimalComma = false;

    // The column keys that reports made now hide. Main thread only; set it
    // through `ActiveHiddenColumnsScope`, so it is empty again however the
    // builder ends.
    static const QSet<QString>& activeHiddenColumns();

    void addHeading2(const QString& text);
    void addHeading3(const QString& text);
    void addNote(const QString& text);
    // `cssClass` is the program's own class name, written as it stands.
    void addParagraph(const QString& text, const QString& cssClass);
    // A muted line naming the one table that follows (a round of an event):
    // the table's CSV title names it after its headings.
    void addTableLabel(const QString& text);
    void addKeyValueTable(const std::vector<std::pair<QString, QString>>& pairs);
    // Blocks of markup built by the program, side by side.
    void addColumns(const QStringList& blocks);
    // One grid table and its CSV section. `align` holds "l", "c" or "r" per
    // column ("l" where missing); `cssClass` is "compact" or ""; a column
    // without a key in `columnKeys` is matched by its header text.
    void addTable(QStringList headers, std::vector<std::vector<ReportCell>> rows, QStringList align = {},
                  const QString& cssClass = {}, std::optional<std::vector<ReportCell>> footer = std::nullopt,
                  const std::optional<QStringList>& columnKeys = std::nullopt);

    // Landscape applies when the options say landscape, or when they say
    // automatic (or there are none) and the builder asked for it.
    bool landscapeApplies() const;
    int columnCount() const;

    // The CSV text of the report as it is saved. A report whose tables sit
    // under headings (a list per gender and event, per team) starts with its
    // title and subtitle, which say what every block belongs to (the course,
    // the age group); a report of plain tables is its tables alone, so that
    // a roster saved as CSV reads back as one. "" without tables.
    QString csvText() const;

    // The screen page.
    QString html(const QString& databaseName, const Preferences& preferences) const;
    // The document up to and including <body>.
    QString documentHead(const QString& extraStyle) const;
    QString headerHTML(const QString& databaseName, const Preferences& preferences) const;
    QString footerHTML(const QString& databaseName, const Preferences& preferences) const;
    // The column-print documents; none for a page of one column.
    std::optional<ReportColumnPrintJob> printHTML(const QString& databaseName, const Preferences& preferences) const;

    // The print date shown in the header; the current time unless set (tests).
    std::optional<QDateTime> printDate;

private:
    QString logoForHeader() const;

    // The latest h2 while the latest heading is an h3 under it: a table under
    // the h3 belongs to both, so its CSV title names both.
    QString m_groupHeading;
    // The label of the next table only.
    QString m_tableLabel;
};

// Sets the column keys hidden in reports made while it lives, and empties
// them again when it ends.
class ActiveHiddenColumnsScope {
public:
    explicit ActiveHiddenColumnsScope(QSet<QString> keys);
    ~ActiveHiddenColumnsScope();
    ActiveHiddenColumnsScope(const ActiveHiddenColumnsScope&) = delete;
    ActiveHiddenColumnsScope& operator=(const ActiveHiddenColumnsScope&) = delete;
};

// The base style sheet of every report page, one rule per line.
QString reportBaseStyleSheet();

// Subtitle pieces separated by "·", trimmed, empty ones dropped, joined by
// " · ".
QString normalizedSubtitle(const QString& text);

// A cell as plain text: a plain cell as it stands; a markup cell with line
// breaks as spaces, tags removed, the five entities decoded and trimmed.
QString plainCellText(const ReportCell& cell);

// The CSV text of the sections: a blank line between sections, a title line
// when there is a title, the header line, one line per row; fields with a
// comma, quote or carriage return quoted; line feeds inside fields become
// spaces; no line feed at the end and no byte-order mark.
QString reportCSVText(const std::vector<ReportCSVSection>& sections);

// A `data:image/...;base64,...` URI that is safe to put into an attribute.
bool isWellFormedImageDataURI(const QString& uri);

} // namespace qvl
