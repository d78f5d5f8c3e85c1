// The practice generator sheet's widgets: Generate fills the review, Save
// is offered only then, Regenerate redraws, and pictures in both
// appearances.

#include "views/training/practice/practice_generate_sheet.h"

#include "common/gui_test_support.h"
#include "common/test_store.h"
#include "ui/appearance.h"
#include "ui/symbol_icon.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace qvl {
namespace practice_generate_sheet_test {
namespace {

// The tests drive a shown sheet through its buttons and fields and then compare the labels with
// the model behind it. The real generator runs unless a test sets another one.
class PracticeGenerateSheetTest : public ::testing::Test {
protected:
    qvl::test::OwnedStore ownedStore;
    qvl::StoreFace& store = ownedStore.face();
    // The default locale belongs to the whole process. Fixing it keeps formatted numbers and dates
    // the same on each machine.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Locale, scheme and palette outlive a test. The picture test ends in dark, so without this a
    // later test in the same process would start with dark colours.
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        applyAppearanceScheme(QStringLiteral("light"));
        QApplication::setPalette(lightPalette());
    }

    // The sheet takes ownership of the model, so tests reach it through sheet->model(). The fixed
    // date keeps titles and pictures the same from run to run.
    std::unique_ptr<PracticeGenerateSheet> open()
    {
        auto sheet = std::make_unique<PracticeGenerateSheet>(
            std::make_unique<PracticeGenerateModel>(store, QDateTime(QDate(2026, 3, 4), QTime(9, 0), Qt::LocalTime),
                                                    std::nullopt),
            1.0);
        sheet->show();
        return sheet;
    }
};

TEST_F(PracticeGenerateSheetTest, GenerateReviewAndSave)
{
    auto sheet = open();
    EXPECT_EQ(sheet->facilityLabel()->text(), QStringLiteral("Pool: 6 lanes, 24 swimmers, SCY (25 yd)"));
    EXPECT_EQ(sheet->offsetLabel()->text(), QStringLiteral("Interval offset: +0 s"));
    // Nothing has been generated yet, so there is nothing to save.
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    EXPECT_EQ(sheet->generateButton()->text(), QStringLiteral("Generate"));
    sheet->titleField()->setText(QStringLiteral("typed"));
    // setText does not emit textEdited, which Qt sends only for edits by the user. It is emitted
    // by hand so that the sheet treats the text as typed.
    Q_EMIT sheet->titleField()->textEdited(QStringLiteral("typed"));

    sheet->generateButton()->click();
    ASSERT_TRUE(sheet->model().practice().has_value());
    EXPECT_TRUE(sheet->saveButton()->isEnabled());
    EXPECT_EQ(sheet->generateButton()->text(), QStringLiteral("Generate again"));
    // Generate replaces the typed title, in the field as well as in the model.
    EXPECT_EQ(sheet->titleField()->text(), practiceCalendarTitle(*sheet->model().practice()));
    ASSERT_NE(sheet->totalLabel(), nullptr);
    EXPECT_EQ(sheet->totalLabel()->text(), QString::number(sheet->model().practice()->totalYards) + " yd");

    // Regenerating the first set redraws the review.
    const QUuid first = sheet->model().practice()->segments.front().id;
    sheet->regenerate(first);
    test::settle(30);
    EXPECT_NE(sheet->model().practice()->segments.front().id, first);
    // The label is asked for again after the redraw and not kept from before, so the check does
    // not depend on the old widget still being there.
    EXPECT_EQ(sheet->totalLabel()->text(), QString::number(sheet->model().practice()->totalYards) + " yd");

    // Saving writes the entry as one undoable step and closes the sheet.
    sheet->saveButton()->click();
    EXPECT_FALSE(sheet->isVisible());
    ASSERT_EQ(store.db().practiceEntries.size(), 1);
    EXPECT_EQ(store.db().practiceEntries[0].source, PracticeCalendarEntry::Source::generated);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Generated Practice"));

    // Escape discards.
    auto other = open();
    // The sheet holds a finished practice when Escape is pressed, so there is something to lose.
    // The count stays at the one entry saved above.
    other->generate();
    QTest::keyClick(other.get(), Qt::Key_Escape);
    EXPECT_FALSE(other->isVisible());
    EXPECT_EQ(store.db().practiceEntries.size(), 1);
}

// The review's header follows the practice: regenerating a short warm-up and
// main set (at least 300 and 500 yards) raises the total and the minutes
// shown above the sets.
TEST_F(PracticeGenerateSheetTest, TheHeaderTotalsChangeWithARegeneratedSet)
{
    auto sheet = open();
    // Two sets of 100 yards each, both below the size that Regenerate asks for, so regenerating
    // has to make the practice longer.
    Practice short_;
    short_.level = TrainingLevel::college;
    for (const char* label : {"Warm-Up", "Main Set: Short"}) {
        PracticeSegment s;
        s.label = QString::fromUtf8(label);
        s.lines = {QStringLiteral("1x100 easy")};
        s.yards = 100;
        short_.segments.push_back(s);
    }
    short_.recomputeTotalYards();
    // The estimate depends on the training level, so the level is set first. The value is the
    // baseline for the comparison at the end.
    short_.recomputeEstimatedMinutes(short_.level);
    sheet->model().setGenerator([&](const PracticeRequest&) { return short_; });
    sheet->generate();
    test::settle(30);
    // This collects the texts of all labels that share the total's parent, which is where the
    // minutes are shown too. With no total label the list is empty, and the assertion after the
    // first call stops the test there.
    const auto header = [&] {
        QStringList texts;
        if (QLabel* total = sheet->totalLabel()) {
            for (QLabel* label : total->parentWidget()->findChildren<QLabel*>())
                texts << label->text();
        }
        return texts;
    };
    const QStringList before = header();
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(sheet->totalLabel()->text(), QStringLiteral("200 yd"));
    EXPECT_TRUE(before.contains(QStringLiteral("~") + QString::number(short_.estimatedMinutes) + " min"))
        << before.join(" | ").toStdString();

    // The sheet holds a copy with the same ids, so those of the original find its sets. The
    // original keeps its old totals for comparison.
    for (const PracticeSegment& s : short_.segments)
        sheet->regenerate(s.id);
    test::settle(30);
    const Practice& now = *sheet->model().practice();
    // 300 + 500 = 800 is the least the two sets can ask for. The chosen sets may come out longer,
    // so the check is a lower bound.
    ASSERT_GE(now.totalYards, 800);
    const QStringList after = header();
    EXPECT_EQ(sheet->totalLabel()->text(), QString::number(now.totalYards) + " yd");
    EXPECT_TRUE(after.contains(QStringLiteral("~") + QString::number(now.estimatedMinutes) + " min"))
        << after.join(" | ").toStdString();
    EXPECT_GT(now.estimatedMinutes, short_.estimatedMinutes);
    EXPECT_NE(after, before);
}

TEST_F(PracticeGenerateSheetTest, PicturesInBothAppearances)
{
    installKitSymbols();
    for (const bool dark : {false, true}) {
        // The scheme is applied before the sheet is opened, so its widgets are built under it. The
        // matching palette is also set on the sheet and passed to the picture checks.
        applyAppearanceScheme(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        const QPalette scheme = dark ? darkPalette() : lightPalette();
        auto sheet = open();
        sheet->setPalette(scheme);
        sheet->generate();
        // Wrapped set lines take their height over a few layout passes; a
        // busy machine needs longer for them.
        test::waitUntil([&] { return test::pictureProblems(*sheet, &scheme).isEmpty(); }, 3000);
        // The result of the wait is not tested, so the picture is checked even when the time runs
        // out. Each appearance has its own picture name, ending in light or dark.
        test::checkScreenshot(*sheet, QStringLiteral("practice/generate-") + (dark ? "dark" : "light"), &scheme);
    }
}

} // namespace
} // namespace practice_generate_sheet_test
} // namespace qvl
