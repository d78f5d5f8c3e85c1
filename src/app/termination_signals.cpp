/*
 * Catches SIGTERM and SIGHUP with a handler that writes the signal number as one byte to a socket
 * pair; a notifier on the other end reads the bytes in the event loop and emits received for each.
 * The descriptors and the previous handlers are shared by the whole process, because a signal
 * handler is given no object to work on. A writeEnd of -1 marks them as free for the next
 * instance.
 */
#include "app/termination_signals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qvl {
namespace termination_signals {
namespace {

// The write end the handler uses; -1 while no instance watches.
std::atomic<int> writeEnd{-1};
int readEnd = -1;
struct sigaction previousTerm {};
struct sigaction previousHup {};

extern "C" void forwardSignal(int signalNumber)
{
    // The write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const int fd = writeEnd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signalNumber);
        // A full pipe means a quit is already on its way; the byte may go.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

bool install(int signalNumber, struct sigaction* previous)
{
    struct sigaction action {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets many interrupted system calls carry on instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    return ::sigaction(signalNumber, &action, previous) == 0;
}

} // namespace
} // namespace termination_signals

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    using namespace termination_signals;
    if (writeEnd.load() >= 0)
        return;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0)
        return;
    readEnd = fds[0];
    // Stored before the handlers are installed, so that a signal arriving right afterwards already
    // finds a descriptor.
    writeEnd.store(fds[1]);
    if (!install(SIGTERM, &previousTerm) || !install(SIGHUP, &previousHup)) {
        ::sigaction(SIGTERM, &previousTerm, nullptr);
        writeEnd.store(-1);
        ::close(fds[0]);
        ::close(fds[1]);
        readEnd = -1;
        return;
    }
    m_notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
}

TerminationSignals::~TerminationSignals()
{
    using namespace termination_signals;
    if (!m_notifier)
        return;
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    ::sigaction(SIGHUP, &previousHup, nullptr);
    // Cleared after the old handlers are back and before closing, so the handler cannot write to a
    // closed or reused descriptor.
    const int fd = writeEnd.exchange(-1);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(fd);
    ::close(readEnd);
    readEnd = -1;
}

void TerminationSignals::readPending()
{
    // Only a batch size: 20 waiting bytes take reads of 16 and 4. The next read finds the
    // non-blocking socket empty, returns -1 and ends the loop.
    unsigned char bytes[16];
    for (;;) {
        const ssize_t n = ::read(termination_signals::readEnd, bytes, sizeof bytes);
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i)
            Q_EMIT received(bytes[i]);
    }
}

} // namespace qvl
