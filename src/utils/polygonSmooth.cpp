// Smoothing of polygons: short segments, zigzag steps and sharp inward corners.
#include <cmath>

#include "utils/ListPolyIt.h"
#include "utils/linearAlg2D.h"
#include "utils/polygon.h"

namespace lamira
{

namespace
{

/// Points closer than this (squared, um^2) count as duplicates before corners are cut (below 10 um).
constexpr coord_t near_duplicate_distance2 = 99;
/// A corner whose chord is within this of the shortcut length (um) only loses its point.
constexpr int64_t shortcut_length_slack = 10;
/// Cosine above which a corner is a needle, and the needle's largest squared width (um^2, below 20 um).
constexpr double needle_cos_angle = 0.9999;
constexpr coord_t needle_width2 = 399;

/// Positive when p lies left of the directed line from a to b, zero on it, negative right of it.
coord_t side(const Point& p, const Point& a, const Point& b)
{
    return cross(b - a, p - a);
}

/// The cosine of the angle between two legs of a corner; not a number when a leg has length 0.
float cosineOfCorner(const Point& leg0, const Point& leg2)
{
    const double dot_mm2 = static_cast<double>(dot(leg0, leg2)) / 1000.0 / 1000.0;
    return static_cast<float>(dot_mm2 / lengthMm(leg0) / lengthMm(leg2));
}

/// Removes the element at position from its list.
void removeAt(const ListPolyIt& position)
{
    position.poly->erase(position.it);
}

/// Removes every element strictly between from and to, walking forward from from.
void removeBetween(const ListPolyIt& from, const ListPolyIt& to)
{
    ListPolyIt position = from.next();
    while (position != to)
    {
        const ListPolyIt following = position.next();
        removeAt(position);
        position = following;
    }
}

/// Drops each point closer than 10 um to its successor, once round from the first point; removing the
/// first point ends the round. A lone point is kept.
void removeNearDuplicates(ListPolygon& list)
{
    ListPolyIt current(list, list.begin());
    do
    {
        const ListPolyIt following = current.next();
        if (following == current)
        {
            return;
        }
        if (lengthSquared(current.p() - following.p()) <= near_duplicate_distance2)
        {
            removeAt(current);
        }
        current = following;
    } while (current.it != list.begin());
}

/// p moved toward target by progress (0..1) of the way, in single precision, truncated toward zero.
Point movedToward(const Point& p, const Point& target, float progress)
{
    const Point difference = target - p;
    return p + Point(static_cast<coord_t>(static_cast<float>(difference.X) * progress),
                     static_cast<coord_t>(static_cast<float>(difference.Y) * progress));
}

/// Whether the walk of a complex corner cut has stopped on one side.
bool converged(bool is_blocked, bool is_too_far)
{
    return is_blocked || is_too_far;
}

/// The shared rule of Polygons::smooth and smooth_outward: fewer than 3 points dropped, triangles copied,
/// the rest through operation and dropped when left with fewer than 3 points.
template <typename Operation> Polygons smoothEach(const Polygons& polygons, Operation operation)
{
    Polygons result;
    for (ConstPolygonRef polygon : polygons)
    {
        if (polygon.size() < 3)
        {
            continue;
        }
        if (polygon.size() == 3)
        {
            result.add(polygon);
            continue;
        }
        operation(polygon, result.newPoly());
        if (result.back().size() < 3)
        {
            result.remove(static_cast<unsigned int>(result.size() - 1));
        }
    }
    return result;
}

} // namespace

void ConstPolygonRef::smooth2(int remove_length, PolygonRef result) const
{
    const ConstPolygonRef& thiss = *this;
    const size_t point_count = size();
    if (point_count == 0)
    {
        return;
    }
    result.add(thiss[0]);
    const coord_t limit = remove_length;
    for (size_t point_idx = 1; point_idx < point_count;)
    {
        const Point& last = thiss[point_idx - 1];
        const Point& now = thiss[point_idx];
        const Point& next = thiss[(point_idx + 1) % point_count];
        if (withinLength(last - now, limit) && withinLength(now - next, limit))
        {
            // now is dropped; the point after it is kept and becomes the last of the next test.
            if (point_idx + 1 < point_count)
            {
                result.add(next);
            }
            point_idx += 2;
        }
        else
        {
            result.add(now);
            point_idx++;
        }
    }
}

void ConstPolygonRef::smooth(int remove_length, PolygonRef result) const
{
    const ConstPolygonRef& thiss = *this;
    const size_t point_count = size();
    LAMIRA_ASSERT(point_count >= 3 && "smoothing needs a polygon of at least 3 points");
    result.add(thiss[0]);
    Point chord_turn = rotate90CCW(thiss[2] - thiss[0]);
    coord_t chord_length = length(thiss[2] - thiss[0]);
    bool keep_next = false;
    for (size_t point_idx = 1; point_idx < point_count; point_idx++)
    {
        const Point& p1 = thiss[point_idx];
        const Point& p2 = thiss[(point_idx + 1) % point_count];
        const Point& p3 = thiss[(point_idx + 2) % point_count];
        const Point segment = p2 - p1;
        const Point next_chord = p3 - p1;
        const coord_t segment_length = length(segment);
        const coord_t next_chord_length = length(next_chord);
        const Point next_chord_turn = rotate90CCW(next_chord);
        const coord_t d1 = dot(chord_turn, segment);
        const coord_t d2 = dot(next_chord_turn, segment);
        const bool drop = !keep_next && segment_length <= static_cast<coord_t>(remove_length) && d1 < 0 && d2 <= 0 &&
                          -d1 > segment_length * chord_length / 2 && -d2 > segment_length * next_chord_length / 2;
        if (drop)
        {
            keep_next = true;
        }
        else
        {
            result.add(p1);
            keep_next = false;
        }
        chord_turn = next_chord_turn;
        chord_length = next_chord_length;
    }
}

void ConstPolygonRef::smooth_outward(AngleDegrees min_angle, int shortcut_length, PolygonRef result) const
{
    const int64_t shortcut = shortcut_length;
    const int64_t shortcut2 = shortcut * shortcut;
    const float cos_min_angle = static_cast<float>(std::cos(static_cast<double>(min_angle) / 180.0 * M_PI));

    ListPolygon list;
    ListPolyIt::convertPolygonToList(*this, list);
    if (list.empty())
    {
        return;
    }
    removeNearDuplicates(list);

    ListPolyIt p1_it(list, list.begin());
    do
    {
        ListPolyIt p0_it = p1_it.prev();
        ListPolyIt p2_it = p1_it.next();
        const Point p0 = p0_it.p();
        const Point p1 = p1_it.p();
        const Point p2 = p2_it.p();
        const Point leg0 = p0 - p1;
        const Point leg2 = p2 - p1;
        const float cos_angle = cosineOfCorner(leg0, leg2);
        // A corner left of its chord points inward; a not-a-number cosine never cuts.
        if (!(side(p1, p0, p2) > 0 && cos_angle > cos_min_angle))
        {
            p1_it = p1_it.next();
            continue;
        }
        const Point chord = p2 - p0;
        if (lengthSquared(chord) >= shortcut2)
        {
            smooth_corner_simple(p0, p1, p2, p0_it, p1_it, p2_it, leg0, leg2, chord, shortcut, cos_angle);
        }
        else if (smooth_corner_complex(p1, p0_it, p2_it, shortcut))
        {
            return;
        }
        p1_it = p2_it;
    } while (p1_it.it != list.begin());

    ListPolyIt::convertListPolygonToPolygon(list, result);
}

void ConstPolygonRef::smooth_corner_simple(Point p0, Point p1, Point p2, ListPolyIt p0_it, ListPolyIt p1_it,
                                           ListPolyIt p2_it, Point leg0, Point leg2, Point chord,
                                           int64_t shortcut_length, float cos_angle)
{
    const int64_t chord2 = lengthSquared(chord);
    if (chord2 <= shortcut_length * (shortcut_length + shortcut_length_slack))
    {
        removeAt(p1_it); // the chord already has about the shortcut length
        return;
    }
    if (static_cast<double>(cos_angle) > needle_cos_angle && LinearAlg2D::getDist2FromLine(p2, p0, p1) <= needle_width2)
    {
        removeAt(p1_it); // a needle
        return;
    }
    // The distance from p1 along each leg at which a cut of the shortcut length meets both legs.
    const int64_t a1 = static_cast<int64_t>(static_cast<double>(shortcut_length / 2) /
                                            std::sin(std::acos(static_cast<double>(cos_angle)) * 0.5));
    const int64_t a1_2 = a1 * a1;
    const int64_t leg0_2 = lengthSquared(leg0);
    const int64_t leg2_2 = lengthSquared(leg2);
    Point on_leg;
    if (a1_2 < leg0_2 && a1_2 < leg2_2)
    {
        ListPolyIt::insertPointNonDuplicate(p0_it, p1_it, p1 + withLength(leg0, a1));
        ListPolyIt::insertPointNonDuplicate(p1_it, p2_it, p1 + withLength(leg2, a1));
    }
    else if (leg2_2 < leg0_2)
    {
        if (LinearAlg2D::getPointOnLineWithDist(p2, p1, p0, shortcut_length, on_leg))
        {
            ListPolyIt::insertPointNonDuplicate(p0_it, p1_it, on_leg);
        }
    }
    else if (LinearAlg2D::getPointOnLineWithDist(p0, p1, p2, shortcut_length, on_leg))
    {
        ListPolyIt::insertPointNonDuplicate(p1_it, p2_it, on_leg);
    }
    removeAt(p1_it);
}

void ConstPolygonRef::smooth_outward_step(Point p1, int64_t shortcut_length2, ListPolyIt& p0_it, ListPolyIt& p2_it,
                                          bool& forward_is_blocked, bool& backward_is_blocked, bool& forward_is_too_far,
                                          bool& backward_is_too_far)
{
    const Point p0 = p0_it.p();
    const Point p2 = p2_it.p();
    const bool walk_forward =
        !converged(forward_is_blocked, forward_is_too_far) &&
        (converged(backward_is_blocked, backward_is_too_far) || lengthSquared(p2 - p1) < lengthSquared(p0 - p1));
    if (walk_forward)
    {
        const ListPolyIt n = p2_it.next();
        if (side(p2, p0, n.p()) < 0)
        {
            forward_is_blocked = true;
        }
        else if (lengthSquared(n.p() - p0) > shortcut_length2)
        {
            forward_is_too_far = true;
        }
        else
        {
            p2_it = n;
            backward_is_blocked = false;
            backward_is_too_far = false;
        }
        return;
    }
    const ListPolyIt m = p0_it.prev();
    if (side(p0, m.p(), p2) < 0)
    {
        backward_is_blocked = true;
    }
    else if (lengthSquared(p2 - m.p()) > shortcut_length2)
    {
        backward_is_too_far = true;
    }
    else
    {
        p0_it = m;
        forward_is_blocked = false;
        forward_is_too_far = false;
    }
}

bool ConstPolygonRef::smooth_corner_complex(Point p1, ListPolyIt& p0_it, ListPolyIt& p2_it, int64_t shortcut_length)
{
    const int64_t shortcut_length2 = shortcut_length * shortcut_length;
    bool forward_is_blocked = false;
    bool backward_is_blocked = false;
    bool forward_is_too_far = false;
    bool backward_is_too_far = false;
    while (true)
    {
        if (converged(forward_is_blocked, forward_is_too_far) && converged(backward_is_blocked, backward_is_too_far))
        {
            if (forward_is_too_far && backward_is_too_far &&
                lengthSquared(p0_it.prev().p() - p2_it.next().p()) < shortcut_length2)
            {
                // Both sides are too far alone, but the next pair of points together is not.
                p2_it = p2_it.next();
                p0_it = p0_it.prev();
                forward_is_too_far = false;
                backward_is_too_far = false;
                continue;
            }
            break;
        }
        smooth_outward_step(p1, shortcut_length2, p0_it, p2_it, forward_is_blocked, backward_is_blocked,
                            forward_is_too_far, backward_is_too_far);
        if (p0_it.prev() == p2_it || p0_it == p2_it)
        {
            // The walk went round the whole polygon.
            if (forward_is_too_far && backward_is_too_far)
            {
                break;
            }
            return true;
        }
    }

    const Point p0 = p0_it.p();
    const Point p2 = p2_it.p();
    const Point chord = p2 - p0;
    const int64_t chord2 = lengthSquared(chord);
    if (std::llabs(chord2 - shortcut_length2) < shortcut_length_slack * shortcut_length)
    {
        // The chord already has about the shortcut length.
    }
    else if (!forward_is_blocked && !backward_is_blocked)
    {
        // Both sides stopped too far: cut across the next segments of both sides at the shortcut length.
        const ListPolyIt m = p0_it.prev();
        const ListPolyIt n = p2_it.next();
        const coord_t chord_length = length(chord);
        const coord_t wide_length = length(m.p() - n.p());
        const double quotient = (static_cast<double>(shortcut_length - chord_length) / 1000.0) /
                                (static_cast<double>(wide_length - chord_length) / 1000.0);
        const float progress = quotient < 1.0 ? static_cast<float>(quotient) : 1.0f;
        LAMIRA_ASSERT(progress >= 0.0f && progress <= 1.0f &&
                      "shortcut length must be between last length and new length");
        const Point new_p0 = movedToward(p0, m.p(), progress);
        const Point new_p2 = movedToward(p2, n.p(), progress);
        p0_it = ListPolyIt::insertPointNonDuplicate(m, p0_it, new_p0);
        p2_it = ListPolyIt::insertPointNonDuplicate(p2_it, n, new_p2);
    }
    else if (forward_is_blocked && !backward_is_blocked)
    {
        const ListPolyIt m = p0_it.prev();
        Point on_segment;
        if (LinearAlg2D::getPointOnLineWithDist(p2, p0, m.p(), shortcut_length, on_segment))
        {
            p0_it = ListPolyIt::insertPointNonDuplicate(m, p0_it, on_segment);
        }
        else if (length(p2 - m.p()) < lengthSquared(p2 - p0)) // a length against a squared length
        {
            p0_it = m;
        }
    }
    else if (backward_is_blocked && !forward_is_blocked)
    {
        const ListPolyIt n = p2_it.next();
        Point on_segment;
        if (LinearAlg2D::getPointOnLineWithDist(p0, p2, n.p(), shortcut_length, on_segment))
        {
            p2_it = ListPolyIt::insertPointNonDuplicate(p2_it, n, on_segment);
        }
        else if (length(n.p() - p0) < lengthSquared(p2 - p0)) // a length against a squared length
        {
            p2_it = n;
        }
    }
    removeBetween(p0_it, p2_it);
    return false;
}

Polygons Polygons::smooth2(int remove_length, int min_area) const
{
    Polygons result;
    for (ConstPolygonRef polygon : *this)
    {
        if (polygon.empty())
        {
            continue;
        }
        if (polygon.area() < static_cast<double>(min_area) || polygon.size() <= 5)
        {
            result.add(polygon);
            continue;
        }
        polygon.smooth2(remove_length, result.newPoly());
    }
    return result;
}

Polygons Polygons::smooth(int remove_length) const
{
    return smoothEach(*this, [remove_length](ConstPolygonRef polygon, PolygonRef result)
                      { polygon.smooth(remove_length, result); });
}

Polygons Polygons::smooth_outward(AngleDegrees min_angle, int shortcut_length) const
{
    return smoothEach(*this, [min_angle, shortcut_length](ConstPolygonRef polygon, PolygonRef result)
                      { polygon.smooth_outward(min_angle, shortcut_length, result); });
}

} // namespace lamira
