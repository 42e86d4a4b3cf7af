#include "lab/stop_signal.h"

#include <atomic>
#include <csignal>

// Lock-free atomics are the only shared state a signal handler may touch.
static std::atomic<bool> stopFlag{false};
static std::atomic<bool> signalFlag{false};

static void onStopSignal(int)
{
    signalFlag.store(true, std::memory_order_relaxed);
    stopFlag.store(true, std::memory_order_relaxed);
}

void installStopHandlers()
{
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // a sweep left running in a closed terminal stops as cleanly as on Ctrl-C
    sigaction(SIGHUP, &action, nullptr);
}

bool stopRequested()
{
    return stopFlag.load(std::memory_order_relaxed);
}

bool stoppedBySignal()
{
    return signalFlag.load(std::memory_order_relaxed);
}

void requestStop()
{
    stopFlag.store(true, std::memory_order_relaxed);
}

void clearStop()
{
    stopFlag.store(false, std::memory_order_relaxed);
    signalFlag.store(false, std::memory_order_relaxed);
}
