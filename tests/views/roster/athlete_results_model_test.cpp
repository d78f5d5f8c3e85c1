// One athlete's swims without widgets: the row texts, the order, the star,
// the data window by the swim's own date, the counts and the delete with its
// question and undo.

#include "athlete_editor_fixture.h"

#include "model/team_database.h"
#include "views/roster/athlete_results_model.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::at;

// Adds to the shared fixture a model whose delete question is answered by the test instead of a
// dialog. A test sets answer beforehand and reads the recorded questions afterwards.
class AthleteResultsModelTest : public test::AthleteEditorFixture {
protected:
    std::unique_ptr<AthleteResultsModel> model()
    {
        auto m = std::make_unique<AthleteResultsModel>(store, *dataWindow, swimmer.id);
        // The callback captures the fixture, so the model must not outlive it; the tests keep the
        // model in a local or a temporary. Message and informative text are stored as one string
        // joined by "|", which lets a single comparison cover both.
        m->setConfirm([this](const QString& message, const QString& informative) {
            questions << message + QLatin1Char('|') + informative;
            return answer;
        });
        return m;
    }

    // Returns a reference into the listing passed in, so that listing has to stay alive while the
    // row is used.
    const AthleteResultRow& rowOf(const AthleteResultsListing& listing, const QUuid& id)
    {
        for (const AthleteResultRow& row : listing.rows) {
            if (row.id == id)
                return row;
        }
        ADD_FAILURE() << "no row";
        // ADD_FAILURE does not end the function, so something must still be returned. A static row
        // keeps the reference valid and lets the test go on to its other checks.
        static AthleteResultRow none;
        return none;
    }

    QStringList questions;
    bool answer = true;
};

// Status takes precedence over time: the disqualified breaststroke has 70 seconds stored but shows
// "DQ", not "1:10.00". An ok swim with time 0 shows "NT". Diving goes the other way, showing its
// points despite a dq status, and its event text has no distance.
TEST_F(AthleteResultsModelTest, RowTextsByStatusStrokeAndLeg)
{
    const Meet meet = addMeet("Spring Open", at(2025, 4, 12));
    struct Case {
        const char* name;
        Stroke stroke;
        ResultStatus status;
        double time;
        LegType leg;
        const char* event;
        const char* text;
    };
    const Case cases[] = {
        {"ok", Stroke::free, ResultStatus::ok, 62.34, LegType::actual, "100 Free", "1:02.34Y"},
        {"no time", Stroke::back, ResultStatus::ok, 0, LegType::actual, "100 Back", "NT"},
        {"dq", Stroke::breast, ResultStatus::dq, 70, LegType::actual, "100 Breast", "DQ"},
        {"ns", Stroke::fly, ResultStatus::ns, 0, LegType::actual, "100 Fly", "NS"},
        {"scratch", Stroke::im, ResultStatus::scratch, 0, LegType::actual, "100 IM", "SCR"},
        {"dnf", Stroke::free, ResultStatus::dnf, 0, LegType::leadOff, "100 Free (L)", "DNF"},
        {"dfs", Stroke::free, ResultStatus::dfs, 0, LegType::nonLeadOff, "100 Free (N)", "DFS"},
        {"dive", Stroke::diving, ResultStatus::dq, 0, LegType::actual, "Diving", "245.50 pts"},
    };
    std::vector<QUuid> ids;
    for (const Case& c : cases) {
        SwimResult& swim = addSwim(&meet, c.stroke, 100, Course::scy, c.time);
        swim.status = c.status;
        swim.legType = c.leg;
        // Set on every swim, not just the dive, so the other rows also prove that points do not
        // leak into their time text.
        swim.divePointsTotal = 245.5;
        // Kept in the same order as cases, so index i finds the matching row however the listing
        // is sorted.
        ids.push_back(swim.id);
    }
    load();
    const AthleteResultsListing listing = model()->listing();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const AthleteResultRow& row = rowOf(listing, ids[i]);
        EXPECT_EQ(row.event, QString::fromUtf8(cases[i].event));
        EXPECT_EQ(row.time, QString::fromUtf8(cases[i].text));
        EXPECT_EQ(row.meet, QStringLiteral("Spring Open"));
        EXPECT_EQ(row.dateText, QStringLiteral("4/12/2025"));
        EXPECT_EQ(row.round, QStringLiteral("F"));
    }
}

