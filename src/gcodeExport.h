#ifndef GCODEEXPORT_H
#define GCODEEXPORT_H

#include <deque>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "DeferredTimeEstimate.h"
#include "ExtruderTrain.h"
#include "PrintFeature.h"
#include "settings/EnumSettings.h"
#include "settings/types/Duration.h"
#include "settings/types/Temperature.h"
#include "settings/types/Velocity.h"
#include "timeEstimate.h"
#include "utils/AABB3D.h"
#include "utils/Coord_t.h"
#include "utils/IntPoint.h"
#include "utils/Point3.h"

namespace lamira
{

struct RetractionConfig;

/// What the exporter remembers of one extruder.
struct ExtruderWriteState
{
    bool is_primed = false;              //!< the prime train was written
    bool is_used = false;                //!< started at least once
    char axis_letter = 'E';              //!< letter of the extrusion axis
    double filament_area = 0.0;          //!< mm^2
    double total_material = 0.0;         //!< mm^3 extruded before the last E reset
    Temperature current_temperature = 0; //!< last commanded
    bool waited_for_temperature = false; //!< the last command for this nozzle waited
    Temperature initial_temperature = 0; //!< at the start (header)
    double retracted_amount = 0.0;       //!< E units retracted now
    double retracted_amount_at_e_reset = 0.0;
    double pending_prime_volume = 0.0;     //!< mm^3 to push at the next unretraction
    Velocity last_prime_speed = 0.0;       //!< mm/s of the next unretraction
    size_t fan_number = 0;                 //!< machine_extruder_cooling_fan_number
    std::deque<double> retraction_volumes; //!< mm^3 extruded at each recent retraction, newest first
};

/*
 * The only G-code formatter. It writes every command in the job's dialect and keeps the machine
 * state the text implies, feeds every move to the print-time estimator and keeps the time totals per
 * kind of path. Lengths in micrometres, speeds in mm/s, E in mm of filament (mm^3 when volumetric).
 *
 * Not thread-safe: it is used by one thread at a time (the consumer of the layer threader, or the
 * main thread around it). While the estimate is deferred, a thread of its own feeds the estimator,
 * keeps the totals and writes the text to the output stream, one layer behind.
 */
class GCodeExport
{
  public:
    GCodeExport();
    ~GCodeExport();

    /// Reads the job's settings; once per mesh group before any of its G-code. Writes nothing.
    void preSetup();

    /// Sends all further text to stream (not owned), switched to fixed notation.
    void setOutputStream(std::ostream* stream);

    void setFlavor(EGCodeFlavor flavor);
    EGCodeFlavor getFlavor() const;

    void setZ(int z);
    int getPositionZ() const;
    void setLayerNr(unsigned int layer_nr);

    /// Bound (E units) and factor of the flow-rate offset added to written E values.
    void setFlowRateExtrusionSettings(double max_extrusion_offset, double extrusion_offset_factor);

    Point3 getPosition() const;
    Point getPositionXY() const;
    int getExtruderNr() const;
    bool getExtruderIsUsed(const int extruder_nr) const;

    /// Filament diameter in micrometres.
    void setFilamentDiameter(const unsigned int extruder, const coord_t diameter);

    double eToMm(double e);
    double mm3ToE(double mm3);
    double mmToE(double mm);

    /// The position written for the extruder's nozzle: minus its nozzle offset when offsets are used.
    Point getGcodePos(const coord_t x, const coord_t y, const int extruder_train) const;

    void writeTravel(const Point& p, const Velocity& speed);
    void writeTravel(const Point3& p, const Velocity& speed);
    void writeExtrusion(const Point& p, const Velocity& speed, double extrusion_mm3_per_mm,
                        const PrintFeatureType& feature, bool update_extrusion_offset = false);
    void writeExtrusion(const Point3& p, const Velocity& speed, double extrusion_mm3_per_mm,
                        const PrintFeatureType& feature, bool update_extrusion_offset = false);

    void writeLine(const char* line);
    void writeCode(const char* str);

    std::vector<Duration> getTotalPrintTimePerFeature();
    double getSumTotalPrintTimes();
    void resetTotalPrintTimeAndFilament();

