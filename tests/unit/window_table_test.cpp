// The records every backend keeps of its windows and surfaces, and the answers drawn from them.
#include "platform/window_table/window_table.h"

#include <gtest/gtest.h>

#include <string>

namespace love::platform::window_table {
namespace {

struct Record : WindowState {
    std::string extra;  // what a backend adds of its own
};

Record surfaceOf(NativeHandle parent, Rect rect, bool visible) {
    return WindowTable<Record>::newSurface(parent, rect, visible);
}

Record windowOwnedBy(NativeHandle owner) {
    Record record;
    record.owner = owner;
    return record;
}

class WindowTableTest : public ::testing::Test {
protected:
    // A window 10 with surfaces 11 (made first, so on top) and 12; window 20 owned by 10.
    void SetUp() override {
        table.add(10).rect = {5, 6, 300, 200};
        table.add(11, surfaceOf(10, {1, 2, 30, 40}, true));
        table.add(12, surfaceOf(10, {0, 0, 10, 10}, false));
        table.add(20, windowOwnedBy(10));
    }
    WindowTable<Record> table;
};

TEST_F(WindowTableTest, SurfacesAreListedTopmostFirstAndLeaveTheListWhenErased) {
    EXPECT_EQ(table.surfacesOf(10), (std::vector<NativeHandle>{11, 12}));
    table.add(13, surfaceOf(10, {}, true));
    EXPECT_EQ(table.surfacesOf(10), (std::vector<NativeHandle>{11, 12, 13}));
    table.erase(12);
    EXPECT_EQ(table.surfacesOf(10), (std::vector<NativeHandle>{11, 13}));
    EXPECT_FALSE(table.contains(12));
    EXPECT_EQ(table.topLevelOf(13), table.find(10));
    EXPECT_EQ(table.topLevelOf(10), table.find(10));
}

TEST_F(WindowTableTest, ASurfaceIsOnScreenOnlyWhileItsWindowIs) {
    EXPECT_TRUE(table.visible(11));
    EXPECT_FALSE(table.onScreen(11));  // the window is still hidden
    table.find(10)->visible = true;
    EXPECT_TRUE(table.onScreen(11));
    EXPECT_FALSE(table.onScreen(12));  // hidden itself
    EXPECT_TRUE(table.onScreen(10));
}

TEST_F(WindowTableTest, HandlesThatAreNotThereAnswerNothing) {
    for (const NativeHandle unknown : {NativeHandle{0}, NativeHandle{99}}) {
        EXPECT_EQ(table.find(unknown), nullptr);
        EXPECT_EQ(table.rect(unknown), Rect{});
        EXPECT_FALSE(table.visible(unknown));
        EXPECT_FALSE(table.onScreen(unknown));
        EXPECT_FALSE(table.isMinimised(unknown));
        EXPECT_FALSE(table.isMaximised(unknown));
        EXPECT_FALSE(table.isEnabled(unknown));
        EXPECT_FALSE(table.enable(unknown, true));
        EXPECT_FALSE(table.isWindow(unknown));
        EXPECT_EQ(table.ownerOf(unknown), 0u);
        EXPECT_TRUE(table.surfacesOf(unknown).empty());
        EXPECT_EQ(table.topLevelOf(unknown), nullptr);
        table.erase(unknown);
    }
    EXPECT_EQ(table.surfacesOf(10).size(), 2u);
}

TEST_F(WindowTableTest, OnlyLiveTopLevelWindowsOwn) {
    EXPECT_EQ(table.validOwner(10), 10u);
    EXPECT_EQ(table.validOwner(11), 0u);  // a surface owns nothing
    EXPECT_EQ(table.validOwner(99), 0u);
    EXPECT_EQ(table.ownerOf(20), 10u);
    EXPECT_EQ(table.ownedBy(10), (std::vector<NativeHandle>{20}));
    EXPECT_TRUE(table.ownedBy(20).empty());
    EXPECT_TRUE(table.isWindow(20));
    EXPECT_FALSE(table.isWindow(11));
}

TEST_F(WindowTableTest, FlagsAndRectAreThoseOfTheRecord) {
    Record* window = table.find(10);
    window->minimised = true;
    EXPECT_TRUE(table.isMinimised(10));
    EXPECT_FALSE(table.isMaximised(10));
    EXPECT_TRUE(table.isEnabled(10));
    EXPECT_TRUE(table.enable(10, false));
    EXPECT_FALSE(table.isEnabled(10));
    EXPECT_EQ(table.rect(10), (Rect{5, 6, 300, 200}));
    EXPECT_EQ(table.rect(11), (Rect{1, 2, 30, 40}));  // in the window's client area
}

TEST_F(WindowTableTest, AWindowTakesItsOwnedWindowsAndItsSurfacesAlong) {
    table.add(21, surfaceOf(20, {}, true));
    table.add(30, windowOwnedBy(20));
    table.add(40);  // not related
    std::vector<NativeHandle> dropped;
    const Vacated vacated = table.remove(10, [&](NativeHandle handle, Record& record) {
        EXPECT_EQ(table.find(handle), &record);  // still there while it is dropped
        dropped.push_back(handle);
    });
    // What is owned first, each with what it takes; then the surfaces, topmost first; then itself.
    EXPECT_EQ(dropped, (std::vector<NativeHandle>{30, 21, 20, 11, 12, 10}));
    for (const NativeHandle gone : dropped) EXPECT_FALSE(table.contains(gone));
    EXPECT_TRUE(table.contains(40));
    EXPECT_EQ(vacated.window, 0u);
}

TEST_F(WindowTableTest, ASurfaceLeavesItsAreaToItsWindow) {
    std::vector<NativeHandle> dropped;
    const auto drop = [&](NativeHandle handle, Record&) { dropped.push_back(handle); };
    const Vacated shown = table.remove(11, drop);
    EXPECT_EQ(shown.window, 10u);
    EXPECT_EQ(shown.area, (Rect{1, 2, 30, 40}));
    EXPECT_TRUE(shown.wasVisible);
    EXPECT_FALSE(table.remove(12, drop).wasVisible);
    EXPECT_EQ(table.remove(99, drop).window, 0u);  // not there: nothing happens
    EXPECT_EQ(dropped, (std::vector<NativeHandle>{11, 12}));
    EXPECT_TRUE(table.surfacesOf(10).empty());
}

TEST_F(WindowTableTest, RecordsStayWhereTheyAreWhileOthersComeAndGo) {
    Record* window = table.find(10);
    window->extra = "kept";
    for (NativeHandle handle = 100; handle < 200; ++handle) table.add(handle);
    table.erase(20);
    EXPECT_EQ(table.find(10), window);
    EXPECT_EQ(window->extra, "kept");
}

TEST(WindowState, TheColourKeyIsKeptAsRgbAndGivenBackAsColorref) {
    WindowState state;
    EXPECT_FALSE(state.colourKeyed);
    state.setColourKey(0x00332211);  // COLORREF: red 0x11, green 0x22, blue 0x33
    EXPECT_TRUE(state.colourKeyed);
    EXPECT_EQ(state.keyRgb, 0x00112233u);
    EXPECT_EQ(state.colourKeyColorref(), 0x00332211u);
}

}  // namespace
}  // namespace love::platform::window_table
