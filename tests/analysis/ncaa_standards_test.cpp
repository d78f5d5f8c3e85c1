/*
 * Checks the NCAA qualifying standards for two seasons, three divisions and both genders, first by
 * the shape of the tables and then by single rows. Lookups go through ncaaStandards, which takes
 * division, gender and season and returns a reference into shared tables. The small helpers build
 * optional cell texts and pick a row by its label, so that expected rows can be compared whole.
 * The remaining tests cover the choice of season, the splitting of a label into stroke, distance
 * and relay flag, and raw names, equality and hashing. The tests read the tables without changing
 * them, so they do not depend on their order.
 */
#include "analysis/tools/ncaa_standards.h"

#include "common/qstring_printer.h"

#include <QSet>

#include <gtest/gtest.h>

namespace qvl {
namespace ncaa_standards_test {

using Opt = std::optional<QString>;

// Wraps a text as a filled optional, the type of the table cells. A cell that has no value is
// written as an empty Opt, not as an empty text.
Opt t(const char* text)
{
    return QString::fromUtf8(text);
}

// Returns a reference into the table that was passed in, so that table has to outlive the result;
// the shared tables do. A label that is not found is recorded as a failure, and the caller still
// gets a valid row to compare.
const NCAAEventStandard& find(const std::vector<NCAAEventStandard>& table, const char* event)
{
    for (const NCAAEventStandard& s : table) {
        if (s.event == QLatin1String(event))
            return s;
    }
    ADD_FAILURE() << "no " << event;
    // Static, because the function returns a reference and a plain local would be gone by the time
    // the caller reads it.
    static const NCAAEventStandard none;
    return none;
}

TEST(NCAAStandards, EventCountsOrderAndKindsOfEveryTable)
{
    for (const char* season : {"2025-26", "2026-27"}) {
        for (const NCAADivision division : allCases<NCAADivision>()) {
            const auto& men = ncaaStandards(division, false, QString::fromLatin1(season));
            const auto& women = ncaaStandards(division, true, QString::fromLatin1(season));
            SCOPED_TRACE(testing::Message() << season << " " << rawValue(division).toStdString());
            // D2 lists one event more than the other two divisions.
            const size_t expected = division == NCAADivision::d2 ? 19 : 18;
            // Both sizes must hold before the loop, which uses a position in the men's table to
            // index the women's.
            ASSERT_EQ(men.size(), expected);
            ASSERT_EQ(women.size(), expected);
            // A set drops repeated labels, so its size matches the row count below just when no
            // event is listed twice.
            QSet<QString> labels;
            for (size_t i = 0; i < men.size(); ++i) {
                const NCAAEventStandard& s = men[i];
                // Men and women must list the same events in the same order with the same kinds;
                // the times are what may differ.
                EXPECT_EQ(s.event, women[i].event);
                EXPECT_EQ(s.kind, women[i].kind);
                labels.insert(s.event);
                const auto parsed = s.parsedEvent();
                // The rules below read parsed->isRelay, so a label that cannot be parsed has to
                // end the test here.
                ASSERT_TRUE(parsed) << s.event.toStdString();
                // No field is ever an empty text.
                for (const Opt* f : {&s.standard, &s.provisional, &s.aStandard, &s.bStandard, &s.inviteTime})
                    EXPECT_TRUE(!*f || !(*f)->isEmpty());
                const bool d3 = division == NCAADivision::d3;
                // Three row shapes follow: D1 rows, relays outside D1, and individual events
                // outside D1. The closing check in each branch makes sure that the fields of the
                // other shapes stay empty.
                if (division == NCAADivision::d1) {
                    EXPECT_EQ(s.kind, parsed->isRelay ? NCAAStandardKind::relayQualProv : NCAAStandardKind::single);
                    EXPECT_TRUE(s.standard);
                    // Comparing the two flags tests both directions: a D1 relay must have a
                    // provisional time and a D1 individual event must not.
                    EXPECT_EQ(s.provisional.has_value(), parsed->isRelay);
                    EXPECT_FALSE(s.aStandard || s.bStandard || s.inviteTime || s.labelPrefix);
                } else if (parsed->isRelay) {
                    EXPECT_EQ(s.kind, NCAAStandardKind::single);
                    EXPECT_TRUE(s.standard);
                    EXPECT_EQ(s.labelPrefix, t("B"));
                    // Invite times belong to D3. Comparing with the d3 flag demands them there and
                    // forbids them in D2.
                    EXPECT_EQ(s.inviteTime.has_value(), d3);
                    EXPECT_FALSE(s.provisional || s.aStandard || s.bStandard);
                } else {
                    // Individual events outside D1 carry an A and a B cut in place of the single
                    // standard.
                    EXPECT_EQ(s.kind, NCAAStandardKind::aB);
                    EXPECT_TRUE(s.aStandard && s.bStandard);
                    EXPECT_EQ(s.inviteTime.has_value(), d3);
                    EXPECT_FALSE(s.standard || s.provisional || s.labelPrefix);
                }
            }
            EXPECT_EQ(size_t(labels.size()), expected);
            EXPECT_EQ(men.front().event, QStringLiteral("50 Freestyle"));
            EXPECT_EQ(men.back().event, QStringLiteral("400 Medley Relay"));
        }
    }
    // Three divisions times two genders make six tables, ordered by division with men before
    // women. D2 women is therefore index 2 * 1 + 1 = 3, and D3 women, used in the season test, is
    // index 5.
    EXPECT_EQ(ncaaTables2025_26().size(), 6u);
    EXPECT_EQ(ncaaTables2026_27().at(3).division, QStringLiteral("D2"));
    EXPECT_EQ(ncaaTables2026_27().at(3).gender, QStringLiteral("Women"));
}

TEST(NCAAStandards, SeasonLookup)
{
    const NCAAEventStandard first = ncaaStandards(NCAADivision::d1, false, QStringLiteral("2025-26")).front();
    // Just the three fields of a D1 individual event are filled in, so the comparison also proves
    // that the others are empty in the table.
    NCAAEventStandard expected;
    expected.event = QStringLiteral("50 Freestyle");
    expected.kind = NCAAStandardKind::single;
    expected.standard = t("19.43");
    EXPECT_EQ(first, expected);

    // None of these texts is exactly "2025-26", not even the one with a trailing space, and they
    // all get the 2026-27 tables: 19.22 for the men's 50 and not 19.43. An unknown season is
    // therefore no error and gives no empty table.
    for (const QString& season : {QStringLiteral("2026-27"), QString(), QStringLiteral("2025-26 "),
                                  QStringLiteral("2024-25"), QStringLiteral("2025-2026")}) {
        SCOPED_TRACE(season.toStdString());
        EXPECT_EQ(ncaaStandards(NCAADivision::d1, false, season).front().standard, t("19.22"));
    }
    // The shared table itself, not a copy.
    EXPECT_EQ(&ncaaStandards(NCAADivision::d3, true, QStringLiteral("2025-26")),
              &ncaaTables2025_26().at(5).standards);
}

TEST(NCAAStandards, SpotCellsOfEveryTable)
{
    // The first four fields say where to look, and expected is the complete row that must be found
    // there.
    struct Cell {
        NCAADivision division;
        bool women;
        const char* season;
        const char* event;
        NCAAEventStandard expected;
    };
    // The kind follows from the arguments: with a provisional time the row becomes relayQualProv,
    // without one it is single.
    const auto single = [](const char* ev, Opt standard, Opt provisional = {}) {
        NCAAEventStandard s;
        s.event = QString::fromUtf8(ev);
        s.kind = provisional ? NCAAStandardKind::relayQualProv : NCAAStandardKind::single;
        s.standard = standard;
        s.provisional = provisional;
        return s;
    };
    // The invite time may be left out, as it is for the D2 rows.
    const auto ab = [](const char* ev, Opt a, Opt b, Opt invite = {}) {
        NCAAEventStandard s;
        s.event = QString::fromUtf8(ev);
        s.kind = NCAAStandardKind::aB;
        s.aStandard = a;
        s.bStandard = b;
        s.inviteTime = invite;
        return s;
    };
    // The kind is not set here, so the row relies on the default of NCAAEventStandard. That
    // default has to be single, the kind the shape test demands of relays outside D1.
    const auto relayB = [](const char* ev, Opt standard, Opt invite = {}) {
        NCAAEventStandard s;
        s.event = QString::fromUtf8(ev);
        s.standard = standard;
        s.inviteTime = invite;
        s.labelPrefix = QStringLiteral("B");
        return s;
    };
    // The cells touch each of the twelve tables at least once, so a mixed-up division, gender or
    // season shows as a wrong time.
    const Cell cells[] = {
        {NCAADivision::d1, false, "2025-26", "1650 Freestyle", single("1650 Freestyle", t("15:06.60"))},
        {NCAADivision::d1, true, "2025-26", "100 Breaststroke", single("100 Breaststroke", t("1:00.30"))},
        {NCAADivision::d1, false, "2026-27", "400 Medley Relay",
         single("400 Medley Relay", t("3:04.30"), t("3:05.25"))},
        {NCAADivision::d1, true, "2026-27", "800 Freestyle Relay",
         single("800 Freestyle Relay", t("7:00.86"), t("7:04.46"))},
        {NCAADivision::d2, false, "2025-26", "1000 Freestyle",
         ab("1000 Freestyle", t("8:58.94"), t("9:25.89"))},
        {NCAADivision::d2, true, "2025-26", "200 Freestyle Relay", relayB("200 Freestyle Relay", t("1:33.14"))},
        {NCAADivision::d2, false, "2026-27", "200 Butterfly", ab("200 Butterfly", t("1:44.50"), t("1:49.72"))},
        {NCAADivision::d2, true, "2026-27", "1000 Freestyle", ab("1000 Freestyle", t("9:52.78"), t("10:22.42"))},
        {NCAADivision::d3, false, "2025-26", "400 Individual Medley",
         ab("400 Individual Medley", t("3:50.06"), t("3:58.49"), t("3:54.62"))},
        {NCAADivision::d3, true, "2025-26", "100 Breaststroke",
         ab("100 Breaststroke", t("59.96"), t("1:04.12"), t("1:03.54"))},
        {NCAADivision::d3, false, "2026-27", "50 Freestyle",
         ab("50 Freestyle", t("19.54"), t("20.33"), t("20.05"))},
        {NCAADivision::d3, false, "2026-27", "200 Freestyle Relay",
         relayB("200 Freestyle Relay", t("1:21.10"), t("1:20.49"))},
        // Carried as listed: equal cuts, and an invite slower than the B cut.
        {NCAADivision::d3, true, "2026-27", "200 Butterfly",
         ab("200 Butterfly", t("1:58.24"), t("2:04.53"), t("2:04.53"))},
        {NCAADivision::d3, true, "2026-27", "400 Individual Medley",
         ab("400 Individual Medley", t("4:15.84"), t("4:28.70"), t("4:28.76"))},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(testing::Message() << c.season << " " << c.event << (c.women ? " women" : " men"));
        // Whole rows are compared, so a value in a field that should be empty fails just like a
        // wrong time.
        EXPECT_EQ(find(ncaaStandards(c.division, c.women, QString::fromLatin1(c.season)), c.event), c.expected);
    }
    // The fifteenth of D2 women 2025-26.
    EXPECT_EQ(ncaaStandards(NCAADivision::d2, true, QStringLiteral("2025-26")).at(14).event,
              QStringLiteral("200 Freestyle Relay"));
}

TEST(NCAAStandards, ParsedEvent)
{
    // A label is a distance followed by a full stroke name with its capital. Extra spaces and a
    // plus sign are accepted; short names, a letter O for a zero, digits outside ASCII and numbers
    // too large to hold are not. A medley relay is reported as im with the relay flag set. The
    // word "Relay" counts with its capital, so "200 Freestyle relay" is read as an individual
    // event.
    const struct {
        const char* label;
        std::optional<NCAAParsedEvent> parsed;
    } cases[] = {
        {"1650 Freestyle", NCAAParsedEvent{Stroke::free, 1650, false}},
        {"100 Breaststroke", NCAAParsedEvent{Stroke::breast, 100, false}},
        {"400 Individual Medley", NCAAParsedEvent{Stroke::im, 400, false}},
        {"200 Medley Relay", NCAAParsedEvent{Stroke::im, 200, true}},
        {"200 Freestyle Relay", NCAAParsedEvent{Stroke::free, 200, true}},
        {"  200   Backstroke  ", NCAAParsedEvent{Stroke::back, 200, false}},
        {"+100 Butterfly", NCAAParsedEvent{Stroke::fly, 100, false}},
        {"200 Freestyle relay", NCAAParsedEvent{Stroke::free, 200, false}},
        {"200 freestyle relay", std::nullopt},
        {"Freestyle 50", std::nullopt},
        {"50 free", std::nullopt},
        {"50 Free", std::nullopt},
        {"50", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"5O Freestyle", std::nullopt},
        {"99999999999999999999 Freestyle", std::nullopt},
        {"\u0665\u0660 Freestyle", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Nothing but the label is filled in, because parsing has to work from the event text
        // alone.
        NCAAEventStandard s;
        s.event = QString::fromUtf8(c.label);
        EXPECT_EQ(s.parsedEvent(), c.parsed);
    }
}

TEST(NCAAStandards, DivisionsAndKinds)
{
    // Raw names must match exactly: lower case, a leading space or the long title gives no
    // division. The titles are separate display texts and cannot be used for the lookup.
    EXPECT_EQ(enumFromRaw<NCAADivision>(u"D2"), NCAADivision::d2);
    for (const char16_t* text : {u"d2", u"D4", u"Division II", u" D2", u""})
        EXPECT_FALSE(enumFromRaw<NCAADivision>(text).has_value());
    EXPECT_EQ(ncaaDivisionTitle(NCAADivision::d1), QStringLiteral("Division I"));
    EXPECT_EQ(ncaaDivisionTitle(NCAADivision::d2), QStringLiteral("Division II"));
    EXPECT_EQ(ncaaDivisionTitle(NCAADivision::d3), QStringLiteral("Division III"));
    EXPECT_EQ(enumFromRaw<NCAAStandardKind>(u"relayQualProv"), NCAAStandardKind::relayQualProv);
    EXPECT_FALSE(enumFromRaw<NCAAStandardKind>(u"ab").has_value());

    // Row 14 is the 200 Freestyle Relay in the women's table, and the men's has the same order. As
    // a D2 relay it has a label prefix, so resetting the prefix below really changes the copy.
    NCAAEventStandard a = ncaaStandards(NCAADivision::d2, false, QStringLiteral("2025-26")).at(14);
    NCAAEventStandard b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.labelPrefix.reset();
    EXPECT_NE(a, b);
    // Unequal rows may share a hash in general. For this pair the hashes must differ, which shows
    // that the prefix takes part in the hash.
    EXPECT_NE(qHash(a), qHash(b));
}

} // namespace ncaa_standards_test
} // namespace qvl
