// Forms read from text form streams: every kind of property value, component references, handlers and
// fields bound by name, Loaded order, the stream found by class name, and the errors of bad streams.
#include <string>
#include <vector>

#include "platform/rtl/Resources.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FormStream.h"
#include "tests/platform/vcl/VclFixture.h"

using namespace vcl;
using vcltest::VclTest;

namespace {

// Names in the order Loaded was called. It is global because objects of different classes add to
// it, and the fixture empties it before each test.
std::vector<std::string> g_loaded;

VCL_ENUM(TThingMode, tmIdle, tmBusy, tmDone)
VCL_SET(TThingModes, TThingMode)

class TThingItem : public TCollectionItem {
    VCL_CLASS(TThingItem, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    AnsiString Title;
    int32_t Weight = 0;

private:
    // A stream can set a property only by a name given here; the member pointer tells the reader
    // where the value goes and of what type it is.
    static void DescribeClass(TClassBuilder<TThingItem>& c) {
        c.Prop("Title", &TThingItem::Title).Prop("Weight", &TThingItem::Weight);
    }
};

// A component with a property of every kind a stream can hold.
class TThing : public TComponent {
    VCL_CLASS(TThing, TComponent)
public:
    // The collection is told its item class, so that each "item" entry in a stream makes a
    // TThingItem.
    explicit TThing(TComponent* owner) : TComponent(owner), items_(TThingItem::StaticClass()) {}
    double Ratio = 0;
    int64_t Big = 0;
    bool Flag = false;
    TThingMode Mode = tmIdle;
    TThingModes Modes;
    TColor Tint = clNone;
    TCursor Pointer = crDefault;
    AnsiString Text;
    TControl* Target = nullptr;
    TNotifyEvent OnDone;
    AnsiString Blob;
    std::vector<int32_t> Numbers;
    TStringList* Lines() { return &lines_; }
    TCollection* Items() { return &items_; }
    // Initialised during construction, before any property can be read, so it shows whether
    // csLoading was already set by then.
    bool loadingSeenInConstructor = ComponentState().Contains(csLoading);

