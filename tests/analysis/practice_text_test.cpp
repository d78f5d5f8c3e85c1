// The text forms of practices, set lines and calendar entries.

#include "analysis/practice/practice_text.h"

#include "common/qstring_printer.h"
#include "model/saturating_arithmetic.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace qvl {
namespace practice_text_test {
namespace {

TEST(PracticeTextYardsTest, CountTimesDistance)
{
    const std::pair<const char*, qint64> cases[] = {
        {"8x100 free\n4 × 50 kick\n200 easy", 1000},
        {"4 X 25", 100},
        {"4x100x50", 400},
        {"3 x 4 x 50", 12},
        {"", 0},
        {"2 x\n100", 200},
        {"400 free\nKick 200", 0},
        {"٤x100 and 2x50", 100}, // digits of other scripts add nothing
        {"9999999999x9999999999", std::numeric_limits<qint64>::max()},
        {"99999999999999999999x2 and 3x10", 30}, // too long to read: skipped
        {"9223372036854775807x1 1x1", std::numeric_limits<qint64>::max()},
    };
    for (const auto& [text, yards] : cases)
        EXPECT_EQ(practiceTextYards(QString::fromUtf8(text)), yards) << text;
}

// The plain regular-expression reading of the rule, which the fast scan
// must agree with.
qint64 regexYards(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("(\\d+)\\s*[xX×]\\s*(\\d+)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    qint64 total = 0;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        bool okReps = false;
        bool okDistance = false;
        const QString reps = m.captured(1);
        const QString distance = m.captured(2);
        const auto ascii = [](const QString& digits) {
            return std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        };
        if (!ascii(reps) || !ascii(distance) || reps.size() > 30 || distance.size() > 30)
            continue;
        const qint64 r = reps.toLongLong(&okReps);
        const qint64 d = distance.toLongLong(&okDistance);
        if (okReps && okDistance)
            total = saturatingAdd(total, saturatingMultiply(r, d));
    }
    return total;
}

TEST(PracticeTextYardsTest, ScanAgreesWithThePatternOnMixedText)
{
    // Digits, spaces and signs of several scripts, including a digit and a
    // space outside the Basic Multilingual Plane's reach of one code unit
    // and characters that look like spaces but are not (NEL, U+180E).
    const QStringList pieces = {
        QStringLiteral("1"),      QStringLiteral("0"),      QStringLiteral("25"),     QStringLiteral("x"),
        QStringLiteral("X"),      QStringLiteral("\u00D7"), QStringLiteral(" "),      QStringLiteral("\t"),
        QStringLiteral("\n"),     QStringLiteral("\u00A0"), QStringLiteral("\u2028"), QStringLiteral("\u3000"),
        QStringLiteral("\u0085"), QStringLiteral("\u180E"), QStringLiteral("\u0664"), QStringLiteral("\uFF15"),
        QString::fromUcs4(U"\U0001D7D0"), QStringLiteral("a"), QStringLiteral("on"),   QStringLiteral("\u00D8"),
        QStringLiteral("9999999999"),
    };
    QRandomGenerator random(20260304);
    for (int round = 0; round < 4000; ++round) {
        QString text;
        const int length = int(random.bounded(1, 14));
        for (int k = 0; k < length; ++k)
            text += pieces.at(int(random.bounded(qint64(pieces.size()))));
        ASSERT_EQ(practiceTextYards(text), regexYards(text)) << text.toStdString();
    }
}

TEST(PracticeTextYardsTest, DisplayYardsPrefersTheTextOverTheStructuredPractice)
{
    PracticeCalendarEntry entry;
    EXPECT_EQ(displayYards(entry), 0);
    Practice practice;
    practice.totalYards = 4200;
    entry.structuredPractice = practice;
    EXPECT_EQ(displayYards(entry), 4200);
    entry.body = QStringLiteral("Main\n4\u00D7100 on 1:30");
    EXPECT_EQ(displayYards(entry), 400);
    entry.body = QStringLiteral("easy swim");
    EXPECT_EQ(displayYards(entry), 4200);
}

TEST(NormalizeSingleSwimLineTest, OneRepetitionForSingleSwims)
{
    const std::pair<const char*, const char*> cases[] = {
        {"400 free", "1×400 free"},   {"  200 kick  ", "  1×200 kick"}, {"25 fast", "1×25 fast"},
        {"200", "1×200"},             {"200free", "1×200free"},         {"0400 free", "1×400 free"},
        {"\t300 back", "\t1×300 back"}, {"24 kick", "24 kick"},         {"12 x 25", "12 x 25"},
        {"4x100 on 1:30", "4x100 on 1:30"}, {"Kick 200", "Kick 200"},   {"½ lap", "½ lap"},
        {"", ""},                     {"   ", "   "},                    {"٤٠٠ free", "٤٠٠ free"},
        {"99999999999999999999 free", "99999999999999999999 free"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(normalizeSingleSwimLine(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

PracticeSegment segment(const char* label, QStringList lines, qint64 yards)
{
    PracticeSegment s;
    s.label = QString::fromUtf8(label);
    s.lines = std::move(lines);
    s.yards = yards;
    return s;
}

TEST(PracticeTextTest, HeadSegmentsNotesAndEquipment)
{
    Practice empty;
    empty.focus = PracticeFocus::distance;
    empty.level = TrainingLevel::college;
    EXPECT_EQ(practiceText(empty), QStringLiteral("Total: 0 yards · ~0 min\nFocus: Distance · Level: College"));

    Practice p;
    p.focus = PracticeFocus::sprint;
    p.level = TrainingLevel::ageGroup11to12;
    p.totalYards = 3200;
    p.estimatedMinutes = 71;
    p.segments = {segment("Warm-Up — Sprint", {QStringLiteral("400 swim"), QStringLiteral("4x50 on :55")}, 600),
                  segment("Empty", {}, 0)};
    p.notes = {QStringLiteral("Intervals scaled for 11-12.")};
    p.requiredEquipment = {EquipmentItem::towers, EquipmentItem::snorkel, EquipmentItem::fins};
    EXPECT_EQ(practiceText(p), QStringLiteral("Total: 3200 yards · ~71 min\n"
                                              "Focus: Sprint · Level: 11-12\n"
                                              "\n"
                                              "— Warm-Up — Sprint (600 yd) —\n"
                                              "1×400 swim\n"
                                              "4x50 on :55\n"
                                              "\n"
                                              "— Empty (0 yd) —\n"
                                              "\n"
                                              "Notes:\n"
                                              "• Intervals scaled for 11-12.\n"
                                              "\n"
                                              "Equipment: Fins, Snorkel, Towers / Power Tower"));
    EXPECT_EQ(practiceCalendarTitle(p), QStringLiteral("Sprint · 3200 yd"));
    p.notes.clear();
    p.segments.clear();
    EXPECT_TRUE(practiceText(p).endsWith(QStringLiteral("Level: 11-12\n\n\nEquipment: Fins, Snorkel, Towers / Power Tower")));
}

TEST(AppendingTextBlockTest, Separators)
{
    struct Case {
        const char* block;
        const char* body;
        const char* expected;
    };
    const Case cases[] = {
        {" \n\t\u2028", "Body", "Body"},
        {"  Kick  \n", "", "Kick"},
        {"Kick", "Warm-up", "Warm-up\n\nKick"},
        {"Kick", "Warm-up\n", "Warm-up\n\nKick"},
        {"Kick", "Warm-up\n\n", "Warm-up\n\n\nKick"},
        {"Kick", "   ", "   Kick"},
        {"Kick", "\u00A0\n", "\u00A0\nKick"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(appendingTextBlock(QString::fromUtf8(c.block), QString::fromUtf8(c.body)), QString::fromUtf8(c.expected))
            << c.body;
}

TEST(TrimTest, TwoWhitespaceSets)
{
    const QString text = QStringLiteral("\u2029\n\u3000\t x \u00A0\u0085");
    EXPECT_EQ(trimWhitespaceAndLineBreaks(text), QStringLiteral("x"));
    EXPECT_EQ(trimHorizontalWhitespace(QStringLiteral("\u3000\t x \u00A0")), QStringLiteral("x"));
    EXPECT_EQ(trimHorizontalWhitespace(QStringLiteral("\n x \n")), QStringLiteral("\n x \n"));
}

TEST(CalendarEntryFullTextTest, TitleDateTeamBodyAndBlocks)
{
    PracticeCalendarEntry e;
    e.date = QDateTime(QDate(2025, 3, 4), QTime(0, 0), Qt::LocalTime).toUTC();
    e.title = QStringLiteral("Swim");
    e.teamNameSnapshot = QStringLiteral("Sharks");
    e.body = QStringLiteral("400 free\n4x50 kick");
    e.notes = QStringLiteral("never printed");
    e.session = DaySession::pm;
    EXPECT_EQ(practiceCalendarEntryFullText(e), QStringLiteral("Swim\n────────\nTuesday, March 4, 2025\nTeam: Sharks\n\n"
                                                               "400 free\n4x50 kick"));

    e.leaveTimeBlocks = {QStringLiteral("A 1:30\nB 1:35"), QStringLiteral("C 2:00")};
    EXPECT_TRUE(practiceCalendarEntryFullText(e).endsWith(
        QStringLiteral("4x50 kick\n\n── Leave Times ──\nSet 1:\nA 1:30\nB 1:35\n\nSet 2:\nC 2:00\n")));

    e.leaveTimeBlocks.clear();
    e.body.clear();
    e.title.clear();
    e.teamNameSnapshot.clear();
    EXPECT_EQ(practiceCalendarEntryFullText(e), QStringLiteral("Tuesday, March 4, 2025\n"));

    // The underline counts what the reader sees, between 8 and 32.
    const std::pair<QString, qsizetype> titles[] = {
        {QString(40, QLatin1Char('t')), 32},
        {QStringLiteral("👨‍👩‍👧‍👦 Family practice A"), 19},
        {QStringLiteral("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"), 9},
    };
    for (const auto& [title, width] : titles) {
        e.title = title;
        EXPECT_EQ(practiceCalendarEntryFullText(e).section(QLatin1Char('\n'), 1, 1), QString(width, QChar(0x2500)));
    }
}

} // namespace
} // namespace practice_text_test
} // namespace qvl
