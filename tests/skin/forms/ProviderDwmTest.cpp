// Composition bound by name (absent, present and off, present and on, an older system), the task bar's
// thumbnail and live preview drawn from the frame cache, and the hand-shake with the skin-design tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/OptionalApis.h"
#include "platform/testing/PlatformTest.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/shell/shellapi.h"
#include "skin/core/acStartup.h"
#include "skin/core/sSkinManager.h"
#include "skin/forms/sSkinProvider.h"
#include "tests/skin/kit/FrameKit.h"

namespace {

using platform::testing::OptionalApiCalls;
using platform::testing::OptionalApis;
using skin::TsSkinProvider;

// Keeps the order of the calls and drops their arguments, so a test can compare the whole log with
// a list of names.
std::vector<std::string> CallNames() {
    std::vector<std::string> names;
    for (const auto& c : OptionalApiCalls())
        names.push_back(c.name);
    return names;
}

OptionalApis::Options Dwm(bool Present, bool Composition) {
    OptionalApis::Options o;
    o.dwmapi = Present;
    o.compositionEnabled = Composition;
    return o;
}

// The bound library and the preview state outlive a single test, so both are reset before and
// after each one. Tests that free their own form set the pointer to null, which the delete in
// TearDown accepts; the provider is owned by the form and goes with it.
class ProviderDwm : public platform::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        skin::FreeDwmLibrary();
        skin::ResetPreviewState();
    }
    void TearDown() override {
        delete form;
        skin::FreeDwmLibrary();
        skin::ResetPreviewState();
        vcl::DoneApplication();
        PlatformTest::TearDown();
    }
    // A form with a provider whose frame cache is a Width x Height picture.
    TsSkinProvider* Provided(int Width, int Height) {
        form = new vcl::TForm(nullptr, 0);
        form->SetBounds(10, 10, 300, 200);
        provider = vcl::New<TsSkinProvider>(form);
        auto& cache = provider->SkinData()->LookCache;
        cache = std::make_unique<vcl::TBitmap>();
        cache->SetPixelFormat(vcl::pf32bit);
        cache->SetSize(Width, Height);
        return provider;
    }
    vcl::TForm* form = nullptr;
    TsSkinProvider* provider = nullptr;
};

TEST_F(ProviderDwm, WithoutTheLibraryOrItsFunctionsEverythingReportsCompositionOff) {
    HWND wnd = nullptr;
    {
        Provided(40, 30);
        wnd = form->Handle();
    }
    struct Case {
        const char* what;
        bool present, composition, dropIsEnabled;
        bool enabled;
        HRESULT attribute;
        std::vector<std::string> transitionCalls;
    };
    // A missing library gives E_NOTIMPL for a direct attribute call. With the library there, that
    // call works in each row, even without the composition test. The transitions are stricter:
    // they ask whether composition is on and set the attribute only after a yes.
    const Case cases[] = {
        {"no library", false, false, false, false, E_NOTIMPL, {}},
        {"no composition test", true, true, true, false, S_OK, {}},
        {"composition off", true, false, false, false, S_OK, {"DwmIsCompositionEnabled"}},
        {"composition on",
         true,
         true,
         false,
         true,
         S_OK,
         {"DwmIsCompositionEnabled", "DwmSetWindowAttribute"}},
    };
    for (const Case& c : cases) {
        OptionalApis apis(Dwm(c.present, c.composition));
        // Takes one function out of the fake library while the library itself stays present.
        if (c.dropIsEnabled)
            platform::kernel::RegisterOptionalEntry("dwmapi", "DwmIsCompositionEnabled", nullptr);
        // Drops what the code has bound so far, so the next call binds to this round's fakes. The
        // same call at the end of the round lets go of them before they are removed.
        skin::FreeDwmLibrary();
        skin::SetDwmTransitions(wnd, true);
        // The log is compared before DwmCompositionEnabled is called, because that call may add a
        // name of its own.
        EXPECT_EQ(CallNames(), c.transitionCalls) << c.what;
        EXPECT_EQ(skin::DwmCompositionEnabled(), c.enabled) << c.what;
        DWORD value = 1;
        EXPECT_EQ(skin::SetDwmWindowAttribute(wnd, 3, &value, sizeof value), c.attribute) << c.what;
        skin::FreeDwmLibrary();
    }
}

