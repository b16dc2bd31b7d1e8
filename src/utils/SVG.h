#ifndef UTILS_SVG_H
#define UTILS_SVG_H

#include <cstdio>
#include <string>
#include <vector>

#include "utils/AABB.h"
#include "utils/IntPoint.h"
#include "utils/polygon.h"

namespace lamira
{

/*
 * A debug picture of geometry: a box of the micrometre plane drawn onto a canvas of pixels, Y pointing
 * up, one SVG element per call. A file name ending in "html" gets an HTML page holding the SVG, any
 * other name a bare SVG document. The object owns its file; the destructor ends the document. When
 * the file cannot be opened the error is logged and the object writes nothing at all.
 */
class SVG
{
  public:
    enum class Color
    {
        BLACK,
        WHITE,
        GRAY,
        RED,
        BLUE,
        GREEN,
        YELLOW,
        GRADIENT, //!< written as black; writePolygon draws it as a colour gradient along the outline
        NONE
    };

    /// An image position in pixels (z is always 0).
    struct FloatPoint
    {
        float x;
        float y;
        float z;
    };

    /// canvas_size is in pixels; the drawing fills at most three fifths of its width and four fifths of
    /// its height. A background of NONE draws no background.
    SVG(const char* filename, const AABB& box, const Point& canvas_size, Color background);
    ~SVG();

    SVG(const SVG&) = delete;
    SVG& operator=(const SVG&) = delete;

    /// Pixels per micrometre.
    double getScale() const { return scale; }

    /// The image position of p, truncated to whole pixels.
    Point transform(const Point& p) const;
    FloatPoint transformF(const Point& p) const;

    /// The colour's name in the file; "black" for GRADIENT and unknown values.
    static std::string toString(Color color);

    void writeComment(const std::string& comment);
    /// Each part filled with color, its holes white, outlined with outline_color.
    void writeAreas(const Polygons& polygons, Color color, Color outline_color, float stroke_width);
    void writeAreas(ConstPolygonRef polygon, Color color, Color outline_color, float stroke_width);
    /// A circle of radius size (pixels), with the point's coordinates in micrometres when write_coords.
    void writePoint(const Point& p, bool write_coords, int size, Color color);
    void writePoints(ConstPolygonRef polygon, bool write_coords, int size, Color color);
    void writePoints(const Polygons& polygons, bool write_coords, int size, Color color);
    /// An open path; fewer than two points draw nothing.
    void writeLines(const std::vector<Point>& polyline, Color color);
    void writeLine(const Point& a, const Point& b, Color color, float stroke_width);
    /// A line in the colour rgb(r, g, b), each 0-255.
    void writeLineRGB(const Point& from, const Point& to, int r, int g, int b, float stroke_width);
    /// A line of stroke width 1 in the colour rgb(r, g, b) between the whole-pixel image positions
    /// (transform) of the two points.
    void writePixelLineRGB(const Point& from, const Point& to, int r, int g, int b);
    void writeDashedLine(const Point& a, const Point& b, Color color);
    /// A text label at p; font_size in pixels.
    void writeText(const Point& p, const std::string& txt, Color color, coord_t font_size);
    /// The closed outline as lines, closing segment first.
    void writePolygon(ConstPolygonRef polygon, Color color, float stroke_width);
    void writePolygons(const Polygons& polygons, Color color, float stroke_width);

  private:
    FILE* file;
    AABB box;
    Point box_size;
    Point margin;
    Point canvas_size;
    double scale;
    Color background;
    bool is_html;

    /// The points of one polygon as "x,y " pairs of image positions.
    void writePointList(ConstPolygonRef polygon);
};

} // namespace lamira

#endif // UTILS_SVG_H
