/*
 * Hands each fuzzer input to answerDialogue with a new session and world, so that no answers carry
 * over between inputs.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <memory>

#include "driver/session.h"
#include "entries.h"
#include "world/world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Session session;
    auto world = std::make_unique<World>();
    answerDialogue(std::string_view(reinterpret_cast<const char*>(data), size), session, *world);
    return 0;
}
