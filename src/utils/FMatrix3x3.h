#ifndef UTILS_FMATRIX3X3_H
#define UTILS_FMATRIX3X3_H

namespace lamira
{

/// A 3x3 matrix of doubles that transforms model vertices; the identity by default.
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
};

} // namespace lamira

#endif // UTILS_FMATRIX3X3_H
