#ifndef TESTS_AREASFIXTURE_H
#define TESTS_AREASFIXTURE_H

#include <gtest/gtest.h>
#include <string>

#include "Application.h"
#include "tests/settings/BaseDefinitionDefaults.h"
#include "Slice.h"
#include "tests/utils/polygonFixtures.h"
#include "utils/polygon.h"

namespace lamira
{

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
