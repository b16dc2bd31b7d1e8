// A definition file's text parsed as the engine parses it, and its setting trees walked.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "communication/DefinitionSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rapidjson::Document document;
    document.Parse<lamira::definition_parse_flags>(reinterpret_cast<const char*>(data), size);
    // The member lookups below require an object, so other valid JSON, such as an array or a
    // number, stops here.
    if (document.HasParseError() || !document.IsObject())
    {
        return 0;
    }
    std::map<std::string, std::string> settings;
    for (const char* tree : {"settings", "overrides"})
    {
        if (document.HasMember(tree) && document[tree].IsObject())
        {
            // The callback copies each text into the map. Both trees share it, so a key found in
            // both ends with the text from "overrides", which is walked second.
            lamira::walkDefinitionSettings(document[tree], [&settings](const char* key, const std::string& text)
                                           { settings[key] = text; });
        }
    }
    return 0;
}
