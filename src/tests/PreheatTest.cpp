#include "Preheat.h"

#include <cmath>
#include <gtest/gtest.h>

#include "settings/FlowTempGraph.h"
#include "tests/GcodeFixture.h"

namespace lamira
{

TEST(FlowTempGraphTest, InterpolatesAndClampsWithinThePoints)
{
    const FlowTempGraph graph{{{1, 200}, {3, 220}}};
    const struct
    {
        double flow;
        double temperature;
    } cases[] = {{2, 210}, {1, 200}, {3, 220}, {0.5, 200}, {4, 220}, {2.5, 215}};
    for (const auto& c : cases)
    {
        EXPECT_DOUBLE_EQ(graph.getTemp(c.flow, 190, true), c.temperature) << c.flow;
    }
    // Not flow dependent, or no points: the printing temperature whatever the graph holds.
    EXPECT_DOUBLE_EQ(graph.getTemp(2, 190, false), 190);
    EXPECT_DOUBLE_EQ(FlowTempGraph().getTemp(2, 190, true), 190);
    EXPECT_DOUBLE_EQ((FlowTempGraph{{{5, 230}}}.getTemp(1, 190, true)), 230);
    // Two points at one flow have no slope: the later one's temperature, not a division by zero.
    EXPECT_DOUBLE_EQ((FlowTempGraph{{{1, 200}, {1, 210}, {3, 230}}}.getTemp(1, 190, true)), 210);
}

/// Heating 2 degrees/s (0.5 s per degree), cooling 1 degree/s (1 s per degree), no extra cooling by
/// extrusion unless a test sets it.
class PreheatTest : public GcodeFixture
{
  protected:
    Preheat preheat;

