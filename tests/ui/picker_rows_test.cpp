/*
 * Checks the rows that pickers offer, each a text with a tag for the value behind it, and how a
 * combo box is filled from them and set to a value. A value is shown by looking up its tag, which
 * must neither signal a change nor pick a wrong row when the tag is missing.
 */
#include "ui/picker_rows.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QStringList>

namespace qvl {
namespace picker_rows_test {
namespace {

template <typename T>
QStringList texts(const QList<PickerRow<T>>& rows)
{
    QStringList out;
    for (const auto& row : rows)
        out << row.text;
    return out;
}

TEST(PickerRows, TextsAndTags)
{
    EXPECT_EQ(texts(swimStrokePickerRows()),
              QStringList({"Freestyle", "Backstroke", "Breaststroke", "Butterfly", "Individual Medley"}));
    // Diving has a name of its own but is not among the swim strokes, which the test below uses as
    // its unoffered value.
    EXPECT_EQ(strokeNamePickerRow(Stroke::diving).text, "Diving");
    QStringList shortNames;
    for (const Stroke s : {Stroke::free, Stroke::back, Stroke::breast, Stroke::fly, Stroke::im, Stroke::diving})
        shortNames << strokePickerRow(s).text;
    EXPECT_EQ(shortNames, QStringList({"Free", "Back", "Breast", "Fly", "IM", "Dive"}));
    EXPECT_EQ(strokePickerRow(Stroke::diving).tag, Stroke::diving);
    EXPECT_EQ(texts(coursePickerRows()), QStringList({"SCY", "SCM", "LCM"}));
    EXPECT_EQ(coursePickerRows()[2].tag, Course::lcm);
    const auto distances = intListPickerRows({25, 1650, 100});
    // The numbers keep the order they were given in; they are not sorted.
    EXPECT_EQ(texts(distances), QStringList({"25", "1650", "100"}));
    EXPECT_EQ(distances[1].tag, 1650);
    EXPECT_EQ(stringPickerRow("2025-26"), (PickerRow<QString>{"2025-26", "2025-26"}));
    EXPECT_EQ(copyButtonLabel().text, "Copy");
    EXPECT_EQ(copyButtonLabel().systemImage, "doc.on.doc");
}

// A picker shows a value it does not offer as no selection, and showing a
// value is never reported as the user's choice.
TEST(PickerRows, ShowingATagIsSilentAndUnofferedShowsNone)
{
    QComboBox picker;
    fillPicker(&picker, swimStrokePickerRows());
    int activated = 0;
    int changed = 0;
    QObject::connect(&picker, &QComboBox::activated, [&activated] { ++activated; });
    // Qt sends this signal for changes made by code too, unlike activated. A count of 0 therefore
    // shows that the signal is held back while a value is shown. Connected after filling, it does
    // not count the filling itself.
    QObject::connect(&picker, &QComboBox::currentIndexChanged, [&changed] { ++changed; });
    showPickerTag(&picker, pickerTag(Stroke::fly));
    EXPECT_EQ(picker.currentText(), "Butterfly");
    showPickerTag(&picker, pickerTag(Stroke::diving));
    EXPECT_EQ(picker.currentIndex(), -1);
    EXPECT_EQ(activated, 0);
    EXPECT_EQ(changed, 0);

    QComboBox distances;
    fillPicker(&distances, intListPickerRows({25, 50, 100}));
    // The tag is built from a qint64, and must match the one stored for the list's 50.
    showPickerTag(&distances, pickerTag(qint64(50)));
    EXPECT_EQ(distances.currentText(), "50");
}

} // namespace
} // namespace picker_rows_test
} // namespace qvl
