/*
 * Gives each thread its own turn count and flags, initially zero.
 */
#include "driver/run_state.h"

thread_local std::int32_t generation = 0;
thread_local std::int16_t generationDisplay = 0;
thread_local std::int16_t skipPrompts = 0;
