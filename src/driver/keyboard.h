#pragma once

#include <cstdint>

// Letters match loosely, by their low five bits.
int keyMatches(std::int16_t key, std::int16_t letter);

// The commands g, c, t, b and h for one key read during a run.
void handleKey(int key);

// The abort keys, matched exactly: capital A and ESC.
bool isAbortKey(int key);
