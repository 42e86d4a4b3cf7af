#include "lab/stop_signal.h"

#include <csignal>

namespace {

// A handler is called with the signal's number alone, so the flag it sets
// lives here: the one state of the lab outside a sweep, and lock-free, as
// whatever a signal handler touches must be.
std::atomic<bool> stopSignalled{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void onStopSignal(int)
{
    stopSignalled.store(true, std::memory_order_relaxed);
}

} // namespace

const std::atomic<bool>& installStopHandlers()
{
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // a sweep left running in a closed terminal stops as cleanly as on Ctrl-C
    sigaction(SIGHUP, &action, nullptr);
    return stopSignalled;
}