// Covers the number formats and their blanks. Splits are shown as stored rather than as
// differences: 29.5 and 61.0 become "29.50  1:01.00", with no 31.50 for the second half.
TEST_F(AthleteResultsModelTest, PlacePointsAndSplits)
{
    const Meet meet = addMeet("Meet", at(2025, 4, 12));
    SwimResult& swim = addSwim(&meet, Stroke::free, 100, Course::lcm, 61.0);
    swim.place = 3;
    swim.points = 16.5;
    swim.round = Round::prelim;
    swim.splits = {29.5, 61.0};
    // The ID is copied out before the next addSwim(), so the test does not depend on the reference
    // staying valid as more swims are added.
    const QUuid first = swim.id;
    SwimResult& other = addSwim(&meet, Stroke::free, 50, Course::lcm, 28.0);
    // Place 0 means no place and gives an empty text, while the tiny but nonzero points below are
    // still printed, in exponent form.
    other.place = 0;
    other.points = 0.000001;
    const QUuid second = other.id;
    load();
    const AthleteResultsListing listing = model()->listing();
    const AthleteResultRow& row = rowOf(listing, first);
    EXPECT_EQ(row.place, QStringLiteral("3"));
    EXPECT_EQ(row.points, QStringLiteral("16.5"));
    EXPECT_EQ(row.round, QStringLiteral("P"));
    EXPECT_EQ(row.splits, QStringLiteral("29.50  1:01.00"));
    EXPECT_EQ(row.time, QStringLiteral("1:01.00L"));
    EXPECT_EQ(rowOf(listing, second).place, QString());
    EXPECT_EQ(rowOf(listing, second).points, QStringLiteral("1e-06"));
    EXPECT_EQ(rowOf(listing, second).splits, QString());
}

// The relay leg at 24.0 is faster than both 25.0 swims, yet it neither gets the star nor takes it
// from them. The disqualified backstroke stays unstarred although it is the sole swim of its
// event. A lead-off leg does count, which makes two bests among five swims.
TEST_F(AthleteResultsModelTest, StarOnFirstOfEqualBestsNeverOnLaterLegsOrDQ)
{
    const Meet meet = addMeet("Meet", at(2025, 4, 12));
    const QUuid firstBest = addSwim(&meet, Stroke::free, 50, Course::scy, 25.0).id;
    const QUuid equal = addSwim(&meet, Stroke::free, 50, Course::scy, 25.0).id;
    SwimResult& leg = addSwim(&meet, Stroke::free, 50, Course::scy, 24.0);
    leg.legType = LegType::nonLeadOff;
    const QUuid legID = leg.id;
    SwimResult& dq = addSwim(&meet, Stroke::back, 50, Course::scy, 30.0);
    dq.status = ResultStatus::dq;
    const QUuid dqID = dq.id;
    SwimResult& leadOff = addSwim(&meet, Stroke::fly, 50, Course::scy, 28.0);
    leadOff.legType = LegType::leadOff;
    const QUuid leadOffID = leadOff.id;
    load();
    const AthleteResultsListing listing = model()->listing();
    EXPECT_TRUE(rowOf(listing, firstBest).best);
    EXPECT_FALSE(rowOf(listing, equal).best);
    EXPECT_FALSE(rowOf(listing, legID).best);
    EXPECT_FALSE(rowOf(listing, dqID).best);
    EXPECT_TRUE(rowOf(listing, leadOffID).best);
    EXPECT_EQ(AthleteResultsModel::summary(listing), QStringLiteral("5 swims · 2 lifetime bests"));
}

