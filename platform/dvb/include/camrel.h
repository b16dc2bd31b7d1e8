// EN 50221 stack: transport and session layers, the standard CAM object of a CA slot with its
// application-information and CA resources, and CA PMT formatting. Every call may be made from
// any thread; the stack locks internally.
#ifndef CAMREL_H
#define CAMREL_H

#include <cstdint>
#include <ctime>

#include "parvex.h"

struct en50221_transport_layer;
struct en50221_session_layer;
struct en50221_app_ai;
struct en50221_app_ca;

// ca_pmt_list_management values.
enum
{
    EN50221_LIST_MANAGEMENT_ONLY = 3,
    EN50221_LIST_MANAGEMENT_UPDATE = 5
};
// ca_pmt_cmd_id values.
enum
{
    EN50221_CMD_OK_DESCRAMBLING = 1
};

typedef int (*en50221_app_ai_callback)(void* arg, uint8_t application_type, uint16_t application_manufacturer,
                                       uint16_t manufacturer_code, uint8_t menu_string_length,
                                       const uint8_t* menu_string);
typedef int (*en50221_app_ca_info_callback)(void* arg, uint32_t ca_id_count, const uint16_t* ca_ids);

struct en50221_stdcam
{
    en50221_app_ai* ai_resource; // null when the module offers none
    en50221_app_ca* ca_resource; // null when the module offers none
    uint16_t ca_session_number;

    // One bounded pass of the stack's work (it waits briefly when there is none).
    void (*poll)(en50221_stdcam* cam);
    // Passes the current time (seconds since 1970) to the module.
    void (*dvbtime)(en50221_stdcam* cam, time_t time);
    // Closes the slot's sessions and releases the object. Must run while the session and
    // transport layers it was created on still exist.
    void (*destroy)(en50221_stdcam* cam, int closefd);
};

en50221_transport_layer* en50221_tl_create(int max_slots, int max_connections_per_slot);
void en50221_tl_destroy(en50221_transport_layer* tl);
en50221_session_layer* en50221_sl_create(en50221_transport_layer* tl, int max_sessions);
void en50221_sl_destroy(en50221_session_layer* sl);

// The standard CAM object of a CA slot; null when the slot is empty or cannot be opened.
en50221_stdcam* en50221_stdcam_create(int adapter, int slot, en50221_transport_layer* tl, en50221_session_layer* sl);

void en50221_app_ai_register_callback(en50221_app_ai* ai, en50221_app_ai_callback callback, void* arg);
void en50221_app_ca_register_info_callback(en50221_app_ca* ca, en50221_app_ca_info_callback callback, void* arg);

// Writes the CA PMT object of `pmt` into `buffer`: only CA descriptors are kept; with `move_ca`
// the streams' CA descriptors move to programme level. Returns its length, or -1 when it does
// not fit or a value is out of range.
int en50221_ca_format_pmt(const mpeg_pmt_section* pmt, uint8_t* buffer, uint32_t size, int move_ca, int list_management,
                          int cmd_id);

// Sends a CA PMT object on the CA session; 0 when sent.
int en50221_app_ca_pmt(en50221_app_ca* ca, uint16_t session_number, const uint8_t* ca_pmt, uint32_t length);

#endif
