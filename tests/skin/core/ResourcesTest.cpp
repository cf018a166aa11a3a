// The skin engine's built-in shadow templates, as the program finds them among its resources.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/rtl/Resources.h"
#include "platform/testing/Screen.h"

namespace {

using platform::testing::Image;

// Looks up two shadow images among the program's RCDATA resources, decodes them and checks their
// pixels. The bytes of a resource pass through a temporary PNG file into an Image, which the test
// then probes by alpha value. A missing resource or a failed decode is a non-fatal failure and
// still yields an image, so the test asserts the size of 40 by 40 before it indexes pixels.
Image ShadowTemplate(const char* name) {
    const platform::res::Resource* r = platform::res::Find("RCDATA", name);
    EXPECT_NE(r, nullptr) << name;
    Image image;
    if (!r)
        return image;
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        (std::string("skin_") + name + "_" + std::to_string(reinterpret_cast<uintptr_t>(r)) + ".png");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // ReadPng opens the file.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(r->data), std::streamsize(r->size));
    EXPECT_TRUE(Image::ReadPng(file.string(), image)) << name;
    std::filesystem::remove(file);
    return image;
}

// Alpha is the top byte, so 0x80000000 gives 0x80. Nothing checks x and y against the image.
uint8_t AlphaAt(const Image& image, int x, int y) {
    return uint8_t(image.pixels[size_t(y) * size_t(image.width) + size_t(x)] >> 24);
}

TEST(ShadowTemplates, NinePartBlackShadowsAroundATransparentCentre) {
    const Image active = ShadowTemplate("acSHDA");
    const Image inactive = ShadowTemplate("acSHDI");
    for (const Image* image : {&active, &inactive}) {
        ASSERT_EQ(image->width, 40);
        ASSERT_EQ(image->height, 40);
        for (uint32_t p : image->pixels)
            ASSERT_EQ(p & 0xFFFFFF, 0u) << "black only";
        // The centre between the margins 11, 10, 11, 12 is transparent, and so are the outer corners.
        for (int y = 10; y < 28; ++y)
            for (int x = 11; x < 29; ++x)
                ASSERT_EQ(AlphaAt(*image, x, y), 0) << x << "," << y;
        EXPECT_EQ(AlphaAt(*image, 0, 0), 0);
        EXPECT_EQ(AlphaAt(*image, 39, 39), 0);
    }
    // Next to the centre on every side the shadow shows, fading outward, lighter when inactive.
    struct Probe {
        int nearX, nearY, farX, farY;
    };
    // The near points lie just outside the transparent centre: its columns run from 11 to 28, so
    // 10 and 29 are the neighbours.
    for (const Probe& p :
         {Probe{10, 20, 3, 20}, Probe{29, 20, 36, 20}, Probe{20, 9, 20, 3}, Probe{20, 28, 20, 36}}) {
        EXPECT_GT(AlphaAt(active, p.nearX, p.nearY), AlphaAt(active, p.farX, p.farY))
            << p.nearX << "," << p.nearY;
        EXPECT_GT(AlphaAt(inactive, p.nearX, p.nearY), 0) << p.nearX << "," << p.nearY;
        EXPECT_GT(AlphaAt(active, p.nearX, p.nearY), AlphaAt(inactive, p.nearX, p.nearY));
    }
}

} // namespace
