#ifndef TESTS_AREASFIXTURE_H
#define TESTS_AREASFIXTURE_H

#include <gtest/gtest.h>
#include <string>

#include "Application.h"
#include "tests/settings/BaseDefinitionDefaults.h"
#include "Slice.h"
#include "utils/polygon.h"

namespace lamira
{

/// An axis-aligned rectangle (µm), counter-clockwise.
inline Polygons rectangle(coord_t x0, coord_t y0, coord_t x1, coord_t y1)
{
    Polygons result;
    PolygonRef poly = result.newPoly();
    poly.add(Point(x0, y0));
    poly.add(Point(x1, y0));
    poly.add(Point(x1, y1));
    poly.add(Point(x0, y1));
    return result;
}

/// A current job with one mesh group and one extruder train; the scene holds the bundled base
/// definition's defaults, and tests change settings on the group.
class AreasFixture : public testing::Test
{
  protected:
    Slice slice{1};

    void SetUp() override
    {
        addBaseDefinitionDefaults(slice.scene.settings);
        slice.scene.extruders.emplace_back(0, &slice.scene.settings);
        slice.scene.extruders.back().settings.setParent(&group());
        Application::getInstance().current_slice = &slice;
    }

    void TearDown() override { Application::getInstance().current_slice = nullptr; }

    Settings& group() { return slice.scene.mesh_groups[0].settings; }
    void set(const std::string& key, const std::string& value) { group().add(key, value); }
};

} // namespace lamira

#endif // TESTS_AREASFIXTURE_H
