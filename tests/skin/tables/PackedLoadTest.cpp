// Whole loads of packed skins: the same tables as from the folder the pack was made of.
#include <gtest/gtest.h>

#include <memory>

#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"
#include "skin/core/acSkinPack.h"
#include "skin/core/acUtils.h"
#include "skin/core/sMaskData.h"
#include "skin/core/sSkinManager.h"

namespace {

using skin::TacSkinTables;
using skin::TsMaskData;

// Ends in a backslash because picture names are appended to it as they stand; kNoFiles below adds
// its own part the same way.
const vcl::AnsiString kTestSkin = skin::WithTrailingBackslash(TESTSKIN_DIR);
// A folder without the skin's files, so a packed load that read from a folder would miss them.
const vcl::AnsiString kNoFiles = skin::WithTrailingBackslash(TESTSKIN_DIR) + "none\\";

// LoadPackedSkinFile hands the pack over through the reference, so the pointer stays null when
// nothing was read. Callers assert it before they build options from *convertor, and keep it alive
// during the load, because LoadSkinTables gets only the raw pointer.
std::unique_ptr<skin::TacSkinConvertor> ReadPack(const char* FileName) {
    std::unique_ptr<skin::TacSkinConvertor> convertor;
    skin::LoadPackedSkinFile(FileName, convertor, true);
    return convertor;
}

// Tests pass *CommonLines() straight into a load, so the list lives just until that statement
// ends.
std::unique_ptr<vcl::TStringList> CommonLines() {
    auto lines = std::make_unique<vcl::TStringList>();
    lines->LoadFromFile(TESTSKIN_COMMON);
    return lines;
}

// Two null bitmaps count as the same, one null does not. The ASSERT macros leave only this helper,
// so a caller goes on with its next check after a mismatch here.
void ExpectSamePixels(const vcl::TBitmap* a, const vcl::TBitmap* b, const std::string& Where) {
    ASSERT_EQ(a == nullptr, b == nullptr) << Where;
    if (!a)
        return;
    ASSERT_EQ(a->PixelFormat(), b->PixelFormat()) << Where;
    ASSERT_EQ(a->Width(), b->Width()) << Where;
    ASSERT_EQ(a->Height(), b->Height()) << Where;
    // Only the visible bytes of a row are compared, since row padding may hold anything. A row 5
    // pixels wide compares 20 bytes at 32 bits and 15 at 24 bits, leaving out the 16th byte that
    // pads the 24-bit row.
    const size_t bytes = size_t(a->Width()) * (a->PixelFormat() == vcl::pf32bit ? 4 : 3);
    // ScanLine is called on a non-const bitmap; the rows are only read here.
    auto* pa = const_cast<vcl::TBitmap*>(a);
    auto* pb = const_cast<vcl::TBitmap*>(b);
    for (int y = 0; y < a->Height(); ++y)
        ASSERT_EQ(0, memcmp(pa->ScanLine(y), pb->ScanLine(y), bytes)) << Where << " row " << y;
}

// Compares by index, so both loads must give sections, masks and patterns in the same order, not
// just the same set. Each size is asserted before its loop because the loop indexes b with a's
// count.
void ExpectSameTables(const TacSkinTables& a, const TacSkinTables& b) {
    // Copies, so that the path can be levelled before the whole-struct comparison. The folder and
    // packed loads may be given different folders, which is no difference in the skin.
    skin::TsSkinData da = a.SkinData, db = b.SkinData;
    da.SkinPath = db.SkinPath;
    EXPECT_TRUE(da == db);
    ASSERT_EQ(a.Sections.size(), b.Sections.size());
    for (size_t i = 0; i < a.Sections.size(); ++i)
        EXPECT_TRUE(a.Sections[i] == b.Sections[i]) << a.Sections[i].ClassName;
    ExpectSamePixels(a.MasterBitmap.get(), b.MasterBitmap.get(), "master bitmap");
    ASSERT_EQ(a.Masks.size(), b.Masks.size());
    for (size_t i = 0; i < a.Masks.size(); ++i) {
        const TsMaskData& ma = a.Masks[i];
        const TsMaskData& mb = b.Masks[i];
        const std::string where = ma.ClassName + "/" + ma.PropertyName;
        EXPECT_EQ(ma.ClassName, mb.ClassName);
        EXPECT_EQ(ma.PropertyName, mb.PropertyName) << where;
        EXPECT_EQ(ma.R, mb.R) << where;
        EXPECT_EQ(ma.ImageCount, mb.ImageCount) << where;
        EXPECT_EQ(ma.MaskType, mb.MaskType) << where;
        EXPECT_EQ(ma.BorderWidth, mb.BorderWidth) << where;
        EXPECT_EQ(ma.DrawMode, mb.DrawMode) << where;
        EXPECT_EQ(ma.ImgType, mb.ImgType) << where;
        EXPECT_EQ(ma.WL, mb.WL) << where;
        EXPECT_EQ(ma.WT, mb.WT) << where;
        EXPECT_EQ(ma.WR, mb.WR) << where;
        EXPECT_EQ(ma.WB, mb.WB) << where;
        // A mask without a bitmap passes as long as it lacks one in both tables.
        ExpectSamePixels(ma.Bmp.get(), mb.Bmp.get(), where);
    }
    // Patterns are compared by name and picture size; their pixels are not.
    ASSERT_EQ(a.Patterns.size(), b.Patterns.size());
    for (size_t i = 0; i < a.Patterns.size(); ++i) {
        EXPECT_EQ(a.Patterns[i].ClassName, b.Patterns[i].ClassName);
        EXPECT_EQ(a.Patterns[i].PropertyName, b.Patterns[i].PropertyName);
        EXPECT_EQ(a.Patterns[i].Img->Width(), b.Patterns[i].Img->Width());
        EXPECT_EQ(a.Patterns[i].Img->Height(), b.Patterns[i].Img->Height());
    }
}

TEST(PackedSkinLoad, TestSkinLoadsAsFromItsFolder) {
    auto folderIni = skin::FolderSkinOptions(kTestSkin);
    // The null second member means there is no pack, so pictures come from the folder. The packed
    // load below differs in its INI and in this pointer, while folder and common lines are the
    // same.
    const TacSkinTables folder =
        skin::LoadSkinTables(*folderIni, {kTestSkin, nullptr}, *CommonLines(), nullptr);

    auto convertor = ReadPack(TESTSKIN_ASZ);
    ASSERT_TRUE(convertor);
    auto packedIni = skin::PackedSkinOptions(*convertor);
    EXPECT_TRUE(packedIni->CaseSensitive());
    // CommonSections' ".BMP" files still come from the folder.
    const TacSkinTables packed =
        skin::LoadSkinTables(*packedIni, {kTestSkin, convertor.get()}, *CommonLines(), nullptr);
    // Without these three checks two empty results would compare as equal: null bitmaps match, and
    // loops over empty lists check nothing.
    ASSERT_TRUE(packed.MasterBitmap);
    EXPECT_GT(packed.Masks.size(), 10u);
    EXPECT_FALSE(packed.Patterns.empty());
    ExpectSameTables(folder, packed);
}

// The common lines are empty in both loads, because the pictures they name would be looked for in
// the folder. With kNoFiles as the folder, a match with the folder load means that the pack alone
// supplied the pictures.
TEST(PackedSkinLoad, NothingComesFromTheFolderOfAPack) {
    auto convertor = ReadPack(TESTSKIN_ASZ);
    ASSERT_TRUE(convertor);
    auto ini = skin::PackedSkinOptions(*convertor);
    auto folderIni = skin::FolderSkinOptions(kTestSkin);
    const TacSkinTables folder =
        skin::LoadSkinTables(*folderIni, {kTestSkin, nullptr}, vcl::TStringList(), nullptr);
    const TacSkinTables packed =
        skin::LoadSkinTables(*ini, {kNoFiles, convertor.get()}, vcl::TStringList(), nullptr);
    ExpectSameTables(folder, packed);
}

TEST(PackedSkinLoad, AnEntryNamedByManyKeysReadsWholeEachTime) {
    auto convertor = ReadPack(TESTSKIN_ASZ);
    ASSERT_TRUE(convertor);
    auto ini = skin::PackedSkinOptions(*convertor);
    // The options are changed in memory before the load, so section A exists only here. X and Y
    // name one entry with the same numbers; reading it for X must leave it complete for Y.
    ini->WriteString("A", "X", "!CLOSE.PNG!3!1!0!0!0!0!0!0");
    ini->WriteString("A", "Y", "!CLOSE.PNG!3!1!0!0!0!0!0!0");
    ini->WriteString("A", "Z", "!close.png!3!1!0!0!0!0!0!0"); // "!" names match upper-cased entries only
    const TacSkinTables t =
        skin::LoadSkinTables(*ini, {kNoFiles, convertor.get()}, vcl::TStringList(), nullptr);
    const int x = skin::FindOwnMaskIndex(t, "A", "X");
    const int y = skin::FindOwnMaskIndex(t, "A", "Y");
    // Asserted before the cast: -1 turned into size_t would index far outside Masks.
    ASSERT_GE(x, 0);
    ASSERT_GE(y, 0);
    ExpectSamePixels(t.Masks[size_t(x)].Bmp.get(), t.Masks[size_t(y)].Bmp.get(), "X and Y");
    // A name that matches no entry yields no mask, but the load itself still goes through.
    EXPECT_EQ(skin::FindOwnMaskIndex(t, "A", "Z"), -1);
}

TEST(PackedSkinLoad, MasterBitmapNameFindsAnEntryOnlyInUpperCase) {
    auto convertor = ReadPack(TESTSKIN_ASZ);
    ASSERT_TRUE(convertor);
    auto ini = skin::PackedSkinOptions(*convertor);
    const vcl::AnsiString name = ini->ReadString("GLOBALINFO", "MASTERBITMAP", "");
    // An empty name would also leave the master bitmap null and let the test pass for the wrong
    // reason.
    ASSERT_FALSE(name.empty());
    ini->WriteString("GLOBALINFO", "MASTERBITMAP", vcl::AnsiLowerCase(name));
    const TacSkinTables t =
        skin::LoadSkinTables(*ini, {kNoFiles, convertor.get()}, vcl::TStringList(), nullptr);
    // The missing master bitmap is not an error for the load: it returns tables with a null
    // pointer.
    EXPECT_FALSE(t.MasterBitmap);
}

TEST(PackedSkinLoad, TheFrogFindsEveryImageValue) {
    auto convertor = ReadPack(THEFROG_ASZ);
    ASSERT_TRUE(convertor);
    auto ini = skin::PackedSkinOptions(*convertor);
    const TacSkinTables t =
        skin::LoadSkinTables(*ini, {kNoFiles, convertor.get()}, vcl::TStringList(), nullptr);
    ASSERT_TRUE(t.MasterBitmap);
    vcl::TStringList sections;
    ini->ReadSections(&sections);
    // Counts the values that must have become a mask or a pattern; compared with the table sizes
    // at the end.
    int named = 0;
    for (int s = 0; s < sections.Count(); ++s) {
        vcl::TStringList keys;
        const vcl::AnsiString section = sections[s];
        ini->ReadSection(section, &keys);
        for (int k = 0; k < keys.Count(); ++k) {
            const vcl::AnsiString key = keys[k];
            const vcl::AnsiString value = ini->ReadString(section, key, "");
            const vcl::AnsiString upper = vcl::AnsiUpperCase(value);
            // This picture is kept in t.MasterBitmap and has no entry in Masks or Patterns.
            if (key == "MASTERBITMAP")
                continue;
            const bool jpeg =
                upper.find(".JPG") != vcl::AnsiString::npos || upper.find(".JPEG") != vcl::AnsiString::npos;
            // JPEG values are recognised by their extension, next to the forms ImageValueForm
            // reports.
            if (skin::ImageValueForm(value) == skin::TacImageValueForm::None && !jpeg)
                continue;
            ++named;
            // The entry may be stored under the names as written or upper-cased, and a JPEG may
            // end up as a pattern instead of a mask, hence three lookups.
            const bool found = skin::FindOwnMaskIndex(t, section, key) >= 0 ||
                               skin::FindOwnMaskIndex(t, vcl::UpperCase(section), vcl::UpperCase(key)) >= 0 ||
                               skin::FindPatternIndex(t, skin::FindSectionIndex(t, vcl::UpperCase(section)),
                                                      vcl::UpperCase(section), vcl::UpperCase(key)) >= 0;
            EXPECT_TRUE(found) << section << "/" << key << "=" << value;
        }
    }
    EXPECT_GT(named, 20);
    // The lookups above show that no value was lost; equal counts also rule out entries that no
    // value accounts for.
    EXPECT_EQ(int(t.Masks.size() + t.Patterns.size()), named);
}

TEST(PackedSkinLoad, ABadPictureInAPackKeepsTheManagersTables) {
    skin::TsSkinManager manager(nullptr);
    auto folderIni = skin::FolderSkinOptions(kTestSkin);
    manager.LoadSkinTables(*folderIni, {kTestSkin, nullptr});
    // A second owner of the bitmap. It keeps the old one alive, so the later comparison cannot be
    // fooled by a new bitmap at the same address.
    const auto master = manager.Tables().MasterBitmap;
    const size_t masks = manager.Tables().Masks.size();
    ASSERT_TRUE(master);

    auto convertor = ReadPack(TESTSKIN_ASZ);
    ASSERT_TRUE(convertor);
    auto ini = skin::PackedSkinOptions(*convertor);
    // Shows that the loop met the entry; otherwise the load would have nothing to fail on.
    bool corrupted = false;
    for (skin::TacImageItem& item : convertor->ImageItems)
        if (vcl::AnsiUpperCase(item.FileName) == "CLOSE.PNG") {
            item.Data->SetSize(item.Data->Size() / 2); // cut inside the image data
            corrupted = true;
        }
    ASSERT_TRUE(corrupted);
    // A plain value changed together with the broken picture. If the load wrote into the manager's
    // tables as it went, this 7 would be visible after the exception.
    ini->WriteString("GLOBALINFO", "SHADOW1OFFSET", "7");
    EXPECT_ANY_THROW(manager.LoadSkinTables(*ini, {kNoFiles, convertor.get()}));
    EXPECT_EQ(manager.Tables().MasterBitmap, master);
    EXPECT_EQ(manager.Tables().Masks.size(), masks);
    EXPECT_NE(manager.Tables().SkinData.Shadow1Offset, 7);
}

} // namespace
