// Leg names kept as "Leg <n>: <name>" lines in a relay entry's notes.

#include "model/relay_leg_names.h"

#include <gtest/gtest.h>

#include <limits>

namespace qvl {
namespace {

// The other fields keep the defaults of a new entry, as the functions under test are given their
// leg names through the notes.
MeetEntry withNotes(const QString& notes)
{
    MeetEntry e;
    e.notes = notes;
    return e;
}

TEST(RelayLegNames, LegNameReadsTheFirstLineOfThatLeg)
{
    struct Case {
        const char* name;
        const char* notes;
        qsizetype index;
        const char* expected;
    };
    // The index counts from zero and the text from one, so index 9 looks for Leg 10. The line must
    // start with the exact prefix, including the space after the colon. The first matching line
    // decides even when its name is empty, and the largest index must give an empty name although
    // adding one to it would overflow. QString::trimmed would also strip the carriage return, so
    // it does not fit the trimming expected here.
    const Case cases[] = {
        {"first leg", "Leg 1: Ann Lee\nLeg 2: Bo Kim", 0, "Ann Lee"},
        {"leg among free lines", "Bring caps\nLeg 2: Sam Ito", 1, "Sam Ito"},
        {"leg without a line", "Bring caps\nLeg 2: Sam Ito", 0, ""},
        {"blanks and tabs trimmed", "Leg 1:   Ann  \nLeg 2:  \tBo Kim \t", 1, "Bo Kim"},
        {"no-break and ideographic spaces trimmed", "Leg 1: \u00A0Ann\u3000", 0, "Ann"},
        {"a carriage return is not a space", "Leg 1: Ann\r\nLeg 2: Bo", 0, "Ann\r"},
        {"first of two lines for one leg wins", "Leg 1: Ann\nLeg 1: Bob", 0, "Ann"},
        {"nothing after the blank", "Leg 1: \nLeg 1: Ann", 0, ""},
        {"no space after the colon", "Leg 1:Ann", 0, ""},
        {"word in lower case", "leg 1: Ann", 0, ""},
        {"leading blank on the line", " Leg 1: Ann", 0, ""},
        {"leg 10 is not leg 1", "Leg 10: Jo", 0, ""},
        {"leg 10 by its own index", "Leg 10: Jo", 9, "Jo"},
        {"negative index", "Leg 0: Jo", -1, ""},
        {"largest index", "Leg 1: Ann", std::numeric_limits<qsizetype>::max(), ""},
        {"empty notes", "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(legName(withNotes(QString::fromUtf8(c.notes)), c.index), QString::fromUtf8(c.expected));
    }
}

TEST(RelayLegNames, SetLegNameReplacesTheLegLineAndDropsBlankLines)
{
    struct Case {
        const char* name;
        const char* notes;
        const char* legName;
        qsizetype index;
        const char* expected;
    };
    // Setting a name takes out the old lines of that leg, drops blank lines and appends the new
    // line: Leg 2: Bo, Leg 3: Di with Ed at index 1 becomes Leg 3: Di, Leg 2: Ed. A name that is
    // empty after trimming appends nothing, so it acts as a removal. A negative index returns the
    // notes untouched, blank lines included.
    const Case cases[] = {
        {"into empty notes", "", "Ann", 0, "Leg 1: Ann"},
        {"two lines of one leg become one at the end", "Leg 1: Ann\nBring caps\nLeg 1: Bob", "Cy", 0,
         "Bring caps\nLeg 1: Cy"},
        {"a changed name moves to the end", "Leg 2: Bo\nLeg 3: Di", "Ed", 1, "Leg 3: Di\nLeg 2: Ed"},
        {"empty name removes the line", "Leg 1: Ann\nBring caps", "", 0, "Bring caps"},
        {"name of spaces removes the line", "Leg 1: Ann", "   \t", 0, ""},
        {"name trimmed", "", " \tAnn Lee\u00A0", 0, "Leg 1: Ann Lee"},
        {"blank lines anywhere dropped", "a\n\nb\n \t", "Ann", 0, "a\nb\nLeg 1: Ann"},
        {"index 9 writes leg 10, leg 1 untouched", "Leg 1: Bo", "Ann", 9, "Leg 1: Bo\nLeg 10: Ann"},
        {"leg 10 line is not leg 1", "Leg 10: Jo", "Ann", 0, "Leg 10: Jo\nLeg 1: Ann"},
        {"a carriage return stays in its line", "Warm up\r\nLeg 1: Bo", "Ann", 0, "Warm up\r\nLeg 1: Ann"},
        {"negative index changes nothing", "a\n\nb", "Ann", -1, "a\n\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeetEntry e = withNotes(QString::fromUtf8(c.notes));
        const MeetEntry before = e;
        setLegName(e, QString::fromUtf8(c.legName), c.index);
        EXPECT_EQ(e.notes, QString::fromUtf8(c.expected));
        // Putting the old notes back lets one comparison of whole entries show that no other
        // compared field was altered.
        e.notes = before.notes;
        EXPECT_EQ(e, before) << "only the notes may change";
    }
}

// The match is looser here than in legName: a line goes when a number follows the word Leg and a
// colon with a space comes anywhere later. A line can thus be removed although legName would never
// return it, as with Leg 3rd: Bo.
TEST(RelayLegNames, NotesWithoutLegNamesKeepsFreeLines)
{
    struct Case {
        const char* name;
        const char* notes;
        const char* expected;
    };
    // The number must be made of ASCII digits and fit in 64 bits; the twenty nines exceed the
    // largest such value, about 9.2 times 10 to the 18th, so that line stays. Unlike setLegName,
    // this function keeps blank lines. Lines are split at the line feed alone, which leaves the
    // carriage return on the line before a removed one.
    const Case cases[] = {
        {"leg line removed", "Bring caps\nLeg 2: Sam Ito", "Bring caps"},
        {"no space after the colon kept", "Leg 1:Ann", "Leg 1:Ann"},
        {"two-digit leg removed", "Leg 12: Kim\nx", "x"},
        {"number followed by letters removed", "Leg 3rd: Bo", ""},
        {"letter instead of number kept", "Leg A: Bo", "Leg A: Bo"},
        {"no colon and space kept", "Leg 2 anchor", "Leg 2 anchor"},
        {"colon and space anywhere in the line", "Leg 2 anchor: Bo", ""},
        {"number too large for 64 bits kept", "Leg 99999999999999999999: Bo", "Leg 99999999999999999999: Bo"},
        {"other numeric symbols do not read", "Leg \u00B2: Bo", "Leg \u00B2: Bo"},
        {"Arabic-Indic digits do not read", "Leg \u0663: Bo", "Leg \u0663: Bo"},
        {"blank lines kept", "a\n\nLeg 1: Ann\nb", "a\n\nb"},
        {"carriage return stays", "a\r\nLeg 1: Ann", "a\r"},
        {"empty notes", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(notesWithoutLegNames(withNotes(QString::fromUtf8(c.notes))), QString::fromUtf8(c.expected));
    }
}

} // namespace
} // namespace qvl
