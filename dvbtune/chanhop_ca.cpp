/*
 * Builds a transport layer, a session layer and a CAM object on top of them, then polls that
 * object from its own thread. Callbacks print what the module reports, and the CA callback also
 * raises ca_ready, which opens the way for PMTs. The DVB thread enters through chanhop_ca_new_pmt
 * and chanhop_ca_new_dvbtime, so it must be finished before chanhop_ca_stop. A null stdcam means
 * there is no CAM and turns the calls after start into no-ops.
 */
#include "chanhop_ca.h"

#include <atomic>
#include <cstdio>

#include <camrel.h>

#include "worker_thread.h"

namespace
{

constexpr int CA_PMT_BUFFER_SIZE = 4096;

en50221_transport_layer* transport_layer;
en50221_session_layer* session_layer;
en50221_stdcam* stdcam;
pthread_t camthread;
std::atomic<bool> camthread_stop{false};
// Set by the CA info callback and read by the DVB thread; once true it is not reset.
std::atomic<bool> ca_ready{false};
int move_ca_descriptors;
bool pmt_sent; // DVB thread only

void* camthread_func(void*)
{
    // The flag is checked between polls, so a stop request takes effect when the current poll
    // returns.
    while (!camthread_stop.load())
    {
        stdcam->poll(stdcam);
    }
    return nullptr;
}

int chanhop_ai_callback(void* /*arg*/, uint8_t application_type, uint16_t application_manufacturer,
                        uint16_t manufacturer_code, uint8_t menu_string_length, const uint8_t* menu_string)
{
    std::printf("CAM Application type: %02x\n", application_type);
    std::printf("CAM Application manufacturer: %04x\n", application_manufacturer);
    std::printf("CAM Manufacturer code: %04x\n", manufacturer_code);
    // The precision limits the print to the given length, so the string needs no terminating null.
    std::printf("CAM Menu string: %.*s\n", menu_string_length, reinterpret_cast<const char*>(menu_string));
    return 0;
}

int chanhop_ca_info_callback(void* /*arg*/, uint32_t ca_id_count, const uint16_t* ca_ids)
{
    std::printf("CAM supports the following ca system ids:\n");
    for (uint32_t i = 0; i < ca_id_count; i++)
    {
        std::printf("  0x%04x\n", ca_ids[i]);
    }
    ca_ready.store(true);
    return 0;
}

// The session layer was created on the transport layer, so it is destroyed before it.
void release_layers()
{
    en50221_sl_destroy(session_layer);
    session_layer = nullptr;
    en50221_tl_destroy(transport_layer);
    transport_layer = nullptr;
}

} // namespace

void chanhop_ca_start(const chanhop_ca_params* params)
{
    transport_layer = en50221_tl_create(1, 16);
    if (transport_layer == nullptr)
    {
        std::fprintf(stderr, "Failed to create transport layer\n");
        return;
    }
    session_layer = en50221_sl_create(transport_layer, 16);
    if (session_layer == nullptr)
    {
        std::fprintf(stderr, "Failed to create session layer\n");
        en50221_tl_destroy(transport_layer);
        transport_layer = nullptr;
        return;
    }
    stdcam = en50221_stdcam_create(params->adapter, params->caslot, transport_layer, session_layer);
    if (stdcam == nullptr)
    {
        release_layers();
        return;
    }
    // Callbacks are registered before the thread starts, so the first poll already finds them.
    // Without a CA resource ca_ready stays false and chanhop_ca_new_pmt keeps returning 0.
    if (stdcam->ai_resource != nullptr)
    {
        en50221_app_ai_register_callback(stdcam->ai_resource, chanhop_ai_callback, stdcam);
    }
    if (stdcam->ca_resource != nullptr)
    {
        en50221_app_ca_register_info_callback(stdcam->ca_resource, chanhop_ca_info_callback, stdcam);
    }
    move_ca_descriptors = params->move_ca;
    if (start_worker_thread(&camthread, camthread_func, nullptr) != 0)
    {
        std::fprintf(stderr, "Failed to start CAM thread\n");
        if (stdcam->destroy != nullptr)
        {
            stdcam->destroy(stdcam, 1);
        }
        // Marks the CAM as absent, so the later calls, chanhop_ca_stop included, return without
        // touching the released layers.
        stdcam = nullptr;
        release_layers();
    }
}

void chanhop_ca_stop()
{
    if (stdcam == nullptr)
    {
        return;
    }
    camthread_stop.store(true);
    // The thread dereferences stdcam on each pass, so it must have ended before the object is
    // destroyed.
    pthread_join(camthread, nullptr);
    // The CAM object lives on both layers, so it goes first.
    if (stdcam->destroy != nullptr)
    {
        stdcam->destroy(stdcam, 1);
    }
    stdcam = nullptr;
    release_layers();
}

int chanhop_ca_new_pmt(const mpeg_pmt_section* pmt)
{
    if (stdcam == nullptr)
    {
        return -1;
    }
    // Returning 0 makes process_pmt leave the version unrecorded, so the same PMT is offered again
    // when its next section arrives.
    if (!ca_ready.load())
    {
        return 0;
    }
    std::fprintf(stderr, "Received new PMT - sending to CAM...\n");
    // The first PMT to get this far is announced as the only one, later ones as updates to it.
    int list_management = pmt_sent ? EN50221_LIST_MANAGEMENT_UPDATE : EN50221_LIST_MANAGEMENT_ONLY;
    pmt_sent = true;
    uint8_t capmt[CA_PMT_BUFFER_SIZE];
    int size = en50221_ca_format_pmt(pmt, capmt, sizeof capmt, move_ca_descriptors, list_management,
                                     EN50221_CMD_OK_DESCRAMBLING);
    if (size < 0)
    {
        std::fprintf(stderr, "Failed to format PMT\n");
        return -1;
    }
    // ca_resource needs no null check here: ca_ready can only be set by the callback registered on
    // a non-null one.
    if (en50221_app_ca_pmt(stdcam->ca_resource, stdcam->ca_session_number, capmt, static_cast<uint32_t>(size)) != 0)
    {
        std::fprintf(stderr, "Failed to send PMT\n");
        return -1;
    }
    return 1;
}

void chanhop_ca_new_dvbtime(time_t dvb_time)
{
    if (stdcam != nullptr && stdcam->dvbtime != nullptr)
    {
        stdcam->dvbtime(stdcam, dvb_time);
    }
}
