// Skins stored in the form stream: the packed data read and written as "Data", assignment, lookup by name.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/vcl/FormStream.h"
#include "skin/core/acSkinPack.h"
#include "skin/core/sSkinManager.h"
#include "tests/skin/kit/PackWriter.h"

namespace {

using skin::TsSkinManager;
using skin::TsStoredSkin;
using skin::testkit::ContentOf;
using skin::testkit::Pack;

// Follows a stored skin's packed bytes from form text into the item, through the pack reader and
// out again through a filer, and checks the item's defaults, assignment and lookup by name. Hex
// turns a pack into the digits that stand between braces in form text. WritingFiler takes the
// place of a real filer: it keeps the write callback, which the test then calls on a memory stream
// of its own.
std::string Hex(const std::string& bytes) {
    std::string s;
    // Two digits and the terminating zero.
    char b[3];
    // The bytes must be taken as unsigned: a negative char would be widened with its sign, and
    // 0xFF would no longer print as the two digits FF.
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02X", c);
        s += b;
    }
    return s;
}

// Keeps what an object gives a filer to write its "Data" with.
class WritingFiler : public vcl::TFiler {
public:
    void DefineProperty(const vcl::AnsiString&, TReaderProc, TWriterProc, bool) override {}
    void DefineBinaryProperty(const vcl::AnsiString& Name, TStreamProc, TStreamProc WriteData,
                              bool HasData) override {
        // Other binary properties are passed over, so an empty write callback afterwards means
        // that "Data" was never offered.
        if (Name == "Data") {
            write = WriteData;
            hasData = HasData;
        }
    }
    vcl::TComponent* Root() const override { return nullptr; }
    TStreamProc write;
    bool hasData = false;
};

TEST(StoredSkin, DataComesFromTheFormStreamAndIsWrittenBack) {
    const std::string pack = Pack{}.Add("Options.dat", "[GLOBALINFO]").Add("a.png", "PNG").Bytes();
    TsSkinManager manager(nullptr);
    // Parsing fills the manager passed in as the last argument; the item inside the angle brackets
    // becomes entry 0 of its InternalSkins.
    vcl::ReadComponentFromText("object sSkinManager1: TsSkinManager\n"
                               "  InternalSkins = <\n"
                               "    item\n"
                               "      Name = 'Stored'\n"
                               "      Shadow1Blur = 3\n"
                               "      Version = 7.34\n"
                               "      Data = {" +
                                   Hex(pack) +
                                   "}\n"
                                   "    end>\n"
                                   "end\n",
                               &manager);
    ASSERT_EQ(manager.InternalSkins()->Count(), 1);
    TsStoredSkin* stored = manager.InternalSkins()->Items(0);
    EXPECT_EQ(stored->Name(), "Stored");
    EXPECT_EQ(stored->Shadow1Blur, 3);
    EXPECT_EQ(ContentOf(*stored->PackedData()), pack);

    skin::TacSkinConvertor convertor;
    // The item's own stream serves as the source without a copy. The reader starts at its
    // beginning, so the position left by the comparison above does not matter.
    convertor.SetSource(stored->PackedData());
    skin::ReadPackedSkin(convertor);
    EXPECT_EQ(ContentOf(*convertor.Options), "[GLOBALINFO]");
    ASSERT_EQ(convertor.ImageItems.size(), 1u);

    WritingFiler filer;
    // This only hands over the callback and the has-data flag; nothing is written until the
    // callback is called below.
    stored->DefineProperties(&filer);
    ASSERT_TRUE(filer.write);
    EXPECT_TRUE(filer.hasData);
    vcl::TMemoryStream written;
    filer.write(written);
    EXPECT_EQ(ContentOf(written), pack);
}

TEST(StoredSkin, NewItemsHaveTheirDefaults) {
    TsSkinManager manager(nullptr);
    auto* item = static_cast<TsStoredSkin*>(manager.InternalSkins()->Add());
    EXPECT_TRUE(item->MasterBitmap()->Empty());
    EXPECT_EQ(item->PackedData()->Size(), 0);
    EXPECT_EQ(item->Shadow1Blur, -1);
    EXPECT_EQ(int32_t(item->BorderColor), 0xFF00FF);
}

TEST(StoredSkin, AssignCopiesEverythingIncludingTheUnpublishedValue) {
    TsSkinManager manager(nullptr);
    auto* a = static_cast<TsStoredSkin*>(manager.InternalSkins()->Add());
    auto* b = static_cast<TsStoredSkin*>(manager.InternalSkins()->Add());
    a->SetName("A");
    // Four bytes are no complete pack, which is enough here: assignment copies the data as bytes
    // and does not have to read it.
    a->PackedData()->WriteBuffer("ASzf", 4);
    a->MasterBitmap()->SetPixelFormat(vcl::pf24bit);
    a->MasterBitmap()->SetSize(3, 2);
    a->Shadow1Color = vcl::clRed;
    // Offset, blur and transparency get different numbers (4, 5, 6), so that an assignment mixing
    // up two fields would show.
    a->Shadow1Offset = 4;
    a->Shadow1Blur = 5;
    a->Shadow1Transparency = 6;
    a->BorderColor = vcl::clLime;
    a->Version = 7.5;
    a->VersionExtra = 0x12345678;
    a->Author = "me";
    a->Description = "skin";
    b->Assign(a);
    EXPECT_EQ(b->Name(), "A");
    EXPECT_EQ(ContentOf(*b->PackedData()), "ASzf");
    EXPECT_EQ(b->MasterBitmap()->Width(), 3);
    EXPECT_EQ(b->Shadow1Color, vcl::clRed);
    EXPECT_EQ(b->Shadow1Offset, 4);
    EXPECT_EQ(b->Shadow1Blur, 5);
    EXPECT_EQ(b->Shadow1Transparency, 6);
    EXPECT_EQ(b->BorderColor, vcl::clLime);
    EXPECT_EQ(b->Version, 7.5);
    EXPECT_EQ(b->VersionExtra, 0x12345678);
    EXPECT_EQ(b->Author, "me");
    EXPECT_EQ(b->Description, "skin");
}

// Case counts, and among equal names the first wins: "Frog" stands at 0 and 2 and gives 0, "frog"
// gives 1, and "FROG", which is not there, gives -1.
TEST(StoredSkin, IndexOfMatchesTheNameExactly) {
    TsSkinManager manager(nullptr);
    for (const char* name : {"Frog", "frog", "Frog"})
        static_cast<TsStoredSkin*>(manager.InternalSkins()->Add())->SetName(name);
    EXPECT_EQ(manager.InternalSkins()->IndexOf("Frog"), 0);
    EXPECT_EQ(manager.InternalSkins()->IndexOf("frog"), 1);
    EXPECT_EQ(manager.InternalSkins()->IndexOf("FROG"), -1);
}

} // namespace
