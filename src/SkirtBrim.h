#ifndef SKIRTBRIM_H
#define SKIRTBRIM_H

namespace lamira
{

class SliceDataStorage;

/// The skirt or brim lines around the first layer, stored per extruder in storage.skirt_brim.
class SkirtBrim
{
  public:
    /// A start distance above 0 makes a skirt that far from the model; 0 or less a brim.
    static void generate(SliceDataStorage& storage, int start_distance, unsigned int primary_line_count);
};

} // namespace lamira

#endif // SKIRTBRIM_H
