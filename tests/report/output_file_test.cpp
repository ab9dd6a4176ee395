// Output files are replaced whole or not at all, and only when replacing is what
// writing them means.
#include <gmock/gmock.h>

#include <sys/stat.h>
#include <unistd.h>

#include "output_file.h"
#include "tests/support/program_run.h"

namespace tools {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using tessary::testing::DirectoryEntries;
using tessary::testing::ReadFile;

// These tests drive WriteOutputFile against a real filesystem and judge it by what is there
// afterwards. Successful writes go to a regular file, through a symbolic link and into a character
// device. Refused writes must return false, give a reason and leave the directory listing
// unchanged. Tests that create files do so in a ScratchDirectory of their own, so exact listings
// can be expected.
const std::vector<unsigned char> kBytes = {'n', 'e', 'w', '\n'};

TEST(OutputFile, ReplacesARegularFileWholeAndFollowsALink) {
    tessary::testing::ScratchDirectory dir;
    const std::string file = dir.Path() + "/out.txt", link = dir.Path() + "/link.txt";
    std::string error;
    ASSERT_TRUE(WriteOutputFile(file, {'o', 'l', 'd', ' ', 't', 'e', 'x', 't'}, &error)) << error;
    ASSERT_TRUE(WriteOutputFile(file, kBytes, &error)) << error;
    EXPECT_EQ(ReadFile(file), "new\n");

    ASSERT_EQ(symlink("out.txt", link.c_str()), 0);
    ASSERT_TRUE(WriteOutputFile(link, {'l', 'i', 'n', 'k', 'e', 'd'}, &error)) << error;
    struct stat st {};
    // lstat describes the link itself. stat would follow it to out.txt, and S_ISLNK could then not
    // hold.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(file), "linked");
    // The exact listing also shows that no temporary file stays behind after three writes.
    EXPECT_THAT(DirectoryEntries(dir.Path()), ElementsAre("link.txt", "out.txt"));
}

TEST(OutputFile, WritesIntoADeviceInsteadOfReplacingIt) {
    std::string error;
    ASSERT_TRUE(WriteOutputFile("/dev/null", kBytes, &error)) << error;
    struct stat st {};
    ASSERT_EQ(stat("/dev/null", &st), 0);
    // Had the write replaced the path, a regular file would now stand here.
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    // Opening /dev/full succeeds and writing to it fails with ENOSPC, so this covers an error that
    // comes after the open.
    EXPECT_FALSE(WriteOutputFile("/dev/full", kBytes, &error));
    EXPECT_THAT(error, HasSubstr("cannot write /dev/full: No space left on device"));
}

TEST(OutputFile, RefusalsLeaveTheDirectoryAsItWas) {
    tessary::testing::ScratchDirectory dir;
    ASSERT_EQ(mkdir((dir.Path() + "/sub").c_str(), 0755), 0);
    ASSERT_EQ(symlink("nowhere", (dir.Path() + "/dangling").c_str()), 0);
    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {dir.Path() + "/sub", "it is a directory"},
        {dir.Path() + "/dangling", "it is a symbolic link to nothing"},
        {dir.Path() + "/missing/out.txt", "No such file or directory"},
        {"", "cannot write a file without a name"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(WriteOutputFile(c.path, kBytes, &error)) << c.path;
        EXPECT_THAT(error, HasSubstr(c.reason));
    }
    EXPECT_THAT(DirectoryEntries(dir.Path()), ElementsAre("dangling", "sub"));
    EXPECT_THAT(DirectoryEntries(dir.Path() + "/sub"), ::testing::IsEmpty());
}

}  // namespace
}  // namespace tools
