// The attendance codes: the factory list standing in for a database without
// codes, the lookups, the edits that must keep a visible present-type and
// absent-type code, renaming tokens in marks, and points as text.

#include "store/edits/attendance_engine.h"
#include "store/repairs/attendance_migration.h"
#include "store_test_support.h"
#include "store/edits/store_edits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qvl;
using namespace qvl::test::records;

namespace attendance_codes_test {
namespace {

// Keeps the list's order, so comparing the result checks the sequence of codes as well as their
// tokens.
QStringList tokensOf(const std::vector<AttendanceCode>& codes)
{
    QStringList tokens;
    for (const AttendanceCode& c : codes)
        tokens << c.code;
    return tokens;
}

// Matches the token exactly, case included. The reference points into the list factoryDefaults()
// hands back, so that list must outlive the call, and its ids must stay the same between calls,
// because the edits find codes by id.
const AttendanceCode& factory(const char* token)
{
    for (const AttendanceCode& c : AttendanceCode::factoryDefaults())
        if (c.code == QLatin1String(token))
            return c;
    // ADD_FAILURE fails the test but lets it run on, so a valid reference still has to be
    // returned.
    ADD_FAILURE() << token;
    return AttendanceCode::factoryDefaults().front();
}

// A fixed time far in the past: a session stamped by an edit can't equal it, and an untouched one
// must.
QDateTime longAgo() { return QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC); }

// Athlete ids are random because these tests look at tokens and stamps alone. Marks keep the order
// of the arguments, which lets the checks address them by index.
AttendanceSessionEntry sessionWith(std::initializer_list<const char*> tokens)
{
    AttendanceSessionEntry session;
    session.updatedAt = longAgo();
    for (const char* token : tokens) {
        AttendanceMark mark;
        mark.athleteID = QUuid::createUuid();
        mark.codeToken = QString::fromUtf8(token);
        session.records.push_back(mark);
    }
    return session;
}

// A snapshot of what a successful edit would disturb: undo depth, undo name and the dirty flag.
// Taking one before and one after shows that a refused edit left no trace. The database is not
// part of it, so tests compare the codes separately.
struct StoreState {
    qint64 undoDepth;
    std::optional<QString> undoName;
    bool dirty;

    explicit StoreState(const DatabaseStore& s)
        : undoDepth(s.undoStack().size()), undoName(s.undoActionName()), dirty(s.isDirty())
    {
    }
    bool operator==(const StoreState&) const = default;
};

} // namespace

TEST(AttendanceCodeLookups, FactoryListStandsInForANewDatabase)
{
    const TeamDatabase db;
    const QStringList factoryTokens{"P", "AE", "AU", "P1/4", "P1/3", "P1/2", "P2/3", "P3/4", "TP", "TA", "MED", "AA"};
    EXPECT_EQ(tokensOf(AttendanceEngine::activeCodes(db)), factoryTokens);
    EXPECT_EQ(AttendanceEngine::defaultPresentToken(db), QStringLiteral("P"));
    // "AU" is preferred by name, although "AE" comes earlier in the list.
    EXPECT_EQ(AttendanceEngine::defaultAbsentToken(db), QStringLiteral("AU"));
    const QHash<QString, AttendanceCode> byToken = AttendanceEngine::codesByToken(db);
    // The map is keyed by lower-case token, while the code inside keeps its own spelling. Twelve
    // entries mean that no two factory tokens collide when case is ignored.
    EXPECT_EQ(byToken.size(), 12);
    for (const QString& token : factoryTokens)
        EXPECT_EQ(byToken.value(token.toLower()).code, token);
    // The counts are present-type first, then absent-type. AE, AU and TA are the three absences,
    // so MED and AA count as present. Passing an id leaves that code out, which takes the absences
    // from 3 to 2.
    EXPECT_EQ(AttendanceEngine::codeTypeCounts(db, std::nullopt), (AttendanceCodeTypeCounts{9, 3}));
    EXPECT_EQ(AttendanceEngine::codeTypeCounts(db, factory("AE").id), (AttendanceCodeTypeCounts{9, 2}));

    // Lower-case "p" answers for present; of two codes equal but for case
    // the first is the one looked up.
    TeamDatabase own;
    AttendanceCode lower = factory("P");
    lower.id = QUuid::createUuid();
    lower.code = QStringLiteral("p");
    AttendanceCode upper = factory("P");
    upper.id = QUuid::createUuid();
    upper.label = QStringLiteral("Second");
    // The "p" code stands before the "P" one, and both share the key "p". New ids let the lookup
    // check tell them apart.
    own.attendanceCodes = {lower, upper, factory("AE")};
    EXPECT_EQ(AttendanceEngine::defaultPresentToken(own), QStringLiteral("p"));
    EXPECT_EQ(AttendanceEngine::codesByToken(own).value(QStringLiteral("p")).id, lower.id);
    // No "AU": the first absence code.
    EXPECT_EQ(AttendanceEngine::defaultAbsentToken(own), QStringLiteral("AE"));
}