TEST_F(ProviderDwm, AnOlderSystemLoadsNothingAndAnswersFalse) {
    // The cache has a usable size, so the refusals below come from the reported version and not
    // from an empty picture.
    Provided(400, 400);
    OptionalApis apis(Dwm(true, true));
    {
        platform::kernel::ReportedVersion xp;
        xp.major = 5;
        // The older version holds until the end of this block; the checks after it run on the
        // default version again.
        platform::testing::ReportedVersionScope older(xp);
        EXPECT_FALSE(skin::DwmCompositionEnabled());
        EXPECT_FALSE(skin::SendIconicThumbnail(form->Handle(), provider, 200, 100));
        EXPECT_FALSE(skin::SendLivePreviewBitmap(form->Handle(), provider));
        skin::InvalidateIconicBitmaps(form->Handle());
    }
    EXPECT_TRUE(CallNames().empty());
    // Invalidation only reaches a library already loaded: none was.
    skin::InvalidateIconicBitmaps(form->Handle());
    EXPECT_TRUE(CallNames().empty());
    // This question loads the library, which is why the same invalidation that did nothing a
    // moment ago is logged right after it.
    EXPECT_TRUE(skin::DwmCompositionEnabled());
    skin::InvalidateIconicBitmaps(form->Handle());
    EXPECT_EQ(CallNames(),
              (std::vector<std::string>{"DwmIsCompositionEnabled", "DwmInvalidateIconicBitmaps"}));
}

TEST_F(ProviderDwm, TheSkinUnitsFinalisationLetsTheLibraryGo) {
    Provided(10, 10);
    OptionalApis apis(Dwm(true, true));
    // Loads the library first, so that there is something for the finalisation to let go.
    EXPECT_TRUE(skin::DwmCompositionEnabled());
    const auto& units = skin::SkinUnits().Units();
    const auto unit = std::find_if(units.begin(), units.end(), [](const skin::TSkinUnit& u) {
        return std::string(u.Name) == "sSkinProvider";
    });
    ASSERT_NE(unit, units.end());
    unit->Finalize();
    // Invalidation does not load the library by itself, so its absence from the log shows that
    // Finalize released it.
    skin::InvalidateIconicBitmaps(form->Handle());
    EXPECT_EQ(CallNames(), (std::vector<std::string>{"DwmIsCompositionEnabled"}));
}

// What the thumbnail and live-preview fakes saw: bitmap sizes and whether 0x800 was set meanwhile.
struct Seen {
    std::vector<vcl::TPoint> sizes;
    std::vector<bool> composing;
    HRESULT answer = S_OK;
    TsSkinProvider* provider = nullptr;
};
// The fakes are plain function pointers with no room for context, so they find the current record
// through this global. The previews fixture sets it in SetUp and clears it in TearDown.
Seen* seen = nullptr;

// Both facts are taken during the call: the composing bit is gone again by the time the sending
// function returns. The record's provider must be set before anything is sent.
void Record(HBITMAP Bitmap) {
    BITMAP info{};
    GetObjectA(Bitmap, sizeof info, &info);
    seen->sizes.emplace_back(info.bmWidth, info.bmHeight);
    seen->composing.push_back((seen->provider->FormStateBits & skin::fsbComposing) != 0);
}

HRESULT WINAPI RecordThumbnail(HWND, HBITMAP Bitmap, DWORD) {
    Record(Bitmap);
    return seen->answer;
}

HRESULT WINAPI RecordLivePreview(HWND, HBITMAP Bitmap, POINT*, DWORD) {
    Record(Bitmap);
    return seen->answer;
}

class ProviderPreviews : public ProviderDwm {
protected:
    void SetUp() override {
        ProviderDwm::SetUp();
        apis = std::make_unique<OptionalApis>(Dwm(true, true));
        // Replaces two entries of the fake library with the recording functions. This has to
        // follow the creation of apis, which sets the library up, and precede the first call that
        // binds to it.
        platform::kernel::RegisterOptionalEntry(
            "dwmapi", "DwmSetIconicThumbnail",
            reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&RecordThumbnail)));
        platform::kernel::RegisterOptionalEntry(
            "dwmapi", "DwmSetIconicLivePreviewBitmap",
            reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&RecordLivePreview)));
        seen = &record;
    }
    void TearDown() override {
        seen = nullptr;
        // The library is released while its fakes are still registered; only then are they taken
        // away, and the base class deletes the form last.
        skin::FreeDwmLibrary();
        apis.reset();
        ProviderDwm::TearDown();
    }
    std::unique_ptr<OptionalApis> apis;
    Seen record;
};

