// The settings sections as widgets, offscreen: controls write the filter
// set, the event picker's ticks reach the event-number field, sizes follow
// the zoom, the logo goes through the presenter, and pictures of the panel
// and the event picker in the light and dark appearance (written to
// $QVL_SHOTS_DIR/reportsettings/ when that is set).

#include "reports_page_fixture.h"
#include "store/document/document_reading.h"
#include "store/document/document_coding.h"

#include "app/scripted_presenter.h"
#include "common/gui_test_support.h"
#include "common/test_support.h"
#include "model/meet.h"
#include "model/time_standard_set.h"
#include "reports/settings/report_presets.h"
#include "ui/appearance.h"
#include "views/reports/report_event_picker_view.h"
#include "views/reports/report_set_menu_button.h"
#include "views/reports/report_settings_columns_view.h"
#include "views/reports/report_settings_controls_view.h"
#include "views/reports/report_settings_events_view.h"
#include "views/reports/report_settings_layout_view.h"
#include "views/reports/report_settings_options_view.h"
#include "views/reports/report_settings_panel.h"
#include "views/reports/report_settings_sections_view.h"
#include "views/reports/report_settings_swimmers_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qvl {
namespace {

using G = ReportOptionGroups;

// Each test gets a fresh fixture, so the store, the filters and the page directory start anew, and
// page outlives the locals of the test body. The widget style and palette belong to the whole
// process instead, which is why SetUp and TearDown set them.
class ReportSettingsWidgets : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One fixed style keeps widget metrics from following the desktop theme. QApplication
        // takes ownership of the style object.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        installReportSettingsSections();
    }
    // Pictures sets the dark palette on the application. TearDown runs even when an ASSERT has
    // ended the body early, so the next test starts light.
    void TearDown() override { QApplication::setPalette(lightPalette()); }

    // Returns void because ASSERT_TRUE can only be used in a function without a return value.
    void loadClub()
    {
        QFile file(test::fixturePath(QStringLiteral("reports/club.rurozu")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        TeamDatabase db = qvl::decodeDatabase(file.readAll());
        // The upgrade works on db in place, so it has to run before the store is given the
        // database.
        qvl::upgradeSchemaIfNeeded(db);
        page.store.setDatabaseForTest(db);
        // A fixed "now", set before the model is made, so that the pictures do not depend on the
        // day of the run.
        page.now = test::at(2024, 3, 10, 12);
    }

    test::ReportsPageFixture page;
};

TEST_F(ReportSettingsWidgets, SizesFollowTheZoom)
{
    const auto model = page.makeModel();
    ReportSwimmersSectionView swimmers(*model, G{G::ageGroup}, 1.5);
    EXPECT_EQ(swimmers.lowAgeField()->width(), 66);
    EXPECT_EQ(swimmers.highAgeField()->width(), 72);
    ReportSpec spec;
    spec.needsMeet = true;
    ReportEventsSectionView events(*model, spec, G{G::eventNumbers}, 1.5);
    EXPECT_EQ(events.eventNumbersField()->width(), 315);
    ReportEventsSectionView plain(*model, spec, G{G::eventNumbers}, 1.0);
    EXPECT_EQ(plain.eventNumbersField()->width(), 210);
}

// Works in both directions: a control is operated and the model's filters are read, then the
// filters are cleared on the model and the controls are read.
TEST_F(ReportSettingsWidgets, SwimmerControlsWriteTheFilterSet)
{
    TeamDatabase db;
    Team a;
    a.code = QStringLiteral("A&B");
    Team b;
    b.code = QStringLiteral("CD");
    // Stored in reverse, so the picker rows prove the ordering by code: row 0 means no team
    // chosen, row 1 is A&B and row 2 is CD, which makes the count of 3.
    db.teams = {b, a};
    db.preferences.genderDesignation = GenderDesignation::boysGirls;
    page.store.setDatabaseForTest(db);
    const auto model = page.makeModel();
    ReportSwimmersSectionView view(*model, G{G::singleTeam, G::teams, G::gender, G::ageGroup, G::inactive}, 1.0);
    ASSERT_NE(view.teamPicker(), nullptr);
    EXPECT_EQ(view.teamsMenu(), nullptr) << "the single picker wins";
    EXPECT_EQ(view.teamPicker()->count(), 3);
    EXPECT_EQ(view.teamPicker()->itemText(1), QStringLiteral("A&B")); // data shown as written
    EXPECT_EQ(view.teamPicker()->currentIndex(), 0);
    // Calling the signal stands for a user's choice, since setting a combo box's index in code
    // does not send activated. The signal alone does not move the index either, so the index of 2
    // checked below comes from the view showing what the filters now hold.
    view.teamPicker()->activated(2);
    EXPECT_EQ(model->filters().teamIDs, std::vector<QUuid>{b.id});
    EXPECT_EQ(view.teamPicker()->currentIndex(), 2);

    // The segments are both, female, male in that order. The boys and girls designation changes
    // only the words, so segment 2 still stores Gender::male.
    EXPECT_EQ(view.genderPicker()->segment(1)->text(), QStringLiteral("Girls"));
    view.genderPicker()->segment(2)->click();
    EXPECT_EQ(model->filters().gender, Gender::male);
    EXPECT_TRUE(view.genderPicker()->segment(2)->isChecked());

    view.lowAgeField()->setValue(11);
    EXPECT_EQ(model->filters().lowAge, 11);
    view.inactiveBox()->click();
    EXPECT_TRUE(model->filters().includeInactive);

    // A change made elsewhere shows at once.
    model->clearFilters();
    // Zero and index 0 are the controls' cleared state. The view was not rebuilt, so these values
    // can only arrive through the model's change.
    EXPECT_EQ(view.lowAgeField()->value(), 0);
    EXPECT_EQ(view.teamPicker()->currentIndex(), 0);
    EXPECT_EQ(view.genderPicker()->currentIndex(), 0);
    EXPECT_FALSE(view.inactiveBox()->isChecked());
}

// Follows one value, the event-number text, through the filters, the field and the open picker.
// Ticks change the text, and typed text changes the ticks.
TEST_F(ReportSettingsWidgets, EventPickerTicksWriteTheField)
{
    TeamDatabase db;
    Meet meet;
    // Number 4 is left out, so a position in the list and an event number are not interchangeable.
    for (qint64 n : {1, 2, 3, 5}) {
        MeetEvent event;
        event.number = n;
        meet.events.push_back(event);
    }
    db.meets = {meet};
    page.store.setDatabaseForTest(db);
    const auto model = page.makeModel();
    // The meet has to be chosen before the picker can open; without one the pick button is
    // disabled and openEventPicker creates nothing.
    model->setMeetID(meet.id);
    ReportSpec spec;
    spec.needsMeet = true;
    ReportEventsSectionView view(*model, spec, G{G::eventNumbers, G::sessions}, 1.0);
    view.resize(600, 200);
    view.show();
    ASSERT_TRUE(view.pickEventsButton()->isEnabled());
    view.openEventPicker();
    ReportEventPicker* picker = view.eventPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(model->showEventPicker());
    // The clicks below use positions 0 to 2, so fewer boxes must end the test here. An empty field
    // means no restriction, hence the label "All events".
    ASSERT_GE(picker->checkBoxes().size(), 3u);
    EXPECT_EQ(picker->numbersLabel()->text(), QStringLiteral("All events"));

    // A second events model over the same page model supplies the picker's own order, so the
    // expected text does not assume how events are sorted.
    const ReportSettingsEventsModel events(*model);
    const std::vector<MeetEvent> listed = events.pickerEvents();
    picker->checkBoxes()[0]->click();
    picker->checkBoxes()[2]->click();
    // Box 1 stays unticked between the two. With events listed as 1, 2, 3, 5 the ticks are 1 and
    // 3, which are not neighbours and cannot merge into one range.
    const QString expected = formatNumberRanges({listed[0].number, listed[2].number});
    EXPECT_EQ(model->filters().eventNumbers, expected);
    EXPECT_EQ(view.eventNumbersField()->text(), expected);
    EXPECT_EQ(picker->numbersLabel()->text(), expected);

    picker->clearButton()->click();
    EXPECT_EQ(view.eventNumbersField()->text(), QString());
    EXPECT_FALSE(picker->checkBoxes()[0]->isChecked());
    picker->selectAllButton()->click();
    EXPECT_TRUE(picker->checkBoxes()[1]->isChecked());

    // Typed text ticks the boxes it names.
    QTest::keyClicks(view.eventNumbersField(), QString());
    // Select All has just filled the filter, so the field is emptied first and the typed number
    // stands alone. Key clicks go through the line edit's typing path, unlike a setText call.
    view.eventNumbersField()->clear();
    QTest::keyClicks(view.eventNumbersField(), QString::number(listed[1].number));
    EXPECT_EQ(model->filters().eventNumbers, QString::number(listed[1].number));
    EXPECT_TRUE(picker->checkBoxes()[1]->isChecked());
    EXPECT_FALSE(picker->checkBoxes()[0]->isChecked());

    // Closing the picker window itself must also reset the model's flag, or the model would still
    // report an open picker.
    picker->close();
    EXPECT_FALSE(model->showEventPicker());
}

TEST_F(ReportSettingsWidgets, NoMeetDisablesPickingAndHidesSessions)
{
    const auto model = page.makeModel();
    ReportSpec spec;
    spec.needsMeet = true;
    ReportEventsSectionView view(*model, spec, G{G::eventNumbers, G::sessions}, 1.0);
    // A child widget is never visible before its window is shown, so without this call the check
    // on the sessions menu would pass for the wrong reason.
    view.show();
    EXPECT_FALSE(view.pickEventsButton()->isEnabled());
    ASSERT_NE(view.sessionsMenu(), nullptr);
    EXPECT_FALSE(view.sessionsMenu()->isVisible());
    // Called directly, past the disabled button: with no meet it must create no picker.
    view.openEventPicker();
    EXPECT_EQ(view.eventPicker(), nullptr);
}

// A cut is stored as a position within its standard set. A position the set lacks shows as no
// selection and stays stored; only a change to another set clears it.
TEST_F(ReportSettingsWidgets, CutPickerKeepsAStalePositionAndResetsOnANewSet)
{
    TeamDatabase db;
    TimeStandardSet first;
    first.name = QStringLiteral("One");
    // One designator gives the cut picker two rows, the leading row and "A". The second set has
    // none, so its picker shrinks to the leading row.
    first.designators = {{QUuid::createUuid(), QStringLiteral("A"), {}}};
    TimeStandardSet second;
    second.name = QStringLiteral("Two");
    db.standards = {first, second};
    page.store.setDatabaseForTest(db);
    const auto model = page.makeModel();
    ReportFilterSet f = model->filters();
    f.standardID = first.id;
    f.designatorIndex = 4; // a cut the set does not have
    model->setFilters(f);

    const ReportSpec cuts = *ReportCatalog::spec(QStringLiteral("zp.cutsAchieved"));
    ReportOptionsSectionView view(*model, cuts, ReportsPageModel::optionGroups(cuts), 1.0);
    ReportPickerCombo* cut = view.picker(ReportOptionControl::cut);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->count(), 2);
    EXPECT_EQ(cut->currentIndex(), -1);
    EXPECT_EQ(model->filters().designatorIndex, 4);

    ReportPickerCombo* standards = view.picker(ReportOptionControl::standards);
    ASSERT_NE(standards, nullptr);
    // A combo box also sends activated when the current row is picked again. That is not a new
    // set, so the stored position 4 must survive it.
    standards->activated(1); // the same set
    EXPECT_EQ(model->filters().designatorIndex, 4);
    // Row 0 comes before the sets, so row 2 is the second one. The position becomes nullopt, shown
    // as row 0 of the cut picker.
    standards->activated(2);
    EXPECT_EQ(model->filters().standardID, second.id);
    EXPECT_EQ(model->filters().designatorIndex, std::nullopt);
    EXPECT_EQ(cut->count(), 1);
    EXPECT_EQ(cut->currentIndex(), 0);
}