    void SetUp() override
    {
        GcodeFixture::SetUp();
        addExtruders(1);
        train(0).add("machine_nozzle_heat_up_speed", "2");
        train(0).add("machine_nozzle_cool_down_speed", "1");
        train(0).add("material_extrusion_cool_down_speed", "0");
    }
};

TEST_F(PreheatTest, TimeToChangeTemperature)
{
    EXPECT_DOUBLE_EQ(preheat.getTimeToGoFromTempToTemp(0, 200, 210, false), 5);
    EXPECT_DOUBLE_EQ(preheat.getTimeToGoFromTempToTemp(0, 210, 200, false), 10);
    EXPECT_DOUBLE_EQ(preheat.getTimeToGoFromTempToTemp(0, 200, 200, false), 0);
    // Extrusion cools: heating 1.5 degrees/s and cooling 1.5 degrees/s while printing.
    train(0).add("material_extrusion_cool_down_speed", "0.5");
    EXPECT_DOUBLE_EQ(preheat.getTimeToGoFromTempToTemp(0, 200, 215, true), 10);
    EXPECT_DOUBLE_EQ(preheat.getTimeToGoFromTempToTemp(0, 215, 200, true), 10);
    // A heating rate that extrusion cooling cancels (0.5 - 0.7 < 0) takes no time: not negative, not
    // infinite.
    train(0).add("machine_nozzle_heat_up_speed", "0.5");
    train(0).add("material_extrusion_cool_down_speed", "0.7");
    EXPECT_DOUBLE_EQ(preheat.getTimeToGoFromTempToTemp(0, 200, 220, true), 0);
    train(0).add("machine_nozzle_cool_down_speed", "0");
    EXPECT_DOUBLE_EQ(preheat.getTimeToGoFromTempToTemp(0, 220, 200, false), 0);
}

TEST_F(PreheatTest, PrintTemperatureOfAFlowAndOfTheFirstLayer)
{
    train(0).add("material_print_temperature", "205");
    train(0).add("material_print_temperature_layer_0", "215");
    train(0).add("material_flow_dependent_temperature", "true");
    train(0).add("material_flow_temp_graph", "[[1,200],[3,220]]");
    EXPECT_DOUBLE_EQ(preheat.getTemp(0, 2, false), 210);
    EXPECT_DOUBLE_EQ(preheat.getTemp(0, 2, true), 215);
    train(0).add("material_print_temperature_layer_0", "0");
    EXPECT_DOUBLE_EQ(preheat.getTemp(0, 2, true), 210);
    train(0).add("material_flow_dependent_temperature", "false");
    EXPECT_DOUBLE_EQ(preheat.getTemp(0, 2, true), 205);
}

// Cooling from 210 towards 150 and back to 210: a full excursion takes 60 s down and 30 s up.
TEST_F(PreheatTest, WarmUpAfterCoolDown)
{
    const struct
    {
        double window;
        double heating_time;
        double lowest;
    } cases[] = {
        {100, 30, 150}, // time enough for the whole excursion
        {45, 15, 180},  // 30 s cooling by 30 degrees, then 15 s heating them back
        {90, 30, 150},  // exactly the whole excursion: the shared-time rule gives the same point
    };
    for (const auto& c : cases)
    {
        const WarmUpPoint point = preheat.getWarmUpPointAfterCoolDown(c.window, 0, 210, 150, 210, false);
        EXPECT_DOUBLE_EQ(point.time_window, c.window);
        EXPECT_DOUBLE_EQ(point.heating_time, c.heating_time) << c.window;
        EXPECT_DOUBLE_EQ(point.lowest_temperature, c.lowest) << c.window;
    }
    // Too short even to heat from 200 to 220 (10 s): no heating time, the lower temperature.
    const WarmUpPoint short_window = preheat.getWarmUpPointAfterCoolDown(5, 0, 200, 150, 220, false);
    EXPECT_DOUBLE_EQ(short_window.heating_time, 0);
    EXPECT_DOUBLE_EQ(short_window.lowest_temperature, 200);
    // From 200 to 220 in 50 s: cooling x degrees takes x s, heating x + 20 degrees 0.5 (x + 20) s,
    // so x = 80 / 3.
    const WarmUpPoint rising = preheat.getWarmUpPointAfterCoolDown(50, 0, 200, 150, 220, false);
    EXPECT_NEAR(rising.heating_time, 10 + 40.0 / 3, 1e-9);
    EXPECT_NEAR(rising.lowest_temperature, 200 - 80.0 / 3, 1e-9);
}

// Heating from 200 towards 230 and cooling back to 200: 15 s up, 30 s down for the whole excursion.
TEST_F(PreheatTest, CoolDownAfterWarmUpUsesTheCoolingShare)
{
    const struct
    {
        double window;
        double cooling_time;
        double highest;
    } cases[] = {
        {60, 30, 230}, // the whole excursion fits (45 s)
        {30, 20, 220}, // 10 s heating by 20 degrees, then 20 s cooling them back
        {45, 30, 230},
    };
    for (const auto& c : cases)
    {
        const CoolDownResult point = preheat.getCoolDownPointAfterWarmUp(c.window, 0, 200, 230, 200, false);
        EXPECT_DOUBLE_EQ(point.cooling_time, c.cooling_time) << c.window;
        EXPECT_DOUBLE_EQ(point.highest_temperature, c.highest) << c.window;
    }
    // From 210 down to 190 takes 20 s of the window first.
    const CoolDownResult falling = preheat.getCoolDownPointAfterWarmUp(23, 0, 210, 230, 190, false);
    EXPECT_NEAR(falling.cooling_time, 20 + 2, 1e-9);
    EXPECT_NEAR(falling.highest_temperature, 212, 1e-9);
    // Too short to cool from 210 to 190 at all.
    const CoolDownResult short_window = preheat.getCoolDownPointAfterWarmUp(10, 0, 210, 230, 190, false);
    EXPECT_DOUBLE_EQ(short_window.cooling_time, 0);
    EXPECT_DOUBLE_EQ(short_window.highest_temperature, 210);
}

// A rate that is not positive makes that change instantaneous; nothing divides by its zero time.
TEST_F(PreheatTest, InstantaneousChangesGiveFiniteTurningPoints)
{
    train(0).add("machine_nozzle_heat_up_speed", "0");
    const WarmUpPoint warm_up = preheat.getWarmUpPointAfterCoolDown(45, 0, 210, 150, 210, false);
    EXPECT_DOUBLE_EQ(warm_up.heating_time, 0);
    EXPECT_DOUBLE_EQ(warm_up.lowest_temperature, 150);
    const CoolDownResult with_instant_heating = preheat.getCoolDownPointAfterWarmUp(20, 0, 200, 230, 200, false);
    EXPECT_DOUBLE_EQ(with_instant_heating.cooling_time, 20);
    EXPECT_DOUBLE_EQ(with_instant_heating.highest_temperature, 220);

    train(0).add("machine_nozzle_heat_up_speed", "2");
    train(0).add("machine_nozzle_cool_down_speed", "0");
    const CoolDownResult cool_down = preheat.getCoolDownPointAfterWarmUp(30, 0, 200, 230, 200, false);
    EXPECT_DOUBLE_EQ(cool_down.cooling_time, 0);
    EXPECT_DOUBLE_EQ(cool_down.highest_temperature, 230);
    const WarmUpPoint with_instant_cooling = preheat.getWarmUpPointAfterCoolDown(10, 0, 210, 150, 210, false);
    EXPECT_DOUBLE_EQ(with_instant_cooling.heating_time, 10);
    EXPECT_DOUBLE_EQ(with_instant_cooling.lowest_temperature, 190);
}

} // namespace lamira
