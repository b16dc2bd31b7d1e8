/*
 * Runs the slice, index and pop helpers from slices.h over tables of cases, most of them on a
 * five-letter vector. The normalisation test pins the clamped bounds, and the read, assignment and
 * deletion tests then check which positions such bounds select. Tests that modify a vector work on
 * a copy, so no case depends on an earlier one. Refused calls are checked for their exception and,
 * for assignments of the wrong length, for leaving the vector unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "slices.h"

namespace
{

using Vector = std::vector<std::string>;

// The letters are all different, so an expected result shows exactly which positions were read,
// replaced or removed.
const Vector five = {"a", "b", "c", "d", "e"};

struct Slice
{
    int i, j, step;
};

TEST(Slices, Normalisation)
{
    struct Case
    {
        Slice slice;
        size_t size;
        int ii, jj;
    };
    // Bounds are clamped and not counted from the end: with size 5, -4 becomes 0, not 1. A
    // backward slice may end at -1, the place before the first element, so 2:-5:-1 becomes 2 and
    // -1 and covers positions 2, 1 and 0. A forward end below the start is raised to it, as in
    // 3:1:1.
    const Case cases[] = {
        {{7, 9, 1}, 5, 5, 5},
        {{5, 10, 1}, 5, 5, 5},
        {{3, 1, 1}, 5, 3, 3},
        {{-4, 2, 1}, 5, 0, 2},
        {{10, 0, -1}, 5, 4, 0},
        {{2, -5, -1}, 5, 2, -1},
        {{4, -1, -1}, 5, 4, -1},
        {{-1, -1, -1}, 0, -1, -1},
        {{0, 0, 1}, 0, 0, 0},
        {{-7, -9, -1}, 5, -1, -1},
        {{INT32_MIN, INT32_MAX, 1}, 5, 0, 5},
        {{INT32_MAX, INT32_MIN, INT32_MIN}, 5, 4, -1},
    };
    for (const Case& c : cases)
    {
        // 99 is no expected result, so an output that is left unwritten fails the case.
        swig::difference_type ii = 99, jj = 99;
        swig::slice_adjust(c.slice.i, c.slice.j, c.slice.step, c.size, ii, jj);
        EXPECT_EQ(ii, c.ii) << c.slice.i << ":" << c.slice.j << ":" << c.slice.step;
        EXPECT_EQ(jj, c.jj) << c.slice.i << ":" << c.slice.j << ":" << c.slice.step;
    }
}

TEST(Slices, Reads)
{
    struct Case
    {
        Slice slice;
        Vector expected;
    };
    // A step past the end still yields the first element: 0:5:7 reads position 0 and stops. The
    // largest int as step checks that advancing the position does not wrap round.
    const Case cases[] = {
        {{7, 9, 1}, {}},
        {{5, 10, 1}, {}},
        {{3, 1, 1}, {}},
        {{-4, 2, 1}, {"a", "b"}},
        {{10, 0, -1}, {"e", "d", "c", "b"}},
        {{2, -5, -1}, {"c", "b", "a"}},
        {{4, -1, -1}, {"e", "d", "c", "b", "a"}},
        {{0, 5, 2}, {"a", "c", "e"}},
        {{0, 5, 3}, {"a", "d"}},
        {{0, 5, 7}, {"a"}},
        {{4, -1, -2}, {"e", "c", "a"}},
        {{INT32_MIN, INT32_MAX, INT32_MAX}, {"a"}},
    };
    for (const Case& c : cases)
    {
        // The result is a new vector owned by the caller, hence the unique_ptr.
        std::unique_ptr<Vector> slice(swig::getslice(&five, c.slice.i, c.slice.j, c.slice.step));
        EXPECT_EQ(*slice, c.expected) << c.slice.i << ":" << c.slice.j << ":" << c.slice.step;
    }
    const Vector empty;
    std::unique_ptr<Vector> none(swig::getslice(&empty, -1, -1, -1));
    EXPECT_TRUE(none->empty());
}

TEST(Slices, Assignments)
{
    struct Case
    {
        Slice slice;
        Vector assigned;
        Vector expected;
    };
    // With step 1 the length may change: 1:4:1 replaces b, c and d by one x, and the empty slice
    // 3:1:1 inserts before d. With other steps values are paired in visiting order, so 3:0:-2 puts
    // x at position 3 and y at 1.
    const Case cases[] = {
        {{7, 9, 1}, {"x"}, {"a", "b", "c", "d", "e", "x"}},
        {{3, 1, 1}, {"x"}, {"a", "b", "c", "x", "d", "e"}},
        {{1, 4, 1}, {"x"}, {"a", "x", "e"}},
        {{1, 3, 1}, {"x", "y", "z"}, {"a", "x", "y", "z", "d", "e"}},
        {{0, 2, 1}, {}, {"c", "d", "e"}},
        {{4, -1, -1}, {"p", "q", "r", "s", "t"}, {"t", "s", "r", "q", "p"}},
        {{0, 5, 2}, {"x", "y", "z"}, {"x", "b", "y", "d", "z"}},
        {{3, 0, -2}, {"x", "y"}, {"a", "y", "c", "x", "e"}},
    };
    for (const Case& c : cases)
    {
        Vector vector = five;
        swig::setslice(&vector, c.slice.i, c.slice.j, c.slice.step, c.assigned);
        EXPECT_EQ(vector, c.expected) << c.slice.i << ":" << c.slice.j << ":" << c.slice.step;
    }
}

TEST(Slices, ExtendedAssignmentOfOtherLengthChangesNothing)
{
    // Step -1 counts as extended although it covers neighbouring elements, so its five positions
    // need five values.
    const struct
    {
        Slice slice;
        Vector assigned;
        const char* message;
    } cases[] = {
        {{4, -1, -1}, {"p"}, "attempt to assign sequence of size 1 to extended slice of size 5"},
        {{0, 5, 2}, {"x", "y"}, "attempt to assign sequence of size 2 to extended slice of size 3"},
    };
    for (const auto& c : cases)
    {
        Vector vector = five;
        try
        {
            swig::setslice(&vector, c.slice.i, c.slice.j, c.slice.step, c.assigned);
            ADD_FAILURE() << "no exception for " << c.message;
        }
        catch (const std::invalid_argument& error)
        {
            EXPECT_STREQ(error.what(), c.message);
        }
        // The length has to be checked before the first write, or a refused assignment would leave
        // a partly changed vector.
        EXPECT_EQ(vector, five);
    }
}

TEST(Slices, AssignmentOfTheVectorToItself)
{
    // The values assigned are those from before the call. For 4:-1:-1 a plain element-by-element
    // copy would read positions it had already overwritten and give a, b, c, b, a.
    const struct
    {
        Slice slice;
        Vector expected;
    } cases[] = {
        {{1, 2, 1}, {"a", "a", "b", "c", "d", "e", "c", "d", "e"}},
        {{0, 5, 1}, five},
        {{5, 5, 1}, {"a", "b", "c", "d", "e", "a", "b", "c", "d", "e"}},
        {{4, -1, -1}, {"e", "d", "c", "b", "a"}},
    };
    for (const auto& c : cases)
    {
        Vector vector = five;
        swig::setslice(&vector, c.slice.i, c.slice.j, c.slice.step, vector);
        EXPECT_EQ(vector, c.expected) << c.slice.i << ":" << c.slice.j << ":" << c.slice.step;
    }
}

TEST(Slices, Deletions)
{
    struct Case
    {
        Slice slice;
        Vector expected;
    };
    // -1 is not the last element here: -1:-6:-1 clamps to -1 and -1 and removes nothing, while
    // 4:-6:-1 removes everything. In 3:0:-3 the end 0 is excluded, so only d goes.
    const Case cases[] = {
        {{7, 9, 1}, five},
        {{1, 100, 1}, {"a"}},
        {{4, -1, -2}, {"b", "d"}},
        {{0, 5, 2}, {"b", "d"}},
        {{1, 5, 3}, {"a", "c", "d"}},
        {{4, -6, -1}, {}},
        {{-1, -6, -1}, five},
        {{3, 0, -3}, {"a", "b", "c", "e"}},
        {{0, 5, 7}, {"b", "c", "d", "e"}},
    };
    for (const Case& c : cases)
    {
        Vector vector = five;
        swig::delslice(&vector, c.slice.i, c.slice.j, c.slice.step);
        EXPECT_EQ(vector, c.expected) << c.slice.i << ":" << c.slice.j << ":" << c.slice.step;
    }
}

TEST(Slices, ZeroStepIsRefusedEvenOnEmptyVector)
{
    for (Vector vector : {five, Vector{}})
    {
        EXPECT_THROW(swig::getslice(&vector, 0, 1, 0), std::invalid_argument);
        EXPECT_THROW(swig::setslice(&vector, 0, 1, 0, Vector{}), std::invalid_argument);
        EXPECT_THROW(swig::delslice(&vector, 0, 1, 0), std::invalid_argument);
    }
    swig::difference_type ii = 0, jj = 0;
    try
    {
        // The zero step is refused even though the range and the vector are both empty.
        swig::slice_adjust(0, 0, 0, 0, ii, jj);
        ADD_FAILURE() << "no exception";
    }
    catch (const std::invalid_argument& error)
    {
        EXPECT_STREQ(error.what(), "slice step cannot be zero");
    }
}

TEST(Slices, IndexNormalisation)
{
    // Unlike slice bounds, a single index counts from the end when negative and is never clamped:
    // for size 5 the valid range is -5 to 4, and -5 gives 0.
    EXPECT_EQ(swig::check_index(-5, 5), 0u);
    EXPECT_EQ(swig::check_index(-1, 5), 4u);
    EXPECT_EQ(swig::check_index(4, 5), 4u);
    for (int index : {5, -6, INT32_MIN, INT32_MAX})
        EXPECT_THROW(swig::check_index(index, 5), std::out_of_range) << index;
    EXPECT_THROW(swig::check_index(0, 0), std::out_of_range);
}

TEST(Slices, Pop)
{
    Vector vector = {"a", "b", "c"};
    EXPECT_EQ(swig::pop(&vector), "c");
    EXPECT_EQ(vector, (Vector{"a", "b"}));
    Vector empty;
    try
    {
        swig::pop(&empty);
        ADD_FAILURE() << "no exception";
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_STREQ(error.what(), "pop from empty container");
    }
}

} // namespace
