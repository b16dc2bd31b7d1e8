#include "utils/PolygonProximityLinker.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/StlFiles.h"
#include "tests/utils/polygonFixtures.h"

namespace lamira
{

namespace
{

using Path = ClipperLib::Path;

/// A link as plain data: its two end points (in a fixed order), distance and type.
using LinkRecord = std::tuple<Point, Point, int64_t, ProximityPointLinkType>;

bool lessPoint(const Point& a, const Point& b)
{
    return a.X < b.X || (a.X == b.X && a.Y < b.Y);
}

/// The links of the linker, each with its smaller end point first, sorted.
std::vector<LinkRecord> linkRecords(const PolygonProximityLinker& linker)
{
    std::vector<LinkRecord> records;
    for (const ProximityPointLink& link : linker.getAllLinks())
    {
        Point first = link.a.p();
        Point second = link.b.p();
        if (lessPoint(second, first))
        {
            std::swap(first, second);
        }
        records.emplace_back(first, second, link.dist, link.type);
    }
    std::sort(records.begin(), records.end(),
              [](const LinkRecord& x, const LinkRecord& y)
              {
                  if (std::get<0>(x) != std::get<0>(y))
                  {
                      return lessPoint(std::get<0>(x), std::get<0>(y));
                  }
                  return lessPoint(std::get<1>(x), std::get<1>(y));
              });
    return records;
}

LinkRecord record(Point a, Point b, int64_t dist, ProximityPointLinkType type)
{
    if (lessPoint(b, a))
    {
        std::swap(a, b);
    }
    return LinkRecord(a, b, dist, type);
}

Polygons polygonsOf(std::initializer_list<Path> paths)
{
    Polygons result;
    for (const Path& path : paths)
    {
        result.paths.push_back(path);
    }
    return result;
}

/// The block below y = 0 from x = 0 to 2000, its top edge running from (2000, 0) to (0, 0).
const Path lower_block = {Point(0, -1000), Point(2000, -1000), Point(2000, 0), Point(0, 0)};

/// A block above y = gap from x = x0 to 3000, its bottom edge running the other way.
Path upperBlock(coord_t x0, coord_t gap)
{
    return {Point(x0, gap), Point(3000, gap), Point(3000, gap + 1000), Point(x0, gap + 1000)};
}

constexpr auto NEARBY = ProximityPointLinkType::NEARBY;
constexpr auto PROXIMITY_ENDING = ProximityPointLinkType::PROXIMITY_ENDING;
constexpr auto SHARP_CORNER = ProximityPointLinkType::SHARP_CORNER;

} // namespace

// Two blocks whose facing edges run 300 um apart in opposite directions, overlapping from x = 1000 to
// 2000: each end of the overlap is linked straight across, through the foot of the perpendicular,
// which is inserted into the other block's edge. The edges leave at right angles, so no endings.
TEST(PolygonProximityLinkerTest, FacingEdgesLinkThroughInsertedFeet)
{
    Polygons polygons = polygonsOf({lower_block, upperBlock(1000, 300)});
    const PolygonProximityLinker linker(polygons, 400);
    EXPECT_EQ(linkRecords(linker), (std::vector<LinkRecord>{record(Point(1000, 0), Point(1000, 300), 300, NEARBY),
                                                            record(Point(2000, 0), Point(2000, 300), 300, NEARBY)}));
    EXPECT_EQ(polygons.paths[0],
              (Path{Point(0, -1000), Point(2000, -1000), Point(2000, 0), Point(1000, 0), Point(0, 0)}));
    EXPECT_EQ(polygons.paths[1],
              (Path{Point(1000, 300), Point(2000, 300), Point(3000, 300), Point(3000, 1300), Point(1000, 1300)}));

    EXPECT_TRUE(linker.isLinked(Point(1000, 0)));
    EXPECT_TRUE(linker.isLinked(Point(2000, 300)));
    EXPECT_FALSE(linker.isLinked(Point(0, 0)));
    const auto links = linker.getLinks(Point(2000, 300));
    ASSERT_EQ(std::distance(links.first, links.second), 1);
    const ProximityPointLink& link = links.first->second;
    EXPECT_EQ(linker.getLink(link.b, link.a), linker.getLink(link.a, link.b));
    ASSERT_NE(linker.getLink(link.a, link.b), nullptr);
    EXPECT_EQ(linker.getLink(link.a, link.b)->dist, 300);
    EXPECT_TRUE(linker.isLinked(link.b, link.a));
    EXPECT_FALSE(linker.isLinked(link.a, link.a.next()));
    EXPECT_EQ(linker.getLink(link.a, link.a.next()), nullptr);
    const auto none = linker.getLinks(Point(0, 0));
    EXPECT_EQ(none.first, none.second);
}

TEST(PolygonProximityLinkerTest, DistanceLimitAndSnappingToEnds)
{
    const struct
    {
        const char* name;
        coord_t upper_x0;
        coord_t gap;
        std::vector<LinkRecord> links;
        size_t upper_points;
    } cases[] = {
        // Exactly the proximity distance still links.
        {"at the distance",
         1000,
         400,
         {record(Point(1000, 0), Point(1000, 400), 400, NEARBY), record(Point(2000, 0), Point(2000, 400), 400, NEARBY)},
         5},
        {"beyond the distance", 1000, 401, {}, 4},
        // The foot from (2000, 0) lands 5 um from the upper block's corner (1995, 300), and the foot
        // from that corner 5 um from (2000, 0): one link between the two existing points, with the
        // distance to the foot, and nothing inserted.
        {"foot near an end", 1995, 300, {record(Point(1995, 300), Point(2000, 0), 300, NEARBY)}, 4},
    };
    for (const auto& c : cases)
    {
        Polygons polygons = polygonsOf({lower_block, upperBlock(c.upper_x0, c.gap)});
        const PolygonProximityLinker linker(polygons, 400);
        EXPECT_EQ(linkRecords(linker), c.links) << c.name;
        EXPECT_EQ(polygons.paths[1].size(), c.upper_points) << c.name;
    }
}

TEST(PolygonProximityLinkerTest, StraightWallsAndRightAnglesGiveNoLinks)
{
    // A 300 um wide bar: its long sides are 300 apart, but the short sides are the only links (each
    // from a corner to the other end of the short side); a point never links to its own straight edge.
    Polygons bar = rectangle(0, 0, 5000, 300);
    const PolygonProximityLinker bar_linker(bar, 400);
    EXPECT_EQ(linkRecords(bar_linker),
              (std::vector<LinkRecord>{record(Point(0, 0), Point(0, 300), 300, NEARBY),
                                       record(Point(5000, 0), Point(5000, 300), 300, NEARBY)}));
    Polygons square = rectangle(0, 0, 10000, 10000);
    const PolygonProximityLinker square_linker(square, 400);
    EXPECT_TRUE(square_linker.getAllLinks().empty());
    EXPECT_EQ(square.paths, rectangle(0, 0, 10000, 10000).paths);
}

// A house with a roof apex of 2 x 14 degrees: the apex is linked to itself, and the ending lies where
// the two roof sides are 400 um apart, 400 / (2 tan 14.04 degrees) = 800 um down each side.
TEST(PolygonProximityLinkerTest, SharpCornerGetsASelfLinkAndAnEnding)
{
    Polygons house =
        polygonsOf({{Point(0, 0), Point(10000, 0), Point(10000, 10000), Point(5000, 30000), Point(0, 10000)}});
    const PolygonProximityLinker linker(house, 400);
    // 800 um along (+-5000, -20000) of length 20615: (194, 776) after truncation.
    EXPECT_EQ(linkRecords(linker),
              (std::vector<LinkRecord>{record(Point(4806, 29224), Point(5194, 29224), 400, PROXIMITY_ENDING),
                                       record(Point(5000, 30000), Point(5000, 30000), 0, SHARP_CORNER)}));
    EXPECT_EQ(house.paths[0], (Path{Point(0, 0), Point(10000, 0), Point(10000, 10000), Point(5194, 29224),
                                    Point(5000, 30000), Point(4806, 29224), Point(0, 10000)}));
    const auto apex_links = linker.getLinks(Point(5000, 30000));
    EXPECT_EQ(std::distance(apex_links.first, apex_links.second), 1) << "a corner link is entered once";
}

// The upper block's edge leaves the lower one at a slope of 3/4 (cos 0.8, tan of the half angle 1/3):
// the ending lies 1.5 x (400 - 300) = 150 um further along both sides (149 after truncation).
TEST(PolygonProximityLinkerTest, DivergingSidesEndAtTheProximityDistance)
{
    const Path lower = {Point(0, -2000), Point(4000, -2000), Point(4000, 0), Point(0, 0)};
    const Path upper = {Point(-1000, 300), Point(2000, 300), Point(4000, 1800), Point(4000, 3000), Point(-1000, 3000)};
    Polygons polygons = polygonsOf({lower, upper});
    const PolygonProximityLinker linker(polygons, 400);
    // Along (2000, 1500): 149 x 4/5 = 119, 149 x 3/5 = 89.
    EXPECT_EQ(linkRecords(linker),
              (std::vector<LinkRecord>{record(Point(0, 0), Point(0, 300), 300, NEARBY),
                                       record(Point(2000, 0), Point(2000, 300), 300, NEARBY),
                                       record(Point(2119, 389), Point(2149, 0), 400, PROXIMITY_ENDING)}));
    EXPECT_EQ(polygons.paths[0],
              (Path{Point(0, -2000), Point(4000, -2000), Point(4000, 0), Point(2149, 0), Point(2000, 0), Point(0, 0)}));
    EXPECT_EQ(polygons.paths[1], (Path{Point(-1000, 300), Point(0, 300), Point(2000, 300), Point(2119, 389),
                                       Point(4000, 1800), Point(4000, 3000), Point(-1000, 3000)}));
}

// Two random outlines 150-350 um apart: whatever links come out, every end is a vertex of the
// rewritten polygons, every link is found from both of its end points, lookups ignore the order of
// the ends, corner links join a position with itself, and links across the gap join positions no
// farther apart than the proximity distance (plus the 10 um, diagonally 15, by which a foot snaps to
// a segment end).
TEST(PolygonProximityLinkerTest, LinksJoinVerticesOfTheRewrittenPolygons)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<coord_t> gap(150, 350);
    for (int round = 0; round < 50; round++)
    {
        Path inner;
        Path outer;
        for (int vertex = 0; vertex < 24; vertex++)
        {
            const double angle = 2 * M_PI * vertex / 24;
            const coord_t r = 3000 + gap(random);
            inner.emplace_back(static_cast<coord_t>(3000 * std::cos(angle)),
                               static_cast<coord_t>(3000 * std::sin(angle)));
            outer.emplace_back(static_cast<coord_t>(r * std::cos(angle + 0.1)),
                               static_cast<coord_t>(r * std::sin(angle + 0.1)));
        }
        std::reverse(inner.begin(), inner.end()); // the ring's hole
        Polygons polygons = polygonsOf({outer, inner});
        const PolygonProximityLinker linker(polygons, 400);
        ASSERT_FALSE(linker.getAllLinks().empty());
        std::set<std::pair<coord_t, coord_t>> vertices;
        for (ConstPolygonRef polygon : polygons)
        {
            for (const Point& p : polygon)
            {
                vertices.emplace(p.X, p.Y);
            }
        }
        for (const ProximityPointLink& link : linker.getAllLinks())
        {
            EXPECT_TRUE(vertices.count({link.a.p().X, link.a.p().Y})) << round;
            EXPECT_TRUE(vertices.count({link.b.p().X, link.b.p().Y})) << round;
            EXPECT_EQ(linker.getLink(link.b, link.a), &link);
            for (const Point& end : {link.a.p(), link.b.p()})
            {
                const auto range = linker.getLinks(end);
                EXPECT_TRUE(
                    std::any_of(range.first, range.second, [&link](const auto& entry) { return entry.second == link; }))
                    << round;
            }
            if (link.type == SHARP_CORNER)
            {
                EXPECT_TRUE(link.a == link.b);
                continue;
            }
            EXPECT_FALSE(link.a == link.b);
            if (link.type == NEARBY)
            {
                EXPECT_LE(length(link.a.p() - link.b.p()), 400 + 15) << round;
            }
        }
    }
}

