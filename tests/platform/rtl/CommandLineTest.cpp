// The program's arguments as ParamStr splits a Windows command line.
#include "platform/rtl/CommandLine.h"

#include <gtest/gtest.h>

namespace {

// Saves the process-wide arguments before each test and puts them back afterwards, so a test that
// replaces the command line cannot affect the one that expects the runner's own argv, whatever
// order they run in.
class CommandLine : public ::testing::Test {
protected:
    void SetUp() override { saved_ = platform::rtl::CommandLineArgs(); }
    void TearDown() override { platform::rtl::SetCommandLineArgs(saved_); }

private:
    std::vector<std::string> saved_;
};

TEST_F(CommandLine, QuotesGroupBlanksAndAreDropped) {
    struct Case {
        const char* line;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"ferrinax.exe", {"ferrinax.exe"}},
        {"ferrinax.exe /acpreview /ACVER", {"ferrinax.exe", "/acpreview", "/ACVER"}},
        {"\"C:\\Program Files\\ferrinax.exe\" /actest", {"C:\\Program Files\\ferrinax.exe", "/actest"}},
        {"  prog \t \"two words\"   tail  ", {"prog", "two words", "tail"}},
        {"prog a\"b c\"d", {"prog", "ab cd"}}, // quotes inside an argument
        {"prog \"\" x", {"prog", "", "x"}},    // an empty quoted argument counts
        {"prog \"unclosed arg", {"prog", "unclosed arg"}},
        {"prog C:\\dir\\ \"a\\\"", {"prog", "C:\\dir\\", "a\\"}}, // no escape character
        {"", {}},
    };
    for (const Case& c : cases) {
        vcl::SetCommandLineForTesting(c.line);
        // ParamCount leaves out the program name, so a line of two arguments counts 1. An empty
        // line also gives 0, not -1.
        ASSERT_EQ(vcl::ParamCount(), c.args.empty() ? 0 : static_cast<int>(c.args.size()) - 1) << c.line;
        for (size_t i = 0; i < c.args.size(); ++i) {
            EXPECT_EQ(vcl::ParamStr(static_cast<int>(i)), c.args[i]) << c.line << " #" << i;
        }
        // The index just past the last argument, like a negative one, yields an empty string and
        // no error.
        EXPECT_EQ(vcl::ParamStr(static_cast<int>(c.args.size())), "") << c.line;
        EXPECT_EQ(vcl::ParamStr(-1), "") << c.line;
    }
}

TEST_F(CommandLine, ProcessArgumentsComeFirstUntilReplaced) {
    // The test runner's own argv: its program path first.
    ASSERT_GE(vcl::ParamCount(), 0);
    // Only part of the path is compared, since the directory varies; renaming the test program
    // would break this check.
    EXPECT_NE(vcl::ParamStr(0).find("test_platform_rtl"), std::string::npos);
}

} // namespace
