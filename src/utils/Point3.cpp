#include "utils/Point3.h"

namespace lamira
{

Point3 Point3::operator+(const Point3& p) const
{
    return Point3(x + p.x, y + p.y, z + p.z);
}

Point3 Point3::operator-(const Point3& p) const
{
    return Point3(x - p.x, y - p.y, z - p.z);
}

Point3 Point3::operator*(const Point3& p) const
{
    return Point3(x * p.x, y * p.y, z * p.z);
}

Point3 Point3::operator/(const Point3& p) const
{
    return Point3(x / p.x, y / p.y, z / p.z);
}

Point3& Point3::operator+=(const Point3& p)
{
    return *this = *this + p;
}

Point3& Point3::operator-=(const Point3& p)
{
    return *this = *this - p;
}

Point3& Point3::operator*=(const Point3& p)
{
    return *this = *this * p;
}

Point3& Point3::operator/=(const Point3& p)
{
    return *this = *this / p;
}

bool Point3::operator==(const Point3& p) const
{
    return x == p.x && y == p.y && z == p.z;
}

bool Point3::operator!=(const Point3& p) const
{
    return !(*this == p);
}

std::ostream& operator<<(std::ostream& out, const Point3& p)
{
    return out << "(" << p.x << ", " << p.y << ", " << p.z << ")";
}

} // namespace lamira
