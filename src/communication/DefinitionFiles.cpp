// Reading machine and extruder definition files for the command-line front end.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <rapidjson/error/en.h>
#include <rapidjson/filereadstream.h>

#include "Application.h"
#include "Slice.h"
#include "communication/CommandLine.h"
#include "communication/DefinitionSettings.h"
#include "utils/logoutput.h"

namespace lamira
{

// The result is empty when the variable is unset or holds nothing but ':'. "a;b:c;d,e" gives the
// four directories "a;b", "c", "d" and "e": the first cut looks for ':' alone, and the wider
// delimiter set applies from the second on. loadJSON adds the directory of the file being read to
// the result.
std::unordered_set<std::string> CommandLine::defaultSearchDirectories()
{
    std::unordered_set<std::string> directories;
    const char* search_path = std::getenv("LAMIRA_ENGINE_SEARCH_PATH");
    if (!search_path)
    {
        return directories;
    }
    // As strtok cuts it: the first directory ends at ':' only, later ones at ';', ':' or ','.
    const std::string path = search_path;
    const char* delimiters = ":";
    size_t position = 0;
    while (true)
    {
        const size_t start = path.find_first_not_of(delimiters, position);
        if (start == std::string::npos)
        {
            break;
        }
        const size_t end = path.find_first_of(delimiters, start);
        directories.insert(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
        {
            break;
        }
        position = end + 1;
        delimiters = ";:,";
    }
    return directories;
}

std::string CommandLine::findDefinitionFile(const std::string& definition_id,
                                            const std::unordered_set<std::string>& search_directories)
{
    for (const std::string& directory : search_directories)
    {
        const std::string candidate = directory + "/" + definition_id + ".def.json";
        FILE* file = std::fopen(candidate.c_str(), "r");
        if (file)
        {
            std::fclose(file);
            return candidate;
        }
    }
    logError("Couldn't find definition file with ID: %s\n", definition_id.c_str());
    return "";
}

/// The directory part of a path as dirname gives it: "." for a bare file name.
static std::string directoryOf(const std::string& filename)
{
    const size_t slash = filename.find_last_of('/');
    if (slash == std::string::npos)
    {
        return ".";
    }
    // A file in the root directory needs its own case, as cutting before the slash would leave
    // nothing: "/x.json" gives "/", while "defs/x.json" gives "defs".
    return slash == 0 ? "/" : filename.substr(0, slash);
}

int CommandLine::loadJSON(const std::string& json_filename, Settings& settings)
{
    FILE* file = std::fopen(json_filename.c_str(), "rb");
    if (!file)
    {
        logError("Couldn't open JSON file: %s\n", json_filename.c_str());
        return 1;
    }
    std::error_code ignored;
    // The canonical form makes different spellings of one path, such as "a.json" and "./a.json",
    // compare equal, so a loop through "inherits" is found however the files are named. If a
    // inherits b and b inherits a, the list is [a, b] when a comes up again, and that load returns
    // 1.
    const std::string canonical = std::filesystem::weakly_canonical(json_filename, ignored).string();
    if (std::find(definitions_being_loaded.begin(), definitions_being_loaded.end(), canonical) !=
        definitions_being_loaded.end())
    {
        std::fclose(file);
        logError("Definition file %s inherits from itself through its chain of \"inherits\".\n", json_filename.c_str());
        return 1;
    }

    rapidjson::Document document;
    char buffer[4096];
    rapidjson::FileReadStream stream(file, buffer, sizeof(buffer));
    document.ParseStream<definition_parse_flags>(stream);
    // The stream reads from the file while parsing, so the file can be closed only now; closing it
    // ahead of the error check covers both outcomes.
    std::fclose(file);
    if (document.HasParseError())
    {
        logError("Error parsing JSON (offset %u): %s\n", static_cast<unsigned int>(document.GetErrorOffset()),
                 rapidjson::GetParseError_En(document.GetParseError()));
        return 2;
    }

    std::unordered_set<std::string> search_directories = defaultSearchDirectories();
    search_directories.insert(directoryOf(json_filename));
    // Pushed just for the nested load and popped whatever its result, so the list holds the files
    // under way and not those done: two extruder definitions may inherit the same parent one after
    // the other.
    definitions_being_loaded.push_back(canonical);
    const int result = loadJSON(document, search_directories, settings);
    definitions_being_loaded.pop_back();
    return result;
}

/// The leading decimal number of an extruder key ("0", "1", ...): 0 without digits, negative
/// with a minus sign, held to the long range.
static long extruderKeyNumber(const char* key)
{
    return std::strtol(key, nullptr, 10);
}

int CommandLine::loadExtruderTrains(const rapidjson::Value& trains,
                                    const std::unordered_set<std::string>& search_directories)
{
    // Needs current_slice to be set, which sliceNext does before it parses options. The trains
    // filled are the scene's, whichever settings the listing definition itself is loaded into.
    Scene& scene = Application::getInstance().current_slice->scene;
    for (auto train = trains.MemberBegin(); train != trains.MemberEnd(); ++train)
    {
        const long extruder_nr = extruderKeyNumber(train->name.GetString());
        if (extruder_nr < 0)
        {
            continue;
        }
        if (extruder_nr >= static_cast<long>(MAX_EXTRUDERS))
        {
            logError("The definition lists extruder train %s, but the engine supports at most %zu extruder trains.\n",
                     train->name.GetString(), MAX_EXTRUDERS);
            return 2;
        }
        // Done before the type check, so a listed train exists even when its entry names no
        // definition. Key "2" asks for 3 trains.
        scene.ensureExtruderTrains(static_cast<size_t>(extruder_nr) + 1);
        if (!train->value.IsString())
        {
            continue;
        }
        const std::string path = findDefinitionFile(train->value.GetString(), search_directories);
        if (!path.empty())
        {
            // A missing or broken extruder definition is reported by its own messages only.
            loadJSON(path, scene.extruders[static_cast<size_t>(extruder_nr)].settings);
        }
    }
    return 0;
}

int CommandLine::loadJSON(const rapidjson::Document& document,
                          const std::unordered_set<std::string>& search_directories, Settings& settings)
{
    if (!document.IsObject())
    {
        logError("A definition must be a JSON object.\n");
        return 2;
    }
    if (document.HasMember("inherits"))
    {
        const rapidjson::Value& inherits = document["inherits"];
        if (!inherits.IsString())
        {
            logError("The \"inherits\" of a definition must be a definition ID.\n");
            return 2;
        }
        const std::string parent_file = findDefinitionFile(inherits.GetString(), search_directories);
        if (parent_file.empty())
        {
            logError("Inherited JSON file \"%s\" not found.\n", inherits.GetString());
            return 1;
        }
        // Values are added from the outermost ancestor inwards, so this definition's own come
        // after the inherited ones. Going through the path overload gives the parent its own
        // search directory and the loop check. If the parent fails, the rest of this document is
        // not read, but settings that ancestors have already added stay.
        const int parent_result = loadJSON(parent_file, settings);
        if (parent_result != 0)
        {
            return parent_result;
        }
    }
    if (document.HasMember("metadata") && document["metadata"].IsObject())
    {
        const rapidjson::Value& metadata = document["metadata"];
        if (metadata.HasMember("machine_extruder_trains") && metadata["machine_extruder_trains"].IsObject())
        {
            const int trains_result = loadExtruderTrains(metadata["machine_extruder_trains"], search_directories);
            if (trains_result != 0)
            {
                return trains_result;
            }
        }
    }
    // "settings" goes ahead of "overrides", so a key found in both is added last with its value
    // from "overrides"; a tree that is missing or is no object is passed over.
    for (const char* tree : {"settings", "overrides"})
    {
        if (document.HasMember(tree) && document[tree].IsObject())
        {
            loadJSONSettings(document[tree], settings);
        }
    }
    return 0;
}

void CommandLine::loadJSONSettings(const rapidjson::Value& element, Settings& settings)
{
    // The walk calls the sink only before it returns, so capturing settings by reference is
    // enough.
    walkDefinitionSettings(element, [&settings](const char* key, const std::string& text) { settings.add(key, text); });
}

} // namespace lamira
