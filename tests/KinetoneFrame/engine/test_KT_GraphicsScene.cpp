/*
 * Fills a scene to its sixteen markers and checks that one more throws and leaves both count and
 * changed flag alone.
 */
#include "KT_GraphicsScene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

TEST(KT_GraphicsScene, AddsUpToSixteenMarkersThenRefusesWithoutChange)
{
    KT_GraphicsScene scene;
    std::memset(&scene, 0, sizeof scene);
    scene.clear();
    EXPECT_EQ(scene.count, 0u);
    EXPECT_EQ(scene.changed, 1);
    scene.changed = 0;
    for (int i = 0; i < KT_GraphicsScene::kMaxMarkers; ++i)
        scene.add({ 0.1f * i, 0.5f, i, 1.0f, 1.0f });
    EXPECT_EQ(scene.count, 16u);
    EXPECT_EQ(scene.changed, 1);
    EXPECT_EQ(scene.markers[15].graphic, 15);
    // Reset so that the check after the throw can tell a refused add from one that had already
    // marked the scene.
    scene.changed = 0;
    try {
        scene.add({ 0.9f, 0.9f, 99, 1.0f, 1.0f });
        FAIL() << "a seventeenth marker was accepted";
    } catch (const std::bad_alloc& e) {
        EXPECT_STREQ(e.what(), "boost::container::bad_alloc thrown");
    }
    EXPECT_EQ(scene.count, 16u);
    EXPECT_EQ(scene.changed, 0);
}
