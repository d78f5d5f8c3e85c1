// A probe loaded into the program at its start (LD_PRELOAD) by
// qvl_start_bench: it watches the main window from inside the process,
// without the program's help, so that the same probe times any build.
//
// It notes, on CLOCK_MONOTONIC (comparable with the launcher's clock), when
// the application object is made, when the main window first paints, when
// its title first names the database (QVL_START_PROBE_TITLE), and the first
// frame painted after that: the usable window. The title changes once the
// database is in place, after the open's work, which holds the user's input
// while it runs, so from that frame on input is answered. To show how soon,
// it then ticks every 2 ms for QVL_START_PROBE_TAIL_MS (1000 unless given)
// and notes the longest gap between ticks, the longest a key pressed in
// that time could have waited. It writes "name=nanoseconds" lines to
// QVL_START_PROBE_OUT and ends the process at once: nothing is saved, the
// folders are the launcher's scratch.

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <ctime>
#include <unistd.h>

namespace start_probe {
namespace {

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

class Probe : public QObject {
public:
    Probe(QString title, QString out, int tailMs)
        : m_title(std::move(title)), m_out(std::move(out)), m_tailMs(tailMs), m_appMade(monotonicNs())
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        m_ticker.setInterval(2);
        connect(&m_ticker, &QTimer::timeout, this, [this] { tick(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint || event->type() == QEvent::WindowTitleChange) {
            auto* widget = qobject_cast<QWidget*>(watched);
            QWidget* window = widget ? widget->window() : nullptr;
            if (window && qobject_cast<QMainWindow*>(window))
                seen(event->type(), *window);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void seen(QEvent::Type type, const QWidget& window)
    {
        const qint64 now = monotonicNs();
        if (type == QEvent::Paint && m_firstPaint == 0)
            m_firstPaint = now;
        if (m_titled == 0 && window.windowTitle().contains(m_title))
            m_titled = now;
        if (type == QEvent::Paint && m_titled != 0 && m_usable == 0) {
            m_usable = now;
            m_lastTick = now;
            m_ticker.start();
        }
    }

    void tick()
    {
        const qint64 now = monotonicNs();
        m_longestGap = std::max(m_longestGap, now - m_lastTick);
        m_lastTick = now;
        if (now - m_usable < qint64(m_tailMs) * 1'000'000)
            return;
        QFile out(m_out);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            out.write(QStringLiteral("app_made=%1\nfirst_paint=%2\ntitled=%3\nusable=%4\nafter_gap=%5\n")
                          .arg(m_appMade)
                          .arg(m_firstPaint)
                          .arg(m_titled)
                          .arg(m_usable)
                          .arg(m_longestGap)
                          .toUtf8());
            out.close();
        }
        _exit(0);
    }

    QString m_title;
    QString m_out;
    int m_tailMs = 1000;
    qint64 m_appMade = 0;
    qint64 m_firstPaint = 0;
    qint64 m_titled = 0;
    qint64 m_usable = 0;
    qint64 m_lastTick = 0;
    qint64 m_longestGap = 0;
    QTimer m_ticker;
};

void install()
{
    const QString title = qEnvironmentVariable("QVL_START_PROBE_TITLE");
    const QString out = qEnvironmentVariable("QVL_START_PROBE_OUT");
    if (title.isEmpty() || out.isEmpty())
        return;
    bool ok = false;
    int tailMs = qEnvironmentVariableIntValue("QVL_START_PROBE_TAIL_MS", &ok);
    if (!ok || tailMs < 0)
        tailMs = 1000;
    QCoreApplication::instance()->installEventFilter(new Probe(title, out, tailMs));
}

} // namespace

// Run by the application object's constructor.
Q_COREAPP_STARTUP_FUNCTION(install)

} // namespace start_probe
