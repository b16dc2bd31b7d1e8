#ifndef TESTS_SETTINGS_SETTINGSFIXTURE_H
#define TESTS_SETTINGS_SETTINGSFIXTURE_H

#include <gtest/gtest.h>

#include "Application.h"
#include "Slice.h"
#include "settings/Settings.h"

namespace lamira
{

/// A current job with one mesh group, two extruder trains below it and one mesh printed by train 0:
/// mesh -> train 0 -> group -> global, and train 1 -> group -> global.
class SettingsFixture : public testing::Test
{
  protected:
    Slice slice{1};
    Settings mesh;

    void SetUp() override
    {
        for (size_t extruder_nr = 0; extruder_nr < 2; extruder_nr++)
        {
            slice.scene.extruders.emplace_back(extruder_nr, &slice.scene.settings);
            slice.scene.extruders.back().settings.setParent(&group());
        }
        mesh.setParent(&train(0));
        Application::getInstance().current_slice = &slice;
    }

    void TearDown() override { Application::getInstance().current_slice = nullptr; }

    Settings& global() { return slice.scene.settings; }
    Settings& group() { return slice.scene.mesh_groups[0].settings; }
    Settings& train(size_t extruder_nr) { return slice.scene.extruders[extruder_nr].settings; }
    void limit(const std::string& key, size_t extruder_nr)
    {
        slice.scene.limit_to_extruder[key] = &slice.scene.extruders[extruder_nr];
    }
};

} // namespace lamira

#endif // TESTS_SETTINGS_SETTINGSFIXTURE_H
