/*
 * Checks how roster CSV text becomes CSVAthleteRow values. The header line decides which field a
 * column feeds, then each further line gives a row or is left out, and the result also reports
 * headers without a use, skipped lines and text over the size limit. Other tests compare the two
 * cell cutters, CSVCellTable and CSVCellReader, with parseCSVRows. The rest guard what reuse could
 * break: cell strings written over from line to line, column values remembered between rows, and
 * row details that are made only on demand.
 */
#include "formats/csv/csv_athlete_row.h"

#include "common/test_support.h"
#include "model/text_fields.h"
#include "store/document/text_decoding.h"

#include <QDate>

#include <gtest/gtest.h>

namespace qvl {
namespace {

TEST(RosterCSVReader, HeadersMapThroughTheirAliases)
{
    // The text starts with a byte order mark. It must not stick to the first header, or Last Name
    // would match no alias and the row would lose its last name.
    const auto read = CSVAthleteRow::rowsFromCSV(
        QStringLiteral("\xFEFF" "Last Name,First Name,DOB,Sex,Email,E-mail,Team_Name,Mystery\n"
                       "Lee,Ann,2012-03-04,F,a@x.org,b@x.org,Sharks,?\n"));
    ASSERT_EQ(read.rows.size(), 1u);
    const CSVAthleteRow& row = read.rows.front();
    EXPECT_EQ(row.lastName, QStringLiteral("Lee"));
    EXPECT_EQ(row.firstName, QStringLiteral("Ann"));
    EXPECT_EQ(row.gender, Gender::female);
    ASSERT_TRUE(row.birthDate.has_value());
    EXPECT_EQ(row.birthDate->date(), QDate(2012, 3, 4));
    EXPECT_EQ(row.details().contact.email, QStringLiteral("a@x.org"));
    EXPECT_EQ(row.details().teamName, QStringLiteral("Sharks"));
    // The second column of one meaning is reported, like an unknown one.
    EXPECT_EQ(read.unmatchedHeaders, (QStringList{QStringLiteral("E-mail"), QStringLiteral("Mystery")}));

    // Three spellings of one header: another word, capitals with an underscore, and no separator
    // at all.
    for (const char* header : {"Surname", "LAST_NAME", "lastname"}) {
        const auto other = CSVAthleteRow::rowsFromCSV(QString::fromLatin1(header) + QStringLiteral("\nLee\n"));
        ASSERT_EQ(other.rows.size(), 1u) << header;
        EXPECT_EQ(other.rows.front().lastName, QStringLiteral("Lee"));
    }
}

TEST(RosterCSVReader, WholeNameColumnAndFilesWithoutNames)
{
    // Of the lines after the header only two carry a name. The one with a blank name and a team,
    // the one with commas alone, and the empty and blank ones give no row.
    const auto read = CSVAthleteRow::rowsFromCSV(
        QStringLiteral("Name,Team\n\"Lee, Ann M\",SHRK\n ,SHRK\n,,\n\n   \nBo Ray,SHRK\n"));
    ASSERT_EQ(read.rows.size(), 2u);
    // With a comma the last name comes first, so "Lee, Ann M" splits into Lee, Ann and M. Without
    // one, as in "Bo Ray", the last word is the last name.
    EXPECT_EQ(read.rows[0].lastName, QStringLiteral("Lee"));
    EXPECT_EQ(read.rows[0].firstName, QStringLiteral("Ann"));
    EXPECT_EQ(read.rows[0].middleName, QStringLiteral("M"));
    EXPECT_EQ(read.rows[0].teamCode, QStringLiteral("SHRK"));
    EXPECT_EQ(read.rows[1].lastName, QStringLiteral("Ray"));
    // The whole-name column is still listed as unmatched although its cells were split into names,
    // so an unmatched header does not mean that its data was ignored.
    EXPECT_EQ(read.unmatchedHeaders, QStringList{QStringLiteral("Name")});

    // Without a column that can give a name no rows are made, even though the line below holds
    // text that looks like one. The headers are still reported, so a caller can tell this from an
    // empty file.
    const auto nameless = CSVAthleteRow::rowsFromCSV(QStringLiteral("Foo,Bar\nLee,Ann\n"));
    EXPECT_TRUE(nameless.rows.empty());
    EXPECT_EQ(nameless.unmatchedHeaders, (QStringList{QStringLiteral("Foo"), QStringLiteral("Bar")}));
    EXPECT_TRUE(CSVAthleteRow::rowsFromCSV(QStringLiteral("Last,First\n")).rows.empty());
    EXPECT_TRUE(CSVAthleteRow::rowsFromCSV(QString()).rows.empty());
}

TEST(RosterCSVReader, CellsQuotingAndShortLines)
{
    const auto read = CSVAthleteRow::rowsFromCSV(
        QStringLiteral("First,Last,Notes,Age\n"
                       "  Ann  ,  Lee ,\"says \"\"hi\"\", often\",12\n"
                       "Bo,Ray,\"two\nlines\",12.0\n"
                       "Cy\n"
                       "Di,Dunn,,word\n"));
    // Four lines give three rows: the line "Cy" ends before the Last column, so it has a first
    // name but no last name. The quoted line break in the notes of Bo does not start a new line.
    ASSERT_EQ(read.rows.size(), 3u);
    EXPECT_EQ(read.rows[0].firstName, QStringLiteral("Ann"));
    EXPECT_EQ(read.rows[0].lastName, QStringLiteral("Lee"));
    EXPECT_EQ(read.rows[0].details().notes, QStringLiteral("says \"hi\", often"));
    EXPECT_EQ(read.rows[0].age, 12);
    EXPECT_EQ(read.rows[1].details().notes, QStringLiteral("two\nlines"));
    // Only a plain whole number is taken as an age. "12.0" reads as 0, and so does "word" in the
    // next row.
    EXPECT_EQ(read.rows[1].age, 0);
    EXPECT_EQ(read.rows[2].age, 0);
}

TEST(RosterCSVReader, InactiveWordsDependOnTheColumn)
{
    // One header and cell with the flag they should give. An empty optional means that the cell
    // says nothing about the athlete, which differs from false, a clear statement that the athlete
    // is active.
    struct Case {
        const char* header;
        const char* value;
        std::optional<bool> inactive;
    };
    // The header sets the sense of a word. No under Active means inactive, so the answer is turned
    // round, while Yes under Status answers no question and gives no value.
    const std::vector<Case> cases{
        {"Active", "No", true},       {"Active", "Yes", false},    {"Status", "Yes", std::nullopt},
        {"Status", "Inactive", true}, {"Status", "a", false},      {"Inactive", "X", true},
        {"Inactive", "-1", true},     {"Inactive", "0", false},    {"Inactive", "maybe", std::nullopt},
        {"Inactive", "", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CSVAthleteRow::parseInactive(QString::fromLatin1(c.value), QString::fromLatin1(c.header)),
                  c.inactive)
            << c.header << " " << c.value;
    }
    const auto read = CSVAthleteRow::rowsFromCSV(QStringLiteral("Last,Active\nLee,No\n"));
    ASSERT_EQ(read.rows.size(), 1u);
    EXPECT_EQ(read.rows.front().inactive, std::optional<bool>(true));
}

TEST(RosterCSVReader, OversizedInputIsBoundedAndCounted)
{
    // One character over the cell limit. The whole line is dropped and counted instead of the cell
    // being cut short, and reading goes on with the next line.
    const QString longCell(kRosterCSVMaxCellChars + 1, QLatin1Char('x'));
    const auto read = CSVAthleteRow::rowsFromCSV(QStringLiteral("Last,Notes\nLee,") + longCell +
                                                 QStringLiteral("\nRay,ok\n"));
    ASSERT_EQ(read.rows.size(), 1u);
    EXPECT_EQ(read.rows.front().lastName, QStringLiteral("Ray"));
    EXPECT_EQ(read.skippedLines, 1);

    // Text over the total limit is refused as a whole and flagged, with no rows from its
    // beginning.
    const auto huge = CSVAthleteRow::rowsFromCSV(QString(kRosterCSVMaxChars + 1, QLatin1Char('a')));
    EXPECT_TRUE(huge.textTooLong);
    EXPECT_TRUE(huge.rows.empty());
}

TEST(RosterCSVReader, RealMembershipExportReadsEveryAthlete)
{
    // The bytes of the file go through decodeTextFile first, because the reader works on text that
    // is already decoded.
    const QString text = decodeTextFile(test::readFixture(QStringLiteral("formats/csv/roster.csv")));
    const auto read = CSVAthleteRow::rowsFromCSV(text);
    EXPECT_EQ(read.rows.size(), 127u);
    EXPECT_TRUE(read.unmatchedHeaders.isEmpty()) << read.unmatchedHeaders.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(read.skippedLines, 0);
    for (const CSVAthleteRow& row : read.rows) {
        EXPECT_FALSE(row.firstName.isEmpty()) << row.lastName.toStdString();
        EXPECT_TRUE(row.birthDate.has_value()) << row.lastName.toStdString();
    }
    EXPECT_EQ(read.rows.front().lastName, QStringLiteral("Greenfield"));
    EXPECT_EQ(read.rows.front().registrationID, QStringLiteral("082618FIN*GREE"));
    EXPECT_EQ(read.rows.front().birthDate->date(), QDate(2018, 8, 26));
}

// The reader cuts cells as views of the text; every way a cell can be
// written must come out as the plain CSV parser reads it, whether all lines
// are kept or each is read over the strings of the line before.
TEST(RosterCSVReader, CellTableReadsWhatTheCSVParserReads)
{
    // No expected cells are written here, since parseCSVRows gives them. The list covers CR LF,
    // lone CR and lone LF, quotes inside an unquoted cell, an unterminated quote, blank lines, and
    // characters that take two UTF-16 units.
    const char* const cases[] = {
        "a,\"b,c\",d\n",
        "\"two\r\nlines\",x",
        "\"lone\rcr\",x\r\ny",
        "x\"y\"z",
        "x\"y,z\"w,v",
        "\"say \"\"hi\"\"\"",
        ",",
        "a,",
        "a,b\r\n\r\n   \n\t\r\nc,d\r",
        "a\r\r\nb\r",
        "",
        "\n\n",
        "\"\"",
        "\"\"\n,\n\"\",\n",
        "a,\"\"",
        "\"unterminated,\nfield",
        "a\rb",
        " a , b ",
        "\"a\"\"\",\"\"\"b\",\"\"\"\"",
        "Zo\xc3\xab,\xf0\x9f\x98\x80,\"M\xc3\xbcl,ler\"\r\n\xe6\x97\xa5,\"\xf0\x9f\x98\x80\n\"\n",
        "last\n\"\n",
        "\"long quoted, first\",\"b\"\n\"s\",\"t\",\"u\"\n\"x\"\n",
    };
    for (const char* c : cases) {
        const QString text = QString::fromUtf8(c);
        // Cells can be views into text, so text has to outlive the table and the line reader
        // below.
        const CSVCellTable table(text);
        std::vector<QStringList> read;
        for (qsizetype r = 0; r < table.rowCount(); ++r) {
            QStringList row;
            for (const QStringView cell : table.row(r))
                row.append(cell.toString());
            read.push_back(row);
        }
        EXPECT_EQ(read, parseCSVRows(text)) << c;

        // Each cell is copied with toString before the next call to next(), which may write over
        // the strings that the views point at. Collecting the views themselves could leave them
        // showing a later line.
        CSVCellReader lines(text);
        std::vector<QStringList> byLine;
        while (lines.next()) {
            QStringList row;
            for (const QStringView cell : lines.cells())
                row.append(cell.toString());
            byLine.push_back(row);
        }
        // Compared with the table, which was just held against the parser, so the three ways of
        // reading must agree.
        EXPECT_EQ(byLine, read) << c;
    }
}

TEST(RosterCSVReader, EachRowKeepsItsOwnValues)
{
    // Repeated and differing genders and dates, a custom column, a quoted
    // note over two lines with CR LF, and names beyond Latin-1.
    const auto read = CSVAthleteRow::rowsFromCSV(QString::fromUtf8(
        "Last,First,Sex,DOB,Custom3,Notes\r\n"
        "M\xc3\xbcller,Zo\xc3\xab,F,03/04/2012,x,\"one\r\ntwo\"\r\n"
        "\xe5\xb1\xb1\xe7\x94\xb0,\xf0\x9f\x98\x80,M,03/04/2012,,\r\n"
        "Lee,Ann, F ,2011-12-01,\"a,b\",\"\"\"q\"\"\"\r\n"
        "Ray,Bo,m,03/04/2012\r\n"));
    ASSERT_EQ(read.rows.size(), 4u);
    const auto& rows = read.rows;
    EXPECT_EQ(rows[0].lastName, QString::fromUtf8("M\xc3\xbcller"));
    EXPECT_EQ(rows[0].firstName, QString::fromUtf8("Zo\xc3\xab"));
    EXPECT_EQ(rows[1].lastName, QString::fromUtf8("\xe5\xb1\xb1\xe7\x94\xb0"));
    EXPECT_EQ(rows[1].firstName, QString::fromUtf8("\xf0\x9f\x98\x80"));
    // A CR LF inside a quoted note comes out as a single LF.
    EXPECT_EQ(rows[0].details().notes, QStringLiteral("one\ntwo"));
    EXPECT_EQ(rows[2].details().notes, QStringLiteral("\"q\""));
    // The third cell is " F " and the fourth a small m, so spaces around the letter and its case
    // must not matter.
    const Gender genders[] = {Gender::female, Gender::male, Gender::female, Gender::male};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i].gender, genders[i]) << i;
        ASSERT_TRUE(rows[i].birthDate.has_value()) << i;
    }
    EXPECT_EQ(rows[0].birthDate, rows[1].birthDate);
    // Slashed dates are read month first: 03/04/2012 is the 4th of March. The third row uses the
    // ISO form.
    EXPECT_EQ(rows[0].birthDate->date(), QDate(2012, 3, 4));
    EXPECT_EQ(rows[2].birthDate->date(), QDate(2011, 12, 1));
    // Custom3 fills index 2 of a list that has eight entries however many custom columns the file
    // has.
    EXPECT_EQ(rows[0].details().custom, (QStringList{{}, {}, QStringLiteral("x"), {}, {}, {}, {}, {}}));
    EXPECT_EQ(rows[2].details().custom.at(2), QStringLiteral("a,b"));
    // A row shorter than the header reads its missing cells as empty, and
    // rows without the column share nothing another row wrote.
    EXPECT_EQ(rows[3].details().custom, QStringList(8, QString()));
    EXPECT_TRUE(rows[3].details().notes.isEmpty());
}

