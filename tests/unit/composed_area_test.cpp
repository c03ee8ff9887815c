// A window composed as it shows: its pixels, its visible surfaces over them, the first on top.
#include "platform/window_table/composed_area.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace love::platform::window_table {
namespace {

// Each record's pixels are one letter, so a composed row reads as the layers that show there.
struct Record : WindowState {
    std::vector<std::uint32_t> pixels;
};

Record filled(Rect rect, char letter, bool visible = true) {
    Record record;
    record.rect = rect;
    record.visible = visible;
    record.pixels.assign(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height),
                         static_cast<std::uint32_t>(letter));
    return record;
}

Record surfaceOf(NativeHandle parent, Rect rect, char letter, bool visible = true) {
    Record record = filled(rect, letter, visible);
    record.isSurface = true;
    record.parent = parent;
    return record;
}

LayerPixels pixelsOf(const Record& record) {
    if (record.pixels.empty()) return {};
    return {record.pixels.data(), record.rect.width, record.rect.height};
}

// The area as rows of letters; '.' where nothing was written.
std::vector<std::string> compose(const WindowTable<Record>& table, NativeHandle window, Rect area) {
    const auto stride = static_cast<std::size_t>(area.width) + 2;  // rows wider than the area
    std::vector<std::uint32_t> out(stride * static_cast<std::size_t>(area.height), '.');
    composeArea(table, table.at(window), area, pixelsOf, out.data(), stride);
    std::vector<std::string> rows;
    for (std::int32_t y = 0; y < area.height; ++y) {
        std::string row;
        for (std::int32_t x = 0; x < area.width; ++x)
            row += static_cast<char>(out[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)]);
        rows.push_back(row);
    }
    return rows;
}

TEST(ComposedArea, SurfacesLieOverTheWindowTheFirstMadeOnTopHiddenOnesLeftOut) {
    WindowTable<Record> table;
    table.add(1, filled({100, 100, 6, 4}, 'w'));
    table.add(2, surfaceOf(1, {1, 0, 3, 2}, 'a'));  // made first: on top
    table.add(3, surfaceOf(1, {2, 1, 3, 2}, 'b'));
    table.add(4, surfaceOf(1, {0, 2, 6, 2}, 'h', false));
    table.add(5, surfaceOf(1, {0, 0, 2, 2}, 'e'));
    table.at(5).pixels.clear();  // no pixels yet: shows nothing
    EXPECT_EQ(compose(table, 1, {0, 0, 6, 4}), (std::vector<std::string>{"waaaww", "waaabw", "wwbbbw", "wwwwww"}));
    // A part of it, written at the start of each row of the output.
    EXPECT_EQ(compose(table, 1, {2, 1, 3, 2}), (std::vector<std::string>{"aab", "bbb"}));
    table.at(4).visible = true;
    EXPECT_EQ(compose(table, 1, {0, 2, 6, 2}), (std::vector<std::string>{"hhbbbh", "hhhhhh"}));
}

TEST(ComposedArea, ASurfaceCoveringTheAreaHidesWhatLiesBelowIt) {
    WindowTable<Record> table;
    table.add(1, filled({0, 0, 8, 3}, 'w'));
    table.add(2, surfaceOf(1, {3, 1, 2, 1}, 't'));  // on top of the board
    table.add(3, surfaceOf(1, {0, 0, 8, 3}, 'b'));  // the board, covering the window
    table.add(4, surfaceOf(1, {0, 0, 1, 1}, 'x'));  // under the board
    EXPECT_EQ(compose(table, 1, {0, 0, 8, 3}), (std::vector<std::string>{"bbbbbbbb", "bbbttbbb", "bbbbbbbb"}));
    // Once the board is hidden, what it covered shows again.
    table.at(3).visible = false;
    EXPECT_EQ(compose(table, 1, {0, 0, 4, 2}), (std::vector<std::string>{"xwww", "wwwt"}));
}

TEST(ComposedArea, OneLayerAloneInTheAreaIsReadInPlace) {
    WindowTable<Record> table;
    table.add(1, filled({0, 0, 8, 4}, 'w'));
    table.add(2, surfaceOf(1, {5, 0, 2, 1}, 't'));  // on top of the board
    table.add(3, surfaceOf(1, {0, 0, 8, 4}, 'b'));  // the board, covering the window
    table.add(4, surfaceOf(1, {0, 3, 2, 1}, 'h', false));
    const auto pixelAt = [&](NativeHandle handle, std::int32_t x, std::int32_t y) {
        return &table.at(handle).pixels[static_cast<std::size_t>(y) * 8 + static_cast<std::size_t>(x)];
    };
    struct Case {
        Rect area;
        const std::uint32_t* first;  // null: the area must be composed
    };
    const Case cases[] = {
        {{0, 1, 8, 3}, pixelAt(3, 0, 1)},  // the board alone (the hidden surface shows nothing)
        {{1, 2, 3, 2}, pixelAt(3, 1, 2)}, {{4, 0, 2, 2}, nullptr},  // the surface on top reaches into it
        {{6, 3, 3, 1}, nullptr},                                    // past the board's edge
        {{0, 0, 0, 2}, nullptr},                                    // empty
    };
    for (const Case& c : cases) {
        const std::optional<AreaPixels> sole = soleLayer(table, table.at(1), c.area, pixelsOf);
        SCOPED_TRACE(testing::Message() << c.area.x << "," << c.area.y << " " << c.area.width << "x" << c.area.height);
        EXPECT_EQ(sole ? sole->first : nullptr, c.first);
        if (sole) {
            EXPECT_EQ(sole->stride, 8u);
        }
    }
    // Without the board, the window's own pixels where no surface reaches.
    table.at(3).visible = false;
    const std::optional<AreaPixels> own = soleLayer(table, table.at(1), {0, 1, 4, 2}, pixelsOf);
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(own->first, pixelAt(1, 0, 1));
}

}  // namespace
}  // namespace love::platform::window_table
