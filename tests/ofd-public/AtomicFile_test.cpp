#include "AtomicFile.h"
#include "TempFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using ofdPublic::AtomicFile;

namespace {

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Whether the write is forced to disk or not, the target holds the whole new contents, keeps
// its mode, and no temporary file stays beside it; a target that is a folder is refused.
TEST(AtomicFileTest, ReplacesTheTargetWithOrWithoutSync)
{
    for (const AtomicFile::Durability durability : {AtomicFile::Durability::Synced, AtomicFile::Durability::Unsynced}) {
        SCOPED_TRACE(durability == AtomicFile::Durability::Synced ? "synced" : "unsynced");
        ofdZlib::TempFolder scratch;
        const std::string target = scratch.Path() + "/page-1.png";
        ASSERT_TRUE(ofdTest::WriteText(target, "old contents"));
        ASSERT_EQ(0, ::chmod(target.c_str(), 0640));

        std::string error;
        EXPECT_TRUE(AtomicFile::Write(target, "new", &error, AtomicFile::kDefaultMode, durability)) << error;
        EXPECT_EQ("new", ofdTest::ReadText(target));
        EXPECT_EQ(0640u, ModeOf(target));
        const std::string fresh = scratch.Path() + "/page-2.png";
        EXPECT_TRUE(AtomicFile::Write(fresh, "made", &error, 0600, durability)) << error;
        EXPECT_EQ(0600u, ModeOf(fresh));
        EXPECT_EQ((std::vector<std::string>{"page-1.png", "page-2.png"}), ofdTest::TreeOf(scratch.Path()));

        EXPECT_FALSE(AtomicFile::Write(scratch.Path(), "x", &error, AtomicFile::kDefaultMode, durability));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
