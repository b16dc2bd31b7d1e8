// Density from a uniform value or from an image laid over the model's footprint.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "infill/ImageBasedDensityProvider.h"
#include "infill/UniformDensityProvider.h"
#include "tests/DensityImages.h"

namespace lamira
{

namespace
{

/// A box of the build plate in mm (z from 0 to 1 mm).
AABB3D plateBox(double x0, double y0, double x1, double y1)
{
    const auto um = [](double mm) { return static_cast<coord_t>(mm * 1000); };
    return AABB3D(Point3(um(x0), um(y0), 0), Point3(um(x1), um(y1), 1000));
}

AABB footprint(double x0, double y0, double x1, double y1)
{
    return plateBox(x0, y0, x1, y1).flatten();
}

} // namespace

class DensityProviderTest : public testing::Test
{
  protected:
    test::TemporaryDirectory directory;

    /// A one-pixel image of the given channel values.
    std::string onePixel(const std::vector<uint8_t>& channels)
    {
        return test::writePng(directory, "pixel.png", 1, 1, static_cast<int>(channels.size()), channels);
    }
};

TEST_F(DensityProviderTest, UniformDensityIsTheSameEverywhere)
{
    const UniformDensityProvider density(0.25f);
    EXPECT_EQ(density(plateBox(0, 0, 1, 1)), 0.25f);
    EXPECT_EQ(density(plateBox(-500, 30, 700, 31)), 0.25f);
}

// The image keeps its aspect ratio, is centred on the footprint and covers it.
TEST_F(DensityProviderTest, ImageCoversTheFootprintCentred)
{
    struct Case
    {
        int width, height; // pixels
        AABB model;
        AABB expected;
    };
    const Case cases[] = {
        {200, 100, footprint(0, 0, 100, 100), footprint(-50, 0, 150, 100)},
        {10, 10, footprint(0, 0, 100, 50), footprint(0, -25, 100, 75)},
        {10, 10, footprint(20, 10, 30, 60), footprint(0, 10, 50, 60)},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> grey(static_cast<size_t>(c.width * c.height), 128);
        const ImageBasedDensityProvider density(test::writePng(directory, "grey.png", c.width, c.height, 1, grey),
                                                c.model);
        EXPECT_EQ(density.imageBox().min, c.expected.min) << c.width << "x" << c.height;
        EXPECT_EQ(density.imageBox().max, c.expected.max) << c.width << "x" << c.height;
    }
}

// Black asks for solid infill, white for none; every channel counts, alpha too.
TEST_F(DensityProviderTest, PixelValuesGiveTheDensity)
{
    struct Case
    {
        std::vector<uint8_t> channels;
        float expected;
    };
    const Case cases[] = {
        {{255}, 0.0f},
        {{0}, 1.0f},
        {{128}, 1.0f - 128.0f / 255.0f},
        {{0, 0, 0, 0}, 1.0f},
        {{0, 0, 0, 255}, 0.75f},
        {{255, 255, 255}, 0.0f},
    };
    for (const Case& c : cases)
    {
        const ImageBasedDensityProvider density(onePixel(c.channels), footprint(0, 0, 10, 10));
        EXPECT_FLOAT_EQ(density(plateBox(2, 2, 8, 8)), c.expected) << c.channels.size() << " channels";
    }
}

// A picture black at its top-left quarter: the top row lies at the back (largest Y) of the plate, and
// boxes off the image take the nearest edge pixel.
TEST_F(DensityProviderTest, PictureRowsRunFromTheBackToTheFront)
{
    constexpr int side = 4;
    std::vector<uint8_t> pixels(side * side, 255);
    for (int row = 0; row < side / 2; ++row)
    {
        for (int column = 0; column < side / 2; ++column)
        {
            pixels[row * side + column] = 0;
        }
    }
    const ImageBasedDensityProvider density(test::writePng(directory, "corner.png", side, side, 1, pixels),
                                            footprint(0, 0, 40, 40));
    EXPECT_FLOAT_EQ(density(plateBox(2, 32, 8, 38)), 1.0f) << "back left";
    EXPECT_FLOAT_EQ(density(plateBox(2, 2, 8, 8)), 0.0f) << "front left";
    EXPECT_FLOAT_EQ(density(plateBox(32, 32, 38, 38)), 0.0f) << "back right";
    EXPECT_FLOAT_EQ(density(plateBox(0, 21, 40, 39)), 0.5f) << "the back half";
    EXPECT_FLOAT_EQ(density(plateBox(0, 20, 40, 40)), 1.0f / 3.0f) << "and the row of pixel centres on its edge";
    EXPECT_FLOAT_EQ(density(plateBox(-300, 200, -290, 210)), 1.0f) << "far off the back left corner";
    EXPECT_FLOAT_EQ(density(plateBox(300, -200, 310, -190)), 0.0f) << "far off the front right corner";
    EXPECT_FLOAT_EQ(density(plateBox(4.99, 35, 5.01, 35.01)), 1.0f) << "a box between pixel centres";
}

TEST_F(DensityProviderTest, UnreadableImageEndsTheProcessNamingTheFile)
{
    const std::string missing = directory.path("missing.png");
    EXPECT_EXIT(ImageBasedDensityProvider(missing, footprint(0, 0, 10, 10)), testing::ExitedWithCode(255),
                "Cannot load image .*missing\\.png: '.+'\\.");
    const std::string garbage = directory.write("garbage.png", "this is no picture");
    EXPECT_EXIT(ImageBasedDensityProvider(garbage, footprint(0, 0, 10, 10)), testing::ExitedWithCode(255),
                "Cannot load image .*garbage\\.png: '.+'\\.");
}

} // namespace lamira