TEST(PolygonProximityLinkerTest, DebugPictureShowsLinksByDistance)
{
    test::TemporaryDirectory directory;
    const std::string path = directory.path("links.svg");
    Polygons polygons = polygonsOf(
        {Path{Point(0, -2000), Point(4000, -2000), Point(4000, 0), Point(0, 0)},
         Path{Point(-1000, 300), Point(2000, 300), Point(4000, 1800), Point(4000, 3000), Point(-1000, 3000)}});
    const PolygonProximityLinker linker(polygons, 400);
    linker.proximity2HTML(path.c_str());
    const std::string text = test::readFile(path);
    const auto count = [&text](const std::string& part)
    {
        size_t found = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        {
            found++;
        }
        return found;
    };
    EXPECT_EQ(count("stroke:rgb(255,0,0)"), 2u) << "the two links 300 um across";
    EXPECT_EQ(count("stroke:rgb(0,255,0)"), 1u) << "the ending at 400 um";
    EXPECT_EQ(count("r=\"5\""), 6u + 7u) << "every point of the rewritten polygons";
    EXPECT_EQ(count("r=\"3\""), 6u) << "both ends of every link";
    EXPECT_EQ(count("<polygon points="), 2u);
    EXPECT_EQ(text.rfind("</svg>\n"), text.size() - 7);

    // Link lines join whole-pixel positions with a stroke width of 1. The box (-1200, -2200) to
    // (4200, 3200) fills 1230 of the 2048 pixels (margins 409 and 204) at 1230 / 5400 pixels per
    // micrometre, so the link from (0, 0) to (0, 300) runs from (682, 1341) to (682, 1273).
    const std::regex link_line("<line x1=\"-?[0-9]+\" y1=\"-?[0-9]+\" x2=\"-?[0-9]+\" y2=\"-?[0-9]+\" "
                               "style=\"stroke:rgb\\((255,0|0,255),0\\);stroke-width:1\" />");
    size_t lines = 0;
    for (size_t at = text.find("<line"); at != std::string::npos; at = text.find("<line", at + 1))
    {
        const std::string line = text.substr(at, text.find('\n', at) - at);
        EXPECT_TRUE(std::regex_match(line, link_line)) << line;
        lines++;
    }
    EXPECT_EQ(lines, 3u);
    const std::string style = " style=\"stroke:rgb(255,0,0);stroke-width:1\" />";
    EXPECT_EQ(count("<line x1=\"682\" y1=\"1341\" x2=\"682\" y2=\"1273\"" + style) +
                  count("<line x1=\"682\" y1=\"1273\" x2=\"682\" y2=\"1341\"" + style),
              1u);
}

} // namespace lamira
