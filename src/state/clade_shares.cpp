#include "state/clade_shares.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "world/lineage.h"
#include "world/world.h"

// So many founder lines are drawn each on its own; a crowded start of
// thousands pools the rest.
constexpr std::size_t MAX_FOUNDER_BANDS = 32;

std::vector<std::size_t> pickedRows(std::size_t count, std::size_t most)
{
    std::vector<std::size_t> rows;
    if (count <= most) {
        for (std::size_t row = 0; row < count; ++row)
            rows.push_back(row);
        return rows;
    }
    for (std::size_t k = 0; k < most; ++k)
        rows.push_back(k * (count - 1) / (most - 1));
    return rows;
}

// The clades drawn in id order, which puts every parent before its children
// (and is the table's own, so that the sort seldom has work).
static std::vector<const CladeHistory*> drawnClades(const CladeShares& shares)
{
    std::vector<const CladeHistory*> drawn;
    for (const auto& [id, history] : shares.clades)
        if (history.founder || history.reachedTenth)
            drawn.push_back(&history);
    auto byId = [](const CladeHistory* a, const CladeHistory* b) { return a->id < b->id; };
    if (!std::is_sorted(drawn.begin(), drawn.end(), byId))
        std::sort(drawn.begin(), drawn.end(), byId);
    return drawn;
}

// Whether a sorted list of ids holds the id.
static bool holds(const std::vector<std::int64_t>& ids, std::int64_t id)
{
    return std::binary_search(ids.begin(), ids.end(), id);
}

static std::int32_t countAt(const CladeHistory* history, std::size_t row)
{
    return history == nullptr ? 0 : cladeCountAt(*history, row);
}

// The founder lines pooled into one band: with more than MAX_FOUNDER_BANDS,
// all but those with the largest peak shares.
static std::vector<std::int64_t> pooledFounders(const CladeShares& shares, const std::vector<const CladeHistory*>& drawn)
{
    std::vector<std::pair<double, std::int64_t>> peaks;
    for (const CladeHistory* history : drawn) {
        if (!history->founder)
            continue;
        double peak = 0;
        // a row without members leaves the peak where it is: most founders
        // of a crowded start die out early, and hold none at most rows
        for (std::size_t k = 0; k < history->counts.size(); ++k) {
            const std::int32_t population = shares.populations[static_cast<std::size_t>(history->firstRow) + k];
            if (history->counts[k] > 0 && population > 0)
                peak = std::max(peak, static_cast<double>(history->counts[k]) / population);
        }
        peaks.emplace_back(-peak, history->id);
    }
    std::vector<std::int64_t> pooled;
    if (peaks.size() <= MAX_FOUNDER_BANDS)
        return pooled;
    std::sort(peaks.begin(), peaks.end());
    for (std::size_t k = MAX_FOUNDER_BANDS - 1; k < peaks.size(); ++k)
        pooled.push_back(peaks[k].second);
    std::sort(pooled.begin(), pooled.end());
    return pooled;
}

