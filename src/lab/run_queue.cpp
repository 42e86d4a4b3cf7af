#include "lab/run_queue.h"

void addRun(RunQueue& queue, std::size_t file, std::size_t index)
{
    if (queue.files.size() <= file)
        queue.files.resize(file + 1);
    queue.files[file].runs.push_back(index);
}

// Whether file a should give its next run before file b: unmeasured files
// first, the fewest started among them so that they are measured in turn,
// then the dearest mean run; ties keep file order.
static bool goesBefore(const FileRuns& a, const FileRuns& b)
{
    if ((a.finished == 0) != (b.finished == 0))
        return a.finished == 0;
    if (a.finished == 0)
        return a.started < b.started;
    return a.seconds * b.finished > b.seconds * a.finished;
}

bool takeRun(RunQueue& queue, std::size_t& index, std::size_t& file)
{
    FileRuns* best = nullptr;
    for (std::size_t candidate = 0; candidate < queue.files.size(); ++candidate) {
        FileRuns& runs = queue.files[candidate];
        if (runs.started == runs.runs.size())
            continue;
        if (best == nullptr || goesBefore(runs, *best)) {
            best = &runs;
            file = candidate;
        }
    }
    if (best == nullptr)
        return false;
    index = best->runs[best->started++];
    return true;
}

void noteRunTime(RunQueue& queue, std::size_t file, double seconds)
{
    FileRuns& runs = queue.files[file];
    ++runs.finished;
    runs.seconds += seconds;
}