TEST_F(AthleteResultsModelTest, NewestFirstMissingMeetLastAndOwnDateDecides)
{
    // Fixes the current date, so the past-year window reaches back to about March 2025 whenever
    // the test runs.
    now = at(2026, 3, 10);
    const Meet recent = addMeet("Recent", at(2026, 1, 10));
    const Meet old = addMeet("Old", at(2024, 1, 10));
    const Meet mid = addMeet("Mid", at(2025, 6, 10));
    const QUuid gone = addSwim(nullptr, Stroke::free, 50, Course::scy, 30).id;
    const QUuid oldSwim = addSwim(&old, Stroke::free, 50, Course::scy, 31).id;
    const QUuid recentSwim = addSwim(&recent, Stroke::free, 50, Course::scy, 32).id;
    const QUuid midSwim = addSwim(&mid, Stroke::free, 50, Course::scy, 33).id;
    // Swum at a meet that starts inside the window, but on its own date outside it.
    SwimResult& ownOld = addSwim(&recent, Stroke::free, 100, Course::scy, 70);
    // Order and window use different dates. This swim sorts with its meet of January 2026, ahead
    // of the one from June 2025, but its own date of December 2024 drops it from the past year.
    ownOld.swimDate = at(2024, 12, 1);
    const QUuid ownOldID = ownOld.id;
    // And the reverse.
    SwimResult& ownNew = addSwim(&old, Stroke::free, 200, Course::scy, 150);
    ownNew.swimDate = at(2025, 12, 1);
    const QUuid ownNewID = ownNew.id;
    // A swim whose meet is gone, with its own date outside the window.
    SwimResult& goneDated = addSwim(nullptr, Stroke::back, 50, Course::scy, 40);
    // An own date does not stand in for the missing meet when sorting, so this swim still belongs
    // after those with a meet. The window does use it and leaves the swim out.
    goneDated.swimDate = at(2020, 1, 1);
    load();

    auto m = model();
    AthleteResultsListing listing = m->listing();
    // Must hold before the rows are indexed below, since an out-of-range index on the rows would
    // be undefined behaviour.
    ASSERT_EQ(listing.rows.size(), 7u);
    EXPECT_FALSE(listing.limited);
    EXPECT_EQ(listing.rows[0].id, recentSwim);
    EXPECT_EQ(listing.rows[1].id, ownOldID); // same meet: stored order
    EXPECT_EQ(listing.rows[2].id, midSwim);
    EXPECT_EQ(listing.rows[3].id, oldSwim);
    // Index 4 belongs to the swim at the old meet with its own newer date, so the swims without a
    // meet start here.
    EXPECT_EQ(listing.rows[5].id, gone);
    EXPECT_EQ(listing.rows[5].meet, QString());
    EXPECT_EQ(listing.rows[5].dateText, QString());
    EXPECT_FALSE(m->showsWindowLine());
    EXPECT_EQ(AthleteResultsModel::summary(listing).left(8), QStringLiteral("7 swims "));

    // The window changes while the model is alive; the next listing() has to pick it up without a
    // new model.
    setWindow(DataWindowKind::pastYear);
    listing = m->listing();
    QList<QUuid> listed;
    for (const AthleteResultRow& row : listing.rows)
        listed << row.id;
    // The undated swim without a meet stays, because there is no date by which to exclude it. The
    // swim from December 2025 comes after the one from June because its meet is older.
    EXPECT_EQ(listed, (QList<QUuid>{recentSwim, midSwim, ownNewID, gone}));
    EXPECT_TRUE(m->showsWindowLine());
    EXPECT_EQ(m->windowDetail(listing), QStringLiteral("· 4 of 7 swims"));
    EXPECT_TRUE(AthleteResultsModel::summary(listing).startsWith(QStringLiteral("4 swims (in window) · ")));

    // Lifts the window for this model only at display level: all seven rows return and the summary
    // loses its "(in window)" note, though the window setting is still the past year.
    m->setShowAll(true);
    listing = m->listing();
    EXPECT_EQ(listing.rows.size(), 7u);
    EXPECT_EQ(m->windowDetail(listing), QStringLiteral("· all 7 swims"));
    EXPECT_FALSE(AthleteResultsModel::summary(listing).contains(QStringLiteral("(in window)")));
}

