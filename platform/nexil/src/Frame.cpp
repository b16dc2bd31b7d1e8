/*
 * Turns a type name and a serialised message into one frame, and cuts a received byte stream back
 * into such frames. Encoding is one call without state, while decoding keeps the bytes that have
 * arrived in the reader's buffer. The caller appends what it received and then calls next until
 * the result is no longer Frame, since one append can complete several frames. After Bad or TooBig
 * the buffer stays as it was, so the stream cannot be resumed.
 */
#include "Frame.h"

#include <algorithm>
#include <cstring>

namespace Nexil::wire
{

bool isValidTypeName(const std::string& name)
{
    if (name.empty() || name.size() > max_type_name_size)
    {
        return false;
    }
    for (const char c : name)
    {
        // Explicit ASCII ranges keep the result independent of the process locale.
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '_' && c != '.')
        {
            return false;
        }
    }
    return true;
}

std::string encodeFrame(const std::string& type_name, const std::string& payload)
{
    const uint32_t payload_size = static_cast<uint32_t>(payload.size());
    std::string frame;
    frame.reserve(header_size + type_name.size() + payload.size());
    frame.append(reinterpret_cast<const char*>(magic), sizeof(magic));
    frame.push_back(static_cast<char>(version));
    // One byte is enough for the length because a valid name has at most 255 bytes.
    frame.push_back(static_cast<char>(type_name.size()));
    // Most significant byte first: a payload of 300 bytes (0x12C) is announced as 00 00 01 2C.
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        frame.push_back(static_cast<char>((payload_size >> shift) & 0xFF));
    }
    frame += type_name;
    frame += payload;
    return frame;
}

FrameReader::FrameReader(uint32_t max_payload_size) : max_payload_size(max_payload_size) {}

void FrameReader::append(const char* data, size_t size)
{
    buffer.append(data, size);
}

bool FrameReader::insideFrame() const
{
    return !buffer.empty();
}

/// The unsigned 32-bit big-endian number at bytes.
static uint32_t readBigEndian32(const char* bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; i++)
    {
        // Without the unsigned cast, a byte such as 0x80 could be sign-extended and spoil the
        // higher bits.
        value = value << 8 | static_cast<unsigned char>(bytes[i]);
    }
    return value;
}

FrameReader::Status FrameReader::next(std::string& type_name, std::string& payload, std::string& problem)
{
    // The header is checked as soon as its bytes are there, before the rest of the frame arrives.
    const size_t magic_bytes = std::min(buffer.size(), sizeof(magic));
    // With fewer than four bytes only those present are compared, so a wrong first byte is refused
    // at once and an empty buffer passes.
    if (std::memcmp(buffer.data(), magic, magic_bytes) != 0)
    {
        problem = "the stream does not start a frame with the bytes NXIL";
        return Status::Bad;
    }
    if (buffer.size() < header_size)
    {
        return Status::NeedMore;
    }
    if (static_cast<unsigned char>(buffer[4]) != version)
    {
        problem = "frame version " + std::to_string(static_cast<unsigned char>(buffer[4])) + " is not 1";
        return Status::Bad;
    }
    const size_t name_size = static_cast<unsigned char>(buffer[5]);
    const uint32_t payload_size = readBigEndian32(buffer.data() + 6);
    if (name_size == 0)
    {
        problem = "a frame has an empty type name";
        return Status::Bad;
    }
    // Refusing on the announced size means the payload is never collected first.
    if (payload_size > max_payload_size)
    {
        problem = "a frame announces " + std::to_string(payload_size) + " payload bytes, more than the limit of " +
                  std::to_string(max_payload_size);
        return Status::TooBig;
    }
    if (buffer.size() >= header_size + name_size)
    {
        const std::string name = buffer.substr(header_size, name_size);
        if (!isValidTypeName(name))
        {
            problem = "a frame's type name holds characters other than letters, digits, '_' and '.'";
            return Status::Bad;
        }
    }
    // With a 3-byte name and a 300-byte payload the frame ends after 10 + 3 + 300 = 313 bytes.
    const size_t frame_size = header_size + name_size + payload_size;
    if (buffer.size() < frame_size)
    {
        return Status::NeedMore;
    }
    type_name = buffer.substr(header_size, name_size);
    payload = buffer.substr(header_size + name_size, payload_size);
    // Bytes of the following frame move to the front, where the next call expects a header.
    buffer.erase(0, frame_size);
    return Status::Frame;
}

} // namespace Nexil::wire
