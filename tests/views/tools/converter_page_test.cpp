/*
 * Drives the course converter's model without a page, through its setters, and reads back the
 * result rows, the titles and notes, the clipboard and the store's last message. Tests build their
 * own store and model, so a database's preferences are in place before the model first reads them.
 * The clipboard belongs to the whole application, so it is read right after the copy that filled
 * it. Screen text and copied text are checked separately because they differ in labels, in the
 * apostrophe and in the decimal separator.
 */
#include "views/tools/converter/course_converter_model.h"

#include "common/qstring_printer.h"
#include "tools_fixture.h"

#include <QClipboard>
#include <QGuiApplication>

namespace qvl {
namespace converter_page_test {
namespace {

using test::ToolsStore;
using ConverterPage = test::ToolsTest;

QStringList labels(const QList<ConverterResultRow>& rows)
{
    QStringList out;
    for (const ConverterResultRow& r : rows)
        out << r.label;
    return out;
}

TEST_F(ConverterPage, DefaultsAndASingleConversion)
{
    ToolsStore store;
    CourseConverterModel page(store);
    EXPECT_EQ(page.method(), ConverterMethod::database);
    EXPECT_EQ(page.stroke(), Stroke::free);
    EXPECT_EQ(page.distance(), 100);
    EXPECT_EQ(page.from(), Course::scy);
    EXPECT_EQ(page.to(), Course::lcm);
    EXPECT_EQ(page.gender(), Gender::female);
    EXPECT_EQ(page.genderRows()[0].second, "Women");
    // Without a time there is nothing to show, and without text there is no batch to run.
    EXPECT_FALSE(page.showsResult());
    EXPECT_FALSE(page.canConvertBatch());
    EXPECT_EQ(page.methodSubtitle(), "Uses the conversion set in Preferences (Standard (Hy-Tek compatible)).");

    page.setTime(52.34);
    EXPECT_EQ(page.resultTitle(), "Converted Time");
    const QList<ConverterResultRow> rows = page.conversionRows();
    EXPECT_EQ(labels(rows), QStringList({"Database (Standard (Hy-Tek compatible))", "Standard (all Ambrel apps)"}));
    EXPECT_TRUE(rows[0].value.endsWith("L'")) << rows[0].value.toStdString();
    EXPECT_EQ(rows[0].detail, "");

    page.copyConversion();
    const QStringList copied = QGuiApplication::clipboard()->text().split('\n');
    // The size is asserted first because the lines are then read by index: a heading and one line
    // for each of the two rows.
    ASSERT_EQ(copied.size(), 3);
    EXPECT_EQ(copied[0], QStringLiteral("100 Free 52.34 SCY → LCM"));
    EXPECT_TRUE(copied[1].startsWith("Database: "));
    // The first row ends in L' on screen but is copied without the apostrophe and under the short
    // label Database. The second row's value is copied as shown.
    EXPECT_FALSE(copied[1].endsWith('\''));
    EXPECT_EQ(copied[2], "Standard: " + rows[1].value);
    EXPECT_EQ(store.lastMessage()->detail, "Conversion copied to the clipboard.");
}

// The page names the set in use with the same words as Preferences and the
// Conversion page, including the fallback for a value outside the known sets.
TEST_F(ConverterPage, TheDatabaseMethodNamesTheSetInUse)
{
    // The last case casts 7 to the enum to get a value that is none of the known sets; it has to
    // fall back to Standard. The others show a known choice winning over the older value, and an
    // unknown one giving way to it.
    const struct {
        std::optional<QString> choice;
        ConversionSet older;
        const char* name;
    } cases[] = {
        {QStringLiteral("NFHS"), ConversionSet::standard, "NFHS published factors (High School)"},
        {std::nullopt, ConversionSet::nfhs, "Standard (Hy-Tek compatible)"},
        {QStringLiteral("no such set"), ConversionSet::ncaa, "NCAA published factors (College)"},
        {QStringLiteral("AgeGroup"), ConversionSet::standard, "Age Group (turn values)"},
        {std::nullopt, ConversionSet(7), "Standard (Hy-Tek compatible)"},
    };
    for (const auto& c : cases) {
        TeamDatabase db;
        db.preferences.conversionSetChoice = c.choice;
        db.preferences.conversionSet = c.older;
        ToolsStore store(db);
        CourseConverterModel page(store);
        page.setTime(52.34);
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(page.methodSubtitle(), QString("Uses the conversion set in Preferences (" + name + ").")) << c.name;
        EXPECT_EQ(page.conversionRows().value(0).label, QString("Database (" + name + ")")) << c.name;
    }
}

TEST_F(ConverterPage, NCAARowsOnlyFromLongCourseToYards)
{
    ToolsStore store;
    CourseConverterModel page(store);
    page.setTime(60);
    page.setFrom(Course::lcm);
    page.setTo(Course::scy);
    QList<ConverterResultRow> rows = page.conversionRows();
    // The first two rows are the Database and Standard ones seen in other directions too; the NCAA
    // pair comes after them.
    EXPECT_EQ(labels(rows).mid(2), QStringList({"NCAA Men", "NCAA Women"}));
    EXPECT_NE(rows[2].value, "Conversion not available");
    page.copyConversion();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains("\nNCAA Women: "));

