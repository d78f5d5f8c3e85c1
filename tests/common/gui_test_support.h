#pragma once

// Helpers for the widget tests: running the event loop, pictures of widgets
// for people to look at, and the checks a person would make of a picture.

#include "common/delivered_events.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTextDocument>
#include <QWidget>

#include <gtest/gtest.h>

#include <utility>

namespace qvl::test {

// Waiting in a test: what to use for what.
//
// A test waits for the very thing it checks, never for a while.
// - What another thread, another process, a peer or a timer makes (a
//   database opened or saved by the store, a sync engine's turn, a file a
//   child process writes, a page that loads, a timer due later than the
//   test's own code) is waited for with
//   `waitUntil(condition, timeoutMs, "what it waits for")`: the event loop
//   runs until the condition holds, and a wait that runs out fails the test
//   naming what it waited for. The bound is generous (10 s and more): it is
//   only reached when the thing never comes, so a loaded or small machine
//   does not fail a good run.
// - `waitForLayouts()` is for what the main thread's event loop alone
//   finishes: queued layouts and geometry, paints, queued calls and
//   zero-delay timers that the test's own calls posted. It runs the loop
//   until that work is done, however slowly the machine gets to it.
//   `settle(ms)` does the same and gives timers due within `ms` (a short
//   debounce, a caret's first blink) their time too; older tests call it
//   where no timer is involved, which is harmless. Neither waits for other
//   threads or processes: a test that checks their outcome after either is
//   wrong even where it passes.
// - After a `waitUntil` whose outcome rebuilds widgets, a
//   `waitForLayouts()` lets their layouts finish before geometry is
//   checked.

// Runs the event loop until `done` holds or `timeoutMs` have passed;
// returns `done()`. Between turns of the loop it leaves the core to the
// threads being waited for.
template <typename F>
bool waitUntil(F done, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() >= timeoutMs)
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!done())
            QThread::msleep(1);
    }
    return true;
}

// As above; a wait that runs out fails the test with "`what` did not happen
// within …".
template <typename F>
bool waitUntil(F done, int timeoutMs, const char* what)
{
    if (waitUntil(std::move(done), timeoutMs))
        return true;
    ADD_FAILURE() << what << " did not happen within " << timeoutMs << " ms";
    return false;
}

// Runs the event loop until the main thread's queued work is done: whole
// turns of the loop deliver no event (layouts, paints, queued calls), and at
// least `ms` have passed, so that timers due within `ms` have fired too.
// Turns that are slow on a loaded machine are waited for, not cut short;
// a loop that never goes quiet within 30 s fails the test.
inline void settle(int ms = 400)
{
    constexpr int kBoundMs = 30000;
    DeliveredEvents delivered;
    QElapsedTimer timer;
    timer.start();
    int quietTurns = 0;
    for (;;) {
        quietTurns = delivered.quietTurn() ? quietTurns + 1 : 0;
        if (quietTurns >= 2 && timer.elapsed() >= ms)
            return;
        if (timer.elapsed() >= kBoundMs) {
            ADD_FAILURE() << "the event loop was still delivering events after " << kBoundMs << " ms";
            return;
        }
        if (quietTurns > 0 && timer.elapsed() < ms)
            QThread::msleep(1);
    }
}

