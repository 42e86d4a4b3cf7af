#pragma once

#include <cstdint>

// Turns completed in the current run.
extern thread_local std::int32_t generation;

// 1: the generation is shown after every turn (the t key).
extern thread_local std::int16_t generationDisplay;

// 1: the dialogue takes every prompt default without reading an answer.
extern thread_local std::int16_t skipPrompts;