    // Called once reading is over, when the name from the stream is already in place.
    void Loaded() override {
        TComponent::Loaded();
        g_loaded.push_back(Name().c_str());
    }
    void DefineProperties(TFiler* filer) override {
        TComponent::DefineProperties(filer);
        // The bytes between the braces arrive as a stream, whose size is the length of the value:
        // {00FF10} gives three bytes. An empty value skips the read. No writer is given, as these
        // tests only read.
        filer->DefineBinaryProperty(
            "Blob",
            [this](TStream& s) {
                Blob.resize(size_t(s.Size()));
                if (!Blob.empty())
                    s.ReadBuffer(Blob.data(), int32_t(Blob.size()));
            },
            nullptr, true);
        // Reads until the closing bracket, between the calls that consume the list's start and
        // end: (3 -4 $10) gives 3, -4 and 16. Values are appended, so a second reading would add
        // to the first.
        filer->DefineProperty(
            "Numbers",
            [this](TReader& r) {
                r.ReadListBegin();
                while (!r.EndOfList())
                    Numbers.push_back(r.ReadInteger());
                r.ReadListEnd();
            },
            nullptr, true);
    }

private:
    // Blob and Numbers are missing here because DefineProperties handles them. Lines and Items are
    // given as getters: the reader fills the objects the component already owns and doesn't
    // replace them.
    static void DescribeClass(TClassBuilder<TThing>& c) {
        c.Prop("Ratio", &TThing::Ratio)
            .Prop("Big", &TThing::Big)
            .Prop("Flag", &TThing::Flag)
            .Prop("Mode", &TThing::Mode)
            .Prop("Modes", &TThing::Modes)
            .Prop("Tint", &TThing::Tint)
            .Prop("Pointer", &TThing::Pointer)
            .Prop("Text", &TThing::Text)
            .Prop("Target", &TThing::Target)
            .Prop("OnDone", &TThing::OnDone)
            .Prop("Lines", &TThing::Lines)
            .Prop("Items", &TThing::Items);
    }
    TStringList lines_;
    TCollection items_;
};

// The reader fills the component fields by matching each component's name, and ties events to the
// methods by theirs. Only the names listed in DescribeClass can be found.
class TStreamForm : public TForm {
    VCL_CLASS(TStreamForm, TForm)
public:
    using TForm::TForm;
    TPanel* Panel1 = nullptr;
    TPanel* Panel2 = nullptr;
    TShape* Shape1 = nullptr;
    TImage* Image1 = nullptr;
    TThing* Thing1 = nullptr;
    TTimer* Timer1 = nullptr;
    std::vector<std::string> events;
    void FormCreate(TObject*) {
        // Notes whether Panel1 was already bound when OnCreate fired, which shows that the
        // components are read before the handler runs.
        events.push_back(std::string("create, Panel1 ") + (Panel1 ? "bound" : "missing"));
    }
    void Panel1Click(TObject*) { events.push_back("click"); }
    void ThingDone(TObject*) { events.push_back("done"); }
    // Does nothing, but has to exist: an event line that names an unknown method makes the read
    // fail.
    void Timer1Timer(TObject*) {}
    void Loaded() override {
        TForm::Loaded();
        g_loaded.push_back(Name().c_str());
    }

private:
    // A field's type is checked as well as its name, so a TShape called Panel1 is refused because
    // the field holds a TPanel.
    static void DescribeClass(TClassBuilder<TStreamForm>& c) {
        c.Field("Panel1", &TStreamForm::Panel1)
            .Field("Panel2", &TStreamForm::Panel2)
            .Field("Shape1", &TStreamForm::Shape1)
            .Field("Image1", &TStreamForm::Image1)
            .Field("Thing1", &TStreamForm::Thing1)
            .Field("Timer1", &TStreamForm::Timer1)
            .Method("FormCreate", &TStreamForm::FormCreate)
            .Method("Panel1Click", &TStreamForm::Panel1Click)
            .Method("ThingDone", &TStreamForm::ThingDone)
            .Method("Timer1Timer", &TStreamForm::Timer1Timer);
    }
};

// Describes only the field it adds; Panel1, Thing1 and the handlers are found through the
// description of TStreamForm.
class TDerivedForm : public TStreamForm {
    VCL_CLASS(TDerivedForm, TStreamForm)
public:
    using TStreamForm::TStreamForm;
    TBevel* Bevel1 = nullptr;

private:
    static void DescribeClass(TClassBuilder<TDerivedForm>& c) { c.Field("Bevel1", &TDerivedForm::Bevel1); }
};

class TNoStreamForm : public TForm {
    VCL_CLASS(TNoStreamForm, TForm)
public:
    using TForm::TForm;
};

// A 2x1 bitmap (red, blue) as a form stream writes it: size, then the BMP file.
std::string BitmapData() {
    // Two pixels of different colours are enough to show that the picture came through with its
    // columns in the right order.
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(2, 1);
    b.Canvas()->SetPixels(0, 0, clRed);
    b.Canvas()->SetPixels(1, 0, clBlue);
    TMemoryStream s;
    b.WriteData(s);
    std::string hex;
    const auto* p = static_cast<const unsigned char*>(s.Memory());
    static const char* digits = "0123456789ABCDEF";
    for (int64_t i = 0; i < s.Size(); ++i) {
        // The high half of the byte comes first, so 0x4D is written as "4D".
        hex += digits[p[i] >> 4];
        hex += digits[p[i] & 15];
        // Starts a new line after every 32 bytes, that is 64 digits; the reader has to skip white
        // space between the braces.
        if (i % 32 == 31)
            hex += "\n      ";
    }
    // The picture's data names the graphic class first.
    std::string name = "TBitmap";
    // The length of the class name in one byte, followed by its letters: TBitmap has seven, which
    // gives 07 54 42 69 74 6D 61 70. Another name would need another length here.
    std::string prefix = "07";
    for (char ch : name) {
        // The cast keeps a letter above 127 from becoming a negative index where char is signed.
        prefix += digits[(unsigned char)ch >> 4];
        prefix += digits[ch & 15];
    }
    return prefix + hex;
}

// Brings together the ways a value can be written: joined strings, character codes, doubled
// quotes, hex numbers, sets, references, lists, collections and binary data. The raw string is
// split in one place to let in the generated picture. The tests compare against these exact
// values, so a change here needs one there.
std::string FullStream() {
    return R"(object StreamForm: TStreamForm
  Left = -4
  Top = $10
  BorderStyle = bsDialog
  Caption = 'Comunica'#231#245'es' +
    ' do ECF'
  ClientHeight = 200
  ClientWidth = 300
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = [fsBold, fsItalic]
  OldCreateOrder = False
  Position = poScreenCenter
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object Panel1: TPanel
    Left = 8
    Top = 8
    Width = 120
    Height = 40
    Anchors = [akLeft, akTop, akRight]
    BevelOuter = bvLowered
    Caption = 'It''s here'
    Color = $0000FF00
    TabOrder = 0
    OnClick = Panel1Click
    object Shape1: TShape
      Left = 2
      Top = 2
      Width = 10
      Height = 10
      Brush.Color = clRed
      Pen.Style = psClear
      Shape = stCircle
    end
  end
  object Panel2: TPanel
    Left = 8
    Top = 60
    Width = 100
    Height = 30
    Caption = ''
    ParentColor = True
    TabOrder = 1
  end
  object Image1: TImage
    Left = 150
    Top = 8
    Width = 20
    Height = 20
    Cursor = crHandPoint
    Center = True
    Picture.Data = {
      )" + BitmapData() +
           R"(}
  end
  object Thing1: TThing
    Ratio = 1.5
    Big = 1099511627776
    Flag = True
    Mode = tmDone
    Modes = [tmIdle, tmBusy]
    Tint = $00C0DCC0
    Pointer = crHourGlass
    Text = #77#101'm'#243'ria'
    Target = Panel2
    OnDone = ThingDone
    Lines.Strings = (
      'first'
      'second line')
    Items = <
      item
        Title = 'one'
        Weight = 1
      end
      item
        Title = 'two'
        Weight = -2
      end>
    Blob = {00FF10}
    Numbers = (3 -4 $10)
    Top = 40
  end
  object Timer1: TTimer
    Interval = 250
    OnTimer = Timer1Timer
    Left = 264
    Top = 16
  end
end
)";
}

// Files the text as a DFM resource under the class name, which is how CreateForm finds the stream
// of a form.
void AddStream(const std::string& className, const std::string& text) {
    platform::res::Add("DFM", className, std::vector<unsigned char>(text.begin(), text.end()));
}

class FormStream : public VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        // Component classes must be registered before a stream may name them; one that is not ends
        // the read with "Class ... not found".
        RegisterClasses({TPanel::StaticClass(), TShape::StaticClass(), TImage::StaticClass(),
                         TTimer::StaticClass(), TBevel::StaticClass(), TThing::StaticClass()});
        // The list outlives a test, so names from the one before would otherwise spoil the Loaded
        // order.
        g_loaded.clear();
    }
};

} // namespace

