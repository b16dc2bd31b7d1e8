// SEC configurations: the built-in list and files of lines
//   id lof_low_khz lof_high_khz switch_khz
// see ../README.md.
#include "polvane.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

const polvane_sec builtInConfigurations[] = {
    {"UNIVERSAL", 9750000, 10600000, 11700000},
    {"DBS", 11250000, 0, 0},
    {"STANDARD", 10000000, 0, 0},
    {"ENHANCED", 9750000, 0, 0},
    {"C-BAND", 5150000, 0, 0},
};

bool parseConfiguration(const std::string& line, polvane_sec& sec)
{
    std::istringstream words(line);
    std::string id, rest;
    unsigned long lofLow, lofHigh, switchFreq;
    if (!(words >> id >> lofLow >> lofHigh >> switchFreq) || (words >> rest) || id.size() >= sizeof sec.id ||
        lofLow > UINT32_MAX || lofHigh > UINT32_MAX || switchFreq > UINT32_MAX)
    {
        return false;
    }
    std::memcpy(sec.id, id.c_str(), id.size() + 1);
    sec.lof_low = static_cast<uint32_t>(lofLow);
    sec.lof_high = static_cast<uint32_t>(lofHigh);
    sec.switch_freq = static_cast<uint32_t>(switchFreq);
    return true;
}

bool findInFile(const char* secfile, const char* secid, polvane_sec& sec)
{
    std::ifstream file(secfile);
    std::string line;
    for (unsigned long lineNumber = 1; std::getline(file, line); ++lineNumber)
    {
        if (line.empty() || line[0] == '#')
        {
            continue;
        }
        polvane_sec parsed{};
        if (!parseConfiguration(line, parsed))
        {
            std::fprintf(stderr, "%s line %lu: malformed SEC configuration, skipped\n", secfile, lineNumber);
            continue;
        }
        if (std::strcmp(parsed.id, secid) == 0)
        {
            sec = parsed;
            return true;
        }
    }
    return false;
}

// Intermediate frequency in kHz of a downlink frequency through the LNB.
uint32_t intermediateFrequency(const polvane_sec& sec, uint32_t frequency, bool highBand)
{
    uint32_t lof = highBand ? sec.lof_high : sec.lof_low;
    return frequency > lof ? frequency - lof : lof - frequency;
}

int supplyVoltage(char polarization)
{
    switch (polarization)
    {
    case 'V':
    case 'R':
        return 13;
    case 'H':
    case 'L':
        return 18;
    default:
        return -1;
    }
}

} // namespace

int polvane_cfg_find(const char* secfile, const char* secid, polvane_sec* sec)
{
    if (secfile != nullptr && findInFile(secfile, secid, *sec))
    {
        return 0;
    }
    for (const polvane_sec& builtIn : builtInConfigurations)
    {
        if (std::strcmp(builtIn.id, secid) == 0)
        {
            *sec = builtIn;
            return 0;
        }
    }
    return -1;
}

int polvane_set(tavfe_handle* fe, const polvane_sec* sec, char polarization, int sat_pos, int switch_option,
                const tavfe_params* params, int /*timeout_ms*/)
{
    tavfe_tuning tuning{};
    tuning.params = *params;
    if (sec != nullptr && params->type == TAVFE_DVBS)
    {
        bool highBand = sec->switch_freq != 0 && sec->lof_high != 0 && params->frequency >= sec->switch_freq;
        tuning.params.frequency = intermediateFrequency(*sec, params->frequency, highBand);
        tuning.voltage = supplyVoltage(polarization);
        tuning.tone = highBand ? 1 : 0;
        tuning.diseqc_position = sat_pos;
        tuning.diseqc_option = switch_option;
        if (tuning.voltage < 0 || sat_pos < 1 || sat_pos > 2 || switch_option < 1 || switch_option > 2)
        {
            errno = EINVAL;
            return -1;
        }
    }
    return tavfe_tune(fe, &tuning);
}
