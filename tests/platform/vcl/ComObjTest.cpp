// The OLE error check, and the application's help for a context when the program has no help.
#include "platform/vcl/ComObj.h"
#include "tests/platform/vcl/VclFixture.h"

namespace {

// Feeds success and failure codes to the OLE error check and compares the exception's class, code
// and text.
TEST(OleCheck, FailureCodesRaiseTheOleErrorWithTheCode) {
    // An HRESULT fails only when its top bit is set, so S_FALSE and other nonzero codes below that
    // pass.
    for (HRESULT ok : {S_OK, S_FALSE, static_cast<HRESULT>(0x00040000)}) {
        EXPECT_NO_THROW(vcl::OleCheck(ok)) << ok;
    }
    for (HRESULT bad : {E_FAIL, E_INVALIDARG, static_cast<HRESULT>(0x80070005)}) {
        try {
            vcl::OleCheck(bad);
            ADD_FAILURE() << "no exception for " << bad;
        } catch (const vcl::EOleError& e) {
            // The exception is caught as the general class; the cast shows it is the one carrying
            // the code.
            const auto* sys = dynamic_cast<const vcl::EOleSysError*>(&e);
            ASSERT_NE(sys, nullptr);
            EXPECT_EQ(sys->ErrorCode(), bad);
            char expected[32];
            // E_FAIL, for example, gives "OLE error 80004005".
            std::snprintf(expected, sizeof expected, "OLE error %.8X", static_cast<unsigned>(bad));
            EXPECT_EQ(e.Message(), expected);
        }
    }
    vcl::EOleSysError given("Falhou", E_FAIL, 12);
    EXPECT_EQ(given.Message(), "Falhou");
    EXPECT_EQ(given.HelpContext(), 12);
}

using Help = vcltest::VclTest;

TEST_F(Help, ContextOpensNothingWithoutAHelpFile) {
    EXPECT_FALSE(vcl::Application->HelpContext(0));
    EXPECT_FALSE(vcl::Application->HelpContext(1001));
}

} // namespace
