#pragma once

// Sync's diagnostic lines: "CloudSync: " and a message, one line each, on the
// standard output. They are for whoever reads the program's output, not for
// the user. A line names a file and an error, never payload content, which
// holds athletes' names and results.

#include <QString>

#include <functional>

namespace qvl {

void cloudSyncDiagnostic(const QString& message);

// While alive, lines go to `sink` (whole, with their "CloudSync: " prefix)
// instead of the standard output; for tests. Lines may come from any thread.
class CloudSyncDiagnosticCapture {
public:
    explicit CloudSyncDiagnosticCapture(std::function<void(const QString&)> sink);
    ~CloudSyncDiagnosticCapture();
    CloudSyncDiagnosticCapture(const CloudSyncDiagnosticCapture&) = delete;
    CloudSyncDiagnosticCapture& operator=(const CloudSyncDiagnosticCapture&) = delete;

private:
    std::function<void(const QString&)> m_previous;
};

} // namespace qvl
