/*
 * Checks the report class that collects page fragments and CSV sections side by side. Headings,
 * notes and tables are added in page order; each table also yields a CSV section titled from the
 * headings before it. The tests compare the collected parts first, then the finished outputs: the
 * whole page, the separate header and body for printing in columns, and the CSV text. Expected
 * strings are exact, so a changed space or attribute in the markup shows up here.
 */
#include "reports/output/html_report.h"

#include "model/preferences.h"

#include <gtest/gtest.h>

using namespace qvl;

namespace {

// The decimal sign and print date are set by hand, so that results do not change with the
// machine's settings or clock. Tests that need a comma switch it on themselves.
HTMLReport report(const QString& title = QStringLiteral("Roster"), const QString& subtitle = {})
{
    HTMLReport r(title, subtitle);
    r.decimalComma = false;
    r.printDate = QDateTime(QDate(2026, 3, 9), QTime(17, 5));
    return r;
}

// Without arguments both header lines are empty, and the page then shows the database name as the
// team.
Preferences prefs(const QString& header1 = {}, const QString& header2 = {})
{
    Preferences p;
    p.reportHeader1 = header1;
    p.reportHeader2 = header2;
    return p;
}

} // namespace

TEST(HTMLReportTest, BaseStyleSheetHasItsRulesInOrderOnePerLine)
{
    const QStringList lines = reportBaseStyleSheet().split(QLatin1Char('\n'));
    // The checks below index up to 38, so a wrong count has to stop the test here.
    ASSERT_EQ(lines.size(), 39);
    EXPECT_TRUE(lines[0].startsWith(":root { --ink:#1b1f24;"));
    EXPECT_EQ(lines[2], "body { font-family:-apple-system, \"Helvetica Neue\", Helvetica, Arial, sans-serif; "
                        "color:var(--ink); margin:0; padding:28px 34px; font-size:11.5px; line-height:1.35; }");
    EXPECT_EQ(lines[16], "table.grid tbody tr:nth-child(even) td { background:var(--zebra); }");
    EXPECT_EQ(lines[37], "@page { margin:14mm 12mm; }");
    EXPECT_EQ(lines[38], "@media print { body { padding:0; } header .meta { display:none; } }");
    // The page puts the landscape rule directly behind the last rule, as the page test below
    // expects, so a trailing line feed would show up there.
    EXPECT_FALSE(reportBaseStyleSheet().endsWith(QLatin1Char('\n')));
}

TEST(HTMLReportTest, FragmentsEscapeDataAndRecordTheLatestHeading)
{
    HTMLReport r = report();
    r.addHeading2(QStringLiteral("Boys & \"Girls\" <12>"));
    // Apostrophes stay as they are, while &, <, > and double quotes are escaped.
    r.addNote(QStringLiteral("it's"));
    r.addParagraph(QStringLiteral("a<b"), QStringLiteral("muted"));
    // The row with an empty value is left out. When no row remains, as in the next call, the empty
    // table element is still written, so each call adds exactly one part.
    r.addKeyValueTable({{QStringLiteral("Meet"), QStringLiteral("A&B")}, {QStringLiteral("Empty"), QString()}});
    r.addKeyValueTable({{QStringLiteral("Nothing"), QString()}});
    // Columns take finished markup and insert it unescaped, so text from data has to be escaped
    // before it is passed in.
    r.addColumns({QStringLiteral("<b>one</b>"), QStringLiteral("two")});
    ASSERT_EQ(r.parts.size(), 6);
    EXPECT_EQ(r.parts[0], "<h2>Boys &amp; &quot;Girls&quot; &lt;12&gt;</h2>");
    // The heading is remembered in its raw form, because it is reused as a CSV title, where HTML
    // entities would be wrong.
    EXPECT_EQ(r.lastHeading, "Boys & \"Girls\" <12>");
    EXPECT_EQ(r.parts[1], "<p class=\"note\">it's</p>");
    EXPECT_EQ(r.parts[2], "<p class=\"muted\">a&lt;b</p>");
    EXPECT_EQ(r.parts[3], "<table class=\"kv\"><tr><th>Meet</th><td>A&amp;B</td></tr></table>");
    EXPECT_EQ(r.parts[4], "<table class=\"kv\"></table>");
    EXPECT_EQ(r.parts[5], "<div class=\"cols\"><div class=\"col\"><b>one</b></div><div class=\"col\">two</div></div>");
}

