// Simulated demux. Each open demux is one end of a SOCK_SEQPACKET socket pair, so every read
// returns one whole section; a feeder thread plays the feed file of the filtered PID
// ("adapter<A>/demux<D>/pid-<PPPP>") into the other end once the frontend has locked.
#include "tavrix.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "../sim/adapter.h"

namespace
{

constexpr int FILTER_SIZE = 18;

struct OpenDemux
{
    std::string feedDir; // "adapter<A>/demux<D>"
    int feederEnd;
};

struct Filter
{
    uint8_t value[FILTER_SIZE];
    uint8_t mask[FILTER_SIZE];
};

std::mutex openDemuxesLock;
// Read end -> the demux behind it, until its filter is set.
std::map<int, OpenDemux>& openDemuxes()
{
    static auto* demuxes = new std::map<int, OpenDemux>;
    return *demuxes;
}

bool peerOpen(int feederEnd)
{
    pollfd slot{feederEnd, 0, 0};
    return poll(&slot, 1, 0) == 0;
}

void sleepWhilePeerOpen(int feederEnd, long milliseconds)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < until && peerOpen(feederEnd))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Waits until the reader has taken every section sent so far.
void drain(int feederEnd)
{
    int queued = 0;
    while (peerOpen(feederEnd) && ioctl(feederEnd, SIOCOUTQ, &queued) == 0 && queued > 0)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool parseHex(const std::string& text, std::vector<uint8_t>& bytes)
{
    std::string digits;
    for (char c : text)
    {
        if (c == ' ' || c == '\t')
        {
            continue;
        }
        if (!std::isxdigit(static_cast<unsigned char>(c)))
        {
            return false;
        }
        digits += c;
    }
    if (digits.empty() || digits.size() % 2 != 0)
    {
        return false;
    }
    for (size_t i = 0; i < digits.size(); i += 2)
    {
        bytes.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    }
    return true;
}

bool passes(const Filter& filter, const std::vector<uint8_t>& section)
{
    for (int i = 0; i < FILTER_SIZE; ++i)
    {
        size_t at = i == 0 ? 0 : static_cast<size_t>(i) + 2;
        uint8_t byte = at < section.size() ? section[at] : 0;
        if (filter.mask[i] != 0 && (at >= section.size() || ((byte ^ filter.value[i]) & filter.mask[i]) != 0))
        {
            return false;
        }
    }
    return true;
}

// Runs one feed line; false when the reader has gone and feeding should end.
bool feedLine(int feederEnd, const Filter& filter, const std::string& line, const std::string& where)
{
    std::istringstream words(line);
    std::string command, argument;
    words >> command >> argument;
    if (command.empty() || command[0] == '#')
    {
        return true;
    }
    if (command == "wait")
    {
        return dvbsim::waitEvent(argument, [feederEnd] { return peerOpen(feederEnd); });
    }
    if (command == "set")
    {
        dvbsim::setEvent(argument);
        return true;
    }
    if (command == "sleep")
    {
        sleepWhilePeerOpen(feederEnd, std::atol(argument.c_str()));
        return true;
    }
    if (command == "log")
    {
        dvbsim::log(line.substr(line.find("log") + 4));
        return true;
    }
    if (command == "drain")
    {
        drain(feederEnd);
        return true;
    }
    std::vector<uint8_t> section;
    if (!parseHex(line, section))
    {
        std::fprintf(stderr, "dvbsim: %s: bad feed line \"%s\"\n", where.c_str(), line.c_str());
        return true;
    }
    if (!passes(filter, section))
    {
        return true;
    }
    return send(feederEnd, section.data(), section.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(section.size());
}

void feed(int feederEnd, Filter filter, std::vector<std::string> lines, std::string where)
{
    if (dvbsim::waitEvent("lock", [feederEnd] { return peerOpen(feederEnd); }))
    {
        for (const std::string& line : lines)
        {
            if (!feedLine(feederEnd, filter, line, where))
            {
                break;
            }
        }
        pollfd slot{feederEnd, 0, 0};
        while (peerOpen(feederEnd))
        {
            poll(&slot, 1, 100);
        }
    }
    close(feederEnd);
}

std::vector<std::string> readFeed(const std::string& relative)
{
    std::vector<std::string> lines;
    std::ifstream file(dvbsim::controlPath(relative));
    std::string line;
    while (std::getline(file, line))
    {
        lines.push_back(line);
    }
    return lines;
}

std::string feedName(const std::string& feedDir, int pid)
{
    char name[16];
    std::snprintf(name, sizeof name, "/pid-%04x", pid);
    return feedDir + name;
}

} // namespace

int tavdemux_open_demux(int adapter, int demux, int /*readonly*/)
{
    std::string feedDir = dvbsim::adapterPath(adapter, "demux", demux);
    if (!dvbsim::controlExists(feedDir))
    {
        errno = ENODEV;
        return -1;
    }
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
    {
        return -1;
    }
    std::lock_guard<std::mutex> guard(openDemuxesLock);
    auto stale = openDemuxes().find(ends[0]);
    if (stale != openDemuxes().end())
    {
        close(stale->second.feederEnd);
        openDemuxes().erase(stale);
    }
    openDemuxes()[ends[0]] = OpenDemux{feedDir, ends[1]};
    return ends[0];
}

int tavdemux_set_section_filter(int fd, int pid, const uint8_t filter[18], const uint8_t mask[18], int /*start*/,
                                int /*checkcrc*/)
{
    if (pid < 0 || pid > 0x1fff)
    {
        errno = EINVAL;
        return -1;
    }
    OpenDemux demux;
    {
        std::lock_guard<std::mutex> guard(openDemuxesLock);
        auto found = openDemuxes().find(fd);
        if (found == openDemuxes().end())
        {
            errno = EBADF;
            return -1;
        }
        demux = found->second;
        openDemuxes().erase(found);
    }
    Filter sectionFilter;
    std::copy(filter, filter + FILTER_SIZE, sectionFilter.value);
    std::copy(mask, mask + FILTER_SIZE, sectionFilter.mask);
    std::string where = feedName(demux.feedDir, pid);
    std::thread(feed, demux.feederEnd, sectionFilter, readFeed(where), where).detach();
    return 0;
}
