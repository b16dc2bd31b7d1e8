#ifndef INFILL_SIERPINSKIFILL_H
#define INFILL_SIERPINSKIFILL_H

namespace lamira
{

/// The density-driven cross fractal of cross infill; it owns its triangle tree and node sequence.
class SierpinskiFill
{
  public:
    SierpinskiFill() = default;

    /// Frees everything the fill owns; cannot fail.
    virtual ~SierpinskiFill() = default;
};

} // namespace lamira

#endif // INFILL_SIERPINSKIFILL_H
