// A skin's pictures into the master bitmap, masks and patterns; the whole load of one skin's tables.
#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "skin/core/acSkinPack.h"
#include "skin/core/acUtils.h"
#include "skin/core/sMaskData.h"
#include "skin/render/acPNG.h"

namespace skin {

namespace {

const vcl::AnsiString kGlobalInfo = "GLOBALINFO";
constexpr uint32_t kClearColor = 0xFF00FF; // the same in pixels and colours: red and blue are equal

bool Contains(const vcl::AnsiString& Text, const char* Part) {
    return Text.find(Part) != vcl::AnsiString::npos;
}

vcl::AnsiString FilePath(const TacSkinSource& Source, const vcl::AnsiString& Name) {
    return Contains(Name, ":") ? Name : Source.SkinPath + Name;
}

// The picture's bytes from the pack, nullptr when no entry's upper-cased name equals Name as given. A copy
// from the entry's start, so an entry named by several keys reads whole every time.
std::unique_ptr<vcl::TStream> PackedEntry(const TacSkinSource& Source, const vcl::AnsiString& Name) {
    // The first matching entry that has data wins. Only the entry's name is upper-cased, so a Name
    // with lower-case letters matches nothing.
    for (const TacImageItem& item : Source.Convertor->ImageItems)
        if (item.Data && vcl::AnsiUpperCase(item.FileName) == Name) {
            auto data = std::make_unique<vcl::TMemoryStream>();
            // The entry's stream is shared between reads and may stand anywhere after an earlier
            // one.
            item.Data->SetPosition(0);
            data->CopyFrom(*item.Data, item.Data->Size());
            // Copying leaves the new stream at its end, where a decoder would find nothing to
            // read.
            data->SetPosition(0);
            return data;
        }
    return nullptr;
}

// Images without alpha become 32-bit later like bitmaps do; white fully transparent pixels would tint
// the edges of a blended image.
std::unique_ptr<vcl::TBitmap> DecodePng(vcl::TStream& Data) {
    auto png = std::make_unique<TPNGGraphic>();
    png->LoadFromStream(Data);
    if (png->PixelFormat() == vcl::pf32bit)
        ZeroWhiteTransparentPixels(png.get());
    return png;
}

// Made 32-bit when it is not, every pixel but the clear colour then opaque.
void MakeOwnImage(vcl::TBitmap& Bitmap) {
    // A 32-bit image already carries its own alpha and is left untouched.
    if (Bitmap.PixelFormat() == vcl::pf32bit)
        return;
    Bitmap.SetPixelFormat(vcl::pf32bit);
    for (int y = 0; y < Bitmap.Height(); ++y) {
        // Alpha is the top byte, so the comparison masks it off. Pixels of the clear colour keep
        // the alpha that the conversion gave them.
        auto* row = static_cast<uint32_t*>(Bitmap.ScanLine(y));
        for (int x = 0; x < Bitmap.Width(); ++x)
            if ((row[x] & 0xFFFFFF) != kClearColor)
                row[x] |= 0xFF000000u;
    }
}

std::shared_ptr<vcl::TBitmap> ReadBitmap(const TacSkinSource& Source, const vcl::AnsiString& Name) {
    auto bitmap = std::make_shared<vcl::TBitmap>();
    if (Source.Convertor) {
        std::unique_ptr<vcl::TStream> data = PackedEntry(Source, Name);
        // Null means the picture is not there and the key is skipped; data that is there but
        // cannot be decoded raises from the load call instead.
        if (!data)
            return nullptr;
        bitmap->LoadFromStream(*data);
    } else {
        const vcl::AnsiString path = FilePath(Source, Name);
        if (!vcl::FileExists(path))
            return nullptr;
        bitmap->LoadFromFile(path);
    }
    return bitmap;
}

std::shared_ptr<vcl::TBitmap> ReadPng(const TacSkinSource& Source, const vcl::AnsiString& Name) {
    std::unique_ptr<vcl::TStream> data;
    if (Source.Convertor)
        data = PackedEntry(Source, Name);
    else if (vcl::FileExists(FilePath(Source, Name)))
        data = std::make_unique<vcl::TFileStream>(FilePath(Source, Name),
                                                  vcl::fmOpenRead | vcl::fmShareDenyWrite);
    if (!data)
        return nullptr;
    return std::shared_ptr<vcl::TBitmap>(DecodePng(*data));
}

// An own image, ready for painting; nullptr when it is not there or empty.
std::shared_ptr<vcl::TBitmap> ReadOwnImage(const TacSkinSource& Source, const vcl::AnsiString& Name) {
    // Anything without ".BMP" in upper case is decoded as PNG, so callers must have checked the
    // extension and pass an upper-case one.
    std::shared_ptr<vcl::TBitmap> image =
        Contains(Name, ".BMP") ? ReadBitmap(Source, Name) : ReadPng(Source, Name);
    if (!image || image->Width() == 0)
        return nullptr;
    MakeOwnImage(*image);
    return image;
}

void ReadMasterBitmap(TacSkinTables& Tables, vcl::TCustomIniFile& Ini, const TacSkinSource& Source) {
    const vcl::AnsiString name = Ini.ReadString(kGlobalInfo, "MASTERBITMAP", "");
    // Without a name, or when the picture is not found, MasterBitmap stays null and the pieces
    // read later get empty rectangles.
    if (name.empty())
        return;
    std::shared_ptr<vcl::TBitmap> master;
    if (Source.Convertor) {
        // The entry whose upper-cased name equals the value as written.
        if (std::unique_ptr<vcl::TStream> data = PackedEntry(Source, name)) {
            master = std::make_shared<vcl::TBitmap>();
            master->LoadFromStream(*data);
        }
    } else if (vcl::FileExists(FilePath(Source, name))) {
        master = std::make_shared<vcl::TBitmap>();
        master->LoadFromFile(FilePath(Source, name));
    }
    if (!master)
        return;
    // Needed before any piece is used: the hue code reads and writes the master bitmap's rows as
    // 32-bit pixels.
    MakeOwnImage(*master);
    master->SetTransparentColor(vcl::TColor(kClearColor));
    master->SetTransparent(true);
    Tables.MasterBitmap = master;
}

// A master-bitmap piece lies inside the master bitmap, so painters may trust its rectangle.
vcl::TRect CutToMaster(const TacSkinTables& Tables, const vcl::TRect& R) {
    if (!Tables.MasterBitmap)
        return vcl::TRect();
    const vcl::TRect bounds(0, 0, Tables.MasterBitmap->Width(), Tables.MasterBitmap->Height());
    // In a 100 by 50 master bitmap the piece (90,40,120,60) becomes (90,40,100,50). One that lies
    // wholly outside would come out inverted, so it is replaced by the empty rectangle.
    vcl::TRect cut(std::max(R.left, bounds.left), std::max(R.top, bounds.top),
                   std::min(R.right, bounds.right), std::min(R.bottom, bounds.bottom));
    if (cut.IsEmpty())
        return vcl::TRect();
    return cut;
}

// Appends without looking for an earlier mask of the same section and key, so repeated keys add
// further masks and existing indexes stay valid.
void AddMask(TacSkinTables& Tables, TsMaskData Mask, const vcl::AnsiString& Section,
             const vcl::AnsiString& Key) {
    Mask.ClassName = Section;
    Mask.PropertyName = Key;
    Tables.Masks.push_back(std::move(Mask));
}

void AddMasterPiece(TacSkinTables& Tables, TsMaskData Mask, const vcl::AnsiString& Section,
                    const vcl::AnsiString& Key) {
    // The cut comes after parsing, so borders that the parser worked out from the size still refer
    // to the uncut rectangle. The mask is added even when nothing is left of it.
    Mask.R = CutToMaster(Tables, Mask.R);
    AddMask(Tables, std::move(Mask), Section, Key);
}

// Turns one INI value into at most one mask. The plain file and free layout forms store section
// and key in upper case; the other forms store them as written, which matters to lookups by exact
// name.
void ReadImageValue(TacSkinTables& Tables, const TacSkinSource& Source, const vcl::AnsiString& Section,
                    const vcl::AnsiString& Key, const vcl::AnsiString& Value) {
    switch (ImageValueForm(Value)) {
    case TacImageValueForm::OwnImage: {
        const vcl::AnsiString file = OwnImageFileName(Value);
        // The name is tested as written, so "!a.bmp" adds no mask while "!A.BMP" does.
        if (!Contains(file, ".BMP") && !Contains(file, ".PNG"))
            return;
        // The image is read before its layout is parsed, because the rectangle and the default
        // borders depend on its size.
        if (std::shared_ptr<vcl::TBitmap> image = ReadOwnImage(Source, file)) {
            TsMaskData mask = ParseOwnImageValue(Value, image->Width(), image->Height());
            mask.Bmp = image;
            AddMask(Tables, std::move(mask), Section, Key);
        }
        return;
    }
    case TacImageValueForm::MasterPiece:
        return AddMasterPiece(Tables, ParseMasterPieceValue(Value), Section, Key);
    case TacImageValueForm::BorderedPiece:
        return AddMasterPiece(Tables, ParseBorderedPieceValue(Value), Section, Key);
    case TacImageValueForm::TexturePiece:
        return AddMasterPiece(Tables, ParseTexturePieceValue(Value), Section, Key);
    case TacImageValueForm::PlainImage:
        // The whole value is the file name. It is upper-cased because the extension test and the
        // pack's name match both expect upper case.
        if (std::shared_ptr<vcl::TBitmap> image = ReadOwnImage(Source, vcl::AnsiUpperCase(Value))) {
            TsMaskData mask = PlainImageLayout(image->Width(), image->Height());
            mask.Bmp = image;
            AddMask(Tables, std::move(mask), vcl::AnsiUpperCase(Section), vcl::AnsiUpperCase(Key));
        }
        return;
    case TacImageValueForm::FreeLayout:
        return AddMasterPiece(Tables, ParseFreeLayoutValue(Value), vcl::AnsiUpperCase(Section),
                              vcl::AnsiUpperCase(Key));
    case TacImageValueForm::None:
        return;
    }
}

// Calls Visit(section, key, value) for every key of the INI, in its order.
template <typename Visit> void ForEachIniValue(vcl::TCustomIniFile& Ini, Visit&& visit) {
    vcl::TStringList sections;
    // Names are listed first and each value is then read by section and key, so the visitor gets
    // the value that the INI returns for that name.
    Ini.ReadSections(&sections);
    for (int s = 0; s < sections.Count(); ++s) {
        vcl::TStringList keys;
        Ini.ReadSection(sections[s], &keys);
        for (int k = 0; k < keys.Count(); ++k)
            visit(sections[s], keys[k], Ini.ReadString(sections[s], keys[k], ""));
    }
}

template <typename Visit> void ForEachCommonValue(const TacIniSections& Common, Visit&& visit) {
    for (const TacIniSection& section : Common)
        for (const vcl::AnsiString& line : section.Lines) {
            // Split at the first '=', so "A=B=C" gives key "A" and value "B=C". Lines without '='
            // are passed over.
            const size_t eq = line.find('=');
            if (eq != vcl::AnsiString::npos)
                visit(section.Name, line.substr(0, eq), line.substr(eq + 1));
        }
}

// CommonSections know two forms: a ".BMP" file of the folder and the free layout.
void ReadCommonImageValue(TacSkinTables& Tables, const TacSkinSource& Source, const vcl::AnsiString& Section,
                          const vcl::AnsiString& Key, const vcl::AnsiString& Value) {
    const vcl::AnsiString upper = vcl::AnsiUpperCase(Value);
    // A value holding both '#' and ".BMP" is ambiguous: with a master bitmap loaded it is a free
    // layout, without one it is tried as a file. This is why the master bitmap must be read first.
    if ((!Tables.MasterBitmap || !Contains(Value, "#")) && Contains(upper, ".BMP")) {
        // Common sections take their files from the folder even when the skin itself comes from a
        // pack, hence a source without a convertor.
        const TacSkinSource folder{Source.SkinPath, nullptr};
        if (std::shared_ptr<vcl::TBitmap> image = ReadOwnImage(folder, upper)) {
            TsMaskData mask = PlainImageLayout(image->Width(), image->Height());
            mask.Bmp = image;
            AddMask(Tables, std::move(mask), vcl::AnsiUpperCase(Section), vcl::AnsiUpperCase(Key));
        }
    } else if (Contains(Value, "#") && Value != "#")
        AddMasterPiece(Tables, ParseFreeLayoutValue(Value), vcl::AnsiUpperCase(Section),
                       vcl::AnsiUpperCase(Key));
}

std::shared_ptr<vcl::TJPEGImage> ReadJpeg(const TacSkinSource& Source, const vcl::AnsiString& Name) {
    auto jpeg = std::make_shared<vcl::TJPEGImage>();
    if (Source.Convertor) {
        std::unique_ptr<vcl::TStream> data = PackedEntry(Source, Name);
        if (!data)
            return nullptr;
        jpeg->LoadFromStream(*data);
    } else {
        if (!vcl::FileExists(FilePath(Source, Name)))
            return nullptr;
        jpeg->LoadFromFile(FilePath(Source, Name));
    }
    // A picture without width counts as not there, so neither a pattern nor a mask is made from
    // it.
    return jpeg->Width() > 0 ? jpeg : nullptr;
}

// Up to this many pixels a JPEG is drawn once into a texture mask; above, it stays a pattern.
constexpr int64_t kLargestTexture = 899999;

void ReadPatternValue(TacSkinTables& Tables, const TacSkinSource& Source, const vcl::AnsiString& Section,
                      const vcl::AnsiString& Key, const vcl::AnsiString& Value) {
    // The upper-cased value serves as both the extension test and the name to load, as pack
    // entries are matched in upper case.
    const vcl::AnsiString name = vcl::AnsiUpperCase(Value);
    if (!Contains(name, ".JPG") && !Contains(name, ".JPEG"))
        return;
    std::shared_ptr<vcl::TJPEGImage> jpeg = ReadJpeg(Source, name);
    if (!jpeg)
        return;
    const vcl::AnsiString section = vcl::AnsiUpperCase(Section);
    const vcl::AnsiString key = vcl::AnsiUpperCase(Key);
    // Multiplied in 64 bits so that large sizes cannot overflow. 1000 by 900 is 900000 pixels and
    // stays a pattern; 999 by 900 is 899100 and becomes a texture mask.
    if (int64_t(jpeg->Width()) * jpeg->Height() > kLargestTexture) {
        Tables.Patterns.push_back({jpeg, section, key});
        return;
    }
    auto image = std::make_shared<vcl::TBitmap>();
    // Must not start as 32-bit: MakeOwnImage returns at once for such a bitmap, and the drawn
    // pixels would not be made opaque.
    image->SetPixelFormat(vcl::pf24bit);
    image->SetSize(jpeg->Width(), jpeg->Height());
    image->Canvas()->Draw(0, 0, jpeg.get());
    MakeOwnImage(*image);
    TsMaskData mask;
    mask.Bmp = image;
    mask.R = vcl::TRect(0, 0, image->Width(), image->Height());
    mask.ImgType = 1;
    mask.ImageCount = 1;
    AddMask(Tables, std::move(mask), section, key);
}

} // namespace

void FreeSkinImages(TacSkinTables& Tables) {
    // Masks are released from last to first. An image that another copy of the tables still shares
    // lives on until that copy lets go.
    while (!Tables.Masks.empty())
        Tables.Masks.pop_back();
    Tables.MasterBitmap.reset();
}

void FreeSkinPatterns(TacSkinTables& Tables) {
    while (!Tables.Patterns.empty())
        Tables.Patterns.pop_back();
}

void LoadSkinImages(TacSkinTables& Tables, vcl::TCustomIniFile& Ini, const TacSkinSource& Source,
                    const vcl::TStrings& CommonSections) {
    // The old images are gone before anything is read, so a failure on the way leaves these tables
    // partly filled. LoadSkinTables works on a fresh local set for that reason.
    FreeSkinImages(Tables);
    // Comes before the masks because each master-bitmap piece is cut to the master's size as it is
    // added; in the other order every rectangle would be empty.
    ReadMasterBitmap(Tables, Ini, Source);
    ForEachIniValue(
        Ini, [&](const vcl::AnsiString& section, const vcl::AnsiString& key, const vcl::AnsiString& value) {
            // The master bitmap's own key is left out, or a plain ".BMP" name there would be
            // loaded a second time as a mask.
            if (!(section == kGlobalInfo && key == "MASTERBITMAP"))
                ReadImageValue(Tables, Source, section, key, value);
        });
    TacIniSections common = IniParseSections(CommonSections);
    // Common lines cannot add images to GLOBALINFO; that section's masks come from the skin's own
    // INI or its JPEG keys.
    std::erase_if(common, [](const TacIniSection& s) { return s.Name == kGlobalInfo; });
    ForEachCommonValue(common, [&](const vcl::AnsiString& section, const vcl::AnsiString& key,
                                   const vcl::AnsiString& value) {
        ReadCommonImageValue(Tables, Source, section, key, value);
    });
}

void LoadSkinPatterns(TacSkinTables& Tables, vcl::TCustomIniFile& Ini, const TacSkinSource& Source,
                      const vcl::TStrings& CommonSections) {
    // Empties the patterns but not the texture masks that smaller JPEGs added to Tables.Masks.
    // Those go when LoadSkinImages clears the masks, so a reload has to run that first, or the
    // textures are added twice.
    FreeSkinPatterns(Tables);
    auto visit = [&](const vcl::AnsiString& section, const vcl::AnsiString& key,
                     const vcl::AnsiString& value) { ReadPatternValue(Tables, Source, section, key, value); };
    ForEachIniValue(Ini, visit);
    // Unlike the image pass, this one also visits a GLOBALINFO among the common sections. Common
    // JPEGs are read from the skin's own source, pack or folder.
    ForEachCommonValue(IniParseSections(CommonSections), visit);
}

TacSkinTables LoadSkinTables(vcl::TCustomIniFile& Ini, const TacSkinSource& Source,
                             const vcl::TStrings& CommonSections, const TacSkinVersionCheck& VersionCheck,
                             const TacSkinShift& Shift) {
    // Built in a local object: when any step raises, the half-filled set is destroyed and the
    // caller's tables are untouched.
    TacSkinTables tables;
    tables.SkinData.SkinPath = Source.SkinPath;
    // The order matters. Loading images clears the masks, so it comes before the patterns, which
    // add texture masks. Sections come last because they look up mask indexes, and the colour
    // shift at their end has to find every image loaded.
    LoadSkinImages(tables, Ini, Source, CommonSections);
    LoadSkinPatterns(tables, Ini, Source, CommonSections);
    LoadSkinSections(tables, Ini, CommonSections, VersionCheck, Shift);
    return tables;
}

std::unique_ptr<vcl::TMemIniFile> FolderSkinOptions(const vcl::AnsiString& SkinPath) {
    return std::make_unique<vcl::TMemIniFile>(SkinPath + "Options.dat");
}

std::unique_ptr<vcl::TMemIniFile> PackedSkinOptions(const TacSkinConvertor& Convertor) {
    // A pack without options leaves the lines empty, which gives an INI with no sections rather
    // than an error.
    vcl::TStringList lines;
    if (Convertor.Options) {
        // Rewound because an earlier read may have left the stream at its end, and the options
        // would then seem empty.
        Convertor.Options->SetPosition(0);
        lines.LoadFromStream(*Convertor.Options);
    }
    auto ini = std::make_unique<vcl::TMemIniFile>();
    // Set before the lines go in, so names that differ just in case are kept apart from the start.
    ini->SetCaseSensitive(true);
    ini->SetStrings(&lines);
    return ini;
}

} // namespace skin
