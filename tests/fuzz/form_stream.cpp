// The form-stream reader on arbitrary bytes: it parses and loads into a small component tree, and must
// either succeed or raise one of the library's exceptions.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/vcl/FormStream.h"
#include "platform/vcl/Graphics.h"

namespace {

using namespace vcl;

VCL_ENUM(TFuzzKind, fkFirst, fkSecond, fkThird)
VCL_SET(TFuzzKinds, TFuzzKind)

class TFuzzItem : public TCollectionItem {
    VCL_CLASS(TFuzzItem, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    AnsiString Text;
    int32_t Value = 0;
    static void DescribeClass(TClassBuilder<TFuzzItem>& c) {
        c.Prop("Text", &TFuzzItem::Text).Prop("Value", &TFuzzItem::Value);
    }
};

// Covers the nested-object path: Kinds arrives as an ordinary described property, while "Data" and
// "Numbers" are reached only through DefineProperties, which hands the reader a callback for each.
class TFuzzPart : public TPersistent {
    VCL_CLASS(TFuzzPart, TPersistent)
public:
    AnsiString Bytes;
    TFuzzKinds Kinds;
    std::vector<int32_t> Numbers;
    static void DescribeClass(TClassBuilder<TFuzzPart>& c) { c.Prop("Kinds", &TFuzzPart::Kinds); }
    void DefineProperties(TFiler* filer) override {
        filer->DefineBinaryProperty(
            "Data",
            [this](TStream& s) {
                // Sized from the stream first, so the read fills exactly that many bytes and a
                // repeated "Data" replaces the earlier one; an empty block skips the read.
                Bytes.resize(size_t(s.Size()));
                if (!Bytes.empty())
                    s.ReadBuffer(Bytes.data(), int32_t(Bytes.size()));
            },
            nullptr, true);
        filer->DefineProperty(
            "Numbers",
            [this](TReader& r) {
                // Values are appended without clearing, so a list (1 2) followed by a second list
                // (3) leaves 1, 2, 3.
                r.ReadListBegin();
                while (!r.EndOfList())
                    Numbers.push_back(r.ReadInteger());
                r.ReadListEnd();
            },
            nullptr, true);
    }
};

class TFuzzComponent : public TComponent {
    VCL_CLASS(TFuzzComponent, TComponent)
public:
    // The collection gets its item class here, so entries read under "Items" are built as
    // TFuzzItem.
    explicit TFuzzComponent(TComponent* owner) : TComponent(owner), items_(TFuzzItem::StaticClass()) {}
    AnsiString Caption;
    int32_t Number = 0;
    int64_t Big = 0;
    bool Flag = false;
    double Ratio = 0;
    TColor Color = clBtnFace;
    TFuzzKind Kind = fkFirst;
    TFuzzComponent* Buddy = nullptr;
    TNotifyEvent OnClick;
    TFuzzPart Part;
    TStringList Lines;
    TCollection items_;
    // Part, Lines and items_ are held by value; the getters lend their addresses, so the reader
    // fills them in place and they die with the component.
    TFuzzPart* GetPart() { return &Part; }
    TStringList* GetLines() { return &Lines; }
    TCollection* GetItems() { return &items_; }
    // Does nothing, but is described by name so that a stream's OnClick has a method to bind to.
    void Click(TObject*) {}
    static void DescribeClass(TClassBuilder<TFuzzComponent>& c) {
        c.Prop("Caption", &TFuzzComponent::Caption)
            .Prop("Number", &TFuzzComponent::Number)
            .Prop("Big", &TFuzzComponent::Big)
            .Prop("Flag", &TFuzzComponent::Flag)
            .Prop("Ratio", &TFuzzComponent::Ratio)
            .Prop("Color", &TFuzzComponent::Color)
            .Prop("Kind", &TFuzzComponent::Kind)
            .Prop("Buddy", &TFuzzComponent::Buddy)
            .Prop("OnClick", &TFuzzComponent::OnClick)
            .Prop("Part", &TFuzzComponent::GetPart)
            .Prop("Lines", &TFuzzComponent::GetLines)
            .Prop("Items", &TFuzzComponent::GetItems)
            .Method("Click", &TFuzzComponent::Click);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The static initialiser registers the class once per process, before the first read, so that
    // nested objects in the text can name it.
    static const bool registered = (RegisterClass(TFuzzComponent::StaticClass()), true);
    (void)registered;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        TFuzzComponent* root = New<TFuzzComponent>(nullptr);
        // The inner try lets a refused text still reach Free with a half-loaded tree; an exception
        // of any other type escapes both handlers and ends the run as a finding.
        try {
            ReadComponentFromText(text, root, "fuzz.dfm");
        } catch (const Exception&) {
        }
        root->Free();
    } catch (const Exception&) {
    }
    return 0;
}
