#ifndef FACE_SEGMENT_MAP_H
#define FACE_SEGMENT_MAP_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace lamira
{

/*
 * Which segment of a slicer layer each triangle produced: a map from face index to segment index,
 * kept as entries sorted by face. The triangle cutting visits the faces in increasing order, so an
 * entry is appended; a lookup is a binary search. Unlike a hash map it allocates no memory per entry:
 * a large mesh gives hundreds of thousands of entries, made, searched and freed per layer.
 */
class FaceSegmentMap
{
  public:
    using value_type = std::pair<int32_t, int32_t>; //!< face index, segment index
    using const_iterator = std::vector<value_type>::const_iterator;

    /// Adds the entry face -> segment unless face has one; true when it was added.
    bool emplace(int32_t face, int32_t segment)
    {
        if (entries.empty() || entries.back().first < face)
        {
            entries.emplace_back(face, segment);
            return true;
        }
        const auto at = lowerBound(face);
        if (at != entries.end() && at->first == face)
        {
            return false;
        }
        entries.emplace(at, face, segment);
        return true;
    }

    /// The segment of face, added as 0 when face has none.
    int32_t& operator[](int32_t face)
    {
        const auto at = lowerBound(face);
        return at != entries.end() && at->first == face ? at->second : entries.emplace(at, face, 0)->second;
    }

    /// The entry of face, or end().
    const_iterator find(int32_t face) const
    {
        const auto at = std::lower_bound(entries.begin(), entries.end(), face, beforeFace);
        return at != entries.end() && at->first == face ? at : entries.end();
    }

    const_iterator begin() const { return entries.begin(); }
    const_iterator end() const { return entries.end(); }
    size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    void clear() { entries.clear(); }
    /// Empties the map and gives its memory back.
    void release() { std::vector<value_type>().swap(entries); }

  private:
    std::vector<value_type> entries; //!< sorted by face, one per face

    static bool beforeFace(const value_type& entry, int32_t face) { return entry.first < face; }

    std::vector<value_type>::iterator lowerBound(int32_t face)
    {
        return std::lower_bound(entries.begin(), entries.end(), face, beforeFace);
    }
};

} // namespace lamira

#endif // FACE_SEGMENT_MAP_H
