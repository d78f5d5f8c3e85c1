/*
 * Drives the dive table picker through its model alone: a test builds a model for one DDColumn,
 * narrows it by group or search, then reads back the listed dives, the text for an empty list and
 * the selection. Group, search and selection are kept apart in the model, so changing one leaves
 * the others as they were.
 */
#include "views/diving/dive_table_picker_model.h"

#include <gtest/gtest.h>

using namespace qvl;

namespace {

// Joining the number to the model's DD text lets one string such as "104B 2.1" check both the dive
// and the column it was read from.
QStringList codes(const DiveTablePickerModel& m)
{
    QStringList out;
    for (const DiveInfo& d : m.dives())
        out << d.number + QLatin1Char(' ') + m.ddText(d);
    return out;
}

TEST(DiveTablePickerModel, ListsOneGroupOfTheBoardWithItsDDs)
{
    DiveTablePickerModel m(DDColumn::threeMeter);
    EXPECT_EQ(m.title(), QStringLiteral("Dive Table (3 Meter)"));
    EXPECT_EQ(m.group(), 1);
    const QStringList listed = codes(m);
    EXPECT_TRUE(listed.contains(QStringLiteral("104B 2.1")));
    EXPECT_TRUE(listed.contains(QStringLiteral("104C 2.0")));
    EXPECT_FALSE(listed.filter(QStringLiteral("104A")).size());
    EXPECT_TRUE(m.emptyText().isEmpty());

    // The search stays inside the group and ignores case and blanks.
    const QStringList flying{"112B", "112C", "113B", "113C", "114C", "115B", "115C"};
    for (const char* search : {"flying", "  FLYING "}) {
        DiveTablePickerModel platform(DDColumn::tenMeter);
        platform.setSearch(QString::fromLatin1(search));
        QStringList listed;
        for (const DiveInfo& d : platform.dives())
            listed << d.number;
        EXPECT_EQ(listed, flying) << search;
    }
}

TEST(DiveTablePickerModel, EmptyGroupsNameTheBoardAndTheSelectionSurvivesChanges)
{
    DiveTablePickerModel m(DDColumn::oneMeter);
    m.setGroup(6);
    EXPECT_TRUE(m.dives().empty());
    EXPECT_EQ(m.emptyText(), QStringLiteral("No dives in this group from the 1 Meter board."));

    m.setGroup(4);
    m.setSearch(QStringLiteral("40"));
    EXPECT_FALSE(m.dives().empty());
    for (const DiveInfo& d : m.dives())
        EXPECT_TRUE(d.number.startsWith(QLatin1Char('4')) && d.number.contains(QStringLiteral("40")));

    EXPECT_FALSE(m.pickSelection()) << "Return without a selection picks nothing";
    // The search "40" is still set after the move to group 1. No number there contains it, so the
    // list is empty.
    m.setSelection(QStringLiteral("401B"));
    m.setGroup(1);
    EXPECT_EQ(m.emptyText(), QStringLiteral("No dives in this group from the 1 Meter board."));
    EXPECT_EQ(m.pickSelection(), QStringLiteral("401B")) << "an unlisted selection is kept";
}

} // namespace