// Quoted cells are rewritten over the strings of the line before (longer
// ones here, so those strings grow); values remembered from them (dates,
// genders, team names) must still read right when the same text comes
// again after other quoted cells.
TEST(RosterCSVReader, RememberedValuesOfQuotedCellsOutliveTheirLine)
{
    // Rows A and C hold the same quoted cells with the longer, padded ones of B between them. Row
    // D repeats the values of B without padding, and mostly without quotes. A remembered value
    // that still pointed into the reused strings would show up in C or D.
    const auto read = CSVAthleteRow::rowsFromCSV(QStringLiteral(
        "Last,Sex,DOB,Team Name,Inactive\r\n"
        "A,\"F\",\"01/02/2010\",\"Sharks, Inc.\",\"Y\"\r\n"
        "B,\"M    \",\"        05/06/2011        \",\"Otters and Friends of the River, Limited\",\"N    \"\r\n"
        "C,\"F\",\"01/02/2010\",\"Sharks, Inc.\",\"Y\"\r\n"
        "D,M,05/06/2011,\"Otters and Friends of the River, Limited\",N\r\n"));
    ASSERT_EQ(read.rows.size(), 4u);
    const QDate days[] = {QDate(2010, 1, 2), QDate(2011, 5, 6), QDate(2010, 1, 2), QDate(2011, 5, 6)};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const CSVAthleteRow& row = read.rows[i];
        ASSERT_TRUE(row.birthDate.has_value());
        EXPECT_EQ(row.birthDate->date(), days[i]);
        // Odd indexes are rows B and D, even ones A and C, and the checks below split the same
        // way.
        EXPECT_EQ(row.gender, i % 2 ? Gender::male : Gender::female);
        EXPECT_EQ(row.details().teamName,
                  i % 2 ? QStringLiteral("Otters and Friends of the River, Limited") : QStringLiteral("Sharks, Inc."));
        EXPECT_EQ(row.inactive, std::optional<bool>(i % 2 == 0));
    }
}

