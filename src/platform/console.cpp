/*
 * Formats text for a console and gives line and word reads a common buffer, filled through
 * fetchLine. A word read leaves the rest of its line pending, and the next read of either kind
 * looks there before fetching more. The default wait is a plain sleep, and the program ends by a
 * thrown ProgramEnd, so the stack unwinds to its catcher.
 */
#include "platform/console.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <thread>

void print(Console& console, const char* format, ...)
{
    char small[256];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so the second pass for long text needs its own copy.
    va_copy(again, args);
    int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return;
    }
    // The length leaves out the terminating zero: 255 characters fit in small, 256 need the second
    // pass.
    if (static_cast<std::size_t>(length) < sizeof small) {
        console.write(std::string_view(small, static_cast<std::size_t>(length)));
    } else {
        std::string large(static_cast<std::size_t>(length) + 1, '\0');
        std::vsnprintf(large.data(), large.size(), format, again);
        large.resize(static_cast<std::size_t>(length));
        console.write(large);
    }
    va_end(again);
}

long long Console::clockNanoseconds()
{
    auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(sinceStart).count();
}

bool Console::idle(int milliseconds, bool untilKey)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return untilKey && keyReady();
}

void endProgram(int status)
{
    throw ProgramEnd{status};
}

static bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool LineConsole::readLine(std::string& line)
{
    if (hasPending_) {
        line = pending_;
        hasPending_ = false;
        pending_.clear();
        return true;
    }
    return fetchLine(line);
}

bool LineConsole::readWord(std::string& word)
{
    for (;;) {
        if (!hasPending_) {
            if (!fetchLine(pending_))
                return false;
            hasPending_ = true;
        }
        std::size_t start = 0;
        while (start < pending_.size() && isBlank(pending_[start]))
            ++start;
        if (start == pending_.size()) {
            hasPending_ = false;
            pending_.clear();
            continue;
        }
        std::size_t end = start;
        while (end < pending_.size() && !isBlank(pending_[end]))
            ++end;
        word = pending_.substr(start, end - start);
        // The rest stays pending even when empty: after the word of a line "12", readLine returns
        // an empty line without fetching, while readWord drops it and fetches.
        pending_.erase(0, end);
        return true;
    }
}

void LineConsole::flush()
{
    flushOutput();
    hasPending_ = false;
    pending_.clear();
}