TEST_F(FormStream, FormIsBuiltFromItsStreamWithEveryKindOfValue) {
    AddStream("TStreamForm", FullStream());
    TStreamForm* form = nullptr;
    // The pointer's type tells which class to make, and so which stream to read.
    Application->CreateForm(form);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Name(), "StreamForm");
    // Codes 231 and 245 are the two accented letters, and the plus sign joins the string continued
    // on the next line.
    EXPECT_EQ(form->Caption(), "Comunicações do ECF"_ansi);
    EXPECT_EQ(form->Left(), -4);
    EXPECT_EQ(form->BorderStyle(), bsDialog);
    EXPECT_EQ(form->ClientWidth(), 300);
    EXPECT_EQ(form->ClientHeight(), 200);
    EXPECT_EQ(form->Font()->Style(), (TFontStyles{fsBold, fsItalic}));
    EXPECT_EQ(form->events, (std::vector<std::string>{"create, Panel1 bound"}));

    ASSERT_NE(form->Panel1, nullptr);
    EXPECT_EQ(form->Panel1->Parent(), form);
    EXPECT_EQ(form->Panel1->Caption(), "It's here");
    // The colour is stored as blue, green, red from the high byte down, so $0000FF00 is pure
    // green.
    EXPECT_EQ(form->Panel1->Color(), TColor(0x00FF00));
    EXPECT_EQ(form->Panel1->BevelOuter(), bvLowered);
    EXPECT_EQ(form->Panel1->Anchors(), (TAnchors{akLeft, akTop, akRight}));
    EXPECT_EQ(form->Panel1->Font()->Style(), (TFontStyles{fsBold, fsItalic}))
        << "ParentFont takes the form's";
    EXPECT_EQ(form->Panel2->Color(), clBtnFace) << "ParentColor takes the form's";
    EXPECT_EQ(form->Panel2->TabOrder(), 1);
    // Shows that the handler named in the stream is really connected, by firing the event and
    // looking for its trace.
    form->Panel1->Click();
    EXPECT_EQ(form->events.back(), "click");

    ASSERT_NE(form->Shape1, nullptr);
    EXPECT_EQ(form->Shape1->Parent(), form->Panel1);
    EXPECT_EQ(form->Shape1->Shape(), stCircle);
    EXPECT_EQ(form->Shape1->Brush()->Color(), clRed);
    EXPECT_EQ(form->Shape1->Pen()->Style(), psClear);

    ASSERT_NE(form->Image1->Picture()->Graphic(), nullptr);
    EXPECT_EQ(form->Image1->Picture()->Bitmap()->Width(), 2);
    EXPECT_EQ(form->Image1->Picture()->Bitmap()->Canvas()->Pixels(1, 0), clBlue);
    EXPECT_EQ(form->Image1->Cursor(), crHandPoint);

    TThing* thing = form->Thing1;
    ASSERT_NE(thing, nullptr);
    EXPECT_TRUE(thing->loadingSeenInConstructor);
    EXPECT_EQ(thing->Ratio, 1.5);
    // 1099511627776 is 2 to the power 40, which would be lost if the value passed through 32 bits.
    EXPECT_EQ(thing->Big, int64_t(1) << 40);
    EXPECT_TRUE(thing->Flag);
    EXPECT_EQ(thing->Mode, tmDone);
    EXPECT_EQ(thing->Modes, (TThingModes{tmIdle, tmBusy}));
    EXPECT_EQ(thing->Tint, clMoneyGreen);
    EXPECT_EQ(thing->Pointer, crHourGlass);
    EXPECT_EQ(thing->Text, "Memória"_ansi);
    EXPECT_EQ(thing->Target, form->Panel2) << "a reference to a component read later";
    thing->OnDone(thing);
    EXPECT_EQ(form->events.back(), "done");
    ASSERT_EQ(thing->Lines()->Count(), 2);
    EXPECT_EQ(thing->Lines()->Strings(1), "second line");
    ASSERT_EQ(thing->Items()->Count(), 2);
    EXPECT_EQ(static_cast<TThingItem*>(thing->Items()->Items(1))->Weight, -2);
    // The length is given because the first byte is zero and would otherwise end the literal at
    // once.
    EXPECT_EQ(thing->Blob, std::string("\x00\xFF\x10", 3));
    EXPECT_EQ(thing->Numbers, (std::vector<int32_t>{3, -4, 16}));
    EXPECT_EQ(form->Timer1->Interval(), 250u);
    // Components without a window keep where the designer placed them.
    EXPECT_EQ(form->Timer1->DesignInfo(), 264 | 16 << 16);
    // The stream gives Top = 40 and no Left, so the low half stays zero.
    EXPECT_EQ(thing->DesignInfo(), 40 << 16);

    // Only the form and TThing note their Loaded call, so the panels and the timer don't appear
    // here.
    EXPECT_EQ(g_loaded, (std::vector<std::string>{"StreamForm", "Thing1"}))
        << "the form first, then in creation order";
}

