/*
 * Changes the process's current directory through the Windows calls and checks it against what
 * std::filesystem reports. One test follows successful changes and reads the name back into
 * buffers of several sizes; the other checks that a refused name sets the right error and moves
 * nothing. The fixture restores the directory after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/win32/kernel/kernel.h"
#include "tests/platform/rtl/TempDir.h"

namespace {

class CurrentDirectory : public ::testing::Test {
protected:
    // The current directory belongs to the whole process. TearDown leaves dir_ before that member
    // is destroyed.
    void SetUp() override { saved_ = std::filesystem::current_path(); }
    void TearDown() override { std::filesystem::current_path(saved_); }
    std::filesystem::path saved_;
    TempDir dir_;
};

} // namespace

TEST_F(CurrentDirectory, IsSetByAWindowsNameAndReadBackIntoABufferThatFits) {
    std::filesystem::create_directories(dir_ / "Programa/usb");
    // Either separator and any letter case reach the folder.
    ASSERT_TRUE(SetCurrentDirectoryA((dir_.path() + "\\PROGRAMA").c_str()));
    EXPECT_EQ(std::filesystem::current_path(), dir_ / "Programa");
    // Relative to the folder set just above, so the two calls cannot be swapped.
    ASSERT_TRUE(SetCurrentDirectoryA(".\\USB"));
    const std::string expected = dir_ / "Programa/usb";
    EXPECT_EQ(std::filesystem::current_path(), expected);

    char buf[4096];
    EXPECT_EQ(GetCurrentDirectoryA(sizeof buf, buf), expected.size());
    EXPECT_EQ(std::string(buf), expected);

    // Too small a buffer stays untouched; the answer is the size needed, NUL included.
    char small[8] = "unset";
    EXPECT_EQ(GetCurrentDirectoryA(sizeof small, small), expected.size() + 1);
    EXPECT_STREQ(small, "unset");
    // The edge case: a buffer of exactly the name's length has no room for the NUL. For a
    // 10-character name, size 10 answers 11, and size 11 answers 10.
    EXPECT_EQ(GetCurrentDirectoryA(DWORD(expected.size()), buf), expected.size() + 1);
    EXPECT_EQ(GetCurrentDirectoryA(DWORD(expected.size() + 1), buf), expected.size());
}

TEST_F(CurrentDirectory, StaysWhereItWasWhenTheNameIsNoFolder) {
    dir_.Write("file.txt", "x");
    ASSERT_TRUE(SetCurrentDirectoryA(dir_.path().c_str()));
    struct Case {
        const char* name;
        DWORD error;
    } cases[] = {
        {"missing", ERROR_FILE_NOT_FOUND}, {"file.txt", ERROR_DIRECTORY}, {"", ERROR_INVALID_PARAMETER}};
    for (const Case& c : cases) {
        // Cleared so that an error left by the previous case cannot pass for this one.
        SetLastError(0);
        EXPECT_FALSE(SetCurrentDirectoryA(c.name)) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
        EXPECT_EQ(std::filesystem::current_path(), dir_.path()) << c.name;
    }
}
