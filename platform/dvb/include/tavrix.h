// Frontend and demux access of the simulated DVB adapter.
#ifndef TAVRIX_H
#define TAVRIX_H

#include <cstdint>

// Delivery systems, as reported by tavfe_get_info and stored in channel records.
enum tavfe_type
{
    TAVFE_DVBS = 0,
    TAVFE_DVBC = 1,
    TAVFE_DVBT = 2,
    TAVFE_ATSC = 3
};

// Fields of tavfe_info selected by a request mask; the name and type are always filled.
enum tavfe_info_field : unsigned
{
    TAVFE_INFO_STATUS = 1,
    TAVFE_INFO_BER = 4,
    TAVFE_INFO_SIGNAL_STRENGTH = 8,
    TAVFE_INFO_SNR = 16,
    TAVFE_INFO_UNCORRECTED_BLOCKS = 32,
};

// Bits of tavfe_info::status.
enum tavfe_status : uint32_t
{
    TAVFE_HAS_SIGNAL = 1,
    TAVFE_HAS_CARRIER = 2,
    TAVFE_HAS_VITERBI = 4,
    TAVFE_HAS_SYNC = 8,
    TAVFE_HAS_LOCK = 16,
};

struct tavfe_info
{
    char name[128];
    int type; // tavfe_type
    uint32_t status;
    uint32_t ber;
    uint16_t signal_strength;
    uint16_t snr;
    uint32_t ucblocks;
};

// What a channel asks of the frontend, before any satellite equipment control.
struct tavfe_params
{
    int type;             // tavfe_type
    uint32_t frequency;   // kHz for satellite (downlink), Hz otherwise
    uint32_t symbol_rate; // symbols/s; 0 where the delivery system has none
};

// What the frontend is set to: the channel's parameters after satellite equipment control.
struct tavfe_tuning
{
    tavfe_params params; // frequency: intermediate frequency in kHz when an LNB is used
    int voltage;         // LNB supply in volts: 0 off, 13 or 18
    int tone;            // 22 kHz tone on (1) or off (0)
    int diseqc_position; // committed switch: 0 not sent, else satellite position 1 or 2
    int diseqc_option;   // committed switch option 1 or 2 (with a position)
};

struct tavfe_handle;

// Opens a frontend; null (errno set) when the adapter has no such frontend.
tavfe_handle* tavfe_open(int adapter, int frontend, int readonly);
void tavfe_close(tavfe_handle* fe);

// Fills what `mask` asks for (plus name and type); returns the mask of the fields filled.
unsigned tavfe_get_info(tavfe_handle* fe, unsigned mask, tavfe_info* info, int querytype, int timeout_ms);

// Sets the frontend to `tuning`; 0 on success, -1 (errno set) on failure.
int tavfe_tune(tavfe_handle* fe, const tavfe_tuning* tuning);

// Opens a demux device; a descriptor, or -1 (errno set) on failure.
int tavdemux_open_demux(int adapter, int demux, int readonly);

// Starts a section filter on the descriptor. filter[0]/mask[0] apply to byte 0 (the table id),
// filter[i]/mask[i] for i >= 1 to byte i + 2. From then on each read returns one whole section
// that passed the filter. Returns 0, or -1 (errno set).
int tavdemux_set_section_filter(int fd, int pid, const uint8_t filter[18], const uint8_t mask[18], int start,
                                int checkcrc);

#endif
