// The rows the meet-entry lists and meet-day sheets share: which events a
// report lists with their entries, the numbered title, the line shown when
// nothing is entered and the card style.

#include "reports/builders/entry_report_rows.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

using namespace qvl;

namespace entry_report_rows_test {
namespace {

// The number is padded with zeros to twelve decimal digits, the last group of a UUID, so uid(12)
// ends in 000000000012. Events and entries draw on the same numbers, which is why the fixture
// keeps events at 10 to 13 and entries at 20 to 23.
QUuid uid(int n)
{
    return QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

MeetEvent event(int id, qint64 number, Gender gender)
{
    MeetEvent e;
    e.id = uid(id);
    e.kind = EventKind::entry;
    e.number = number;
    e.gender = gender;
    e.stroke = Stroke::free;
    e.distance = 100;
    return e;
}

// The second argument goes through the same uid() as in event(), so entry(21, 10) belongs to the
// event made by event(10, ...). Nothing here checks that such an event exists.
MeetEntry entry(int id, int eventID)
{
    MeetEntry e;
    e.id = uid(id);
    e.eventID = uid(eventID);
    return e;
}

// The team is in the database in both cases; the flag decides just whether the context has chosen
// it.
ReportContext contextWithTeam(bool withTeam)
{
    ReportContext c;
    Team team;
    team.id = uid(1);
    team.code = QStringLiteral("ABC");
    c.db.teams = {team};
    // The index is built from the database, so the team has to be stored before this line.
    c.index = DatabaseIndex(c.db);
    if (withTeam)
        c.teamID = team.id;
    return c;
}

// Women's #1, men's #2, mixed #3, women's #4 (nothing entered); entries of
// #3, #1, #2 and #1 again in that stored order.
struct Fixture {
    std::vector<MeetEvent> events{event(10, 1, Gender::female), event(11, 2, Gender::male),
                                  event(12, 3, Gender::mixed), event(13, 4, Gender::female)};
    QList<MeetEntry> entries{entry(20, 12), entry(21, 10), entry(22, 11), entry(23, 10)};
};

// The two vectors run in parallel: counts[i] is the number of entries of the event numbers[i].
struct GenderCase {
    std::optional<Gender> filter;
    std::vector<qint64> numbers; // the listed events
    std::vector<int> counts;     // their entries
};

TEST(EntryReportRows, EventsWithEntriesKeepTheMeetsOrderAndLeaveOutOtherGendersAndEmptyEvents)
{
    const Fixture f;
    // With the women's filter, #1 keeps entries 21 and 23 and #3 keeps entry 20, giving {2, 1}. #4
    // is a women's event too, but has no entries and so appears in no case.
    const GenderCase cases[] = {
        {std::nullopt, {1, 2, 3}, {2, 1, 1}},
        {Gender::female, {1, 3}, {2, 1}}, // mixed events suit every filter
        {Gender::male, {2, 3}, {1, 1}},
    };
    for (const GenderCase& c : cases) {
        ReportContext context;
        context.gender = c.filter;
        // The rows reach their event through a pointer, so the fixture has to outlive the list.
        const std::vector<EventEntries> listed = eventsWithEntries(f.events, f.entries, context);
        std::vector<qint64> numbers;
        std::vector<int> counts;
        for (const EventEntries& e : listed) {
            numbers.push_back(e.event->number);
            counts.push_back(int(e.entries.size()));
        }
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(counts, c.counts);
    }
    // The entries of one event keep their stored order.
    ReportContext context;
    const std::vector<EventEntries> listed = eventsWithEntries(f.events, f.entries, context);
    // An assertion rather than an expectation, because the lines below index into the list and
    // would read past its end if it were empty.
    ASSERT_FALSE(listed.empty());
    ASSERT_EQ(listed[0].entries.size(), 2);
    EXPECT_EQ(listed[0].entries[0].id, uid(21));
    EXPECT_EQ(listed[0].entries[1].id, uid(23));
}

TEST(EntryReportRows, NumberedEventTitleCarriesTheLetter)
{
    ReportContext context;
    // Both designations are set by hand so that the title does not depend on the default
    // preferences.
    context.db.preferences.genderDesignation = GenderDesignation::menWomen;
    context.db.preferences.openDesignation = OpenDesignation::none;
    MeetEvent e = event(10, 12, Gender::female);
    e.letter = QStringLiteral("A");
    EXPECT_TRUE(numberedEventTitle(e, context).startsWith(QStringLiteral("#12A ")));
    // The part after the number is taken from entryEventTitle, so a change of its wording does not
    // break this test.
    EXPECT_EQ(numberedEventTitle(e, context), QStringLiteral("#12A ") + entryEventTitle(e, context));
}

TEST(EntryReportRows, NothingEnteredNamesTheChosenTeam)
{
    const QString lead = QStringLiteral("No relays entered for this meet");
    // The lead is passed without its full stop, because the function adds either the stop or the
    // team and the stop.
    EXPECT_EQ(nothingEnteredText(lead, contextWithTeam(false)), lead + QLatin1Char('.'));
    EXPECT_EQ(nothingEnteredText(lead, contextWithTeam(true)), lead + QStringLiteral(" and team ABC."));
}

TEST(EntryReportRows, FilterDescriptionIsAddedOnlyWhenThereIsOne)
{
    HTMLReport report(QStringLiteral("Scratch List"), QStringLiteral("3/7/2026"));
    ReportContext context;
    // With no filter the subtitle must stay as it was, without a trailing separator. The second
    // call below reuses this report and relies on that.
    appendFilterDescription(report, context);
    EXPECT_EQ(report.subtitle, QStringLiteral("3/7/2026"));
    context.extraFilterLabels << QStringLiteral("Seeded only");
    // If the description were empty, the last comparison would accept a separator with nothing
    // after it.
    ASSERT_FALSE(context.filterDescription().isEmpty());
    appendFilterDescription(report, context);
    EXPECT_EQ(report.subtitle, QStringLiteral("3/7/2026 \u00B7 ") + context.filterDescription());
}

TEST(EntryReportRows, CardFlowStyleSplitsTheGapBetweenTwoCards)
{
    // Each card gives up half of the 12px gap: two widths of 50% - 6px plus one 12px margin fill
    // the row exactly. The margin sits on the odd cards, the left ones of each pair, and 8 becomes
    // the space below a card.
    EXPECT_EQ(inlineCardFlowStyle(QStringLiteral("cards"), QStringLiteral("card"), 12, 8),
              QStringLiteral("<style>\n"
                             ".cards { display:block; }\n"
                             ".cards .card { display:inline-block; box-sizing:border-box; width:calc(50% - 6px); "
                             "margin:0 0 8px; vertical-align:top; }\n"
                             ".cards .card:nth-child(odd) { margin-right:12px; }\n"
                             "</style>"));
}

} // namespace
} // namespace entry_report_rows_test
