#include "platform/vcl/Inspector.h"

#include "platform/display/Inspect.h"
#include "platform/vcl/Controls.h"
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

bool Published(TControl* c, const char* name, TTypeKind kind) {
    return IsPublishedProp(c, name) && PropType(c, name) == kind;
}

void Fill(TControl* c, Node& n) {
    n.isControl = true;
    n.name = c->Name();
    n.className = c->ClassName();
    if (!n.hwnd) {
        n.caption = c->Text();
    }
    n.properties.push_back({"Color", Hex(static_cast<uint32_t>(c->Color()))});
    n.properties.push_back({"Font.Color", Hex(static_cast<uint32_t>(c->Font()->Color()))});
    if (IsPublishedProp(c, "Checked")) {
        n.properties.push_back({"Checked", GetOrdProp(c, "Checked") ? "1" : "0"});
    }
    if (Published(c, "ItemIndex", tkInteger)) {
        n.properties.push_back({"ItemIndex", std::to_string(GetOrdProp(c, "ItemIndex"))});
    }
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
        for (HWND h = hwnd; h; h = (GetWindowLongA(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : nullptr) {
            parentEnabled = parentEnabled && IsWindowEnabled(h);
        }
        TPoint origin = parent->ClientOrigin();
        for (int i = 0; i < parent->ControlCount(); ++i) {
            TControl* c = parent->Controls(i);
            if (dynamic_cast<TWinControl*>(c)) {
                continue;
            }
            Node n;
            TRect r = c->BoundsRect();
            n.screen = {r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y};
            n.visible = c->IsVisibleOnScreen();
            n.enabled = parentEnabled && c->Enabled();
            Fill(c, n);
            out.push_back(std::move(n));
        }
        return out;
    }
};

} // namespace

void InstallControlInspector() {
    static Inspector inspector;
    platform::display::SetControlInspector(&inspector);
}

} // namespace vcl::detail
