// The simulated DVB adapter behind the stand-in libraries. Tests describe it in the directory
// named by the environment variable DVBSIM_DIR (layout in ../README.md); the simulator writes
// what it is asked to do to the file "log" there.
#ifndef DVBSIM_ADAPTER_H
#define DVBSIM_ADAPTER_H

#include <functional>
#include <map>
#include <string>

namespace dvbsim
{

using Config = std::map<std::string, std::string>;

// Path of `relative` inside the control directory; empty when DVBSIM_DIR is not set.
std::string controlPath(const std::string& relative);
bool controlExists(const std::string& relative);

// Reads the "key=value" lines of a control file; false when it cannot be read.
bool readConfig(const std::string& relative, Config& config);
std::string configText(const Config& config, const std::string& key, const std::string& fallback);
// Numbers in C notation (decimal, 0x hexadecimal, leading-0 octal).
long configNumber(const Config& config, const std::string& key, long fallback);

std::string adapterPath(int adapter, const std::string& device, int number);

// Appends one line to the log; lines of concurrent callers never mix.
void log(const std::string& line);

// Named process-wide events, set once and never cleared.
void setEvent(const std::string& name);
// Waits until the event is set (true) or `keepWaiting` returns false (false).
bool waitEvent(const std::string& name, const std::function<bool()>& keepWaiting);

} // namespace dvbsim

#endif
