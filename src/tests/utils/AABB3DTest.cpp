/*
 * Checks the 3D box through its corner values: the empty state, growing, hit tests, shifting and
 * widening in the XY plane. Most cases build one box and change it in place, so later expectations
 * build on the calls before them. A shared helper defines what empty looks like, and the widening
 * cases use it to tell a collapsed box from a flat one.
 */
#include "utils/AABB3D.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace lamira
{

namespace
{
constexpr coord_t max32 = std::numeric_limits<int32_t>::max();
constexpr coord_t min32 = std::numeric_limits<int32_t>::min();

void expectEmpty(const AABB3D& box)
{
    EXPECT_EQ(box.min, Point3(max32, max32, max32));
    EXPECT_EQ(box.max, Point3(min32, min32, min32));
}
} // namespace

TEST(AABB3DTest, EmptyBoxUses32BitLimits)
{
    const AABB3D empty;
    expectEmpty(empty);
    // max32 + min32 is -1, and halving it truncates to 0.
    EXPECT_EQ(empty.getMiddle(), Point3(0, 0, 0));
}

TEST(AABB3DTest, IncludeHitAndFlatten)
{
    AABB3D box;
    box.include(Point3(1, 2, 3));
    box.include(Point3(-1, 5, 0));
    EXPECT_EQ(box.min, Point3(-1, 2, 0));
    EXPECT_EQ(box.max, Point3(1, 5, 3));
    box.includeZ(10);
    EXPECT_EQ(box.max, Point3(1, 5, 10));

    const AABB flat = box.flatten();
    EXPECT_EQ(flat.min, Point(-1, 2));
    EXPECT_EQ(flat.max, Point(1, 5));

    EXPECT_TRUE(box.hit(AABB3D(Point3(1, 5, 10), Point3(4, 6, 12))));   // touching at a corner
    EXPECT_FALSE(box.hit(AABB3D(Point3(-1, 2, 11), Point3(1, 5, 12)))); // apart in Z only

    AABB3D stretched(Point3(0, 0, 0), Point3(1, 1, 1));
    // The empty box has max32 in its min corner and min32 in its max corner, so taking both as
    // points stretches the target over the whole 32-bit range.
    stretched.include(AABB3D());
    EXPECT_EQ(stretched.min, Point3(min32, min32, min32));
    EXPECT_EQ(stretched.max, Point3(max32, max32, max32));
}

TEST(AABB3DTest, OffsetAndMiddle)
{
    AABB3D box(Point3(0, 0, 0), Point3(10, 20, 30));
    box.offset(Point3(1, 2, 3));
    EXPECT_EQ(box.min, Point3(1, 2, 3));
    EXPECT_EQ(box.max, Point3(11, 22, 33));
    // A 2D offset leaves Z alone, so it stays at 3 to 33.
    box.offset(Point(-1, -2));
    EXPECT_EQ(box.min, Point3(0, 0, 3));
    EXPECT_EQ(box.max, Point3(10, 20, 33));
    EXPECT_EQ(AABB3D(Point3(-3, -3, -3), Point3(0, 0, 0)).getMiddle(), Point3(-1, -1, -1));
}

TEST(AABB3DTest, ExpandXY)
{
    AABB3D box(Point3(0, 0, 0), Point3(10, 30, 5));
    box.expandXY(2);
    EXPECT_EQ(box.min, Point3(-2, -2, 0));
    EXPECT_EQ(box.max, Point3(12, 32, 5));

    AABB3D narrow(Point3(0, 0, 0), Point3(10, 30, 5));
    narrow.expandXY(-5); // exactly zero width stays a box
    EXPECT_EQ(narrow.min, Point3(5, 5, 0));
    EXPECT_EQ(narrow.max, Point3(5, 25, 5));
    // X becomes 6 to 4 while Y is still a valid 6 to 24: one inverted axis is enough to reset the
    // whole box, Z included.
    narrow.expandXY(-1);
    expectEmpty(narrow);

    AABB3D empty;
    empty.expandXY(10);
    expectEmpty(empty);

    AABB3D ten_wide(Point3(0, 0, 0), Point3(10, 100, 5));
    ten_wide.expandXY(-10);
    expectEmpty(ten_wide);
}

} // namespace lamira
