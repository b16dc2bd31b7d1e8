/*
 * Checks the documents an SVG object writes by drawing into a file in a temporary directory,
 * reading the file back and comparing its text, with regular expressions where only certain
 * elements matter. The writing tests keep the SVG in an inner scope, because the end tags are
 * expected in the file and only the end of the object's life can add them. Many expected
 * coordinates come from one shared box and canvas, so they can be worked out by hand. Other tests
 * ask the object for its scale and transformed points directly, and the last one passes a document
 * to a Python script.
 */
#include "utils/SVG.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

#include "tests/ProcessRunner.h"
#include "tests/StlFiles.h"
#include "tests/utils/polygonFixtures.h"

namespace lamira
{

namespace
{

// Expected in front of SVG documents only; the HTML form starts with its doctype and has no XML
// prolog.
const std::string xml_prolog = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";

/// The root element of a canvas of the given size (pixels).
std::string svgRoot(int width, int height)
{
    // The root element is left open here, so an expected document has to add the closing tag
    // itself.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" style=\"width:" + std::to_string(width) +
           "px;height:" + std::to_string(height) + "px\">\n";
}

/// A 10 mm box on a 500 x 500 canvas: margins (100, 50), 0.03 pixels per micrometre, so x runs
/// from 100 to 400 and y from 450 (box bottom) up to 150 (box top).
const AABB ten_mm_box(Point(0, 0), Point(10000, 10000));
// The margins are a fifth of the width and a tenth of the height on each side, which leaves 300 x
// 400 pixels. The scale is the smaller of 300 / 10000 and 400 / 10000, so the box fills the width
// and leaves 100 spare pixels above it.
const Point small_canvas(500, 500);

} // namespace

// GoogleTest builds a new fixture object for each test, so files of one test cannot meet those of
// another. An SVG that is a local of the test body is destroyed before the directory member.
class SVGTest : public testing::Test
{
  protected:
    test::TemporaryDirectory directory;
};

TEST_F(SVGTest, SvgAndHtmlDocumentsHaveTheirProloguesAndEnds)
{
    const std::string svg_path = directory.path("picture.svg");
    const std::string html_path = directory.path("picture.html");
    {
        SVG svg(svg_path.c_str(), ten_mm_box, small_canvas, SVG::Color::NONE);
        svg.writeLine(Point(0, 0), Point(10000, 10000), SVG::Color::RED, 2);
        // A background colour adds a rectangle over the full canvas as the first element, while
        // NONE above adds no element at all.
        SVG html(html_path.c_str(), ten_mm_box, small_canvas, SVG::Color::WHITE);
    }
    // Model y grows upwards and pixel y downwards, so the line from the lower left to the upper
    // right corner runs from y 450 to y 150.
    EXPECT_EQ(test::readFile(svg_path),
              xml_prolog + svgRoot(500, 500) +
                  "<line x1=\"100.000000\" y1=\"450.000000\" x2=\"400.000000\" y2=\"150.000000\" "
                  "style=\"stroke:red;stroke-width:2.000000\" />\n</svg>\n");
    EXPECT_EQ(test::readFile(html_path), "<!DOCTYPE html><html><body>\n" + svgRoot(500, 500) +
                                             "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
                                             "</svg>\n</body></html>");
}

TEST_F(SVGTest, HtmlOnlyWhenTheNameEndsInHtml)
{
    // The decision rests on the last four characters, compared with case: "xhtml" counts although
    // it has no dot, "a.html.svg" has the letters in the wrong place, and "htm" is shorter than
    // the ending itself.
    const struct
    {
        std::string name;
        bool html;
    } cases[] = {{"a.html", true}, {"xhtml", true}, {"a.html.svg", false}, {"htm", false}, {"a.HTML", false}};
    for (const auto& c : cases)
    {
        const std::string path = directory.path(c.name);
        {
            SVG svg(path.c_str(), ten_mm_box, small_canvas, SVG::Color::NONE);
        }
        // Searching backwards from position 0 can only match at the very start, which makes this a
        // test for a prefix.
        EXPECT_EQ(test::readFile(path).rfind("<!DOCTYPE html>", 0) == 0, c.html) << c.name;
    }
}

TEST_F(SVGTest, CanvasMarginsAndScale)
{
    const std::string path = directory.path("scale.svg");
    // The margins are whole pixels: 2048 / 5 gives 409 and 2048 / 10 gives 204. The box does not
    // start at the origin, so the test also covers the subtraction of its minimum.
    SVG svg(path.c_str(), AABB(Point(-500, 1000), Point(500, 3000)), Point(2048, 2048), SVG::Color::NONE);
    // Margins (409, 204): 1230 / 1000 wide against 1640 / 2000 high, the smaller wins.
    EXPECT_DOUBLE_EQ(svg.getScale(), 0.82);
    const SVG::FloatPoint bottom_left = svg.transformF(Point(-500, 1000));
    EXPECT_FLOAT_EQ(bottom_left.x, 409.0f);
    // The bottom edge is 204 + (2048 - 409) = 1843. It is not the same as 2048 - 204 = 1844,
    // because the two margins are truncated separately.
    EXPECT_FLOAT_EQ(bottom_left.y, 1843.0f);
    EXPECT_FLOAT_EQ(bottom_left.z, 0.0f);
    const SVG::FloatPoint top_right = svg.transformF(Point(500, 3000));
    EXPECT_FLOAT_EQ(top_right.x, 409.0f + 820.0f);
    EXPECT_FLOAT_EQ(top_right.y, 1843.0f - 1640.0f);
    // The middle of the box lies 500 to the right of its left edge and 1000 above its bottom: 409
    // + 500 * 0.82 = 819 and 1843 - 1000 * 0.82 = 1023.
    EXPECT_EQ(svg.transform(Point(0, 2000)), Point(409 + 410, 204 + (2048 - 409) - 820));
}

TEST_F(SVGTest, FlatBoxTakesTheScaleOfItsOtherDirection)
{
    const std::string path = directory.path("flat.svg");
    // The box has no height, so only the width can give a scale: 300 pixels / 1000 = 0.3. The zero
    // height must neither win the comparison nor spoil the result.
    SVG svg(path.c_str(), AABB(Point(0, 0), Point(1000, 0)), small_canvas, SVG::Color::NONE);
    EXPECT_DOUBLE_EQ(svg.getScale(), 0.3);
}

TEST_F(SVGTest, ColourNames)
{
    // GRADIENT has no single colour name and 42 is none of the named values used here; both must
    // come out as "black". The failure message prints the number for that reason.
    const struct
    {
        SVG::Color color;
        const char* text;
    } cases[] = {{SVG::Color::BLACK, "black"},    {SVG::Color::WHITE, "white"},
                 {SVG::Color::GRAY, "gray"},      {SVG::Color::RED, "red"},
                 {SVG::Color::BLUE, "blue"},      {SVG::Color::GREEN, "green"},
                 {SVG::Color::YELLOW, "yellow"},  {SVG::Color::NONE, "none"},
                 {SVG::Color::GRADIENT, "black"}, {static_cast<SVG::Color>(42), "black"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(SVG::toString(c.color), c.text) << static_cast<int>(c.color);
    }
}

TEST_F(SVGTest, ElementTexts)
{
    const std::string path = directory.path("elements.svg");
    {
        SVG svg(path.c_str(), ten_mm_box, small_canvas, SVG::Color::NONE);
        svg.writeComment("a comment");
        // The flag adds a second element, a text with the model coordinates. The point itself
        // lands at 100 + 5000 * 0.03 = 250 and 450 - 5000 * 0.03 = 300.
        svg.writePoint(Point(5000, 5000), true, 3, SVG::Color::BLUE);
        // A single point makes no line, so this call must leave no trace in the expected text.
        svg.writeLines({Point(0, 0)}, SVG::Color::GREEN);
        svg.writeLines({Point(0, 0), Point(10000, 0), Point(10000, 10000)}, SVG::Color::GREEN);
        svg.writeDashedLine(Point(0, 10000), Point(10000, 10000), SVG::Color::GRAY);
        svg.writeLineRGB(Point(0, 0), Point(0, 10000), 1, 2, 3, 0.5f);
        // The pixel variant prints whole coordinates and a stroke width of 1, where writeLineRGB
        // prints six decimals.
        svg.writePixelLineRGB(Point(0, 0), Point(0, 10000), 1, 2, 3);
        svg.writeText(Point(0, 0), "label", SVG::Color::BLACK, 12);
        Polygon triangle;
        triangle.emplace_back(0, 0);
        triangle.emplace_back(10000, 0);
        triangle.emplace_back(0, 10000);
        svg.writeAreas(triangle, SVG::Color::YELLOW, SVG::Color::BLACK, 1);
    }
    // The text is compared as a whole, so the order of the calls, the number formats and even the
    // blank after the last polygon point are part of what is checked.
    EXPECT_EQ(test::readFile(path),
              xml_prolog + svgRoot(500, 500) +
                  "<!-- a comment -->\n"
                  "<circle cx=\"250.000000\" cy=\"300.000000\" r=\"3\" stroke=\"blue\" stroke-width=\"1\" "
                  "fill=\"blue\" />\n"
                  "<text x=\"250.000000\" y=\"300.000000\" style=\"font-size: 10px;\" fill=\"black\">5000,5000</text>\n"
                  "<path fill=\"none\" stroke=\"green\" stroke-width=\"1\" "
                  "d=\"M100.000000,450.000000L400.000000,450.000000L400.000000,150.000000\" />\n"
                  "<line x1=\"100.000000\" y1=\"150.000000\" x2=\"400.000000\" y2=\"150.000000\" stroke=\"gray\" "
                  "stroke-width=\"1\" stroke-dasharray=\"5,5\" />\n"
                  "<line x1=\"100.000000\" y1=\"450.000000\" x2=\"100.000000\" y2=\"150.000000\" "
                  "style=\"stroke:rgb(1,2,3);stroke-width:0.500000\" />\n"
                  "<line x1=\"100\" y1=\"450\" x2=\"100\" y2=\"150\" style=\"stroke:rgb(1,2,3);stroke-width:1\" />\n"
                  "<text x=\"100.000000\" y=\"450.000000\" style=\"font-size: 12px;\" fill=\"black\">label</text>\n"
                  "<polygon fill=\"yellow\" stroke=\"black\" stroke-width=\"1.000000\" "
                  "points=\"100.000000,450.000000 400.000000,450.000000 100.000000,150.000000 \" />\n"
                  "</svg>\n");
}

TEST_F(SVGTest, AreasOfPartsFillHolesWhite)
{
    const std::string path = directory.path("areas.svg");
    {
        SVG svg(path.c_str(), ten_mm_box, small_canvas, SVG::Color::NONE);
        // The hole is a second path after its outline. It has to be drawn later as well, since its
        // white fill covers the gray only when painted on top.
        Polygons square_with_hole = rectangle(0, 0, 10000, 10000);
        square_with_hole.paths.push_back(squareHolePath(2500, 2500, 7500, 7500));
        svg.writeAreas(square_with_hole, SVG::Color::GRAY, SVG::Color::BLACK, 1);
    }
    // The match iterators refer to this string and to the regex below, so both must stay alive and
    // unchanged during the loop.
    const std::string text = test::readFile(path);
    const std::regex polygon_element("<polygon points=\"([^\"]*)\" style=\"([^\"]*)\" />");
    std::vector<std::string> styles;
    for (std::sregex_iterator it(text.begin(), text.end(), polygon_element), end; it != end; ++it)
    {
        styles.push_back((*it)[2]);
        // Each point is written as x,y and so brings one comma; four commas mean that the first
        // corner is not repeated at the end.
        EXPECT_EQ(std::count((*it)[1].first, (*it)[1].second, ','), 4) << "four points";
    }
    EXPECT_EQ(styles, (std::vector<std::string>{"fill:gray;stroke:black;stroke-width:1.000000",
                                                "fill:white;stroke:black;stroke-width:1.000000"}));
}

TEST_F(SVGTest, GradientOutlineStartsWithTheClosingSegment)
{
    const std::string path = directory.path("gradient.svg");
    {
        SVG svg(path.c_str(), ten_mm_box, small_canvas, SVG::Color::NONE);
        // The temporary Polygons lives until the end of the whole statement, so passing its first
        // polygon on is valid here.
        svg.writePolygon(rectangle(0, 0, 10000, 10000)[0], SVG::Color::GRADIENT, 1);
        // An empty polygon has no last point from which a closing segment could start; the call
        // must still return normally.
        svg.writePolygon(Polygon(), SVG::Color::RED, 1);
    }
    const std::string text = test::readFile(path);
    // Captures the start point and the three colour parts of a segment. Lines with a named stroke
    // colour do not match.
    const std::regex line_element(
        "<line x1=\"([0-9.]+)\" y1=\"([0-9.]+)\"[^>]*stroke:rgb\\(([0-9]+),([0-9]+),([0-9]+)\\)");
    std::vector<std::vector<std::string>> found;
    for (std::sregex_iterator it(text.begin(), text.end(), line_element), end; it != end; ++it)
    {
        found.push_back({(*it)[1], (*it)[2], (*it)[3], (*it)[4], (*it)[5]});
    }
    // Segment k ends at point k and starts at the point before it (the last one for k = 0). With
    // i = 255 k over 4 points: r = i / 4; g = 11 i / 4 and b = 5 i / 4, each folded into 0..255 over
    // 510 steps (k = 1: g 701 -> 191, b 318 -> 192; k = 2: g 1402 -> 382 -> 128, b 637 -> 127;
    // k = 3: g 2103 -> 63, b 956 -> 446 -> 64).
    const std::vector<std::vector<std::string>> expected = {{"100.000000", "150.000000", "0", "0", "0"},
                                                            {"100.000000", "450.000000", "63", "191", "192"},
                                                            {"400.000000", "450.000000", "127", "128", "127"},
                                                            {"400.000000", "150.000000", "191", "63", "64"}};
    EXPECT_EQ(found, expected) << text;
}

TEST_F(SVGTest, UnopenableFileLogsAndWritesNothing)
{
    // The directory "missing" is never created, so opening the file fails.
    const std::string path = directory.path("missing/picture.svg");
    // Capturing has to begin before the SVG is constructed, or a message from the constructor
    // would be lost.
    testing::internal::CaptureStderr();
    {
        SVG svg(path.c_str(), ten_mm_box, small_canvas, SVG::Color::WHITE);
        svg.writeComment("x");
        svg.writeAreas(rectangle(0, 0, 1000, 1000), SVG::Color::GRAY, SVG::Color::BLACK, 1);
        svg.writePolygon(rectangle(0, 0, 1000, 1000)[0], SVG::Color::GRADIENT, 1);
        svg.writeText(Point(0, 0), "t", SVG::Color::BLACK, 10);
    }
    // The comparison is exact, so the failed opening is reported once and none of the later calls
    // may add a message.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ERROR] The file " + path + " could not be opened for writing.");
    EXPECT_EQ(test::readFile(path), "");
}

// Markup characters in labels and comments would make the document unreadable; they are escaped.
TEST_F(SVGTest, LabelsAndCommentsKeepTheDocumentWellFormed)
{
    const std::string path = directory.path("labels.svg");
    {
        SVG svg(path.c_str(), ten_mm_box, small_canvas, SVG::Color::NONE);
        // XML forbids two hyphens in a row inside a comment but allows angle brackets there, so
        // only the hyphens are separated. In element text the brackets and the ampersand have to
        // become entities.
        svg.writeComment("layer -- 3 <b>");
        svg.writeText(Point(0, 0), "a<b & c>d", SVG::Color::BLACK, 10);
    }
    const std::string text = test::readFile(path);
    EXPECT_NE(text.find("<!-- layer - - 3 <b> -->"), std::string::npos) << text;
    EXPECT_NE(text.find(">a&lt;b &amp; c&gt;d</text>"), std::string::npos) << text;
}

// The document read by Python's XML parser and drawn by librsvg: the drawn pixels cover exactly the
// box of the polygons (x 100-400, y 150-450 on the 500 x 500 canvas, see ten_mm_box), give or take
// the outline's stroke and anti-aliasing.
TEST_F(SVGTest, IndependentParserAndRendererAcceptTheDocument)
{
    const std::string path = directory.path("render.svg");
    {
        SVG svg(path.c_str(), ten_mm_box, small_canvas, SVG::Color::NONE);
        svg.writeComment("two parts -- one with a hole");
        Polygons areas = rectangle(0, 0, 6000, 6000);
        areas.paths.push_back(squareHolePath(2000, 2000, 4000, 4000));
        // The second square reaches the far corner of the box, so the two parts together span its
        // full width and height. It is appended last, which keeps areas[0] the outline of the
        // first square.
        areas.add(rectangle(7000, 7000, 10000, 10000));
        svg.writeAreas(areas, SVG::Color::GRAY, SVG::Color::BLACK, 1);
        svg.writePolygon(areas[0], SVG::Color::GRADIENT, 1);
        svg.writeText(Point(3000, 3000), "a<b", SVG::Color::RED, 10);
    }
    const std::string script = std::string(LAMIRA_SOURCE_DIR) + "/src/tests/utils/svg_render_check.py";
    // The arguments after the two paths begin with the left, top, right and bottom pixel of the
    // box. The test needs an interpreter at this fixed path, and it shows the script's output when
    // the exit status is not 0.
    const test::ProcessResult result = test::runProcess(
        "/usr/bin/python3", {script, path, directory.path("render.png"), "100", "150", "400", "450", "2"});
    EXPECT_EQ(result.exit_status, 0) << result.out << result.err;
}

} // namespace lamira