TEST_F(FormStream, ADerivedFormReadsItsAncestorsStreamFirst) {
    AddStream("TStreamForm", FullStream());
    // Lists only what differs. "inherited Panel1" must change the panel the ancestor's stream has
    // made and not create a second one, while Bevel1 is new and needs its field bound.
    AddStream("TDerivedForm", R"(inherited StreamForm: TDerivedForm
  Caption = 'Derived'
  inherited Panel1: TPanel
    Caption = 'Changed'
  end
  object Bevel1: TBevel
    Left = 1
    Shape = bsTopLine
  end
  inline Holder1: TPanel
    Caption = 'Inline'
  end
end
)");
    TDerivedForm* form = nullptr;
    Application->CreateForm(form);
    EXPECT_EQ(form->Caption(), "Derived");
    EXPECT_EQ(form->Panel1->Caption(), "Changed");
    ASSERT_NE(form->Bevel1, nullptr);
    EXPECT_EQ(form->Bevel1->Shape(), bsTopLine);
    // The derived stream doesn't mention Thing1, so it can only have come from the ancestor's.
    EXPECT_NE(form->Thing1, nullptr);
    auto* holder = dynamic_cast<TPanel*>(form->FindComponent("Holder1"));
    ASSERT_NE(holder, nullptr) << "an inline component not in the ancestor is made as a new one";
    EXPECT_EQ(holder->Parent(), form);
    EXPECT_EQ(holder->Caption(), "Inline");
}