TEST_F(ProviderPreviews, TheThumbnailKeepsTheCachesAspectInsideTheRequestedBox) {
    struct Case {
        int cacheW, cacheH, maxW, maxH;
        vcl::TPoint size;
    };
    // The smaller of the two ratios scales both sides. For 640 x 480 in 200 x 200 that is 200/640
    // = 0.3125, giving 200 x 150; for 400 x 400 in 200 x 100 it is 100/400, giving 100 x 100.
    const Case cases[] = {
        {400, 400, 200, 100, {100, 100}}, {400, 400, 100, 200, {100, 100}}, {300, 100, 90, 90, {90, 30}},
        {100, 300, 90, 90, {30, 90}},     {640, 480, 200, 200, {200, 150}},
    };
    for (const Case& c : cases) {
        Provided(c.cacheW, c.cacheH);
        // A fresh record empties the lists and puts the answer back to S_OK. The provider is new
        // in each round and has to be entered again.
        record = Seen{};
        record.provider = provider;
        EXPECT_TRUE(skin::SendIconicThumbnail(form->Handle(), provider, c.maxW, c.maxH));
        // The frame alone first, then the whole window, both of the same size.
        ASSERT_EQ(record.sizes.size(), 2u) << c.cacheW << "x" << c.cacheH;
        EXPECT_EQ(record.sizes[0], c.size)
            << c.cacheW << "x" << c.cacheH << " in " << c.maxW << "x" << c.maxH;
        EXPECT_EQ(record.sizes[1], c.size);
        EXPECT_EQ(record.composing, (std::vector<bool>{true, true}));
        EXPECT_EQ(provider->FormStateBits & skin::fsbComposing, 0u);
        delete form;
        form = nullptr;
    }
}

TEST_F(ProviderPreviews, EveryWayOutClearsTheComposingBit) {
    struct Case {
        const char* what;
        int cacheW, cacheH, maxW, maxH;
        HRESULT answer;
        bool thumbnail, preview;
        size_t calls;
    };
    // The last column counts the thumbnail and live-preview calls together. A refusal ends the
    // thumbnail after its first call, and the live preview adds one, giving 2. A bad box stops the
    // thumbnail alone, since the live preview takes no box. A cache of 1000 x 1 shrunk to a width
    // of 100 would be 0.1 high, which rounds down to nothing.
    const Case cases[] = {
        {"refused", 400, 400, 200, 100, E_NOTIMPL, false, false, 2},
        {"no width", 400, 400, 0, 100, S_OK, false, true, 1},
        {"no height", 400, 400, 100, 0, S_OK, false, true, 1},
        {"no cache", 0, 0, 100, 100, S_OK, false, false, 0},
        {"a thumbnail too thin to have a height", 1000, 1, 100, 100, S_OK, false, true, 1},
        {"a cache too small to resample", 1, 1, 100, 100, S_OK, false, true, 1},
    };
    for (const Case& c : cases) {
        Provided(c.cacheW, c.cacheH);
        record = Seen{};
        record.provider = provider;
        record.answer = c.answer;
        // An unrelated bit is set beforehand, so the checks also catch code that clears the whole
        // field instead of the composing bit.
        provider->FormStateBits = 0x1;
        EXPECT_EQ(skin::SendIconicThumbnail(form->Handle(), provider, c.maxW, c.maxH), c.thumbnail) << c.what;
        EXPECT_EQ(provider->FormStateBits, 0x1u) << c.what;
        EXPECT_EQ(skin::SendLivePreviewBitmap(form->Handle(), provider), c.preview) << c.what;
        EXPECT_EQ(provider->FormStateBits, 0x1u) << c.what;
        EXPECT_EQ(record.sizes.size(), c.calls) << c.what;
        for (bool composing : record.composing)
            EXPECT_TRUE(composing) << c.what;
        delete form;
        form = nullptr;
    }
}

