/*
 * Checks how a bonus entry rule is read, written, applied and put into words, and how a swim time
 * is judged against a cut. Reading a rule gives its tiers fresh ids, so most comparisons go
 * through tierCounts or expectEqualApartFromTierIds instead of the rule's own equality. Rules for
 * the calculation and summary tests are built in memory by ruleWithTiers, while the JSON tests use
 * a fixture or short inline texts. The cut tests stand apart and work on plain numbers.
 */
#include "model/bonus_entry_rule.h"

#include "record_checks.h"

#include <gtest/gtest.h>

#include <limits>

namespace qvl {
namespace {

using test::fixtureJson;
using test::jsonText;
using test::with;
using test::without;

// Tier IDs are made anew at every read, so rules are compared without them.
struct TierCounts {
    qint64 minQualified;
    qint64 bonusAllowed;
    bool operator==(const TierCounts&) const = default;
};

// Keeps the stored order, so the same tiers in another order compare as different.
std::vector<TierCounts> tierCounts(const BonusEntryRule& rule)
{
    std::vector<TierCounts> out;
    for (const BonusTier& t : rule.tiers)
        out.push_back({t.minQualified, t.bonusAllowed});
    return out;
}

// Compares field by field, so a failure names the field that differs. A field added to the rule
// has to be added here as well, or a difference in it will go unnoticed by the tests that use this
// helper.
void expectEqualApartFromTierIds(const BonusEntryRule& a, const BonusEntryRule& b)
{
    EXPECT_EQ(a.isOn, b.isOn);
    EXPECT_EQ(a.cutStandardID, b.cutStandardID);
    EXPECT_EQ(tierCounts(a), tierCounts(b));
    EXPECT_EQ(a.bonusCanScore, b.bonusCanScore);
    EXPECT_EQ(a.countsTowardMax, b.countsTowardMax);
}

// A default-built rule is off, so the helper switches it on unless told otherwise. Tiers go in
// exactly as given, unsorted and with negative numbers allowed, because the tests below depend on
// both.
BonusEntryRule ruleWithTiers(std::initializer_list<TierCounts> tiers, bool on = true)
{
    BonusEntryRule rule;
    rule.isOn = on;
    for (const TierCounts& t : tiers) {
        BonusTier tier;
        tier.minQualified = t.minQualified;
        tier.bonusAllowed = t.bonusAllowed;
        rule.tiers.push_back(tier);
    }
    return rule;
}

TEST(BonusEntryRule, NewRuleAndTier)
{
    const BonusEntryRule rule;
    EXPECT_FALSE(rule.isOn);
    EXPECT_EQ(rule.cutStandardID, std::nullopt);
    EXPECT_TRUE(rule.tiers.empty());
    EXPECT_TRUE(rule.bonusCanScore);
    EXPECT_TRUE(rule.countsTowardMax);
    const BonusTier tier;
    EXPECT_EQ(tier.minQualified, 1);
    EXPECT_EQ(tier.bonusAllowed, 0);
    EXPECT_FALSE(tier.id.isNull());
    // Two default-built tiers must not share an id.
    EXPECT_NE(BonusTier{}.id, tier.id);
}

TEST(BonusEntryRule, FixtureReadsWritesAndReadsBack)
{
    const QJsonArray stored = fixtureJson(QStringLiteral("model/bonus_entry_rule.json")).toArray();
    ASSERT_EQ(stored.size(), 3);
    for (const QJsonValue& value : stored) {
        const BonusEntryRule rule = BonusEntryRule::fromJson(value);
        const QJsonValue written = rule.toJson();
        // Tier ids are new at every read, so the texts of a rule with tiers could not match if
        // toJson wrote the ids. This line therefore also shows that they stay out of the stored
        // form.
        EXPECT_EQ(jsonText(written), jsonText(value));
        const BonusEntryRule again = BonusEntryRule::fromJson(written);
        expectEqualApartFromTierIds(again, rule);
    }
    const BonusEntryRule first = BonusEntryRule::fromJson(stored.at(0));
    EXPECT_EQ(first.cutStandardID, QStringLiteral("3F2504E0-4F89-41D3-9A0C-0305E82C3301#2"));
    // The higher threshold is stored first, and reading must not sort it. The extra parentheses
    // keep the macro from splitting its argument at the commas inside the braces.
    EXPECT_EQ(tierCounts(first), (std::vector<TierCounts>{{4, 2}, {2, 1}}));
    // The tier IDs are new at every read, so the same stored rule read twice
    // is not equal to itself.
    EXPECT_NE(BonusEntryRule::fromJson(stored.at(0)), first);
    // A rule without tiers has no IDs to differ in.
    EXPECT_EQ(BonusEntryRule::fromJson(stored.at(1)), BonusEntryRule::fromJson(stored.at(1)));
}

TEST(BonusEntryRule, MissingOrNullKeysTakeTheirDefaults)
{
    const QJsonObject good = fixtureJson(QStringLiteral("model/bonus_entry_rule.json")).toArray().at(0).toObject();
    const BonusEntryRule full = BonusEntryRule::fromJson(good);
    const BonusEntryRule defaults;
    struct Case {
        const char* key;
        std::function<void(BonusEntryRule&)> takeDefault;
    };
    // Each row pairs a key with the step that puts its default into a copy of the full rule, so
    // the other fields must keep their stored values. The defaults come from a default-built rule,
    // not from literals; the values themselves are pinned in NewRuleAndTier.
    const Case cases[] = {
        {"isOn", [&](BonusEntryRule& r) { r.isOn = defaults.isOn; }},
        {"cutStandardID", [&](BonusEntryRule& r) { r.cutStandardID = defaults.cutStandardID; }},
        {"tiers", [&](BonusEntryRule& r) { r.tiers = defaults.tiers; }},
        {"bonusCanScore", [&](BonusEntryRule& r) { r.bonusCanScore = defaults.bonusCanScore; }},
        {"countsTowardMax", [&](BonusEntryRule& r) { r.countsTowardMax = defaults.countsTowardMax; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromLatin1(c.key);
        BonusEntryRule expected = full;
        c.takeDefault(expected);
        expectEqualApartFromTierIds(BonusEntryRule::fromJson(without(good, key)), expected);
        // QJsonValue() is a JSON null. An undefined value would not do here, because inserting one
        // into a QJsonObject removes the key.
        expectEqualApartFromTierIds(BonusEntryRule::fromJson(with(good, key, QJsonValue())), expected);
        // A present value of the wrong type is no default: it fails.
        EXPECT_THROW(BonusEntryRule::fromJson(with(good, key, test::otherJsonType(good.value(key)))), JsonReadError);
    }
    // An object without keys is a valid rule, off and without tiers, whereas a value that is not
    // an object fails.
    expectEqualApartFromTierIds(BonusEntryRule::fromJson(QJsonObject{}), defaults);
    EXPECT_THROW(BonusEntryRule::fromJson(QJsonValue(QStringLiteral("on"))), JsonReadError);
}

TEST(BonusEntryRule, TierKeysDefaultWhenMissingAndFailOnOtherTypes)
{
    struct Case {
        const char* json;
        std::optional<TierCounts> tier; // none: the rule cannot be read
    };
    // Defaults apply key by key: a null minQualified becomes 1 while the bonusAllowed of 3 beside
    // it is kept. In the failing rows 2.5 is not cut down to 2, the text "1" is not turned into a
    // number, and tiers has to be an array of objects.
    const Case cases[] = {
        {R"({"tiers":[{}]})", TierCounts{1, 0}},
        {R"({"tiers":[{"minQualified":null,"bonusAllowed":3}]})", TierCounts{1, 3}},
        {R"({"tiers":[{"minQualified":2}]})", TierCounts{2, 0}},
        {R"({"tiers":[{"minQualified":2.5}]})", std::nullopt},
        {R"({"tiers":[{"bonusAllowed":"1"}]})", std::nullopt},
        {R"({"tiers":[3]})", std::nullopt},
        {R"({"tiers":{"minQualified":2}})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const QJsonValue json = test::parseJson(c.json);
        if (!c.tier) {
            EXPECT_THROW(BonusEntryRule::fromJson(json), JsonReadError);
            // c.tier is empty in this case, so going on to read *c.tier would be undefined
            // behaviour.
            continue;
        }
        EXPECT_EQ(tierCounts(BonusEntryRule::fromJson(json)), std::vector<TierCounts>{*c.tier});
    }
}

TEST(BonusEntryRule, BonusAllowed)
{
    // The highest threshold reached decides, and allowances are neither added up nor compared.
    // Four cuts reach both 2-cut tiers and give 1, not 3 or 4; five cuts reach all three tiers and
    // give the 2 of the last one, although an earlier tier allows 3; one cut reaches none and
    // gives 0.
    const BonusEntryRule tiers = ruleWithTiers({{2, 1}, {2, 3}, {5, 2}});
    struct Case {
        // A reference, so the rules have to outlive the table.
        const BonusEntryRule& rule;
        qint64 cutsMade;
        qint64 allowed;
    };
    // Three cuts would reach the threshold of 0 and earn 4, so the expected 0 can come only from
    // the rule being off.
    const BonusEntryRule off = ruleWithTiers({{0, 4}}, false);
    const BonusEntryRule noTiers = ruleWithTiers({});
    // One cut reaches this tier, yet the result is 0 and not -1: an allowance does not go below
    // zero.
    const BonusEntryRule negative = ruleWithTiers({{1, -1}});
    const Case cases[] = {
        {tiers, 4, 1}, // the first of the two 2-cut tiers
        {tiers, 5, 2},
        {tiers, 9, 2},
        {tiers, 1, 0},
        {off, 3, 0},
        {noTiers, 3, 0},
        {negative, 1, 0},
        {negative, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cutsMade);
        EXPECT_EQ(c.rule.bonusAllowed(c.cutsMade), c.allowed);
    }
}

TEST(BonusEntryRule, Summaries)
{
    // An off rule says just that, even when it has tiers.
    EXPECT_EQ(ruleWithTiers({{4, 2}}, false).tiersSummary(), QStringLiteral("Off"));
    EXPECT_EQ(ruleWithTiers({}).tiersSummary(), QStringLiteral("On \u2014 no tiers set"));
    // The text lists tiers by rising threshold, whatever their stored order.
    EXPECT_EQ(ruleWithTiers({{4, 2}, {2, 1}}).tiersSummary(),
              QStringLiteral("2+ cuts \u2192 1 bonus \u00B7 4+ cuts \u2192 2 bonus"));
    // Equal thresholds keep their stored order.
    EXPECT_EQ(ruleWithTiers({{3, 5}, {1, 0}, {3, -1}}).tiersSummary(),
              QStringLiteral("1+ cuts \u2192 0 bonus \u00B7 3+ cuts \u2192 5 bonus \u00B7 3+ cuts \u2192 -1 bonus"));

    // The text uses the three numbers from last to first, as {3, 2, 1} shows below. Just a count
    // of one cut drops the plural; zero keeps it.
    EXPECT_EQ((BonusStatus{0, 0, 0}.summary()), QStringLiteral("Bonus 0 of 0 \u2014 made 0 cuts"));
    EXPECT_EQ((BonusStatus{3, 2, 1}.summary()), QStringLiteral("Bonus 1 of 2 \u2014 made 3 cuts"));
    EXPECT_EQ((BonusStatus{1, 2, 1}.summary()), QStringLiteral("Bonus 1 of 2 \u2014 made 1 cut"));
}

TEST(BonusProblem, IdJoinsKindAthleteAndEvent)
{
    BonusProblem p;
    p.athleteKey = QStringLiteral("K1");
    p.eventKey = QStringLiteral("E7");
    // No kind has been set yet, so this also pins slowerNotBonus as the default. The later checks
    // show that the id follows the current kind and is not fixed when first asked for.
    EXPECT_EQ(p.id(), QStringLiteral("slowerNotBonus|K1|E7"));
    p.kind = BonusProblem::Kind::bonusButQualifies;
    EXPECT_EQ(p.id(), QStringLiteral("bonusButQualifies|K1|E7"));
    p.kind = BonusProblem::Kind::overLimit;
    EXPECT_EQ(p.id(), QStringLiteral("overLimit|K1|E7"));
}

TEST(CutCheck, Evaluate)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // Huge finite numbers behave like infinity once their hundredths leave the signed 64-bit
    // range, which ends near 9.22e18: 1e17 would need 1e19, while 9.2e16 needs 9.2e18 and can
    // still be compared.
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The cut is judged before the time: with no time and a cut of 0.0 the answer is noCut, and
    // cannotCompare appears only when the cut itself is usable. A time of 0.0 counts as no usable
    // time.
    struct Case {
        std::optional<double> time;
        std::optional<double> cut;
        bool mustBeat;
        CutCheck expected;
    };
    // Times are compared in whole hundredths, and mustBeat decides a tie. 30.004 is level with
    // 30.00, so it meets the cut unless it must be beaten; 59.994 becomes 5999 hundredths and
    // beats 6000.
    const Case cases[] = {
        {30.004, 30.00, false, CutCheck::meets(30.00)}, // both 3000 hundredths
        {30.004, 30.00, true, CutCheck::misses(30.00)},
        {29.99, 30.00, true, CutCheck::meets(30.00)},
        {30.01, 30.00, false, CutCheck::misses(30.00)},
        {59.995, 60.0, true, CutCheck::misses(60.0)}, // 59.995 is 6000 hundredths
        {59.994, 60.0, true, CutCheck::meets(60.0)},
        {std::nullopt, 0.0, false, CutCheck::noCut()},
        {std::nullopt, -5.0, false, CutCheck::noCut()},
        {25.0, std::nullopt, false, CutCheck::noCut()},
        {25.0, nan, false, CutCheck::noCut()},
        {25.0, inf, false, CutCheck::noCut()},  // a cut no hundredths can hold is no cut
        {25.0, 1e17, false, CutCheck::noCut()},
        {std::nullopt, 30.0, false, CutCheck::cannotCompare(30.0)},
        {0.0, 30.0, false, CutCheck::cannotCompare(30.0)},
        {nan, 30.0, false, CutCheck::cannotCompare(30.0)},
        {inf, 30.0, false, CutCheck::cannotCompare(30.0)}, // a time no hundredths can hold
        {1e17, 30.0, false, CutCheck::cannotCompare(30.0)},
        {9.2e16, 30.0, false, CutCheck::misses(30.0)},      // still fits
    };
    for (const Case& c : cases) {
        // In the trace -1 stands for an empty value; no case uses it as a real time or cut.
        SCOPED_TRACE(testing::Message() << c.time.value_or(-1) << " vs " << c.cut.value_or(-1) << " mustBeat " << c.mustBeat);
        const CutCheck result = CutCheck::evaluate(c.time, c.cut, c.mustBeat);
        EXPECT_TRUE(result == c.expected);
        EXPECT_EQ(result.kind(), c.expected.kind());
        EXPECT_EQ(result.cut(), c.expected.cut());
    }
    // Equality looks at the exact cut, not its hundredths: 30.0 and 30.001 both come to 3000, yet
    // the results differ.
    EXPECT_FALSE(CutCheck::meets(30.0) == CutCheck::meets(30.001));
    EXPECT_FALSE(CutCheck::meets(30.0) == CutCheck::misses(30.0));
}

} // namespace
} // namespace qvl
