#include "InterruptWatch.h"

#include <csignal>
#include <cstdio>
#include <utility>

namespace {

sigset_t watchedSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

// Ends the process by `signal`'s usual effect, from any thread.
void endNow(int signal)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
}

} // namespace

InterruptWatch::InterruptWatch()
{
    const sigset_t set = watchedSignals();
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0)
        return;
    m_watching = pthread_create(&m_thread, nullptr, &InterruptWatch::watch, this) == 0;
    if (!m_watching)
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

InterruptWatch::~InterruptWatch()
{
    if (!m_watching)
        return;
    // The watching thread takes this SIGTERM as the sign to end; one from outside that arrives in the
    // meantime stays pending and takes effect once the signals are unblocked below.
    m_ending.store(true);
    pthread_kill(m_thread, SIGTERM);
    pthread_join(m_thread, nullptr);
    const sigset_t set = watchedSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void* InterruptWatch::watch(void* argument)
{
    auto* self = static_cast<InterruptWatch*>(argument);
    const sigset_t set = watchedSignals();
    for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0)
            continue;
        if (self->m_ending.load())
            return nullptr;
        // A second request does not wait for the jobs: the process ends at once. A file being written
        // has no name yet, so none is left half written.
        if (self->m_signal.load() != 0)
            endNow(signal);
        self->m_signal.store(signal);
        self->m_stop.store(true);
        std::lock_guard lock(self->m_wakeMutex);
        if (self->m_wake)
            self->m_wake();
    }
}

void InterruptWatch::setWake(std::function<void()> wake)
{
    std::lock_guard lock(m_wakeMutex);
    m_wake = std::move(wake);
    if (m_wake && m_stop.load())
        m_wake();
}

void InterruptWatch::endAsInterrupted()
{
    if (const int signal = m_signal.load())
        endNow(signal);
}
