// Channels file: one channel per line,
//   name:delivery:frequency:polarization:diseqc:symbol_rate:service_id
// see ../README.md.
#include "quenta.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

std::vector<std::string> splitFields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;)
    {
        size_t colon = line.find(':', start);
        fields.push_back(line.substr(start, colon - start));
        if (colon == std::string::npos)
        {
            return fields;
        }
        start = colon + 1;
    }
}

bool parseNumber(const std::string& text, unsigned long limit, unsigned long& value)
{
    if (text.empty() || text[0] == '-' || text[0] == '+')
    {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    value = std::strtoul(text.c_str(), &end, 0);
    return *end == '\0' && errno == 0 && value <= limit;
}

bool parseDelivery(const std::string& text, int& type)
{
    static const char letters[] = "SCTA"; // in tavfe_type order
    if (text.size() != 1 || std::strchr(letters, text[0]) == nullptr)
    {
        return false;
    }
    type = static_cast<int>(std::strchr(letters, text[0]) - letters);
    return true;
}

bool parsePolarization(const std::string& text, int type, char& polarization)
{
    const char* allowed = type == TAVFE_DVBS ? "HVLR" : "-";
    if (text.size() != 1 || std::strchr(allowed, text[0]) == nullptr)
    {
        return false;
    }
    polarization = text[0];
    return true;
}

bool parseChannel(const std::string& line, quenta_chanhopchannel& channel)
{
    std::vector<std::string> fields = splitFields(line);
    unsigned long frequency, diseqc, symbolRate, serviceId;
    if (fields.size() != 7 || fields[0].empty() || fields[0].size() >= sizeof channel.name ||
        !parseDelivery(fields[1], channel.type) || !parseNumber(fields[2], UINT32_MAX, frequency) ||
        !parsePolarization(fields[3], channel.type, channel.polarization) || !parseNumber(fields[4], 3, diseqc) ||
        !parseNumber(fields[5], UINT32_MAX, symbolRate) || !parseNumber(fields[6], UINT16_MAX, serviceId))
    {
        return false;
    }
    std::memcpy(channel.name, fields[0].c_str(), fields[0].size() + 1);
    channel.service_id = static_cast<uint16_t>(serviceId);
    channel.diseqc = static_cast<int>(diseqc);
    channel.fe_params.type = channel.type;
    channel.fe_params.frequency = static_cast<uint32_t>(frequency);
    channel.fe_params.symbol_rate = static_cast<uint32_t>(symbolRate);
    return true;
}

bool readLine(FILE* file, std::string& line)
{
    line.clear();
    int c;
    while ((c = std::fgetc(file)) != EOF && c != '\n')
    {
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r')
    {
        line.pop_back();
    }
    return c != EOF || !line.empty();
}

} // namespace

int quenta_chanhopchannel_parse(FILE* file, quenta_chanhopchannel_callback callback, void* priv)
{
    std::string line;
    for (unsigned long lineNumber = 1; readLine(file, line); ++lineNumber)
    {
        if (line.empty() || line[0] == '#')
        {
            continue;
        }
        quenta_chanhopchannel channel{};
        if (!parseChannel(line, channel))
        {
            std::fprintf(stderr, "channels file line %lu: malformed channel, skipped\n", lineNumber);
            continue;
        }
        int result = callback(&channel, priv);
        if (result != 0)
        {
            return result;
        }
    }
    return 0;
}