TEST_F(ProviderPreviews, TheLivePreviewIsTheWholeWindowAtItsSize) {
    // Larger than the form's 300 x 200, so the expected size can only come from the cache.
    Provided(320, 240);
    record.provider = provider;
    EXPECT_TRUE(skin::SendLivePreviewBitmap(form->Handle(), provider));
    EXPECT_EQ(record.sizes, (std::vector<vcl::TPoint>{{320, 240}}));
    EXPECT_EQ(record.composing, (std::vector<bool>{true}));
}

// A top-level window titled as the skin-design tool, answering Answer to its message.
class ToolWindow {
public:
    // The window procedure has no object to refer to, so the answer and the messages are static
    // and one tool window is meant to exist at a time. Later instances register the same class
    // name again; the result is not looked at, because the class already there serves them too.
    explicit ToolWindow(LRESULT Answer) {
        answer = Answer;
        WNDCLASSA wc{};
        wc.lpfnWndProc = &Proc;
        wc.lpszClassName = "FerrinaxTestTool";
        RegisterClassA(&wc);
        wnd_ = CreateWindowExA(0, "FerrinaxTestTool", "Skin Editor", WS_OVERLAPPED, 0, 0, 50, 50, nullptr,
                               nullptr, nullptr, nullptr);
        messages.clear();
    }
    ~ToolWindow() { DestroyWindow(wnd_); }
    static inline std::vector<std::pair<WPARAM, LPARAM>> messages;

private:
    // Messages other than the tool's go to DefWindowProcA. Creation depends on that, since a
    // window whose WM_NCCREATE is answered with 0 is not created.
    static LRESULT CALLBACK Proc(HWND W, UINT M, WPARAM WP, LPARAM LP) {
        if (M == 0xA400) {
            messages.emplace_back(WP, LP);
            return answer;
        }
        return DefWindowProcA(W, M, WP, LP);
    }
    static inline LRESULT answer = 0;
    HWND wnd_;
};

TEST_F(ProviderDwm, TheHandshakeAsksTheToolUntilItAnswers) {
    Provided(10, 10);
    const HWND wnd = form->Handle();
    struct Case {
        const char* what;
        LRESULT answer;
        size_t sends;
    };
    // Only the answer 1 ends the asking. An answer of 2 counts for as little as silence, and both
    // run to the limit of 101 sends.
    for (const Case& c : {Case{"silent", 0, 101}, Case{"answering", 1, 1}, Case{"answering 2", 2, 101}}) {
        skin::ResetPreviewState();
        ToolWindow tool(c.answer);
        skin::PreviewState().PreviewRequested = true;
        skin::PreviewHandshake(wnd);
        EXPECT_EQ(ToolWindow::messages.size(), c.sends) << c.what;
        for (const auto& [wParam, lParam] : ToolWindow::messages)
            EXPECT_TRUE(wParam == 3 && HWND(lParam) == wnd) << c.what;
        // The window is recorded even if the tool did not give the expected answer. That is also
        // why the state is reset at the top of each round: a recorded window would keep the next
        // handshake from asking.
        EXPECT_EQ(skin::PreviewWindow, wnd);
        EXPECT_FALSE(skin::PreviewState().PreviewRequested);
        // Recorded once: a second call asks nothing.
        ToolWindow::messages.clear();
        skin::PreviewState().PreviewRequested = true;
        skin::PreviewHandshake(wnd);
        EXPECT_TRUE(ToolWindow::messages.empty()) << c.what;
    }
}

TEST_F(ProviderDwm, NoHandshakeUnlessAskedForAndFromTheMainWindow) {
    Provided(10, 10);
    ToolWindow tool(0);
    // Nothing has requested a preview yet, so this does nothing although a tool window is there.
    skin::PreviewHandshake(form->Handle());
    EXPECT_EQ(skin::PreviewWindow, nullptr);

    vcl::TForm* main = nullptr;
    // The first form the application creates becomes its main form. From here on the test's own
    // form is a secondary window, and its handshake is turned down.
    vcl::Application->CreateForm(main);
    skin::PreviewState().PreviewRequested = true;
    skin::PreviewHandshake(form->Handle());
    EXPECT_EQ(skin::PreviewWindow, nullptr);
    // The refused attempt leaves the request standing, so the main window can still use it below.
    EXPECT_TRUE(skin::PreviewState().PreviewRequested);
    EXPECT_TRUE(ToolWindow::messages.empty());
    skin::PreviewHandshake(main->Handle());
    EXPECT_EQ(skin::PreviewWindow, main->Handle());
    EXPECT_EQ(ToolWindow::messages.size(), 101u);
}

