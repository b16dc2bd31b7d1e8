// CA PMT object (EN 50221 ca_pmt) formatting.
#include "camrel.h"

#include <algorithm>

namespace
{

class Writer
{
  public:
    Writer(uint8_t* buffer, uint32_t size) : buffer_(buffer), size_(size) {}

    void byte(unsigned value)
    {
        if (length_ < size_)
        {
            buffer_[length_] = static_cast<uint8_t>(value);
        }
        ++length_;
    }
    void word(unsigned value)
    {
        byte(value >> 8);
        byte(value & 0xff);
    }
    void bytes(const std::vector<uint8_t>& values)
    {
        for (uint8_t value : values)
        {
            byte(value);
        }
    }
    bool fits() const { return length_ <= size_; }
    uint32_t length() const { return length_; }

  private:
    uint8_t* buffer_;
    uint32_t size_;
    uint32_t length_ = 0;
};

bool isCaDescriptor(const mpeg_descriptor& descriptor)
{
    return !descriptor.empty() && descriptor[0] == MPEG_CA_DESCRIPTOR_TAG;
}

void appendCaDescriptors(const std::vector<mpeg_descriptor>& from, std::vector<mpeg_descriptor>& to)
{
    for (const mpeg_descriptor& descriptor : from)
    {
        if (isCaDescriptor(descriptor) && std::find(to.begin(), to.end(), descriptor) == to.end())
        {
            to.push_back(descriptor);
        }
    }
}

// Writes an info-length word and, when there are descriptors, the command id and them.
bool writeCaInfo(Writer& out, const std::vector<mpeg_descriptor>& descriptors, int cmdId)
{
    size_t length = 0;
    for (const mpeg_descriptor& descriptor : descriptors)
    {
        length += descriptor.size();
    }
    if (!descriptors.empty())
    {
        ++length;
    }
    if (length > 0x0fff)
    {
        return false;
    }
    out.word(0xf000 | static_cast<unsigned>(length));
    if (!descriptors.empty())
    {
        out.byte(static_cast<unsigned>(cmdId));
        for (const mpeg_descriptor& descriptor : descriptors)
        {
            out.bytes(descriptor);
        }
    }
    return true;
}

} // namespace

int en50221_ca_format_pmt(const mpeg_pmt_section* pmt, uint8_t* buffer, uint32_t size, int move_ca, int list_management,
                          int cmd_id)
{
    if (list_management < 0 || list_management > 0xff || cmd_id < 0 || cmd_id > 0xff)
    {
        return -1;
    }
    std::vector<mpeg_descriptor> programmeCa;
    appendCaDescriptors(pmt->descriptors, programmeCa);
    if (move_ca)
    {
        for (const mpeg_pmt_stream& stream : pmt->streams)
        {
            appendCaDescriptors(stream.descriptors, programmeCa);
        }
    }
    Writer out(buffer, size);
    out.byte(static_cast<unsigned>(list_management));
    out.word(pmt->programme_number);
    out.byte(0xc0 | (pmt->version & 0x1f) << 1 | (pmt->current_next ? 1 : 0));
    if (!writeCaInfo(out, programmeCa, cmd_id))
    {
        return -1;
    }
    for (const mpeg_pmt_stream& stream : pmt->streams)
    {
        std::vector<mpeg_descriptor> streamCa;
        if (!move_ca)
        {
            appendCaDescriptors(stream.descriptors, streamCa);
        }
        out.byte(stream.stream_type);
        out.word(0xe000 | (stream.pid & 0x1fff));
        if (!writeCaInfo(out, streamCa, cmd_id))
        {
            return -1;
        }
    }
    return out.fits() ? static_cast<int>(out.length()) : -1;
}
