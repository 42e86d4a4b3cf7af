#pragma once

struct Console;
struct World;

// The commands g, c, t, b and h for one key read during a run. The help and
// hide pages hold the run until their own key comes from the console; true
// when one of them did.
bool handleKey(World& world, Console& console, int key);

// The abort keys, matched exactly: capital A and ESC.
bool isAbortKey(int key);

// One key from the console, waiting for it with what the program drew on
// screen: the visible page is presented first, unless a key is already there
// (keys typed ahead flash no page past the user).
int awaitKey(Console& console, bool echo);