// The program's arguments for one scope.
class CommandLine {
public:
    // The old arguments are saved in the initializer, before the body replaces them, and the
    // destructor puts them back even if a test returns early.
    explicit CommandLine(std::vector<std::string> Args) : saved_(platform::kernel::CommandLineArgs()) {
        platform::kernel::SetCommandLine(Args);
    }
    ~CommandLine() { platform::kernel::SetCommandLine(saved_); }

private:
    std::vector<std::string> saved_;
};

TEST_F(ProviderDwm, OnlyAFirstArgumentOfExactlyAcpreviewAsksForTheHandshake) {
    struct Case {
        std::vector<std::string> args;
        size_t sends;
    };
    // The first entry is the program's name, so the option has to be the second. Further arguments
    // after it do no harm, while a later position or other letter case makes it count for nothing.
    const Case cases[] = {
        {{"ferrinax2", "/acpreview"}, 1},
        {{"ferrinax2", "/acpreview", "x"}, 1},
        {{"ferrinax2", "x", "/acpreview"}, 0},
        {{"ferrinax2", "/ACPREVIEW"}, 0},
        {{"ferrinax2"}, 0},
    };
    for (const Case& c : cases) {
        skin::ResetPreviewState();
        // The request is not set by hand in this test, so the arguments must be in place before
        // the provider is made and the handshake runs.
        CommandLine line(c.args);
        ToolWindow tool(1);
        Provided(10, 10);
        skin::PreviewHandshake(form->Handle());
        EXPECT_EQ(ToolWindow::messages.size(), c.sends) << c.args.back();
        EXPECT_EQ(skin::PreviewWindow != nullptr, c.sends == 1) << c.args.back();
        delete form;
        form = nullptr;
    }
}

TEST_F(ProviderDwm, WithoutAToolTheHandshakeEndsAtOnceAndIsNotRetried) {
    Provided(10, 10);
    skin::PreviewState().PreviewRequested = true;
    skin::PreviewHandshake(form->Handle());
    // Having nobody to ask still counts as a finished handshake: the window is recorded and the
    // request used up.
    EXPECT_EQ(skin::PreviewWindow, form->Handle());
    EXPECT_FALSE(skin::PreviewState().PreviewRequested);
    skin::ResetPreviewState();
    EXPECT_EQ(skin::PreviewWindow, nullptr);
    EXPECT_FALSE(skin::PreviewState().IconicPreviews);
}

} // namespace

