#include "adapter.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>

namespace dvbsim
{
namespace
{

struct SharedState
{
    std::mutex lock;
    std::condition_variable eventSet;
    std::set<std::string> events;
};

// Never destroyed: detached feeder threads may still use it while the process exits.
SharedState& sharedState()
{
    static SharedState* state = new SharedState;
    return *state;
}

} // namespace

std::string controlPath(const std::string& relative)
{
    const char* dir = std::getenv("DVBSIM_DIR");
    if (dir == nullptr || *dir == '\0')
    {
        return "";
    }
    return std::string(dir) + "/" + relative;
}

bool controlExists(const std::string& relative)
{
    std::string path = controlPath(relative);
    return !path.empty() && std::ifstream(path).good();
}

bool readConfig(const std::string& relative, Config& config)
{
    std::string path = controlPath(relative);
    if (path.empty())
    {
        return false;
    }
    std::ifstream file(path);
    if (!file)
    {
        return false;
    }
    std::string line;
    while (std::getline(file, line))
    {
        size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos)
        {
            continue;
        }
        config[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return true;
}

std::string configText(const Config& config, const std::string& key, const std::string& fallback)
{
    auto found = config.find(key);
    return found == config.end() ? fallback : found->second;
}

long configNumber(const Config& config, const std::string& key, long fallback)
{
    auto found = config.find(key);
    if (found == config.end())
    {
        return fallback;
    }
    char* end = nullptr;
    long value = std::strtol(found->second.c_str(), &end, 0);
    return end == found->second.c_str() ? fallback : value;
}

std::string adapterPath(int adapter, const std::string& device, int number)
{
    return "adapter" + std::to_string(adapter) + "/" + device + std::to_string(number);
}

void log(const std::string& line)
{
    std::string path = controlPath("log");
    if (path.empty())
    {
        return;
    }
    std::lock_guard<std::mutex> guard(sharedState().lock);
    std::ofstream(path, std::ios::app) << line << '\n';
}

void setEvent(const std::string& name)
{
    SharedState& state = sharedState();
    {
        std::lock_guard<std::mutex> guard(state.lock);
        state.events.insert(name);
    }
    state.eventSet.notify_all();
}

bool waitEvent(const std::string& name, const std::function<bool()>& keepWaiting)
{
    SharedState& state = sharedState();
    std::unique_lock<std::mutex> guard(state.lock);
    while (state.events.count(name) == 0)
    {
        if (!keepWaiting())
        {
            return false;
        }
        state.eventSet.wait_for(guard, std::chrono::milliseconds(50));
    }
    return true;
}

} // namespace dvbsim
