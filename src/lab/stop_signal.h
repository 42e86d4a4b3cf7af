#pragma once

#include <atomic>

// Ctrl-C, SIGTERM and SIGHUP ask the program's sweep to stop: runs in
// progress drop their files at the next turn, finished runs keep theirs and
// the summary lists them. Returns the flag the handlers set, which a sweep
// reads through its control's stopFromOutside.
const std::atomic<bool>& installStopHandlers();
