/*
 * Presents one module's metadata through getters and adds what belongs to the package alone: its
 * repository, its id and the packages it conflicts with. A getter first passes its own name to
 * checkFault, where a fault armed by a test can throw, and then reads the field. The joined
 * identifiers are built on one another, so a fault armed for a shorter one also surfaces in the
 * longer ones. Profiles and dependencies are handed out as views that point into the metadata
 * instead of copying it.
 */
#include "libsorn/ModulePackage.hpp"

#include <algorithm>

#include "FaultsPrivate.hpp"
#include "libsorn/Faults.hpp"

namespace libsorn
{

namespace
{

// The C-string form of a field; null when the test hook asks for it.
const char* fieldCStr(const char* call, const std::string& field)
{
    if (testing::checkFault(call) == testing::Fault::NullText)
        return nullptr;
    // The text belongs to the string inside the metadata, so the pointer lasts only until that
    // string changes or is destroyed.
    return field.c_str();
}

} // namespace

// The metadata must not be null, because the getters follow the pointer without testing it.
ModulePackage::ModulePackage(std::shared_ptr<ModuleMetadata> metadata, std::string repoID, Id id)
    : metadata(std::move(metadata)), repoID(std::move(repoID)), id(id)
{
    // Paired with the decrement in the destructor, so the count returns to its earlier value once
    // the package is gone.
    testing::countPackage(1);
}

ModulePackage::~ModulePackage()
{
    testing::countPackage(-1);
}

const char* ModulePackage::getNameCStr() const
{
    return fieldCStr("ModulePackage::getNameCStr", metadata->name);
}

std::string ModulePackage::getName() const
{
    testing::checkFault("ModulePackage::getName");
    return metadata->name;
}

const char* ModulePackage::getStreamCStr() const
{
    return fieldCStr("ModulePackage::getStreamCStr", metadata->stream);
}

std::string ModulePackage::getStream() const
{
    testing::checkFault("ModulePackage::getStream");
    return metadata->stream;
}

std::string ModulePackage::getNameStream() const
{
    testing::checkFault("ModulePackage::getNameStream");
    return metadata->name + ":" + metadata->stream;
}

std::string ModulePackage::getNameStreamVersion() const
{
    testing::checkFault("ModulePackage::getNameStreamVersion");
    return getNameStream() + ":" + metadata->version;
}

const std::string& ModulePackage::getRepoID() const
{
    testing::checkFault("ModulePackage::getRepoID");
    return repoID;
}

std::string ModulePackage::getVersion() const
{
    testing::checkFault("ModulePackage::getVersion");
    return metadata->version;
}

long long ModulePackage::getVersionNum() const
{
    testing::checkFault("ModulePackage::getVersionNum");
    // std::stoll throws std::invalid_argument if the text does not begin with a number and
    // std::out_of_range if the number does not fit.
    return std::stoll(metadata->version);
}

const char* ModulePackage::getContextCStr() const
{
    return fieldCStr("ModulePackage::getContextCStr", metadata->context);
}

std::string ModulePackage::getContext() const
{
    testing::checkFault("ModulePackage::getContext");
    return metadata->context;
}

const char* ModulePackage::getArchCStr() const
{
    return fieldCStr("ModulePackage::getArchCStr", metadata->arch);
}

std::string ModulePackage::getArch() const
{
    testing::checkFault("ModulePackage::getArch");
    return metadata->arch;
}

std::string ModulePackage::getFullIdentifier() const
{
    testing::checkFault("ModulePackage::getFullIdentifier");
    // An empty field still gets its colon, so the five positions stay in place.
    return getNameStreamVersion() + ":" + metadata->context + ":" + metadata->arch;
}

std::string ModulePackage::getSummary() const
{
    testing::checkFault("ModulePackage::getSummary");
    return metadata->summary;
}

std::string ModulePackage::getDescription() const
{
    testing::checkFault("ModulePackage::getDescription");
    return metadata->description;
}

std::vector<std::string> ModulePackage::getArtifacts() const
{
    testing::checkFault("ModulePackage::getArtifacts");
    return metadata->artifacts;
}

std::vector<ModuleProfile> ModulePackage::getProfiles() const
{
    testing::checkFault("ModulePackage::getProfiles");
    std::vector<ModuleProfile> profiles;
    for (const ProfileRecord& record : metadata->profiles)
        profiles.emplace_back(&record);
    return profiles;
}

// Compares names exactly and returns an empty list when no profile has the name, which install
// relies on to refuse unknown profiles.
std::vector<ModuleProfile> ModulePackage::getProfiles(const std::string& name) const
{
    testing::checkFault("ModulePackage::getProfiles");
    std::vector<ModuleProfile> profiles;
    for (const ProfileRecord& record : metadata->profiles)
        if (record.name == name)
            profiles.emplace_back(&record);
    return profiles;
}

std::vector<ModuleDependencies> ModulePackage::getModuleDependencies() const
{
    testing::checkFault("ModulePackage::getModuleDependencies");
    std::vector<ModuleDependencies> dependencies;
    // A non-const reference works in this const method because constness of a shared pointer does
    // not extend to the object it points to.
    for (VelmarDependencies& record : metadata->dependencies)
        dependencies.emplace_back(&record);
    return dependencies;
}

void ModulePackage::addStreamConflict(const ModulePackage* package)
{
    testing::checkFault("ModulePackage::addStreamConflict");
    // Null and repeated packages are dropped, so conflicts can be computed again without doubling
    // entries. The pointers are not owned.
    if (!package || std::find(conflicts.begin(), conflicts.end(), package) != conflicts.end())
        return;
    conflicts.push_back(package);
}

} // namespace libsorn
