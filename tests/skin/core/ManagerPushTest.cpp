// A skin pushed by another program with WM_COPYDATA: the record, the gate of the preview window, and the
// load it makes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/testing/PlatformTest.h"
#include "platform/vcl/Forms.h"
#include "skin/core/sSkinManager.h"
#include "tests/skin/kit/ManagerKit.h"

namespace {

using skin::TsSkinManager;
using namespace skin::testkit;

// The fields lie one after another without padding: the number takes 4 bytes, the name 128 up to
// offset 132, the directory 513 up to 645, and the text 30001 up to 30646.
struct Record {
    int32_t magic = skin::SkinPushMagic;
    std::string name;
    std::string directory;
    std::string ini;
    // The size of the block as sent, which a test can set below or above the full record.
    size_t size = skin::SkinPushRecordSize;

    std::vector<char> Bytes() const {
        // The buffer is made at least a full record long even when a shorter one is wanted, so the
        // copies below stay inside it; resize then cuts it. Being filled with zeros, it also ends
        // each field that is not full.
        std::vector<char> r(std::max(size, skin::SkinPushRecordSize), 0);
        std::memcpy(r.data(), &magic, 4);
        // The copy is capped at the field's width. A name of 128 characters fills the field and
        // leaves no closing zero.
        std::memcpy(r.data() + 4, name.data(), std::min<size_t>(name.size(), 128));
        std::memcpy(r.data() + 132, directory.data(), std::min<size_t>(directory.size(), 513));
        std::memcpy(r.data() + 645, ini.data(), std::min<size_t>(ini.size(), 30001));
        r.resize(size);
        return r;
    }
};

TEST(SkinPushRecord, WhatIsTaken) {
    struct Case {
        const char* what;
        WPARAM wParam;
        Record record;
        bool taken;
    };
    // The length is a minimum: one byte short is refused, while nine extra bytes are ignored. Each
    // refused case differs from the first in one value, so the refusal can be put down to that
    // value.
    const Case cases[] = {
        {"a record", 7, {skin::SkinPushMagic, "S", "D", "[A]"}, true},
        {"another wParam", 6, {skin::SkinPushMagic, "S", "D", "[A]"}, false},
        {"another magic", 7, {0xA401, "S", "D", "[A]"}, false},
        {"one byte short", 7, {skin::SkinPushMagic, "S", "D", "[A]", skin::SkinPushRecordSize - 1}, false},
        {"a longer block", 7, {skin::SkinPushMagic, "S", "D", "[A]", skin::SkinPushRecordSize + 9}, true},
    };
    for (const Case& c : cases) {
        const std::vector<char> bytes = c.record.Bytes();
        // The cast is needed only because lpData is not const. The bytes must outlive the call,
        // since the structure merely points at them.
        COPYDATASTRUCT data{0, DWORD(bytes.size()), const_cast<char*>(bytes.data())};
        const auto push = skin::ReadSkinPush(c.wParam, &data);
        EXPECT_EQ(push.has_value(), c.taken) << c.what;
        if (push) {
            EXPECT_EQ(push->SkinName, "S");
            EXPECT_EQ(push->SkinDirectory, "D");
            EXPECT_EQ(push->IniText, "[A]");
        }
    }
    // A correct length does not make up for a null data pointer, and a null structure is refused
    // as well.
    COPYDATASTRUCT none{0, DWORD(skin::SkinPushRecordSize), nullptr};
    EXPECT_FALSE(skin::ReadSkinPush(7, &none));
    EXPECT_FALSE(skin::ReadSkinPush(7, nullptr));
}

TEST(SkinPushRecord, AFieldWithoutZeroTakesTheWholeField) {
    // No field has a closing zero, so a reader looking for one would run from the name into the
    // directory. The result must stop at 128, 513 and 30001 characters instead.
    Record r{skin::SkinPushMagic, std::string(128, 'n'), std::string(513, 'd'), std::string(30001, 'i')};
    const std::vector<char> bytes = r.Bytes();
    COPYDATASTRUCT data{0, DWORD(bytes.size()), const_cast<char*>(bytes.data())};
    const auto push = skin::ReadSkinPush(7, &data);
    ASSERT_TRUE(push);
    EXPECT_EQ(push->SkinName, std::string(128, 'n'));
    EXPECT_EQ(push->SkinDirectory, std::string(513, 'd'));
    EXPECT_EQ(push->IniText, std::string(30001, 'i'));
}

class SkinPushTest : public platform::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        manager = vcl::New<TsSkinManager>(nullptr); // active, no skin named yet
        form = vcl::New<vcl::TForm>(vcl::Application, 0);
        form->HandleNeeded();
    }
    void TearDown() override {
        // The preview window and the pushed flag are globals; left set, they would decide what the
        // next test's gate lets through.
        skin::PreviewWindow = nullptr;
        skin::PushedSkinIni = false;
        manager->Free();
        vcl::DoneApplication();
        PlatformTest::TearDown();
    }

    // WM_COPYDATA as the provider hands it on.
    vcl::TMessage Push(const Record& R) {
        bytes = R.Bytes();
        data = COPYDATASTRUCT{0, DWORD(bytes.size()), bytes.data()};
        return vcl::TMessage{WM_COPYDATA, 7, reinterpret_cast<LPARAM>(&data), 0};
    }

    TempFolder folder;
    TsSkinManager* manager = nullptr;
    vcl::TForm* form = nullptr;
    // Kept in the fixture because the message from Push holds raw pointers to the structure and
    // its bytes. A second Push overwrites both, so an earlier message then shows the newer record.
    std::vector<char> bytes;
    COPYDATASTRUCT data{};
};

