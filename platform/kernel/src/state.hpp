// Internal state shared by the harness's translation units.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "kh/harness.hpp"

namespace kh::detail {

struct State {
    std::vector<Message> messages;
    std::vector<std::string> trace;
    std::map<std::string, std::pair<int, int>> faults;  // call -> (countdown, err)
    unsigned long delayedMs = 0;
    int condResched = 0;
    std::map<unsigned int, int> irqDepth;
    int spinLocksHeld = 0;
    bool localIrqsDisabled = false;
    bool rtnlHeld = false;
    int liveSkbs = 0, consumedSkbs = 0, droppedSkbs = 0;
    int clonedTimestamps = 0, softwareTimestamps = 0;
    std::vector<std::vector<uint8_t>> received;
    std::vector<net_device*> devices;  // registered
    int liveDevices = 0;
    std::vector<rtnl_link_ops*> linkKinds;
};

State& state();
std::map<std::string, Param>& params();
std::map<std::string, std::string>& modinfo();

// 0, or the injected error when this call of @call is to fail.
int injectedFault(const char* call);
void resetNet();
void resetBase();

}  // namespace kh::detail
