#ifndef COMMUNICATION_DEFINITIONSETTINGS_H
#define COMMUNICATION_DEFINITIONSETTINGS_H

#include <functional>
#include <rapidjson/document.h>
#include <rapidjson/reader.h>
#include <string>

namespace lamira
{

/// The parse flags of definition files: the iterative parser, whose stack lives on the heap, so that
/// any depth of nesting is read.
constexpr unsigned definition_parse_flags = rapidjson::kParseIterativeFlag;

/// Receives one setting of a definition: its key and its default value as setting text.
using DefinitionSettingSink = std::function<void(const char* key, const std::string& text)>;

/// Hands every setting of the tree (a "settings" or "overrides" object) to sink, depth first in
/// member order: a setting with "children" stands for its children only, others give their
/// "default_value". Malformed entries are logged and skipped. Any depth of "children" is walked
/// without recursion.
void walkDefinitionSettings(const rapidjson::Value& tree, const DefinitionSettingSink& sink);

} // namespace lamira

#endif // COMMUNICATION_DEFINITIONSETTINGS_H
