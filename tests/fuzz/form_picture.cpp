// Picture data inside a form stream (a TImage's Picture.Data: the graphic's class name, then its own
// data, a TBitmap's a size and a bitmap file): the form reader loads it or raises one of the library's
// exceptions, never more.
#include "platform/vcl/FormStream.h"
#include "platform/vcl/Graphics.h"

#include <cstdint>
#include <string>

namespace {

using namespace vcl;

class TFuzzImage : public TComponent {
    VCL_CLASS(TFuzzImage, TComponent)
public:
    explicit TFuzzImage(TComponent* owner) : TComponent(owner) {}
    TPicture Picture;
    TPicture* GetPicture() { return &Picture; }
    static void DescribeClass(TClassBuilder<TFuzzImage>& c) { c.Prop("Picture", &TFuzzImage::GetPicture); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (RegisterClass(TFuzzImage::StaticClass()), true);
    (void)registered;
    static const char hex[] = "0123456789ABCDEF";
    std::string text = "object Imagem: TFuzzImage\n  Picture.Data = {\n    ";
    for (size_t i = 0; i < size; ++i) {
        text += hex[data[i] >> 4];
        text += hex[data[i] & 15];
        if (i % 32 == 31)
            text += "\n    ";
    }
    text += "}\nend\n";
    try {
        TFuzzImage* root = New<TFuzzImage>(nullptr);
        try {
            ReadComponentFromText(text, root, "fuzz.dfm");
            root->Picture.Width();
            root->Picture.Height();
        } catch (const Exception&) {
        }
        root->Free();
    } catch (const Exception&) {
    }
    return 0;
}
