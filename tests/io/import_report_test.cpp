/*
 * Pins the one-line summary that an ImportReport makes of its counts, and the settings a new
 * ImportOptions starts with. Each summary test fills in a few fields and compares the whole text,
 * so wording, order, separators and singular or plural forms are all fixed here.
 */
#include "io/import_options.h"
#include "io/import_report.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

TEST(ImportReportSummary, NothingCountedGivesNothingImported)
{
    EXPECT_EQ(ImportReport{}.summaryText(), QStringLiteral("Nothing imported"));
    // Counts below zero are left out just like zeros, so a report holding nothing else still reads
    // as empty.
    ImportReport negative;
    negative.teamsAdded = -1;
    negative.resultsAdded = -4;
    EXPECT_EQ(negative.summaryText(), QStringLiteral("Nothing imported"));
}

TEST(ImportReportSummary, LabelsAgreeWithTheirCount)
{
    // Exceptions alone are enough for a summary; the "Nothing imported" text gives way even though
    // no record was added.
    ImportReport exceptions;
    exceptions.exceptions = {QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_EQ(exceptions.summaryText(), QStringLiteral("2 exceptions"));

    ImportReport oneMeet;
    oneMeet.meetsAdded = 1;
    EXPECT_EQ(oneMeet.summaryText(), QStringLiteral("1 meet"));

    // With a count of one each label takes its singular, including "entry", whose plural is
    // "entries" and can't be had by adding an s.
    ImportReport ones;
    ones.teamsAdded = 1;
    ones.entriesAdded = 1;
    ones.resultsUpdated = 1;
    ones.exceptions = {QStringLiteral("a")};
    EXPECT_EQ(ones.summaryText(), QStringLiteral("1 team \u00B7 1 entry \u00B7 1 swim corrected \u00B7 1 exception"));
}

TEST(ImportReportSummary, PartsFollowTheFixedOrder)
{
    // The fields are set in the reverse of the order expected in the text, and each has a
    // different number, so a swapped pair of labels would show.
    ImportReport r;
    r.entriesUpdated = 3;
    r.entriesAdded = 40;
    r.eventsAdded = 12;
    r.meetsAdded = 1;
    r.athletesMatched = 30;
    r.athletesAdded = 14;
    r.teamsAdded = 2;
    EXPECT_EQ(r.summaryText(), QStringLiteral("2 teams \u00B7 14 new athletes \u00B7 30 athletes matched \u00B7 1 meet \u00B7 "
                                              "12 events \u00B7 40 entries \u00B7 3 entries updated"));
}

TEST(ImportReportSummary, CorrectionsFollowRelaysAndDuplicatesFollowCodes)
{
    // This covers the parts the test before leaves out. Exceptions come last, after the two kinds
    // of skipped swims.
    ImportReport r;
    r.duplicatesSkipped = 6;
    r.codesAdded = 5;
    r.recordsAdded = 4;
    r.standardsAdded = 1;
    r.resultsUpdated = 3;
    r.relaysAdded = 2;
    r.resultsAdded = 9;
    r.notFasterSkipped = 7;
    r.exceptions = {QStringLiteral("x")};
    EXPECT_EQ(r.summaryText(),
              QStringLiteral("9 results \u00B7 2 relays \u00B7 3 swims corrected \u00B7 1 standard set \u00B7 "
                             "4 records \u00B7 5 codes \u00B7 6 duplicates skipped \u00B7 "
                             "7 not faster than existing bests \u00B7 1 exception"));
}

// A correction's line in the details describes that correction: counted once,
// as a correction, with only the other lines as exceptions.
TEST(ImportReportSummary, CorrectionLinesAreNotCountedAgainAsExceptions)
{
    ImportReport r;
    r.resultsUpdated = 22;
    for (int i = 0; i < 22; ++i)
        r.exceptions.append(QStringLiteral("Corrected ") + QString::number(i));
    // The summary subtracts these from the number of lines: 22 - 22 leaves no exception part, and
    // the extra line added next makes it 23 - 22 = 1.
    r.correctionLines = 22;
    EXPECT_EQ(r.summaryText(), QStringLiteral("22 swims corrected"));
    r.exceptions.append(QStringLiteral("Skipped a line"));
    EXPECT_EQ(r.summaryText(), QStringLiteral("22 swims corrected \u00B7 1 exception"));
    // 23 - 99 would be -76; the difference stops at zero, so the exception part is dropped and no
    // negative number is shown.
    r.correctionLines = 99; // never below none
    EXPECT_EQ(r.summaryText(), QStringLiteral("22 swims corrected"));
}

TEST(ImportOptionsDefaults, SwitchesOnExceptTheFourThatChangeWhatIsStored)
{
    // A default-constructed object is what a caller gets when it sets nothing, so a changed
    // default changes imports without any edit at the call.
    const ImportOptions o;
    EXPECT_TRUE(o.addNewAthletes && o.addNewTeams && o.matchOnRegistrationID && o.includeSplits &&
                o.createLeadOffResults && o.skipDuplicates);
    EXPECT_FALSE(o.replaceExistingEntries || o.markImportedAsExhibition || o.birthYearOnly);
    // No value in these two, and an empty code below, mean that no team or meet has been picked
    // beforehand.
    EXPECT_FALSE(o.assignTeamID.has_value());
    EXPECT_FALSE(o.targetMeetID.has_value());
    EXPECT_TRUE(o.onlyTeamCode.isEmpty());
}

} // namespace
} // namespace qvl