TEST_F(AthleteResultsModelTest, NoSwimsKeepsThePlurals)
{
    load();
    const AthleteResultsListing listing = model()->listing();
    EXPECT_EQ(AthleteResultsModel::summary(listing), QStringLiteral("0 swims · 0 lifetime bests"));
}

TEST_F(AthleteResultsModelTest, DeletesPresentSwimsAfterAskingAndUndoRestoresLinks)
{
    const Meet meet = addMeet("Meet", at(2025, 4, 12));
    QSet<QUuid> chosen;
    for (int i = 0; i < 3; ++i)
        chosen.insert(addSwim(&meet, Stroke::free, 50 * (i + 1), Course::scy, 30 + i).id);
    const QUuid kept = addSwim(&meet, Stroke::back, 50, Course::scy, 35).id;
    StopwatchSwim watch;
    // Links a stopwatch swim to one of the results about to be deleted. Set order is arbitrary,
    // but any of the three will do because they all go.
    watch.savedResultID = *chosen.begin();
    db.pastSwims.append(watch);
    load();

    auto m = model();
    m->setSelection(chosen);
    EXPECT_EQ(m->deleteButtonTitle(), QStringLiteral("Delete 3 results"));
    answer = false;
    // A refusal returns false and leaves both the results and the selection as they were, so the
    // user can try again.
    EXPECT_FALSE(m->deleteSwims(chosen));
    EXPECT_EQ(store.db().results.size(), 4);
    EXPECT_EQ(m->selection(), chosen);

    answer = true;
    QSet<QUuid> withStale = chosen;
    // An ID that matches no stored swim must not raise the count: four IDs go in, but the question
    // says 3.
    withStale.insert(QUuid::createUuid());
    EXPECT_TRUE(m->deleteSwims(withStale));
    // One question from the refused attempt and one from the accepted one.
    ASSERT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions[1].startsWith(QStringLiteral("Delete 3 swims?|This can be undone with ")));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Swims"));
    ASSERT_EQ(store.db().results.size(), 1);
    EXPECT_EQ(store.db().results[0].id, kept);
    // Deleting a result also clears the stopwatch swim's link to it, so no dangling ID remains.
    // Undo below brings back the results and the link in one step.
    EXPECT_FALSE(store.db().pastSwims[0].savedResultID.has_value());
    EXPECT_TRUE(m->selection().isEmpty());
    // With nothing selected the title falls back to the singular without a number.
    EXPECT_EQ(m->deleteButtonTitle(), QStringLiteral("Delete result"));

    store.undo();
    EXPECT_EQ(store.db().results.size(), 4);
    EXPECT_EQ(store.db().pastSwims[0].savedResultID, *chosen.begin());

    // One swim still there among IDs that are gone: asked about and named alone.
    questions.clear();
    m->setSelection({kept, QUuid::createUuid()});
    // The button counts the selected IDs, including the one that is gone, while the question and
    // the undo name count swims that exist. Hence 2 here and 1 below.
    EXPECT_EQ(m->deleteButtonTitle(), QStringLiteral("Delete 2 results"));
    EXPECT_TRUE(m->deleteSwims(m->selection()));
    EXPECT_TRUE(questions[0].startsWith(QStringLiteral("Delete 1 swim?")));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Swim"));
    // Nothing present: nothing asked.
    EXPECT_FALSE(m->deleteSwims({QUuid::createUuid()}));
    // Still the single question asked since the list was cleared, so the call above returned false
    // without asking.
    EXPECT_EQ(questions.size(), 1);
}

} // namespace
} // namespace qvl
