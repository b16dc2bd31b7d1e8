#ifndef LIBSORN_MODULEMETADATA_HPP
#define LIBSORN_MODULEMETADATA_HPP

#include <memory>
#include <string>
#include <vector>

#include "libsorn/Types.hpp"

namespace libsorn
{

// One profile of a module stream: a named set of packages.
struct ProfileRecord
{
    std::string name;
    std::string description;
    std::vector<std::string> content;
};

// Parsed metadata of one module stream.
//
// Document format: one "key: value" per line, "#" starts a comment line, and a
// line "---" separates streams. Keys: name, stream, version (decimal, 64 bits),
// context, arch, summary, description, artifact (repeatable),
// profile ("name | description | pkg, pkg", repeatable) and
// requires ("module=stream,stream other=", repeatable, one map per line).
class ModuleMetadata
{
  public:
    // Throws std::invalid_argument on a malformed document.
    static std::vector<std::shared_ptr<ModuleMetadata>> parse(const std::string& document);

    std::string getYaml() const;

    // The stream's own lines of the document it was parsed from.
    std::string document;

    std::string name;
    std::string stream;
    std::string version = "0";
    std::string context;
    std::string arch;
    std::string summary;
    std::string description;
    std::vector<std::string> artifacts;
    std::vector<ProfileRecord> profiles;
    std::vector<VelmarDependencies> dependencies;
};

} // namespace libsorn

#endif