// Runs the event loop until the layouts, paints and queued calls already
// posted, and those they post in turn, are done; no time is given to
// timers. What a geometry check waits for.
inline void waitForLayouts()
{
    settle(0);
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

// What a person would find wrong in a window or panel on screen, one line
// each (empty when nothing):
// - a shown widget that reaches outside its window, or outside the widget
//   it sits in (its edge cut off); contents scrolled inside a scroll area
//   are left out;
// - a label whose text does not fit its box (cut off at the side or the
//   bottom), or that ends with "…" without the full text in its tooltip;
// - a push button, check box or radio button narrower than its text needs;
// - with `scheme` given: a palette colour of a window that is not the
//   scheme's, or a shown surface (a widget that fills its own background,
//   a scroll area's viewport) in a colour far from the scheme's lightness
//   (a white pane in dark mode, a dark one in light mode).
// The program's focus ring sits just outside the control it surrounds and
// is left out.
inline QStringList pictureProblems(QWidget& window, const QPalette* scheme = nullptr)
{
    QStringList problems;
    const auto name = [](const QWidget* w) {
        QString text = QString::fromLatin1(w->metaObject()->className());
        if (!w->objectName().isEmpty())
            text += QLatin1Char('#') + w->objectName();
        return text;
    };
    const auto inScrolledContent = [&window](const QWidget* w) {
        for (const QWidget* p = w->parentWidget(); p && p != &window; p = p->parentWidget()) {
            if (auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget()); area && area->viewport() == p)
                return true;
        }
        return false;
    };
    const QRect windowRect = window.rect();
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window) || w->isWindow() || w->objectName() == QLatin1String("focusRing"))
            continue;
        const bool scrolled = inScrolledContent(w);
        const QRect inWindow(w->mapTo(&window, QPoint(0, 0)), w->size());
        if (!scrolled && !windowRect.contains(inWindow))
            problems << name(w) + QStringLiteral(" reaches outside the window");
        if (QWidget* parent = w->parentWidget(); !scrolled && parent && !parent->rect().contains(w->geometry())
            && !qobject_cast<QAbstractScrollArea*>(parent))
            problems << name(w) + QStringLiteral(" is cut off by ") + name(parent);

        if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
            const QRect box = label->contentsRect();
            const bool rich = label->textFormat() == Qt::RichText
                || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            if (label->wordWrap() || rich) {
                if (label->heightForWidth(label->width()) > label->height() + 1)
                    problems << name(w) + QStringLiteral(" is cut off at the bottom: ") + label->text().left(40);
            } else {
                const QFontMetrics metrics(label->font());
                const QStringList lines = label->text().split(QLatin1Char('\n'));
                for (const QString& line : lines) {
                    if (metrics.horizontalAdvance(line) > box.width() + 1)
                        problems << name(w) + QStringLiteral(" is cut off at the side: ") + line.left(40);
                }
                if (int(lines.size()) * metrics.lineSpacing() > box.height() + metrics.leading() + 2)
                    problems << name(w) + QStringLiteral(" is cut off at the bottom: ") + label->text().left(40);
            }
            // The tooltip shown over a label is its own, else the nearest
            // one of the widgets it sits in.
            QString tip;
            for (const QWidget* t = label; t && t != window.parentWidget() && tip.isEmpty(); t = t->parentWidget())
                tip = t->toolTip();
            if (label->text().endsWith(QChar(0x2026)) && tip.isEmpty())
                problems << name(w) + QStringLiteral(" is shortened with no full text: ") + label->text().left(40);
        }
        const bool textButton
            = qobject_cast<QPushButton*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
        if (auto* button = qobject_cast<QAbstractButton*>(w);
            textButton && !button->text().isEmpty() && button->width() < button->sizeHint().width())
            problems << name(w) + QStringLiteral(" is too narrow for its text: ") + button->text().left(40);
    }

    // The scheme's colours are the window's own; a part of a window shown
    // alone may have its own background.
    if (scheme && window.isWindow()) {
        const QPalette& shown = window.palette();
        for (const QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
                                               QPalette::Button, QPalette::ButtonText, QPalette::Highlight}) {
            if (shown.color(QPalette::Active, role) != scheme->color(QPalette::Active, role))
                problems << QStringLiteral("palette colour %1 is %2, not the scheme's %3")
                                .arg(int(role))
                                .arg(shown.color(QPalette::Active, role).name(),
                                     scheme->color(QPalette::Active, role).name());
        }
    }
    if (scheme) {
        const bool dark = scheme->color(QPalette::Window).lightness() < 128;
        for (QWidget* w : window.findChildren<QWidget*>()) {
            if (!w->isVisibleTo(&window))
                continue;
            auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget());
            const bool surface = w->autoFillBackground() || (area && area->viewport() == w);
            if (!surface || w->width() < 24 || w->height() < 24)
                continue;
            const QColor fill = w->palette().color(w->backgroundRole());
            const int lightness = fill.lightness();
            // A see-through fill draws nothing.
            if (fill.alpha() == 0)
                continue;
            if (dark ? lightness > 150 : lightness < 105)
                problems << name(w) + QStringLiteral(" is drawn in ") + w->palette().color(w->backgroundRole()).name()
                        + (dark ? QStringLiteral(" in the dark scheme") : QStringLiteral(" in the light scheme"));
        }
    }
    problems.removeDuplicates();
    return problems;
}

// The picture of `widget` (saved as `saveScreenshot` does), with an expected
// failure for each of `pictureProblems`.
inline void checkScreenshot(QWidget& widget, const QString& name, const QPalette* scheme = nullptr)
{
    saveScreenshot(widget, name);
    const QStringList problems = pictureProblems(widget, scheme);
    EXPECT_TRUE(problems.isEmpty()) << name.toStdString() << ":\n  "
                                    << problems.join(QStringLiteral("\n  ")).toStdString();
}

} // namespace qvl::test
