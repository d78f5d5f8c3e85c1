/*
 * Checks the model behind the NCAA standards page: the division it opens on, the cells of the
 * standards table, the copied text and the list of a team's qualifiers. Each test fills a
 * TeamDatabase, builds a ToolsStore from it and puts an NCAAStandardsModel on that store, so
 * preference edits and undo reach the page through the store. Changes to the database therefore
 * have to come before the store is built. The setters for division, season, course, gender and
 * team steer what the next read of rows, messages or copied text gives.
 */
#include "views/tools/ncaa/ncaa_standards_model.h"

#include "common/qstring_printer.h"
#include "model/athlete.h"
#include "model/meet.h"
#include "model/swim_result.h"
#include "tools_fixture.h"
#include "store/edits/store_edits.h"

#include <QClipboard>
#include <QGuiApplication>

namespace qvl {
namespace ncaa_page_test {
namespace {

using test::ToolsStore;
using NCAAPage = test::ToolsTest;

// Passing std::nullopt leaves the preference unset, which the tests keep apart from a stored text
// that names no division.
TeamDatabase withDefault(const std::optional<QString>& stored)
{
    TeamDatabase db;
    db.preferences.defaultNCAADivision = stored;
    return db;
}

// The pointer goes into the caller's list, so that list must outlive it. Tests that read the row
// keep the list in a local variable, while a temporary list will do for a mere check that the row
// exists. With no match the result is null, so check it before reading unless the event is sure to
// be there.
const NCAAStandardRowTexts* rowNamed(const QList<NCAAStandardRowTexts>& rows, const QString& event)
{
    for (const NCAAStandardRowTexts& row : rows)
        if (row.event == event)
            return &row;
    return nullptr;
}

TEST_F(NCAAPage, OpensOnTheDefaultAndFollowsIt)
{
    ToolsStore store(withDefault("D3"));
    {
        // The inner scope ends this page, so the one below starts with its own unused "once" and
        // takes D3 from the store again.
        NCAAStandardsModel page(store);
        page.applyDefaultDivisionOnce();
        EXPECT_EQ(page.division(), NCAADivision::d3);
        page.setDivision(NCAADivision::d1);
        page.applyDefaultDivisionOnce(); // once per page
        EXPECT_EQ(page.division(), NCAADivision::d1);
    }
    NCAAStandardsModel page(store);
    page.applyDefaultDivisionOnce();
    EXPECT_EQ(page.division(), NCAADivision::d3);

    // A change made elsewhere (the Preferences pane) switches the page.
    page.setDivision(NCAADivision::d1);
    // The edit goes through the store and no method of the page is called, so the switch from D1
    // to D2 shows that the page listens to the store.
    ASSERT_TRUE(edits::setDefaultNCAADivision(store, NCAADivision::d2));
    EXPECT_EQ(page.division(), NCAADivision::d2);
    // An unrelated edit leaves the user's choice alone.
    page.setDivision(NCAADivision::d1);
    ASSERT_TRUE(edits::setStopwatchKeepSwims(store, true));
    EXPECT_EQ(page.division(), NCAADivision::d1);
}

TEST_F(NCAAPage, StarMarksTheDefaultDivision)
{
    // The stored text must match exactly: "D3" is taken, while "d3" and "D4" fall back to D1 just
    // as an unset preference does.
    const struct {
        std::optional<QString> stored;
        NCAADivision filled;
    } cases[] = {{std::nullopt, NCAADivision::d1}, {"D3", NCAADivision::d3}, {"d3", NCAADivision::d1}, {"D4", NCAADivision::d1}};
    for (const auto& c : cases) {
        ToolsStore store(withDefault(c.stored));
        NCAAStandardsModel page(store);
        for (const NCAADivision d : NCAAStandardsModel::divisions()) {
            page.setDivision(d);
            // Going through the whole list of divisions shows that the star is filled for the
            // default and hollow for the others, whichever division is being viewed.
            EXPECT_EQ(page.defaultDivisionSymbol(), d == c.filled ? "star.fill" : "star")
                << c.stored.value_or("unset").toStdString() << " " << int(d);
        }
    }

    ToolsStore store;
    NCAAStandardsModel page(store);
    page.setDivision(NCAADivision::d2);
    EXPECT_EQ(page.defaultDivisionHelp(),
              QStringLiteral("Make Division II the default division (also in Settings ▸ Preferences ▸ Meets & Diving)"));
    ASSERT_TRUE(page.setDefaultDivision());
    EXPECT_EQ(store.db().preferences.defaultNCAADivision, "D2");
    // Setting the default is a single undo step, which the one undo() below relies on.
    EXPECT_EQ(store.undoNames(), QStringList{"Set Default NCAA Division"});
    EXPECT_EQ(store.lastMessage()->title, "Default division");
    EXPECT_EQ(store.lastMessage()->detail, "NCAA Standards now opens on Division II.");
    EXPECT_EQ(page.division(), NCAADivision::d2);
    EXPECT_TRUE(page.isDefaultDivision());
    EXPECT_EQ(page.defaultDivisionHelp(), "Division II is this database's default division");
    // Undo takes the default back to D1, and the page follows it.
    store.undo();
    // The page stood on D2 and is moved by the undo alone. With no stored default left, D1 counts
    // as the default, so its star is filled.
    EXPECT_EQ(page.division(), NCAADivision::d1);
    EXPECT_EQ(page.defaultDivisionSymbol(), "star.fill");
}

TEST_F(NCAAPage, TableCellsByDivisionAndCourse)
{
    ToolsStore store;
    NCAAStandardsModel page(store);
    // A new page stands on D1, whose first two columns have other titles than those of D2.
    EXPECT_EQ(page.columnTitles(), QStringList({"Event", "Standard / Q", "Provisional", "Invite"}));
    page.setDivision(NCAADivision::d2);
    EXPECT_EQ(page.columnTitles(), QStringList({"Event", "A", "B", "Invite"}));
    const QList<NCAAStandardRowTexts> d2 = page.rows();
    const NCAAStandardRowTexts* relay = rowNamed(d2, "200 Freestyle Relay");
    ASSERT_TRUE(relay);
    // The relay has no A cut in D2. The missing cut is a default-constructed cell with neither
    // label nor time, not a cell with a label and an empty time.
    EXPECT_EQ(relay->first, NCAACutCell());
    EXPECT_EQ(relay->second, (NCAACutCell{"B", "1:19.88"}));
    EXPECT_EQ(rowNamed(d2, "50 Freestyle")->first, (NCAACutCell{"A", "19.39"}));

    page.setCourse(Course::scm);
    const QList<NCAAStandardRowTexts> scm = page.rows();
    // In a metre course the title keeps the yard event and adds the metre distance where the two
    // differ, so 500 yards pairs with 400 metres. The relay's title stays as it is.
    EXPECT_TRUE(rowNamed(scm, "1650 Freestyle (1500 SCM)"));
    EXPECT_TRUE(rowNamed(scm, "500 Freestyle (400 SCM)"));
    EXPECT_TRUE(rowNamed(scm, "200 Freestyle Relay"));
    for (const NCAAStandardRowTexts& row : scm) {
        for (const NCAACutCell& cell : {row.first, row.second}) {
            // Converted cuts carry a trailing apostrophe. Empty cells are skipped because they
            // have no time to mark.
            if (!cell.time.isEmpty()) {
                EXPECT_TRUE(cell.time.endsWith('\'')) << row.event.toStdString();
            }
        }
    }
    page.setCourse(Course::lcm);
    EXPECT_TRUE(rowNamed(page.rows(), "1000 Freestyle (800 LCM)"));
}

TEST_F(NCAAPage, DecimalCommaOnScreenOnly)
{
    useDecimalComma(true);
    ToolsStore store;
    NCAAStandardsModel page(store);
    // The season matters for the number: the 50 Freestyle cut is 19.43 here and 19.22 in 2026-27,
    // the season a new page shows in the copy test.
    page.setSeason("2025-26");
    EXPECT_EQ(page.rows()[0].first, (NCAACutCell{"Std", "19,43"}));
    // The copied text keeps the decimal point even though the same cut reads 19,43 in the table.
    EXPECT_TRUE(page.copyText().contains("50 Freestyle\tStd 19.43\n"));
}

TEST_F(NCAAPage, CopyText)
{
    TeamDatabase db;
    // The designation changes the labels of the gender picker only; the heading of the copied text
    // below still says Men.
    db.preferences.genderDesignation = GenderDesignation::boysGirls;
    ToolsStore store(db);
    NCAAStandardsModel page(store);
    EXPECT_EQ(page.genderRows()[0].second, "Boys");
    EXPECT_EQ(page.genderRows()[1].second, "Girls");
    const QString d1 = page.copyText();
    EXPECT_TRUE(d1.startsWith("NCAA D1 Men 2026-27 (SCY)\n50 Freestyle\tStd 19.22\n100 Freestyle\tStd 42.33\n"));
    EXPECT_TRUE(d1.contains("\n200 Freestyle Relay\tQ 1:16.02\tP 1:16.59\n"));
    EXPECT_TRUE(d1.endsWith("\n"));
    // No team is chosen, so the copy ends after the standards and has no block of qualifiers.
    EXPECT_FALSE(d1.contains("Qualifiers"));
    page.setDivision(NCAADivision::d3);
    page.setGender(Gender::female);
    const QString d3 = page.copyText();
    EXPECT_TRUE(d3.startsWith("NCAA D3 Women 2026-27 (SCY)\n"));
    // Cuts that do not exist are left out of the line: the relay goes straight to B, while the 50
    // Freestyle below has A, B and Invite.
    EXPECT_TRUE(d3.contains("\n200 Freestyle Relay\tB 1:34.80\tInvite 1:33.96\n"));
    EXPECT_TRUE(d3.contains("\n50 Freestyle\tA 22.35\tB 23.50\tInvite 23.45\n"));
    page.copyStandards();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), d3);
    EXPECT_EQ(store.lastMessage()->title, "Copied");
    EXPECT_EQ(store.lastMessage()->detail, "NCAA standards copied to the clipboard.");
}

// A team of four men (one inactive) and one swimmer of mixed gender, with
// swims in yards and short-course metres.
struct QualifierFixture {
    // No id is assigned in this fixture, so swims and expectations depend on the ids the records
    // have from construction. Keeping the records as members lets tests refer to them later, as in
    // f.sam.id.
    Team team;
    Athlete ben, sam, tom, pat;
    Meet meet;
    TeamDatabase db;

