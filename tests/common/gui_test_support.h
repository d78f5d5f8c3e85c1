#pragma once

// Helpers for the widget tests: running the event loop, and pictures of
// widgets for people to look at (the tests never compare them).

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QWidget>

#include <gtest/gtest.h>

namespace qvl::test {

// Runs the event loop until `done` holds or the time is up; returns `done()`.
template <typename F>
bool waitUntil(F done, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Runs the event loop for a while, so that queued layouts and paints happen.
inline void settle(int ms = 400)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Grabs the widget; when QVL_SHOTS_DIR names a folder, saves the picture
// there as `name`.png (`name` may hold a subfolder).
inline void saveScreenshot(QWidget& widget, const QString& name)
{
    const QPixmap picture = widget.grab();
    EXPECT_FALSE(picture.isNull()) << name.toStdString();
    const QString folder = qEnvironmentVariable("QVL_SHOTS_DIR");
    if (folder.isEmpty())
        return;
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(picture.save(path)) << path.toStdString();
}

} // namespace qvl::test
