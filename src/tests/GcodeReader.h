#ifndef TESTS_GCODEREADER_H
#define TESTS_GCODEREADER_H

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace lamira
{

/// One line of G-code split into its command word, its letter parameters and its comment.
struct GcodeLine
{
    std::string command; //!< "G1", "M106", "T1", ...; empty for comment-only and empty lines
    std::map<char, double> params;
    std::string comment; //!< after ';', without it
    std::string text;    //!< the whole line without its terminator

    bool has(char letter) const { return params.count(letter) != 0; }
    double get(char letter) const { return params.at(letter); }
};

/// Splits text into lines ("\n" or "\r\n") and each line into words; tests' own reader, so that
/// their checks do not depend on the writer's formatting code.
inline std::vector<GcodeLine> readGcode(const std::string& text)
{
    std::vector<GcodeLine> lines;
    std::istringstream stream(text);
    std::string raw;
    while (std::getline(stream, raw))
    {
        if (!raw.empty() && raw.back() == '\r')
        {
            raw.pop_back();
        }
        GcodeLine line;
        line.text = raw;
        const size_t comment_start = raw.find(';');
        std::string code = raw.substr(0, comment_start);
        if (comment_start != std::string::npos)
        {
            line.comment = raw.substr(comment_start + 1);
        }
        std::istringstream words(code);
        std::string word;
        while (words >> word)
        {
            if (line.command.empty())
            {
                line.command = word;
                continue;
            }
            line.params[word[0]] = std::stod(word.substr(1));
        }
        lines.push_back(line);
    }
    return lines;
}

/*
 * Replays the moves of G-code with E words (absolute or relative, G92 resets, firmware G10/G11)
 * and checks the properties every dialect must keep. axis is the extrusion letter ('E', or 'A'..
 * for Mach3, where the letter of every extruder counts).
 */
struct GcodeReplay
{
    std::vector<std::string> faults; //!< one text per broken property, with the line
    double x = 0, y = 0, z = 20;     //!< mm
    int tool = 0;
    std::map<int, double> retracted;        //!< per tool: filament retracted and not pushed back yet
    std::map<int, bool> firmware_retracted; //!< per tool
    int extrusion_count = 0;
    int retraction_count = 0;
    std::vector<double> extrusion_z;        //!< per extrusion move
    double layer_z = -1;                    //!< mm, Z of the current ";LAYER:" block's extrusions
    std::map<int, double> expected_layer_z; //!< mm per layer number; else the first extrusion's Z
    std::vector<double> fan_values;         //!< every M106 S value

    void run(const std::vector<GcodeLine>& lines, bool relative)
    {
        std::map<char, double> axis_value;
        for (const GcodeLine& line : lines)
        {
            if (line.comment.rfind("LAYER:", 0) == 0)
            {
                const int layer_nr = std::stoi(line.comment.substr(6));
                layer_z = expected_layer_z.count(layer_nr) ? expected_layer_z[layer_nr] : -1;
            }
            if (line.command == "M83")
            {
                relative = true;
            }
            else if (line.command == "M82")
            {
                relative = false;
            }
            else if (line.command == "G92")
            {
                for (const auto& param : line.params)
                {
                    axis_value[param.first] = param.second;
                }
            }
            else if (line.command == "G10")
            {
                firmware_retracted[tool] = true;
                retraction_count++;
            }
            else if (line.command == "G11")
            {
                firmware_retracted[tool] = false;
            }
            else if (line.command.size() > 1 && line.command[0] == 'T')
            {
                tool = std::stoi(line.command.substr(1));
            }
            else if (line.command == "M135")
            {
                tool = static_cast<int>(line.get('T'));
            }
            else if (line.command == "M106")
            {
                fan_values.push_back(line.get('S'));
                if (line.get('S') < 0 || line.get('S') > 255)
                {
                    faults.push_back("fan value out of 0-255: " + line.text);
                }
            }
            else if (line.command == "G0" || line.command == "G1")
            {
                move(line, relative, axis_value);
            }
        }
    }

  private:
    void move(const GcodeLine& line, bool relative, std::map<char, double>& axis_value)
    {
        double e_change = 0;
        for (const auto& param : line.params)
        {
            const char letter = param.first;
            if (letter == 'F' || letter == 'X' || letter == 'Y' || letter == 'Z')
            {
                continue;
            }
            e_change += relative ? param.second : param.second - axis_value[letter];
            axis_value[letter] = relative ? axis_value[letter] + param.second : param.second;
        }
        const bool moves_xy = line.has('X') || line.has('Y');
        if (line.has('X'))
        {
            x = line.get('X');
        }
        if (line.has('Y'))
        {
            y = line.get('Y');
        }
        if (line.has('Z'))
        {
            z = line.get('Z');
        }
        if (!moves_xy)
        {
            if (e_change < -1e-9)
            {
                retraction_count++;
            }
            retracted[tool] = std::max(0.0, retracted[tool] - e_change); // pushing back more than that primes
            return;
        }
        if (e_change > 1e-9)
        {
            extrusion_count++;
            extrusion_z.push_back(z);
            if (retracted[tool] > 1e-6 || firmware_retracted[tool])
            {
                faults.push_back("extrusion while retracted: " + line.text);
            }
            if (layer_z < 0)
            {
                layer_z = z;
            }
            else if (std::abs(z - layer_z) > 1e-9)
            {
                faults.push_back("extrusion off the layer height: " + line.text);
            }
        }
    }
};

/// One extruding move: from where to where (mm), with which tool, on which layer, of which feature.
struct GcodeExtrusion
{
    int layer_nr; //!< of the last ";LAYER:" comment, -1000 before the first
    int tool;
    double x, y;           //!< where the move ends
    double from_x, from_y; //!< where it starts
    double z;
    std::string feature; //!< of the last ";TYPE:" comment, empty before the first
    double feed;         //!< mm/min, the last F word
    double filament;     //!< mm of the E axis the move adds
    bool starts_run;     //!< moves first after a travel or a ";LAYER:" or ";TYPE:" comment

    double length() const { return std::hypot(x - from_x, y - from_y); }
    bool movesXY() const { return x != from_x || y != from_y; }
};

/*
 * The extruding moves of absolute-E G-code: G0 and G1 lines with an X or Y word on which E rises;
 * X, Y, Z and F carry over from line to line, and G92 resets the E axis. A run of extrusions is
 * broken by a move in XY that does not extrude; extrusions that stay in place neither start nor end
 * one.
 */
inline std::vector<GcodeExtrusion> extrusionMoves(const std::vector<GcodeLine>& lines)
{
    std::vector<GcodeExtrusion> result;
    int layer_nr = -1000;
    std::string feature;
    int tool = 0;
    double e = 0, x = 0, y = 0, z = 0, feed = 0;
    bool run_ended = true;
    for (const GcodeLine& line : lines)
    {
        if (line.comment.rfind("LAYER:", 0) == 0)
        {
            layer_nr = std::stoi(line.comment.substr(6));
            run_ended = true;
        }
        else if (line.comment.rfind("TYPE:", 0) == 0)
        {
            feature = line.comment.substr(5);
            run_ended = true;
        }
        if (line.command.size() > 1 && line.command[0] == 'T')
        {
            tool = std::stoi(line.command.substr(1));
        }
        else if (line.command == "G92" && line.has('E'))
        {
            e = line.get('E');
        }
        else if (line.command == "G0" || line.command == "G1")
        {
            const double from_x = x;
            const double from_y = y;
            x = line.has('X') ? line.get('X') : x;
            y = line.has('Y') ? line.get('Y') : y;
            z = line.has('Z') ? line.get('Z') : z;
            feed = line.has('F') ? line.get('F') : feed;
            const bool moved = x != from_x || y != from_y;
            if (line.has('E') && line.get('E') > e && (line.has('X') || line.has('Y')))
            {
                result.push_back(
                    {layer_nr, tool, x, y, from_x, from_y, z, feature, feed, line.get('E') - e, run_ended && moved});
                run_ended = run_ended && !moved;
            }
            else if (moved)
            {
                run_ended = true;
            }
            e = line.has('E') ? line.get('E') : e;
        }
    }
    return result;
}

/// The extruding moves of absolute-E G-code text.
inline std::vector<GcodeExtrusion> extrusionMoves(const std::string& text)
{
    return extrusionMoves(readGcode(text));
}

} // namespace lamira

#endif // TESTS_GCODEREADER_H
