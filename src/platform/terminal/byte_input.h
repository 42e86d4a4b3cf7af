#pragma once

#include <cstddef>
#include <string>

// The bytes read from the input and not yet used. Line reads and key reads
// both take from here, so a read never takes more from the input than the
// caller uses: what lies beyond stays for the next read of either kind.
struct ByteInput {
    static constexpr std::size_t CAPACITY = 4096;
    int fd = -1;
    unsigned char bytes[CAPACITY];
    std::size_t start = 0;
    std::size_t end = 0;
    bool ended = false; // the input has ended; nothing more will come
    // The terminal's end-of-file key, or -1. Typed while keys were read one by
    // one, it reaches a line read as a byte instead of as the end.
    int endOfFileByte = -1;
};

inline std::size_t bytesWaiting(const ByteInput& input)
{
    return input.end - input.start;
}

// Reads what the input has into the free room. timeoutMs: -1 waits until
// something comes, 0 does not wait. True when bytes were added.
bool fillByteInput(ByteInput& input, int timeoutMs);

// The next line without its line end (LF, with a CR before it dropped),
// waiting for it. An unfinished last line counts as a line. False once the
// input has ended.
bool takeLine(ByteInput& input, std::string& line);
