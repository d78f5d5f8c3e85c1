// The coaches of a team over a real store: the head-coach rule, adding and
// removing with their undo names and questions, cell edits as one undo
// step per field, and the certification line read and written back.

#include "teams_fixture.h"

#include "model/dates.h"
#include "views/roster/teams_coaches_model.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::team;

// Drives a CoachesModel bound to Sharks against a real store and checks results on both sides: the
// coaches the model lists and the store's contents, revision and undo stack. SetUp loads two teams
// with one coach already on Rays, so a model that forgot to filter by team would show it.
// Questions go to the scripted confirm, which records them and gives a preset answer. The table
// height and certification line tests use no fixture, since those functions need no store. The
// keystroke test then joins parsing, storing and undo.
class CoachesModelTest : public ::testing::Test {
protected:
    Team sharks = team("SHK", "Sharks");
    Team rays = team("RAY", "Rays");
    test::RosterStore store;
    CoachesModel model{store, sharks.id};
    test::ScriptedConfirm confirm;

    void SetUp() override
    {
        TeamDatabase db;
        db.teams = {sharks, rays};
        // A head coach on the other team acts as a decoy. If addCoach looked at every coach in the
        // database, the first Sharks coach would start without the head flag.
        Coach other;
        other.teamID = rays.id;
        other.isHead = true;
        db.coaches = {other};
        store.load(db);
        model.setConfirm(confirm.function());
    }

    // The flags come in the order of model.coaches(), so one list comparison checks the number of
    // coaches, their order and who is head.
    QList<bool> heads() const
    {
        QList<bool> out;
        for (const Coach& c : model.coaches())
            out << c.isHead;
        return out;
    }
};

TEST_F(CoachesModelTest, OnlyTheTeamsFirstCoachStartsAsHead)
{
    const QUuid first = model.addCoach();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Coach"));
    const QUuid second = model.addCoach();
    EXPECT_EQ(heads(), (QList<bool>{true, false})) << "the other team's head coach does not count";
    const std::optional<Coach> made = model.coach(second);
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->teamID, sharks.id);
    EXPECT_TRUE(made->exportWithEntries);
    EXPECT_TRUE(made->certifications.empty());
    EXPECT_EQ(model.coaches().last().id, second) << "a new coach comes last";

    // Ticking the second keeps the first ticked.
    model.setHead(second, true);
    EXPECT_EQ(heads(), (QList<bool>{true, true}));
    // The second coach is unticked before the first is removed. A true flag after the removal
    // could then only come from the removal itself promoting someone.
    model.setHead(second, false);

    // Removing the head coach makes no one else head.
    model.removeCoaches({first});
    EXPECT_EQ(heads(), (QList<bool>{false}));
}

TEST_F(CoachesModelTest, RemovingNamesTheStepByCountAndLeavesTheSelection)
{
    const QUuid a = model.addCoach();
    const QUuid b = model.addCoach();
    const QUuid c = model.addCoach();
    // Adding does not select: after three adds the selection is still empty, so there is nothing
    // to remove until setSelection is called.
    EXPECT_FALSE(model.canRemove());
    model.setSelection({a});
    EXPECT_TRUE(model.canRemove());
    model.removeSelectedCoaches();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Remove Coach"));
    EXPECT_TRUE(model.selection().isEmpty());

    model.setSelection({b, c});
    model.removeSelectedCoaches();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Remove Coaches"));
    EXPECT_TRUE(model.coaches().isEmpty());
    // Counted in the store because model.coaches() lists Sharks coaches alone and could not show
    // that the Rays coach was lost.
    EXPECT_EQ(store.db().coaches.size(), 1) << "the other team's coach stays";
    EXPECT_TRUE(confirm.asked.isEmpty()) << "the button does not ask";

    // With nothing selected, nothing is removed and no step is made.
    const qsizetype steps = store.undoStack().size();
    model.removeSelectedCoaches();
    EXPECT_EQ(store.undoStack().size(), steps);
}

