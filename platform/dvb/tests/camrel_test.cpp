#include <gtest/gtest.h>

#include <camrel.h>

namespace
{

const mpeg_descriptor caA = {0x09, 0x04, 0x01, 0x00, 0xe2, 0x00};
const mpeg_descriptor caB = {0x09, 0x04, 0x0b, 0x00, 0xe3, 0x00};
const mpeg_descriptor language = {0x0a, 0x04, 'e', 'n', 'g', 0x00};

mpeg_pmt_section samplePmt()
{
    mpeg_pmt_section pmt{};
    pmt.programme_number = 0x0101;
    pmt.version = 2;
    pmt.current_next = true;
    pmt.descriptors = {language};
    pmt.streams = {{0x1b, 0x0101, {caA}}, {0x04, 0x0102, {language, caA, caB}}};
    return pmt;
}

std::vector<uint8_t> format(const mpeg_pmt_section& pmt, int moveCa, uint32_t size = 4096)
{
    std::vector<uint8_t> buffer(size);
    int length = en50221_ca_format_pmt(&pmt, buffer.data(), size, moveCa, EN50221_LIST_MANAGEMENT_ONLY,
                                       EN50221_CMD_OK_DESCRAMBLING);
    if (length < 0)
    {
        return {};
    }
    buffer.resize(static_cast<size_t>(length));
    return buffer;
}

TEST(CaPmtFormat, KeepsCaDescriptorsWhereTheyAre)
{
    std::vector<uint8_t> expected = {0x03, 0x01, 0x01, 0xc5, 0xf0, 0x00, // no programme-level CA
                                     0x1b, 0xe1, 0x01, 0xf0, 0x07, 0x01};
    expected.insert(expected.end(), caA.begin(), caA.end());
    expected.insert(expected.end(), {0x04, 0xe1, 0x02, 0xf0, 0x0d, 0x01});
    expected.insert(expected.end(), caA.begin(), caA.end());
    expected.insert(expected.end(), caB.begin(), caB.end());
    EXPECT_EQ(format(samplePmt(), 0), expected);
}

TEST(CaPmtFormat, MovesEachDistinctCaDescriptorToProgrammeLevel)
{
    std::vector<uint8_t> expected = {0x03, 0x01, 0x01, 0xc5, 0xf0, 0x0d, 0x01};
    expected.insert(expected.end(), caA.begin(), caA.end());
    expected.insert(expected.end(), caB.begin(), caB.end());
    expected.insert(expected.end(), {0x1b, 0xe1, 0x01, 0xf0, 0x00, 0x04, 0xe1, 0x02, 0xf0, 0x00});
    EXPECT_EQ(format(samplePmt(), 1), expected);
}

TEST(CaPmtFormat, FailsWhenTheBufferIsTooSmall)
{
    size_t needed = format(samplePmt(), 1).size();
    EXPECT_EQ(format(samplePmt(), 1, static_cast<uint32_t>(needed)).size(), needed);
    EXPECT_TRUE(format(samplePmt(), 1, static_cast<uint32_t>(needed - 1)).empty());
}

TEST(CamStack, EmptySlotGivesNoCamObject)
{
    en50221_transport_layer* tl = en50221_tl_create(1, 16);
    en50221_session_layer* sl = en50221_sl_create(tl, 16);
    ASSERT_NE(tl, nullptr);
    ASSERT_NE(sl, nullptr);
    unsetenv("DVBSIM_DIR");
    EXPECT_EQ(en50221_stdcam_create(0, 0, tl, sl), nullptr);
    en50221_sl_destroy(sl);
    en50221_tl_destroy(tl);
}

} // namespace