std::vector<MullerBand> mullerBands(const CladeShares& shares, const std::vector<std::size_t>& rows, double height)
{
    const std::vector<const CladeHistory*> drawn = drawnClades(shares);
    const std::vector<std::int64_t> pooled = pooledFounders(shares, drawn);
    // each drawn clade's band, in id order as the clades are taken
    std::vector<std::pair<std::int64_t, std::int32_t>> bandOf;
    auto bandOfId = [&bandOf](std::int64_t id) {
        const auto at = std::lower_bound(bandOf.begin(), bandOf.end(), id,
                                         [](const std::pair<std::int64_t, std::int32_t>& band, std::int64_t of) { return band.first < of; });
        return at != bandOf.end() && at->first == id ? at->second : -2;
    };
    std::vector<MullerBand> bands;
    std::vector<const CladeHistory*> historyOf; // none for the pool, whose count is what the others leave
    std::vector<std::vector<std::int32_t>> children(drawn.size() + 1);
    std::vector<std::int32_t> founders;
    auto newBand = [&](const CladeHistory* history) {
        MullerBand band;
        band.top.assign(rows.size(), 0);
        band.bottom.assign(rows.size(), 0);
        if (history != nullptr) {
            band.id = history->id;
            band.origin = history->origin;
            band.firstRow = history->firstRow;
        }
        bands.push_back(std::move(band));
        historyOf.push_back(history);
        return static_cast<std::int32_t>(bands.size() - 1);
    };
    std::int32_t pool = -1;
    if (!pooled.empty()) {
        pool = newBand(nullptr);
        bands[0].origin = shares.generations.front();
        bands[0].pooled = static_cast<std::int32_t>(pooled.size());
    }
    for (const CladeHistory* history : drawn) {
        if (holds(pooled, history->id)) {
            bandOf.emplace_back(history->id, pool);
            continue;
        }
        const std::int32_t index = newBand(history);
        MullerBand& band = bands[static_cast<std::size_t>(index)];
        // the nearest drawn ancestor: the tracker's parent may be a clade
        // that never held a tenth, whose own parent is then looked up
        for (std::int64_t up = history->parentId; up != 0;) {
            if (const std::int32_t found = bandOfId(up); found != -2) {
                band.parent = found;
                break;
            }
            auto clade = shares.clades.find(up);
            up = clade == shares.clades.end() ? 0 : clade->second.parentId;
        }
        if (band.parent >= 0)
            children[static_cast<std::size_t>(band.parent)].push_back(index);
        else
            founders.push_back(index);
        bandOf.emplace_back(history->id, index);
    }
    if (pool >= 0)
        founders.push_back(pool);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::size_t row = rows[k];
        const std::int32_t population = shares.populations[row];
        if (population <= 0)
            continue;
        const double unit = height / population;
        // founders stack from the top, the pool last; children sit centred
        // in their parent
        double cursor = 0;
        std::int32_t left = population;
        for (std::int32_t founder : founders) {
            MullerBand& band = bands[static_cast<std::size_t>(founder)];
            const std::int32_t count = founder == pool ? left : countAt(historyOf[static_cast<std::size_t>(founder)], row);
            left -= count;
            band.top[k] = cursor;
            cursor += count * unit;
            band.bottom[k] = cursor;
        }
        for (std::size_t parent = 0; parent < bands.size(); ++parent) {
            double inner = 0;
            for (std::int32_t child : children[parent])
                inner += countAt(historyOf[static_cast<std::size_t>(child)], row) * unit;
            const MullerBand& outer = bands[parent];
            double y = (outer.top[k] + outer.bottom[k] - inner) / 2;
            for (std::int32_t child : children[parent]) {
                MullerBand& band = bands[static_cast<std::size_t>(child)];
                band.top[k] = y;
                y += countAt(historyOf[static_cast<std::size_t>(child)], row) * unit;
                band.bottom[k] = y;
            }
        }
    }
    return bands;
}

// Eight colours that stay apart for the common colour-vision deficiencies.
static const char* const CLADE_COLOURS[] = {
    "#0072B2", "#E69F00", "#009E73", "#CC79A7", "#56B4E9", "#D55E00", "#F0E442", "#000000",
};
constexpr std::size_t CLADE_COLOUR_COUNT = sizeof CLADE_COLOURS / sizeof CLADE_COLOURS[0];

// A colour mixed with white, `light` of the way.
std::string lightenedColour(const char* colour, double light)
{
    unsigned red = 0;
    unsigned green = 0;
    unsigned blue = 0;
    std::sscanf(colour, "#%02x%02x%02x", &red, &green, &blue);
    auto mix = [light](unsigned channel) { return static_cast<int>(std::lround(channel + (255 - channel) * light)); };
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", mix(red), mix(green), mix(blue));
    return text;
}


BandColours mullerBandColours(const std::vector<MullerBand>& bands, double height)
{
    BandColours colours;
    colours.fill.resize(bands.size());
    std::vector<int> level(bands.size(), 0);
    std::vector<std::string> base(bands.size());
    for (std::size_t b = 0; b < bands.size(); ++b) {
        const MullerBand& band = bands[b];
        if (band.pooled > 0) {
            base[b] = "#dddddd";
        } else if (band.parent >= 0) {
            const auto parent = static_cast<std::size_t>(band.parent);
            level[b] = level[parent] + 1;
            base[b] = base[parent];
        } else if (!band.bottom.empty() && band.bottom.back() - band.top.back() > height * 1e-9) {
            base[b] = CLADE_COLOURS[colours.survivors.size() % CLADE_COLOUR_COUNT];
            colours.survivors.push_back(b);
        } else {
            base[b] = b % 2 == 0 ? "#9a9a9a" : "#c4c4c4";
        }
        colours.fill[b] = level[b] % 2 == 1 ? lightenedColour(base[b].c_str(), 0.45) : base[b];
    }
    return colours;
}

void keepCladeRows(CladeShares& shares, const std::vector<char>& kept)
{
    std::vector<std::int32_t> before(kept.size() + 1, 0); // kept rows before each row
    for (std::size_t row = 0; row < kept.size(); ++row)
        before[row + 1] = before[row] + (kept[row] != 0 ? 1 : 0);
    auto pick = [&](std::vector<std::int32_t>& list, std::size_t first) {
        std::size_t to = 0;
        for (std::size_t k = 0; k < list.size(); ++k)
            if (kept[first + k] != 0)
                list[to++] = list[k];
        list.resize(to);
        list.shrink_to_fit();
    };
    pick(shares.generations, 0);
    pick(shares.populations, 0);
    for (auto& [id, history] : shares.clades) {
        const auto first = static_cast<std::size_t>(history.firstRow);
        pick(history.counts, first);
        // a history whose last row with members goes ends at the kept one before
        trimDeadCounts(history);
        history.firstRow = before[first];
    }
}
