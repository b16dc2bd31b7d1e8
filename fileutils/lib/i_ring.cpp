/*
 * Keeps the newest four integers in a circular array: a push moves the front forward and, once
 * full, overwrites the oldest, while a pop moves it back.
 */
#include "i_ring.h"

#include "assure.h"

void i_ring_init(I_ring* ir, int default_val)
{
    ir->ir_empty = true;
    ir->ir_front = 0;
    ir->ir_back = 0;
    for (int& slot : ir->ir_data)
        slot = default_val;
    ir->ir_default_val = default_val;
}

bool i_ring_empty(const I_ring* ir)
{
    return ir->ir_empty;
}

int i_ring_push(I_ring* ir, int val)
{
    unsigned step = ir->ir_empty ? 0 : 1;
    unsigned dest = (ir->ir_front + step) % kRingSlots;
    int old_value = ir->ir_data[dest];
    ir->ir_data[dest] = val;
    ir->ir_front = dest;
    // With all four slots filled and the back at 0, a fifth push lands on slot 0 and moves the
    // back to 1.
    if (dest == ir->ir_back)
        ir->ir_back = (ir->ir_back + step) % kRingSlots;
    ir->ir_empty = false;
    return old_value;
}

int i_ring_pop(I_ring* ir)
{
    assure(!i_ring_empty(ir));
    int top_val = ir->ir_data[ir->ir_front];
    ir->ir_data[ir->ir_front] = ir->ir_default_val;
    if (ir->ir_front == ir->ir_back)
        ir->ir_empty = true;
    else
        ir->ir_front = (ir->ir_front + kRingSlots - 1) % kRingSlots;
    return top_val;
}