TEST_F(CoachesModelTest, TheDeleteKeyAsksFirst)
{
    // The return value tells whether a removal went ahead: false both when nothing is selected and
    // when the answer is no, true after a yes.
    const QUuid a = model.addCoach();
    const QUuid b = model.addCoach();
    const qsizetype steps = store.undoStack().size();

    EXPECT_FALSE(model.confirmRemoveSelectedCoaches());
    EXPECT_TRUE(confirm.asked.isEmpty()) << "nothing selected asks nothing";

    model.setSelection({a, b});
    confirm.answer = false;
    EXPECT_FALSE(model.confirmRemoveSelectedCoaches());
    // ScriptedConfirm appends the message and the informative text as two entries, so a single
    // question gives a list of two strings.
    EXPECT_EQ(confirm.asked,
              (QStringList{QStringLiteral("Delete 2 coaches?"), QStringLiteral("This can be undone with Ctrl+Z.")}));
    EXPECT_EQ(model.coaches().size(), 2);
    EXPECT_EQ(store.undoStack().size(), steps);

    confirm.answer = true;
    EXPECT_TRUE(model.confirmRemoveSelectedCoaches());
    EXPECT_TRUE(model.coaches().isEmpty());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Remove Coaches"));

    // The question counts selected IDs, not coaches found: this ID matches no coach, yet the text
    // says 1. The recorded questions are cleared first because they pile up from call to call, and
    // value(0) gives an empty string instead of asserting if nothing was asked.
    model.setSelection({QUuid::createUuid()});
    confirm.asked.clear();
    model.confirmRemoveSelectedCoaches();
    EXPECT_EQ(confirm.asked.value(0), QStringLiteral("Delete 1 coach?"));
}

TEST_F(CoachesModelTest, CellEditsAreWrittenAsTypedOneStepPerField)
{
    const QUuid id = model.addCoach();
    const qsizetype steps = store.undoStack().size();
    // Consecutive writes to the same field share one undo step, and another field starts a new
    // one. The two first names make one step and the email a second, hence steps + 2 further down.
    // The blanks around the name are kept.
    model.setText(id, &Coach::firstName, QStringLiteral(" P"));
    model.setText(id, &Coach::firstName, QStringLiteral(" Pat "));
    model.setText(id, &Coach::email, QStringLiteral("pat@example.org"));
    EXPECT_EQ(model.text(id, &Coach::firstName), QStringLiteral(" Pat "));
    EXPECT_EQ(model.coach(id)->email, QStringLiteral("pat@example.org"));
    EXPECT_EQ(store.undoStack().size(), steps + 2);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Coach"));

    // The revision shows whether the store was written at all. Setting the text already stored and
    // setting text on an unknown ID must both leave it alone, so neither adds an undo step.
    const quint64 revision = store.revision();
    model.setText(id, &Coach::firstName, QStringLiteral(" Pat "));
    model.setText(QUuid::createUuid(), &Coach::firstName, QStringLiteral("Nobody"));
    EXPECT_EQ(store.revision(), revision) << "no change, no write";
    EXPECT_EQ(model.text(QUuid::createUuid(), &Coach::firstName), QString());

    // Three undos walk back through the email, the first name and the adding of the coach. The
    // name goes from " Pat " to nothing in one go, without stopping at " P".
    store.undo();
    EXPECT_EQ(model.coach(id)->email, QString());
    EXPECT_EQ(model.text(id, &Coach::firstName), QStringLiteral(" Pat "));
    store.undo();
    store.undo();
    EXPECT_TRUE(model.coaches().isEmpty());
}

// The expected heights fit 30 plus 26 for each row, with a floor of 80. One row would give 56 and
// is raised to 80, two give 82 and three give 108.
TEST(CoachesTable, HeightFitsEveryRow)
{
    EXPECT_EQ(CoachesModel::tableHeight(0), 80.0);
    EXPECT_EQ(CoachesModel::tableHeight(1), 80.0);
    EXPECT_EQ(CoachesModel::tableHeight(2), 82.0);
    EXPECT_EQ(CoachesModel::tableHeight(3), 108.0);
}

// One certification a case should yield. An empty expires means the name must be read without a
// date.
struct Expected {
    const char* name;
    std::optional<QDate> expires;
};

