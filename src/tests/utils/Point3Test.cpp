/*
 * Checks integer vector arithmetic per component, and the matrix that turns millimetre doubles
 * into micrometre points.
 */
#include "utils/Point3.h"

#include <gtest/gtest.h>

#include "utils/FMatrix3x3.h"

namespace lamira
{

TEST(Point3Test, ComponentWiseArithmetic)
{
    // Division truncates towards zero: -7 / 2 gives -3, not -4.
    EXPECT_EQ(Point3(7, -7, 9) / Point3(2, 2, 4), Point3(3, -3, 2));
    EXPECT_EQ(Point3(1, 2, 3) * Point3(4, 5, 6), Point3(4, 10, 18));
    EXPECT_EQ(Point3(1, 2, 3) + Point3(10, 20, 30), Point3(11, 22, 33));
    EXPECT_EQ(Point3(1, 2, 3) - Point3(10, 20, 30), Point3(-9, -18, -27));

    Point3 p(10, 20, 30);
    p += Point3(1, 1, 1);
    p -= Point3(2, 2, 2);
    p *= Point3(2, 3, 4);
    p /= Point3(3, 3, 3);
    // For z: 30, 31, 29, 116, and then 116 / 3 truncates to 38.
    EXPECT_EQ(p, Point3(6, 19, 38));
    EXPECT_NE(p, Point3(6, 19, 39));
}

TEST(Point3Test, CoordinatesAre64Bit)
{
    const coord_t big = coord_t(1) << 40;
    EXPECT_EQ(Point3(big, 0, 0) * Point3(4, 1, 1), Point3(big * 4, 0, 0));
}

TEST(FMatrix3x3Test, IdentityRoundsMillimetresHalfAwayFromZero)
{
    const FMatrix3x3 identity;
    EXPECT_EQ(identity.apply(0.0004, 0.0006, -0.0006), Point3(0, 1, -1));
    EXPECT_EQ(identity.apply(Point3(5, -6, 7)), Point3(5, -6, 7));
}

TEST(FMatrix3x3Test, RowsOfTheTextAreColumnsOfM)
{
    FMatrix3x3 matrix;
    matrix.m[1][0] = 2; // x' = x + 2y
    // Doubles are millimetres, so 1 + 2 * 1 = 3 becomes 3000; the Point3 overload below keeps its
    // units: 10 + 2 * 20 = 50.
    EXPECT_EQ(matrix.apply(1.0, 1.0, 0.0), Point3(3000, 1000, 0));
    EXPECT_EQ(matrix.apply(Point3(10, 20, 30)), Point3(50, 20, 30));
}

} // namespace lamira
