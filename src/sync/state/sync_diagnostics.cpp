/*
 * Sends each message as one prefixed line to the installed sink, or else to standard output, under
 * one mutex that also guards changing the sink.
 */
#include "sync/state/sync_diagnostics.h"

#include <cstdio>
#include <mutex>

namespace qvl {

namespace {

std::mutex& sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<void(const QString&)>& currentSink()
{
    static std::function<void(const QString&)> sink;
    return sink;
}

} // namespace

void cloudSyncDiagnostic(const QString& message)
{
    QString line = QStringLiteral("CloudSync: ") + message;
    // One line, whatever an error description holds.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    std::lock_guard lock(sinkMutex());
    if (currentSink()) {
        // Runs with the mutex held, so a sink must not log, nor create or destroy a capture.
        currentSink()(line);
        return;
    }
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

CloudSyncDiagnosticCapture::CloudSyncDiagnosticCapture(std::function<void(const QString&)> sink)
{
    std::lock_guard lock(sinkMutex());
    m_previous = std::exchange(currentSink(), std::move(sink));
}

// Captures nest: destroy them in reverse order, as each puts back the sink it found.
CloudSyncDiagnosticCapture::~CloudSyncDiagnosticCapture()
{
    std::lock_guard lock(sinkMutex());
    currentSink() = std::move(m_previous);
}

} // namespace qvl
