// "My Set Templates" without widgets: order, row texts, adding, the
// library, duplicating, the delete question and the detail placeholder.

#include "views/training/templates/set_templates_sheet_model.h"

#include "common/qstring_printer.h"
#include "common/test_store.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

namespace qvl {
namespace set_templates_sheet_model_test {
namespace {

// Checks the model behind a list of set templates: sorting, row texts, adding, duplicating and
// deleting, with the selection that goes with them. Tests load templates, get a model from make()
// and compare the store's list, the undo step's name and the placeholder. Deleting asks through a
// callback, which the fixture replaces with one that records the question and gives a preset
// answer. This function makes a template that differs from a default one only in its name.
SetTemplateRecord named(const char* name)
{
    SetTemplateRecord r;
    r.name = QString::fromUtf8(name);
    return r;
}

class SetTemplatesSheetModelTest : public ::testing::Test {
protected:
    qvl::test::OwnedStore ownedStore;
    qvl::StoreFace& store = ownedStore.face();
    // Grows by three texts per question: message, detail and button.
    QStringList asked;
    bool answer = true;

    // The default locale belongs to the whole process, so it is fixed here for the texts and set
    // back in TearDown for the tests that run later.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Replaces the whole list and records no undo step, so step names seen later come from the
    // model's own actions.
    void load(const QList<SetTemplateRecord>& templates)
    {
        ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) { d.setTemplates = templates; }));
    }
    SetTemplatesSheetModel make()
    {
        SetTemplatesSheetModel m(store);
        // The callback captures the fixture, not the local model, so it stays valid when the model
        // is returned. It reads the answer when asked, so a test can change it between two
        // deletes.
        m.setConfirm([this](const QString& message, const QString& detail, const QString& button) {
            asked << message << detail << button;
            return answer;
        });
        return m;
    }
};

TEST_F(SetTemplatesSheetModelTest, OrderAndRowTexts)
{
    const SetTemplateRecord beta = named("beta");
    const SetTemplateRecord upper = named("Alpha");
    const SetTemplateRecord lower = named("alpha");
    // Loaded with "beta" first, so a list that merely kept the stored order would fail.
    load({beta, upper, lower});
    auto m = make();
    QStringList names;
    for (const SetTemplateRecord& r : m.sortedTemplates())
        names << r.name;
    EXPECT_EQ(names, (QStringList{"Alpha", "alpha", "beta"}));
    EXPECT_EQ(store.db().setTemplates.first().name, QStringLiteral("beta")); // stored order untouched

    SetTemplateRecord mixed;
    mixed.name.clear();
    mixed.rounds = 2;
    SetLineRecord four;
    four.reps = 4;
    four.distance = 100;
    SetLineRecord one;
    one.reps = 1;
    one.distance = 200;
    // Every line counts before the rounds multiply: 2 x (4 x 100 + 1 x 200) = 1200. With rounds of
    // 0 below, the same lines give 0.
    mixed.lines = {four, one};
    mixed.focuses = {QStringLiteral("Distance"), QStringLiteral("Sprint")};
    EXPECT_EQ(SetTemplatesSheetModel::rowTitle(mixed), QStringLiteral("Untitled set"));
    EXPECT_EQ(SetTemplatesSheetModel::rowDetail(mixed), QStringLiteral("1200 yd \u00B7 Distance, Sprint"));
    mixed.rounds = 0;
    mixed.focuses.clear();
    EXPECT_EQ(SetTemplatesSheetModel::rowDetail(mixed), QStringLiteral("0 yd \u00B7 Any focus"));
    // Reps and distance from files stop at the end of the range.
    mixed.rounds = 1;
    mixed.lines = {four};
    mixed.lines[0].reps = qint64(1) << 40;
    mixed.lines[0].distance = qint64(1) << 40;
    EXPECT_TRUE(SetTemplatesSheetModel::rowDetail(mixed).startsWith(QString::number(std::numeric_limits<qint64>::max())));
}

