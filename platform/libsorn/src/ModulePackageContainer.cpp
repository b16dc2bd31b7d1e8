/*
 * Owns the module packages and tracks the state of each module by name in two maps: current holds
 * the working state and saved the last state kept. Packages come in from documents, the platform
 * id or fail-safe copies, while enable, disable, reset, install and uninstall edit only current.
 * The reports on enabled, switched or removed items compare the two maps, so they must be read
 * before save, which copies current over saved and leaves nothing to report. rollback copies the
 * other way. Streams given by defaults files take effect only once moduleDefaultsResolve is called
 * after loading them.
 */
#include "libsorn/ModulePackageContainer.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "libsorn/Faults.hpp"

namespace libsorn
{

namespace
{

// Ids are unique in the process, as solver ids are.
Id nextPackageId()
{
    // The counter is shared by all containers and starts by handing out 1, so an id found in one
    // container does not match a package of another.
    static Id last_id = 0;
    return ++last_id;
}

// A file that cannot be opened gives empty text instead of an error, so callers that split the
// result simply see no lines.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Empty text gives no parts and a trailing separator adds no empty one, but an empty part in the
// middle is kept: "a::b" gives "a", "" and "b", while "a:" gives just "a".
std::vector<std::string> splitAt(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    return parts;
}

const char* stateName(ModulePackageContainer::ModuleState state)
{
    // The value of the state is the index, so the order of the words must follow the enumerators
    // of ModuleState. The words also end up in the files written by save.
    static const char* const names[] = {"unknown", "enabled", "disabled", "default", "installed"};
    return names[static_cast<int>(state)];
}

// An empty pattern accepts any value; otherwise the whole text must be equal, with no wildcards.
bool matches(const std::string& pattern, const std::string& value)
{
    return pattern.empty() || pattern == value;
}

} // namespace

// Null arch and persistDir become empty strings, since a std::string must not be built from a null
// pointer. An empty persistDir turns off the writing of files in save and both fail-safe methods.
ModulePackageContainer::ModulePackageContainer(bool allArch, std::string installRoot, const char* arch,
                                               const char* persistDir)
    : allArch(allArch), installRoot(std::move(installRoot)), arch(arch ? arch : ""),
      persistDir(persistDir ? persistDir : "")
{
    testing::checkFault("ModulePackageContainer::ModulePackageContainer");
}

ModulePackageContainer::~ModulePackageContainer() = default;

void ModulePackageContainer::addPackage(std::shared_ptr<ModuleMetadata> metadata, const std::string& repoID)
{
    // Packages are held by pointer, so their addresses stay the same when the vector grows. The
    // raw pointers handed out by queries and stored as conflicts depend on this.
    packages.push_back(std::make_unique<ModulePackage>(std::move(metadata), repoID, nextPackageId()));
}

void ModulePackageContainer::add(const std::string& document, const std::string& repoID)
{
    testing::checkFault("ModulePackageContainer::add");
    // The whole document is parsed before the first package is added, so a document that makes the
    // parser throw adds nothing.
    for (auto& metadata : ModuleMetadata::parse(document))
        addPackage(metadata, repoID);
}

void ModulePackageContainer::add(SornSack*)
{
    testing::checkFault("ModulePackageContainer::add");
}

// Reads lines of the form name:stream or name:stream:profile,profile from the .defaults files
// under the install root. It fills only the defaults; module states are left alone.
void ModulePackageContainer::addDefaultsFromDisk()
{
    testing::checkFault("ModulePackageContainer::addDefaultsFromDisk");
    // The right-hand path has no leading slash because an absolute path there would replace the
    // install root.
    const std::filesystem::path directory = std::filesystem::path(installRoot) / "etc/sorn/defaults.d";
    std::error_code error;
    std::vector<std::filesystem::path> files;
    // With the error code given, a directory that cannot be opened yields an empty range instead
    // of an exception, so a system without defaults is accepted.
    for (const auto& entry : std::filesystem::directory_iterator(directory, error))
        if (entry.path().extension() == ".defaults")
            files.push_back(entry.path());
    // Directory order is unspecified. Sorting fixes which file wins when two name the same module:
    // the later one overwrites the stream.
    std::sort(files.begin(), files.end());
    for (const auto& file : files)
        for (const std::string& line : splitAt(readFile(file), '\n'))
        {
            std::vector<std::string> fields = splitAt(line, ':');
            // Skips blank lines and lines that lack a module name or a stream.
            if (fields.size() < 2 || fields[0].empty() || fields[1].empty())
                continue;
            defaultStreams[fields[0]] = fields[1];
            // "perl:5.30:default,minimal" stores the stream 5.30 under "perl" and the two profiles
            // under "perl:5.30". getDefaultProfiles builds the same key.
            if (fields.size() > 2)
                defaultProfiles[fields[0] + ":" + fields[1]] = splitAt(fields[2], ',');
        }
}

// Gives the default stream to modules whose state is still UNKNOWN. Enabled and disabled modules
// keep their state, and one already at DEFAULT keeps its stream even if other defaults were loaded
// since.
void ModulePackageContainer::moduleDefaultsResolve()
{
    testing::checkFault("ModulePackageContainer::moduleDefaultsResolve");
    for (const auto& [name, stream] : defaultStreams)
    {
        // The lookup adds a record for a module not seen before, and such a record has to start as
        // UNKNOWN to receive its default.
        ModuleRecord& record = current[name];
        if (record.state == ModuleState::UNKNOWN)
        {
            record.state = ModuleState::DEFAULT;
            record.stream = stream;
        }
    }
}

// Adds the platform as a package that is already enabled. Returns 1 when it was added and 0 when
// no usable name:stream pair was found.
int ModulePackageContainer::addPlatformPackage(const std::string& osReleasePath, const char* platformModule)
{
    testing::checkFault("ModulePackageContainer::addPlatformPackage");
    std::string platform = platformModule ? platformModule : "";
    // The file is read only when no platform was passed in; an empty string counts as none.
    if (platform.empty())
        for (const std::string& line : splitAt(readFile(osReleasePath), '\n'))
            if (line.rfind("PLATFORM_ID=", 0) == 0)
            {
                // 12 is the length of "PLATFORM_ID=". From PLATFORM_ID="platform:f31" this keeps
                // the quoted part, and the next line strips the quotes to leave platform:f31. If
                // the key is repeated, the last line wins.
                platform = line.substr(12);
                platform.erase(std::remove(platform.begin(), platform.end(), '"'), platform.end());
            }
    const size_t colon = platform.find(':');
    // Both sides of the colon must hold text. For "platform:" the colon is at 8 and the size is 9,
    // so 8 + 1 equals the size and the value is refused.
    if (colon == std::string::npos || colon == 0 || colon + 1 == platform.size())
        return 0;
    auto metadata = std::make_shared<ModuleMetadata>();
    metadata->name = platform.substr(0, colon);
    metadata->stream = platform.substr(colon + 1);
    // The package has no source document, so one is composed here; updateFailSafeData writes this
    // text out for enabled modules.
    metadata->document = "name: " + metadata->name + "\nstream: " + metadata->stream + "\n";
    addPackage(metadata, "@System");
    ModuleRecord& record = current[metadata->name];
    record.state = ModuleState::ENABLED;
    record.stream = metadata->stream;
    // The state goes into saved as well, so the platform does not show up as a change made by the
    // user.
    saved[metadata->name] = record;
    return 1;
}

int ModulePackageContainer::addPlatformPackage(SornSack*, const std::vector<std::string>& osReleasePaths,
                                               const char* platformModule)
{
    testing::checkFault("ModulePackageContainer::addPlatformPackage");
    // An explicit platform makes the paths irrelevant. The std::string argument selects the
    // overload that takes a single path.
    if (platformModule)
        return addPlatformPackage(std::string(), platformModule);
    // Tries the paths in order and stops at the first that gives a platform. An unreadable file
    // counts as a miss, so the next one is tried.
    for (const std::string& path : osReleasePaths)
        if (addPlatformPackage(path, nullptr))
            return 1;
    return 0;
}

// The loops visit each pair in both orders, so conflicts are recorded on both packages. Call it
// after the packages are added, since later ones are not covered until it runs again.
void ModulePackageContainer::createConflictsBetweenStreams()
{
    testing::checkFault("ModulePackageContainer::createConflictsBetweenStreams");
    for (auto& package : packages)
        for (auto& other : packages)
            if (package->getName() == other->getName() && package->getStream() != other->getStream())
                package->addStreamConflict(other.get());
}

// Returns null for an id that is not in this container.
ModulePackage* ModulePackageContainer::getModulePackage(Id id)
{
    testing::checkFault("ModulePackageContainer::getModulePackage");
    for (auto& package : packages)
        if (package->getId() == id)
            return package.get();
    return nullptr;
}

std::vector<ModulePackage*> ModulePackageContainer::getModulePackages()
{
    testing::checkFault("ModulePackageContainer::getModulePackages");
    std::vector<ModulePackage*> result;
    for (auto& package : packages)
        result.push_back(package.get());
    return result;
}

// Groups the packages by repository and then by module name, keeping just those with the highest
// version in each group. UNKNOWN as the state means no filter; with another state, the module's
// current record must have that state.
std::vector<std::vector<std::vector<ModulePackage*>>>
ModulePackageContainer::getLatestModulesPerRepo(ModuleState state, std::vector<ModulePackage*> list)
{
    testing::checkFault("ModulePackageContainer::getLatestModulesPerRepo");
    std::map<std::string, std::map<std::string, std::vector<ModulePackage*>>> grouped;
    for (ModulePackage* package : list)
    {
        // A null entry in the list throws here, before the package is used.
        const ModuleRecord& record = recordOf(current, checked(package).getName());
        // For ENABLED and DEFAULT the record names one stream, so packages of the module's other
        // streams are filtered out too. The remaining states are compared without the stream.
        const bool streamed = record.state == ModuleState::ENABLED || record.state == ModuleState::DEFAULT;
        if (state != ModuleState::UNKNOWN &&
            (record.state != state || (streamed && record.stream != package->getStream())))
            continue;
        auto& latest = grouped[package->getRepoID()][package->getName()];
        // The packages in latest share one version, so the front one speaks for all. Versions 1,
        // 3, 3, 2 give [1], then [3] after clearing, then [3, 3], and 2 is dropped.
        if (!latest.empty() && latest.front()->getVersionNum() < package->getVersionNum())
            latest.clear();
        if (latest.empty() || latest.front()->getVersionNum() == package->getVersionNum())
            latest.push_back(package);
    }
    std::vector<std::vector<std::vector<ModulePackage*>>> result;
    // The maps are ordered, so repositories and modules come out sorted by name whatever the order
    // of the input list.
    for (auto& [repo, names] : grouped)
    {
        result.emplace_back();
        for (auto& [name, latest] : names)
            result.back().push_back(latest);
    }
    return result;
}

// Finds the packages that are not active but list at least one of the given names among their
// artifacts, which means their stream would have to be enabled first.
std::vector<ModulePackage*> ModulePackageContainer::requiresModuleEnablement(const PackageSet& set)
{
    testing::checkFault("ModulePackageContainer::requiresModuleEnablement");
    std::vector<ModulePackage*> result;
    for (auto& package : packages)
    {
        if (isActive(*package))
            continue;
        const auto artifacts = package->getArtifacts();
        for (const std::string& name : set.names)
            if (std::find(artifacts.begin(), artifacts.end(), name) != artifacts.end())
            {
                result.push_back(package.get());
                // One match is enough; going on would list the same package again for a second
                // matching name.
                break;
            }
    }
    return result;
}

// Looks up a record without creating one, unlike the [] used by the methods that change state. A
// missing module gives a shared blank record, so callers can compare states without a special
// case, and the returned reference stays valid after the call.
const ModulePackageContainer::ModuleRecord& ModulePackageContainer::recordOf(const Records& records,
                                                                             const std::string& name) const
{
    static const ModuleRecord none;
    auto found = records.find(name);
    return found == records.end() ? none : found->second;
}

// Lists the modules that are in the given state now but were not when last saved. The flag picks
// which stream to report: the current one or the saved one. A module that stays ENABLED but
// changes stream is not listed; getSwitchedStreams covers that.
std::map<std::string, std::string> ModulePackageContainer::streamsEntering(ModuleState state, bool current_stream) const
{
    std::map<std::string, std::string> result;
    for (const auto& [name, record] : current)
    {
        const ModuleRecord& before = recordOf(saved, name);
        if (record.state == state && before.state != state)
            result[name] = current_stream ? record.stream : before.stream;
    }
    return result;
}

// Returns the first package added with this name and stream, or null. Further versions or contexts
// of the same stream are not considered.
const ModulePackage* ModulePackageContainer::findPackage(const std::string& name, const std::string& stream) const
{
    for (auto& package : packages)
        if (package->getName() == name && package->getStream() == stream)
            return package.get();
    return nullptr;
}

// Turns a null package into an exception. The overloads taking a package call it first, so bad
// input is refused before any record is touched.
const ModulePackage& ModulePackageContainer::checked(const ModulePackage* package)
{
    if (!package)
        throw std::invalid_argument("libsorn: no module package given");
    return *package;
}

// A default stream counts as active just like an enabled one, whereas isEnabled accepts only
// ENABLED.
bool ModulePackageContainer::isActive(const ModulePackage& package) const
{
    const ModuleRecord& record = recordOf(current, package.getName());
    return (record.state == ModuleState::ENABLED || record.state == ModuleState::DEFAULT) &&
           record.stream == package.getStream();
}

// Returns whether the call changed anything, so enabling the stream that is already enabled gives
// false.
bool ModulePackageContainer::enable(const std::string& name, const std::string& stream)
{
    testing::checkFault("ModulePackageContainer::enable");
    ModuleRecord& record = current[name];
    const ModuleRecord& before = recordOf(saved, name);
    // A second stream is refused only while the record differs from the saved one. Starting with
    // nothing saved, enabling 5.30 and then 5.32 throws; with a save in between, the records are
    // equal and the switch to 5.32 is allowed.
    if (record.state == ModuleState::ENABLED && record.stream != stream && !(before == record))
        throw std::runtime_error("Cannot enable multiple streams for module '" + name + "'");
    // Must be worked out before the two assignments below, which would make it false in every
    // case.
    const bool changed = record.state != ModuleState::ENABLED || record.stream != stream;
    record.state = ModuleState::ENABLED;
    record.stream = stream;
    return changed;
}

bool ModulePackageContainer::enable(const ModulePackage* package)
{
    const ModulePackage& given = checked(package);
    return enable(given.getName(), given.getStream());
}

void ModulePackageContainer::disable(const std::string& name)
{
    testing::checkFault("ModulePackageContainer::disable");
    ModuleRecord& record = current[name];
    record.state = ModuleState::DISABLED;
    // The old stream survives only in saved, which is why getDisabledStreams reads it from there.
    // Installed profiles are left as they are.
    record.stream.clear();
}

void ModulePackageContainer::disable(const ModulePackage* package)
{
    disable(checked(package).getName());
}

void ModulePackageContainer::reset(const std::string& name)
{
    testing::checkFault("ModulePackageContainer::reset");
    ModuleRecord& record = current[name];
    // The record is blanked rather than erased, because streamsEntering walks current and would
    // otherwise miss the reset module.
    record.state = ModuleState::UNKNOWN;
    record.stream.clear();
}

void ModulePackageContainer::reset(const ModulePackage* package)
{
    reset(checked(package).getName());
}

// Records a profile after checking that the stream is available and offers it. It does not enable
// the stream: getInstalledPkgNames looks profiles up in the recorded stream, so that has to be
// enabled as well for the names to appear.
void ModulePackageContainer::install(const std::string& name, const std::string& stream, const std::string& profile)
{
    testing::checkFault("ModulePackageContainer::install");
    const ModulePackage* package = findPackage(name, stream);
    if (!package)
        throw std::runtime_error("No module stream '" + name + ":" + stream + "'");
    if (package->getProfiles(profile).empty())
        throw std::runtime_error("No profile '" + profile + "' in module stream '" + name + ":" + stream + "'");
    current[name].profiles.insert(profile);
}

void ModulePackageContainer::install(const ModulePackage* package, const std::string& profile)
{
    const ModulePackage& given = checked(package);
    install(given.getName(), given.getStream(), profile);
}

// Profiles are recorded per module, so the stream plays no part. Removing a profile that is not
// recorded does nothing to the set.
void ModulePackageContainer::uninstall(const std::string& name, const std::string&, const std::string& profile)
{
    testing::checkFault("ModulePackageContainer::uninstall");
    current[name].profiles.erase(profile);
}

void ModulePackageContainer::uninstall(const ModulePackage* package, const std::string& profile)
{
    const ModulePackage& given = checked(package);
    uninstall(given.getName(), given.getStream(), profile);
}

// Writes one file per module, if a directory was given, and then makes current the new baseline.
// An enabled perl 5.30 with the minimal profile is stored in perl.module as the lines "state:
// enabled", "stream: 5.30" and "profiles: minimal".
void ModulePackageContainer::save()
{
    testing::checkFault("ModulePackageContainer::save");
    if (!persistDir.empty())
        for (const auto& [name, record] : current)
        {
            std::ofstream file(std::filesystem::path(persistDir) / (name + ".module"));
            file << "state: " << stateName(record.state) << "\nstream: " << record.stream << "\nprofiles:";
            for (const std::string& profile : record.profiles)
                file << " " << profile;
            file << "\n";
            // A stream that failed to open stays failed through the writes, so this one test
            // covers that case too.
            if (!file)
                throw std::runtime_error("Cannot save the state of module '" + name + "' in " + persistDir);
        }
    // Comes last so that an exception above leaves saved as it was and the changes still count as
    // unsaved, although files written before the failure keep their new content.
    saved = current;
}

// Drops the unsaved state changes of all modules; the packages that were added stay.
void ModulePackageContainer::rollback()
{
    testing::checkFault("ModulePackageContainer::rollback");
    current = saved;
}

bool ModulePackageContainer::isChanged()
{
    testing::checkFault("ModulePackageContainer::isChanged");
    // A module missing from one map is compared with a blank record, so a record that is blank
    // again does not count as a change. The second loop catches modules found only in saved.
    for (const auto& [name, record] : current)
        if (!(record == recordOf(saved, name)))
            return true;
    for (const auto& [name, record] : saved)
        if (!(record == recordOf(current, name)))
            return true;
    return false;
}

bool ModulePackageContainer::isEnabled(const std::string& name, const std::string& stream)
{
    testing::checkFault("ModulePackageContainer::isEnabled");
    const ModuleRecord& record = recordOf(current, name);
    return record.state == ModuleState::ENABLED && record.stream == stream;
}

bool ModulePackageContainer::isEnabled(const ModulePackage* package)
{
    const ModulePackage& given = checked(package);
    return isEnabled(given.getName(), given.getStream());
}

bool ModulePackageContainer::isDisabled(const std::string& name)
{
    testing::checkFault("ModulePackageContainer::isDisabled");
    return recordOf(current, name).state == ModuleState::DISABLED;
}

bool ModulePackageContainer::isDisabled(const ModulePackage* package)
{
    return isDisabled(checked(package).getName());
}

ModulePackageContainer::ModuleState ModulePackageContainer::getModuleState(const std::string& name)
{
    testing::checkFault("ModulePackageContainer::getModuleState");
    return recordOf(current, name).state;
}

// Collects the contents of the recorded profiles over all modules. The set merges names that
// several profiles share.
std::set<std::string> ModulePackageContainer::getInstalledPkgNames()
{
    testing::checkFault("ModulePackageContainer::getInstalledPkgNames");
    std::set<std::string> names;
    for (const auto& [name, record] : current)
    {
        const ModulePackage* package = findPackage(name, record.stream);
        // When no package provides the recorded stream, an empty list stands in and the module
        // adds no names.
        for (const std::string& profile : record.profiles)
            for (const ModuleProfile& found : package ? package->getProfiles(profile) : std::vector<ModuleProfile>())
                for (const std::string& content : found.getContent())
                    names.insert(content);
    }
    return names;
}

// Gives one line per module, for example "perl: enabled 5.30 /minimal"; the stream is left out
// when empty.
std::string ModulePackageContainer::getReport()
{
    testing::checkFault("ModulePackageContainer::getReport");
    std::ostringstream report;
    for (const auto& [name, record] : current)
    {
        report << name << ": " << stateName(record.state);
        if (!record.stream.empty())
            report << " " << record.stream;
        for (const std::string& profile : record.profiles)
            report << " /" << profile;
        report << "\n";
    }
    return report.str();
}

std::vector<std::string> ModulePackageContainer::getDefaultProfiles(std::string name, std::string stream)
{
    testing::checkFault("ModulePackageContainer::getDefaultProfiles");
    auto found = defaultProfiles.find(name + ":" + stream);
    return found == defaultProfiles.end() ? std::vector<std::string>() : found->second;
}

const std::string& ModulePackageContainer::getDefaultStream(const std::string& name) const
{
    testing::checkFault("ModulePackageContainer::getDefaultStream");
    // The method returns a reference, so the empty answer needs an object that outlives the call.
    static const std::string none;
    auto found = defaultStreams.find(name);
    return found == defaultStreams.end() ? none : found->second;
}

// A module on its default stream gives the empty string. The reference can point into the current
// record, so copy the text before changing the module's state.
const std::string& ModulePackageContainer::getEnabledStream(const std::string& name)
{
    testing::checkFault("ModulePackageContainer::getEnabledStream");
    static const std::string none;
    const ModuleRecord& record = recordOf(current, name);
    return record.state == ModuleState::ENABLED ? record.stream : none;
}

// Reports the modules newly enabled since the last save, not all enabled ones. Moving from DEFAULT
// to ENABLED counts as new.
std::map<std::string, std::string> ModulePackageContainer::getEnabledStreams()
{
    testing::checkFault("ModulePackageContainer::getEnabledStreams");
    return streamsEntering(ModuleState::ENABLED, true);
}

std::vector<std::string> ModulePackageContainer::getDisabledModules()
{
    testing::checkFault("ModulePackageContainer::getDisabledModules");
    std::vector<std::string> result;
    for (const auto& [name, stream] : getDisabledStreams())
        result.push_back(name);
    return result;
}

std::map<std::string, std::string> ModulePackageContainer::getDisabledStreams()
{
    testing::checkFault("ModulePackageContainer::getDisabledStreams");
    // Asks for the saved stream because disable has already cleared the current one. It is empty
    // if the module had no stream before.
    return streamsEntering(ModuleState::DISABLED, false);
}

std::vector<std::string> ModulePackageContainer::getResetModules()
{
    testing::checkFault("ModulePackageContainer::getResetModules");
    std::vector<std::string> result;
    for (const auto& [name, stream] : getResetStreams())
        result.push_back(name);
    return result;
}

std::map<std::string, std::string> ModulePackageContainer::getResetStreams()
{
    testing::checkFault("ModulePackageContainer::getResetStreams");
    // As with disabled modules, reset has cleared the current stream, so the saved one is
    // reported.
    return streamsEntering(ModuleState::UNKNOWN, false);
}

// Pairs the old stream with the new one for modules enabled both before and now, for example perl
// with 5.30 and 5.32.
std::map<std::string, std::pair<std::string, std::string>> ModulePackageContainer::getSwitchedStreams()
{
    testing::checkFault("ModulePackageContainer::getSwitchedStreams");
    std::map<std::string, std::pair<std::string, std::string>> result;
    for (const auto& [name, record] : current)
    {
        const ModuleRecord& before = recordOf(saved, name);
        if (record.state == ModuleState::ENABLED && before.state == ModuleState::ENABLED &&
            record.stream != before.stream)
            result[name] = {before.stream, record.stream};
    }
    return result;
}

// Lists only profiles added since the last save, while the overload taking a name returns all
// profiles recorded for that module.
std::map<std::string, std::vector<std::string>> ModulePackageContainer::getInstalledProfiles()
{
    testing::checkFault("ModulePackageContainer::getInstalledProfiles");
    std::map<std::string, std::vector<std::string>> result;
    for (const auto& [name, record] : current)
        for (const std::string& profile : record.profiles)
            if (!recordOf(saved, name).profiles.count(profile))
                result[name].push_back(profile);
    return result;
}

std::vector<std::string> ModulePackageContainer::getInstalledProfiles(std::string name)
{
    testing::checkFault("ModulePackageContainer::getInstalledProfiles");
    const auto& profiles = recordOf(current, name).profiles;
    return {profiles.begin(), profiles.end()};
}

std::map<std::string, std::vector<std::string>> ModulePackageContainer::getRemovedProfiles()
{
    testing::checkFault("ModulePackageContainer::getRemovedProfiles");
    std::map<std::string, std::vector<std::string>> result;
    // Walks saved rather than current, since a removed profile can be found only there.
    for (const auto& [name, record] : saved)
        for (const std::string& profile : record.profiles)
            if (!recordOf(current, name).profiles.count(profile))
                result[name].push_back(profile);
    return result;
}

std::vector<ModulePackage*> ModulePackageContainer::query(Nsvcap& nsvcap)
{
    return query(nsvcap.name, nsvcap.stream, nsvcap.version, nsvcap.context, nsvcap.arch);
}

std::vector<ModulePackage*> ModulePackageContainer::query(std::string subject)
{
    std::vector<std::string> parts = splitAt(subject, ':');
    // Pads the missing fields with empty patterns that match anything: "perl:5.32" becomes perl,
    // 5.32 and three empty fields. An empty subject therefore selects all packages, and fields
    // past the fifth are dropped.
    parts.resize(5);
    return query(parts[0], parts[1], parts[2], parts[3], parts[4]);
}

std::vector<ModulePackage*> ModulePackageContainer::query(std::string name, std::string stream, std::string version,
                                                          std::string context, std::string arch)
{
    testing::checkFault("ModulePackageContainer::query");
    std::vector<ModulePackage*> result;
    for (auto& package : packages)
        if (matches(name, package->getName()) && matches(stream, package->getStream()) &&
            matches(version, package->getVersion()) && matches(context, package->getContext()) &&
            matches(arch, package->getArch()))
            result.push_back(package.get());
    return result;
}

// Enables the given packages and those they require, adding the latter to the caller's list. The
// list doubles as the work queue: added packages are reached later by the same loop, so
// requirements of requirements are followed too.
void ModulePackageContainer::enableDependencyTree(std::vector<ModulePackage*>& modulePackages)
{
    testing::checkFault("ModulePackageContainer::enableDependencyTree");
    // An index is used because push_back inside the loop can move the vector's storage and would
    // invalidate iterators.
    for (size_t i = 0; i < modulePackages.size(); ++i)
    {
        // Runs before the package is used below, so a null entry throws instead of being followed.
        // It also throws on a clash of streams, leaving the earlier packages enabled.
        enable(modulePackages[i]);
        for (const ModuleDependencies& dependencies : modulePackages[i]->getModuleDependencies())
            for (const auto& requirement : dependencies.getRequires())
                for (const auto& [name, streams] : requirement)
                    for (auto& package : packages)
                        if (package->getName() == name &&
                            (streams.empty() || streams.front() == package->getStream()) &&
                            std::find(modulePackages.begin(), modulePackages.end(), package.get()) ==
                                modulePackages.end())
                        {
                            modulePackages.push_back(package.get());
                            break;
                        }
    }
}

// Reports each enabled or default module whose stream no package provides, as a list holding a
// single message. Requirements between modules are not examined here, and the flag has no effect.
std::pair<std::vector<std::vector<std::string>>, ModulePackageContainer::ModuleErrorType>
ModulePackageContainer::resolveActiveModulePackages(bool)
{
    testing::checkFault("ModulePackageContainer::resolveActiveModulePackages");
    std::vector<std::vector<std::string>> problems;
    for (const auto& [name, record] : current)
        if ((record.state == ModuleState::ENABLED || record.state == ModuleState::DEFAULT) &&
            !findPackage(name, record.stream))
            problems.push_back({"module " + name + ":" + record.stream + " is not available"});
    return {problems, problems.empty() ? ModuleErrorType::NO_ERROR : ModuleErrorType::CANNOT_RESOLVE_MODULES};
}

bool ModulePackageContainer::isModuleActive(Id id)
{
    testing::checkFault("ModulePackageContainer::isModuleActive");
    const ModulePackage* package = getModulePackage(id);
    // An unknown id simply counts as not active, while the overload taking a pointer throws on
    // null.
    return package && isActive(*package);
}

bool ModulePackageContainer::isModuleActive(const ModulePackage* package)
{
    testing::checkFault("ModulePackageContainer::isModuleActive");
    return isActive(checked(package));
}

// Brings back enabled modules whose stream no package provides any more, from the copies kept by
// updateFailSafeData. Call it after the regular packages are added, or the copies would be loaded
// beside them.
void ModulePackageContainer::loadFailSafeData()
{
    testing::checkFault("ModulePackageContainer::loadFailSafeData");
    if (persistDir.empty())
        return;
    for (const auto& [name, record] : current)
    {
        // The name must match the one used in updateFailSafeData, for example failsafe/perl:5.30.
        const auto path = std::filesystem::path(persistDir) / "failsafe" / (name + ":" + record.stream);
        if (record.state == ModuleState::ENABLED && !findPackage(name, record.stream) && std::filesystem::exists(path))
            for (auto& metadata : ModuleMetadata::parse(readFile(path)))
                addPackage(metadata, "@modulefailsafe");
    }
}

// Keeps the source document of each enabled module that has a package, so that loadFailSafeData
// can restore it later. Copies of modules that are no longer enabled are not removed.
void ModulePackageContainer::updateFailSafeData()
{
    testing::checkFault("ModulePackageContainer::updateFailSafeData");
    if (persistDir.empty())
        return;
    const auto directory = std::filesystem::path(persistDir) / "failsafe";
    // An existing directory is not an error here, so repeated calls work.
    std::filesystem::create_directories(directory);
    for (const auto& [name, record] : current)
    {
        const ModulePackage* package = findPackage(name, record.stream);
        if (record.state != ModuleState::ENABLED || !package)
            continue;
        std::ofstream file(directory / (name + ":" + record.stream));
        file << package->getMetadata().document;
        if (!file)
            throw std::runtime_error("Cannot write the fail-safe data of module '" + name + "'");
    }
}

} // namespace libsorn
