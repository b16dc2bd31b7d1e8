// The G-code header of GCodeExport.
#include <sstream>

#include "Application.h"
#include "Slice.h"
#include "currentScene.h"
#include "gcodeExport.h"
#include "utils/Date.h"
#include "utils/assertion.h"

namespace lamira
{

std::string GCodeExport::flavorToString(const EGCodeFlavor& flavor)
{
    switch (flavor)
    {
    case EGCodeFlavor::TarvGCode:
        return "TarvGCode";
    case EGCodeFlavor::Makerbot:
        return "Makerbot";
    case EGCodeFlavor::BFB:
        return "BFB";
    case EGCodeFlavor::Mach3:
        return "Mach3";
    case EGCodeFlavor::MarlinVolumetric:
        return "Marlin(Volumetric)";
    case EGCodeFlavor::Kestrin:
        return "Kestrin";
    case EGCodeFlavor::Repetier:
        return "Repetier";
    case EGCodeFlavor::RepRap:
        return "RepRap";
    // Marlin shares the default, so a flavor without a case of its own is also reported as
    // "Marlin".
    case EGCodeFlavor::Marlin:
    default:
        return "Marlin";
    }
}

/// A line with the stream's general notation for doubles (6 significant digits).
template <typename T>
static void writeHeaderLine(std::ostream& header, const std::string& key, const T& value, const std::string& new_line)
{
    // Integers keep all their digits while doubles are shortened, so the callers' casts to int64_t
    // matter: 1234567 stays as it is, but as a double it would print as 1.23457e+06.
    header << key << value << new_line;
}

// Writes a header without print time or material amounts and remembers its start and length, which
// the two getters below hand out. Call it while output_stream is the real target: during a
// deferred estimate, tellp would give a position within the batch text.
void GCodeExport::writeProvisionalHeader(const std::vector<bool>& extruder_is_used)
{
    const std::string header = getFileHeader(extruder_is_used);
    // Has to be read before writeCode moves the write position; tellp gives -1 if the stream has
    // failed.
    provisional_header_begin = output_stream->tellp();
    provisional_header_length = static_cast<std::streamoff>(header.size());
    writeCode(header.c_str());
}

std::streamoff GCodeExport::provisionalHeaderBegin() const
{
    return provisional_header_begin;
}

std::streamoff GCodeExport::provisionalHeaderLength() const
{
    return provisional_header_length;
}

// Builds the header as a string and writes nothing to the output. print_time may be null and both
// vectors may be empty. The length depends on the values, so a header with final figures can be
// longer than the provisional one.
std::string GCodeExport::getFileHeader(const std::vector<bool>& extruder_is_used, const Duration* print_time,
                                       const std::vector<double>& filament_used,
                                       const std::vector<std::string>& mat_ids)
{
    std::ostringstream header;
    if (flavor == EGCodeFlavor::Kestrin)
    {
        writeKestrinHeader(header, extruder_is_used, print_time, filament_used, mat_ids);
        return header.str();
    }
    writeHeaderLine(header, ";FLAVOR:", flavorToString(flavor), new_line);
    // The cast drops fractions of a second, so 59.9 becomes 59; a null print_time writes 6666.
    writeHeaderLine(header, ";TIME:", print_time ? static_cast<int64_t>(*print_time) : 6666, new_line);
    // Flavors matching neither branch, such as Repetier or MarlinVolumetric, end with just the
    // FLAVOR and TIME lines.
    if (flavor == EGCodeFlavor::TarvGCode)
    {
        const int64_t material = filament_used.empty() ? 6666 : static_cast<int64_t>(filament_used[0]);
        const int64_t material2 = filament_used.size() < 2 ? 0 : static_cast<int64_t>(filament_used[1]);
        writeHeaderLine(header, ";MATERIAL:", material, new_line);
        writeHeaderLine(header, ";MATERIAL2:", material2, new_line);
        writeHeaderLine(header, ";NOZZLE_DIAMETER:", extruderSettings(0).get<double>("machine_nozzle_size"), new_line);
    }
    else if (flavor == EGCodeFlavor::Marlin || flavor == EGCodeFlavor::RepRap)
    {
        header << ";Filament used: ";
        if (filament_used.empty())
        {
            header << "0m";
        }
        for (size_t extruder_nr = 0; extruder_nr < filament_used.size(); extruder_nr++)
        {
            LAMIRA_ASSERT(extruder_nr < MAX_EXTRUDERS && "one material amount per extruder");
            // Dividing mm^3 by the filament's cross-section in mm^2 gives mm, and 1000 turns that
            // into metres. With an area of 2.405, amounts of 2405 and 1202.5 print as "1m, 0.5m".
            const double metres = filament_used[extruder_nr] / (1000.0 * extruder_states[extruder_nr].filament_area);
            header << (extruder_nr > 0 ? ", " : "") << metres << "m";
        }
        header << new_line;
        // This branch needs a current slice, because layer_height comes from its scene; 200 um
        // prints as 0.2.
        const Settings& global = Application::getInstance().current_slice->scene.settings;
        writeHeaderLine(header, ";Layer height: ", static_cast<double>(global.get<coord_t>("layer_height")) / 1000.0,
                        new_line);
    }
    return header.str();
}

void GCodeExport::writeKestrinHeader(std::ostream& header, const std::vector<bool>& extruder_is_used,
                                     const Duration* print_time, const std::vector<double>& filament_used,
                                     const std::vector<std::string>& mat_ids)
{
    header << ";START_OF_HEADER" << new_line;
    header << ";HEADER_VERSION:0.1" << new_line;
    writeHeaderLine(header, ";FLAVOR:", flavorToString(flavor), new_line);
    header << ";GENERATOR.NAME:Lamira_Forgeline" << new_line;
    header << ";GENERATOR.VERSION:3.6.18" << new_line;
    writeHeaderLine(header, ";GENERATOR.BUILD_DATE:", Date::getDate().toStringDashed(), new_line);
    writeHeaderLine(header, ";TARGET_MACHINE.NAME:", machine_name, new_line);
    const size_t count = static_cast<size_t>(extruder_count);
    for (size_t extruder_nr = 0; extruder_nr < count; extruder_nr++)
    {
        // An extruder beyond the end of extruder_is_used counts as unused, so a short vector is
        // not read past its end.
        if (extruder_nr >= extruder_is_used.size() || !extruder_is_used[extruder_nr])
        {
            continue;
        }
        const std::string prefix = ";EXTRUDER_TRAIN." + std::to_string(extruder_nr);
        writeHeaderLine(header, prefix + ".INITIAL_TEMPERATURE:",
                        static_cast<double>(extruder_states[extruder_nr].initial_temperature), new_line);
        // Amounts are used only if there is exactly one per extruder, which also keeps the index
        // in range; an empty or partial vector drops this line for all extruders.
        if (filament_used.size() == count)
        {
            writeHeaderLine(header, prefix + ".MATERIAL.VOLUME_USED:", static_cast<int64_t>(filament_used[extruder_nr]),
                            new_line);
        }
        // The same size rule holds here, and an empty GUID omits the line for that extruder alone.
        if (mat_ids.size() == count && !mat_ids[extruder_nr].empty())
        {
            writeHeaderLine(header, prefix + ".MATERIAL.GUID:", mat_ids[extruder_nr], new_line);
        }
        const Settings& settings = extruderSettings(static_cast<int>(extruder_nr));
        writeHeaderLine(header, prefix + ".NOZZLE.DIAMETER:", settings.get<double>("machine_nozzle_size"), new_line);
        writeHeaderLine(header, prefix + ".NOZZLE.NAME:", settings.get<std::string>("machine_nozzle_id"), new_line);
    }
    writeHeaderLine(header, ";BUILD_PLATE.TYPE:", buildplate_type, new_line);
    writeHeaderLine(header, ";BUILD_PLATE.INITIAL_TEMPERATURE:", static_cast<double>(initial_bed_temp), new_line);
    // Left out without a time, unlike the TIME line of the other flavors.
    if (print_time)
    {
        writeHeaderLine(header, ";PRINT.TIME:", static_cast<int64_t>(*print_time), new_line);
    }
    // A box whose maximum lies below its minimum encloses nothing. The member itself is replaced
    // by a 10 um cube, so the sizes below read 0 to 0.01 and later users of the box see the cube
    // too.
    if (total_bounding_box.max.x < total_bounding_box.min.x)
    {
        total_bounding_box = AABB3D(Point3(0, 0, 0), Point3(10, 10, 10));
    }
    const Point3& min = total_bounding_box.min;
    const Point3& max = total_bounding_box.max;
    writeHeaderLine(header, ";PRINT.SIZE.MIN.X:", static_cast<double>(min.x) / 1000.0, new_line);
    writeHeaderLine(header, ";PRINT.SIZE.MIN.Y:", static_cast<double>(min.y) / 1000.0, new_line);
    writeHeaderLine(header, ";PRINT.SIZE.MIN.Z:", static_cast<double>(min.z) / 1000.0, new_line);
    writeHeaderLine(header, ";PRINT.SIZE.MAX.X:", static_cast<double>(max.x) / 1000.0, new_line);
    writeHeaderLine(header, ";PRINT.SIZE.MAX.Y:", static_cast<double>(max.y) / 1000.0, new_line);
    writeHeaderLine(header, ";PRINT.SIZE.MAX.Z:", static_cast<double>(max.z) / 1000.0, new_line);
    header << ";END_OF_HEADER" << new_line;
}

} // namespace lamira
