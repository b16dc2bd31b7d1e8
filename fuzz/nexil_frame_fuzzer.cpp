// The front end's frames as the engine's socket receives them: any bytes, arriving in pieces of any
// size. Every frame read must be one that the sender's encoding gives back byte for byte, and the
// reader must stop at the first bad or too big frame.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
    {
        return 0;
    }
    // The first byte chooses the size of the pieces the stream arrives in, the second the limit.
    const size_t piece = static_cast<size_t>(data[0]) + 1;
    const uint32_t limit = data[1] < 128 ? 64u : 1u << 20;
    const std::string stream(reinterpret_cast<const char*>(data) + 2, size - 2);
    Nexil::wire::FrameReader reader(limit);
    std::string type_name, payload, problem;
    size_t taken = 0;
    for (size_t at = 0; at < stream.size(); at += piece)
    {
        reader.append(stream.data() + at, std::min(piece, stream.size() - at));
        while (true)
        {
            const Nexil::wire::FrameReader::Status status = reader.next(type_name, payload, problem);
            if (status == Nexil::wire::FrameReader::Status::NeedMore)
            {
                break;
            }
            if (status != Nexil::wire::FrameReader::Status::Frame)
            {
                if (problem.empty())
                {
                    std::abort(); // a refused frame is always explained
                }
                return 0;
            }
            if (payload.size() > limit || !Nexil::wire::isValidTypeName(type_name))
            {
                std::abort();
            }
            const std::string frame = Nexil::wire::encodeFrame(type_name, payload);
            if (stream.compare(taken, frame.size(), frame) != 0)
            {
                std::abort();
            }
            taken += frame.size();
        }
    }
    // Whatever is left is the start of a frame.
    if (reader.insideFrame() != (taken < stream.size()))
    {
        std::abort();
    }
    return 0;
}
