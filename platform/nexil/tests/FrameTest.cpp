/*
 * Checks the wire format at byte level, without sockets: encodeFrame against literal byte strings,
 * FrameReader against whole, split and refused input, and isValidTypeName at its limits. The
 * reader is driven as a receiver would drive it: append what arrived, then call next until it
 * stops returning Frame. The literals carry the s suffix because a plain C string would end at the
 * first zero byte of the length field.
 */
#include "Frame.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Nexil::wire
{

using namespace std::string_literals;

TEST(FrameTest, EncodesHeaderNameAndPayloadInWireOrder)
{
    // 'N' 'X' 'I' 'L', version 1, name length 3, payload length 260 big-endian, name, payload.
    const std::string payload(260, 'p');
    // 260 is 0x0104, hence 00 00 01 04. The name is a literal of its own because in one literal
    // the hex escape would swallow the 'a' after \x04.
    const std::string expected = "NXIL\x01\x03\x00\x00\x01\x04"s + "a.B" + payload;
    EXPECT_EQ(encodeFrame("a.B", payload), expected);
    EXPECT_EQ(encodeFrame("x", ""), "NXIL\x01\x01\x00\x00\x00\x00x"s);
}

TEST(FrameTest, ReadsFramesFedOneByteAtATime)
{
    // The second frame has no payload, so it must come out as soon as its one-byte name is there.
    const std::string stream = "NXIL\x01\x03\x00\x00\x00\x02"s + "a.B" + "hi" + "NXIL\x01\x01\x00\x00\x00\x00"s + "C";
    FrameReader reader(1000);
    std::vector<std::pair<std::string, std::string>> frames;
    std::string name, payload, problem;
    for (const char byte : stream)
    {
        reader.append(&byte, 1);
        FrameReader::Status status;
        while ((status = reader.next(name, payload, problem)) == FrameReader::Status::Frame)
        {
            frames.emplace_back(name, payload);
        }
        // Between frames and within one, the reader has to ask for more and never call a partial
        // frame bad.
        ASSERT_EQ(status, FrameReader::Status::NeedMore) << problem;
    }
    const std::vector<std::pair<std::string, std::string>> expected = {{"a.B", "hi"}, {"C", ""}};
    EXPECT_EQ(frames, expected);
    EXPECT_FALSE(reader.insideFrame());
}

TEST(FrameTest, RefusesBadHeadersAsSoonAsTheirBytesArrive)
{
    struct Case
    {
        std::string bytes; // everything received; the rest of the frame has not come yet
        FrameReader::Status expected;
    };
    // A refusal must not wait for the rest of the frame: a peer announcing 4 GiB is turned away on
    // the header alone. 0x03E9 is 1001, one above the reader's limit, and 0x03E8 is 1000, which is
    // still allowed.
    const std::vector<Case> cases = {
        {"G", FrameReader::Status::Bad},                             // not the magic
        {"NXIM", FrameReader::Status::Bad},                          // last magic byte wrong
        {"NXIL\x02\x01\x00\x00\x00\x00"s, FrameReader::Status::Bad}, // version 2
        {"NXIL\x01\x00\x00\x00\x00\x00"s, FrameReader::Status::Bad}, // empty type name
        {"NXIL\x01\x03\x00\x00\x00\x05"
         "a b"s,
         FrameReader::Status::Bad},                                       // space in the name
        {"NXIL\x01\x01\x00\x00\x03\xE9"s, FrameReader::Status::TooBig},   // 1001 bytes, limit 1000
        {"NXIL\x01\x01\xFF\xFF\xFF\xFF"s, FrameReader::Status::TooBig},   // 4 GiB announced
        {"NXIL\x01\x01\x00\x00\x03\xE8"s, FrameReader::Status::NeedMore}, // exactly the limit
    };
    for (const Case& test_case : cases)
    {
        FrameReader reader(1000);
        reader.append(test_case.bytes.data(), test_case.bytes.size());
        std::string name, payload, problem;
        EXPECT_EQ(reader.next(name, payload, problem), test_case.expected) << testing::PrintToString(test_case.bytes);
        EXPECT_EQ(problem.empty(), test_case.expected == FrameReader::Status::NeedMore);
    }
}

// 255 is the longest name that the header's one-byte length can express.
TEST(FrameTest, TypeNames)
{
    EXPECT_TRUE(isValidTypeName("lamira.proto.Slice"));
    EXPECT_TRUE(isValidTypeName(std::string(255, 'a')));
    EXPECT_FALSE(isValidTypeName(std::string(256, 'a')));
    EXPECT_FALSE(isValidTypeName(""));
    EXPECT_FALSE(isValidTypeName("a/b"));
    EXPECT_FALSE(isValidTypeName("caf\xc3\xa9"));
}

} // namespace Nexil::wire
