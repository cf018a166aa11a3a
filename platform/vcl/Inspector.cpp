/*
 * Lets the display layer look into forms: it turns controls into Node records and reads property
 * values by component name. Windowed controls are found through their HWND, windowless ones by
 * walking their parent's children, and both pass through Fill, which gathers the properties.
 * Values come mainly from published property information, so existence and kind are checked before
 * a getter is called. InstallControlInspector has to run before the display layer can reach any of
 * this.
 */
#include "platform/vcl/Inspector.h"

#include "platform/display/Inspect.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TypInfo.h"

#include <cstdio>

namespace vcl::detail {
namespace {

using platform::display::Node;

std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

// Converts to UTF-8 before escaping: in some double-byte code pages a trailing byte can equal a
// backslash, while in UTF-8 bytes below 0x80 are always whole characters.
std::string Quoted(const AnsiString& ansi) {
    std::string out = "\"";
    for (char c : AnsiToUtf8(ansi)) {
        switch (c) {
        case '"':
        case '\\':
            out += '\\';
            out += c;
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out + "\"";
}

// The kind is asked for only once the property is known to be published, and it tells which getter
// fits.
bool Published(TControl* c, const char* name, TTypeKind kind) {
    return IsPublishedProp(c, name) && PropType(c, name) == kind;
}

// The size a label's caption takes in its font, as the label draws it (a word-wrapped one within its
// width); nothing for an empty caption.
void AddTextExtent(TCustomLabel* label, Node& n) {
    const AnsiString caption = label->Caption();
    if (caption.empty())
        return;
    // DT_CALCRECT measures without drawing. With DT_NOPREFIX an ampersand counts as text; without
    // it "&File" measures as "File".
    UINT flags = DT_CALCRECT | DT_EXPANDTABS | (label->WordWrap() ? UINT(DT_WORDBREAK) : UINT(DT_SINGLELINE));
    if (!label->ShowAccelChar())
        flags |= DT_NOPREFIX;
    HDC dc = GetDC(nullptr);
    TCanvas canvas;
    canvas.SetHandle(dc);
    canvas.SetFont(label->Font());
    // The right edge is the wrapping limit for a wrapped label; for a single line DT_CALCRECT
    // extends it from 0.
    RECT r{0, 0, label->WordWrap() ? label->Width() : 0, 0};
    DrawTextA(canvas.Handle(), caption.c_str(), int(caption.size()), &r, flags);
    // The canvas lets go of the screen DC before it is released, so it does not end up holding a
    // dead handle.
    canvas.SetHandle(nullptr);
    ReleaseDC(nullptr, dc);
    n.properties.push_back(
        {"TextExtent", std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top)});
}

void Fill(TControl* c, Node& n) {
    n.isControl = true;
    n.name = c->Name();
    n.className = c->ClassName();
    // A node that already has a window keeps the caption it came with.
    if (!n.hwnd) {
        n.caption = c->Text();
    }
    // The stored TColor is written unresolved, so a system colour shows its symbolic code and not
    // the RGB on screen.
    n.properties.push_back({"Color", Hex(static_cast<uint32_t>(c->Color()))});
    n.properties.push_back({"Font.Color", Hex(static_cast<uint32_t>(c->Font()->Color()))});
    if (IsPublishedProp(c, "Checked")) {
        n.properties.push_back({"Checked", GetOrdProp(c, "Checked") ? "1" : "0"});
    }
    if (Published(c, "ItemIndex", tkInteger)) {
        n.properties.push_back({"ItemIndex", std::to_string(GetOrdProp(c, "ItemIndex"))});
    }
    // Other classes may publish an Items that is not a string list, so the kind check is followed
    // by a cast. Strings a and b give ["a","b"], an empty list gives [].
    for (const char* list : {"Lines", "Items"}) {
        if (!Published(c, list, tkClass)) {
            continue;
        }
        auto* strings = dynamic_cast<TStrings*>(GetObjectProp(c, list));
        if (!strings) {
            continue;
        }
        std::string text = "[";
        for (int i = 0; i < strings->GetCount(); ++i) {
            text += (i ? "," : "") + Quoted(strings->Get(i));
        }
        n.properties.push_back({list, text + "]"});
    }
    if (auto* label = dynamic_cast<TCustomLabel*>(c))
        AddTextExtent(label, n);
}

// The component named `name` among `owner` and everything it owns, depth first.
TComponent* FindOwned(TComponent* owner, const std::string& name) {
    if (!owner) {
        return nullptr;
    }
    if (owner->Name() == name) {
        return owner;
    }
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        if (TComponent* found = FindOwned(owner->Components(i), name)) {
            return found;
        }
    }
    return nullptr;
}

// Forms are searched in Screen order before the application's own components, so with duplicate
// names the first form's match wins.
TComponent* FindNamedComponent(const std::string& name) {
    for (int i = 0; i < Screen->CustomFormCount(); ++i) {
        if (TComponent* found = FindOwned(Screen->CustomForms(i), name)) {
            return found;
        }
    }
    return Application.Exists() ? FindOwned(Application, name) : nullptr;
}

// A published value as the object inspector would show it (floats with '.').
bool PropertyText(TObject* object, const std::string& prop, std::string& value) {
    switch (PropType(object, prop)) {
    case tkString:
        value = GetStrProp(object, prop);
        return true;
    case tkInteger:
    case tkInt64:
        value = std::to_string(GetOrdProp(object, prop));
        return true;
    case tkChar:
        value = std::string(1, char(GetOrdProp(object, prop)));
        return true;
    case tkEnumeration:
        value = GetEnumProp(object, prop);
        return true;
    case tkSet:
        value = GetSetProp(object, prop, true);
        return true;
    case tkFloat: {
        // Works on a copy, leaving the global format settings as they are.
        TFormatSettings settings = FormatSettings;
        settings.DecimalSeparator = '.';
        value = FloatToStr(GetFloatProp(object, prop), settings);
        return true;
    }
    // Object properties and other kinds have no text form here; ReadProperty reports them as not
    // readable.
    default:
        return false;
    }
}

class Inspector final : public platform::display::ControlInspector {
public:
    bool Describe(HWND hwnd, Node& node) override {
        TWinControl* c = FindControl(hwnd);
        if (!c) {
            return false;
        }
        Fill(c, node);
        return true;
    }