TEST_F(SkinPushTest, OnlyThePreviewWindowTakesAPush) {
    PutTestSkinFolder(folder.Path(), "s");
    const Record r{skin::SkinPushMagic, "s", folder.Path(), "[GLOBALINFO]\r\nVERSION=7.2\r\n"};
    vcl::TMessage m = Push(r);
    EXPECT_FALSE(skin::SkinPushGate(manager, form->Handle(), m)) << "no hand-shake yet";
    EXPECT_EQ(manager->SkinInfo(), "N/A");

    skin::PreviewWindow = form->Handle();
    HWND other = vcl::Application->Handle();
    EXPECT_FALSE(skin::SkinPushGate(manager, other, m));
    // A nonzero Result means that the message has already been answered, so the gate must leave it
    // alone. It is set back to 0 below so that the same message can be used again.
    m.Result = 5;
    EXPECT_FALSE(skin::SkinPushGate(manager, form->Handle(), m)) << "the form's own handling answered";
    m.Result = 0;

    // A push arriving while one is handled is not taken.
    bool inner = true;
    // This event fires while the accepted push is changing the skin, which is the moment when a
    // nested one could come in. The copy gets Result 0, so only the nesting can be the reason for
    // refusing it.
    manager->OnBeforeChange = [&](vcl::TObject*) {
        vcl::TMessage again = m;
        again.Result = 0;
        inner = skin::SkinPushGate(manager, form->Handle(), again);
    };
    EXPECT_TRUE(skin::SkinPushGate(manager, form->Handle(), m));
    // The variable starts as true, so this also fails if the event never ran.
    EXPECT_FALSE(inner);
    EXPECT_EQ(m.Result, 1);
    EXPECT_TRUE(skin::PushedSkinIni);
    EXPECT_EQ(manager->SkinName(), "s");
    EXPECT_EQ(manager->SkinInfo(), "7.2") << "the options come from the pushed text";
    EXPECT_TRUE(manager->AnimEffects()->SkinChanging()->Active) << "switched off only for the push";
    EXPECT_FALSE(manager->NoAutoUpdate());
}

TEST_F(SkinPushTest, APushedFolderWinsOverAPack) {
    // Folder and pack share the name "s", so the load has to choose. Success proves that the
    // unreadable pack was not opened.
    PutTestSkinFolder(folder.Path(), "s");
    PutFile(folder.Path(), "s.asz", "not a pack: reading it would fail");
    skin::PreviewWindow = form->Handle();
    vcl::TMessage m = Push({skin::SkinPushMagic, "s", folder.Path(), ""});
    EXPECT_TRUE(skin::SkinPushGate(manager, form->Handle(), m));
    EXPECT_EQ(m.Result, 1);
    EXPECT_TRUE(manager->Active()) << "an empty text loads the named skin with empty options";
    EXPECT_EQ(manager->SkinName(), "s");
    // The options are those of the empty pushed text, not of the folder's own file, so no sections
    // are found.
    EXPECT_TRUE(manager->Tables().Sections.empty());
}

TEST_F(SkinPushTest, AWrongRecordChangesNothing) {
    skin::PreviewWindow = form->Handle();
    for (Record r : {Record{0x1234, "s", folder.Path(), ""},
                     Record{skin::SkinPushMagic, "s", folder.Path(), "", skin::SkinPushRecordSize - 1}}) {
        vcl::TMessage m = Push(r);
        // Called directly instead of through the gate, so the refusal must come from checking the
        // record. Result 0 keeps the message unanswered.
        skin::HandleSkinPushMessage(manager, m);
        EXPECT_EQ(m.Result, 0);
        EXPECT_FALSE(skin::PushedSkinIni);
    }
    // The record itself is good here and the window is the right one; only the wParam of 6 instead
    // of 7 speaks against it.
    vcl::TMessage wrongParam = Push({skin::SkinPushMagic, "s", folder.Path(), ""});
    wrongParam.WParam = 6;
    skin::HandleSkinPushMessage(manager, wrongParam);
    EXPECT_EQ(wrongParam.Result, 0);
    EXPECT_FALSE(skin::PushedSkinIni);
}

} // namespace
