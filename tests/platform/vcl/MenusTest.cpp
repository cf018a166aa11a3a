// Menus: shortcut texts, a main menu read from a form stream and kept in step with the window manager's
// menu, items chosen with the keyboard and by shortcut, radio groups, popup menus at a point and on a
// right click, and owner-drawn items.
#include <string>
#include <vector>

#include "platform/display/Drive.h"
#include "platform/testing/PlatformTest.h"
#include "platform/vcl/FormStream.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"

using namespace vcl;
using platform::testing::Advance;
using platform::testing::RunUntilIdle;

namespace {

// Keys typed once the next menu window is up (a user reads the menu before typing): the menu window is
// the next new top-level window, which has no caption.
void WhenMenuOpens(std::vector<std::string> keys) {
    // The keys are held by value because the handler runs after this function has returned. It
    // must be registered before the menu opens: the menu runs its own loop and holds up the caller
    // until it closes.
    platform::testing::Dialogs().WhenWindow("").Do([keys](HWND window) {
        char cls[32] = {};
        GetClassNameA(window, cls, sizeof cls);
        // This is the window class Windows gives to menus, so another window without a caption
        // would be noticed.
        EXPECT_STREQ(cls, "#32768");
        for (const std::string& k : keys) {
            std::string error;
            EXPECT_TRUE(platform::display::drive::PressKeys(k, error)) << error;
        }
    });
}

// The text comes back as the window manager holds it, with the hot key mark and, after a tab, the
// shortcut. The buffer starts zeroed, so a position without an item gives an empty string.
std::string MenuText(HMENU menu, int position) {
    char text[128] = {};
    GetMenuStringA(menu, UINT(position), text, sizeof text, MF_BYPOSITION);
    return text;
}

// The tests build their own form or popup menu and compare two sides of it: the item components
// and the window manager's menu behind their handles. Opening a menu blocks until it closes, so
// what is to happen in it is registered beforehand.
class Menus : public platform::testing::PlatformTest {
protected:
    void TearDown() override {
        DoneApplication();
        PlatformTest::TearDown();
    }
};

// A form whose published handlers the stream names.
class TMenuForm : public TForm {
    VCL_CLASS(TMenuForm, TForm)
public:
    explicit TMenuForm(TComponent* AOwner) : TForm(AOwner, 0) {}
    // These fields start null and are filled while the stream is read, each by the object of the
    // same name. Items without a field, such as LeituraX, are reached through their parent.
    TMainMenu* MainMenu1 = nullptr;
    TMenuItem* Arquivo = nullptr;
    TMenuItem* Salvar = nullptr;
    TMenuItem* Sair = nullptr;
    TMenuItem* Relatorios = nullptr;
    TMenuItem* Ajuda = nullptr;
    // Names of the clicked items in the order of the clicks, so tests can check the sequence as
    // well as the choice.
    std::vector<std::string> clicks;
    void ItemClick(TObject* Sender) { clicks.push_back(static_cast<TMenuItem*>(Sender)->Name()); }

private:
    // Ties the names used in the stream to members. A field's name must match the object's name
    // there, and the method's name must match the value given for OnClick.
    static void DescribeClass(TClassBuilder<TMenuForm>& c) {
        c.Field("MainMenu1", &TMenuForm::MainMenu1)
            .Field("Arquivo", &TMenuForm::Arquivo)
            .Field("Salvar", &TMenuForm::Salvar)
            .Field("Sair", &TMenuForm::Sair)
            .Field("Relatorios", &TMenuForm::Relatorios)
            .Field("Ajuda", &TMenuForm::Ajuda)
            .Method("ItemClick", &TMenuForm::ItemClick);
    }
};

// Nested objects become submenu items. The shortcut 16467 is 16384 + 83, the Ctrl flag plus the
// code of S. Ajuda starts hidden and ReducaoZ disabled, so the tests can see how both states reach
// the window manager.
const char* kMenuStream =
    "object FMenu: TMenuForm\n"
    "  Left = 10\n  Top = 10\n  Width = 400\n  Height = 300\n"
    "  Menu = MainMenu1\n"
    "  object MainMenu1: TMainMenu\n"
    "    Left = 16\n    Top = 8\n"
    "    object Arquivo: TMenuItem\n"
    "      Caption = '&Arquivo'\n"
    "      OnClick = ItemClick\n"
    "      object Salvar: TMenuItem\n"
    "        Caption = '&Salvar'\n        ShortCut = 16467\n        OnClick = ItemClick\n"
    "      end\n"
    "      object N1: TMenuItem\n        Caption = '-'\n      end\n"
    "      object Relatorios: TMenuItem\n"
    "        Caption = 'Relat'#243'rios &fiscais'\n"
    "        object LeituraX: TMenuItem\n"
    "          Caption = 'Leitura &X'\n          Checked = True\n"
    "          RadioItem = True\n          GroupIndex = 1\n          OnClick = ItemClick\n"
    "        end\n"
    "        object ReducaoZ: TMenuItem\n"
    "          Caption = 'Redu'#231#227'o &Z'\n          RadioItem = True\n"
    "          GroupIndex = 1\n          Enabled = False\n"
    "        end\n"
    "      end\n"
    "      object Sair: TMenuItem\n"
    "        Caption = 'Sai&r'\n        OnClick = ItemClick\n"
    "      end\n"
    "    end\n"
    "    object Ajuda: TMenuItem\n"
    "      Caption = 'A&juda'\n      Visible = False\n"
    "    end\n"
    "  end\n"
    "end\n";

TMenuForm* NewMenuForm() {
    auto* form = New<TMenuForm>(Application.Get());
    // The menu is complete before the form is shown, so the window comes up with its menu bar
    // already in place.
    ReadComponentFromText(kMenuStream, form);
    form->Show();
    RunUntilIdle();
    return form;
}

TEST(ShortCuts, TextsReadBackToTheSameKeys) {
    // Modifiers are written in a fixed order, Shift, Ctrl, then Alt, whatever the order in the
    // set.
    struct {
        TShortCut key;
        const char* text;
    } cases[] = {
        {ShortCut('S', TShiftState{ssCtrl}), "Ctrl+S"},
        {ShortCut(VK_F12, TShiftState{ssShift}), "Shift+F12"},
        {ShortCut(VK_DELETE, TShiftState{ssAlt}), "Alt+Del"},
        {ShortCut('A', TShiftState{ssShift, ssCtrl}), "Shift+Ctrl+A"},
        {ShortCut(VK_F1, TShiftState{}), "F1"},
        {ShortCut(VK_RETURN, TShiftState{ssCtrl, ssAlt}), "Ctrl+Alt+Enter"},
        {ShortCut('7', TShiftState{}), "7"},
        {ShortCut(VK_PRIOR, TShiftState{}), "PgUp"},
        {ShortCut(VK_ESCAPE, TShiftState{}), "Esc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShortCutToText(c.key), c.text);
        EXPECT_EQ(TextToShortCut(c.text), c.key) << c.text;
    }
    EXPECT_EQ(TextToShortCut("ctrl + s"), ShortCut('S', TShiftState{ssCtrl})) << "case and spaces ignored";
    // In turn: nothing at all, a modifier without a key, an unknown key name, a key before its
    // modifier, and a function key beyond the known ones. Each gives scNone instead of an
    // exception.
    for (const char* bad : {"", "Ctrl+", "Ctrl+Nada", "S+Ctrl", "F25"})
        EXPECT_EQ(TextToShortCut(bad), scNone) << bad;
    EXPECT_EQ(ShortCutToText(scNone), "");
    WORD key = 0;
    TShiftState shift;
    ShortCutToKey(16467, key, shift);
    EXPECT_EQ(key, 'S');
    EXPECT_EQ(shift, TShiftState{ssCtrl});
    // A single mark is dropped and a doubled one becomes a plain ampersand.
    EXPECT_EQ(StripHotkey("&Relat\xF3rios && C&ia"), "Relat\xF3rios & Cia");
}

TEST_F(Menus, AMainMenuReadFromAStreamIsTheFormsMenuBar) {
    TMenuForm* form = NewMenuForm();
    ASSERT_NE(form->MainMenu1, nullptr);
    // The designer position is packed into one number, Left in the low 16 bits and Top above them;
    // the shift binds tighter than the bar.
    EXPECT_EQ(form->MainMenu1->DesignInfo(), 16 | 8 << 16);
    TMenuItem* root = form->MainMenu1->Items();
    // The root counts both top-level items, the hidden one too, while the window manager's bar
    // below has just one.
    ASSERT_EQ(root->Count(), 2);
    EXPECT_EQ(form->Arquivo->Parent(), root);
    EXPECT_EQ(form->Arquivo->GetParentMenu(), form->MainMenu1);
    EXPECT_EQ(form->Relatorios->Count(), 2);
    EXPECT_EQ(form->Relatorios->Items(0)->GetParentMenu(), form->MainMenu1);

    HMENU bar = GetMenu(form->Handle());
    ASSERT_EQ(bar, form->MainMenu1->Handle());
    ASSERT_EQ(GetMenuItemCount(bar), 1) << "the hidden item is left out";
    EXPECT_EQ(MenuText(bar, 0), "&Arquivo");
    HMENU file = GetSubMenu(bar, 0);
    ASSERT_EQ(file, form->Arquivo->Handle());
    // Salvar, the separator, Relatorios and Sair, in stream order; the positions used below rely
    // on it.
    ASSERT_EQ(GetMenuItemCount(file), 4);
    EXPECT_EQ(MenuText(file, 0), "&Salvar\tCtrl+S");
    EXPECT_TRUE(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR);
    // The command number is what links a choice in the window manager's menu to the component.
    EXPECT_EQ(GetMenuItemID(file, 3), form->Sair->Command());
    HMENU reports = GetSubMenu(file, 2);
    EXPECT_TRUE(GetMenuState(reports, 0, MF_BYPOSITION) & MF_CHECKED);
    EXPECT_TRUE(GetMenuState(reports, 1, MF_BYPOSITION) & MF_GRAYED);

    // Changes reach the window manager's menus at once.
    form->Salvar->SetCaption("&Gravar");
    form->Salvar->SetEnabled(false);
    // The handle was taken before the changes and is used on through the steps below, so the menu
    // has to be updated in place and not built anew.
    EXPECT_EQ(MenuText(file, 0), "&Gravar\tCtrl+S");
    EXPECT_TRUE(GetMenuState(file, 0, MF_BYPOSITION) & MF_GRAYED);
    form->Ajuda->SetVisible(true);
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    auto* extra = new TMenuItem(form);
    extra->SetCaption("&Imprimir");
    // Goes in after Salvar and pushes the separator and the items behind it down by one.
    form->Arquivo->Insert(1, extra);
    EXPECT_EQ(GetMenuItemCount(file), 5);
    EXPECT_EQ(MenuText(file, 1), "&Imprimir");
    EXPECT_EQ(extra->MenuIndex(), 1);
    // Index 4 is the last of five places; the items between close the gap.
    extra->SetMenuIndex(4);
    EXPECT_EQ(MenuText(file, 4), "&Imprimir");
    // Delete takes the item out of the menu without freeing it, so it can still be asked for its
    // parent and has to be freed separately.
    form->Arquivo->Delete(4);
    EXPECT_EQ(GetMenuItemCount(file), 4);
    EXPECT_EQ(extra->Parent(), nullptr);
    EXPECT_THROW(form->Arquivo->Add(form->Sair), EMenuError) << "an item sits in one place";
    extra->Free();
    // Freeing an item also takes it out of its parent's menu, together with its submenu.
    form->Relatorios->Free();
    EXPECT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(form->Relatorios, nullptr) << "the field is cleared";

    // A menu freed while the form shows it leaves the form without a menu bar.
    UINT sair = form->Sair->Command();
    form->MainMenu1->Free();
    EXPECT_EQ(form->MenuComponent(), nullptr);
    EXPECT_EQ(GetMenu(form->Handle()), nullptr);
    // The number was saved before the item was freed. A late command carrying it must find no item
    // and click nothing.
    SendMessageA(form->Handle(), WM_COMMAND, sair, 0);
    EXPECT_TRUE(form->clicks.empty());
}

TEST_F(Menus, ItemsAreChosenWithTheKeyboardAndByShortCut) {
    TMenuForm* form = NewMenuForm();
    // Alt+A opens "Arquivo" (its click comes first, as the menu opens), R picks "Sair".
    WhenMenuOpens({"R"});
    // The key call returns after the menu has closed, since the answer registered above is given
    // inside the menu's own loop. R is free for Sair because Salvar is marked on S and Relatorios
    // on f.
    platform::testing::PressKeys("Alt+A");
    RunUntilIdle();
    EXPECT_EQ(form->clicks, (std::vector<std::string>{"Arquivo", "Sair"}));

    // Shortcuts go through the program's own message loop, as keys reach controls there first.
    auto pressInTheProgram = [](const char* keys) {
        std::string error;
        EXPECT_TRUE(platform::display::drive::PressKeys(keys, error)) << error;
        Application->ProcessMessages();
    };
    form->clicks.clear();
    pressInTheProgram("Ctrl+S");
    EXPECT_EQ(form->clicks, std::vector<std::string>{"Salvar"});
    // Clicks are not cleared again, so the single entry left below shows that the second Ctrl+S
    // added nothing.
    form->Salvar->SetEnabled(false);
    pressInTheProgram("Ctrl+S");
    EXPECT_EQ(form->clicks, std::vector<std::string>{"Salvar"}) << "a disabled item is not clicked";
}

TEST_F(Menus, CheckingARadioItemUnchecksItsGroup) {
    auto* menu = New<TPopupMenu>(Application.Get());
    std::vector<TMenuItem*> items;
    // Items 0, 1 and 3 share group 1; item 2 is alone in group 2 and must not be touched by the
    // others.
    for (int group : {1, 1, 2, 1}) {
        auto* item = new TMenuItem(menu);
        item->SetRadioItem(true);
        item->SetGroupIndex(uint8_t(group));
        menu->Items()->Add(item);
        items.push_back(item);
    }
    items[0]->SetChecked(true);
    items[2]->SetChecked(true);
    // Checking item 3 has to uncheck item 0, its group's earlier choice.
    items[3]->SetChecked(true);
    EXPECT_FALSE(items[0]->Checked());
    EXPECT_TRUE(items[2]->Checked()) << "another group";
    EXPECT_TRUE(items[3]->Checked());
    HMENU h = menu->Handle();
    EXPECT_FALSE(GetMenuState(h, 0, MF_BYPOSITION) & MF_CHECKED);
    EXPECT_TRUE(GetMenuState(h, 3, MF_BYPOSITION) & MF_CHECKED);
    MENUITEMINFOA mii{};
    mii.cbSize = sizeof mii;
    // Whether an item shows a bullet instead of a tick is part of its type, not its state, so
    // GetMenuState is not enough here.
    mii.fMask = MIIM_FTYPE;
    GetMenuItemInfoA(h, 3, TRUE, &mii);
    EXPECT_TRUE(mii.fType & MFT_RADIOCHECK);

    items[1]->SetAutoCheck(true);
    // With AutoCheck the click itself checks the item, and the group rule applies just as when it
    // is checked in code.
    items[1]->Click();
    EXPECT_TRUE(items[1]->Checked());
    EXPECT_FALSE(items[3]->Checked());
}

TEST_F(Menus, APopupMenuRunsAtAPointAndOnARightClick) {
    auto* form = new TForm(Application, 0);
    form->SetBounds(50, 50, 300, 200);
    auto* menu = New<TPopupMenu>(form);
    std::vector<std::string> clicks;
    for (const char* caption : {"&Copiar", "-", "Co&lar", "&Excluir"}) {
        auto* item = new TMenuItem(form);
        item->SetCaption(caption);
        // The caption is recorded with its hot key mark, so the expected text below carries it
        // too.
        item->OnClick = [&clicks](TObject* s) { clicks.push_back(static_cast<TMenuItem*>(s)->Caption()); };
        menu->Items()->Add(item);
    }
    int popups = 0;
    // Counted over the whole test: two from the alignment loop, one from the keyboard choice and
    // one from the right click make 4.
    menu->OnPopup = [&](TObject*) { ++popups; };
    form->SetPopupMenu(menu);
    form->Show();
    RunUntilIdle();

    // The menu's corner is at the point: the top-left one, or the top-right one for paRight.
    RECT shown{};
    for (TPopupAlignment alignment : {paLeft, paRight}) {
        menu->SetAlignment(alignment);
        platform::testing::Dialogs().WhenWindow("").Do([&shown](HWND w) {
            // The position must be read before Escape closes the window. Popup returns after that,
            // so the rectangle is filled in when the checks run.
            GetWindowRect(w, &shown);
            std::string error;
            EXPECT_TRUE(platform::display::drive::PressKeys("Escape", error)) << error;
        });
        menu->Popup(120, 90);
        EXPECT_EQ(alignment == paLeft ? shown.left : shown.right, 120);
        EXPECT_EQ(shown.top, 90);
        Advance(1000);
    }
    menu->SetAlignment(paLeft);

    // The separator is passed over.
    WhenMenuOpens({"Down", "Down", "Enter"});
    // The first Down selects Copiar and the second goes past the separator to "Co&lar", which
    // Enter picks.
    menu->Popup(120, 90);
    EXPECT_TRUE(clicks.empty()) << "the command comes through the message queue";
    RunUntilIdle();
    EXPECT_EQ(clicks, std::vector<std::string>{"Co&lar"});
    EXPECT_EQ(popups, 3);

    // A right click on the form shows its popup menu there; Esc leaves it without a choice.
    clicks.clear();
    Advance(1000);
    // A screen point inside the form, which covers 50 to 350 across and 50 to 250 down.
    POINT at = {150, 150};
    WhenMenuOpens({"Escape"});
    platform::display::drive::Click(at, 1);
    RunUntilIdle();
    EXPECT_EQ(popups, 4);
    EXPECT_EQ(menu->PopupComponent(), form);
    EXPECT_TRUE(clicks.empty());

    // No answer is registered for a menu this time, as none should open; the unchanged count shows
    // it.
    menu->SetAutoPopup(false);
    Advance(1000);
    platform::display::drive::Click(at, 1);
    RunUntilIdle();
    EXPECT_EQ(popups, 4) << "without AutoPopup the right click shows nothing";
}

TEST_F(Menus, OwnerDrawnItemsAreMeasuredAndDrawnByTheirHandlers) {
    auto* form = new TForm(Application, 0);
    form->Show();
    auto* menu = New<TPopupMenu>(form);
    menu->SetOwnerDraw(true);
    // Holds copies of what each draw call was given, because the checks run after the menu has
    // closed.
    struct Drawn {
        std::string caption;
        TRect rect;
        TOwnerDrawState state;
    };
    std::vector<std::string> measured;
    std::vector<Drawn> drawn;
    // Once one pixel is wrong this stays false, whatever later draws do.
    bool paintedAsAsked = true;
    for (const char* caption : {"Primeiro", "-", "Segundo"}) {
        auto* item = new TMenuItem(form);
        item->SetCaption(caption);
        menu->Items()->Add(item);
        item->OnMeasureItem = [&measured](TObject* s, TCanvas*, int& w, int& h) {
            measured.push_back(static_cast<TMenuItem*>(s)->Caption());
            w = 120;
            // Separators get their own height, which makes the stacking check meaningful: the
            // third item starts at 30 + 6 = 36.
            h = static_cast<TMenuItem*>(s)->IsLine() ? 6 : 30;
        };
        item->OnAdvancedDrawItem = [&](TObject* s, TCanvas* c, TRect r, TOwnerDrawState st) {
            drawn.push_back({static_cast<TMenuItem*>(s)->Caption(), r, st});
            TColor colour = st.Contains(odSelected) ? clRed : clLime;
            c->Brush()->SetColor(colour);
            c->FillRect(r);
            // Reads a pixel back from the same canvas right after filling. Five rows down is the
            // last row of a separator 6 high, so a lower one would put the probe outside the item.
            paintedAsAsked =
                paintedAsAsked && GetPixel(c->Handle(), r.left + 5, r.top + 5) == COLORREF(colour);
        };
    }
    // Disabled so that its draw call must carry the grayed state.
    menu->Items()->Items(2)->SetEnabled(false);
    WhenMenuOpens({"Down", "Escape"});
    menu->Popup(40, 40);
    EXPECT_EQ(measured, (std::vector<std::string>{"Primeiro", "-", "Segundo"}));
    // Three draws as the menu opens and at least one more when Down moves the selection.
    ASSERT_GE(drawn.size(), 4u);
    EXPECT_EQ(drawn[0].rect.Height(), 30);
    EXPECT_EQ(drawn[1].rect.Height(), 6);
    EXPECT_EQ(drawn[2].rect.top, 36) << "items stack by their measured heights";
    EXPECT_TRUE(drawn[2].state.Contains(odGrayed));
    bool selectedDrawn = false;
    // The whole list is searched because the number and order of redraws is not fixed.
    for (const Drawn& d : drawn)
        if (d.caption == "Primeiro" && d.state.Contains(odSelected))
            selectedDrawn = true;
    EXPECT_TRUE(selectedDrawn) << "the item under the selection is drawn again, selected";
    EXPECT_TRUE(paintedAsAsked) << "the canvas draws on the menu's window";

    // Without handlers of its own an owner-drawn item draws the classic look; OnDrawItem is the older
    // handler, used when there is no advanced one.
    TMenuItem* second = menu->Items()->Items(0);
    // The advanced handler has to be removed first, or OnDrawItem would not be called.
    second->OnAdvancedDrawItem = nullptr;
    std::vector<bool> selections;
    second->OnDrawItem = [&](TObject*, TCanvas*, TRect, bool selected) { selections.push_back(selected); };
    Advance(1000);
    WhenMenuOpens({"Down", "Escape"});
    menu->Popup(40, 40);
    EXPECT_FALSE(selections.empty());
    // The last draw is the one that counts: earlier ones, before Down, may show the item
    // unselected.
    EXPECT_TRUE(selections.back()) << "drawn selected once the key moved onto it";
}

TEST_F(Menus, AnOwnerDrawnMainMenuIsDrawnThroughItsForm) {
    TMenuForm* form = NewMenuForm();
    std::vector<std::string> measured;
    std::vector<TRect> drawn;
    form->Arquivo->OnMeasureItem = [&](TObject*, TCanvas*, int& w, int& h) {
        measured.push_back("Arquivo");
        // The height is left as it was passed in; for this bar item the width alone is checked.
        w = 70;
        (void)h;
    };
    form->Arquivo->OnAdvancedDrawItem = [&](TObject*, TCanvas* c, TRect r, TOwnerDrawState) {
        drawn.push_back(r);
        c->Brush()->SetColor(clBlue);
        c->FillRect(r);
    };
    form->MainMenu1->SetOwnerDraw(true);
    // The menu bar belongs to the window's frame, not its client area, so the frame has to be
    // invalidated for the bar to be measured and drawn again.
    RedrawWindow(form->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    RunUntilIdle();
    EXPECT_FALSE(measured.empty());
    ASSERT_FALSE(drawn.empty());
    // The item must be drawn exactly as wide as its handler asked, with nothing added.
    EXPECT_EQ(drawn.back().Width(), 70);
    RECT item{};
    // The rectangle comes in screen coordinates, which lets the pixel be read straight from the
    // screen.
    ASSERT_TRUE(GetMenuItemRect(form->Handle(), GetMenu(form->Handle()), 0, &item));
    EXPECT_EQ(platform::testing::PixelAt(POINT{item.left + 3, item.top + 3}), COLORREF(RGB(0, 0, 255)));
}

TEST_F(Menus, AnOwnerDrawnItemWithoutHandlersDrawsItsImageAndCaption) {
    auto* form = new TForm(Application, 0);
    form->Show();
    auto* images = New<TImageList>(form);
    images->SetWidth(8);
    images->SetHeight(8);
    TBitmap red;
    red.SetSize(8, 8);
    red.Canvas()->Brush()->SetColor(clRed);
    // A solid image makes the later count exact: 8 by 8 pixels of a colour found nowhere else in
    // the menu.
    red.Canvas()->FillRect(TRect(0, 0, 8, 8));
    images->Add(&red, nullptr);
    auto* menu = New<TPopupMenu>(form);
    menu->SetImages(images);
    menu->SetOwnerDraw(true);
    auto* item = new TMenuItem(form);
    item->SetCaption("&Imprimir");
    item->SetImageIndex(0);
    menu->Items()->Add(item);
    int redPixels = 0, textPixels = 0;
    // The pixels are counted while the menu is still up; Escape comes last because it takes the
    // window away.
    platform::testing::Dialogs().WhenWindow("").Do([&](HWND w) {
        RECT r;
        GetClientRect(w, &r);
        for (int y = 0; y < r.bottom; ++y)
            for (int x = 0; x < r.right; ++x) {
                COLORREF c = platform::testing::PixelAt(w, POINT{x, y});
                redPixels += c == RGB(255, 0, 0);
                // The menu text colour is a system colour constant, so it must be turned into real
                // RGB before it can match a pixel.
                textPixels += c == COLORREF(ColorToRGB(clMenuText));
            }
        std::string error;
        EXPECT_TRUE(platform::display::drive::PressKeys("Escape", error)) << error;
    });
    menu->Popup(30, 30);
    // Exactly 64 means the image was neither clipped nor stretched nor drawn twice. The caption
    // has a loose minimum instead, as its pixel count depends on the font.
    EXPECT_EQ(redPixels, 64) << "the image, whole";
    EXPECT_GT(textPixels, 10) << "the caption";
}

} // namespace
