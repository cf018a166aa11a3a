// A control's border and corners in its cache, with the parent answering the background request with a
// bitmap or (not answering) with its colour.
#include <gtest/gtest.h>

#include "RenderKit.h"
#include "platform/testing/PlatformTest.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "skin/core/sCommonData.h"
#include "skin/core/sMessages.h"
#include "skin/render/acMaskPaint.h"
#include "skin/render/acMaskTiles.h"
#include "skin/render/acSurface32.h"
#include "tests/skin/kit/MaskKit.h"

using namespace masktest;
using vcl::TRect;

namespace {

// A parent that answers the background request with a bitmap when it has one.
class TAnsweringPanel : public vcl::TPanel {
public:
    using vcl::TPanel::TPanel;
    vcl::TBitmap* Answer = nullptr;
    int32_t OffsetX = 0;
    int32_t OffsetY = 0;

protected:
    void WndProc(vcl::TMessage& Message) override {
        if (Answer && Message.Msg == skin::SM_ALPHACMD &&
            skin::SkinCommandCode(Message.WParam) == skin::SCMD_GETPARENTBG) {
            auto* request = reinterpret_cast<skin::TParentBgRequest*>(Message.LParam);
            request->Bitmap = Answer;
            request->OffsetX = OffsetX;
            request->OffsetY = OffsetY;
            request->AnswerKind = 2;
            return;
        }
        vcl::TPanel::WndProc(Message);
    }
};

// A parent pixel that tells its place: red the column, green the row.
uint32_t Marked(int X, int Y) {
    return 0xFF00005Au | uint32_t(X) << 16 | uint32_t(Y) << 8;
}

constexpr uint32_t CacheFill = 0x80214365;

class MaskBorder : public platform::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        form = new vcl::TForm(nullptr, 0);
        form->SetBounds(10, 20, 200, 150);
        form->HandleNeeded();
        parent = new TAnsweringPanel(form);
        parent->SetParent(form);
        parent->SetBoundsRect(TRect(5, 5, 45, 35));
        parent->SetColor(vcl::TColor(0x563412));
        parent->HandleNeeded();
        child = new vcl::TPanel(form);
        child->SetParent(parent);
        child->SetBoundsRect(TRect(4, 3, 14, 11));
        child->SetColor(vcl::TColor(0x563412));
        child->HandleNeeded();
        data = std::make_unique<skin::TsCommonData>(child, 51);
        background.reset(skin::CreateBitmap32(40, 30));
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                static_cast<uint32_t*>(background->ScanLine(y))[x] = Marked(x, y);
    }
    void TearDown() override {
        data.reset();
        delete form;
        vcl::DoneApplication();
        PlatformTest::TearDown();
    }
    // The child's state painted from the mask; its cache filled with CacheFill.
    void Use(const CodedMask& m) {
        data->SetSkinManager(m.Manager.get());
        data->BorderMaskIndex = m.Index;
        data->PrepareCache();
        for (int y = 0; y < data->LookCache->Height(); ++y)
            for (int x = 0; x < data->LookCache->Width(); ++x)
                static_cast<uint32_t*>(data->LookCache->ScanLine(y))[x] = CacheFill;
    }
    void AnswerWithBitmap() {
        parent->Answer = background.get();
        parent->OffsetX = 2;
        parent->OffsetY = 1;
    }
    uint32_t Cache(int X, int Y) { return rendertest::Px(data->LookCache.get(), X, Y); }

    vcl::TForm* form = nullptr;
    TAnsweringPanel* parent = nullptr;
    vcl::TPanel* child = nullptr;
    std::unique_ptr<skin::TsCommonData> data;
    std::unique_ptr<vcl::TBitmap> background;
};

CodedMaskLayout RoundedLayout(int maskType) {
    CodedMaskLayout layout;
    layout.MaskType = maskType;
    layout.Keys = {{0, 0}, {1, 0}, {5, 0}, {0, 5}, {5, 5}};
    return layout;
}

} // namespace

TEST_F(MaskBorder, PaintBorderCornersTakesTheParentsPixelsOrColour) {
    for (int maskType : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "MaskType " << maskType);
        CodedMask m = MakeCodedMask(RoundedLayout(maskType));
        ASSERT_GE(m.Index, 0);
        Use(m);
        AnswerWithBitmap();
        skin::PaintBorderCorners(*data, 0);
        // Cache (x, y) shows the parent's (x + 4 + 2, y + 3 + 1); the alpha is kept only with an opacity row.
        const uint32_t alpha = maskType > 0 ? 0x80000000u : 0;
        EXPECT_EQ(Cache(0, 0), (Marked(6, 4) & 0xFFFFFF) | alpha);
        EXPECT_EQ(Cache(1, 0), (Marked(7, 4) & 0xFFFFFF) | alpha);
        EXPECT_EQ(Cache(9, 0), (Marked(15, 4) & 0xFFFFFF) | alpha);
        EXPECT_EQ(Cache(0, 7), (Marked(6, 11) & 0xFFFFFF) | alpha);
        EXPECT_EQ(Cache(9, 7), (Marked(15, 11) & 0xFFFFFF) | alpha);
        for (auto [x, y] : {std::pair{0, 1}, std::pair{8, 0}, std::pair{5, 4}, std::pair{1, 7}})
            EXPECT_EQ(Cache(x, y), CacheFill) << x << "," << y;

        // No bitmap: the parent's colour, red and blue exchanged into the pixel.
        Use(m);
        parent->Answer = nullptr;
        skin::PaintBorderCorners(*data, 0);
        EXPECT_EQ(Cache(0, 0), 0x00123456u | alpha);
        EXPECT_EQ(Cache(9, 7), 0x00123456u | alpha);
        EXPECT_EQ(Cache(1, 1), CacheFill);

        // The key colour writes nothing; no border mask does nothing.
        Use(m);
        parent->SetColor(vcl::TColor(0xFF00FF));
        skin::PaintBorderCorners(*data, 0);
        EXPECT_EQ(Cache(0, 0), CacheFill);
        parent->SetColor(vcl::TColor(0x563412));
        data->BorderMaskIndex = -1;
        AnswerWithBitmap();
        skin::PaintBorderCorners(*data, 0);
        EXPECT_EQ(Cache(0, 0), CacheFill);
    }
}

