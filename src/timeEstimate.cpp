/*
 * Estimates print time by turning each move into a block with a trapezoidal speed profile: speed
 * up, hold the nominal speed, slow down. The setters fix the limits, plan() appends a block and
 * remembers its speeds for the next junction, and calculate() adjusts the entry speeds across all
 * blocks before adding up the time per feature. Limits are read while planning, so a changed limit
 * affects only moves planned afterwards. Speeds are in mm/s and distances in mm, and the blocks
 * collect until reset() is called.
 */
#include "timeEstimate.h"

#include <algorithm>
#include <cmath>

#include "settings/Settings.h"

namespace lamira
{

/// The slowest speed the planner plans with (mm/s), and its square.
static constexpr double MINIMUM_PLANNER_SPEED = 0.05;
static constexpr double MINIMUM_PLANNER_SPEED_SQUARED = 0.0025;

/// Junctions are planned only after a block faster than this (mm/s).
static constexpr double MINIMUM_PREVIOUS_NOMINAL_FEEDRATE = 0.0001;

// Length of the vector returned by calculate(), which is indexed by feature value, so a block's
// feature must be below this count.
static constexpr unsigned FEATURE_COUNT = static_cast<unsigned>(PrintFeatureType::NumPrintFeatureTypes);

/// Distance (mm) over which the speed changes from initial to target at the acceleration.
static double estimateAccelerationDistance(double initial_rate, double target_rate, double acceleration)
{
    // Follows from v^2 = v0^2 + 2 a d: from 10 to 50 mm/s at 3000 it takes (2500 - 100) / 6000 =
    // 0.4 mm. For slowing down the acceleration must be passed as negative, which makes the
    // distance positive again.
    if (acceleration == 0)
    {
        return 0.0;
    }
    return (target_rate * target_rate - initial_rate * initial_rate) / (2.0 * acceleration);
}

/// Where (mm from the start) to stop accelerating and start decelerating when the block is too
/// short to reach its nominal speed.
static double intersectionDistance(double initial_rate, double final_rate, double acceleration, double distance)
{
    // Solves for the point where speeding up from the start and slowing down to the end meet at
    // one speed. With speeds 10 and 20, acceleration 3000 and distance 0.1 it is (600 - 100 + 400)
    // / 12000 = 0.075; both ramps reach a squared speed of 550 there. The result can lie outside
    // the block, so the caller has to clamp it.
    if (acceleration == 0.0)
    {
        return 0.0;
    }
    return (2.0 * acceleration * distance - initial_rate * initial_rate + final_rate * final_rate) /
           (4.0 * acceleration);
}

/// The speed reachable at target_velocity's end of a distance when decelerating at acceleration.
static double maxAllowableSpeed(double acceleration, double target_velocity, double distance)
{
    // Callers pass a negative acceleration, so the two terms add up; a positive one could make the
    // root undefined. With -3000, target 0.05 and distance 1 the result is about 77.46.
    return std::sqrt(target_velocity * target_velocity - 2 * acceleration * distance);
}

/// Time to change speed from a start speed over a distance at an acceleration; 0 when it has no value.
static double accelerationTime(double acceleration, double distance, double start_speed)
{
    // The speed at the end of the distance is the root of 2 a d + v0^2. At 3000 over 0.4 mm from
    // 10 mm/s it is 50, so the time is 40 / 3000 = 0.0133 s.
    const double radicand = 2 * acceleration * distance + start_speed * start_speed;
    const double top = radicand > 0 ? std::sqrt(radicand) : 0.0;
    return (top - start_speed) / acceleration;
}

// The axis limits are in the order X, Y, Z, E and hold until the setters replace them. A previous
// nominal speed of 0 marks that no move has been planned yet.
TimeEstimateCalculator::TimeEstimateCalculator()
    : max_feedrate(600, 600, 40, 25), minimum_feedrate(0.01), acceleration(3000),
      max_acceleration(9000, 9000, 100, 10000), max_xy_jerk(20.0), max_z_jerk(0.4), max_e_jerk(5.0), extra_time(0.0),
      previous_nominal_feedrate(0.0)
{
}

// Replaces all limits of the planner but leaves the position, the extra time and the blocks
// already planned alone.
void TimeEstimateCalculator::setFirmwareDefaults(const Settings& settings)
{
    max_feedrate[X_AXIS] = settings.get<Velocity>("machine_max_feedrate_x");
    max_feedrate[Y_AXIS] = settings.get<Velocity>("machine_max_feedrate_y");
    max_feedrate[Z_AXIS] = settings.get<Velocity>("machine_max_feedrate_z");
    max_feedrate[E_AXIS] = settings.get<Velocity>("machine_max_feedrate_e");
    max_acceleration[X_AXIS] = settings.get<Velocity>("machine_max_acceleration_x");
    max_acceleration[Y_AXIS] = settings.get<Velocity>("machine_max_acceleration_y");
    max_acceleration[Z_AXIS] = settings.get<Velocity>("machine_max_acceleration_z");
    max_acceleration[E_AXIS] = settings.get<Velocity>("machine_max_acceleration_e");
    max_xy_jerk = settings.get<Velocity>("machine_max_jerk_xy");
    max_z_jerk = settings.get<Velocity>("machine_max_jerk_z");
    max_e_jerk = settings.get<Velocity>("machine_max_jerk_e");
    minimum_feedrate = settings.get<Velocity>("machine_minimum_feedrate");
    acceleration = settings.get<Velocity>("machine_acceleration");
}

// Changes where the next move starts without adding a block, so the jump itself costs no time.
void TimeEstimateCalculator::setPosition(const Position& new_position)
{
    current_position = new_position;
}

// The time belongs to no block; calculate() reports it under NoneType.
void TimeEstimateCalculator::addTime(const Duration& time)
{
    extra_time = extra_time + time;
}

// This is the starting value for later blocks; plan() may replace it with the limit of an axis.
void TimeEstimateCalculator::setAcceleration(const Velocity& acc)
{
    acceleration = acc;
}

void TimeEstimateCalculator::setMaxXyJerk(const Velocity& jerk)
{
    max_xy_jerk = jerk;
}

void TimeEstimateCalculator::setMaxZFeedrate(const Velocity& max_z_feedrate)
{
    max_feedrate[Z_AXIS] = max_z_feedrate;
}

// The limits, the position and the speeds of the last move survive. The old speeds do no harm,
// since plan() ignores them while there are no blocks.
void TimeEstimateCalculator::reset()
{
    extra_time = 0.0;
    blocks.clear();
}

double TimeEstimateCalculator::safeSpeed(const Position& current_feedrate, double nominal_feedrate) const
{
    // Half the permitted jump is taken as the speed a move may start or stop with. With the
    // default limits an X move at 60 mm/s with E at 3 mm/s gets min(10, 2.5) = 2.5 mm/s.
    double vmax_junction = max_xy_jerk / 2;
    if (std::abs(current_feedrate[Z_AXIS]) > max_z_jerk / 2)
    {
        vmax_junction = std::min(vmax_junction, max_z_jerk / 2);
    }
    if (std::abs(current_feedrate[E_AXIS]) > max_e_jerk / 2)
    {
        vmax_junction = std::min(vmax_junction, max_e_jerk / 2);
    }
    return std::min(nominal_feedrate, vmax_junction);
}

double TimeEstimateCalculator::junctionSpeed(const Position& current_feedrate, double nominal_feedrate) const
{
    double factor = 1.0;
    // The jump in X and Y is the length of the speed change, so it depends on the angle between
    // moves. A right-angled turn at 50 mm/s changes the speed by 70.7; with a limit of 20 the
    // factor is 0.283 and the corner is taken at about 14.1 mm/s.
    const double xy_jerk = std::sqrt(std::pow(current_feedrate[X_AXIS] - previous_feedrate[X_AXIS], 2) +
                                     std::pow(current_feedrate[Y_AXIS] - previous_feedrate[Y_AXIS], 2));
    if (xy_jerk > max_xy_jerk)
    {
        factor = max_xy_jerk / xy_jerk;
    }
    const double z_jerk = std::abs(current_feedrate[Z_AXIS] - previous_feedrate[Z_AXIS]);
    if (z_jerk > max_z_jerk)
    {
        factor = std::min(factor, max_z_jerk / z_jerk);
    }
    const double e_jerk = std::abs(current_feedrate[E_AXIS] - previous_feedrate[E_AXIS]);
    if (e_jerk > max_e_jerk)
    {
        factor = std::min(factor, max_e_jerk / e_jerk);
    }
    // The entry speed may not exceed what the previous block can reach, which
    // planner_forward_pass_kernel() relies on.
    return std::min(previous_nominal_feedrate, factor * nominal_feedrate);
}

void TimeEstimateCalculator::plan(Position new_position, Velocity feedrate, PrintFeatureType feature)
{
    Block block;
    block.feature = feature;
    for (unsigned n = 0; n < NUM_AXIS; n++)
    {
        block.delta[n] = new_position[n] - current_position[n];
        block.abs_delta[n] = std::abs(block.delta[n]);
        block.max_travel = std::max(block.max_travel, block.abs_delta[n]);
    }
    // A move to the current position leaves no block and does not touch the remembered speeds. It
    // also must end here because the distance, used as a divisor below, would be 0.
    if (block.max_travel <= 0)
    {
        return;
    }
    // The lower bound keeps the nominal speed above zero as long as minimum_feedrate is positive;
    // the factors and times below divide by it.
    const double speed = std::max(static_cast<double>(feedrate), minimum_feedrate);

    const float xyz_squared = static_cast<float>(block.abs_delta[X_AXIS] * block.abs_delta[X_AXIS] +
                                                 block.abs_delta[Y_AXIS] * block.abs_delta[Y_AXIS] +
                                                 block.abs_delta[Z_AXIS] * block.abs_delta[Z_AXIS]);
    block.distance = std::sqrt(xyz_squared);
    // A move of E alone has no length in space, so its own travel counts as the distance. In other
    // moves E does not add to the distance.
    if (block.distance == 0.0)
    {
        block.distance = block.abs_delta[E_AXIS];
    }

    block.nominal_feedrate = speed;
    Position current_feedrate;
    double speed_factor = 1.0;
    for (unsigned n = 0; n < NUM_AXIS; n++)
    {
        current_feedrate[n] = block.delta[n] * speed / block.distance;
        if (std::abs(current_feedrate[n]) > max_feedrate[n])
        {
            // The axis that exceeds its limit the most decides the factor, and all axes are slowed
            // alike so that the direction stays the same. A pure Z move at 100 mm/s with a limit
            // of 40 gets the factor 0.4.
            speed_factor = std::min(speed_factor, max_feedrate[n] / std::abs(current_feedrate[n]));
        }
    }
    if (speed_factor < 1.0)
    {
        for (unsigned n = 0; n < NUM_AXIS; n++)
        {
            current_feedrate[n] *= speed_factor;
        }
        block.nominal_feedrate *= speed_factor;
    }

    block.acceleration = acceleration;
    for (unsigned n = 0; n < NUM_AXIS; n++)
    {
        // The axis takes its share of the acceleration according to its part of the distance. For
        // a move of 40 in X and 30 in Z at 3000, Z would need 0.6 * 3000 = 1800; with a Z limit of
        // 100 the whole block is set to 100.
        if (block.abs_delta[n] / block.distance * block.acceleration > max_acceleration[n])
        {
            block.acceleration = max_acceleration[n];
        }
    }

    const double safe_speed = safeSpeed(current_feedrate, block.nominal_feedrate);
    double vmax_junction = safe_speed;
    // A junction needs a preceding block. The first block starts at the safe speed instead.
    if (!blocks.empty() && previous_nominal_feedrate > MINIMUM_PREVIOUS_NOMINAL_FEEDRATE)
    {
        vmax_junction = junctionSpeed(current_feedrate, block.nominal_feedrate);
    }

    block.max_entry_speed = vmax_junction;
    // The highest speed from which this block alone can brake almost to a stop. Starting from it,
    // the entry is valid whatever follows; reverse_pass() may raise it later up to
    // max_entry_speed.
    const double allowable_speed = maxAllowableSpeed(-block.acceleration, MINIMUM_PLANNER_SPEED, block.distance);
    block.entry_speed = std::min(vmax_junction, allowable_speed);
    block.nominal_length_flag = allowable_speed >= block.nominal_feedrate;
    block.recalculate_flag = true;

    // The remembered speeds may be replaced only now, since junctionSpeed() compares against those
    // of the previous block.
    previous_feedrate = current_feedrate;
    previous_nominal_feedrate = block.nominal_feedrate;
    current_position = new_position;

    // A provisional profile that assumes a stop at the safe speed. It has to be filled in before
    // the block is copied into the list.
    calculate_trapezoid_for_block(&block, block.entry_speed / block.nominal_feedrate,
                                  safe_speed / block.nominal_feedrate);
    blocks.push_back(block);
}

std::vector<Duration> TimeEstimateCalculator::calculate()
{
    // The reverse pass raises entry speeds as far as braking allows, and the forward pass then
    // lowers those that cannot be reached. The profiles come last because they use the final
    // speeds.
    reverse_pass();
    forward_pass();
    recalculate_trapezoids();

    std::vector<Duration> totals(FEATURE_COUNT, 0.0);
    // Assigned before the loop, so that blocks of NoneType add to the extra time instead of being
    // overwritten.
    totals[static_cast<unsigned>(PrintFeatureType::NoneType)] = extra_time;
    for (const Block& block : blocks)
    {
        const double plateau_distance = block.decelerate_after - block.accelerate_until;
        double& total = totals[static_cast<unsigned>(block.feature)].value;
        // With zero acceleration and zero ramp length the time is 0 / 0. std::max returns its
        // first argument when the comparison with NaN fails, so 0.0 has to stay first.
        total += std::max(0.0, accelerationTime(block.acceleration, block.accelerate_until, block.initial_feedrate));
        total += std::max(0.0, plateau_distance / block.nominal_feedrate);
        // Braking is timed as speeding up from the final speed over the same distance, which takes
        // equally long.
        const double deceleration_time =
            accelerationTime(block.acceleration, block.distance - block.decelerate_after, block.final_feedrate);
        if (deceleration_time > 0)
        {
            total += deceleration_time;
        }
    }
    return totals;
}

// The factors are fractions of the nominal speed. At nominal 100, both ends 10 and acceleration
// 3000, each ramp needs 1.65 mm: a 5 mm block holds its speed from 1.65 to 3.35, while in a 1 mm
// block both marks meet at 0.5.
void TimeEstimateCalculator::calculate_trapezoid_for_block(Block* block, const Ratio entry_factor,
                                                           const Ratio exit_factor)
{
    const double initial_feedrate = block->nominal_feedrate * entry_factor;
    const double final_feedrate = block->nominal_feedrate * exit_factor;

    double accelerate_distance;
    double plateau_distance;
    if (block->acceleration != 0)
    {
        accelerate_distance = static_cast<float>(
            estimateAccelerationDistance(initial_feedrate, block->nominal_feedrate, block->acceleration));
        const double decelerate_distance = static_cast<float>(
            estimateAccelerationDistance(block->nominal_feedrate, final_feedrate, -block->acceleration));
        plateau_distance = block->distance - accelerate_distance - decelerate_distance;
        if (plateau_distance < 0)
        {
            // The clamp covers blocks too short for the speed change itself: from 50 to 0 over 0.1
            // mm at 3000 the meeting point is negative and becomes 0, so the block brakes all the
            // way.
            accelerate_distance =
                std::min(block->distance, std::max(0.0, intersectionDistance(initial_feedrate, final_feedrate,
                                                                             block->acceleration, block->distance)));
            plateau_distance = 0;
        }
    }
    else if (block->distance < 0)
    {
        accelerate_distance = block->distance;
        plateau_distance = 0;
    }
    else
    {
        // Without acceleration there are no ramps, and the whole distance is run at the nominal
        // speed.
        accelerate_distance = 0;
        plateau_distance = block->distance;
    }

    block->accelerate_until = accelerate_distance;
    block->decelerate_after = accelerate_distance + plateau_distance;
    block->initial_feedrate = initial_feedrate;
    block->final_feedrate = final_feedrate;
}

void TimeEstimateCalculator::planner_reverse_pass_kernel(Block* /*previous*/, Block* current, Block* next)
{
    if (!current || !next)
    {
        return;
    }
    // plan() already found that the block can brake from its highest entry speed within its own
    // length, so there is nothing to raise.
    if (current->entry_speed == current->max_entry_speed)
    {
        return;
    }
    if (!current->nominal_length_flag && current->max_entry_speed > next->entry_speed)
    {
        // Raises the entry to what can still be braked to the next block's entry. With a next
        // entry of 10, acceleration 3000 and distance 0.1 it is the root of 700, about 26.5,
        // unless the junction allows less.
        current->entry_speed = std::min(
            current->max_entry_speed, maxAllowableSpeed(-current->acceleration, next->entry_speed, current->distance));
    }
    else
    {
        current->entry_speed = current->max_entry_speed;
    }
    current->recalculate_flag = true;
}

void TimeEstimateCalculator::reverse_pass()
{
    // Runs from the back, so that each block sees the final entry speed of its successor. The last
    // block and the first keep the entry from plan(), and with fewer than three blocks nothing
    // happens.
    for (size_t n = blocks.size(); n-- > 2;)
    {
        planner_reverse_pass_kernel(&blocks[n - 2], &blocks[n - 1], &blocks[n]);
    }
}

void TimeEstimateCalculator::planner_forward_pass_kernel(Block* previous, Block* current, Block* /*next*/)
{
    // A block with the flag set can reach its nominal speed from almost a standstill, and the next
    // entry is not above that speed.
    if (!previous || previous->nominal_length_flag)
    {
        return;
    }
    if (previous->entry_speed < current->entry_speed)
    {
        // The highest speed the previous block can reach by its end. This pass only ever lowers an
        // entry, so the braking limits of the reverse pass still hold for the block before.
        const double entry_speed =
            maxAllowableSpeed(-previous->acceleration, previous->entry_speed, previous->distance);
        if (entry_speed < current->entry_speed)
        {
            current->entry_speed = entry_speed;
            current->recalculate_flag = true;
        }
    }
}

void TimeEstimateCalculator::forward_pass()
{
    // Going from front to back carries a lowered entry on to the blocks after it.
    for (size_t n = 1; n < blocks.size(); n++)
    {
        planner_forward_pass_kernel(&blocks[n - 1], &blocks[n], n + 1 < blocks.size() ? &blocks[n + 1] : nullptr);
    }
}

void TimeEstimateCalculator::recalculate_trapezoids()
{
    if (blocks.empty())
    {
        return;
    }
    for (size_t n = 0; n + 1 < blocks.size(); n++)
    {
        Block& current = blocks[n];
        const Block& next = blocks[n + 1];
        // A profile depends on both ends, so a changed entry of the next block is reason enough.
        // That block's own flag stays set until its turn comes.
        if (current.recalculate_flag || next.recalculate_flag)
        {
            calculate_trapezoid_for_block(&current, current.entry_speed / current.nominal_feedrate,
                                          next.entry_speed / current.nominal_feedrate);
            current.recalculate_flag = false;
        }
    }
    Block& last = blocks.back();
    // No move follows the last block, so it ends at the slowest planned speed rather than at a
    // junction.
    calculate_trapezoid_for_block(&last, last.entry_speed / last.nominal_feedrate,
                                  MINIMUM_PLANNER_SPEED / last.nominal_feedrate);
    last.recalculate_flag = false;
}

} // namespace lamira
