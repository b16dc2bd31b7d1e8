#include "utils/BoxIndex.h"

#include <random>

#include <gtest/gtest.h>

namespace lamira
{

namespace
{

/// The indices, ascending, of the boxes that hit box: the scan the index stands for.
std::vector<unsigned int> scanHitting(const std::vector<AABB>& boxes, const AABB& box)
{
    std::vector<unsigned int> result;
    for (unsigned int box_idx = 0; box_idx < boxes.size(); ++box_idx)
    {
        if (boxes[box_idx].hit(box))
        {
            result.push_back(box_idx);
        }
    }
    return result;
}

} // namespace

// The boxes that hit a query box are those a scan over every box finds, ascending and each once: for
// small, large and point-like boxes, empty ones, one over the whole field (looked at apart), exact
// duplicates, boxes that only touch the query at a border or a corner, and queries beside the field.
TEST(BoxIndexTest, HittingFindsWhatTheScanOverAllBoxesFinds)
{
    std::mt19937 random(56);
    std::uniform_int_distribution<coord_t> place(-2000, 52000);
    std::uniform_int_distribution<coord_t> size(0, 3000);
    std::vector<AABB> boxes;
    boxes.emplace_back(Point(-10000, -10000), Point(60000, 60000));
    for (int n = 0; n < 2000; ++n)
    {
        const Point min(place(random), place(random));
        boxes.emplace_back(min, min + Point(size(random), n % 9 == 0 ? 0 : size(random)));
        if (n % 97 == 0)
        {
            boxes.push_back(boxes.back());
            boxes.emplace_back(); // empty: never found
        }
    }
    const BoxIndex index(boxes);
    ASSERT_EQ(index.size(), boxes.size());
    for (int n = 0; n < 3000; ++n)
    {
        AABB query;
        if (n % 10 == 0)
        {
            // Touching a box exactly at its corner or along its right border.
            const AABB& other = boxes[1 + n % 1000];
            query = n % 20 == 0 ? AABB(other.max, other.max + Point(500, 500))
                                : AABB(Point(other.max.X, other.min.Y - 100), Point(other.max.X + 700, other.min.Y));
        }
        else if (n % 10 == 1)
        {
            query = AABB(Point(70000 + n, -30000), Point(80000 + n, -20000 + n)); // beside the field
        }
        else
        {
            const Point min(place(random), place(random));
            query = AABB(min, min + Point(size(random) * (n % 3), size(random)));
        }
        std::vector<unsigned int> found;
        index.hitting(query, found);
        ASSERT_EQ(found, scanHitting(boxes, query)) << query.min << " " << query.max;
    }
    std::vector<unsigned int> found{7};
    index.hitting(AABB(), found);
    EXPECT_TRUE(found.empty()) << "an empty query hits nothing";
}

// An index of no boxes, or of empty boxes only, finds nothing and covers everything.
TEST(BoxIndexTest, IndexWithoutBoxesFindsNothing)
{
    for (const std::vector<AABB>& boxes : {std::vector<AABB>{}, std::vector<AABB>{AABB(), AABB()}})
    {
        const BoxIndex index(boxes);
        std::vector<unsigned int> found;
        index.hitting(AABB(Point(-100, -100), Point(100, 100)), found);
        EXPECT_TRUE(found.empty());
        index.within(Point(0, 0), 1000000, found);
        EXPECT_TRUE(found.empty());
        EXPECT_TRUE(index.coversAll(Point(0, 0), 0));
    }
}

} // namespace lamira
