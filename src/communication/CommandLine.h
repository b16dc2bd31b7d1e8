#ifndef COMMUNICATION_COMMANDLINE_H
#define COMMUNICATION_COMMANDLINE_H

#include <string>
#include <unordered_set>
#include <vector>

#include <rapidjson/document.h>

#include "communication/Communication.h"

namespace lamira
{

class Settings;
class Slice;

/*
 * The front end of the "slice" command: turns the command line's options, definition files and
 * STL models into one job and runs it. G-code goes to the "-o" file or to standard output;
 * nothing else leaves the engine, so the layer-data operations do nothing.
 */
class CommandLine : public Communication
{
  public:
    /// The whole command line, program name and command word included.
    explicit CommandLine(const std::vector<std::string>& arguments);

    bool hasSlice() const override;
    bool isSequential() const override;
    void sendProgress(const float& progress) const override;
    void sendLayerComplete(const LayerIndex& layer_nr, const coord_t& z, const coord_t& thickness) override;
    void sendPolygons(const PrintFeatureType& type, const Polygons& polygons, const coord_t& line_width,
                      const coord_t& line_thickness, const Velocity& velocity) override;
    void sendPolygon(const PrintFeatureType& type, const ConstPolygonRef& polygon, const coord_t& line_width,
                     const coord_t& line_thickness, const Velocity& velocity) override;
    void sendLineTo(const PrintFeatureType& type, const Point& to, const coord_t& line_width,
                    const coord_t& line_thickness, const Velocity& velocity) override;
    void sendCurrentPosition(const Point& position) override;
    void setExtruderForSend(const ExtruderTrain& extruder) override;
    void setLayerForSend(const LayerIndex& layer_nr) override;
    void sendOptimizedLayerData() override;

    /// Logs the sum of the estimated print times of all kinds of path.
    void sendPrintTimeMaterialEstimates() const override;

    void beginGCode() override;
    void flushGCode() override;
    void sendGCodePrefix(const std::string& prefix) const override;
    void sendFinishedSlicing() const override;

    /// Parses all arguments into one job, runs it and clears the arguments. Bad options end the
    /// process with status 1.
    void sliceNext() override;

    /// The directories named by LAMIRA_ENGINE_SEARCH_PATH: the first ends at the first ':', later
    /// ones at any ';', ':' or ','.
    static std::unordered_set<std::string> defaultSearchDirectories();

    /// The first "<directory>/<definition_id>.def.json" that can be opened, or "" (logged).
    std::string findDefinitionFile(const std::string& definition_id,
                                   const std::unordered_set<std::string>& search_directories);

    /// Reads a definition file and what it inherits into settings: 0 on success, 1 when a file
    /// cannot be opened or found (or inherits from itself), 2 when it is no valid definition.
    int loadJSON(const std::string& json_filename, Settings& settings);

    /// Reads a parsed definition; results as above.
    int loadJSON(const rapidjson::Document& document, const std::unordered_set<std::string>& search_directories,
                 Settings& settings);

    /// Stores the "default_value" of every setting of a settings tree as setting text.
    void loadJSONSettings(const rapidjson::Value& element, Settings& settings);

  private:
    std::vector<std::string> arguments;

    /// Canonical paths of the definition files whose loading is under way, outermost first.
    std::vector<std::string> definitions_being_loaded;

    /// Creates the extruder trains that "machine_extruder_trains" lists and loads their definitions.
    int loadExtruderTrains(const rapidjson::Value& trains, const std::unordered_set<std::string>& search_directories);
};

} // namespace lamira

#endif // COMMUNICATION_COMMANDLINE_H
