#pragma once

// Ctrl-C and SIGTERM ask a sweep to stop: runs in progress drop their files at
// the next turn, finished runs keep theirs and the summary lists them.
void installStopHandlers();

// True once a stop was asked, by a signal or by requestStop.
bool stopRequested();

// True when the stop came from a signal rather than from a failed run.
bool stoppedBySignal();

void requestStop();

// Forgets an earlier stop, for tests that run several sweeps in one process.
void clearStop();