// The details live out of line: a copy that writes them leaves the row it
// came from alone, and rows compare by what they hold, not by whether the
// details were ever made.
TEST(RosterCSVReader, RowDetailsAreValuesOfEachRow)
{
    CSVAthleteRow blank;
    // Reading the details of a row that never had any gives the defaults, with eight empty custom
    // values and not an empty list.
    EXPECT_EQ(blank.details(), CSVAthleteRowDetails());
    EXPECT_EQ(blank.details().custom, QStringList(8, QString()));

    CSVAthleteRow first;
    first.lastName = QStringLiteral("Lee");
    first.editDetails().notes = QStringLiteral("first");
    // The copy is made after the details exist, so both rows could share them at this point. The
    // writes to second must then give it details of its own before they change anything.
    CSVAthleteRow second = first;
    EXPECT_EQ(second, first);
    second.editDetails().notes = QStringLiteral("second");
    second.editDetails().custom[7] = QStringLiteral("c8");
    EXPECT_EQ(first.details().notes, QStringLiteral("first"));
    EXPECT_EQ(first.details().custom, QStringList(8, QString()));
    EXPECT_NE(second, first);

    CSVAthleteRow made;
    made.lastName = QStringLiteral("Lee");
    CSVAthleteRow untouched = made;
    // Called only for its effect: the details now exist but still hold defaults, so the rows must
    // stay equal.
    made.editDetails();
    EXPECT_EQ(made, untouched);
    // The flag must start out as true for this write to make the rows differ.
    made.editDetails().contact.includeEmailInExport = false;
    EXPECT_NE(made, untouched);
}