// The tokens the older daily rows become: the database's own choices, as
// the pages make them.
TEST(AttendanceCodeLookups, TokensOfMigratedRows)
{
    // Works on a copy, so the shared factory list stays unchanged for other tests.
    const auto hidden = [](const char* token) {
        AttendanceCode c = factory(token);
        c.isHidden = true;
        return c;
    };
    struct Case {
        const char* what;
        QList<AttendanceCode> codes;
        const char* present;
        const char* absent;
    };
    // With P hidden, TP wins over P1/2 although P1/2 stands earlier, because TP is worth more. If
    // no visible present code is left, the token falls back to "P", and with no absence code to
    // "AU". With AU hidden, the first visible absence in list order is taken, TA ahead of AE.
    const Case cases[] = {
        {"factory codes", {}, "P", "AU"},
        {"P hidden", {hidden("P"), factory("AE"), factory("AU"), factory("P1/2"), factory("TP"), factory("MED")},
         "TP", "AU"},
        {"P hidden and nothing else present", {hidden("P"), factory("AE")}, "P", "AE"},
        {"AU hidden", {factory("P"), factory("TA"), hidden("AU"), factory("AE")}, "P", "TA"},
        {"no absence code", {factory("P")}, "P", "AU"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TeamDatabase db;
        db.attendanceCodes = c.codes;
        Team team;
        db.teams = {team};
        Athlete athlete;
        athlete.teamID = team.id;
        db.athletes = {athlete};
        const QDateTime day(QDate(2024, 3, 4), QTime(7, 0), Qt::LocalTime);
        // One present and one absent row on consecutive days, so migration makes two sessions with
        // one mark in each, the present one first.
        db.attendance = {AttendanceRecord(QUuid::createUuid(), day, athlete.id, true, 0, std::nullopt, QString()),
                         AttendanceRecord(QUuid::createUuid(), day.addDays(1), athlete.id, false, 0, std::nullopt,
                                          QString())};
        EXPECT_EQ(AttendanceEngine::defaultPresentToken(db), QString::fromLatin1(c.present));
        EXPECT_EQ(AttendanceEngine::defaultAbsentToken(db), QString::fromLatin1(c.absent));
        // An ASSERT, since the checks after it index the sessions. The migrated tokens must equal
        // the defaults the engine gave just before.
        ASSERT_EQ(migrateLegacyAttendanceRecords(db), 2);
        EXPECT_EQ(db.attendanceSessions[0].records[0].codeToken, QString::fromLatin1(c.present));
        EXPECT_EQ(db.attendanceSessions[1].records[0].codeToken, QString::fromLatin1(c.absent));
    }
}

// Hiding "P" leaves "TP" as the present token: the first of the codes worth
// the most points that is no absence, ahead of "MED" and "AA".
TEST(AttendanceCodeEdits, HidingAndDeletingKeepOneCodeOfEachKind)
{
    // The store starts without codes, so the first edit also has to turn the factory list into
    // stored codes.
    TestStore store{TeamDatabase{}};
    EXPECT_EQ(edits::setAttendanceCode(store, factory("P"), true), AttendanceCodeMutationResult::ok);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Hide Attendance Code"));
    // The first edit stores the whole factory list, this run's ids kept.
    ASSERT_EQ(store.db().attendanceCodes.size(), 12);
    EXPECT_EQ(store.db().attendanceCodes[1], factory("AE"));
    EXPECT_TRUE(store.db().attendanceCodes[0].isHidden);
    EXPECT_EQ(AttendanceEngine::defaultPresentToken(store.db()), QStringLiteral("TP"));

    // Once AE and AU are hidden, TA is the last visible absence, which sets up the two refusals
    // below.
    EXPECT_EQ(edits::setAttendanceCode(store, factory("AE"), true), AttendanceCodeMutationResult::ok);
    EXPECT_EQ(edits::setAttendanceCode(store, factory("AU"), true), AttendanceCodeMutationResult::ok);
    const StoreState before(store);
    const QList<AttendanceCode> codes = store.db().attendanceCodes;
    EXPECT_EQ(edits::setAttendanceCode(store, factory("TA"), true), AttendanceCodeMutationResult::wouldRemoveLastAbsent);
    EXPECT_EQ(edits::deleteAttendanceCodes(store, {factory("TA")}), AttendanceCodeMutationResult::wouldRemoveLastAbsent);
    // The state and the codes are compared after both refusals, so neither hiding nor deleting may
    // add an undo step or change the list.
    EXPECT_EQ(StoreState(store), before);
    EXPECT_EQ(store.db().attendanceCodes, codes);

    // A hidden code goes; unhiding is never refused.
    AttendanceCode hiddenAE = factory("AE");
    hiddenAE.isHidden = true;
    // AE is already hidden in the store, so deleting it takes away no visible absence and is
    // allowed while TA stays.
    EXPECT_EQ(edits::deleteAttendanceCodes(store, {hiddenAE}), AttendanceCodeMutationResult::ok);
    EXPECT_EQ(edits::setAttendanceCode(store, factory("AU"), false), AttendanceCodeMutationResult::ok);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Unhide Attendance Code"));
    EXPECT_FALSE(store.db().attendanceCodes[1].isHidden); // AU, now second
}

TEST(AttendanceCodeEdits, RefusalsChangeNothing)
{
    // The three absence codes together: the third check sees the first two
    // gone.
    TestStore store{TeamDatabase{}};
    const StoreState before(store);
    // Deleting is all or nothing. Removing AE and AU would be fine, but TA would then be the last
    // absence, so the refusal also takes back the first two.
    EXPECT_EQ(edits::deleteAttendanceCodes(store, {factory("AE"), factory("AU"), factory("TA")}),
              AttendanceCodeMutationResult::wouldRemoveLastAbsent);
    EXPECT_EQ(StoreState(store), before);
    // Still empty: a refused edit doesn't even leave the factory list behind in the database.
    EXPECT_TRUE(store.db().attendanceCodes.isEmpty());

    // One visible present-type code left: neither hidden nor deleted.
    TeamDatabase db;
    AttendanceCode present = factory("P");
    AttendanceCode hiddenPresent = factory("TP");
    // A hidden code doesn't count as a remaining one, so P is the last present code here even
    // though TP is in the list.
    hiddenPresent.isHidden = true;
    db.attendanceCodes = {present, hiddenPresent, factory("AE")};
    const TeamDatabase original = db;
    // These calls go to the engine with a plain database, so the rule holds without the store and
    // its undo handling.
    EXPECT_EQ(AttendanceEngine::setHidden(true, present, db), AttendanceCodeMutationResult::wouldRemoveLastPresent);
    EXPECT_EQ(AttendanceEngine::deleteCode(present, db), AttendanceCodeMutationResult::wouldRemoveLastPresent);
    EXPECT_EQ(db.attendanceCodes, original.attendanceCodes);
    // A code id that is not in the list is no error.
    EXPECT_EQ(AttendanceEngine::setHidden(true, factory("AA"), db), AttendanceCodeMutationResult::ok);
    EXPECT_EQ(db.attendanceCodes, original.attendanceCodes);
}

TEST(AttendanceCodeEdits, EditingATokenRewritesItsMarks)
{
    TeamDatabase db;
    db.attendanceSessions = {sessionWith({"P", "p", "AE"}), sessionWith({"AE"}), sessionWith({"TP", "P"})};
    // The copy keeps the id of the factory "P", and by that id updateCode finds the code to
    // replace, whatever its new token is.
    AttendanceCode edited = factory("P");
    edited.code = QStringLiteral("p");
    AttendanceEngine::updateCode(edited, db);
    // Case alone rewrites nothing and stamps nothing.
    EXPECT_EQ(db.attendanceSessions[0].records[0].codeToken, QStringLiteral("P"));
    EXPECT_EQ(db.attendanceSessions[0].updatedAt, longAgo());
    ASSERT_EQ(db.attendanceCodes.size(), 12);
    EXPECT_EQ(db.attendanceCodes[0].code, QStringLiteral("p"));

    edited.code = QStringLiteral("PR");
    AttendanceEngine::updateCode(edited, db);
    // The old token is matched without regard to case, so the marks "P" and "p" both become "PR"
    // while "AE" stays.
    EXPECT_EQ(db.attendanceSessions[0].records[0].codeToken, QStringLiteral("PR"));
    EXPECT_EQ(db.attendanceSessions[0].records[1].codeToken, QStringLiteral("PR"));
    EXPECT_EQ(db.attendanceSessions[0].records[2].codeToken, QStringLiteral("AE"));
    EXPECT_EQ(db.attendanceSessions[2].records[1].codeToken, QStringLiteral("PR"));
    EXPECT_NE(db.attendanceSessions[0].updatedAt, longAgo());
    EXPECT_EQ(db.attendanceSessions[1].updatedAt, longAgo()) << "a session without the token keeps its stamp";
    EXPECT_NE(db.attendanceSessions[2].updatedAt, longAgo());
    // The result is the number of marks rewritten: two in the first session and one in the third.
    // Going from "x" to "X" changes case alone and counts 0.
    EXPECT_EQ(AttendanceEngine::renameToken(QStringLiteral("pr"), QStringLiteral("X"), db), 3);
    EXPECT_EQ(AttendanceEngine::renameToken(QStringLiteral("x"), QStringLiteral("X"), db), 0);

    // Token and label lose spaces and tabs at their ends, not line breaks.
    TeamDatabase fresh;
    AttendanceCode added;
    added.code = QStringLiteral("  X\t");
    added.label = QStringLiteral("\tExtra ");
    AttendanceEngine::addCode(added, fresh);
    added.code = QStringLiteral("Y\n");
    AttendanceEngine::addCode(added, fresh);
    // Adding to an empty list first stores the 12 factory codes, so the new ones land at indexes
    // 12 and 13.
    ASSERT_EQ(fresh.attendanceCodes.size(), 14);
    EXPECT_EQ(fresh.attendanceCodes[12].code, QStringLiteral("X"));
    EXPECT_EQ(fresh.attendanceCodes[12].label, QStringLiteral("Extra"));
    EXPECT_EQ(fresh.attendanceCodes[13].code, QStringLiteral("Y\n"));
}

TEST(AttendancePoints, AsText)
{
    const double inf = std::numeric_limits<double>::infinity();
    // A value close to a whole number or a known fraction takes its sign: 0.9996 gives "1" and
    // 0.123 the sign for one eighth, but 0.3 is too far from a third. Small values aren't
    // flattened, as 0.004 shows. Others round to four decimals, 0.45678 to "0.4568", and values
    // that aren't finite give a dash.
    const std::pair<double, const char*> cases[] = {
        {1, "1"},          {0, "0"},          {0.9996, "1"},        {2.0004, "2"},     {0.5, "\u00BD"},
        {2.75, "2\u00BE"}, {0.2, "\u2155"},   {0.3, "0.3"},         {0.004, "0.004"},  {0.123, "\u215B"},
        {0.45678, "0.4568"}, {-1.5, "-1\u00BD"}, {1.0 / 3, "\u2153"}, {0.3334, "\u2153"}, {2.1, "2.1"},
        {1e20, "100000000000000000000"}, {std::nan(""), "\u2014"}, {inf, "\u2014"}, {-inf, "\u2014"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(AttendanceEngine::pointsText(value), QString::fromUtf8(text)) << value;

    // Fractions become decimals here, rounded to eight places with trailing zeros dropped: two
    // thirds ends in 7, and 2 has no decimal point.
    const std::pair<double, const char*> decimals[] = {
        {0.75, "0.75"}, {2, "2"}, {2.0 / 3, "0.66666667"}, {1.0 / 3, "0.33333333"}, {-0.5, "-0.5"},
        {0.123456789, "0.12345679"}, {std::nan(""), "\u2014"},
    };
    for (const auto& [value, text] : decimals)
        EXPECT_EQ(AttendanceEngine::pointsDecimalText(value), QString::fromUtf8(text)) << value;
    // Beyond the range of eight decimals the value is written whole.
    EXPECT_EQ(AttendanceEngine::pointsDecimalText(1e300).size(), 301);
}

TEST(AttendancePoints, Reading)
{
    // A comma is a decimal point, so "1,000" reads as 1 and not a thousand. A whole number may
    // precede a fraction sign, but not a written fraction: "1 1/2" is refused. Division by zero,
    // overflow such as "1e999", hexadecimal and the words "nan" and "inf" give no value.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {" 0.5 ", 0.5},       {"0,5", 0.5},         {"\u00BD", 0.5},      {"2\u00BE", 2.75},
        {"1 \u00BD", 1.5},    {"1/3", 1.0 / 3},     {"1 / 3", 1.0 / 3},   {"3/2", 1.5},
        {"1,000", 1.0},       {"-1", -1.0},         {"2e1", 20.0},        {"\t1\n", 1.0},
        {"", std::nullopt},   {"  ", std::nullopt}, {"abc", std::nullopt}, {"1/0", std::nullopt},
        {"1/2/3", std::nullopt}, {"1 1/2", std::nullopt}, {"x\u00BD", std::nullopt}, {"1e999", std::nullopt},
        {"nan", std::nullopt}, {"inf", std::nullopt}, {"0x1p3", std::nullopt}, {"1e999/2", std::nullopt},
    };
    // The comparison is exact, so "1/3" must yield the very double that 1.0 / 3 does, and a
    // refused text must give an empty optional, not zero.
    for (const auto& [text, value] : cases)
        EXPECT_EQ(AttendanceEngine::parsePoints(QString::fromUtf8(text)), value) << text;
}

} // namespace attendance_codes_test