    // Retraction, Z hop, priming and extruder switch.
    double getCurrentExtrudedVolume() const;
    void resetExtrusionValue();
    void writeRetraction(const RetractionConfig& config, bool force = false, bool extruder_switch = false);
    void writeUnretractionAndPrime();
    /// Adds material (mm^3) that the next unretraction of the current extruder pushes out, such as
    /// the material not extruded while coasting.
    void addPendingPrimeVolume(double volume);
    void writeZhopStart(const coord_t hop_height);
    void writeZhopEnd();
    void startExtruder(const size_t new_extruder);
    void switchExtruder(size_t new_extruder, const RetractionConfig& retraction_config_old_extruder,
                        const Point& position, coord_t perform_z_hop = 0);
    void writePrimeTrain(const Velocity& travel_speed);

    // Temperatures, fan, acceleration, jerk, comments and the end of the body.
    void writeTemperatureCommand(const size_t extruder, const Temperature& temperature, const bool wait = false);
    void writeBedTemperatureCommand(const Temperature& temperature, const bool wait = false);
    void setInitialTemp(int extruder_nr, double temp);
    void setInitialTemps(const unsigned int start_extruder_nr);
    void writeFanCommand(double speed);
    void setExtruderFanNumber(int extruder);
    void writePrintAcceleration(const Velocity& acceleration);
    void writeTravelAcceleration(const Velocity& acceleration);
    void writeJerk(const Velocity& jerk);
    void writeMaxZFeedrate(const Velocity& max_z_feedrate);
    double getCurrentMaxZFeedrate();
    void writeDelay(const Duration& time_amount);
    void writeExtrusionMode(bool set_relative_extrusion_mode);
    void writeComment(const std::string& comment);
    void writeTypeComment(const PrintFeatureType& type);
    void writeLayerComment(const int layer_nr);
    void writeLayerCountComment(const size_t layer_count);
    void writeTimeComment(const double time);
    void updateTotalPrintTime();
    void finalize(const char* end_code);
    double getTotalFilamentUsed(unsigned int extruder_nr);

    /// Writes the header without the job's totals (their placeholders) and notes where in the
    /// output it stands, so that a file can get the final header in its place.
    void writeProvisionalHeader(const std::vector<bool>& extruder_is_used);
    /// The position of the provisional header in the output (-1 when none was written to the
    /// current stream or the stream has no positions) and its length in bytes.
    std::streamoff provisionalHeaderBegin() const;
    std::streamoff provisionalHeaderLength() const;

    // Header and the BFB dialect's moves.
    std::string getFileHeader(const std::vector<bool>& extruder_is_used, const Duration* print_time = nullptr,
                              const std::vector<double>& filament_used = std::vector<double>(),
                              const std::vector<std::string>& mat_ids = std::vector<std::string>());
    static std::string flavorToString(const EGCodeFlavor& flavor);
    void writeMoveBFB(const int x, const int y, const int z, const Velocity& speed, double extrusion_mm3_per_mm,
                      PrintFeatureType feature);

    /// From here on the text is kept in memory and handed, layer by layer, to a thread that feeds the
    /// estimator, adds up the totals, writes the layer's time comment and writes the text to the
    /// output stream, while the calling thread goes on with the next layer. The bytes and the times
    /// are the same as written directly. Only for an output nobody reads before the job's end.
    void startDeferredEstimate();
    /// Returns when everything written is estimated and in the output stream; writes directly again.
    void finishDeferredEstimate();
    bool isEstimateDeferred() const { return deferred != nullptr; }

    /// The estimator, for inspection.
    const TimeEstimateCalculator& getEstimator() const { return estimator; }

  private:
    ExtruderWriteState extruder_states[MAX_EXTRUDERS];
    int extruder_count;
    bool use_nozzle_offsets;
    Point nozzle_offsets[MAX_EXTRUDERS]; //!< per extruder, read by preSetup
    coord_t layer_height;                //!< thickness reported with travels, read by preSetup
    std::string machine_name;
    std::string buildplate_type;
    std::ostream* output_stream;
    std::streamoff provisional_header_begin = -1; //!< see provisionalHeaderBegin
    std::streamoff provisional_header_length = 0;
    std::string new_line;

    double current_e_value;  //!< E of the last line, without the flow-rate offset
    double current_e_offset; //!< flow-rate offset added to every written E value
    double written_e_offset; //!< relative extrusion: the offset contained in the E axis so far
    double max_extrusion_offset;
    double extrusion_offset_factor;

    Point3 current_position;            //!< before the nozzle offset
    Velocity current_speed;             //!< mm/s of the last F word
    double current_print_acceleration;  //!< mm/s^2; -1: none written yet
    double current_travel_acceleration; //!< mm/s^2
    double current_jerk;                //!< mm/s
    double current_max_z_feedrate;      //!< mm/s; also the speed of Z-hop lines

