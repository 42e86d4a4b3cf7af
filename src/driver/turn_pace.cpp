#include "driver/turn_pace.h"

#include "platform/printable_text.h"

namespace {

constexpr long long NS_PER_SECOND = 1'000'000'000;

// When the turn after `turns` turns is due, from the start of the count: the
// whole seconds apart from the rest, so that no product can overflow.
long long dueAfter(long long turns, long turnsPerSecond)
{
    return turns / turnsPerSecond * NS_PER_SECOND + turns % turnsPerSecond * NS_PER_SECOND / turnsPerSecond;
}

} // namespace

void restartTurnCount(TurnPace& pace, long long nowNs)
{
    pace.countStartNs = nowNs;
    pace.turnsCounted = 0;
}

void countTurn(TurnPace& pace)
{
    ++pace.turnsCounted;
}

long long waitBeforeNextTurn(TurnPace& pace, long long nowNs)
{
    if (pace.turnsPerSecond <= 0)
        return 0;
    long long due = pace.countStartNs + dueAfter(pace.turnsCounted, pace.turnsPerSecond);
    if (nowNs - due > MOST_LAG_NS) {
        restartTurnCount(pace, nowNs);
        return 0;
    }
    return due > nowNs ? due - nowNs : 0;
}

std::string readTurnsPerSecond(const char* text, long& turnsPerSecond)
{
    const std::string wanted = "--speed wants a whole number of turns a second from 1 to " +
                               std::to_string(MOST_TURNS_PER_SECOND);
    if (text == nullptr || *text == '\0')
        return wanted + " after it";
    // digits only: no sign, no spaces, no fraction, and no more of them than
    // the largest value has, so that reading them cannot overflow
    long value = 0;
    int digits = 0;
    for (const char* at = text; *at != '\0'; ++at, ++digits) {
        if (*at < '0' || *at > '9' || digits == 9) {
            digits = -1;
            break;
        }
        value = value * 10 + (*at - '0');
    }
    if (digits <= 0 || value < 1 || value > MOST_TURNS_PER_SECOND)
        return wanted + ", not " + printableText(text).text;
    turnsPerSecond = value;
    return "";
}
