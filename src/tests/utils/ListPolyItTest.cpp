/*
 * Checks the conversion between polygons and linked point lists, and the iterator that walks such
 * a list as a closed ring. Converted lists are compared point by point with their source, while
 * the iterator cases rely on position in the list. Iterators refer to a list owned by the test,
 * which therefore has to outlive them.
 */
#include "utils/ListPolyIt.h"

#include <unordered_set>

#include <gtest/gtest.h>

#include "polygonFixtures.h"

namespace lamira
{

TEST(ListPolyItTest, RoundTripThroughLists)
{
    const Polygons original = nestedSquares();
    ListPolygons lists;
    ListPolyIt::convertPolygonsToLists(original, lists);
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[1], ListPolygon(original.paths[1].begin(), original.paths[1].end()));

    Polygons back;
    // Three polygons are prepared to match the three lists; comparing all paths afterwards shows
    // that they are refilled, not appended to.
    back.newPoly().add(Point(99, 99)); // existing points are cleared
    back.newPoly();
    back.newPoly();
    ListPolyIt::convertListPolygonsToPolygons(lists, back);
    EXPECT_EQ(back.paths, original.paths);

    Polygons appended;
    PolygonRef target = appended.newPoly();
    target.add(Point(-1, -1));
    // Converting a single list appends instead of clearing: the point already there stays first
    // and four more follow.
    ListPolyIt::convertListPolygonToPolygon(lists[2], target);
    EXPECT_EQ(target.size(), 5u);
    EXPECT_EQ(target[0], Point(-1, -1));
    EXPECT_EQ(target[1], original[2][0]);
}

TEST(ListPolyItTest, CyclicStepping)
{
    ListPolygon list{Point(0, 0), Point(1, 0), Point(1, 1)};
    const ListPolyIt first(list, list.begin());
    const ListPolyIt last(list, std::prev(list.end()));
    // Stepping past the last point wraps to the first, so callers never see the end position.
    EXPECT_EQ(last.next(), first);
    EXPECT_EQ(first.prev(), last);
    EXPECT_EQ(first.next().p(), Point(1, 0));
    EXPECT_EQ(first.next().next().next(), first);

    ListPolygon single{Point(5, 5)};
    const ListPolyIt only(single, single.begin());
    EXPECT_EQ(only.next(), only);
    EXPECT_EQ(only.prev(), only);
}

TEST(ListPolyItTest, InsertPointNonDuplicate)
{
    ListPolygon list{Point(0, 0), Point(10, 0), Point(10, 10)};
    const ListPolyIt before(list, list.begin());
    const ListPolyIt after = before.next();
    // A point equal to either neighbour is not inserted; the iterator to that neighbour comes back
    // instead.
    EXPECT_EQ(ListPolyIt::insertPointNonDuplicate(before, after, Point(0, 0)), before);
    EXPECT_EQ(ListPolyIt::insertPointNonDuplicate(before, after, Point(10, 0)), after);
    EXPECT_EQ(list.size(), 3u);

    const ListPolyIt inserted = ListPolyIt::insertPointNonDuplicate(before, after, Point(5, 0));
    EXPECT_EQ(list.size(), 4u);
    EXPECT_EQ(inserted.p(), Point(5, 0));
    // Both neighbours are used again after the insertion, so it must not invalidate them.
    EXPECT_EQ(before.next(), inserted);
    EXPECT_EQ(inserted.next(), after);
}

TEST(ListPolyItTest, EqualityIsByPositionHashIsByPoint)
{
    ListPolygon a{Point(3, 4)};
    ListPolygon b{Point(3, 4)};
    const ListPolyIt in_a(a, a.begin());
    const ListPolyIt in_b(b, b.begin());
    EXPECT_NE(in_a, in_b);
    EXPECT_EQ(std::hash<ListPolyIt>()(in_a), std::hash<ListPolyIt>()(in_b));
    // The repeated in_a is dropped, while in_b has the same hash but another position and stays.
    const std::unordered_set<ListPolyIt> set{in_a, in_b, in_a};
    EXPECT_EQ(set.size(), 2u);
}

} // namespace lamira
