/*
 * Wraps a signed 32-bit layer number that converts implicitly from and to int32_t, so comparisons
 * and arithmetic fall back on the built-in operators. The operators defined here change the number
 * in place; an expression such as layer_nr + 1 is a plain int. Nothing checks the range.
 */
#ifndef SETTINGS_TYPES_LAYERINDEX_H
#define SETTINGS_TYPES_LAYERINDEX_H

#include <cstdint>

namespace lamira
{

/// A layer number counted from 0 (settings count from 1); negative for raft and filler layers.
struct LayerIndex
{
    int32_t value = 0;

    constexpr LayerIndex() = default;
    constexpr LayerIndex(int32_t value) : value(value) {}

    constexpr operator int32_t() const { return value; }

    LayerIndex& operator++()
    {
        value++;
        return *this;
    }
    LayerIndex operator++(int)
    {
        LayerIndex before = *this;
        value++;
        return before;
    }
    LayerIndex& operator--()
    {
        value--;
        return *this;
    }
    LayerIndex operator--(int)
    {
        LayerIndex before = *this;
        value--;
        return before;
    }
    LayerIndex& operator+=(int32_t other)
    {
        value += other;
        return *this;
    }
    LayerIndex& operator-=(int32_t other)
    {
        value -= other;
        return *this;
    }
};

} // namespace lamira

#endif // SETTINGS_TYPES_LAYERINDEX_H
