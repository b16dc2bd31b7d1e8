// EN 50221 layers and the standard CAM object, backed by the simulated module described in
// "adapter<A>/ca<S>" (an empty slot when that file is missing).
#include "camrel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../sim/adapter.h"

struct en50221_transport_layer
{
    std::mutex lock;
    size_t maxSlots;
    std::vector<int> slots; // slots with a CAM object on them
};

struct en50221_session_layer
{
    en50221_transport_layer* tl;
    std::mutex lock;
    size_t maxSessions;
    std::vector<uint16_t> sessions;
    uint16_t nextSession = 1;
};

struct en50221_app_ai
{
    std::mutex lock;
    en50221_app_ai_callback callback = nullptr;
    void* arg = nullptr;
};

struct en50221_app_ca
{
    std::mutex lock;
    en50221_app_ca_info_callback callback = nullptr;
    void* arg = nullptr;
    uint16_t sessionNumber = 0;
};

namespace
{

constexpr auto POLL_PASS = std::chrono::milliseconds(10);

// What the simulated module reports about itself.
struct ModuleDescription
{
    uint8_t applicationType;
    uint16_t applicationManufacturer;
    uint16_t manufacturerCode;
    std::string menu;
    std::vector<uint16_t> caIds;
    long idsAfterPolls;
    std::string idsAfterEvent; // empty: no event needed
};

struct StdCam : en50221_stdcam
{
    int slot;
    en50221_transport_layer* tl;
    en50221_session_layer* sl;
    ModuleDescription module;
    std::mutex lock;
    long polls = 0;
    bool aiReported = false;
    bool idsReported = false;
};

std::vector<uint16_t> parseIds(const std::string& text)
{
    std::vector<uint16_t> ids;
    std::istringstream items(text);
    std::string item;
    while (std::getline(items, item, ','))
    {
        ids.push_back(static_cast<uint16_t>(std::stoul(item, nullptr, 0)));
    }
    return ids;
}

ModuleDescription describeModule(const dvbsim::Config& config)
{
    ModuleDescription module;
    module.applicationType = static_cast<uint8_t>(dvbsim::configNumber(config, "application_type", 1));
    module.applicationManufacturer = static_cast<uint16_t>(dvbsim::configNumber(config, "application_manufacturer", 0));
    module.manufacturerCode = static_cast<uint16_t>(dvbsim::configNumber(config, "manufacturer_code", 0));
    module.menu = dvbsim::configText(config, "menu", "Simulated CAM");
    module.caIds = parseIds(dvbsim::configText(config, "ca_ids", "0x0100"));
    module.idsAfterPolls = dvbsim::configNumber(config, "ids_after_polls", 3);
    module.idsAfterEvent = dvbsim::configText(config, "ids_after_event", "");
    return module;
}

bool offers(const dvbsim::Config& config, const std::string& resource)
{
    std::string resources = "," + dvbsim::configText(config, "resources", "ai,ca") + ",";
    return resources.find("," + resource + ",") != std::string::npos;
}

bool idsDue(const StdCam& cam)
{
    if (cam.idsReported || cam.polls < cam.module.idsAfterPolls)
    {
        return false;
    }
    return cam.module.idsAfterEvent.empty() || dvbsim::waitEvent(cam.module.idsAfterEvent, [] { return false; });
}

// The callback registered on a resource and its argument, read under the resource's lock so
// that it can be called without holding it.
template <typename Resource> auto registeredCallback(Resource& resource)
{
    std::lock_guard<std::mutex> guard(resource.lock);
    return std::make_pair(resource.callback, resource.arg);
}

void reportApplication(StdCam& cam)
{
    auto [callback, arg] = registeredCallback(*cam.ai_resource);
    if (callback != nullptr)
    {
        const ModuleDescription& module = cam.module;
        callback(arg, module.applicationType, module.applicationManufacturer, module.manufacturerCode,
                 static_cast<uint8_t>(std::min<size_t>(module.menu.size(), 255)),
                 reinterpret_cast<const uint8_t*>(module.menu.data()));
    }
}

void reportCaIds(StdCam& cam)
{
    auto [callback, arg] = registeredCallback(*cam.ca_resource);
    if (callback != nullptr)
    {
        callback(arg, static_cast<uint32_t>(cam.module.caIds.size()), cam.module.caIds.data());
    }
    dvbsim::setEvent("ca-ready");
}

void stdcamPoll(en50221_stdcam* base)
{
    auto& cam = static_cast<StdCam&>(*base);
    std::this_thread::sleep_for(POLL_PASS);
    bool aiDue, caDue;
    {
        std::lock_guard<std::mutex> guard(cam.lock);
        ++cam.polls;
        aiDue = cam.ai_resource != nullptr && !cam.aiReported;
        caDue = cam.ca_resource != nullptr && idsDue(cam);
        cam.aiReported = cam.aiReported || aiDue;
        cam.idsReported = cam.idsReported || caDue;
    }
    if (aiDue)
    {
        reportApplication(cam);
    }
    if (caDue)
    {
        reportCaIds(cam);
    }
}

void stdcamDvbtime(en50221_stdcam* /*cam*/, time_t time)
{
    dvbsim::log("time " + std::to_string(static_cast<long long>(time)));
}

uint16_t openSession(en50221_session_layer& sl)
{
    std::lock_guard<std::mutex> guard(sl.lock);
    if (sl.sessions.size() >= sl.maxSessions)
    {
        return 0;
    }
    uint16_t session = sl.nextSession++;
    sl.sessions.push_back(session);
    return session;
}

void closeSession(en50221_session_layer& sl, uint16_t session)
{
    std::lock_guard<std::mutex> guard(sl.lock);
    sl.sessions.erase(std::remove(sl.sessions.begin(), sl.sessions.end(), session), sl.sessions.end());
}

bool attachSlot(en50221_transport_layer& tl, int slot)
{
    std::lock_guard<std::mutex> guard(tl.lock);
    if (tl.slots.size() >= tl.maxSlots || std::count(tl.slots.begin(), tl.slots.end(), slot) != 0)
    {
        return false;
    }
    tl.slots.push_back(slot);
    return true;
}

void detachSlot(en50221_transport_layer& tl, int slot)
{
    std::lock_guard<std::mutex> guard(tl.lock);
    tl.slots.erase(std::remove(tl.slots.begin(), tl.slots.end(), slot), tl.slots.end());
}

void stdcamDestroy(en50221_stdcam* base, int /*closefd*/)
{
    auto* cam = static_cast<StdCam*>(base);
    if (cam->ca_resource != nullptr)
    {
        closeSession(*cam->sl, cam->ca_resource->sessionNumber);
    }
    detachSlot(*cam->tl, cam->slot);
    delete cam->ai_resource;
    delete cam->ca_resource;
    delete cam;
}

// Reads a CA PMT object's descriptor loop, counting CA descriptors; false when malformed.
bool countCaInfo(const uint8_t*& at, const uint8_t* end, int& caDescriptors)
{
    if (end - at < 2)
    {
        return false;
    }
    size_t length = static_cast<size_t>((at[0] << 8 | at[1]) & 0x0fff);
    at += 2;
    if (static_cast<size_t>(end - at) < length)
    {
        return false;
    }
    const uint8_t* infoEnd = at + length;
    for (at += length > 0 ? 1 : 0; at < infoEnd; at += 2 + at[1])
    {
        if (infoEnd - at < 2 || infoEnd - at < 2 + at[1])
        {
            return false;
        }
        caDescriptors += at[0] == MPEG_CA_DESCRIPTOR_TAG ? 1 : 0;
    }
    return true;
}

// The log line of a CA PMT object as the module understands it.
bool describeCaPmt(const uint8_t* caPmt, uint32_t length, std::string& line)
{
    const uint8_t* end = caPmt + length;
    if (length < 4)
    {
        return false;
    }
    int programmeCa = 0, streamCa = 0, streams = 0;
    const uint8_t* at = caPmt + 4;
    if (!countCaInfo(at, end, programmeCa))
    {
        return false;
    }
    for (; at < end; ++streams)
    {
        if (end - at < 3)
        {
            return false;
        }
        at += 3;
        if (!countCaInfo(at, end, streamCa))
        {
            return false;
        }
    }
    char text[160];
    std::snprintf(text, sizeof text,
                  "ca_pmt list_management=%u programme=0x%04x version=%u streams=%d programme_ca=%d stream_ca=%d",
                  caPmt[0], caPmt[1] << 8 | caPmt[2], (caPmt[3] >> 1) & 0x1f, streams, programmeCa, streamCa);
    line = text;
    return true;
}

} // namespace

