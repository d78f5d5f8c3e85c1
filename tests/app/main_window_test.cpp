#include "app/main_window.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

TEST(MainWindow, StartsTitledAndClosesCleanly)
{
    auto* window = new MainWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quorvel"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->close());
}

} // namespace
} // namespace qvl
