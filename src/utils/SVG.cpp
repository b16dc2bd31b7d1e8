/*
 * Writes a picture as a stream of SVG elements, either as a bare document or wrapped in an HTML
 * page. The constructor fixes one scale and margin from the model box and the canvas, opens the
 * file and writes the head; the destructor writes the closing tags, so the document is complete
 * only once the object is gone. Drawing calls in between map model points to the canvas and append
 * elements at once, so later shapes cover earlier ones. When the file could not be opened, they
 * write nothing.
 */
#include "utils/SVG.h"

#include <algorithm>
#include <cstring>

#include "utils/logoutput.h"

namespace lamira
{

namespace
{

/// The file name ends in "html" (the terminating zero included in the comparison).
bool isHtmlName(const char* filename)
{
    const size_t name_length = std::strlen(filename);
    // The length is tested first, because a name shorter than four characters would put the
    // compared pointer before the start of the string. The match is case-sensitive.
    return name_length >= 4 && std::strcmp(filename + name_length - 4, "html") == 0;
}

/// Text content with the XML markup characters written as entities, so that any label keeps the
/// document well-formed.
std::string escapeText(const std::string& text)
{
    // Building a second string in one pass keeps the ampersands of entities already written from
    // being escaped again. Quotes pass unchanged, so the result suits element content but not
    // attribute values.
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text)
    {
        switch (c)
        {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

/// Comment text without "--", which may not appear inside an XML comment: a blank separates the dashes.
std::string escapeComment(const std::string& comment)
{
    std::string escaped;
    escaped.reserve(comment.size());
    for (const char c : comment)
    {
        // The test looks at the last character written rather than the last one read, so a run of
        // any length is broken up: three dashes come out as three dashes with a blank between each
        // pair.
        if (c == '-' && !escaped.empty() && escaped.back() == '-')
        {
            escaped += ' ';
        }
        escaped += c;
    }
    return escaped;
}

/// A rise from 0 to 255 and a fall back to 0 over 510 steps.
int triangleWave(long long value)
{
    // Expects a value of at least 0. For example 300 is past the peak and gives 210, while 701
    // wraps to phase 191 and gives 191.
    const int phase = static_cast<int>(value % 510);
    return phase > 255 ? 510 - phase : phase;
}

} // namespace

// Both axes share the smaller of the two scales, which keeps proportions and fits the box between
// margins of a fifth of the width and a tenth of the height. A 500 by 500 canvas and a 1000 by
// 1000 box give margins 100 and 50 and a scale of min(0.3, 0.4) = 0.3.
SVG::SVG(const char* filename, const AABB& box, const Point& canvas_size, Color background)
    : file(nullptr), box(box), box_size(box.max - box.min), margin(canvas_size.X / 5, canvas_size.Y / 10),
      canvas_size(canvas_size), background(background), is_html(isHtmlName(filename))
{
    // A box that is flat in one direction divides by zero there; the other direction then decides.
    scale = std::min(static_cast<double>(canvas_size.X - 2 * margin.X) / static_cast<double>(box_size.X),
                     static_cast<double>(canvas_size.Y - 2 * margin.Y) / static_cast<double>(box_size.Y));
    // Opening for writing empties an existing file of that name.
    file = std::fopen(filename, "w");
    if (!file)
    {
        logError("The file %s could not be opened for writing.", filename);
        // The object stays usable with a null file; each method that prints to it directly, or its
        // caller, checks for that.
        return;
    }
    if (is_html)
    {
        std::fprintf(file, "<!DOCTYPE html><html><body>\n");
    }
    else
    {
        std::fprintf(file, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n");
    }
    std::fprintf(file,
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" style=\"width:%llipx;height:%llipx\">\n",
                 static_cast<long long>(canvas_size.X), static_cast<long long>(canvas_size.Y));
    // With Color::NONE no rectangle is written and the canvas stays transparent. Otherwise it must
    // come first, since it would cover anything drawn before it.
    if (background != Color::NONE)
    {
        std::fprintf(file, "<rect width=\"100%%\" height=\"100%%\" fill=\"%s\"/>\n", toString(background).c_str());
    }
}

SVG::~SVG()
{
    if (!file)
    {
        return;
    }
    // The tags close in the reverse order of the constructor's, and the HTML ones only if it
    // opened them.
    std::fprintf(file, "</svg>\n");
    if (is_html)
    {
        std::fprintf(file, "</body></html>");
    }
    std::fclose(file);
}

// Maps a model point to whole canvas pixels; the casts drop the fraction of each scaled part.
Point SVG::transform(const Point& p) const
{
    // The Y axis is turned over with the canvas width; on the square canvases used this is the height.
    return Point(margin.X + static_cast<coord_t>(scale * static_cast<double>(p.X - box.min.X)),
                 margin.Y + static_cast<coord_t>(static_cast<double>(canvas_size.X - margin.X) -
                                                 scale * static_cast<double>(p.Y - box.min.Y)));
}

// The same mapping as transform, but with the fraction kept. With a scale of 0.3, margins 100 and
// 50, a 500 by 500 canvas and a box starting at (0, 0), the point (500, 500) lands at x = 150 +
// 100 = 250 and y = 450 - 150 = 300.
SVG::FloatPoint SVG::transformF(const Point& p) const
{
    const double x = scale * static_cast<double>(p.X - box.min.X) + static_cast<double>(margin.X);
    const double y =
        static_cast<double>(canvas_size.X - margin.X + margin.Y) - scale * static_cast<double>(p.Y - box.min.Y);
    return FloatPoint{static_cast<float>(x), static_cast<float>(y), 0.0f};
}

std::string SVG::toString(Color color)
{
    switch (color)
    {
    case Color::WHITE:
        return "white";
    case Color::GRAY:
        return "gray";
    case Color::RED:
        return "red";
    case Color::BLUE:
        return "blue";
    case Color::GREEN:
        return "green";
    case Color::YELLOW:
        return "yellow";
    case Color::NONE:
        return "none";
    // Color::GRADIENT has no name of its own and ends up here, so it shows as black everywhere
    // except in writePolygon, which handles it before asking for a name.
    default:
        return "black";
    }
}

void SVG::writeComment(const std::string& comment)
{
    if (!file)
    {
        return;
    }
    // The blank before the closing marker also keeps a dash at the end of the comment from joining
    // it.
    std::fprintf(file, "<!-- %s -->\n", escapeComment(comment).c_str());
}

// Writes only the coordinate pairs, for use inside an open points attribute. It does not check the
// file, so callers must have done so. The first point is not repeated, because an SVG polygon
// closes itself.
void SVG::writePointList(ConstPolygonRef polygon)
{
    for (const Point& p : polygon)
    {
        const FloatPoint fp = transformF(p);
        std::fprintf(file, "%f,%f ", static_cast<double>(fp.x), static_cast<double>(fp.y));
    }
}

void SVG::writeAreas(const Polygons& polygons, Color color, Color outline_color, float stroke_width)
{
    if (!file)
    {
        return;
    }
    for (const PolygonsPart& part : polygons.splitIntoParts(false))
    {
        for (size_t poly_idx = 0; poly_idx < part.size(); poly_idx++)
        {
            std::fprintf(file, "<polygon points=\"");
            writePointList(part[poly_idx]);
            // The first outline of a part gets the fill colour and the others are painted white
            // over it, so they look like holes. They are not transparent: anything drawn there
            // earlier is hidden, and on another background they still show white.
            if (poly_idx == 0)
            {
                std::fprintf(file, "\" style=\"fill:%s;stroke:%s;stroke-width:%f\" />\n", toString(color).c_str(),
                             toString(outline_color).c_str(), static_cast<double>(stroke_width));
            }
            else
            {
                std::fprintf(file, "\" style=\"fill:white;stroke:%s;stroke-width:%f\" />\n",
                             toString(outline_color).c_str(), static_cast<double>(stroke_width));
            }
        }
    }
}

// Fills the single outline as a whole; unlike the overload for Polygons, it gives no outline the
// white fill of a hole.
void SVG::writeAreas(ConstPolygonRef polygon, Color color, Color outline_color, float stroke_width)
{
    if (!file)
    {
        return;
    }
    std::fprintf(file, "<polygon fill=\"%s\" stroke=\"%s\" stroke-width=\"%f\" points=\"", toString(color).c_str(),
                 toString(outline_color).c_str(), static_cast<double>(stroke_width));
    writePointList(polygon);
    std::fprintf(file, "\" />\n");
}

void SVG::writePoint(const Point& p, bool write_coords, int size, Color color)
{
    if (!file)
    {
        return;
    }
    // Only the position is scaled. The radius, stroke and label size are canvas pixels and look
    // the same for any box.
    const FloatPoint fp = transformF(p);
    const std::string color_name = toString(color);
    std::fprintf(file, "<circle cx=\"%f\" cy=\"%f\" r=\"%d\" stroke=\"%s\" stroke-width=\"1\" fill=\"%s\" />\n",
                 static_cast<double>(fp.x), static_cast<double>(fp.y), size, color_name.c_str(), color_name.c_str());
    if (write_coords)
    {
        // The label shows the original model coordinates, not the canvas position.
        std::fprintf(file, "<text x=\"%f\" y=\"%f\" style=\"font-size: 10px;\" fill=\"black\">%lli,%lli</text>\n",
                     static_cast<double>(fp.x), static_cast<double>(fp.y), static_cast<long long>(p.X),
                     static_cast<long long>(p.Y));
    }
}

void SVG::writePoints(ConstPolygonRef polygon, bool write_coords, int size, Color color)
{
    // No file check is needed here, since writePoint makes it for each point.
    for (const Point& p : polygon)
    {
        writePoint(p, write_coords, size, color);
    }
}

void SVG::writePoints(const Polygons& polygons, bool write_coords, int size, Color color)
{
    for (ConstPolygonRef polygon : polygons)
    {
        writePoints(polygon, write_coords, size, color);
    }
}

void SVG::writeLines(const std::vector<Point>& polyline, Color color)
{
    // Fewer than two points make no line, and the check also protects the call to front() on an
    // empty list.
    if (!file || polyline.size() < 2)
    {
        return;
    }
    const FloatPoint first = transformF(polyline.front());
    // The path starts with a move to the first point and grows by one line command per further
    // point. It is left open, and the fill is switched off because SVG would otherwise fill the
    // shape in black.
    std::fprintf(file, "<path fill=\"none\" stroke=\"%s\" stroke-width=\"1\" d=\"M%f,%f", toString(color).c_str(),
                 static_cast<double>(first.x), static_cast<double>(first.y));
    for (size_t point_idx = 1; point_idx < polyline.size(); point_idx++)
    {
        const FloatPoint fp = transformF(polyline[point_idx]);
        std::fprintf(file, "L%f,%f", static_cast<double>(fp.x), static_cast<double>(fp.y));
    }
    std::fprintf(file, "\" />\n");
}

void SVG::writeLine(const Point& a, const Point& b, Color color, float stroke_width)
{
    if (!file)
    {
        return;
    }
    const FloatPoint fa = transformF(a);
    const FloatPoint fb = transformF(b);
    std::fprintf(file, "<line x1=\"%f\" y1=\"%f\" x2=\"%f\" y2=\"%f\" style=\"stroke:%s;stroke-width:%f\" />\n",
                 static_cast<double>(fa.x), static_cast<double>(fa.y), static_cast<double>(fb.x),
                 static_cast<double>(fb.y), toString(color).c_str(), static_cast<double>(stroke_width));
}

// The colour components are written as given, without clamping, so callers keep them within 0 to
// 255.
void SVG::writeLineRGB(const Point& from, const Point& to, int r, int g, int b, float stroke_width)
{
    if (!file)
    {
        return;
    }
    const FloatPoint ff = transformF(from);
    const FloatPoint ft = transformF(to);
    std::fprintf(file,
                 "<line x1=\"%f\" y1=\"%f\" x2=\"%f\" y2=\"%f\" style=\"stroke:rgb(%i,%i,%i);stroke-width:%f\" />\n",
                 static_cast<double>(ff.x), static_cast<double>(ff.y), static_cast<double>(ft.x),
                 static_cast<double>(ft.y), r, g, b, static_cast<double>(stroke_width));
}

void SVG::writePixelLineRGB(const Point& from, const Point& to, int r, int g, int b)
{
    if (!file)
    {
        return;
    }
    // The integer mapping puts both ends on whole pixels, where writeLineRGB would keep fractions.
    const Point pf = transform(from);
    const Point pt = transform(to);
    std::fprintf(
        file,
        "<line x1=\"%lli\" y1=\"%lli\" x2=\"%lli\" y2=\"%lli\" style=\"stroke:rgb(%d,%d,%d);stroke-width:1\" />\n",
        static_cast<long long>(pf.X), static_cast<long long>(pf.Y), static_cast<long long>(pt.X),
        static_cast<long long>(pt.Y), r, g, b);
}

// Dashes and gaps are 5 canvas pixels each, whatever the scale.
void SVG::writeDashedLine(const Point& a, const Point& b, Color color)
{
    if (!file)
    {
        return;
    }
    const FloatPoint fa = transformF(a);
    const FloatPoint fb = transformF(b);
    std::fprintf(file,
                 "<line x1=\"%f\" y1=\"%f\" x2=\"%f\" y2=\"%f\" stroke=\"%s\" stroke-width=\"1\" "
                 "stroke-dasharray=\"5,5\" />\n",
                 static_cast<double>(fa.x), static_cast<double>(fa.y), static_cast<double>(fb.x),
                 static_cast<double>(fb.y), toString(color).c_str());
}

void SVG::writeText(const Point& p, const std::string& txt, Color color, coord_t font_size)
{
    if (!file)
    {
        return;
    }
    const FloatPoint fp = transformF(p);
    // The text starts at the point, and its size is in canvas pixels. The label is escaped because
    // it may hold markup characters.
    std::fprintf(file, "<text x=\"%f\" y=\"%f\" style=\"font-size: %llipx;\" fill=\"%s\">%s</text>\n",
                 static_cast<double>(fp.x), static_cast<double>(fp.y), static_cast<long long>(font_size),
                 toString(color).c_str(), escapeText(txt).c_str());
}

void SVG::writePolygon(ConstPolygonRef polygon, Color color, float stroke_width)
{
    // An empty outline has no last vertex to start from and would make the point count, a divisor
    // below, zero.
    if (polygon.empty())
    {
        return;
    }
    // The gradient's products are taken in 64 bits so that long outlines do not overflow.
    const long long point_count = static_cast<long long>(polygon.size());
    // Starting from the last vertex makes the first line drawn the closing edge, so the loop needs
    // no special case at its end.
    Point prev = polygon.back();
    for (unsigned int point_idx = 0; point_idx < polygon.size(); point_idx++)
    {
        const Point& p = polygon[point_idx];
        if (color == Color::GRADIENT)
        {
            // Multiplying by 255 before dividing keeps the steps fine. Red climbs once from 0
            // while green and blue swing at 11 and 5 times that pace, which shows the direction of
            // the outline. With four points, index 1 gives red 63, green 701 folded to 191 and
            // blue 318 folded to 192.
            const long long i = 255LL * point_idx;
            writeLineRGB(prev, p, static_cast<int>(i / point_count), triangleWave(11 * i / point_count),
                         triangleWave(5 * i / point_count), stroke_width);
        }
        else
        {
            writeLine(prev, p, color, stroke_width);
        }
        prev = p;
    }
}

void SVG::writePolygons(const Polygons& polygons, Color color, float stroke_width)
{
    for (ConstPolygonRef polygon : polygons)
    {
        writePolygon(polygon, color, stroke_width);
    }
}

} // namespace lamira
