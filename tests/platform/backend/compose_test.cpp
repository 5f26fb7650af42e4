// Composing the screen: the desktop colour, items drawn back to front, each cut at the screen's
// edges and at its own surface.
#include "backend/compose.h"

#include <gtest/gtest.h>

namespace {

using win16::backend::ComposeScreen;
using win16::backend::Scene;
using win16::backend::SceneItem;
using win16::gdi::Surface;

constexpr uint32_t kDesktop = 0x00008080;

SceneItem Item(uint32_t id, RECT rect, uint32_t fill) {
    SceneItem item;
    item.id = id;
    item.rect = rect;
    item.surface = std::make_shared<Surface>(rect.right - rect.left, rect.bottom - rect.top, fill);
    return item;
}

// A surface whose every pixel says where it is: 0x00XXYY00 for (x, y).
std::shared_ptr<Surface> Numbered(int width, int height) {
    auto surface = std::make_shared<Surface>(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) surface->At(x, y) = static_cast<uint32_t>(x << 16 | y << 8);
    }
    return surface;
}

Scene Screen(int width, int height) {
    Scene scene;
    scene.screenWidth = width;
    scene.screenHeight = height;
    scene.desktopColor = kDesktop;
    return scene;
}

TEST(ComposeScreen, DrawsTheItemsBackToFrontOnTheDesktop) {
    Scene scene = Screen(40, 30);
    scene.items.push_back(Item(1, {10, 10, 20, 20}, 0x00FF0000)); // front
    scene.items.push_back(Item(2, {15, 5, 30, 15}, 0x000000FF));  // behind it
    Surface screen = ComposeScreen(scene);
    ASSERT_EQ(screen.width, 40);
    ASSERT_EQ(screen.height, 30);
    EXPECT_EQ(screen.At(0, 0), kDesktop);
    EXPECT_EQ(screen.At(39, 29), kDesktop);
    EXPECT_EQ(screen.At(10, 10), 0x00FF0000u);
    EXPECT_EQ(screen.At(19, 19), 0x00FF0000u);
    EXPECT_EQ(screen.At(20, 19), kDesktop); // right and bottom are exclusive
    EXPECT_EQ(screen.At(17, 12), 0x00FF0000u) << "the front item covers the one behind";
    EXPECT_EQ(screen.At(25, 5), 0x000000FFu);
    EXPECT_EQ(screen.At(15, 9), 0x000000FFu);
    EXPECT_EQ(screen.At(29, 14), 0x000000FFu);
    EXPECT_EQ(screen.At(30, 14), kDesktop);
}

TEST(ComposeScreen, CutsItemsAtTheScreenEdges) {
    struct Case {
        RECT rect;
        POINT screenPoint; // a pixel of the screen inside the item
        POINT itemPoint;   // the item's pixel that must be there
    };
    const Case cases[] = {
        {{-5, -3, 5, 7}, {0, 0}, {5, 3}},      // off the top-left corner
        {{35, 25, 45, 35}, {39, 29}, {4, 4}},  // off the bottom-right corner
        {{-10, 10, 50, 12}, {0, 11}, {10, 1}}, // wider than the screen
        {{-10, 10, 50, 12}, {39, 10}, {49, 0}},
    };
    for (const Case& c : cases) {
        Scene scene = Screen(40, 30);
        SceneItem item;
        item.id = 7;
        item.rect = c.rect;
        item.surface = Numbered(c.rect.right - c.rect.left, c.rect.bottom - c.rect.top);
        scene.items.push_back(item);
        Surface screen = ComposeScreen(scene);
        EXPECT_EQ(screen.At(c.screenPoint.x, c.screenPoint.y),
                  item.surface->At(c.itemPoint.x, c.itemPoint.y))
            << "rect " << c.rect.left << "," << c.rect.top << "," << c.rect.right << ","
            << c.rect.bottom;
    }
    // An item wholly off the screen leaves the desktop alone.
    Scene away = Screen(40, 30);
    away.items.push_back(Item(1, {-20, -20, -1, -1}, 0x00FF0000));
    away.items.push_back(Item(2, {40, 0, 60, 10}, 0x00FF0000));
    Surface screen = ComposeScreen(away);
    for (uint32_t pixel : screen.pixels) ASSERT_EQ(pixel, kDesktop);
}

TEST(ComposeScreen, TakesOnlyThePixelsAnItemHas) {
    Scene scene = Screen(20, 20);
    SceneItem small = Item(1, {0, 0, 10, 10}, 0x00FF0000);
    small.surface = std::make_shared<Surface>(4, 3, 0x00FF0000); // not yet fitted to its rect
    scene.items.push_back(small);
    SceneItem none;
    none.id = 2;
    none.rect = {12, 12, 18, 18};
    scene.items.push_back(none); // no surface at all
    Surface screen = ComposeScreen(scene);
    EXPECT_EQ(screen.At(3, 2), 0x00FF0000u);
    EXPECT_EQ(screen.At(4, 2), kDesktop);
    EXPECT_EQ(screen.At(3, 3), kDesktop);
    EXPECT_EQ(screen.At(15, 15), kDesktop);
}

} // namespace

TEST(ComposeScreen, AShapedItemLeavesWhatLiesBeneathWhereItsShapeIsClear) {
    Scene scene = Screen(20, 10);
    SceneItem icon = Item(1, {-2, 2, 6, 6}, 0x00FF0000); // front, cut at the left edge
    // Only the 2 × 2 square at (3, 1) of the 8 × 4 surface is covered.
    auto shape = std::make_shared<std::vector<uint8_t>>(8 * 4, 0);
    for (int y = 1; y < 3; ++y)
        for (int x = 3; x < 5; ++x) (*shape)[y * 8 + x] = 1;
    icon.shape = shape;
    scene.items.push_back(icon);
    scene.items.push_back(Item(2, {0, 0, 4, 10}, 0x000000FF)); // behind it
    Surface screen = ComposeScreen(scene);
    EXPECT_EQ(screen.At(1, 3), 0x00FF0000u);
    EXPECT_EQ(screen.At(2, 4), 0x00FF0000u);
    EXPECT_EQ(screen.At(3, 4), 0x000000FFu) << "beside the shape the item behind shows";
    EXPECT_EQ(screen.At(5, 3), kDesktop) << "and the desktop where nothing is behind";
    EXPECT_EQ(screen.At(0, 2), 0x000000FFu);

    // A shape that is not the surface's size is no shape: the whole item covers.
    scene.items[0].shape = std::make_shared<std::vector<uint8_t>>(3, 0);
    EXPECT_EQ(ComposeScreen(scene).At(5, 3), 0x00FF0000u);
}
