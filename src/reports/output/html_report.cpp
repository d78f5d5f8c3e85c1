/*
 * Builds a printable report as HTML and, from the same calls, the CSV text of its tables. The add
 * methods append markup to parts in call order; addTable also records a CSV section named after
 * the latest headings and label, so those must be added before their table. Then html puts
 * everything into one document, while printHTML splits it into header and body documents for
 * multi-column printing. Hidden columns and the decimal style are taken when the report is
 * constructed.
 */
#include "reports/output/html_report.h"

#include "model/preferences.h"
#include "model/swim_time.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace qvl {

namespace {

// The length of the parts joined by line feeds.
qsizetype joinedSize(const QStringList& parts)
{
    // Counts one line feed between neighbours: three parts of 10 characters give 2 + 30 = 32. The
    // floor of 0 covers an empty list.
    qsizetype size = std::max<qsizetype>(parts.size() - 1, 0);
    for (const QString& part : parts)
        size += part.size();
    return size;
}

// Appends straight to the caller's buffer, so space reserved from joinedSize is filled without
// building a joined copy first.
void appendJoined(QString& out, const QStringList& parts)
{
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += QLatin1Char('\n');
        out += parts.at(i);
    }
}

// One process-wide set: ActiveHiddenColumnsScope writes it and the HTMLReport constructor copies
// it, so the keys need not be passed along.
QSet<QString>& activeHidden()
{
    static QSet<QString> keys;
    return keys;
}

const QChar middleDot(0x00B7);

} // namespace

const QSet<QString>& HTMLReport::activeHiddenColumns()
{
    return activeHidden();
}

// Replaces the whole set instead of adding to it. A report must be constructed while the scope is
// alive to pick up the keys; its tables may be added later.
ActiveHiddenColumnsScope::ActiveHiddenColumnsScope(QSet<QString> keys)
{
    activeHidden() = std::move(keys);
}

ActiveHiddenColumnsScope::~ActiveHiddenColumnsScope()
{
    activeHidden().clear();
}

HTMLReport::HTMLReport(QString title_, QString subtitle_)
    : title(std::move(title_))
    , subtitle(std::move(subtitle_))
    , hiddenColumns(activeHidden())
    , decimalComma(usesDecimalComma())
{
}

// Starts a new group, under whose name later h3 blocks appear in the CSV. A label still waiting
// for a table is dropped, so it can't land on a table below the new heading.
void HTMLReport::addHeading2(const QString& text)
{
    parts << QStringLiteral("<h2>") + escapedHtml(text) + QStringLiteral("</h2>");
    lastHeading = text;
    m_groupHeading = text;
    m_tableLabel.clear();
}

// Leaves m_groupHeading alone, so tables below carry both names: h2 "Girls", then h3 "25
// Freestyle", gives "Girls · 25 Freestyle".
void HTMLReport::addHeading3(const QString& text)
{
    parts << QStringLiteral("<h3>") + escapedHtml(text) + QStringLiteral("</h3>");
    lastHeading = text;
    m_tableLabel.clear();
}

void HTMLReport::addNote(const QString& text)
{
    parts << QStringLiteral("<p class=\"note\">") + escapedHtml(text) + QStringLiteral("</p>");
}

// Only text is escaped; cssClass goes into the attribute as given and must hold plain class names.
void HTMLReport::addParagraph(const QString& text, const QString& cssClass)
{
    parts << QStringLiteral("<p class=\"") + cssClass + QStringLiteral("\">") + escapedHtml(text)
            + QStringLiteral("</p>");
}

// The label shows on the page at once, but for the CSV it waits until the next addTable uses it or
// a heading clears it.
void HTMLReport::addTableLabel(const QString& text)
{
    addParagraph(text, QStringLiteral("muted"));
    m_tableLabel = text;
}