TEST_F(FormStream, AFormClassWithoutAStreamIsRefused) {
    TNoStreamForm* form = nullptr;
    try {
        Application->CreateForm(form);
        // Reached only if no exception came; it ends the test there.
        FAIL();
    } catch (const EResNotFound& e) {
        EXPECT_EQ(e.Message(), "Resource TNoStreamForm not found");
    }
    // A failed creation must leave nothing behind: the variable is still null and Application owns
    // no half-made form.
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(Application->ComponentCount(), 0);
}

TEST_F(FormStream, BadStreamsNameTheFileLineAndWhatIsWrong) {
    struct Case {
        const char* body;
        const char* message;
    };
    const Case cases[] = {
        {"object F: TStreamForm\n  object X: TNoSuchThing\n  end\nend\n",
         "Class TNoSuchThing not found (Bad.dfm, line 2)"},
        {"object F: TStreamForm\n  object Panel1: TPanel\n    Colour = clRed\n  end\nend\n",
         "Error reading Panel1.Colour: Property Colour does not exist (Bad.dfm, line 3)"},
        {"object F: TStreamForm\n  Position = poSomewhere\nend\n",
         "Error reading F.Position: Invalid property value (Bad.dfm, line 2)"},
        {"object F: TStreamForm\n  OnCreate = NoSuchHandler\nend\n",
         "Error reading F.OnCreate: Method NoSuchHandler not found (Bad.dfm, line 2)"},
        {"object F: TStreamForm\n  object Thing1: TThing\n    Target = Ghost\n  end\nend\n",
         "Error reading Thing1.Target: Component Ghost not found (Bad.dfm, line 3)"},
        {"object F: TStreamForm\n  object Panel1: TShape\n  end\nend\n",
         "Field Panel1 of class TPanel cannot hold a TShape (Bad.dfm, line 2)"},
        {"object F: TStreamForm\n  Caption = 'open\nend\n", "Unterminated string (Bad.dfm, line 2)"},
        {"object F: TStreamForm\n  Left = 1\n", "'end' expected (Bad.dfm, line 3)"},
    };
    for (const auto& c : cases) {
        // Made directly and not through CreateForm, so no stored stream is read and the form holds
        // only what the case text puts there.
        TStreamForm* form = new TStreamForm(Application, 0);
        try {
            // The file name serves only the messages here, as the text itself is passed in.
            ReadComponentFromText(c.body, form, "Bad.dfm");
            // Records the failure and carries on, so the form is still freed and the other cases
            // still run.
            ADD_FAILURE() << "accepted: " << c.body;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message) << c.body;
        }
        EXPECT_FALSE(form->ComponentState().Contains(csLoading)) << "a failed read leaves no loading state";
        // Frees the form with whatever was read before the error, so that no case sees components
        // from the one before.
        form->Free();
    }
}