TEST_F(MaskBorder, PaintSkinBorderWithABitmapAnswerAndABand) {
    const Legend letters = Merge(CodedLegend(1), {{'F', 0xFF123456}, {'C', CacheFill}});
    CodedMask m = MakeCodedMask(RoundedLayout(0));
    Use(m);
    AnswerWithBitmap();
    auto target = Surface(std::vector<std::string>(8, std::string(10, '.')), letters);
    TRect inner(-5, -5, -5, -5);
    skin::PaintSkinBorder(target->Canvas()->Handle(), TRect(0, 0, 10, 8), 3, inner, 0, *data);
    EXPECT_EQ(inner, TRect(3, 3, 7, 5));
    // Border pieces 2 wide, the band to 3 in the colour, the inside left; the corner keys show the parent.
    std::vector<std::string> cache = Rows(data->LookCache.get(), letters);
    cache[0][0] = cache[0][1] = cache[0][9] = cache[7][0] = cache[7][9] = '*';
    EXPECT_EQ(cache, (std::vector<std::string>{"**bbbbbbc*", "aabbbbbbcc", "ddFFFFFFff", "ddFCCCCFff",
                                               "ddFCCCCFff", "ddFFFFFFff", "gghhhhhhii", "*ghhhhhhi*"}));
    EXPECT_EQ(Cache(0, 0), Marked(6, 4));
    EXPECT_EQ(Cache(9, 7), Marked(15, 11));
    // The frame, 3 wide, copied to the DC.
    std::vector<std::string> copied = Rows(target.get(), letters);
    copied[0][0] = copied[0][1] = copied[0][9] = copied[7][0] = copied[7][9] = '*';
    EXPECT_EQ(copied, (std::vector<std::string>{"**bbbbbbc*", "aabbbbbbcc", "ddFFFFFFff", "ddF....Fff",
                                                "ddF....Fff", "ddFFFFFFff", "gghhhhhhii", "*ghhhhhhi*"}));
}

TEST_F(MaskBorder, PaintSkinBorderSeeThroughMaskOverTheColourAndWithoutAMask) {
    const Legend letters = Merge(CodedLegend(1), {{'F', 0xFF123456}, {'C', CacheFill}});
    // An opacity row of 255 shows what was under the border: frame strips of the colour.
    CodedMaskLayout layout = RoundedLayout(1);
    layout.Opacity = 255;
    layout.Keys.clear();
    CodedMask m = MakeCodedMask(layout);
    Use(m);
    TRect inner;
    skin::PaintSkinBorder(data->LookCache->Canvas()->Handle(), TRect(0, 0, 10, 8), 0, inner, 0, *data);
    EXPECT_EQ(inner, TRect(2, 2, 8, 6));
    // Opacity 255 keeps the destination up to the formula's rounding: within 1 on each channel.
    std::vector<std::string> rows;
    for (int y = 0; y < 8; ++y) {
        std::string row;
        for (int x = 0; x < 10; ++x) {
            const uint32_t p = Cache(x, y);
            char letter = '?';
            for (auto [c, v] : {std::pair{'F', 0xFF123456u}, std::pair{'C', CacheFill}}) {
                bool near = true;
                for (int s = 0; s < 24; s += 8)
                    near = near && std::abs(int((p >> s) & 0xFF) - int((v >> s) & 0xFF)) <= 1;
                if (near)
                    letter = c;
            }
            row += letter;
        }
        rows.push_back(row);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"FFFFFFFFFF", "FFFFFFFFFF", "FFCCCCCCFF", "FFCCCCCCFF",
                                              "FFCCCCCCFF", "FFCCCCCCFF", "FFFFFFFFFF", "FFFFFFFFFF"}));

    // Without a mask: a BorderWidth frame straight onto the DC, InnerRect untouched.
    data->BorderMaskIndex = -1;
    auto target = Surface(std::vector<std::string>(6, std::string(7, '.')), letters);
    TRect untouched(-5, -5, -5, -5);
    skin::PaintSkinBorder(target->Canvas()->Handle(), TRect(0, 0, 7, 6), 2, untouched, 0, *data);
    EXPECT_EQ(untouched, TRect(-5, -5, -5, -5));
    EXPECT_EQ(Rows(target.get(), letters),
              (std::vector<std::string>{"FFFFFFF", "FFFFFFF", "FF...FF", "FF...FF", "FFFFFFF", "FFFFFFF"}));
}
