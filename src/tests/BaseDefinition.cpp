/*
 * Loads the base definition's JSON and walks its nested settings tree, adding each default to one
 * flat Settings object as text.
 */
#include "BaseDefinition.h"

#include <fstream>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sstream>
#include <string>

namespace lamira
{

static std::string valueText(const rapidjson::Value& value)
{
    if (value.IsBool())
    {
        return value.GetBool() ? "true" : "false";
    }
    if (value.IsString())
    {
        return value.GetString(); // numbers too, parsed as strings
    }
    // Reached for null, arrays and objects; the failure is non-fatal, so the walk goes on to the
    // remaining settings.
    ADD_FAILURE() << "default_value of an unexpected JSON type";
    return "";
}

static void addDefaults(const rapidjson::Value& tree, Settings& settings)
{
    for (auto member = tree.MemberBegin(); member != tree.MemberEnd(); ++member)
    {
        // HasMember below may only be called on a JSON object.
        if (!member->value.IsObject())
        {
            continue;
        }
        if (member->value.HasMember("default_value"))
        {
            settings.add(member->name.GetString(), valueText(member->value["default_value"]));
        }
        // Checked apart from the default, since a setting can have both a value and children.
        if (member->value.HasMember("children"))
        {
            addDefaults(member->value["children"], settings);
        }
    }
}

void addBaseDefinitionDefaults(Settings& settings)
{
    std::ifstream file(std::string(LAMIRA_SOURCE_DIR) + "/definitions/lamira_base.def.json");
    std::ostringstream text;
    text << file.rdbuf();
    rapidjson::Document document;
    document.Parse<rapidjson::kParseNumbersAsStringsFlag>(text.str().c_str());
    // An unreadable file leaves the text empty, which fails here as a parse error; the assertion
    // returns from this function only, so the caller runs on without defaults.
    ASSERT_FALSE(document.HasParseError());
    ASSERT_TRUE(document.HasMember("settings"));
    addDefaults(document["settings"], settings);
}

} // namespace lamira
