// Where the picture goes: each kind of destination a user can name with --out,
// and what becomes of it.
#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "output_file.h"

namespace capture {
namespace {

using ::testing::HasSubstr;

// Each case prepares a temporary directory, hands WriteOutput a path in it with a few bytes, and
// then inspects what stands at that path. The table of Destination rows drives one test body: a
// row without an error expects success, the others expect the system's reason after the path.
// Contents are compared through Slurp, and file types and permissions through Lstat, which sees a
// link itself and not its target. The FIFO has a test of its own, because its reader must be open
// before the write and drained after it.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The mode is set with chmod after writing, because the umask would trim the mode of a newly
// created file. An ASSERT only leaves this function, so the test body has to look for fatal
// failures itself.
void Put(const std::string& path, const std::string& text, mode_t mode) {
    std::ofstream(path, std::ios::binary) << text;
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

struct StatResult {
    bool exists = false;
    mode_t mode = 0;
};

// The mode holds the file type along with the permission bits, which is why the checks compare
// with values such as S_IFREG | 0600. Whatever makes lstat fail is reported as not existing.
StatResult Lstat(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return {};
    return {true, info.st_mode};
}

// The zero before the last byte catches code that handles the picture as a C string, since it
// would lose the end.
const std::vector<uint8_t> Picture = {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 0, 6};
// Built from iterators, so the zero byte does not cut it short. It must stay below Picture,
// because globals of one file are initialised in the order they are written.
const std::string PictureText(Picture.begin(), Picture.end());

// A device node of our own in the test's directory, so that a fault that replaces
// the destination cannot touch the system's /dev.
bool MakeDevice(const std::string& path, unsigned minor) {
    return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0;
}

struct Destination {
    const char* what;
    std::function<void(const std::string& dir)> make;  // prepares the directory
    const char* name;                                   // what --out names, in the directory
    const char* error;                                  // nullptr: written
    std::function<void(const std::string& dir)> check;  // afterwards
};

class OutputDestinations : public ::testing::TestWithParam<Destination> {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so the pattern has to be a writable array
        // and is copied into dir only afterwards.
        char pattern[] = "/tmp/tessary-output-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string dir;
};

void PrintTo(const Destination& d, std::ostream* os) { *os << d.what; }

TEST_P(OutputDestinations, AreWrittenAsTheirKindWants) {
    const Destination& d = GetParam();
    if (d.make) d.make(dir);
    // A failed ASSERT or a skip inside make returns only from that function. Without this line the
    // body would go on with a half-prepared directory.
    if (HasFatalFailure() || IsSkipped()) return;
    std::string error;
    const bool written = WriteOutput(dir + "/" + d.name, Picture, &error);
    if (d.error == nullptr) {
        EXPECT_TRUE(written) << error;
    } else {
        EXPECT_FALSE(written);
        // The message names the path as it was given, not the target of a link, as in "cannot
        // write <dir>/link: Is a directory".
        EXPECT_THAT(error, HasSubstr(std::string("cannot write ") + dir + "/" + d.name + ": " + d.error));
    }
    // The check runs after refusals too, to show that the destination is still what it was.
    d.check(dir);
    // No temporary file is left behind.
    EXPECT_EQ(std::system(("test -z \"$(find '" + dir + "' -name '.tessary-capture-*')\"").c_str()), 0);
}

// For a case that needs device nodes (root, and a directory that allows them).
void Device(const std::string& path, unsigned minor) {
    // The skip returns from this helper alone; the test body notices it through IsSkipped.
    if (!MakeDevice(path, minor)) GTEST_SKIP() << "cannot make device nodes here";
}

// Rows differ in whether an entry may be replaced: regular files take the new bytes and keep their
// permissions, links and device nodes must stay what they are, and directories are refused.
INSTANTIATE_TEST_SUITE_P(
    Capture, OutputDestinations,
    ::testing::Values(
        Destination{"a new file gets 0666 less the umask", nullptr, "new.png", nullptr,
                    [](const std::string& dir) {
                        EXPECT_EQ(Slurp(dir + "/new.png"), PictureText);
                        // umask can be read only by setting it, so it is set to 0 and put back at
                        // once. With a mask of 022 the expected permissions are 0666 & ~022 =
                        // 0644.
                        const mode_t mask = umask(0);
                        umask(mask);
                        EXPECT_EQ(Lstat(dir + "/new.png").mode, S_IFREG | (0666 & ~mask));
                    }},
        Destination{"an existing private file is replaced and stays private",
                    [](const std::string& dir) { Put(dir + "/old.png", "old picture", 0600); }, "old.png", nullptr,
                    [](const std::string& dir) {
                        EXPECT_EQ(Slurp(dir + "/old.png"), PictureText);
                        EXPECT_EQ(Lstat(dir + "/old.png").mode, S_IFREG | 0600);
                    }},
        Destination{"a symlink to a file: the target is replaced, the link stays",
                    [](const std::string& dir) {
                        ASSERT_EQ(mkdir((dir + "/pictures").c_str(), 0755), 0);
                        ASSERT_EQ(mkdir((dir + "/links").c_str(), 0755), 0);
                        Put(dir + "/pictures/p.png", "old", 0640);
                        // A relative target counts from the link's own directory, here links/, not
                        // from the working directory. Keeping link and target in separate
                        // directories makes a wrong base show.
                        ASSERT_EQ(symlink("../pictures/p.png", (dir + "/links/p.png").c_str()), 0);
                    },
                    "links/p.png", nullptr,
                    [](const std::string& dir) {
                        EXPECT_TRUE(S_ISLNK(Lstat(dir + "/links/p.png").mode));
                        EXPECT_EQ(Slurp(dir + "/pictures/p.png"), PictureText);
                        // The permissions come from the replaced target: 0640 before, 0640 after.
                        EXPECT_EQ(Lstat(dir + "/pictures/p.png").mode, S_IFREG | 0640);
                    }},
        Destination{"a symlink to a name not made yet: the target is made",
                    [](const std::string& dir) { ASSERT_EQ(symlink("made.png", (dir + "/link").c_str()), 0); },
                    "link", nullptr,
                    [](const std::string& dir) {
                        EXPECT_TRUE(S_ISLNK(Lstat(dir + "/link").mode));
                        EXPECT_EQ(Slurp(dir + "/made.png"), PictureText);
                    }},
        Destination{"a directory is refused",
                    [](const std::string& dir) { ASSERT_EQ(mkdir((dir + "/d").c_str(), 0755), 0); }, "d",
                    "Is a directory", [](const std::string& dir) { EXPECT_TRUE(S_ISDIR(Lstat(dir + "/d").mode)); }},
        Destination{"a symlink to a directory is refused",
                    [](const std::string& dir) {
                        ASSERT_EQ(mkdir((dir + "/d").c_str(), 0755), 0);
                        ASSERT_EQ(symlink("d", (dir + "/link").c_str()), 0);
                    },
                    "link", "Is a directory",
                    [](const std::string& dir) {
                        EXPECT_TRUE(S_ISLNK(Lstat(dir + "/link").mode));
                        EXPECT_TRUE(S_ISDIR(Lstat(dir + "/d").mode));
                    }},
        Destination{"a symlink loop is refused",
                    [](const std::string& dir) {
                        // A link may be made before its target exists, so a can point to b first
                        // and b then closes the loop.
                        ASSERT_EQ(symlink("b", (dir + "/a").c_str()), 0);
                        ASSERT_EQ(symlink("a", (dir + "/b").c_str()), 0);
                    },
                    "a", "Too many levels of symbolic links",
                    [](const std::string& dir) { EXPECT_TRUE(S_ISLNK(Lstat(dir + "/a").mode)); }},
        Destination{"a missing directory", nullptr, "missing/p.png", "No such file or directory",
                    [](const std::string& dir) { EXPECT_FALSE(Lstat(dir + "/missing").exists); }},
        Destination{"a null device is written and stays a device",
                    [](const std::string& dir) { Device(dir + "/null", 3); }, "null", nullptr,
                    [](const std::string& dir) { EXPECT_TRUE(S_ISCHR(Lstat(dir + "/null").mode)); }},
        Destination{"a full device fails with the system's reason and stays a device",
                    [](const std::string& dir) { Device(dir + "/full", 7); }, "full", "No space left on device",
                    [](const std::string& dir) { EXPECT_TRUE(S_ISCHR(Lstat(dir + "/full").mode)); }}));

// A FIFO is opened and written as it is; its reader gets the whole picture.
TEST(OutputDestination, FifoIsWrittenInPlace) {
    char pattern[] = "/tmp/tessary-output-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // The reading end is opened first (without waiting for a writer), so the
    // writer's open returns at once; the small picture fits the FIFO's buffer, and
    // once the writer has closed the read finds the end.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // Clearing O_NONBLOCK makes the reads below wait for data or the end of the stream, rather
    // than fail when the FIFO is empty for a moment.
    ASSERT_EQ(fcntl(reader, F_SETFL, 0), 0);
    std::string error;
    EXPECT_TRUE(WriteOutput(fifo, Picture, &error)) << error;
    std::string received;
    char buffer[256];
    while (true) {
        const ssize_t n = read(reader, buffer, sizeof buffer);
        // Zero means the writer has closed and the buffer is drained. An error ends the loop as
        // well, and missing bytes then show in the comparison.
        if (n <= 0) break;
        // Appending by length keeps the picture's zero byte.
        received.append(buffer, static_cast<size_t>(n));
    }
    close(reader);
    EXPECT_EQ(received, PictureText);
    // Had a finished file been renamed over the path, a regular file would stand here, and the
    // reader, still holding the old FIFO, would have received nothing.
    EXPECT_TRUE(S_ISFIFO(Lstat(fifo).mode));
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
}  // namespace capture
