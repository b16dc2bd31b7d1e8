// A ring of up to four integers (descriptors of recently left directories).
#ifndef FILEUTILS_I_RING_H
#define FILEUTILS_I_RING_H

constexpr int kRingSlots = 4;

struct I_ring
{
    int ir_data[kRingSlots];
    int ir_default_val; // what an empty slot holds
    unsigned ir_front;
    unsigned ir_back;
    bool ir_empty;
};

void i_ring_init(I_ring* ir, int default_val);
bool i_ring_empty(const I_ring* ir);
// Stores val as the newest; the displaced oldest value when the ring was
// full, else the default value.
int i_ring_push(I_ring* ir, int val);
// Removes and returns the newest value; the ring must not be empty.
int i_ring_pop(I_ring* ir);

#endif
