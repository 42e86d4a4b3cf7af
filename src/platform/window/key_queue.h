#pragma once

// Keys typed and not read yet, as the PC's keyboard buffer held them; full,
// it drops new keys, as the PC beeped and dropped them.
struct KeyQueue {
    static constexpr int CAPACITY = 256;
    int codes[CAPACITY];
    int first = 0;
    int count = 0;
};

inline bool keyQueueEmpty(const KeyQueue& queue)
{
    return queue.count == 0;
}

// Both codes of a two-code key go in or neither does, so a full queue never
// leaves a lone 0 behind.
inline void pushKeyCodes(KeyQueue& queue, const int codes[], int count)
{
    if (count > KeyQueue::CAPACITY - queue.count)
        return;
    for (int i = 0; i < count; ++i)
        queue.codes[(queue.first + queue.count++) % KeyQueue::CAPACITY] = codes[i];
}

// Only on a queue that is not empty.
inline int popKeyCode(KeyQueue& queue)
{
    int code = queue.codes[queue.first];
    queue.first = (queue.first + 1) % KeyQueue::CAPACITY;
    --queue.count;
    return code;
}
