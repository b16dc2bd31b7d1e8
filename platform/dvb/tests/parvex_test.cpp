#include <gtest/gtest.h>

#include <parvex.h>

#include "section_bytes.h"

namespace
{

// PAT, transport stream 1, version 5: programme 0 (network, PID 0x10), programme 0x0101 on 0x0100.
const std::vector<uint8_t> twoProgrammePat = {0x00, 0xb0, 0x11, 0x00, 0x01, 0xcb, 0x00, 0x00, 0x00, 0x00,
                                              0xe0, 0x10, 0x01, 0x01, 0xe1, 0x00, 0xde, 0xad, 0xbe, 0xef};

TEST(PatCodec, ReadsTheEntriesBeforeTheCrc)
{
    std::vector<uint8_t> section = hostOrder(twoProgrammePat);
    std::optional<mpeg_pat_section> pat = mpeg_pat_section_codec(section.data(), section.size());
    ASSERT_TRUE(pat);
    EXPECT_EQ(pat->transport_stream_id, 1);
    EXPECT_EQ(pat->version, 5);
    EXPECT_TRUE(pat->current_next);
    ASSERT_EQ(pat->programmes.size(), 2u);
    EXPECT_EQ(pat->programmes[0].programme_number, 0);
    EXPECT_EQ(pat->programmes[0].pid, 0x10);
    EXPECT_EQ(pat->programmes[1].programme_number, 0x0101);
    EXPECT_EQ(pat->programmes[1].pid, 0x0100);
}

TEST(PatCodec, SectionLengthNineHasNoEntries)
{
    std::vector<uint8_t> section = hostOrder({0x00, 0xb0, 0x09, 0x00, 0x01, 0xc1, 0x00, 0x00, 0, 0, 0, 0});
    std::optional<mpeg_pat_section> pat = mpeg_pat_section_codec(section.data(), section.size());
    ASSERT_TRUE(pat);
    EXPECT_TRUE(pat->programmes.empty());
}

TEST(PatCodec, RefusesMalformedSections)
{
    std::vector<uint8_t> shortByOne(twoProgrammePat.begin(), twoProgrammePat.end() - 1);
    std::vector<uint8_t> wrongTable = twoProgrammePat;
    wrongTable[0] = 0x02;
    std::vector<uint8_t> noSyntax = twoProgrammePat;
    noSyntax[1] = 0x30;
    std::vector<uint8_t> partialEntry = {0x00, 0xb0, 0x0b, 0x00, 0x01, 0xc1, 0x00, 0x00, 0x01, 0x01, 0, 0, 0, 0};
    for (const auto& bytes : {shortByOne, wrongTable, noSyntax, partialEntry})
    {
        std::vector<uint8_t> section = hostOrder(bytes);
        EXPECT_FALSE(mpeg_pat_section_codec(section.data(), section.size()));
    }
}

// PMT of programme 0x0101, version 2, PCR PID 0x0101, one programme descriptor (tag 0x52), one
// video stream with a CA descriptor and one audio stream without descriptors.
const std::vector<uint8_t> pmtBytes = {0x02, 0xb0, 0x25, 0x01, 0x01, 0xc5, 0x00, 0x00, 0xe1, 0x01, 0xf0, 0x03,
                                       0x52, 0x01, 0x07, 0x1b, 0xe1, 0x01, 0xf0, 0x06, 0x09, 0x04, 0x01, 0x00,
                                       0xe2, 0x00, 0x04, 0xe1, 0x02, 0xf0, 0x00, 0x00, 0x00, 0x00, 0x00};

TEST(PmtCodec, ReadsDescriptorsAndStreams)
{
    std::vector<uint8_t> bytes = pmtBytes;
    bytes[2] = static_cast<uint8_t>(bytes.size() - 3);
    std::vector<uint8_t> section = hostOrder(bytes);
    std::optional<mpeg_pmt_section> pmt = mpeg_pmt_section_codec(section.data(), section.size());
    ASSERT_TRUE(pmt);
    EXPECT_EQ(pmt->programme_number, 0x0101);
    EXPECT_EQ(pmt->version, 2);
    EXPECT_EQ(pmt->pcr_pid, 0x0101);
    ASSERT_EQ(pmt->descriptors.size(), 1u);
    EXPECT_EQ(pmt->descriptors[0], (mpeg_descriptor{0x52, 0x01, 0x07}));
    ASSERT_EQ(pmt->streams.size(), 2u);
    EXPECT_EQ(pmt->streams[0].stream_type, 0x1b);
    EXPECT_EQ(pmt->streams[0].pid, 0x0101);
    ASSERT_EQ(pmt->streams[0].descriptors.size(), 1u);
    EXPECT_EQ(pmt->streams[0].descriptors[0], (mpeg_descriptor{0x09, 0x04, 0x01, 0x00, 0xe2, 0x00}));
    EXPECT_EQ(pmt->streams[1].pid, 0x0102);
    EXPECT_TRUE(pmt->streams[1].descriptors.empty());
}

TEST(PmtCodec, RefusesDescriptorsRunningPastTheirLoop)
{
    std::vector<uint8_t> bytes = pmtBytes;
    bytes[2] = static_cast<uint8_t>(bytes.size() - 3);
    bytes[21] = 0x05; // the CA descriptor claims one byte more than its stream's loop holds
    std::vector<uint8_t> section = hostOrder(bytes);
    EXPECT_FALSE(mpeg_pmt_section_codec(section.data(), section.size()));
}

TEST(TdtCodec, ConvertsUtcTime)
{
    struct Case
    {
        std::vector<uint8_t> bytes;
        time_t expected;
    };
    // MJD 40587 is 1970-01-01; 2009-02-13 is MJD 54875 (0xd65b), 23:31:30 adds 84690 s.
    const Case cases[] = {
        {{0x70, 0x70, 0x05, 0x9e, 0x8b, 0x00, 0x00, 0x00}, 0},
        {{0x70, 0x70, 0x05, 0xd6, 0x5b, 0x23, 0x31, 0x30}, 1234567890},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> section = hostOrder(c.bytes, false);
        std::optional<dvb_tdt_section> tdt = dvb_tdt_section_codec(section.data(), section.size());
        ASSERT_TRUE(tdt);
        EXPECT_EQ(dvbdate_to_unixtime(tdt->utc_time), c.expected);
    }
}

TEST(TdtCodec, RefusesBadTimesAndLengths)
{
    const std::vector<uint8_t> cases[] = {
        {0x70, 0x70, 0x05, 0xd6, 0x5b, 0x24, 0x00, 0x00}, // hour 24
        {0x70, 0x70, 0x05, 0xd6, 0x5b, 0x23, 0x3a, 0x00}, // not BCD
        {0x70, 0x70, 0x06, 0xd6, 0x5b, 0x23, 0x31, 0x30}, // length says 6
    };
    for (const auto& bytes : cases)
    {
        std::vector<uint8_t> section = hostOrder(bytes, false);
        EXPECT_FALSE(dvb_tdt_section_codec(section.data(), section.size()));
    }
}

} // namespace
