/*
 * Gives tests a current slicing job without a real front end. SetUp fills the global settings,
 * then points the Application singleton at the fixture's own slice and recorder, so code that
 * looks up the current job finds these. What that code reports through the Communication interface
 * lands in the recorder's public fields, which a test reads afterwards. TearDown detaches both
 * again.
 */
#ifndef TESTS_GCODEFIXTURE_H
#define TESTS_GCODEFIXTURE_H

#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Application.h"
#include "Slice.h"
#include "communication/Communication.h"
#include "settings/Settings.h"
#include "tests/settings/BaseDefinitionDefaults.h"

namespace lamira
{

/// A front end that records the travel lines and layers reported to it and ignores the rest.
class RecordingCommunication : public Communication
{
  public:
    struct Line
    {
        PrintFeatureType type;
        Point to;
        coord_t width;
        coord_t thickness;
        Velocity speed;
    };
    std::vector<Line> lines;
    std::vector<std::string> prefixes;
    // Mutable because sendProgress is const in the interface yet has to append here.
    mutable std::vector<float> progress_reports;
    int begin_gcode_count = 0;
    // The answer isSequential gives; a test may change it before running the code that asks.
    bool sequential = true;

    bool hasSlice() const override { return false; }
    bool isSequential() const override { return sequential; }
    void sendProgress(const float& progress) const override { progress_reports.push_back(progress); }
    void sendLayerComplete(const LayerIndex&, const coord_t&, const coord_t&) override {}
    void sendPolygons(const PrintFeatureType&, const Polygons&, const coord_t&, const coord_t&,
                      const Velocity&) override
    {
    }
    void sendPolygon(const PrintFeatureType&, const ConstPolygonRef&, const coord_t&, const coord_t&,
                     const Velocity&) override
    {
    }
    void sendLineTo(const PrintFeatureType& type, const Point& to, const coord_t& width, const coord_t& thickness,
                    const Velocity& speed) override
    {
        lines.push_back({type, to, width, thickness, speed});
    }
    void sendCurrentPosition(const Point&) override {}
    void setExtruderForSend(const ExtruderTrain&) override {}
    void setLayerForSend(const LayerIndex&) override {}
    void sendOptimizedLayerData() override {}
    void sendPrintTimeMaterialEstimates() const override {}
    void beginGCode() override { begin_gcode_count++; }
    void flushGCode() override {}
    void sendGCodePrefix(const std::string& prefix) const override
    {
        // Casting const away is well defined here because the fixture creates the recorder as a
        // non-const object.
        const_cast<RecordingCommunication*>(this)->prefixes.push_back(prefix);
    }
    void sendFinishedSlicing() const override {}
    void sliceNext() override {}
};

/// A current job with one mesh group below global settings that hold every default of the base
/// definition, and a recording front end. Call addExtruders before use.
class GcodeFixture : public testing::Test
{
  protected:
    Slice slice{1};
    // Owned by the fixture and freed in TearDown; googletest builds a new fixture for each test,
    // so records start out empty.
    RecordingCommunication* communication = new RecordingCommunication();

    // A derived fixture that overrides this must call it before relying on the defaults or the
    // current job.
    void SetUp() override
    {
        addBaseDefinitionDefaults(global());
        slice.scene.current_mesh_group = &slice.scene.mesh_groups[0];
        Application::getInstance().current_slice = &slice;
        Application::getInstance().communication = communication;
    }

    void TearDown() override
    {
        // The singleton outlives the test, so its pointers are cleared before the recorder is
        // deleted and the slice member is destroyed.
        Application::getInstance().current_slice = nullptr;
        Application::getInstance().communication = nullptr;
        delete communication;
    }

    void addExtruders(size_t count)
    {
        // Numbering restarts at 0 on each call: addExtruders(2) creates 0 and 1, so request all
        // extruders in one call.
        for (size_t extruder_nr = 0; extruder_nr < count; extruder_nr++)
        {
            slice.scene.extruders.emplace_back(extruder_nr, &slice.scene.settings);
            // Replaces the global settings passed to the constructor as parent, so that values set
            // on the mesh group reach the extruder.
            slice.scene.extruders.back().settings.setParent(&group());
        }
    }

    Settings& global() { return slice.scene.settings; }
    Settings& group() { return slice.scene.mesh_groups[0].settings; }
    // Needs an earlier addExtruders call with a count above extruder_nr.
    Settings& train(size_t extruder_nr) { return slice.scene.extruders[extruder_nr].settings; }
};

} // namespace lamira

#endif // TESTS_GCODEFIXTURE_H