TEST(HTMLReportTest, TableWritesPlainCellsEscapedAndMarkupCellsAsTheyAre)
{
    HTMLReport r = report();
    // The same text is passed once as plain text and once as markup, to show that the cell's kind,
    // not its content, decides on escaping. The empty style class leaves a space in "grid ". The
    // literal with \x1f is split because the b would otherwise be read as another hex digit.
    r.addTable({QStringLiteral("Name"), QStringLiteral("Note")},
               {{ReportCell(QStringLiteral("<b>word</b>")), ReportCell::html(QStringLiteral("<b>word</b>"))},
                {ReportCell(QStringLiteral("a\x1f" "b"))}},
               {QStringLiteral("l"), QStringLiteral("r")}, QString(), std::vector<ReportCell>{QStringLiteral("Total")});
    EXPECT_EQ(r.parts.last(),
              "<table class=\"grid \"><thead><tr><th class=\"al\">Name</th><th class=\"ar\">Note</th></tr></thead>"
              "<tbody><tr><td class=\"al\">&lt;b&gt;word&lt;/b&gt;</td><td class=\"ar\"><b>word</b></td></tr>"
              "<tr><td class=\"al\">a\x1f" "b</td></tr></tbody>"
              "<tfoot><tr><td class=\"al\">Total</td></tr></tfoot></table>");
    ASSERT_EQ(r.csvSections.size(), 1u);
    const ReportCSVSection& s = r.csvSections[0];
    EXPECT_EQ(s.title, "");
    // Two body rows and the footer, which the CSV carries as an ordinary last row.
    ASSERT_EQ(s.rows.size(), 3u);
    // The plain cell keeps its tags as text, while the markup cell loses them.
    EXPECT_EQ(s.rows[0], (QStringList{QStringLiteral("<b>word</b>"), QStringLiteral("word")}));
    // The unit separator in data is ordinary text, not a switch to markup.
    EXPECT_EQ(s.rows[1], QStringList{QStringLiteral("a\x1f" "b")});
    EXPECT_EQ(s.rows[2], QStringList{QStringLiteral("Total")});
}

TEST(HTMLReportTest, HiddenColumnsLeaveHtmlAndCsvKeepingAlignmentAndPaddingShortRows)
{
    const QStringList headers{QStringLiteral("Name"), QStringLiteral("E-mail"), QStringLiteral("Age"),
                              QStringLiteral("Cell"), QStringLiteral("Team")};
    // Hiding goes by key where there is one, so E-mail is hidden under the name Email. Cell lies
    // beyond the end of the keys and is matched by its header.
    const QStringList keys{QStringLiteral("Name"), QStringLiteral("Email")}; // the rest match by header
    // Age alone is right-aligned, so if alignment were taken by position after E-mail is removed,
    // the expected classes would not match.
    const QStringList align{QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("c"),
                            QStringLiteral("c")};
    // The second row has one cell for five columns. With hidden columns it is filled up to the
    // three visible ones.
    std::vector<std::vector<ReportCell>> rows{
        {QStringLiteral("Ann"), QStringLiteral("a@x"), QStringLiteral("12"), QStringLiteral("555"),
         QStringLiteral("LIO")},
        {QStringLiteral("Bo")}};
    {
        // The names are in force for as long as this object lives, which is why the report is
        // built and checked inside the block.
        ActiveHiddenColumnsScope scope({QStringLiteral("Email"), QStringLiteral("Cell")});
        HTMLReport r = report();
        r.addHeading3(QStringLiteral("Roster"));
        r.addTable(headers, rows, align, QStringLiteral("compact"), std::nullopt, keys);
        EXPECT_EQ(r.parts.last(),
                  "<table class=\"grid compact\"><thead><tr><th class=\"al\">Name</th><th class=\"ar\">Age</th>"
                  "<th class=\"ac\">Team</th></tr></thead><tbody>"
                  "<tr><td class=\"al\">Ann</td><td class=\"ar\">12</td><td class=\"ac\">LIO</td></tr>"
                  "<tr><td class=\"al\">Bo</td><td class=\"ar\"></td><td class=\"ac\"></td></tr></tbody></table>");
        // The section takes its title from the heading added just before the table.
        EXPECT_EQ(r.csvSections[0].title, "Roster");
        EXPECT_EQ(r.csvSections[0].headers,
                  (QStringList{QStringLiteral("Name"), QStringLiteral("Age"), QStringLiteral("Team")}));
    }
    // Once the scope has ended reports hide nothing, and short rows stay short.
    EXPECT_TRUE(HTMLReport::activeHiddenColumns().isEmpty());
    HTMLReport plain = report();
    plain.addTable(headers, rows, align);
    EXPECT_TRUE(plain.parts.last().contains("<tr><td class=\"al\">Bo</td></tr>"));
    EXPECT_TRUE(plain.parts.last().contains("E-mail"));
}