void HTMLReport::addKeyValueTable(const std::vector<std::pair<QString, QString>>& pairs)
{
    QString html = QStringLiteral("<table class=\"kv\">");
    for (const auto& [label, value] : pairs) {
        // A pair without a value is left out, label and all.
        if (value.isEmpty())
            continue;
        html += QStringLiteral("<tr><th>") + escapedHtml(label) + QStringLiteral("</th><td>") + escapedHtml(value)
            + QStringLiteral("</td></tr>");
    }
    html += QStringLiteral("</table>");
    parts << html;
}

// Blocks are inserted unescaped because they are ready-made HTML; plain text inside them must be
// escaped beforehand. No CSV section is recorded for them.
void HTMLReport::addColumns(const QStringList& blocks)
{
    QString html = QStringLiteral("<div class=\"cols\">");
    for (const QString& block : blocks)
        html += QStringLiteral("<div class=\"col\">") + block + QStringLiteral("</div>");
    html += QStringLiteral("</div>");
    parts << html;
}

// Hidden columns are removed first, so that the CSV section and the page, both built afterwards
// from the same headers, rows and footer, agree.
void HTMLReport::addTable(QStringList headers, std::vector<std::vector<ReportCell>> rows, QStringList align,
                          const QString& cssClass, std::optional<std::vector<ReportCell>> footer,
                          const std::optional<QStringList>& columnKeys)
{
    // Hidden columns: keep the indices whose key is not hidden; shorter rows,
    // alignments and footers are padded with empty cells for the kept ones.
    if (!hiddenColumns.isEmpty()) {
        // Example: headers Name, Age, Time with "Age" hidden keep the indices 0 and 2; a row of
        // two cells becomes its first cell and an empty one.
        std::vector<qsizetype> kept;
        for (qsizetype i = 0; i < headers.size(); ++i) {
            // A column without a key of its own goes by its header text, so columnKeys may be
            // absent or shorter than headers.
            const QString key =
                columnKeys && i < columnKeys->size() ? columnKeys->at(i) : headers.at(i);
            if (!hiddenColumns.contains(key))
                kept.push_back(i);
        }
        // With nothing hidden in this table, short rows aren't padded and long ones aren't cut.
        if (static_cast<qsizetype>(kept.size()) != headers.size()) {
            const auto pickText = [&kept](const QStringList& list) {
                QStringList out;
                for (qsizetype i : kept)
                    out << (i < list.size() ? list.at(i) : QString());
                return out;
            };
            const auto pickCells = [&kept](const std::vector<ReportCell>& list) {
                std::vector<ReportCell> out;
                out.reserve(kept.size());
                for (qsizetype i : kept)
                    out.push_back(i < static_cast<qsizetype>(list.size()) ? list[size_t(i)] : ReportCell());
                return out;
            };
            headers = pickText(headers);
            align = pickText(align);
            if (footer)
                footer = pickCells(*footer);
            for (auto& row : rows)
                row = pickCells(row);
        }
    }

    // The CSV section comes first, under the latest heading, and under the h2
    // above it too: blocks named alike ("25 Freestyle" for girls and for boys)
    // must still say whose they are when the page around them is gone.
    const auto csvField = [this](const ReportCell& cell) {
        // Under a decimal comma the text goes through withDecimalPoints, as a comma left in a
        // number would force the field to be quoted.
        QString text = plainCellText(cell);
        return decimalComma ? withDecimalPoints(text) : text;
    };
    ReportCSVSection section;
    // Right after an h2 both headings hold the same text, which is then written once.
    section.title = m_groupHeading.isEmpty() || m_groupHeading == lastHeading
        ? lastHeading
        : m_groupHeading + QStringLiteral(" \u00B7 ") + lastHeading;
    // A label names one table only, hence the clear: the next table under the same heading starts
    // without it.
    if (!m_tableLabel.isEmpty()) {
        section.title += (section.title.isEmpty() ? QString() : QStringLiteral(" \u00B7 ")) + m_tableLabel;
        m_tableLabel.clear();
    }
    for (const QString& h : headers)
        section.headers << csvField(ReportCell(h));
    const auto csvRow = [&csvField](const std::vector<ReportCell>& row) {
        QStringList out;
        for (const ReportCell& cell : row)
            out << csvField(cell);
        return out;
    };
    section.rows.reserve(rows.size() + (footer ? 1 : 0));
    for (const auto& row : rows)
        section.rows.push_back(csvRow(row));
    // The footer becomes an ordinary last row of the section.
    if (footer)
        section.rows.push_back(csvRow(*footer));
    csvSections.push_back(std::move(section));

    // The letter completes a class name: "r" gives "ar", which the style sheet aligns right.
    // Columns past the end of align get "l"; the base sheet has no "al" rule, so the default left
    // alignment holds.
    const auto letter = [&align](qsizetype i) {
        return i < align.size() ? align.at(i) : QStringLiteral("l");
    };
    // Allows 40 characters per cell and 40 more per row: 100 rows of 5 columns reserve 100 * 6 *
    // 40 + 256 = 24256. The cap of 64 Mi characters limits what a guess alone can claim; the
    // string can still grow past it.
    QString html;
    // A guess at the row markup's size saves most of the regrowing copies.
    html.reserve(qsizetype(std::min<size_t>(rows.size() * (headers.size() + 1) * 40 + 256, 64u << 20)));
    html += QStringLiteral("<table class=\"grid ") + cssClass + QStringLiteral("\"><thead><tr>");
    // Escaping comes before the line feeds are replaced; the other way round the break tags would
    // be escaped and show as text.
    for (qsizetype i = 0; i < headers.size(); ++i)
        // A header may break its text over lines (a meet's name above its
        // date); the page keeps every part on one line.
        html += QStringLiteral("<th class=\"a") + letter(i) + QStringLiteral("\">")
            + escapedHtml(headers.at(i)).replace(QLatin1Char('\n'), QStringLiteral("<br>")) + QStringLiteral("</th>");
    html += QStringLiteral("</tr></thead><tbody>");
    const auto writeRow = [&html, &letter](const std::vector<ReportCell>& row) {
        html += QStringLiteral("<tr>");
        for (size_t i = 0; i < row.size(); ++i)
            html += QStringLiteral("<td class=\"a") + letter(qsizetype(i)) + QStringLiteral("\">") + row[i].toHtml()
                + QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
    };
    for (const auto& row : rows)
        writeRow(row);
    html += QStringLiteral("</tbody>");
    if (footer) {
        html += QStringLiteral("<tfoot>");
        writeRow(*footer);
        html += QStringLiteral("</tfoot>");
    }
    html += QStringLiteral("</table>");
    parts << html;
}

