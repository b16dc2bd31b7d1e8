#include "parvex.h"

#include <cstring>

namespace
{

constexpr uint8_t PAT_TABLE_ID = 0x00;
constexpr uint8_t PMT_TABLE_ID = 0x02;
constexpr uint8_t TDT_TABLE_ID = 0x70;
constexpr size_t LONG_HEADER_SIZE = 8; // table id up to last_section_number
constexpr size_t CRC_SIZE = 4;

uint16_t hostWord(const uint8_t* at)
{
    uint16_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

uint16_t bigEndianWord(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] << 8 | at[1]);
}

// The length field is the number of bytes after it.
bool lengthMatches(const uint8_t* section, size_t size)
{
    return size >= 3 && (hostWord(section + 1) & 0x0fffu) + 3u == size;
}

bool isLongSection(const uint8_t* section, size_t size, uint8_t tableId)
{
    return lengthMatches(section, size) && section[0] == tableId && (hostWord(section + 1) & 0x8000u) != 0 &&
           size >= LONG_HEADER_SIZE + CRC_SIZE;
}

// Reads descriptors from [at, end); false when one runs past the end.
bool readDescriptors(const uint8_t* at, const uint8_t* end, std::vector<mpeg_descriptor>& descriptors)
{
    while (at < end)
    {
        if (end - at < 2 || end - at < 2 + at[1])
        {
            return false;
        }
        descriptors.emplace_back(at, at + 2 + at[1]);
        at += 2 + at[1];
    }
    return true;
}

bool readStreams(const uint8_t* at, const uint8_t* end, std::vector<mpeg_pmt_stream>& streams)
{
    while (at < end)
    {
        if (end - at < 5)
        {
            return false;
        }
        mpeg_pmt_stream stream;
        stream.stream_type = at[0];
        stream.pid = bigEndianWord(at + 1) & 0x1fff;
        size_t infoLength = bigEndianWord(at + 3) & 0x0fff;
        at += 5;
        if (static_cast<size_t>(end - at) < infoLength || !readDescriptors(at, at + infoLength, stream.descriptors))
        {
            return false;
        }
        at += infoLength;
        streams.push_back(std::move(stream));
    }
    return true;
}

bool isBcd(uint8_t byte, int limit)
{
    return (byte >> 4) <= 9 && (byte & 0x0f) <= 9 && (byte >> 4) * 10 + (byte & 0x0f) < limit;
}

int fromBcd(uint8_t byte)
{
    return (byte >> 4) * 10 + (byte & 0x0f);
}

} // namespace

std::optional<mpeg_pat_section> mpeg_pat_section_codec(const uint8_t* section, size_t size)
{
    if (!isLongSection(section, size, PAT_TABLE_ID) || (size - LONG_HEADER_SIZE - CRC_SIZE) % 4 != 0)
    {
        return std::nullopt;
    }
    mpeg_pat_section pat;
    pat.transport_stream_id = hostWord(section + 3);
    pat.version = (section[5] >> 1) & 0x1f;
    pat.current_next = section[5] & 1;
    for (size_t at = LONG_HEADER_SIZE; at + 4 <= size - CRC_SIZE; at += 4)
    {
        pat.programmes.push_back(
            {bigEndianWord(section + at), static_cast<uint16_t>(bigEndianWord(section + at + 2) & 0x1fff)});
    }
    return pat;
}

std::optional<mpeg_pmt_section> mpeg_pmt_section_codec(const uint8_t* section, size_t size)
{
    if (!isLongSection(section, size, PMT_TABLE_ID) || size < LONG_HEADER_SIZE + 4 + CRC_SIZE)
    {
        return std::nullopt;
    }
    mpeg_pmt_section pmt;
    pmt.programme_number = hostWord(section + 3);
    pmt.version = (section[5] >> 1) & 0x1f;
    pmt.current_next = section[5] & 1;
    pmt.pcr_pid = bigEndianWord(section + 8) & 0x1fff;
    size_t infoLength = bigEndianWord(section + 10) & 0x0fff;
    const uint8_t* info = section + LONG_HEADER_SIZE + 4;
    const uint8_t* end = section + size - CRC_SIZE;
    if (static_cast<size_t>(end - info) < infoLength || !readDescriptors(info, info + infoLength, pmt.descriptors) ||
        !readStreams(info + infoLength, end, pmt.streams))
    {
        return std::nullopt;
    }
    return pmt;
}

std::optional<dvb_tdt_section> dvb_tdt_section_codec(const uint8_t* section, size_t size)
{
    if (!lengthMatches(section, size) || section[0] != TDT_TABLE_ID || size != 8 || !isBcd(section[5], 24) ||
        !isBcd(section[6], 60) || !isBcd(section[7], 60))
    {
        return std::nullopt;
    }
    dvb_tdt_section tdt;
    std::memcpy(tdt.utc_time, section + 3, sizeof tdt.utc_time);
    return tdt;
}

time_t dvbdate_to_unixtime(const uint8_t dvbdate[5])
{
    constexpr int64_t MJD_OF_1970_01_01 = 40587;
    int64_t mjd = bigEndianWord(dvbdate);
    int64_t seconds = (mjd - MJD_OF_1970_01_01) * 86400;
    seconds += fromBcd(dvbdate[2]) * 3600 + fromBcd(dvbdate[3]) * 60 + fromBcd(dvbdate[4]);
    return static_cast<time_t>(seconds);
}
