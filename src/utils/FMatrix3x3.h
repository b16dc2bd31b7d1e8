#ifndef UTILS_FMATRIX3X3_H
#define UTILS_FMATRIX3X3_H

#include "utils/Point3.h"

namespace lamira
{

/// A 3x3 matrix of doubles that transforms model vertices; the identity by default.
/// Column c of the result takes m[0][c], m[1][c], m[2][c]: x' = m[0][0] x + m[1][0] y + m[2][0] z, and so on.
class FMatrix3x3
{
  public:
    double m[3][3];

    FMatrix3x3()
    {
        for (int row = 0; row < 3; ++row)
        {
            for (int col = 0; col < 3; ++col)
            {
                m[row][col] = (row == col) ? 1.0 : 0.0;
            }
        }
    }

    /// Transforms a vertex given in millimetres and returns it in micrometres, rounded half away from zero.
    Point3 apply(double x_mm, double y_mm, double z_mm) const
    {
        return Point3(toMicrometres(m[0][0] * x_mm + m[1][0] * y_mm + m[2][0] * z_mm),
                      toMicrometres(m[0][1] * x_mm + m[1][1] * y_mm + m[2][1] * z_mm),
                      toMicrometres(m[0][2] * x_mm + m[1][2] * y_mm + m[2][2] * z_mm));
    }

    /// Transforms a point in micrometres, rounding each coordinate half away from zero.
    Point3 apply(const Point3& p) const
    {
        const double x = static_cast<double>(p.x);
        const double y = static_cast<double>(p.y);
        const double z = static_cast<double>(p.z);
        return Point3(roundHalfAway(m[0][0] * x + m[1][0] * y + m[2][0] * z),
                      roundHalfAway(m[0][1] * x + m[1][1] * y + m[2][1] * z),
                      roundHalfAway(m[0][2] * x + m[1][2] * y + m[2][2] * z));
    }

  private:
    static coord_t roundHalfAway(double value) { return static_cast<coord_t>(value + (value < 0.0 ? -0.5 : 0.5)); }

    static coord_t toMicrometres(double millimetres) { return roundHalfAway(millimetres * 1000.0); }
};

} // namespace lamira

#endif // UTILS_FMATRIX3X3_H
