/*
 * Turns a line-based module document into one metadata object per stream, and renders such an
 * object as YAML text. The parser trims each line, cuts it at the first colon and gives key and
 * value to setField, which stores plain text directly and sends structured values through their
 * own helpers. A rejected line throws, so the caller gets either every stream of the document or
 * none.
 */
#include "libsorn/ModuleMetadata.hpp"

#include <sstream>
#include <stdexcept>

#include "libsorn/Faults.hpp"

namespace libsorn
{

namespace
{

std::string trim(const std::string& text)
{
    const char* blanks = " \t\r";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return "";
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    // Empty parts in the middle are kept but a final separator adds none: "a,,b," gives "a", ""
    // and "b".
    while (std::getline(stream, part, separator))
        parts.push_back(trim(part));
    return parts;
}

std::vector<std::string> splitList(const std::string& text)
{
    std::vector<std::string> items;
    for (const std::string& item : split(text, ','))
        if (!item.empty())
            items.push_back(item);
    return items;
}

[[noreturn]] void malformed(int line_nr, const std::string& reason)
{
    throw std::invalid_argument("libsorn: line " + std::to_string(line_nr) + ": " + reason);
}

ProfileRecord parseProfile(const std::string& value, int line_nr)
{
    std::vector<std::string> fields = split(value, '|');
    // The description may be empty but the name may not: "min | | a, b" passes with the packages a
    // and b.
    if (fields.size() != 3 || fields[0].empty())
        malformed(line_nr, "expected 'profile: name | description | packages'");
    return ProfileRecord{fields[0], fields[1], splitList(fields[2])};
}

VelmarDependencies parseRequires(const std::string& value, int line_nr)
{
    std::map<std::string, std::vector<std::string>> requires_map;
    std::istringstream stream(value);
    std::string token;
    while (stream >> token)
    {
        // For "perl=5.30,5.32 ruby=" the map gets two streams for perl and an empty list for ruby.
        // Blanks end a token, so "perl=5.30, 5.32" is rejected at "5.32", which has no equals
        // sign.
        size_t equals = token.find('=');
        if (equals == 0 || equals == std::string::npos)
            malformed(line_nr, "expected 'module=stream,...'");
        requires_map[token.substr(0, equals)] = splitList(token.substr(equals + 1));
    }
    VelmarDependencies dependencies;
    dependencies.requires_.push_back(requires_map);
    return dependencies;
}

void checkVersion(const std::string& version, int line_nr)
{
    // Checked before the conversion because std::stoll would accept a sign and ignore trailing
    // text, reading "12a" as 12. After this only overflow can fail.
    if (version.empty() || version.find_first_not_of("0123456789") != std::string::npos)
        malformed(line_nr, "version must be decimal digits");
    try
    {
        (void)std::stoll(version);
    }
    catch (const std::out_of_range&)
    {
        // Replaces the conversion's exception with the std::invalid_argument that callers of parse
        // expect, line number included.
        malformed(line_nr, "version out of range");
    }
}

void setField(ModuleMetadata& metadata, const std::string& key, const std::string& value, int line_nr)
{
    // A repeated single-value key overwrites the earlier value, while artifact, profile and
    // requires append.
    if (key == "name")
        metadata.name = value;
    else if (key == "stream")
        metadata.stream = value;
    else if (key == "version")
    {
        checkVersion(value, line_nr);
        metadata.version = value;
    }
    else if (key == "context")
        metadata.context = value;
    else if (key == "arch")
        metadata.arch = value;
    else if (key == "summary")
        metadata.summary = value;
    else if (key == "description")
        metadata.description = value;
    else if (key == "artifact")
        metadata.artifacts.push_back(value);
    else if (key == "profile")
        metadata.profiles.push_back(parseProfile(value, line_nr));
    else if (key == "requires")
        metadata.dependencies.push_back(parseRequires(value, line_nr));
    else
        malformed(line_nr, "unknown key '" + key + "'");
}

} // namespace

std::vector<std::shared_ptr<ModuleMetadata>> ModuleMetadata::parse(const std::string& document)
{
    testing::checkFault("ModuleMetadata::parse");
    std::vector<std::shared_ptr<ModuleMetadata>> streams;
    auto current = std::make_shared<ModuleMetadata>();
    bool has_fields = false;
    std::istringstream lines(document);
    std::string line;
    int line_nr = 0;
    while (std::getline(lines, line))
    {
        // Counted before blank and comment lines are skipped, so that error messages give the true
        // position in the document.
        ++line_nr;
        std::string text = trim(line);
        if (text.empty() || text[0] == '#')
            continue;
        if (text == "---")
        {
            // Leading, trailing or doubled separators therefore produce no empty stream.
            if (has_fields)
                streams.push_back(current);
            // A new object is needed because the list shares ownership of the previous one, which
            // further lines would otherwise change.
            current = std::make_shared<ModuleMetadata>();
            has_fields = false;
            continue;
        }
        // Only the first colon separates, so a value may contain more of them.
        size_t colon = text.find(':');
        if (colon == std::string::npos || colon == 0)
            malformed(line_nr, "expected 'key: value'");
        setField(*current, trim(text.substr(0, colon)), trim(text.substr(colon + 1)), line_nr);
        // Stores the trimmed line once setField has accepted it; comments and blank lines are left
        // out.
        current->document += text + "\n";
        has_fields = true;
    }
    // The last stream needs no separator after it.
    if (has_fields)
        streams.push_back(current);
    // Checked only at the end because the name may come after other keys of its stream.
    for (const auto& stream : streams)
        if (stream->name.empty())
            throw std::invalid_argument("libsorn: module stream without name");
    return streams;
}

std::string ModuleMetadata::getYaml() const
{
    testing::checkFault("ModuleMetadata::getYaml");
    std::ostringstream yaml;
    // Only the single-value fields are written; artifacts, profiles and dependencies do not
    // appear.
    yaml << "document: modulemd\nversion: 2\ndata:\n";
    yaml << "  name: " << name << "\n  stream: " << stream << "\n  version: " << version << "\n";
    yaml << "  context: " << context << "\n  arch: " << arch << "\n";
    yaml << "  summary: " << summary << "\n  description: " << description << "\n";
    return yaml.str();
}

} // namespace libsorn
