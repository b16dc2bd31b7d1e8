/*
 * Flattens a nested tree of settings into pairs of key and text. walkDefinitionSettings goes depth
 * first with its own stack instead of recursion, and takeSetting tells it whether an entry is done
 * or is a group whose children must be pushed. A usable leaf is turned into text by settingText
 * and handed to the sink; an unusable entry is logged and skipped, so the walk goes on. The tree
 * passed in must be a JSON object.
 */
#include "communication/DefinitionSettings.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "utils/logoutput.h"

namespace lamira
{

/// The setting text of a default value; false for null, arrays and objects.
static bool settingText(const rapidjson::Value& value, std::string& text)
{
    if (value.IsString())
    {
        text = value.GetString();
        return true;
    }
    if (value.IsBool())
    {
        text = value.GetBool() ? "true" : "false";
        return true;
    }
    if (value.IsNumber())
    {
        char number[32];
        // "%g" keeps six significant digits: 0.4 gives "0.4" and 1234567 gives "1.23457e+06", so
        // 32 bytes are enough for any double.
        std::snprintf(number, sizeof(number), "%g", value.GetDouble());
        text = number;
        return true;
    }
    return false;
}

/// One setting entry: false when it has children, which are then to be walked instead.
static bool takeSetting(const char* key, const rapidjson::Value& setting, const DefinitionSettingSink& sink)
{
    if (!setting.IsObject())
    {
        logError("JSON setting %s is not an object!\n", key);
        return true;
    }
    // Once an entry has "children", its own default_value is not read.
    if (setting.HasMember("children"))
    {
        if (!setting["children"].IsObject())
        {
            logError("The children of JSON setting %s are not an object!\n", key);
            return true;
        }
        return false;
    }
    if (!setting.HasMember("default_value"))
    {
        logWarning("JSON setting %s has no default_value!\n", key);
        return true;
    }
    std::string text;
    if (!settingText(setting["default_value"], text))
    {
        logWarning("Unrecognized data type in JSON setting %s\n", key);
        return true;
    }
    sink(key, text);
    return true;
}

void walkDefinitionSettings(const rapidjson::Value& tree, const DefinitionSettingSink& sink)
{
    using Member = rapidjson::Value::ConstMemberIterator;
    // The members still to visit of every object entered, innermost last.
    std::vector<std::pair<Member, Member>> pending;
    pending.emplace_back(tree.MemberBegin(), tree.MemberEnd());
    while (!pending.empty())
    {
        auto& [member, end] = pending.back();
        if (member == end)
        {
            pending.pop_back();
            continue;
        }
        // Copied and advanced before the push below, which may move the vector's storage and leave
        // member and end dangling.
        const Member current = member++;
        if (!takeSetting(current->name.GetString(), current->value, sink))
        {
            const rapidjson::Value& children = current->value["children"];
            pending.emplace_back(children.MemberBegin(), children.MemberEnd());
        }
    }
}

} // namespace lamira