    AABB3D total_bounding_box; //!< all written move end points
    coord_t current_layer_z;
    coord_t z_hop_height; //!< height of the active Z hop; 0: not hopped

    int current_extruder;
    double current_fan_speed; //!< percent; -1: none written yet
    unsigned fan_number;
    EGCodeFlavor flavor;

    std::vector<Duration> total_print_times; //!< per PrintFeatureType value
    TimeEstimateCalculator estimator;

    std::unique_ptr<DeferredTimeEstimate> deferred; //!< set while the estimate is deferred
    std::ostream* deferred_output = nullptr;        //!< the output stream while the estimate is deferred
    std::ostringstream deferred_text;               //!< the text written since the last batch
    DeferredBatch deferred_batch;                   //!< the estimator calls made since the last batch

    bool is_volumetric;
    bool relative_extrusion;
    int layer_nr;
    Temperature initial_bed_temp;

    void writeTravel(const coord_t& x, const coord_t& y, const coord_t& z, const Velocity& speed);
    void writeExtrusion(const int x, const int y, const int z, const Velocity& speed, const double extrusion_mm3_per_mm,
                        const PrintFeatureType& feature, const bool update_extrusion_offset);
    /// Writes one move line: command ("G0" or "G1") and the words that changed.
    void writeFXYZE(const char (&command)[3], const Velocity& speed, const int x, const int y, const int z,
                    const double e, const PrintFeatureType& feature);

    /// Makes call on the estimator now, or records it while the estimate is deferred.
    void estimate(const EstimatorCall& call);
    /// Hands the text and calls since the last batch to the deferred estimate's thread.
    void handInDeferredBatch(bool ends_layer);
    /// On the deferred estimate's thread: what the direct writing would have done.
    void applyDeferredBatch(DeferredBatch& batch);
    /// Adds the layer's estimate to the totals, starts the next one and writes the time comment to out.
    void addLayerEstimate(std::ostream& out);
    /// The time comment, to out (the output stream, or the real one behind the deferred estimate).
    void writeTimeCommentTo(std::ostream& out, double time) const;

    /// Axis letters and volumetric E of the dialect.
    void applyFlavorToAxes();
    /// Plans the current position with the given E (E units) in the estimator.
    void planCurrentPosition(double e, const Velocity& speed, PrintFeatureType feature);
    /// Writes "G1 F<speed> <axis><value>": an E-only move.
    void writeEMove(const Velocity& speed, double value);
    /// Writes the fan line of the dialect for speed (percent), without comparing with the last one.
    void writeFanLine(double speed);
    /// Writes "G1 F<z feed rate> Z<z>" of a Z hop.
    void writeZhopLine(coord_t z);
    bool firmwareRetracts() const;
    /// Logs and ends the process (an assertion) when the extrusion rate is infinite or not a number.
    static void checkExtrusionRate(double extrusion_mm3_per_mm);
    /// Writes an extruder's own start or end code (if any) in absolute extrusion mode.
    void writeUserCode(const std::string& code);

    /// The key-value header of the Kestrin dialect; an empty print box becomes 0 to 10 um first.
    void writeKestrinHeader(std::ostream& header, const std::vector<bool>& extruder_is_used, const Duration* print_time,
                            const std::vector<double>& filament_used, const std::vector<std::string>& mat_ids);
};

/// Room for any double with up to 9 fixed decimals, sign included.
constexpr size_t max_decimal_length = 400;
/// Room for any int32_t micrometre count written as millimetres.
constexpr size_t max_millimetres_length = 16;

/// Writes value with n (0 to 9) fixed decimals, then drops trailing zeros and a trailing point.
void writeTrimmedDecimal(std::ostream& stream, double value, unsigned decimals);
/// The characters writeTrimmedDecimal writes, put at text (max_decimal_length bytes); returns their end.
char* formatTrimmedDecimal(char* text, double value, unsigned decimals);

/// Writes a micrometre count as millimetres with at most three decimals, no trailing zeros.
void writeMillimetres(std::ostream& stream, int32_t micrometres);
/// The characters writeMillimetres writes, put at text (max_millimetres_length bytes); returns their end.
char* formatMillimetres(char* text, int32_t micrometres);

} // namespace lamira

#endif // GCODEEXPORT_H
