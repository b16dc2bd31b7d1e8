// Simulated frontend: "adapter<A>/frontend<F>" holds its name, type and lock behaviour.
#include "tavrix.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "../sim/adapter.h"

struct tavfe_handle
{
    std::string name;
    int type;
    long lockAfter;    // status reads after tuning until lock; negative: never
    unsigned fillMask; // fields a status read can fill
    bool tuneFails;
    bool tuned = false;
    long statusReads = 0; // since tuning
};

namespace
{

constexpr unsigned ALL_FIELDS =
    TAVFE_INFO_STATUS | TAVFE_INFO_BER | TAVFE_INFO_SIGNAL_STRENGTH | TAVFE_INFO_SNR | TAVFE_INFO_UNCORRECTED_BLOCKS;

long parseLockAfter(const dvbsim::Config& config)
{
    if (dvbsim::configText(config, "lock_after", "") == "never")
    {
        return -1;
    }
    return dvbsim::configNumber(config, "lock_after", 1);
}

bool isLocked(const tavfe_handle& fe)
{
    return fe.tuned && fe.lockAfter >= 0 && fe.statusReads >= fe.lockAfter;
}

// Fills the status fields from one simulated measurement.
void measure(tavfe_handle& fe, tavfe_info& info, unsigned fields)
{
    ++fe.statusReads;
    bool locked = isLocked(fe);
    if (fields & TAVFE_INFO_STATUS)
    {
        info.status = fe.tuned ? TAVFE_HAS_SIGNAL | TAVFE_HAS_CARRIER : 0;
        if (locked)
        {
            info.status |= TAVFE_HAS_VITERBI | TAVFE_HAS_SYNC | TAVFE_HAS_LOCK;
        }
    }
    if (fields & TAVFE_INFO_BER)
    {
        info.ber = locked ? 0 : 0x100;
    }
    if (fields & TAVFE_INFO_SIGNAL_STRENGTH)
    {
        info.signal_strength = fe.tuned ? (locked ? 0xc000 : 0x8000) : 0;
    }
    if (fields & TAVFE_INFO_SNR)
    {
        info.snr = locked ? 0x9000 : 0x2000;
    }
    if (fields & TAVFE_INFO_UNCORRECTED_BLOCKS)
    {
        info.ucblocks = locked ? 0 : 3;
    }
    if (locked)
    {
        dvbsim::setEvent("lock");
    }
}

} // namespace

tavfe_handle* tavfe_open(int adapter, int frontend, int /*readonly*/)
{
    dvbsim::Config config;
    if (!dvbsim::readConfig(dvbsim::adapterPath(adapter, "frontend", frontend), config))
    {
        errno = ENODEV;
        return nullptr;
    }
    auto* fe = new tavfe_handle;
    fe->name = dvbsim::configText(config, "name", "Simulated frontend");
    fe->type = static_cast<int>(dvbsim::configNumber(config, "type", TAVFE_DVBS));
    fe->lockAfter = parseLockAfter(config);
    fe->fillMask = static_cast<unsigned>(dvbsim::configNumber(config, "info_mask", ALL_FIELDS));
    fe->tuneFails = dvbsim::configNumber(config, "tune_fails", 0) != 0;
    return fe;
}

void tavfe_close(tavfe_handle* fe)
{
    delete fe;
}

unsigned tavfe_get_info(tavfe_handle* fe, unsigned mask, tavfe_info* info, int /*querytype*/, int /*timeout_ms*/)
{
    std::snprintf(info->name, sizeof info->name, "%s", fe->name.c_str());
    info->type = fe->type;
    unsigned fields = mask & ALL_FIELDS & fe->fillMask;
    if (fields != 0)
    {
        measure(*fe, *info, fields);
    }
    if (fields != (mask & ALL_FIELDS))
    {
        errno = EIO;
    }
    return fields;
}

int tavfe_tune(tavfe_handle* fe, const tavfe_tuning* tuning)
{
    char line[200];
    std::snprintf(line, sizeof line, "tune type=%d frequency=%u symbol_rate=%u voltage=%d tone=%s diseqc=%d/%d",
                  tuning->params.type, tuning->params.frequency, tuning->params.symbol_rate, tuning->voltage,
                  tuning->tone ? "on" : "off", tuning->diseqc_position, tuning->diseqc_option);
    dvbsim::log(line);
    if (fe->tuneFails)
    {
        errno = EIO;
        return -1;
    }
    fe->tuned = true;
    fe->statusReads = 0;
    return 0;
}
