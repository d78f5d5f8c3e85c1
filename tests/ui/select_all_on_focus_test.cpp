#include "widget_test_support.h"

#include "ui/flow_field_tracker.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace qvl {
namespace {

// A tracked field selects its whole text each time it gains the focus, once
// the focus event is over; losing the focus selects nothing anywhere. (Focus
// by Tab selects in every line edit, so the field is focused otherwise.)
TEST(SelectAllOnFocus, EveryFocusSelectsAgainAndFocusLossChangesNothing)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* tracked = new QLineEdit(QStringLiteral("1:02.34"), &window);
    auto* plain = new QLineEdit(QStringLiteral("untracked"), &window);
    layout->addWidget(tracked);
    layout->addWidget(plain);
    new FlowFieldTracker(tracked);
    ASSERT_TRUE(test::showAndActivate(&window));

    tracked->setFocus(Qt::OtherFocusReason);
    test::processFor(30);
    EXPECT_EQ(tracked->selectedText(), QStringLiteral("1:02.34"));

    // The user clicks into the text: the selection goes.
    tracked->setCursorPosition(2);
    EXPECT_FALSE(tracked->hasSelectedText());

    plain->setFocus(Qt::MouseFocusReason);
    plain->setCursorPosition(3);
    test::processFor(30);
    EXPECT_FALSE(plain->hasSelectedText()) << "the focus leaving the tracked field selected the next one";
    EXPECT_FALSE(tracked->hasSelectedText());

    tracked->setFocus(Qt::OtherFocusReason);
    test::processFor(30);
    EXPECT_EQ(tracked->selectedText(), QStringLiteral("1:02.34"));
}

TEST(SelectAllOnFocus, TheLaterSelectionReachesOnlyTheFieldThatHoldsTheFocus)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit(QStringLiteral("first"), &window);
    auto* second = new QLineEdit(QStringLiteral("second"), &window);
    layout->addWidget(first);
    layout->addWidget(second);
    ASSERT_TRUE(test::showAndActivate(&window));

    first->setFocus(Qt::OtherFocusReason);
    selectAllInFocusedFieldLater();
    // Nothing happens before the current event is over.
    EXPECT_FALSE(first->hasSelectedText());
    second->setFocus(Qt::OtherFocusReason);
    test::processFor(30);
    EXPECT_FALSE(first->hasSelectedText());
    EXPECT_EQ(second->selectedText(), QStringLiteral("second"));
}

} // namespace
} // namespace qvl
