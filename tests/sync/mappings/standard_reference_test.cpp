/*
 * Checks the translation of a bonus rule's time-standard reference in both directions between this
 * database and the phone. Outgoing, resolveStandardReference turns a set ID and a column number
 * into a phone key and a level code, choosing the key by the meet's course; incoming,
 * importStandardReference turns a key and a level back into the local set and column. Both tests
 * run a table of references against sets built by the helpers, and compare the rule returned with
 * the rule passed in, so a change to another field shows up too. The closing loop joins the two
 * calls.
 */
#include "sync/mappings/standard_reference.h"
#include "sync/mappings/standards_sync_mapping.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

namespace qvl {
namespace standard_reference_test {

// The prefix leaves room for exactly two hex digits: "51" completes the twelve of the last group.
// A tail of another length or with other characters does not parse, and QUuid::fromString then
// returns the null ID, so mistaken tails would all name the same set.
QUuid id(const char* tail)
{
    return QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000") + QString::fromLatin1(tail));
}

// A set with the columns given and cut times in short-course yards and
// long-course metres (so its derived phone keys are for Y and L).
TimeStandardSet setWithCodes(const char* tail, const QStringList& codes)
{
    TimeStandardSet set;
    set.id = id(tail);
    set.name = QStringLiteral("Junior");
    // The columns get random IDs and no description, so references in these tests can be matched
    // only by position or by code.
    for (qsizetype i = 0; i < codes.size(); ++i)
        set.designators.push_back(Designator{QUuid::createUuid(), codes.at(i), QString()});
    StandardRow row;
    row.setFaster(30, Course::scy, 0);
    row.setFaster(33, Course::lcm, 0);
    set.rows.push_back(row);
    return set;
}

// The other fields are filled in so that the comparison of the rest of the rule has content to
// compare. The tier's ID is fixed for the same reason: two rules built from one reference are
// equal.
BonusEntryRule ruleNaming(const std::optional<QString>& reference)
{
    BonusEntryRule rule;
    rule.isOn = true;
    rule.cutStandardID = reference;
    rule.tiers = {BonusTier{id("77"), 2, 1}};
    rule.bonusCanScore = false;
    return rule;
}

Meet meetIn(const QString& courseMode)
{
    Meet meet;
    meet.courseMode.raw = courseMode;
    return meet;
}

TEST(StandardReferenceTest, LocalReferencesAreSentWithThePhoneKeyOfTheMeetsCourse)
{
    TeamDatabase db;
    db.standards.append(setWithCodes("51", {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    db.standards.append(setWithCodes("52", {QStringLiteral(" AA\t")}));
    db.standards.append(setWithCodes("53", {QStringLiteral(""), QStringLiteral("B"), QStringLiteral("B")}));
    TimeStandardSet bare = setWithCodes("54", {QStringLiteral("A"), QStringLiteral("B")});
    // Without rows no course has a time, so this set has columns but no phone record to refer to,
    // and its reference must go out as it came.
    bare.rows.clear();
    db.standards.append(bare);

    const TimeStandardSet& junior = db.standards.at(0);
    const QString y = StandardsSyncMapping::derivedSetKey(junior, Course::scy);
    const QString l = StandardsSyncMapping::derivedSetKey(junior, Course::lcm);
    const QString set = uuidText(id("51"));
    // The phone's record of the set's metres courses, linked by an earlier
    // sync.
    SyncIDMap linked;
    const QString linkKey = uuidText(id("C9"));
    // The link covers S and L but not Y. A meet in "S" therefore finds this key, while without the
    // link no key covers S and the first derived one, for yards, is used.
    linked.standardSets.emplace(linkKey, SyncStandardLink(id("51"), {Course::scm, Course::lcm}));

    struct Case {
        const char* title;
        std::optional<QString> reference;
        QString courseMode;
        const SyncIDMap* ids;
        std::optional<QString> expected;
    };
    const SyncIDMap none;
    // Columns count from 0, so "#1" of A, B, C is B. The first course that has a key decides:
    // "LYS" starts with L, so "#2" becomes the long-course key with "#C". Set 53 has the codes
    // blank, B, B, which go out as L1, B and B3, the number being the column counted from 1. A
    // reference that can't be tied to a phone record stays unchanged, while a bad column of a
    // known set loses only its level.
    const std::vector<Case> cases = {
        {"no reference", std::nullopt, QStringLiteral("Y"), &none, std::nullopt},
        {"a reference that does not read", QStringLiteral("junior#1"), QStringLiteral("Y"), &none,
         QStringLiteral("junior#1")},
        {"a set the database does not have", uuidText(id("99")) + QStringLiteral("#1"), QStringLiteral("Y"), &none,
         uuidText(id("99")) + QStringLiteral("#1")},
        {"a set without times has no phone record", uuidText(id("54")) + QStringLiteral("#1"), QStringLiteral("Y"),
         &none, uuidText(id("54")) + QStringLiteral("#1")},
        {"a column by position", set + QStringLiteral("#1"), QStringLiteral("Y"), &none, y + QStringLiteral("#B")},
        {"the key of the meet's course", set + QStringLiteral("#2"), QStringLiteral("LYS"), &none,
         l + QStringLiteral("#C")},
        {"no key covers the meet's course: the first", set + QStringLiteral("#0"), QStringLiteral("S"), &none,
         y + QStringLiteral("#A")},
        {"a link covering the course comes first", set + QStringLiteral("#0"), QStringLiteral("S"), &linked,
         linkKey + QStringLiteral("#A")},
        {"a column beyond the set: the key alone", set + QStringLiteral("#3"), QStringLiteral("Y"), &none, y},
        {"a negative column: the key alone", set + QStringLiteral("#-1"), QStringLiteral("Y"), &none, y},
        {"no column: the first level", set, QStringLiteral("Y"), &none, y + QStringLiteral("#A")},
        {"a level text is kept, trimmed", set + QStringLiteral("# b "), QStringLiteral("Y"), &none,
         y + QStringLiteral("#b")},
        {"one column and no level: the key alone", uuidText(id("52")), QStringLiteral("Y"), &none,
         StandardsSyncMapping::derivedSetKey(db.standards.at(1), Course::scy)},
        {"codes are trimmed", uuidText(id("52")) + QStringLiteral("#0"), QStringLiteral("Y"), &none,
         StandardsSyncMapping::derivedSetKey(db.standards.at(1), Course::scy) + QStringLiteral("#AA")},
        {"a blank code is L and its column", uuidText(id("53")) + QStringLiteral("#0"), QStringLiteral("Y"), &none,
         StandardsSyncMapping::derivedSetKey(db.standards.at(2), Course::scy) + QStringLiteral("#L1")},
        {"a repeated code takes its column", uuidText(id("53")) + QStringLiteral("#2"), QStringLiteral("Y"), &none,
         StandardsSyncMapping::derivedSetKey(db.standards.at(2), Course::scy) + QStringLiteral("#B3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const BonusEntryRule rule = ruleNaming(c.reference);
        const BonusEntryRule sent = HRNInterop::resolveStandardReference(rule, meetIn(c.courseMode), db, *c.ids);
        EXPECT_EQ(sent.cutStandardID, c.expected);
        // With the reference put back, the result must equal the input. Copying the result first
        // keeps the check above and this one independent.
        BonusEntryRule rest = sent;
        rest.cutStandardID = rule.cutStandardID;
        EXPECT_EQ(rest, rule) << "only the reference changes";
    }
}

TEST(StandardReferenceTest, PhoneReferencesAreReadAsTheLocalSetAndColumn)
{
    TeamDatabase db;
    db.standards.append(setWithCodes("51", {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    db.standards.append(setWithCodes("52", {QStringLiteral("AA")}));
    const TimeStandardSet& junior = db.standards.at(0);
    const QString set = uuidText(id("51"));
    SyncIDMap ids;
    ids.standardSets.emplace(uuidText(id("C9")), SyncStandardLink(id("51"), {Course::scm}));
    // No set with this ID is in the database, so a key can be linked and still lead nowhere.
    ids.standardSets.emplace(uuidText(id("C8")), SyncStandardLink(id("98"), {Course::scm}));

    struct Case {
        const char* title;
        std::optional<QString> reference;
        std::optional<QString> expected;
    };
    // Without a level the phone means the last column, so a bare reference to the three-column set
    // becomes "#2", but a set with one column needs no number. Codes match in any letter case and
    // with spaces trimmed: "# c" is column 2. A number is passed on without a range check, so "#7"
    // stays although the set ends at "#2". The key derived for a course is recognised even when
    // the set has no times there, as for short-course metres.
    const std::vector<Case> cases = {
        {"no reference", std::nullopt, std::nullopt},
        {"a reference that does not read", QStringLiteral("#"), QStringLiteral("#")},
        {"a key that names no set", uuidText(id("99")) + QStringLiteral("#A"), uuidText(id("99")) + QStringLiteral("#A")},
        {"a link to a set that is gone", uuidText(id("C8")) + QStringLiteral("#A"),
         uuidText(id("C8")) + QStringLiteral("#A")},
        {"the set's own ID and a level", set.toLower() + QStringLiteral("#B"), set + QStringLiteral("#1")},
        {"a level in other letter case", set + QStringLiteral("# c"), set + QStringLiteral("#2")},
        {"a level that matches no code is kept", set + QStringLiteral("#Gold"), set + QStringLiteral("#Gold")},
        {"a number is a column, unchecked", set + QStringLiteral("#7"), set + QStringLiteral("#7")},
        {"no level: the last column", set, set + QStringLiteral("#2")},
        {"no level and one column: the set alone", uuidText(id("52")), uuidText(id("52"))},
        {"through a standard-set link", uuidText(id("C9")) + QStringLiteral("#A"), set + QStringLiteral("#0")},
        {"by the key derived for long course",
         StandardsSyncMapping::derivedSetKey(junior, Course::lcm) + QStringLiteral("#C"), set + QStringLiteral("#2")},
        {"by the key derived for a course without times",
         StandardsSyncMapping::derivedSetKey(junior, Course::scm), set + QStringLiteral("#2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const BonusEntryRule rule = ruleNaming(c.reference);
        const BonusEntryRule read = HRNInterop::importStandardReference(rule, db, ids);
        EXPECT_EQ(read.cutStandardID, c.expected);
        BonusEntryRule rest = read;
        rest.cutStandardID = rule.cutStandardID;
        EXPECT_EQ(rest, rule) << "only the reference changes";
    }

    // Both ways: a column sent and read back names the same column; a
    // reference without a level goes out as the first level and comes back as
    // the last column (the phone's reading of a bare set).
    for (const char* column : {"#0", "#1", "#2"}) {
        // No links are passed either way, so the derived yards key alone must lead back to the
        // set. For "#1" the path is column 1, then the yards key with "#B", then column 1 again.
        const BonusEntryRule local = ruleNaming(set + QString::fromLatin1(column));
        const BonusEntryRule sent = HRNInterop::resolveStandardReference(local, meetIn(QStringLiteral("Y")), db, {});
        EXPECT_EQ(HRNInterop::importStandardReference(sent, db, {}).cutStandardID, local.cutStandardID);
    }
}

} // namespace standard_reference_test
} // namespace qvl