// Puts the report's title and subtitle above the tables only if at least one section has a title;
// otherwise the tables stand alone.
QString HTMLReport::csvText() const
{
    if (csvSections.empty())
        return {};
    const QString tables = reportCSVText(csvSections);
    const bool grouped = std::any_of(csvSections.begin(), csvSections.end(),
                                     [](const ReportCSVSection& s) { return !s.title.isEmpty(); });
    if (!grouped)
        return tables;
    QStringList head;
    // Passing each line as a section with a single header cell gives it the same quoting as the
    // table fields.
    for (const QString& line : {title, normalizedSubtitle(subtitle)}) {
        if (!line.trimmed().isEmpty())
            head << reportCSVText({ReportCSVSection{{}, {line}, {}}});
    }
    return head.isEmpty() ? tables : head.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + tables;
}

// An explicit orientation in the page options beats the report's own landscape flag; automatic,
// like having no options, falls back to it.
bool HTMLReport::landscapeApplies() const
{
    if (!pageOptions)
        return landscape;
    switch (pageOptions->orientation) {
    case ReportOrientation::landscape: return true;
    case ReportOrientation::portrait: return false;
    case ReportOrientation::automatic: return landscape;
    }
    return landscape;
}

int HTMLReport::columnCount() const
{
    if (!pageOptions)
        return 1;
    // Clamps while still 64-bit, so a huge value can't wrap when narrowed to int: 0 gives 1, 7
    // gives 3.
    return int(std::clamp<qint64>(pageOptions->columns, 1, 3));
}