en50221_transport_layer* en50221_tl_create(int max_slots, int /*max_connections_per_slot*/)
{
    if (max_slots < 1)
    {
        return nullptr;
    }
    auto* tl = new en50221_transport_layer;
    tl->maxSlots = static_cast<size_t>(max_slots);
    return tl;
}

void en50221_tl_destroy(en50221_transport_layer* tl)
{
    delete tl;
}

en50221_session_layer* en50221_sl_create(en50221_transport_layer* tl, int max_sessions)
{
    if (tl == nullptr || max_sessions < 1)
    {
        return nullptr;
    }
    auto* sl = new en50221_session_layer;
    sl->tl = tl;
    sl->maxSessions = static_cast<size_t>(max_sessions);
    return sl;
}

void en50221_sl_destroy(en50221_session_layer* sl)
{
    delete sl;
}

en50221_stdcam* en50221_stdcam_create(int adapter, int slot, en50221_transport_layer* tl, en50221_session_layer* sl)
{
    dvbsim::Config config;
    if (tl == nullptr || sl == nullptr || !dvbsim::readConfig(dvbsim::adapterPath(adapter, "ca", slot), config) ||
        !attachSlot(*tl, slot))
    {
        return nullptr;
    }
    auto* cam = new StdCam;
    cam->slot = slot;
    cam->tl = tl;
    cam->sl = sl;
    cam->module = describeModule(config);
    cam->ai_resource = offers(config, "ai") ? new en50221_app_ai : nullptr;
    cam->ca_resource = offers(config, "ca") ? new en50221_app_ca : nullptr;
    cam->ca_session_number = 0;
    if (cam->ca_resource != nullptr)
    {
        cam->ca_resource->sessionNumber = openSession(*sl);
        cam->ca_session_number = cam->ca_resource->sessionNumber;
    }
    cam->poll = stdcamPoll;
    cam->dvbtime = stdcamDvbtime;
    cam->destroy = stdcamDestroy;
    return cam;
}

void en50221_app_ai_register_callback(en50221_app_ai* ai, en50221_app_ai_callback callback, void* arg)
{
    std::lock_guard<std::mutex> guard(ai->lock);
    ai->callback = callback;
    ai->arg = arg;
}

void en50221_app_ca_register_info_callback(en50221_app_ca* ca, en50221_app_ca_info_callback callback, void* arg)
{
    std::lock_guard<std::mutex> guard(ca->lock);
    ca->callback = callback;
    ca->arg = arg;
}

int en50221_app_ca_pmt(en50221_app_ca* ca, uint16_t session_number, const uint8_t* ca_pmt, uint32_t length)
{
    std::string line;
    {
        std::lock_guard<std::mutex> guard(ca->lock);
        if (session_number == 0 || session_number != ca->sessionNumber)
        {
            return -1;
        }
    }
    if (!describeCaPmt(ca_pmt, length, line))
    {
        dvbsim::log("ca_pmt malformed");
        return -1;
    }
    dvbsim::log(line);
    return 0;
}
