#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "state/world_state.h"

// State files on disk: the bytes of world_state.h, written under a temporary
// name and renamed, like every other output, and read back whole.

// "<run>-g<generation>.state"
std::string stateFileName(const std::string& run, std::int32_t generation);

// Writes DIR/NAME; returns an error text, empty on success.
// With a lineage, the state is of its version (world_state.h).
std::string writeStateFile(const std::string& dir, const std::string& name, const World& world,
                           const WorldState& state, const RunLineage* lineage = nullptr);

// Reads a state file into the world and the state; returns an error text
// that names the file and what is wrong, empty on success. The lineage it
// carries goes to `lineage` when that is given.
std::string readStateFile(const std::string& path, World& world, WorldState& state,
                          std::unique_ptr<RunLineage>* lineage = nullptr);

// readStateFile for a state that a run goes on from, whose texts then name
// its files: a state whose run is no plain file name is refused too.
std::string readRunStateFile(const std::string& path, World& world, WorldState& state,
                             std::unique_ptr<RunLineage>* lineage = nullptr);
