
namespace qvl {
namespace {

TEST(ReportSetMenuButtonWidget, ItemsEditTheBoundSetAndShowTextsAsWritten)
{
    std::set<int> selection{99}; // a value no choice holds
    ReportSetMenuButton button(QStringLiteral("Teams"), QStringLiteral("All teams"), false);
    button.bind<int>({{1, QStringLiteral("A&B")}, {2, QStringLiteral("C")}}, [&] { return selection; },
                     [&](const std::set<int>& s) { selection = s; });
    EXPECT_EQ(button.text(), QStringLiteral("All teams"));

    QMenu* menu = button.rebuiltMenu();
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 4); // all entry, divider, two choices
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), QStringLiteral("A&&B"));
    EXPECT_FALSE(actions[2]->isChecked());
    actions[2]->trigger();
    EXPECT_EQ(selection, (std::set<int>{1, 99}));
    EXPECT_EQ(button.text(), QStringLiteral("A&&B"));

    menu = button.rebuiltMenu();
    EXPECT_TRUE(menu->actions()[2]->isChecked());
    menu->actions()[0]->trigger();
    EXPECT_TRUE(selection.empty());
    EXPECT_EQ(button.text(), QStringLiteral("All teams"));
}

} // namespace
} // namespace qvl