TEST_F(ReportSettingsWidgets, ColumnsSectionFollowsTheSplitsChoice)
{
    const auto model = page.makeModel();
    const ReportSpec spec = *ReportCatalog::spec(QStringLiteral("resultsEvent"));
    ReportColumnsSectionView view(*model, spec, 1.0);
    ASSERT_NE(view.splitsPicker(), nullptr);
    EXPECT_EQ(view.box(QStringLiteral("Splits")), nullptr) << "Splits is the picker, not a checkbox";
    EXPECT_FALSE(view.defaultColumnsButton()->isEnabled());
    // Leaving segment 0 is enough to enable the defaults button; pressing it returns the picker to
    // segment 0 and disables the button again.
    view.splitsPicker()->segments()->segment(2)->click(); // Subtractive
    EXPECT_TRUE(view.defaultColumnsButton()->isEnabled());
    view.defaultColumnsButton()->click();
    EXPECT_EQ(view.splitsPicker()->segments()->currentIndex(), 0);
    EXPECT_FALSE(view.defaultColumnsButton()->isEnabled());

    ASSERT_FALSE(view.boxes().empty());
    QCheckBox* first = view.boxes().front().second;
    const bool was = first->isChecked();
    // Two clicks bring the box back to where it was, yet the defaults button stays enabled: a
    // choice once made counts as a change even when it equals the default.
    first->click();
    first->click();
    EXPECT_EQ(first->isChecked(), was);
    EXPECT_TRUE(view.defaultColumnsButton()->isEnabled());
}