    std::vector<Node> WindowlessChildren(HWND hwnd) override {
        std::vector<Node> out;
        TWinControl* parent = FindControl(hwnd);
        if (!parent) {
            return out;
        }
        bool parentEnabled = true;
        // IsWindowEnabled looks at one window's own state, so the ancestors are checked too. The
        // climb ends at the first window without WS_CHILD, because GetParent would return the
        // owner of a popup, which does not contain it.
        for (HWND h = hwnd; h; h = (GetWindowLongA(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : nullptr) {
            parentEnabled = parentEnabled && IsWindowEnabled(h);
        }
        TPoint origin = parent->ClientOrigin();
        for (int i = 0; i < parent->ControlCount(); ++i) {
            TControl* c = parent->Controls(i);
            // Windowed children are left out, as Describe covers them through their own HWND.
            if (dynamic_cast<TWinControl*>(c)) {
                continue;
            }
            Node n;
            TRect r = c->BoundsRect();
            // Bounds are relative to the parent's client area: with the origin at (100, 50), a
            // control at (8, 8) to (48, 24) becomes (108, 58) to (148, 74).
            n.screen = {r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y};
            n.visible = c->IsVisibleOnScreen();
            n.enabled = parentEnabled && c->Enabled();
            Fill(c, n);
            out.push_back(std::move(n));
        }
        return out;
    }

    // Returns false with the reason in why, converted to UTF-8 for the reader.
    bool ReadProperty(const std::string& component, const std::string& property, std::string& value,
                      std::string& why) override {
        TObject* object = FindNamedComponent(component);
        if (!object) {
            why = "no component named @" + AnsiToUtf8(component);
            return false;
        }
        // "Font.Color": every part but the last names an object property.
        std::string path = property;
        // For "Font.Color" one pass replaces object by the Font object and leaves "Color" in path.
        // A null object property fails just like a missing one, so object is not null after the
        // loop.
        for (size_t dot; (dot = path.find('.')) != std::string::npos; path = path.substr(dot + 1)) {
            const std::string part = path.substr(0, dot);
            object = IsPublishedProp(object, part) && PropType(object, part) == tkClass
                         ? GetObjectProp(object, part)
                         : nullptr;
            if (!object) {
                why = "@" + AnsiToUtf8(component) + " has no object property " + AnsiToUtf8(part);
                return false;
            }
        }
        if (!IsPublishedProp(object, path) || !PropertyText(object, path, value)) {
            why = "@" + AnsiToUtf8(component) + " has no readable property " + AnsiToUtf8(property);
            return false;
        }
        return true;
    }
};

} // namespace

void InstallControlInspector() {
    // A function-local static outlives the call, so the registered pointer stays valid; calling
    // again installs the same object.
    static Inspector inspector;
    platform::display::SetControlInspector(&inspector);
}

} // namespace vcl::detail