TEST_F(SetTemplatesSheetModelTest, AddingFromScratchAndFromTheLibrary)
{
    auto m = make();
    EXPECT_EQ(m.placeholder().first, QStringLiteral("No template selected"));
    m.addBlankTemplate();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Set Template"));
    ASSERT_EQ(store.db().setTemplates.size(), 1);
    // A reference into the stored list, read only up to the undo below, which takes this template
    // out again.
    const SetTemplateRecord& blank = store.db().setTemplates[0];
    EXPECT_EQ(blank.name, QStringLiteral("New set"));
    EXPECT_EQ(blank.focuses, QStringList{QStringLiteral("Mid-Distance")});
    EXPECT_EQ(blank.totalYards(), 400);
    EXPECT_EQ(blank.lines[0].interval, QStringLiteral("1:30"));
    EXPECT_EQ(blank.minYards, 400);
    EXPECT_EQ(blank.maxYards, 1600);
    EXPECT_FALSE(blank.zones.has_value());
    EXPECT_EQ(m.editedTemplate(), std::optional<QUuid>(blank.id));
    store.undo();
    // Undo removes the template that was being edited, so the model must report none instead of an
    // id that no longer leads anywhere.
    EXPECT_FALSE(m.editedTemplate().has_value());
    EXPECT_EQ(m.placeholder().first, QStringLiteral("No template selected"));

    const auto groups = SetTemplatesSheetModel::libraryGroups();
    ASSERT_EQ(groups.size(), 6u);
    EXPECT_EQ(groups.front().first, QStringLiteral("Distance"));
    EXPECT_EQ(groups.back().first, QStringLiteral("Recovery"));
    // front() on an empty group would be undefined, so this has to stop the test first.
    ASSERT_FALSE(groups[1].second.empty());
    const MainSetTemplate& library = groups[1].second.front();
    EXPECT_EQ(SetTemplatesSheetModel::libraryItemTitle(library),
              library.name + " (" + QString::number(library.minYards) + "\u2013" + QString::number(library.maxYards) + ")");
    m.addLibraryTemplate(library);
    // The same library entry may be added twice: each copy gets its own id, and the name is left
    // as it is.
    m.addLibraryTemplate(library);
    ASSERT_EQ(store.db().setTemplates.size(), 2);
    EXPECT_NE(store.db().setTemplates[0].id, store.db().setTemplates[1].id);
    EXPECT_EQ(store.db().setTemplates[0].name, library.name);
}

TEST_F(SetTemplatesSheetModelTest, DuplicateAndDelete)
{
    const SetTemplateRecord a = named("Kick ladder");
    const SetTemplateRecord b = named("Broken 200s");
    const SetTemplateRecord c = named("Pace 100s");
    load({a, b, c});
    auto m = make();
    // The unknown id is skipped. The two copies go behind the three originals, at indexes 3 and 4,
    // and become the selection.
    m.duplicateTemplates({a.id, b.id, QUuid::createUuid()});
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Duplicate Set Templates"));
    ASSERT_EQ(store.db().setTemplates.size(), 5);
    EXPECT_EQ(store.db().setTemplates[3].name, QStringLiteral("Kick ladder (copy)"));
    EXPECT_EQ(store.db().setTemplates[4].name, QStringLiteral("Broken 200s (copy)"));
    EXPECT_EQ(m.selection().size(), 2);
    EXPECT_EQ(m.placeholder().first, QStringLiteral("2 templates selected"));
    // Copying a copy adds the suffix again, and a single template gives the singular step name.
    // The list now holds six.
    m.duplicateTemplates({store.db().setTemplates[3].id});
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Duplicate Set Template"));
    EXPECT_EQ(store.db().setTemplates.last().name, QStringLiteral("Kick ladder (copy) (copy)"));

    // Nothing matching: no question, no edit.
    m.deleteTemplates({});
    m.deleteTemplates({QUuid::createUuid()});
    EXPECT_TRUE(asked.isEmpty());

    answer = false;
    // The question is asked but refused, so all six templates stay.
    m.deleteTemplates({c.id});
    EXPECT_EQ(asked, (QStringList{"Delete set template?", "\"Pace 100s\" will no longer be offered by the generator.",
                                  "Delete"}));
    EXPECT_EQ(store.db().setTemplates.size(), 6);

    answer = true;
    asked.clear();
    m.select(c.id);
    m.deleteTemplates({c.id});
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Set Template"));
    EXPECT_TRUE(m.selection().isEmpty());
    // With the third original gone, index 2 now holds "Kick ladder (copy)". Deleting it with the
    // first two originals leaves two of five.
    m.deleteTemplates({a.id, b.id, store.db().setTemplates[2].id});
    // The first three texts belong to the delete just before, so this question starts at index 3.
    EXPECT_EQ(asked.mid(3, 2), (QStringList{"Delete set templates?",
                                            "3 set templates will no longer be offered by the generator."}));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Set Templates"));
    EXPECT_EQ(store.db().setTemplates.size(), 2);
}

} // namespace
} // namespace set_templates_sheet_model_test
} // namespace qvl
