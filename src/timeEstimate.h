#ifndef TIMEESTIMATE_H
#define TIMEESTIMATE_H

#include <vector>

#include "PrintFeature.h"
#include "settings/types/Duration.h"
#include "settings/types/Ratio.h"
#include "settings/types/Velocity.h"

namespace lamira
{

class Settings;

/*
 * Print-time estimate of the moves planned since the last reset, per kind of path. Every move is a
 * block with a trapezoidal speed profile; junction speeds are limited by the jerk values, and a
 * reverse and a forward pass make the entry speeds reachable before the times are summed.
 * Positions in mm, speeds in mm/s, accelerations in mm/s^2, times in seconds.
 */
class TimeEstimateCalculator
{
  public:
    static constexpr unsigned X_AXIS = 0;
    static constexpr unsigned Y_AXIS = 1;
    static constexpr unsigned Z_AXIS = 2;
    static constexpr unsigned E_AXIS = 3;
    static constexpr unsigned NUM_AXIS = 4;

    /// A machine position; e is in mm of filament.
    class Position
    {
      public:
        double axis[NUM_AXIS] = {0.0, 0.0, 0.0, 0.0};

        Position() = default;
        Position(double x, double y, double z, double e) : axis{x, y, z, e} {}
        double& operator[](unsigned n) { return axis[n]; }
        double operator[](unsigned n) const { return axis[n]; }
    };

    /// One planned move.
    class Block
    {
      public:
        bool recalculate_flag = false;
        double accelerate_until = 0.0; //!< mm from the block start where acceleration ends
        double decelerate_after = 0.0; //!< mm from the block start where deceleration starts
        double initial_feedrate = 0.0; //!< mm/s
        double final_feedrate = 0.0;   //!< mm/s
        double entry_speed = 0.0;      //!< mm/s
        double max_entry_speed = 0.0;  //!< mm/s
        bool nominal_length_flag = false;
        double nominal_feedrate = 0.0; //!< mm/s
        double max_travel = 0.0;       //!< mm
        double distance = 0.0;         //!< mm
        double acceleration = 0.0;     //!< mm/s^2
        Position delta;
        Position abs_delta;
        PrintFeatureType feature = PrintFeatureType::NoneType;
    };

    /// The firmware values of a machine before any settings are read.
    TimeEstimateCalculator();

    /// Reads the machine's feed-rate, acceleration and jerk limits (a missing key ends the process).
    void setFirmwareDefaults(const Settings& settings);

    void setPosition(const Position& new_position);
    void addTime(const Duration& time);
    void setAcceleration(const Velocity& acc);
    void setMaxXyJerk(const Velocity& jerk);
    void setMaxZFeedrate(const Velocity& max_z_feedrate);

    /// Adds a move to new_position; a move of no length on every axis is ignored.
    void plan(Position new_position, Velocity feedrate, PrintFeatureType feature);

    /// Runs the passes and returns the time of every kind of path (index = PrintFeatureType value);
    /// delays count as NoneType. The blocks stay until reset.
    std::vector<Duration> calculate();

    /// Forgets the blocks and the delays; position, previous speeds and limits stay.
    void reset();

    const std::vector<Block>& getBlocks() const { return blocks; }

  private:
    Position max_feedrate;
    double minimum_feedrate;
    double acceleration;
    Position max_acceleration;
    double max_xy_jerk;
    double max_z_jerk;
    double max_e_jerk;
    Duration extra_time;
    Position previous_feedrate;
    double previous_nominal_feedrate;
    Position current_position;
    std::vector<Block> blocks;

    /// The speed from which the block can be entered and left without a jerk limit.
    double safeSpeed(const Position& current_feedrate, double nominal_feedrate) const;
    /// The highest entry speed the jerk limits allow at the junction with the previous block.
    double junctionSpeed(const Position& current_feedrate, double nominal_feedrate) const;

    void calculate_trapezoid_for_block(Block* block, const Ratio entry_factor, const Ratio exit_factor);
    void planner_reverse_pass_kernel(Block* previous, Block* current, Block* next);
    void reverse_pass();
    void planner_forward_pass_kernel(Block* previous, Block* current, Block* next);
    void forward_pass();
    void recalculate_trapezoids();
};

} // namespace lamira

#endif // TIMEESTIMATE_H
