// The buffer a commit goes into: never one the compositor holds, never a wait while the pool
// may grow, at most one bounded wait at its cap.
#include "platform/wayland/buffer_choice.h"

#include <gtest/gtest.h>

#include <vector>

namespace love::platform::wayland {
namespace {

using Kind = BufferChoice::Kind;

TEST(BufferChoice, TakesAFreeBufferElseGrowsElseWaitsOnceThenKeepsTheDamage) {
    struct Case {
        const char* what;
        std::vector<bool> held;
        bool waited;
        BufferChoice expected;
    };
    constexpr std::size_t cap = 3;
    const Case cases[] = {
        {"an empty pool grows", {}, false, {Kind::Add}},
        {"the first free one", {false, false}, false, {Kind::Use, 0}},
        {"one held, the other free", {true, false}, false, {Kind::Use, 1}},
        {"a free one at the cap", {true, true, false}, false, {Kind::Use, 2}},
        {"all held below the cap: a new one, no wait", {true, true}, false, {Kind::Add}},
        {"all held below the cap after a wait", {true}, true, {Kind::Add}},
        {"all held at the cap: one wait", {true, true, true}, false, {Kind::WaitFrame}},
        {"still all held after it: nothing written", {true, true, true}, true, {Kind::KeepDamage}},
        {"a release during the wait", {true, false, true}, true, {Kind::Use, 1}},
    };
    for (const Case& c : cases) {
        bool flags[8] = {};
        for (std::size_t i = 0; i < c.held.size(); ++i) flags[i] = c.held[i];
        EXPECT_EQ(chooseBuffer(std::span<const bool>(flags, c.held.size()), cap, c.waited), c.expected) << c.what;
    }
}

TEST(BufferChoice, APoolOverItsCapNeverGrowsFurther) {
    // A pool can stand above a cap that was lowered, or was reached before a resize.
    const bool held[] = {true, true, true, true};
    EXPECT_EQ(chooseBuffer(held, 2, false).kind, Kind::WaitFrame);
    EXPECT_EQ(chooseBuffer(held, 2, true).kind, Kind::KeepDamage);
}

}  // namespace
}  // namespace love::platform::wayland