TEST(CertificationLine, ReadsNamesAndExpiries)
{
    // Entries are split at semicolons and blank ones dropped. The name is what stands before
    // "(exp", with or without a blank between. The marker must be lower case and closed by a
    // parenthesis, or the whole text stays as the name. A date that cannot be read is dropped
    // while the name stays, text after the parenthesis is ignored, and an expiry without a name
    // yields nothing.
    const struct {
        const char* text;
        std::vector<Expected> expected;
    } cases[] = {
        {"CPR (exp 3/1/2026); Lifeguard", {{"CPR", QDate(2026, 3, 1)}, {"Lifeguard", std::nullopt}}},
        {"CPR (exp soon)", {{"CPR", std::nullopt}}},
        {"CPR (exp 3/1/2026", {{"CPR (exp 3/1/2026", std::nullopt}}},
        {"CPR (EXP 3/1/2026)", {{"CPR (EXP 3/1/2026)", std::nullopt}}},
        {"(exp 3/1/2026)", {}},
        {";;", {}},
        {"   ", {}},
        {"", {}},
        {"First Aid (exp 12/31/2025) renewed", {{"First Aid", QDate(2025, 12, 31)}}},
        {" \tSafety Training ; ;CPR(exp 1/2/2027)", {{"Safety Training", std::nullopt}, {"CPR", QDate(2027, 1, 2)}}},
        {"Coach (exp 2026-07-04) ;Lifeguard (exp x)", {{"Coach", QDate(2026, 7, 4)}, {"Lifeguard", std::nullopt}}},
    };
    for (const auto& c : cases) {
        const std::vector<Certification> read = parseCertifications(QString::fromUtf8(c.text));
        // Must stop the test on a mismatch, because the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(read.size(), c.expected.size()) << c.text;
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].name, QString::fromUtf8(c.expected[i].name)) << c.text;
            EXPECT_EQ(read[i].expires.has_value(), c.expected[i].expires.has_value()) << c.text;
            // The dates are compared only when both sides have one, so an empty optional is never
            // dereferenced. The check above has already reported a mismatch.
            if (read[i].expires && c.expected[i].expires) {
                EXPECT_EQ(read[i].expires->date(), *c.expected[i].expires) << c.text;
            }
        }
    }
}

TEST(CertificationLine, WritesTheNormalisedForm)
{
    EXPECT_EQ(certificationsText(parseCertifications(QStringLiteral("CPR (exp 03/01/2026) ;; Lifeguard (exp soon);"))),
              QStringLiteral("CPR (exp 3/1/2026); Lifeguard"));
    EXPECT_EQ(certificationsText({}), QString());
    const std::vector<Certification> two = parseCertifications(QStringLiteral("A; B"));
    ASSERT_EQ(two.size(), 2U);
    // Parsing gives each entry an ID of its own. The keystroke test relies on this: an ID that
    // survives a second parse shows that the stored list was not replaced.
    EXPECT_NE(two[0].id, two[1].id);
}

TEST_F(CoachesModelTest, TheLineIsStoredAtEveryKeystroke)
{
    const QUuid id = model.addCoach();
    const QString line = QStringLiteral("First Aid; CPR (exp 3/1/2026)");
    QString typed;
    std::vector<QUuid> idsAfterFirstAid;
    // Each prefix of the line is parsed and stored, as a text field would do while someone types.
    // Half-typed expiries such as "CPR (exp 3/1" pass through as plain names until the closing
    // parenthesis arrives.
    for (const QChar c : line) {
        typed += c;
        model.setCertificationsText(id, typed);
        if (typed == QStringLiteral("First Aid")) {
            // Copied into a local so that the certifications stay alive for the whole loop,
            // whatever the lifetime of the optional returned by coach().
            const Coach coach = *model.coach(id);
            for (const Certification& cert : coach.certifications)
                idsAfterFirstAid.push_back(cert.id);
        }
        if (typed == QStringLiteral("First Aid; ")) {
            // The blank and ";" read as the same list: nothing is rewritten.
            ASSERT_EQ(model.coach(id)->certifications.size(), 1U);
            EXPECT_EQ(model.coach(id)->certifications[0].id, idsAfterFirstAid.at(0));
        }
    }
    const std::vector<Certification> stored = model.coach(id)->certifications;
    ASSERT_EQ(stored.size(), 2U);
    EXPECT_EQ(stored[0].name, QStringLiteral("First Aid"));
    EXPECT_EQ(stored[1].name, QStringLiteral("CPR"));
    ASSERT_TRUE(stored[1].expires.has_value());
    EXPECT_EQ(stored[1].expires->date(), QDate(2026, 3, 1));
    EXPECT_EQ(model.certificationsText(id), QStringLiteral("First Aid; CPR (exp 3/1/2026)"));
    // The whole line typed is one step.
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Coach"));
    // A single undo must clear the list completely. If keystrokes made separate steps, part of the
    // typed line would still be there.
    store.undo();
    EXPECT_TRUE(model.coach(id)->certifications.empty());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Coach"));
}

} // namespace
} // namespace qvl
