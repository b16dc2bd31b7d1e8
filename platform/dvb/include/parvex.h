// MPEG and DVB section parsing. Every codec takes a whole section whose 16-bit header words
// (bytes 1-2, and 3-4 for sections with the syntax indicator) are already in host byte order,
// and `size`, the number of bytes of the section.
#ifndef PARVEX_H
#define PARVEX_H

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <vector>

struct mpeg_pat_programme
{
    uint16_t programme_number;
    uint16_t pid; // 13 bits
};

struct mpeg_pat_section
{
    uint16_t transport_stream_id;
    uint8_t version;
    bool current_next;
    std::vector<mpeg_pat_programme> programmes; // the entries before the CRC
};

// One descriptor with its tag and length bytes.
using mpeg_descriptor = std::vector<uint8_t>;

struct mpeg_pmt_stream
{
    uint8_t stream_type;
    uint16_t pid; // 13 bits
    std::vector<mpeg_descriptor> descriptors;
};

struct mpeg_pmt_section
{
    uint16_t programme_number;
    uint8_t version;
    bool current_next;
    uint16_t pcr_pid;
    std::vector<mpeg_descriptor> descriptors;
    std::vector<mpeg_pmt_stream> streams;
};

struct dvb_tdt_section
{
    uint8_t utc_time[5]; // 16-bit MJD, then hours, minutes and seconds in BCD
};

constexpr uint8_t MPEG_CA_DESCRIPTOR_TAG = 0x09;

std::optional<mpeg_pat_section> mpeg_pat_section_codec(const uint8_t* section, size_t size);
std::optional<mpeg_pmt_section> mpeg_pmt_section_codec(const uint8_t* section, size_t size);
std::optional<dvb_tdt_section> dvb_tdt_section_codec(const uint8_t* section, size_t size);

// Seconds since 1970-01-01 UTC of a 5-byte DVB UTC time.
time_t dvbdate_to_unixtime(const uint8_t dvbdate[5]);

#endif