TEST(HTMLReportTest, CsvCopiesGetDecimalPointsOnlyForTwoDecimalsWhenCommasAreShown)
{
    // A comma becomes a point just where the text has the form of a time with one comma and
    // exactly two digits after it: 59,99 turns into 59.99. A single decimal, three decimals, two
    // commas or a name leave the text as it is.
    const struct {
        const char* text;
        const char* csv;
    } cases[] = {
        {"1:02,34", "1:02.34"},
        {"59,99", "59.99"},
        {"1:02:03,45", "1:02:03.45"},
        {"1,5", "1,5"},
        {"1,234", "1,234"},
        {"Smith, Ann", "Smith, Ann"},
        {"12,34,56", "12,34,56"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        HTMLReport r = report();
        r.decimalComma = true;
        r.addTable({QStringLiteral("Time")}, {{QString::fromUtf8(c.text)}});
        EXPECT_EQ(r.csvSections[0].rows[0][0], QString::fromUtf8(c.csv));
        EXPECT_TRUE(r.parts.last().contains(QString::fromUtf8(c.text))); // the page keeps the comma
    }
    // With decimal points in use, even text shaped like a time is copied unchanged.
    HTMLReport points = report();
    points.addTable({QStringLiteral("Time")}, {{QStringLiteral("1:02,34")}});
    EXPECT_EQ(points.csvSections[0].rows[0][0], "1:02,34");
}

TEST(HTMLReportTest, PlainCellTextStripsOnlyMarkupCells)
{
    // A plain cell is returned untouched, including its outer spaces, tags and entities.
    EXPECT_EQ(plainCellText(ReportCell(QStringLiteral(" <b>x</b> &amp; "))), " <b>x</b> &amp; ");
    // Line breaks and &nbsp; become spaces, other tags vanish, and the ends are trimmed. Entities
    // are decoded once: &amp;lt; gives &lt; and not <, so &amp; must not be decoded ahead of the
    // others.
    EXPECT_EQ(plainCellText(ReportCell::html(
                  QStringLiteral(" 30.50<br>1:03.25 <b>(32.75)</b><br/>&lt;1&gt; &quot;q&quot;&nbsp;&amp;lt; "))),
              "30.50 1:03.25 (32.75) <1> \"q\" &lt;");
}

TEST(HTMLReportTest, CsvTextQuotesJoinsSectionsAndEndsWithoutLineFeed)
{
    // The first section has no title and therefore no title line. The second has a title but no
    // headers, which leaves an empty line under it. A line feed inside a cell becomes a space,
    // while a carriage return stays and forces quotes. =SUM(A1) and the lone + get an apostrophe
    // so that a spreadsheet takes them as text, but -1.5 is a number and stays bare.
    std::vector<ReportCSVSection> sections{
        {QString(), {QStringLiteral("Name"), QStringLiteral("Note")},
         {{QStringLiteral("Smith, Ann"), QStringLiteral("say \"hi\"")},
          {QStringLiteral("two\nlines"), QStringLiteral("cr\rhere")}}},
        {QStringLiteral("Relays"), {}, {{QStringLiteral("=SUM(A1)"), QStringLiteral("-1.5"), QStringLiteral("+")}}},
    };
    EXPECT_EQ(reportCSVText(sections),
              "Name,Note\n\"Smith, Ann\",\"say \"\"hi\"\"\"\ntwo lines,\"cr\rhere\"\n\nRelays\n\n'=SUM(A1),-1.5,'+");
    EXPECT_EQ(reportCSVText({}), "");
}

// Blocks headed alike under different h2s ("25 Freestyle" for girls and for
// boys) keep their h2 in the CSV, and a grouped report's CSV starts with what
// the page's head says of every block (the course, the age group).
TEST(HTMLReportTest, CsvTitlesCarryTheGroupHeadingAndGroupedReportsTheirHead)
{
    // The subtitle has outer spaces and an empty last piece on purpose; the CSV head below has to
    // show it as "Lions · 9-10".
    HTMLReport r = report(QStringLiteral("Top Times by Event \u2014 Yards"), QStringLiteral(" Lions · 9-10 · "));
    // A table ahead of any heading gets an empty title.
    r.addTable({QStringLiteral("Before")}, {{ReportCell(QStringLiteral("x"))}});
    r.addHeading2(QStringLiteral("Girls"));
    r.addTable({QStringLiteral("#")}, {{ReportCell(QStringLiteral("0"))}});
    r.addHeading3(QStringLiteral("25 Freestyle"));
    r.addTable({QStringLiteral("#")}, {{ReportCell(QStringLiteral("1"))}});
    r.addTable({QStringLiteral("#")}, {{ReportCell(QStringLiteral("2"))}});
    r.addHeading2(QStringLiteral("Boys"));
    // The same block heading as under Girls. Its tables can be told apart in the CSV just by the
    // group heading in front.
    r.addHeading3(QStringLiteral("25 Freestyle"));
    r.addTable({QStringLiteral("#")}, {{ReportCell(QStringLiteral("3"))}});
    // A label counts for the next table alone: table 4 is titled with Finals, and table 5 goes
    // back to the headings.
    r.addTableLabel(QStringLiteral("Finals"));
    r.addTable({QStringLiteral("#")}, {{ReportCell(QStringLiteral("4"))}});
    r.addTable({QStringLiteral("#")}, {{ReportCell(QStringLiteral("5"))}});
    QStringList titles;
    for (const ReportCSVSection& s : r.csvSections)
        titles << s.title;
    EXPECT_EQ(titles, (QStringList{"", "Girls", "Girls \u00B7 25 Freestyle", "Girls \u00B7 25 Freestyle",
                                   "Boys \u00B7 25 Freestyle", "Boys \u00B7 25 Freestyle \u00B7 Finals",
                                   "Boys \u00B7 25 Freestyle"}));
    // The table label does not replace the remembered heading.
    EXPECT_EQ(r.lastHeading, "25 Freestyle");
    // The head is the title, the cleaned subtitle and an empty line, followed by the same text the
    // sections give by themselves.
    EXPECT_EQ(r.csvText(), QStringLiteral("Top Times by Event \u2014 Yards\nLions \u00B7 9-10\n\n")
                               + reportCSVText(r.csvSections));

    // Plain tables stay a plain table (a roster saved as CSV reads back as
    // one); no tables, no text.
    HTMLReport plain = report(QStringLiteral("Athletes"), QStringLiteral("Lions"));
    EXPECT_EQ(plain.csvText(), "");
    plain.addTable({QStringLiteral("Name")}, {{ReportCell(QStringLiteral("Smith, Ann"))}});
    EXPECT_EQ(plain.csvText(), "Name\n\"Smith, Ann\"");
}

TEST(HTMLReportTest, PageWithoutOptionsHasBandFooterNoLogoNoColumnsAndDatabaseName)
{
    // No page options are set on this report, so the test shows the defaults: header band and
    // footer are printed, while a logo that is present is not.
    HTMLReport r = report(QStringLiteral("Best <Times>"), QStringLiteral(" Lions ·  · 2026 "));
    r.landscape = true;
    r.logoDataURI = QStringLiteral("data:image/png;base64,AAAA");
    r.addNote(QStringLiteral("n"));
    const QString page = r.html(QStringLiteral("Lions"), prefs());
    EXPECT_TRUE(page.startsWith("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Best &lt;Times&gt;</title>"
                                "<style>:root {"));
    // The orientation rule follows the base style sheet, inside the same style element.
    EXPECT_TRUE(page.contains("@media print { body { padding:0; } header .meta { display:none; } }@page { size: "
                              "landscape; }</style></head><body><header><div class=\"meta\">"));
    // The empty piece between the two separators of the subtitle is gone.
    EXPECT_TRUE(page.contains("<br>Quorvel</div><div class=\"team\">Lions</div><h1>Best &lt;Times&gt;</h1>"
                              "<div class=\"sub\">Lions · 2026</div></header><p class=\"note\">n</p>"));
    EXPECT_TRUE(page.endsWith("<footer>Lions — generated by Quorvel</footer></body></html>"));
    EXPECT_FALSE(page.contains("<img"));
    EXPECT_FALSE(page.contains("mcols"));
    // A separate print job exists just for pages with more than one column, so there is none here.
    EXPECT_FALSE(r.printHTML(QStringLiteral("Lions"), prefs()));
}

TEST(HTMLReportTest, OptionsChooseHeaderPartsLogoAndColumnWrapper)
{
    HTMLReport r = report(QStringLiteral("T"), QStringLiteral("S"));
    ReportPageOptions o;
    o.showHeaderBand = false;
    o.showLogo = true;
    o.showFooter = false;
    o.columns = 2;
    // The page option wins over the report's own landscape flag, which is set to the opposite
    // below.
    o.orientation = ReportOrientation::portrait;
    r.pageOptions = o;
    r.landscape = true;
    r.logoDataURI = QStringLiteral("data:image/png;base64,iVBO+/==");
    r.addNote(QStringLiteral("n"));
    const QString page = r.html(QStringLiteral("db"), prefs(QStringLiteral("Lions & Co"), QStringLiteral("Est. 1990")));
    EXPECT_FALSE(page.contains("size: landscape"));
    // Without the band the heading is a plain block. Its logo has a class of its own, and the URI
    // is written into the attribute unchanged.
    EXPECT_TRUE(page.contains("<div class=\"plainhead\"><img class=\"logo plain\" src=\"data:image/png;base64,iVBO+/==\" "
                              "alt=\"\"><div class=\"plainteam\" style=\"float:right;text-transform:none\">"));
    // The two header lines take the place of the database name, joined by a dot and escaped. The
    // body sits in the column wrapper, and with the footer off the page ends right after it.
    EXPECT_TRUE(page.contains("<div class=\"plainteam\">Lions &amp; Co · Est. 1990</div><h1 class=\"plain\">T</h1>"
                              "<div class=\"plainsub\">S</div></div><div class=\"mcols\"><p class=\"note\">n</p></div>"
                              "</body></html>"));
}

TEST(HTMLReportTest, LogoIsInsertedOnlyWhenItIsAWellFormedBase64ImageUri)
{
    // Shown are image types, including those with a plus sign such as svg+xml, with a base64 body.
    // The third case has a quote that would end the src attribute. The others fail because the
    // type is not an image, the data is not base64, or the address is not a data URI.
    const struct {
        const char* uri;
        bool shown;
    } cases[] = {
        {"data:image/png;base64,iVBORw0KGgo=", true},
        {"data:image/svg+xml;base64,PHN2Zz4=", true},
        {"data:image/png;base64,\" onerror=\"alert(1)", false},
        {"data:text/html;base64,PGI+", false},
        {"data:image/png,<svg>", false},
        {"http://example.com/logo.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        HTMLReport r = report();
        ReportPageOptions o;
        o.showLogo = true;
        r.pageOptions = o;
        r.logoDataURI = QString::fromUtf8(c.uri);
        // The header is the part that holds the logo, so the whole page is not needed.
        EXPECT_EQ(r.headerHTML(QStringLiteral("db"), prefs()).contains("<img"), c.shown);
    }
}

TEST(HTMLReportTest, ColumnPrintJobHoldsHeaderAndBodySeparatelyWithAtMostThreeColumns)
{
    HTMLReport r = report(QStringLiteral("Results"), QString());
    r.addHeading2(QStringLiteral("Event 1"));
    // One column gives no job, two are kept, and seven are cut down to three.
    for (const qint64 asked : {qint64(1), qint64(2), qint64(7)}) {
        SCOPED_TRACE(asked);
        ReportPageOptions o;
        o.columns = asked;
        r.pageOptions = o;
        const auto job = r.printHTML(QStringLiteral("Lions"), prefs());
        if (asked == 1) {
            EXPECT_FALSE(job);
            // There is no job to look into, so the checks below are skipped for this round.
            continue;
        }
        ASSERT_TRUE(job);
        EXPECT_EQ(job->columns, std::min<qint64>(asked, 3));
        EXPECT_EQ(job->title, "Results");
        EXPECT_TRUE(job->headerHTML.contains("<header>"));
        EXPECT_FALSE(job->headerHTML.contains("<h2>"));
        // The literal before already ends in <header>, so the first eight characters of the header
        // are cut off to avoid having the tag twice.
        EXPECT_TRUE(job->headerHTML.endsWith("header .meta { display:none; }</style></head><body><header>"
                                             + r.headerHTML(QStringLiteral("Lions"), prefs()).mid(8)
                                             + "</body></html>"));
        EXPECT_FALSE(job->bodyHTML.contains("<header>"));
        // The number of columns travels in the job, so the body must not also be wrapped for
        // columns in the page itself.
        EXPECT_FALSE(job->bodyHTML.contains("class=\"mcols\""));
        // The footer goes with the body and not with the header, so it is printed once, after the
        // content.
        EXPECT_TRUE(job->bodyHTML.endsWith("display:none; } </style></head><body><h2>Event 1</h2><footer>Lions — "
                                           "generated by Quorvel</footer></body></html>"));
    }
}

TEST(HTMLReportTest, SubtitlePiecesAreTrimmedAndEmptyOnesDropped)
{
    // The text is split at the dots, each piece is trimmed of spaces and tabs, and what is left is
    // joined with one space on either side. If no piece is left, the result is empty and has no
    // dot.
    EXPECT_EQ(normalizedSubtitle(QStringLiteral("A ·  · B\t·C")), "A · B · C");
    EXPECT_EQ(normalizedSubtitle(QStringLiteral(" · \t· ")), "");
    EXPECT_EQ(normalizedSubtitle(QStringLiteral("Meet")), "Meet");
}