// Leaves the body element open for the caller to close. Style order matters, since among rules of
// equal weight the later wins: base sheet, orientation, page options, then extraStyle.
QString HTMLReport::documentHead(const QString& extraStyle) const
{
    QString head = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") + escapedHtml(title)
        + QStringLiteral("</title><style>") + reportBaseStyleSheet();
    if (landscapeApplies())
        head += QStringLiteral("@page { size: landscape; }");
    if (pageOptions)
        head += pageOptions->styleSheet();
    head += extraStyle + QStringLiteral("</style></head><body>");
    return head;
}

// An empty result means no logo. The form is checked because headerHTML puts the string into the
// src attribute unescaped.
QString HTMLReport::logoForHeader() const
{
    const bool showLogo = pageOptions && pageOptions->showLogo;
    return showLogo && isWellFormedImageDataURI(logoDataURI) ? logoDataURI : QString();
}

// Writes the same content in one of two layouts, a band or a plain head. Without page options the
// defaults of ReportPageOptions apply; the title is written in either case.
QString HTMLReport::headerHTML(const QString& databaseName, const Preferences& preferences) const
{
    const ReportPageOptions options = pageOptions.value_or(ReportPageOptions());
    // Escaped while being built, so it is inserted below as it stands; a second pass would show
    // the entities as text.
    QString teamLine = escapedHtml(preferences.reportHeader1.isEmpty() ? databaseName : preferences.reportHeader1);
    if (!preferences.reportHeader2.isEmpty())
        teamLine += QStringLiteral(" · ") + escapedHtml(preferences.reportHeader2);
    // A set printDate fixes the printed time; otherwise each call takes the current moment, so two
    // renderings can differ.
    const QDateTime when = printDate.value_or(QDateTime::currentDateTime());
    const QLocale locale;
    const QString date = escapedHtml(locale.toString(when.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(", ")
                                     + locale.toString(when.time(), QLocale::ShortFormat));
    const QString logo = logoForHeader();
    const QString sub = normalizedSubtitle(subtitle);

    QString h;
    if (options.showHeaderBand) {
        h += QStringLiteral("<header>");
        if (options.showPrintDate)
            h += QStringLiteral("<div class=\"meta\">") + date + QStringLiteral("<br>Quorvel</div>");
        if (!logo.isEmpty())
            h += QStringLiteral("<img class=\"logo\" src=\"") + logo + QStringLiteral("\" alt=\"\">");
        if (options.showTeamLine)
            h += QStringLiteral("<div class=\"team\">") + teamLine + QStringLiteral("</div>");
        h += QStringLiteral("<h1>") + escapedHtml(title) + QStringLiteral("</h1>");
        if (options.showSubtitle && !sub.isEmpty())
            h += QStringLiteral("<div class=\"sub\">") + escapedHtml(sub) + QStringLiteral("</div>");
        h += QStringLiteral("</header>");
    } else {
        h += QStringLiteral("<div class=\"plainhead\">");
        if (!logo.isEmpty())
            h += QStringLiteral("<img class=\"logo plain\" src=\"") + logo + QStringLiteral("\" alt=\"\">");
        // This date isn't in a header .meta element, so the base sheet's print rule that hides the
        // band's date doesn't reach it.
        if (options.showPrintDate)
            h += QStringLiteral("<div class=\"plainteam\" style=\"float:right;text-transform:none\">") + date
                + QStringLiteral("</div>");
        if (options.showTeamLine)
            h += QStringLiteral("<div class=\"plainteam\">") + teamLine + QStringLiteral("</div>");
        h += QStringLiteral("<h1 class=\"plain\">") + escapedHtml(title) + QStringLiteral("</h1>");
        if (options.showSubtitle && !sub.isEmpty())
            h += QStringLiteral("<div class=\"plainsub\">") + escapedHtml(sub) + QStringLiteral("</div>");
        h += QStringLiteral("</div>");
    }
    return h;
}

// Without page options the footer is shown; only options can turn it off.
QString HTMLReport::footerHTML(const QString& databaseName, const Preferences& preferences) const
{
    if (pageOptions && !pageOptions->showFooter)
        return {};
    const QString name = preferences.reportHeader1.isEmpty() ? databaseName : preferences.reportHeader1;
    return QStringLiteral("<footer>") + escapedHtml(name) + QStringLiteral(" — generated by Quorvel</footer>");
}

QString HTMLReport::html(const QString& databaseName, const Preferences& preferences) const
{
    const bool wrap = pageOptions && pageOptions->columns >= 2;
    const QString head = documentHead({}) + headerHTML(databaseName, preferences);
    const QString foot = footerHTML(databaseName, preferences) + QStringLiteral("</body></html>");
    QString page;
    // Long reports run to megabytes: one allocation instead of a join and
    // several growing copies.
    page.reserve(head.size() + joinedSize(parts) + foot.size() + 32);
    page += head;
    // The wrapper's two tags take 19 + 6 = 25 characters, within the 32 spare ones reserved above.
    if (wrap)
        page += QStringLiteral("<div class=\"mcols\">");
    appendJoined(page, parts);
    if (wrap)
        page += QStringLiteral("</div>");
    page += foot;
    return page;
}

// Gives no job for fewer than two columns. Otherwise the body document holds parts and footer
// without the wrapper that html adds; the column count travels in the job instead.
std::optional<ReportColumnPrintJob> HTMLReport::printHTML(const QString& databaseName,
                                                          const Preferences& preferences) const
{
    const qint64 columns = pageOptions ? pageOptions->columns : 1;
    if (columns < 2)
        return std::nullopt;
    // Cancels the base sheet's body padding of 28px 34px. It is passed as extraStyle and marked
    // important so that earlier body rules can't bring the padding back.
    const QString pageReset = QStringLiteral(
        "html, body { margin:0 !important; padding:0 !important; background:#fff; } ::-webkit-scrollbar { width:0; "
        "height:0; display:none; } ");
    ReportColumnPrintJob job;
    job.title = title;
    job.headerHTML = documentHead(pageReset
                                  + QStringLiteral("body { padding:0 0 8px 0 !important; } header, .plainhead { "
                                                   "margin-bottom:6px; } header .meta { display:none; }"))
        + headerHTML(databaseName, preferences) + QStringLiteral("</body></html>");
    const QString bodyHead = documentHead(pageReset);
    const QString bodyFoot = footerHTML(databaseName, preferences) + QStringLiteral("</body></html>");
    job.bodyHTML.reserve(bodyHead.size() + joinedSize(parts) + bodyFoot.size());
    job.bodyHTML += bodyHead;
    appendJoined(job.bodyHTML, parts);
    job.bodyHTML += bodyFoot;
    job.columns = int(std::min<qint64>(columns, 3));
    job.landscape = landscapeApplies();
    return job;
}

// Joins selector and declaration pairs into text on the first call and keeps the result. The
// alignment of th.ar is repeated under table.grid th.ar because table.grid th is more specific
// than th.ar alone and would keep headers left.
QString reportBaseStyleSheet()
{
    static const char* const rules[][2] = {
        {":root",
         "--ink:#1b1f24; --muted:#5f6a76; --line:#d3e3e8; --accent:#0b6a80; --navy:#0c2d57; --band:#eaf8fa; "
         "--zebra:#f0fafb; --aqua:#5cf2e3; --coral:#ff7a4d; --best:#c9461f; --warn:#b3261e;"},
        {"*", "box-sizing:border-box; -webkit-print-color-adjust:exact; print-color-adjust:exact;"},
        {"body",
         "font-family:-apple-system, \"Helvetica Neue\", Helvetica, Arial, sans-serif; color:var(--ink); margin:0; "
         "padding:28px 34px; font-size:11.5px; line-height:1.35;"},
        {"header",
         "background:var(--navy); color:#fff; padding:11px 16px 10px; margin-bottom:14px; border-radius:6px; "
         "border-bottom:3px solid var(--aqua); position:relative;"},
        {"header:after",
         "content:\"\"; position:absolute; left:50%; bottom:-6px; width:9px; height:9px; margin-left:-4.5px; "
         "border-radius:50%; background:var(--coral);"},
        {"header .team", "font-size:11.5px; color:#c9d6e6; letter-spacing:.04em; text-transform:uppercase;"},
        {"header h1", "font-size:20px; margin:2px 0 0; color:#fff;"},
        {"header .sub", "color:#dbe6f0; font-size:12px; margin-top:2px;"},
        {"header .meta", "float:right; text-align:right; color:#c9d6e6; font-size:10.5px;"},
        {"h2",
         "font-size:14px; margin:18px 0 6px; padding:4px 8px; background:var(--band); color:var(--navy); "
         "border-left:4px solid var(--accent); page-break-after:avoid;"},
        {"h3", "font-size:12.5px; margin:12px 0 4px; color:var(--accent); page-break-after:avoid;"},
        {"p", "margin:4px 0;"},
        {"p.note", "color:var(--muted); font-size:10.5px; font-style:italic;"},
        {"table.grid", "width:100%; border-collapse:collapse; margin:4px 0 10px; page-break-inside:auto;"},
        {"table.grid th",
         "text-align:left; font-weight:600; font-size:10.5px; color:#fff; background:var(--navy); border-bottom:2px "
         "solid var(--accent); padding:4px 6px; white-space:nowrap;"},
        {"table.grid td", "padding:2.5px 6px; border-bottom:1px solid var(--line); vertical-align:top;"},
        {"table.grid tbody tr:nth-child(even) td", "background:var(--zebra);"},
        {"table.grid tr", "page-break-inside:avoid;"},
        {"table.grid tfoot td", "font-weight:600; border-top:1.5px solid var(--navy); background:var(--band);"},
        {"table.grid.compact td, table.grid.compact th", "padding:1.5px 4px; font-size:10.5px;"},
        {"td.ar, th.ar", "text-align:right; font-variant-numeric:tabular-nums;"},
        {"td.ac, th.ac", "text-align:center;"},
        {"table.grid th.ar", "text-align:right;"},
        {"table.grid th.ac", "text-align:center;"},
        {"table.kv", "border-collapse:collapse; margin:4px 0 10px;"},
        {"table.kv th", "text-align:left; color:var(--muted); font-weight:600; padding:2px 12px 2px 0;"},
        {"table.kv td", "padding:2px 0;"},
        {".cols", "display:flex; gap:18px;"},
        {".col", "flex:1;"},
        {".pb", "page-break-after:always;"},
        {".tag",
         "display:inline-block; font-size:9.5px; padding:0 4px; border:1px solid var(--accent); color:var(--accent); "
         "border-radius:3px; margin-left:4px;"},
        {".best", "color:var(--best); font-weight:600;"},
        {".warn", "color:var(--warn);"},
        {".muted", "color:var(--muted);"},
        {".labels", "display:grid; grid-template-columns:repeat(3, 1fr); gap:8px 14px;"},
        {".label", "border:1px dashed var(--line); padding:8px 10px; min-height:66px; font-size:11px;"},
        {"footer",
         "margin-top:16px; padding-top:4px; border-top:2px solid var(--accent); color:var(--muted); font-size:10px;"},
        {"@page", "margin:14mm 12mm;"},
        {"@media print", "body { padding:0; } header .meta { display:none; }"},
    };
    // Each pair becomes one line. The print rule fits the same pattern because its second half
    // holds complete rules, which the added braces enclose.
    static const QString sheet = [] {
        QStringList lines;
        for (const auto& rule : rules)
            lines << QString::fromUtf8(rule[0]) + QStringLiteral(" { ") + QString::fromUtf8(rule[1])
                    + QStringLiteral(" }");
        return lines.join(QLatin1Char('\n'));
    }();
    return sheet;
}

// Drops pieces left empty by trimming, so "A ·  · B " becomes "A · B". The page header and the CSV
// both use it and so show the same subtitle.
QString normalizedSubtitle(const QString& text)
{
    QStringList kept;
    const QStringList pieces = text.split(middleDot);
    for (const QString& piece : pieces) {
        // The view points into piece, which stays alive in pieces; toString makes the copy that is
        // kept.
        const QStringView trimmed = trimmedAsciiSpacesAndTabsView(piece);
        if (!trimmed.isEmpty())
            kept << trimmed.toString();
    }
    return kept.join(QStringLiteral(" · "));
}

// Cells not flagged as markup come back unchanged, not even trimmed, so a literal "<" in them
// survives.
QString plainCellText(const ReportCell& cell)
{
    if (!cell.markup)
        return cell.text;
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    QString t = cell.text;
    // Breaks become spaces before the tags go, or the words on either side would run together.
    t.replace(QStringLiteral("<br>"), QStringLiteral(" "));
    t.replace(QStringLiteral("<br/>"), QStringLiteral(" "));
    t.remove(tag);
    // Entities are decoded after tag removal, so an escaped "<" isn't taken for the start of a
    // tag. The ampersand comes last: decoded first, "&amp;lt;" would become "&lt;" and then a bare
    // "<".
    t.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    t.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    t.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    t.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    t.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return t.trimmed();
}

QString reportCSVText(const std::vector<ReportCSVSection>& sections)
{
    // Line feeds become spaces first, so they can't split a record. The quoting test follows
    // spreadsheetSafeText and thus sees the text as it will be written. Example: Lee, "Al" becomes
    // "Lee, ""Al""".
    const auto field = [](QString f) {
        f.replace(QLatin1Char('\n'), QLatin1Char(' '));
        f = spreadsheetSafeText(f);
        if (f.contains(QLatin1Char(',')) || f.contains(QLatin1Char('"')) || f.contains(QLatin1Char('\r'))) {
            f.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            return QStringLiteral("\"") + f + QStringLiteral("\"");
        }
        return f;
    };
    const auto line = [&field](const QStringList& fields) {
        QStringList out;
        out.reserve(fields.size());
        for (const QString& f : fields)
            out << field(f);
        return out.join(QLatin1Char(','));
    };
    QStringList lines;
    bool first = true;
    for (const ReportCSVSection& s : sections) {
        // The blank line goes before each section but the first, so none trails at the end.
        if (!first)
            lines << QString();
        first = false;
        if (!s.title.isEmpty())
            lines << field(s.title);
        lines << line(s.headers);
        for (const QStringList& row : s.rows)
            lines << line(row);
    }
    return lines.join(QLatin1Char('\n'));
}

// Checks the form without decoding the data. The anchors make the pattern cover the whole string,
// so a quote, a space or a trailing line feed is refused, as is an empty string.
bool isWellFormedImageDataURI(const QString& uri)
{
    static const QRegularExpression form(
        QStringLiteral(R"(\Adata:image/[\w.+-]+;base64,[A-Za-z0-9+/]*=*\z)"));
    return form.match(uri).hasMatch();
}

} // namespace qvl
