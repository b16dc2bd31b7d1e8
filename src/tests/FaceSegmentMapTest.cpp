#include "FaceSegmentMap.h"

#include <gtest/gtest.h>
#include <map>
#include <random>

namespace lamira
{

// Against a plain ordered map as the reference: faces added in increasing order (as the triangle
// cutting does), out of order and twice, looked up present and missing.
TEST(FaceSegmentMapTest, BehavesAsAMapFromFaceToSegment)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> face_of(0, 400);
    FaceSegmentMap map;
    std::map<int32_t, int32_t> reference;
    int32_t next_face = 0;
    for (int32_t step = 0; step < 3000; step++)
    {
        const int32_t face = step < 1000 ? next_face += 1 + step % 3 : face_of(random);
        const bool added = map.emplace(face, step);
        EXPECT_EQ(added, reference.emplace(face, step).second) << face;
        if (step % 7 == 0)
        {
            const int32_t other = face_of(random);
            map[other] += 1;
            reference[other] += 1;
        }
        const int32_t probe = face_of(random) + 1000 * (step % 2);
        const auto found = map.find(probe);
        const auto expected = reference.find(probe);
        ASSERT_EQ(found == map.end(), expected == reference.end()) << probe;
        if (expected != reference.end())
        {
            EXPECT_EQ(found->second, expected->second) << probe;
        }
    }
    ASSERT_EQ(map.size(), reference.size());
    auto entry = map.begin();
    for (const auto& [face, segment] : reference)
    {
        EXPECT_EQ(entry->first, face);
        EXPECT_EQ(entry->second, segment);
        ++entry;
    }
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.find(3), map.end());
}

} // namespace lamira
