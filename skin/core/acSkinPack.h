// Packed skins: "ASzf", the entry count, then per entry the name's length, the name, the inflated size and
// one zlib stream. The convertor holds a pack's entries inflated: the options ("Options.dat") and the
// images.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/vcl/Classes.h"

namespace skin {

struct TacImageItem {
    vcl::AnsiString FileName; // as stored
    bool IsBitmap = false;    // the upper-cased extension is ".BMP"
    std::unique_ptr<vcl::TMemoryStream> Data;
};
using TacImageItems = std::vector<TacImageItem>;

class TacSkinConvertor : public vcl::TPersistent {
    VCL_CLASS(TacSkinConvertor, vcl::TPersistent)
public:
    TacSkinConvertor() = default;
    ~TacSkinConvertor() override;
    TacSkinConvertor(const TacSkinConvertor&) = delete;
    TacSkinConvertor& operator=(const TacSkinConvertor&) = delete;

    // Frees the entries from the last to the first, then the options and the source.
    void Clear();

    // The packed data to read, from its position 0: either a stream the caller keeps (a stored skin's data)
    // or one the convertor owns while a file is read.
    vcl::TStream* Source() const { return source_; }
    void SetSource(vcl::TStream* Value);
    void TakeSource(std::unique_ptr<vcl::TMemoryStream> Value);

    int32_t ImageCount = 0;
    TacImageItems ImageItems;
    std::unique_ptr<vcl::TMemoryStream> Options;

private:
    vcl::TStream* source_ = nullptr;
    std::unique_ptr<vcl::TMemoryStream> ownedSource_;
};

// Entries larger than this are refused as not a packed skin.
inline constexpr int32_t MaxPackedEntrySize = 256 * 1024 * 1024;

// Reads the convertor's source into its entries. Raises Exception "Loaded data is not a packed skin file"
// for a wrong magic, a length outside the data or a pack without options; EZDecompressionError for corrupt
// data or an entry that does not inflate to exactly its size. On failure the convertor keeps no entries.
void ReadPackedSkin(TacSkinConvertor& Convertor);

// Nothing when the file does not exist; else reads it into the given convertor (made when there is none)
// and, when asked, lets the source go afterwards.
void LoadPackedSkinFile(const vcl::AnsiString& FileName, std::unique_ptr<TacSkinConvertor>& Convertor,
                        bool FreeSource);

} // namespace skin
