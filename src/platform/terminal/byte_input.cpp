/*
 * Moves bytes from a file descriptor through one fixed buffer and cuts lines out of it. takeLine
 * uses up bytes at start and calls fillByteInput only when none wait; fillByteInput adds bytes at
 * end. Either can set ended, which stops further reads but leaves bytes already buffered to be
 * taken.
 */
#include "platform/terminal/byte_input.h"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <unistd.h>

bool fillByteInput(ByteInput& input, int timeoutMs)
{
    if (input.ended)
        return false;
    if (input.start == input.end) {
        input.start = 0;
        input.end = 0;
    } else if (input.end == ByteInput::CAPACITY && input.start > 0) {
        std::memmove(input.bytes, input.bytes + input.start, input.end - input.start);
        input.end -= input.start;
        input.start = 0;
    }
    // With no room left, read would be asked for zero bytes and its 0 taken for the end of the
    // input.
    if (input.end == ByteInput::CAPACITY)
        return false;
    pollfd ready{input.fd, POLLIN, 0};
    int polled;
    do
        polled = ::poll(&ready, 1, timeoutMs);
    while (polled < 0 && errno == EINTR);
    if (polled <= 0)
        return false;
    ssize_t got;
    do
        got = ::read(input.fd, input.bytes + input.end, ByteInput::CAPACITY - input.end);
    while (got < 0 && errno == EINTR);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return false;
    if (got <= 0) {
        // a read error is as final as the end of the input
        input.ended = true;
        return false;
    }
    input.end += static_cast<std::size_t>(got);
    return true;
}

bool takeLine(ByteInput& input, std::string& line)
{
    line.clear();
    bool any = false;
    for (;;) {
        if (input.start == input.end && !fillByteInput(input, -1)) {
            if (!input.ended)
                continue;
            return any;
        }
        // Counts only as a line's first byte; -1 matches no byte, as they run from 0 to 255.
        if (!any && input.bytes[input.start] == input.endOfFileByte) {
            ++input.start;
            input.ended = true;
            return false;
        }
        any = true;
        const unsigned char* from = input.bytes + input.start;
        std::size_t waiting = input.end - input.start;
        const void* lineEnd = std::memchr(from, '\n', waiting);
        if (lineEnd == nullptr) {
            line.append(reinterpret_cast<const char*>(from), waiting);
            input.start = input.end;
            continue;
        }
        std::size_t length = static_cast<std::size_t>(static_cast<const unsigned char*>(lineEnd) - from);
        line.append(reinterpret_cast<const char*>(from), length);
        input.start += length + 1;
        // Tested on the joined line, so a CR from an earlier read goes too: "ab\r" then "\n" gives
        // "ab".
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return true;
    }
}
