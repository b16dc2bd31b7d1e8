// Satellite equipment control (LNB and DiSEqC) and tuning through it.
#ifndef POLVANE_H
#define POLVANE_H

#include <cstdint>

#include "tavrix.h"

struct polvane_sec
{
    char id[32];
    uint32_t lof_low;     // local oscillator of the low band, kHz
    uint32_t lof_high;    // local oscillator of the high band, kHz; 0 for a single-band LNB
    uint32_t switch_freq; // downlink frequency from which the high band is used, kHz; 0 for none
};

// Finds the configuration `secid`, first in `secfile` (may be null), then among the built-in
// ones. 0 and `sec` filled when found; -1 otherwise.
int polvane_cfg_find(const char* secfile, const char* secid, polvane_sec* sec);

// Tunes `fe` to `params`. With `sec`, a satellite channel gets the LNB's intermediate
// frequency, supply voltage by `polarization` ('V'/'R' 13 V, 'H'/'L' 18 V), the band tone and a
// committed DiSEqC switch command for `sat_pos` and `switch_option` (1 or 2 each). Returns 0 when
// the frontend has been set.
int polvane_set(tavfe_handle* fe, const polvane_sec* sec, char polarization, int sat_pos, int switch_option,
                const tavfe_params* params, int timeout_ms);

#endif
