// Form streams: the text form files that describe a form's component tree.
//
//     object Form1: TForm1
//       Caption = 'Comunica'#231#245'es' +
//         ' do ECF'
//       Font.Style = [fsBold]
//       OnShow = FormShow
//       object Label1: TLabel
//         FocusControl = Edit1
//       end
//       object Memo1: TMemo
//         Lines.Strings = ('first' 'second')
//       end
//     end
//
// Reading creates the components by class name (the form's published fields first, then the registered
// classes), owned by the root; sets the properties through the published-property registry; binds the
// published fields and the event handlers of the root's class by name; resolves component references
// once the whole tree is read; and calls Loaded on every component, root first, in creation order.
//
// Quoted strings are Windows-1252 bytes; a file that starts with a UTF-8 byte-order mark, or that is
// valid UTF-8 with characters beyond ASCII, has its strings converted from UTF-8. #nnn below 256 is that
// byte, above it a Unicode character.
//
// Errors name the place: EParserError for bad syntax, EClassNotFound for an unknown class, EReadError for
// anything else ("Error reading Label1.Foo: Property Foo does not exist (Form1.dfm, line 7)").
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/vcl/Classes.h"

namespace vcl {

VCL_DECLARE_EXCEPTION(EParserError, Exception);

// ---------------------------------------------------------------------------------------------------------
// Syntax tree.

struct TFormProperty;

struct TFormItem {
    std::vector<TFormProperty> Props;
    int Line = 0;
};

enum class TFormValueKind { Integer, Float, String, Ident, Set, List, Collection, Binary };

struct TFormValue {
    TFormValueKind Kind = TFormValueKind::Integer;
    int64_t Int = 0;
    double Float = 0;
    // String: the text; Ident: the identifier; Binary: the bytes.
    AnsiString Text;
    std::vector<AnsiString> Names; // Set
    std::vector<TFormValue> List;  // List
    std::vector<TFormItem> Items;  // Collection
    int Line = 0;
};

struct TFormProperty {
    AnsiString Name; // dotted path, e.g. "Font.Style"
    TFormValue Value;
    int Line = 0;
};

struct TFormObject {
    enum TKind { fkObject, fkInherited, fkInline };
    TKind Kind = fkObject;
    AnsiString Name; // may be empty
    AnsiString ClassName;
    std::vector<TFormProperty> Props;
    std::vector<TFormObject> Children;
    int Line = 0;
};

// Parses a text form stream; raises EParserError naming the file and line.
TFormObject ParseFormText(std::string_view text, const AnsiString& fileName = AnsiString());

// ---------------------------------------------------------------------------------------------------------
// Reading into components.

VCL_ENUM(TValueType, vaNull, vaList, vaInt8, vaInt16, vaInt32, vaExtended, vaString, vaIdent, vaFalse, vaTrue,
         vaBinary, vaSet, vaLString, vaNil, vaCollection, vaSingle, vaCurrency, vaDate, vaWString, vaInt64,
         vaUTF8String)

// Handed to DefineProperties: reads the value of the one custom property being read. Wrong kinds raise
// EReadError "Invalid property value".
class TReader : public TFiler {
public:
    TReader(const TFormValue& value, TComponent* root, AnsiString propName);

    void DefineProperty(const AnsiString& Name, TReaderProc ReadData, TWriterProc WriteData,
                        bool HasData) override;
    void DefineBinaryProperty(const AnsiString& Name, TStreamProc ReadData, TStreamProc WriteData,
                              bool HasData) override;
    TComponent* Root() const override { return root_; }

    TValueType NextValue() const;
    int32_t ReadInteger();
    int64_t ReadInt64();
    double ReadFloat();
    AnsiString ReadString();
    AnsiString ReadIdent();
    bool ReadBoolean();
    char ReadChar();
    void ReadListBegin();
    void ReadListEnd();
    bool EndOfList() const;

    // Whether DefineProperties defined the property being read.
    bool Handled() const { return handled_; }

private:
    struct Frame {
        const TFormValue* values;
        size_t count;
        size_t pos;
    };
    const TFormValue& Take();
    const TFormValue* Peek() const;

    TComponent* root_;
    AnsiString propName_;
    std::vector<Frame> frames_;
    bool handled_ = false;
};

// Reads a text form stream into `root` (and the components it creates).
void ReadComponentFromText(std::string_view text, TComponent* root,
                           const AnsiString& fileName = AnsiString());
void ReadComponentFromTree(const TFormObject& tree, TComponent* root,
                           const AnsiString& fileName = AnsiString());

// Reads the form stream stored as resource type "DFM" under `resName` into `instance`; false when there is
// no such resource.
bool ReadComponentRes(const AnsiString& resName, TComponent* instance);

// Reads the streams of the instance's class and of its ancestors below `rootAncestor`, the most distant
// ancestor first, as a form's constructor does. False when none of them has a stream.
bool InitInheritedComponent(TComponent* instance, TClass rootAncestor);

} // namespace vcl
