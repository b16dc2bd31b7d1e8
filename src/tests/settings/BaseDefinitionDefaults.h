/*
 * Fills a Settings object with the defaults of the base definition, so that a test can read engine
 * keys without setting each one. The JSON file is parsed, then its settings tree is walked
 * recursively, and each default is turned into the text form that Settings stores. Nested settings
 * end up side by side in the same object, whatever their depth. Reading the file uses a gtest
 * assertion, so this must run inside a test.
 */
#ifndef TESTS_SETTINGS_BASEDEFINITIONDEFAULTS_H
#define TESTS_SETTINGS_BASEDEFINITIONDEFAULTS_H

#include <fstream>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sstream>
#include <string>

#include "settings/Settings.h"

namespace lamira
{

/// Adds every default_value under a definition's settings tree to settings, as text.
inline void addDefinitionDefaults(const rapidjson::Value& tree, Settings& settings)
{
    for (auto member = tree.MemberBegin(); member != tree.MemberEnd(); ++member)
    {
        const rapidjson::Value& setting = member->value;
        if (!setting.IsObject())
        {
            continue;
        }
        if (setting.HasMember("default_value"))
        {
            const rapidjson::Value& value = setting["default_value"];
            // Stays empty for null, array and object defaults; the key is still added.
            std::string text;
            if (value.IsBool())
            {
                text = value.GetBool() ? "true" : "false";
            }
            else if (value.IsString())
            {
                text = value.GetString();
            }
            else if (value.IsInt64())
            {
                // Must come before IsNumber, which also holds for integers: 1000000 through the
                // stream below would become "1e+06".
                text = std::to_string(value.GetInt64());
            }
            else if (value.IsNumber())
            {
                std::ostringstream number;
                // The stream keeps its usual 6 significant digits, so 0.12345678 becomes
                // "0.123457".
                number << value.GetDouble();
                text = number.str();
            }
            settings.add(member->name.GetString(), text);
        }
        // Not an else branch: a setting may carry both a default and children.
        if (setting.HasMember("children") && setting["children"].IsObject())
        {
            addDefinitionDefaults(setting["children"], settings);
        }
    }
}

/// Adds the defaults of the bundled base definition, so that every key the engine reads is set.
inline void addBaseDefinitionDefaults(Settings& settings)
{
    std::ifstream file(std::string(LAMIRA_SOURCE_DIR) + "/definitions/lamira_base.def.json");
    std::ostringstream content;
    content << file.rdbuf();
    rapidjson::Document document;
    document.Parse(content.str().c_str());
    // An unreadable file gives empty text, which is a parse error too; the assertion then returns
    // before the document is indexed.
    ASSERT_FALSE(document.HasParseError());
    addDefinitionDefaults(document["settings"], settings);
}

} // namespace lamira

#endif // TESTS_SETTINGS_BASEDEFINITIONDEFAULTS_H