    page.setStroke(Stroke::back);
    page.setDistance(50);
    rows = page.conversionRows();
    // For 50 Back the NCAA rows stay on screen with a text in place of a time, but the copy leaves
    // them out altogether.
    EXPECT_EQ(rows[2].value, "Conversion not available");
    EXPECT_EQ(rows[3].value, "Conversion not available");
    page.copyConversion();
    EXPECT_FALSE(QGuiApplication::clipboard()->text().contains("NCAA"));
}

TEST_F(ConverterPage, AltitudeModeWhenBothCoursesAreEqual)
{
    ToolsStore store;
    CourseConverterModel page(store);
    page.setTime(300);
    page.setTo(Course::scy);
    EXPECT_TRUE(page.isAltitudeMode());
    EXPECT_EQ(page.resultTitle(), "Altitude Adjusted Times");
    // At 100 the list is empty and a sentence explains why; from 200 on there are rows, three of
    // them for 400.
    EXPECT_TRUE(page.altitudeRows().isEmpty());
    EXPECT_EQ(page.noAltitudeText(), "No altitude adjustment for 100 (200 and longer only).");
    page.setDistance(400);
    EXPECT_EQ(page.altitudeRows().size(), 3);
    // Swapping equal courses changes nothing. With SCM to SCY the swap gives SCY to SCM, and the
    // distance stays at 400.
    page.swapCourses();
    EXPECT_EQ(page.from(), Course::scy);
    page.setFrom(Course::scm);
    page.swapCourses();
    EXPECT_EQ(page.from(), Course::scy);
    EXPECT_EQ(page.to(), Course::scm);
    EXPECT_EQ(page.distance(), 400);
}

TEST_F(ConverterPage, DistanceSnapsOnStrokeOrMethodOnly)
{
    ToolsStore store;
    CourseConverterModel page(store);
    page.setStroke(Stroke::im);
    // The 50 is set after the stroke, and the change of method then moves it to 100. Going back to
    // the database method does not bring the 50 back.
    page.setDistance(50);
    page.setMethod(ConverterMethod::coachFactors);
    EXPECT_EQ(page.distance(), 100);
    page.setMethod(ConverterMethod::database);
    EXPECT_EQ(page.distance(), 100);
    page.setStroke(Stroke::free);
    // 1650 is a freestyle distance, so after the change to back the model has to settle on another
    // one, here 200.
    page.setDistance(1650);
    page.setMethod(ConverterMethod::coachFactors);
    page.setStroke(Stroke::back);
    EXPECT_EQ(page.distance(), 200);
}

TEST_F(ConverterPage, FreestyleDistanceNotes)
{
    ToolsStore store;
    CourseConverterModel page(store);
    page.setTime(300);
    page.setDistance(500);
    page.setTo(Course::scm);
    const QList<ConverterResultRow> rows = page.conversionRows();
    // The two rows explain the changed distance differently: the Database row gives the pair of
    // events, the Standard row a fixed sentence.
    EXPECT_EQ(rows[0].detail, QStringLiteral("500 SCY → 400 SCM"));
    EXPECT_EQ(rows[1].detail, "400M/500Y conversion applied.");
}

TEST_F(ConverterPage, DecimalCommaAndBatch)
{
    useDecimalComma(true);
    ToolsStore store;
    CourseConverterModel page(store);
    page.setTime(52.34);
    EXPECT_TRUE(page.conversionRows()[1].value.contains(','));
    page.copyConversion();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("100 Free 52,34 SCY"));

    // Lines of blanks and tabs do not count as input, so the batch stays unavailable.
    page.setBatchText(" \n\t\n");
    EXPECT_FALSE(page.canConvertBatch());
    // A line may be a bare time, or a distance and stroke with the time and a course letter after
    // it.
    page.setBatchText("52.34\n100 Back 1:01.20 L\n500 Free 4:40.00 Y");
    ASSERT_TRUE(page.canConvertBatch());
    page.convertBatch();
    ASSERT_EQ(page.batchRows().size(), 3u);
    const QList<ConverterBatchRowTexts> texts = page.batchRowTexts();
    EXPECT_TRUE(texts[0].from.contains(',')) << texts[0].from.toStdString();
    page.copyBatchResults();
    // The rows on screen use the comma, but the tab-separated copy must not write this time with
    // one.
    EXPECT_FALSE(QGuiApplication::clipboard()->text().contains("52,34"));
    EXPECT_EQ(store.lastMessage()->detail, "3 conversions copied (tab-separated).");
    page.clearBatch();
    EXPECT_TRUE(page.batchRows().empty());
    EXPECT_EQ(page.batchText(), "");
}

} // namespace
} // namespace converter_page_test
} // namespace qvl
