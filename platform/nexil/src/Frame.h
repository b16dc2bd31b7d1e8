#ifndef NEXIL_FRAME_H
#define NEXIL_FRAME_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace Nexil::wire
{

/*
 * The frame of one message (README.md): a 10-byte header (the bytes 'N' 'X' 'I' 'L', the version
 * 1, the length of the type name, the payload length as an unsigned 32-bit big-endian number),
 * the full type name, then the serialised message.
 */
constexpr unsigned char magic[4] = {'N', 'X', 'I', 'L'};
constexpr unsigned char version = 1;
constexpr size_t header_size = 10;
constexpr size_t max_type_name_size = 255;

/// Whether name can be a type name on the wire: 1 to 255 bytes of letters, digits, '_' and '.'.
bool isValidTypeName(const std::string& name);

/// The frame of a message; type_name must be valid and the payload below 2^32 bytes.
std::string encodeFrame(const std::string& type_name, const std::string& payload);

/*
 * Cuts a received byte stream into frames. Bytes are appended as they arrive and never stored
 * beyond the frame being read, so a peer cannot make the reader hold more than one frame of at
 * most max_payload_size payload bytes.
 */
class FrameReader
{
  public:
    enum class Status
    {
        NeedMore, //!< no complete frame yet
        Frame,    //!< type_name and payload hold the next frame
        Bad,      //!< the stream holds no valid frame here; problem says why; it cannot go on
        TooBig,   //!< the frame's payload is longer than the limit; it cannot go on
    };

    explicit FrameReader(uint32_t max_payload_size);

    /// Appends received bytes.
    void append(const char* data, size_t size);

    /// Takes the next complete frame out of the received bytes, if there is one.
    Status next(std::string& type_name, std::string& payload, std::string& problem);

    /// Whether part of a frame has been received (the stream must not end here).
    bool insideFrame() const;

  private:
    uint32_t max_payload_size;
    std::string buffer; //!< received bytes not yet taken as frames
};

} // namespace Nexil::wire

#endif // NEXIL_FRAME_H