// Columns whose values repeat share them between rows; a column of ever new
// values stops being remembered part way. Either way every row reads its
// own cell, before, at and after that point, and blank cells stay blank.
TEST(RosterCSVReader, RepeatedAndEverNewColumnValuesReadPerRow)
{
    QString text = QStringLiteral("Last,Team,City,Group\r\n");
    // Team repeats three values, City repeats up to a hundred and is blank in every seventh row,
    // and Group is new in each row. For i = 107 the line is L107, T2, C7 and " G107 ".
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("L%1,T%2,%3,%4\r\n")
                    .arg(i)
                    .arg(i % 3)
                    .arg(i % 7 == 0 ? QString() : QStringLiteral("C%1").arg(i % 100))
                    .arg(QStringLiteral(" G%1 ").arg(i));
    const auto read = CSVAthleteRow::rowsFromCSV(text);
    ASSERT_EQ(read.rows.size(), 300u);
    for (int i = 0; i < 300; ++i) {
        const CSVAthleteRow& row = read.rows[size_t(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(row.lastName, QStringLiteral("L%1").arg(i));
        EXPECT_EQ(row.teamCode, QStringLiteral("T%1").arg(i % 3));
        // A blank cell must give a null string, which is stricter than an empty one, and must not
        // take over the city of a neighbouring row.
        if (i % 7 == 0)
            EXPECT_TRUE(row.details().contact.city.isNull());
        else
            EXPECT_EQ(row.details().contact.city, QStringLiteral("C%1").arg(i % 100));
        // The group was written with a space on both sides, so this also checks that it is
        // trimmed.
        EXPECT_EQ(row.group, QStringLiteral("G%1").arg(i));
    }
}

} // namespace
} // namespace qvl
