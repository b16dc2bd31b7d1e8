// Sections as chanhop hands them to the codecs: header words in host byte order.
#ifndef DVB_TESTS_SECTION_BYTES_H
#define DVB_TESTS_SECTION_BYTES_H

#include <cstdint>
#include <cstring>
#include <vector>

inline void wordToHost(std::vector<uint8_t>& section, size_t at)
{
    uint16_t word = static_cast<uint16_t>(section[at] << 8 | section[at + 1]);
    std::memcpy(&section[at], &word, sizeof word);
}

inline std::vector<uint8_t> hostOrder(std::vector<uint8_t> section, bool withExtension = true)
{
    wordToHost(section, 1);
    if (withExtension)
    {
        wordToHost(section, 3);
    }
    return section;
}

#endif