    // Copies the ids and the gender out of the records, so an athlete has to be filled in before a
    // swim is made for them.
    SwimResult swim(const Athlete& a, Stroke stroke, qint64 distance, Course course, double time)
    {
        SwimResult r;
        r.meetID = meet.id;
        r.athleteID = a.id;
        r.teamID = team.id;
        r.gender = a.gender;
        r.stroke = stroke;
        r.distance = distance;
        r.course = course;
        r.time = time;
        return r;
    }

    QualifierFixture()
    {
        team.code = "SWIM";
        team.name = "Swim Club";
        const auto athlete = [this](Athlete& a, const char* last, const char* first, Gender g, bool inactive) {
            a.lastName = last;
            a.firstName = first;
            a.gender = g;
            a.teamID = team.id;
            a.isInactive = inactive;
        };
        athlete(ben, "Cole", "Ben", Gender::male, false);
        athlete(sam, "Avery", "Sam", Gender::male, false);
        athlete(tom, "Dale", "Tom", Gender::male, true);
        athlete(pat, "Mix", "Pat", Gender::mixed, false);
        meet.name = "Invitational";
        // The lists hold copies. A later change to team or ben would not reach db, so tests that
        // need other data change db itself.
        db.teams = {team};
        db.athletes = {ben, sam, tom, pat};
        db.meets = {meet};
        db.results = {
            swim(ben, Stroke::free, 50, Course::scy, 19.22),      // equal to the D1 cut
            swim(ben, Stroke::back, 100, Course::scy, 45.50),     // under it
            swim(ben, Stroke::breast, 100, Course::scy, 59.00),   // over it
            swim(sam, Stroke::free, 500, Course::scy, 250.00),    // fast, but in yards
            swim(sam, Stroke::free, 400, Course::scm, 224.00),    // under 4:16.64 converted
            swim(tom, Stroke::free, 50, Course::scy, 19.00),
            swim(pat, Stroke::free, 50, Course::scy, 18.00),
        };
        // At 18.50 this leg would beat the 19.22 cut for the 50 Freestyle. Its absence from the
        // expected lists shows that relay swims are not counted as individual bests.
        SwimResult relayLeg = swim(sam, Stroke::free, 50, Course::scy, 18.5);
        relayLeg.isRelay = true;
        db.results.append(relayLeg);
    }
};

// Uses bestText, the on-screen form of the time, so a converted time would show its apostrophe
// here.
QStringList describe(const QList<NCAAQualifier>& list)
{
    QStringList out;
    for (const NCAAQualifier& q : list)
        out << q.athleteName + " | " + q.event + " | " + q.cut + " | " + NCAAStandardsModel::bestText(q);
    return out;
}

TEST_F(NCAAPage, QualifiersOfATeam)
{
    QualifierFixture f;
    ToolsStore store(f.db);
    NCAAStandardsModel page(store);
    EXPECT_TRUE(page.qualifiers().isEmpty());
    EXPECT_EQ(page.chooseTeamMessage(), "Each athlete's best SCY times are compared with the D1 standards.");
    const auto teams = page.teamRows();
    ASSERT_EQ(teams.size(), 2);
    EXPECT_EQ(teams[0].second, "Choose a team…");
    EXPECT_EQ(teams[1].second, "SWIM Swim Club");

    page.setTeamID(f.team.id);
    const QList<NCAAQualifier> scy = page.qualifiers();
    // Ben is stored first but Avery sorts before Cole. Within Ben's rows the 100 Backstroke
    // precedes the 50 Freestyle, which is not the order of the standards table. His 19.22 equals
    // the cut and counts; his 59.00 breaststroke does not.
    EXPECT_EQ(describe(scy), QStringList({"Avery, Sam | 500 Freestyle | Std | 4:10.00",
                                          "Cole, Ben | 100 Backstroke | Std | 45.50",
                                          "Cole, Ben | 50 Freestyle | Std | 19.22"}));
    // QUuid writes lower-case digits, hence the toUpper() before the event's code is added.
    EXPECT_EQ(scy[0].id, f.sam.id.toString(QUuid::WithoutBraces).toUpper() + "|A500I");

    page.setIncludeInactive(true);
    // Tom's 19.00 is the fourth entry. Pat's 18.00 is still missing, because a swimmer of mixed
    // gender is not matched with the men's standards.
    EXPECT_EQ(page.qualifiers().size(), 4);
    EXPECT_EQ(page.qualifiers()[3].athleteName, "Dale, Tom");
    page.setIncludeInactive(false);

    // Under A and B: listed once, as A.
    page.setDivision(NCAADivision::d2);
    const QList<NCAAQualifier> d2 = page.qualifiers();
    ASSERT_EQ(d2.size(), 3);
    // Index 2 is Ben's 50 Freestyle: 19.22 is under the D2 A cut of 19.39.
    EXPECT_EQ(d2[2].cut, "A");

    // Short-course metres without converted times: only metre swims count,
    // against the converted cut; the qualifier keeps the yard event and id.
    page.setDivision(NCAADivision::d1);
    page.setCourse(Course::scm);
    const QList<NCAAQualifier> scm = page.qualifiers();
    // The 400 metres in 224.00 seconds reads 3:44.00. Ben drops out because he has only yard
    // swims.
    EXPECT_EQ(describe(scm), QStringList({"Avery, Sam | 500 Freestyle | Std | 3:44.00"}));
    EXPECT_EQ(scm[0].id, f.sam.id.toString(QUuid::WithoutBraces).toUpper() + "|A500I");

    // With converted times: the yard swims count, marked on screen only.
    page.setIncludeConverted(true);
    const QList<NCAAQualifier> converted = page.qualifiers();
    ASSERT_EQ(converted.size(), 3);
    EXPECT_TRUE(converted[2].converted);
    EXPECT_TRUE(NCAAStandardsModel::bestText(converted[2]).endsWith('\''));
    const QString copy = page.copyText();
    const qsizetype block = copy.indexOf("\nQualifiers\n");
    // indexOf gives -1 when the heading is missing, and mid(-1) would then search the whole copy,
    // so the test has to stop here.
    ASSERT_GT(block, 0);
    EXPECT_FALSE(copy.mid(block).contains('\''));
    EXPECT_TRUE(copy.endsWith("\tStd\n"));
}

TEST_F(NCAAPage, NoCutsMessage)
{
    QualifierFixture f;
    // Emptying the results before the store is built leaves a team with athletes but no times.
    f.db.results.clear();
    ToolsStore store(f.db);
    NCAAStandardsModel page(store);
    page.setTeamID(f.team.id);
    page.setDivision(NCAADivision::d2);
    EXPECT_TRUE(page.qualifiers().isEmpty());
    // The sentence is put together from the chosen gender, season and division.
    EXPECT_EQ(page.noCutsMessage(), "No men on this team has a best time under a 2026-27 D2 standard.");
}

} // namespace
} // namespace ncaa_page_test
} // namespace qvl