// The group starts folded, so its label must tell what is excluded. The hint and the mark are
// checked before and after one switch goes off.
TEST_F(ReportSettingsWidgets, IncludeGroupSummarisesWhatIsLeftOut)
{
    const auto model = page.makeModel();
    ReportIncludeSectionView view(*model, G{G::exhibition, G::resultStatuses}, 1.0);
    view.show();
    EXPECT_FALSE(view.content()->isVisible());
    EXPECT_EQ(view.label()->hint()->text(), QStringLiteral("Everything included"));
    EXPECT_FALSE(view.label()->mark()->isVisible());
    view.disclosure()->click();
    EXPECT_TRUE(model->showInclude());
    EXPECT_TRUE(view.content()->isVisible());
    // The two option groups together yield four switches; DQ at position 1 is used below.
    ASSERT_EQ(view.switches().size(), 4u);
    EXPECT_EQ(view.switches()[1]->text(), QStringLiteral("DQ"));
    view.switches()[1]->click();
    EXPECT_FALSE(model->filters().includeDQ);
    EXPECT_EQ(view.label()->hint()->text(), QStringLiteral("Left out: DQ"));
    EXPECT_TRUE(view.label()->mark()->isVisible());
}

TEST_F(ReportSettingsWidgets, LogoIsChosenThroughThePresenter)
{
    // Replaces the file dialog and warnings: openAnswers supplies the chosen paths, and calls and
    // warnings are recorded.
    test::ScriptedPresenter presenter;
    page.store.setPresenter(&presenter);
    const auto model = page.makeModel();
    ReportLayoutSectionView view(*model, 1.0);
    view.show();
    // Unfolded first, because the visibility checks on the remove button need its parents to be
    // visible.
    view.headerFooterDisclosure()->click();
    EXPECT_FALSE(view.logoBox()->isEnabled());
    EXPECT_FALSE(view.removeLogoButton()->isVisible());
    EXPECT_EQ(view.chooseLogoButton()->text(), QStringLiteral("Choose Logo\u2026"));
    EXPECT_FALSE(view.standardLayoutButton()->isEnabled());

    const QString over = page.dir.filePath(QStringLiteral("over.png"));
    {
        // The inner scope closes the file, so all bytes are on disk before it is chosen. One byte
        // above maxReportLogoBytes is the smallest size that must be refused.
        QFile file(over);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(int(maxReportLogoBytes) + 1, 'x'));
    }
    presenter.openAnswers = {over};
    view.chooseLogoButton()->click();
    ASSERT_EQ(presenter.openPanelCalls.size(), 1);
    EXPECT_TRUE(presenter.openPanelCalls[0].extensions.contains(QStringLiteral("heic")));
    EXPECT_EQ(presenter.warnings, QStringList{QStringLiteral("Logo not used")});
    EXPECT_TRUE(model->logoDataURI().isEmpty());

    const QString small = page.dir.filePath(QStringLiteral("small.png"));
    {
        QFile file(small);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Three bytes of text are accepted as a logo, so no real picture is needed here.
        file.write("png");
    }
    presenter.openAnswers = {small};
    view.chooseLogoButton()->click();
    // Choosing a logo also ticks its box, and removing it unticks and disables the box again.
    EXPECT_TRUE(view.logoBox()->isEnabled());
    EXPECT_TRUE(view.logoBox()->isChecked());
    EXPECT_TRUE(view.removeLogoButton()->isVisible());
    EXPECT_EQ(view.chooseLogoButton()->text(), QStringLiteral("Change Logo\u2026"));
    EXPECT_TRUE(view.headerFooterLabel()->mark()->isVisible());
    EXPECT_EQ(view.headerFooterLabel()->hint()->text(), QStringLiteral("Changed"));

    view.removeLogoButton()->click();
    EXPECT_FALSE(view.logoBox()->isChecked());
    EXPECT_FALSE(view.logoBox()->isEnabled());
    EXPECT_FALSE(view.removeLogoButton()->isVisible());
    presenter.openAnswers = {};
    view.chooseLogoButton()->click(); // cancelled: nothing changes
    EXPECT_TRUE(model->logoDataURI().isEmpty());
    // The store belongs to the fixture and outlives the local presenter, so its pointer is cleared
    // before the presenter is destroyed.
    page.store.setPresenter(nullptr);
}