namespace {

// Notes what of the skin-design tool's message reaches the form's own handling.
class ToolForm : public vcl::TForm {
public:
    explicit ToolForm(vcl::TComponent* AOwner) : vcl::TForm(AOwner, 0) {}
    std::vector<WPARAM> ToolMessages;
    int CopyData = 0;

protected:
    // Counts a message and then passes it on, so the form behaves as usual. Requests the provider
    // deals with itself do not get this far.
    void WndProc(vcl::TMessage& Message) override {
        if (Message.Msg == 0xA400)
            ToolMessages.push_back(Message.WParam);
        if (Message.Msg == WM_COPYDATA)
            ++CopyData;
        vcl::TForm::WndProc(Message);
    }
};

// Two shown forms with providers on the frame test skin.
class ProviderPreviewGate : public platform::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        skin::ResetPreviewState();
        // The skin comes before the forms so that their providers find it when they are made and
        // shown. TearDown goes the other way and deletes the forms before the skin.
        frame = std::make_unique<frametest::FrameSkin>();
        for (ToolForm*& f : forms) {
            f = new ToolForm(nullptr);
            f->SetBorderStyle(vcl::bsSizeable);
            f->SetBounds(30, 30, 200, 120);
            vcl::New<TsSkinProvider>(f);
            f->Show();
        }
        platform::testing::RunUntilIdle();
    }
    void TearDown() override {
        for (ToolForm* f : forms)
            delete f;
        skin::ResetPreviewState();
        skin::PushedSkinIni = false;
        frame.reset();
        vcl::DoneApplication();
        PlatformTest::TearDown();
    }
    // A push of the frame skin under another name whose form colour is Color.
    LRESULT Push(HWND Wnd, int32_t Color) {
        std::string ini = frametest::FrameSkinOptionsText();
        const std::string from = "COLOR=0x" + Hex(frametest::FormColor);
        // The search text must occur in the options exactly as Hex writes it, with six upper-case
        // digits. If it did not, find would return npos and replace would throw.
        ini.replace(ini.find(from), from.size(), "COLOR=0x" + Hex(Color));
        frametest::WriteFrameSkinFolder(frame->Folder() + "pushed/", ini);
        // The zero fill ends each text in the record, as the copies below leave out the
        // terminator: "pushed" is 6 bytes at offset 4, and byte 10 stays 0.
        std::vector<char> record(skin::SkinPushRecordSize, 0);
        const int32_t magic = skin::SkinPushMagic;
        std::memcpy(record.data(), &magic, 4);
        std::memcpy(record.data() + 4, "pushed", 6);
        std::memcpy(record.data() + 132, frame->Folder().data(), frame->Folder().size());
        std::memcpy(record.data() + 645, ini.data(), ini.size());
        COPYDATASTRUCT data{0, DWORD(record.size()), record.data()};
        // SendMessageA returns after the message has been handled, so the record may live on this
        // function's stack. The result is 1 for a skin that was taken and 0 for one that was not.
        return SendMessageA(Wnd, WM_COPYDATA, skin::SkinPushWParam, LPARAM(&data));
    }
    static std::string Hex(int32_t Colour) {
        char text[16];
        snprintf(text, sizeof text, "%06X", unsigned(Colour));
        return text;
    }
    std::unique_ptr<frametest::FrameSkin> frame;
    ToolForm* forms[2] = {};
};

TEST_F(ProviderPreviewGate, OnlyTheRecordedWindowTakesAPushedSkin) {
    const int32_t pushedColor = 0x2468AC;
    EXPECT_EQ(Push(forms[0]->Handle(), pushedColor), 0) << "nothing recorded yet";
    skin::PreviewState().PreviewRequested = true;
    // There is no tool window in this test; the handshake is used for its side effect of recording
    // the first form's window.
    skin::PreviewHandshake(forms[0]->Handle());
    ASSERT_EQ(skin::PreviewWindow, forms[0]->Handle());
    EXPECT_EQ(Push(forms[1]->Handle(), pushedColor), 0) << "another window";
    EXPECT_EQ(frame->Manager()->SkinName(), frametest::SkinName);
    EXPECT_EQ(forms[1]->CopyData, 1) << "the form's own handling still runs";

    EXPECT_EQ(Push(forms[0]->Handle(), pushedColor), 1);
    EXPECT_EQ(frame->Manager()->SkinName(), "pushed");
    // Both the name and the colour are checked, which shows that the pushed options were read and
    // not just the name changed.
    EXPECT_EQ(frame->Data("FORM").Props[0].Color, pushedColor);
}

TEST_F(ProviderPreviewGate, TheToolsRequestsCloseAnswerOrGoToTheForm) {
    ToolForm* form = forms[0];
    EXPECT_EQ(SendMessageA(form->Handle(), 0xA400, 4, 0), 1);
    EXPECT_EQ(SendMessageA(form->Handle(), 0xA400, 3, 0), 0);
    EXPECT_EQ(SendMessageA(form->Handle(), 0xA400, 7, 0), 0);
    EXPECT_EQ(form->ToolMessages, std::vector<WPARAM>{3}) << "only 3 goes on to the form";
    EXPECT_TRUE(form->Visible());
    SendMessageA(form->Handle(), 0xA400, 1, 0);
    // The close takes effect once the pending messages have run, so visibility is checked after
    // that. The second form must stay open, as the request was sent to the first.
    platform::testing::RunUntilIdle();
    EXPECT_FALSE(form->Visible()) << "1 closes the form";
    EXPECT_TRUE(forms[1]->Visible());
}

} // namespace
