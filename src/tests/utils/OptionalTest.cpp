/*
 * Checks that optional owns its value: copies are deep, a move empties the source, and each
 * replaced or dropped value is destroyed. Ownership is followed through a counter of live
 * instances, which has to return to zero when the scope closes. Access to an empty optional is
 * tested in a child process, since it aborts.
 */
#include "utils/optional.h"

#include <gtest/gtest.h>

#include "polygonFixtures.h"
#include "utils/polygon.h"

namespace lamira
{

namespace
{

/// Counts live instances so that a test can see every held value freed.
struct Tracked
{
    static int live;
    int value;

    explicit Tracked(int value) : value(value) { ++live; }
    // Declaring this copy constructor suppresses the implicit move constructor, so moving a
    // Tracked also lands here and the count stays balanced.
    Tracked(const Tracked& other) : value(other.value) { ++live; }
    ~Tracked() { --live; }
};

int Tracked::live = 0;

} // namespace

TEST(OptionalTest, CopiesAreIndependent)
{
    optional<Polygons> original(nestedSquares());
    optional<Polygons> copy(original);
    copy->remove(0);
    EXPECT_EQ(original->size(), 3u);
    EXPECT_EQ(copy->size(), 2u);

    optional<Polygons> assigned;
    assigned = original;
    original->clear();
    EXPECT_EQ(assigned->size(), 3u);

    const optional<int> empty;
    const optional<int> empty_copy(empty);
    EXPECT_FALSE(empty_copy);
}

TEST(OptionalTest, StatesAndOwnership)
{
    {
        optional<Tracked> value(Tracked(7));
        EXPECT_TRUE(value);
        EXPECT_EQ(value->value, 7);
        EXPECT_EQ(Tracked::live, 1);

        optional<Tracked> moved(std::move(value));
        // Unlike std::optional, which still holds a moved-from value, the source has to read as
        // empty.
        EXPECT_FALSE(value);
        EXPECT_EQ(Tracked::live, 1);

        // The old value 7 must be destroyed as 8 is built, or the count would reach 2.
        moved.emplace(8);
        EXPECT_EQ((*moved).value, 8);
        EXPECT_EQ(Tracked::live, 1);

        optional<Tracked> copy(moved);
        EXPECT_EQ(Tracked::live, 2);
        copy = optional<Tracked>();
        EXPECT_EQ(Tracked::live, 1);
        moved.reset();
        EXPECT_EQ(Tracked::live, 0);
        moved = Tracked(9);
        EXPECT_EQ(Tracked::live, 1);
    }
    EXPECT_EQ(Tracked::live, 0);
    EXPECT_FALSE(optional<int>());
}

// Googletest runs suites whose names end in DeathTest before the others.
TEST(OptionalDeathTest, DereferencingEmptyAborts)
{
    optional<int> empty;
    // This quotes the assert's expression and text in glibc's format, so rewording that assert
    // breaks the test.
    const char* message = "Assertion `instance && \"Instance should be instantiated!\"' failed";
    EXPECT_DEATH(*empty = 1, message);
    optional<Point> no_point_held;
    EXPECT_DEATH(no_point_held->X = 1, message);
}

} // namespace lamira
