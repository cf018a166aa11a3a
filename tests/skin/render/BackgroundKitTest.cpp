// The paint skin loads as its tests expect it: every section, its masks and their layouts.
#include <gtest/gtest.h>

#include "skin/core/sMaskData.h"
#include "tests/skin/kit/PaintKit.h"

namespace {

TEST(BackgroundKit, SectionsAndMasksLoadAsDescribed) {
    const painttest::PaintSkin skin = painttest::MakePaintSkin();
    // The expectation is non-fatal and streams the name, so one run lists each section that did
    // not load.
    for (const char* name : {"PLAIN", "ONESTATE", "NOSTATES", "TRANS50", "TRANS100", "TEXTURE", "TEXTURE30",
                             "GRADIENT", "TEXGRAD", "BORDERED", "GROUPBOX"})
        EXPECT_GE(skin.Section(name), 0) << name;
    EXPECT_EQ(skin.Data("NOSTATES").States, 0);
    // Props[0] describes the normal state, the one a section is painted with in state 0.
    EXPECT_EQ(skin.Data("TRANS50").Props[0].Transparency, 50);
    EXPECT_EQ(skin.Data("TEXGRAD").Props[0].GradientArray.size(), 1u);

    const skin::TsGeneralData& bordered = skin.Data("BORDERED");
    // BorderIndex is used as a mask index right below, so a negative value has to stop the test
    // here.
    ASSERT_GE(bordered.BorderIndex, 0);
    EXPECT_EQ(skin.Mask(bordered.BorderIndex).ImageCount, 2);
    EXPECT_EQ(skin::MaskBorderLeft(skin.Mask(bordered.BorderIndex)), painttest::BorderWidth);
    // The corners are masks of their own, each found through its own index in the section data,
    // and all four must share one frame width.
    for (int corner : {bordered.ImgTL, bordered.ImgTR, bordered.ImgBL, bordered.ImgBR}) {
        ASSERT_GE(corner, 0);
        EXPECT_EQ(skin::MaskFrameWidth(skin.Mask(corner)), painttest::CornerSize);
    }
    // GLOW0 is no field of the section data here, so it is found by section and mask name.
    const int glow = skin.Manager->FindOwnMaskIndex("BORDERED", "GLOW0");
    ASSERT_GE(glow, 0);
    EXPECT_EQ(skin.Mask(glow).MaskType, 1);
    EXPECT_EQ(skin::MaskFrameHeight(skin.Mask(glow)), painttest::GlowSize);
    EXPECT_GE(skin.Manager->FindMaskIndex(skin.Section("TEXTURE"), "TEXTURE", "PATTERN"), 0);

    // Four separate constants are compared, so a border read from the wrong side shows up if their
    // values differ.
    const skin::TsMaskData& group = skin.Mask(skin.Data("GROUPBOX").BorderIndex);
    EXPECT_EQ(skin::MaskBorderLeft(group), painttest::GroupLeft);
    EXPECT_EQ(skin::MaskBorderTop(group), painttest::GroupTop);
    EXPECT_EQ(skin::MaskBorderRight(group), painttest::GroupRight);
    EXPECT_EQ(skin::MaskBorderBottom(group), painttest::GroupBottom);
    // The master bitmap is dereferenced on the next line, so a null pointer must end the test
    // first.
    ASSERT_NE(skin.Manager->Tables().MasterBitmap, nullptr);
    EXPECT_EQ(skin.Manager->Tables().MasterBitmap->Width(), 30);
}

} // namespace
