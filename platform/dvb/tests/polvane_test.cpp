#include <gtest/gtest.h>

#include <polvane.h>

#include <cstdio>
#include <string>

namespace
{

class SecFile : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        path_ = ::testing::TempDir() + "/sec.conf";
        FILE* file = std::fopen(path_.c_str(), "w");
        std::fputs("# id lof_low lof_high switch\n"
                   "MYLNB 10000000 10750000 11500000\n"
                   "broken line\n"
                   "UNIVERSAL 9000000 0 0\n",
                   file);
        std::fclose(file);
    }
    void TearDown() override { std::remove(path_.c_str()); }
    std::string path_;
};

TEST_F(SecFile, FindsConfigurationsInTheFileBeforeTheBuiltInOnes)
{
    polvane_sec sec{};
    ASSERT_EQ(polvane_cfg_find(path_.c_str(), "MYLNB", &sec), 0);
    EXPECT_STREQ(sec.id, "MYLNB");
    EXPECT_EQ(sec.lof_low, 10000000u);
    EXPECT_EQ(sec.lof_high, 10750000u);
    EXPECT_EQ(sec.switch_freq, 11500000u);
    ASSERT_EQ(polvane_cfg_find(path_.c_str(), "UNIVERSAL", &sec), 0);
    EXPECT_EQ(sec.lof_low, 9000000u);
    ASSERT_EQ(polvane_cfg_find(path_.c_str(), "DBS", &sec), 0);
    EXPECT_EQ(sec.lof_low, 11250000u);
}

TEST(SecConfigurations, BuiltInListWithoutAFile)
{
    polvane_sec sec{};
    ASSERT_EQ(polvane_cfg_find(nullptr, "UNIVERSAL", &sec), 0);
    EXPECT_EQ(sec.lof_low, 9750000u);
    EXPECT_EQ(sec.lof_high, 10600000u);
    EXPECT_EQ(sec.switch_freq, 11700000u);
    EXPECT_NE(polvane_cfg_find(nullptr, "MYLNB", &sec), 0);
    EXPECT_NE(polvane_cfg_find(nullptr, "universal", &sec), 0);
    EXPECT_NE(polvane_cfg_find("/nonexistent/sec.conf", "MYLNB", &sec), 0);
}

} // namespace
