#include "views/reports/report_web_engine.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QWebEngineProfile>

namespace shared_graphics_context_test {
namespace {

// The shared context as the application left it, before any test made a
// page. Qt makes a context on the screen it is made for, so one made with
// the application has the application's screen; the one put in place
// before it has none until it is made.
struct AtStart {
    QOpenGLContext* context = nullptr;
    bool made = false;
};
AtStart atStart;

class NoteTheSharedContext : public ::testing::Environment {
public:
    void SetUp() override
    {
        atStart.context = QOpenGLContext::globalShareContext();
        atStart.made = atStart.context && atStart.context->screen();
    }
};

[[maybe_unused]] ::testing::Environment* const noteTheSharedContext =
    ::testing::AddGlobalTestEnvironment(new NoteTheSharedContext);

} // namespace
} // namespace shared_graphics_context_test

namespace qvl {
namespace {

// Making the context loads and starts the OpenGL driver, which held the
// window's first frame back in every start: the application does not make
// it, the web engine's first page does, and every page shares that one.
TEST(SharedGraphicsContext, IsMadeByTheWebEnginesFirstPageNotWithTheApplication)
{
    using shared_graphics_context_test::atStart;
    ASSERT_NE(atStart.context, nullptr) << "the web engine finds a shared context in place";
    EXPECT_FALSE(atStart.made) << "the application made the shared context";

    ASSERT_NE(reportWebProfile(), nullptr);
    EXPECT_EQ(QOpenGLContext::globalShareContext(), atStart.context);
    EXPECT_EQ(atStart.context->screen(), QGuiApplication::primaryScreen()) << "made for the web engine's pages";
    // Asked again (another page, the guide's), nothing changes.
    makeSharedGraphicsContext();
    EXPECT_EQ(QOpenGLContext::globalShareContext(), atStart.context);
}

} // namespace
} // namespace qvl