TEST_F(ReportSettingsWidgets, Pictures)
{
    loadClub();
    const ReportSpec spec = *ReportCatalog::spec(QStringLiteral("topTimesEvent"));
    for (const auto& [name, palette] : {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
        // Set before any widget is built, so panel and picker take their colours from this pass's
        // palette.
        QApplication::setPalette(palette);
        const auto model = page.makeModel();
        model->prepareOnAppear();
        // Both foldable groups are opened through the model so that their contents appear in the
        // picture.
        model->setShowInclude(true);
        model->setShowHeaderFooter(true);
        QScrollArea scroll;
        scroll.setWidgetResizable(true);
        // The scroll area owns the panel after setWidget. The model is declared earlier and so is
        // destroyed after both, which matters because the panel holds on to it.
        auto* panel = new ReportSettingsPanel(*model);
        scroll.setWidget(panel);
        panel->showReport(spec, 1.0);
        scroll.resize(760, 1500);
        scroll.show();
        test::settle(150);
        test::checkScreenshot(scroll, QStringLiteral("reportsettings/top-times-by-event-") + QString::fromLatin1(name),
                              &palette);

        const ReportSpec psych = *ReportCatalog::spec(QStringLiteral("zp.psychSheet"));
        panel->showReport(psych, 1.0);
        test::settle(100);
        // The sections of the report shown before are still on their way out.
        ReportEventsSectionView* events = nullptr;
        // Keeps the last section that has a pick button rather than stopping at the first, which
        // could belong to the previous report.
        for (ReportEventsSectionView* candidate : panel->findChildren<ReportEventsSectionView*>())
            if (candidate->pickEventsButton())
                events = candidate;
        ASSERT_NE(events, nullptr);
        events->openEventPicker();
        ReportEventPicker* picker = events->eventPicker();
        ASSERT_NE(picker, nullptr);
        picker->clearButton()->click(); // the light picture's ticks are remembered
        picker->checkBoxes()[0]->click();
        picker->checkBoxes()[1]->click();
        test::settle(150);
        test::checkScreenshot(*picker, QStringLiteral("reportsettings/event-picker-") + QString::fromLatin1(name),
                              &palette);
        picker->close();
    }
}

} // namespace
} // namespace qvl
