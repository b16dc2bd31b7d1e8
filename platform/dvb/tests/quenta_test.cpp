#include <gtest/gtest.h>

#include <quenta.h>

#include <string>
#include <vector>

namespace
{

struct Seen
{
    std::vector<quenta_chanhopchannel> channels;
    size_t stopAfter = 0; // 0: never stop
};

int collect(quenta_chanhopchannel* channel, void* priv)
{
    auto* seen = static_cast<Seen*>(priv);
    seen->channels.push_back(*channel);
    return seen->channels.size() == seen->stopAfter ? 7 : 0;
}

int parse(const std::string& text, Seen& seen)
{
    FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    int result = quenta_chanhopchannel_parse(file, collect, &seen);
    fclose(file);
    return result;
}

TEST(ChannelsFile, ReadsRecordsInOrderAndSkipsMalformedLines)
{
    std::string name127(127, 'n');
    std::string text = "# comment\n"
                       "\n"
                       "Sat One:S:11778000:V:2:27500000:0x0101\n"
                       "Bad:S:11778000:X:0:27500000:1\n"          // polarization
                       "Bad:T:506000000:-:0:0:65536\n"            // service id too big
                       "Bad:T:506000000:-:4:0:1\n"                // DiSEqC setting
                       "Bad:T:506000000:-:0:0\n"                  // field missing
                       + std::string(128, 'n') + ":T:1:-:0:0:1\n" // name too long
                       + name127 +
                       ":C:346000000:-:0:6900000:9\r\n"
                       "Last:A:57000000:-:0:0:3"; // no final newline
    Seen seen;
    EXPECT_EQ(parse(text, seen), 0);
    ASSERT_EQ(seen.channels.size(), 3u);
    const quenta_chanhopchannel& sat = seen.channels[0];
    EXPECT_STREQ(sat.name, "Sat One");
    EXPECT_EQ(sat.type, TAVFE_DVBS);
    EXPECT_EQ(sat.service_id, 0x0101);
    EXPECT_EQ(sat.polarization, 'V');
    EXPECT_EQ(sat.diseqc, 2);
    EXPECT_EQ(sat.fe_params.frequency, 11778000u);
    EXPECT_EQ(sat.fe_params.symbol_rate, 27500000u);
    EXPECT_EQ(seen.channels[1].name, name127);
    EXPECT_EQ(seen.channels[1].type, TAVFE_DVBC);
    EXPECT_STREQ(seen.channels[2].name, "Last");
    EXPECT_EQ(seen.channels[2].type, TAVFE_ATSC);
}

TEST(ChannelsFile, StopsAtTheFirstNonZeroCallbackResult)
{
    Seen seen;
    seen.stopAfter = 2;
    EXPECT_EQ(parse("A:T:1:-:0:0:1\nB:T:2:-:0:0:2\nC:T:3:-:0:0:3\n", seen), 7);
    ASSERT_EQ(seen.channels.size(), 2u);
    EXPECT_STREQ(seen.channels[1].name, "B");
}

} // namespace
