#include "PackageBuilder.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "zlibHelper.h"

#include <gtest/gtest.h>

#include <minizip/unzip.h>

#include <sys/stat.h>

using ofdTest::Exists;
using ofdTest::PackageBuilder;
using ofdTest::ReadText;
using ofdTest::TreeOf;
using ofdTest::WriteText;
using ofdZlib::TempFolder;
using ofdZlib::zlibHelper;

namespace {

class ZipHelperTest : public ::testing::Test {
protected:
    std::string At(const std::string& name) const { return scratch.Path() + "/" + name; }

    int Extract(const PackageBuilder& package, const std::string& destination)
    {
        EXPECT_TRUE(package.WriteZip(At("in.ofd")));
        return zlibHelper::ZipExtract(At("in.ofd").c_str(), destination.c_str());
    }

    // Entry names of an archive in stored order.
    static std::vector<std::string> EntryNames(const std::string& archive)
    {
        std::vector<std::string> names;
        unzFile zip = unzOpen64(archive.c_str());
        if (!zip)
            return names;
        for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
            char name[1024];
            unzGetCurrentFileInfo64(zip, nullptr, name, sizeof name, nullptr, 0, nullptr, 0);
            names.emplace_back(name);
        }
        unzClose(zip);
        return names;
    }

    TempFolder scratch;
};

TEST_F(ZipHelperTest, ExtractsFoldersFilesAndBackslashNames)
{
    PackageBuilder package;
    package.AddDir("Doc_0/")
        .AddDir("Empty/")
        .Add("Doc_0/Pages/Page_0/Content.xml", "<page/>")
        .Add("Doc_0\\Document.xml", "<doc/>")
        .Add("OFD.xml", "<ofd/>")
        .Add("Doc_0/Res/zero.bin", "");
    ASSERT_EQ(0, Extract(package, At("out")));
    EXPECT_EQ((std::vector<std::string>{"Doc_0/", "Doc_0/Document.xml", "Doc_0/Pages/", "Doc_0/Pages/Page_0/",
                                        "Doc_0/Pages/Page_0/Content.xml", "Doc_0/Res/", "Doc_0/Res/zero.bin",
                                        "Empty/", "OFD.xml"}),
              TreeOf(At("out")));
    EXPECT_EQ("<page/>", ReadText(At("out/Doc_0/Pages/Page_0/Content.xml")));
}

TEST_F(ZipHelperTest, RepeatedEntryNamesAppend)
{
    PackageBuilder package;
    package.Add("a.txt", "first,").Add("a.txt", "second");
    ASSERT_EQ(0, Extract(package, At("out/")));
    EXPECT_EQ("first,second", ReadText(At("out/a.txt")));
}

TEST_F(ZipHelperTest, EmptyArchiveCreatesOnlyTheDestination)
{
    ASSERT_EQ(0, Extract(PackageBuilder(), At("out")));
    EXPECT_TRUE(Exists(At("out")));
    EXPECT_TRUE(TreeOf(At("out")).empty());
}

TEST_F(ZipHelperTest, DestinationWithoutParentFailsAtFirstFile)
{
    PackageBuilder package;
    package.Add("OFD.xml", "x");
    EXPECT_EQ(-3, Extract(package, At("missing/out")));
}

TEST_F(ZipHelperTest, LongEntryNamesAreReadWhole)
{
    const std::string longName(300, 'n');
    PackageBuilder package;
    package.Add("Doc_0/" + longName.substr(0, 200) + "/" + longName.substr(0, 250), "long");
    ASSERT_EQ(0, Extract(package, At("out")));
    EXPECT_EQ("long", ReadText(At("out/Doc_0/" + longName.substr(0, 200) + "/" + longName.substr(0, 250))));
}

TEST_F(ZipHelperTest, EntriesLeadingOutsideAreRejectedBeforeWriting)
{
    for (const std::string name : {"../evil", "Doc_0/../../evil", "/evil", "\\evil", "C:evil", "Doc_0\\..\\..\\evil",
                                   "..", "Doc_0/.."}) {
        SCOPED_TRACE(name);
        TempFolder parent("case-", scratch.Path());
        PackageBuilder package;
        package.Add("OFD.xml", "ok").Add(name, "payload");
        const std::string out = parent.Path() + "/out";
        EXPECT_EQ(-6, Extract(package, out));
        EXPECT_EQ((std::vector<std::string>{"out/", "out/OFD.xml"}), TreeOf(parent.Path()));
        EXPECT_FALSE(Exists("/evil"));
    }
}

TEST_F(ZipHelperTest, UnreadableArchivesFail)
{
    WriteText(At("empty.ofd"), "");
    WriteText(At("text.ofd"), "this is not a zip archive");
    for (const std::string& path : {At("empty.ofd"), At("text.ofd"), At("missing.ofd")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(-1, zlibHelper::ZipExtract(path.c_str(), At("out").c_str()));
        EXPECT_TRUE(Exists(path) || path == At("missing.ofd")) << "the user's file stays where it was";
    }
    EXPECT_EQ(-5, zlibHelper::ZipExtract(nullptr, At("out").c_str()));
    EXPECT_EQ(-5, zlibHelper::ZipExtract(At("text.ofd").c_str(), nullptr));
}

TEST_F(ZipHelperTest, TruncatedArchiveFailsWithoutCrashing)
{
    PackageBuilder package;
    package.Add("OFD.xml", std::string(5000, 'x')).Add("Doc_0/Document.xml", std::string(5000, 'y'));
    ASSERT_TRUE(package.WriteZip(At("whole.ofd")));
    const std::string whole = ReadText(At("whole.ofd"));
    for (const size_t keep : {whole.size() - 10, whole.size() / 2, size_t{30}}) {
        SCOPED_TRACE(keep);
        WriteText(At("cut.ofd"), whole.substr(0, keep));
        EXPECT_NE(0, zlibHelper::ZipExtract(At("cut.ofd").c_str(), At("cut").c_str()));
    }
}

TEST_F(ZipHelperTest, CompressWritesFoldersFirstAndRoundTrips)
{
    PackageBuilder package;
    package.Add("OFD.xml", "<ofd/>")
        .Add("Doc_0/Document.xml", "<doc/>")
        .Add("Doc_0/Pages/Page_0/Content.xml", std::string(100000, 'c'))
        .Add("Doc_0/Res/zero.bin", "")
        .Add("Doc_0/.hidden", "secret")
        .AddDir("Doc_0/Empty/");
    ASSERT_TRUE(package.WriteFolder(At("src")));
    ASSERT_EQ(0, zlibHelper::ZipCompress(At("src").c_str(), At("out.ofd").c_str()));
    EXPECT_EQ((std::vector<std::string>{"Doc_0/", "Doc_0/Empty/", "Doc_0/Pages/", "Doc_0/Pages/Page_0/",
                                        "Doc_0/Pages/Page_0/Content.xml", "Doc_0/Res/", "Doc_0/Res/zero.bin",
                                        "Doc_0/Document.xml", "OFD.xml"}),
              EntryNames(At("out.ofd")));
    ASSERT_EQ(0, zlibHelper::ZipExtract(At("out.ofd").c_str(), At("back").c_str()));
    EXPECT_EQ(ReadText(At("src/Doc_0/Pages/Page_0/Content.xml")), ReadText(At("back/Doc_0/Pages/Page_0/Content.xml")));
    EXPECT_FALSE(Exists(At("back/Doc_0/.hidden")));
}

TEST_F(ZipHelperTest, FailedCompressLeavesTheTargetUntouched)
{
    WriteText(At("target.ofd"), "previous contents");
    EXPECT_EQ(-2, zlibHelper::ZipCompress(At("no-such-folder").c_str(), At("target.ofd").c_str()));
    EXPECT_EQ("previous contents", ReadText(At("target.ofd")));
    EXPECT_EQ(std::vector<std::string>{"target.ofd"}, TreeOf(scratch.Path())) << "no temporary file is left";
    EXPECT_EQ(-1, zlibHelper::ZipCompress(At("src").c_str(), At("no-such-folder/target.ofd").c_str()));
}

TEST_F(ZipHelperTest, CompressKeepsTheTargetsPermissions)
{
    ASSERT_TRUE(zlibHelper::CreateFolder(At("src")) && WriteText(At("src/OFD.xml"), "x"));
    WriteText(At("target.ofd"), "old");
    ::chmod(At("target.ofd").c_str(), 0640);
    ASSERT_EQ(0, zlibHelper::ZipCompress(At("src").c_str(), At("target.ofd").c_str()));
    struct stat st;
    ASSERT_EQ(0, ::stat(At("target.ofd").c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 0777);
}

TEST_F(ZipHelperTest, ExtensionRenamesNeverMoveOtherFiles)
{
    WriteText(At("a.ofd"), "a");
    EXPECT_EQ(At("a.zip"), zlibHelper::RenameToZip(At("a.ofd")));
    EXPECT_EQ(At("a.ofd"), zlibHelper::RenameToOfd(At("a.zip")));

    WriteText(At("plain"), "p");
    EXPECT_EQ("", zlibHelper::RenameToZip(At("plain")));
    EXPECT_EQ("", zlibHelper::RenameToOfd(At("a.ofd")));
    WriteText(At("a.zip"), "taken");
    EXPECT_EQ("", zlibHelper::RenameToZip(At("a.ofd")));
    EXPECT_EQ("a", ReadText(At("a.ofd")));
    EXPECT_EQ("taken", ReadText(At("a.zip")));
    EXPECT_EQ("p", ReadText(At("plain")));
}

TEST_F(ZipHelperTest, ListAllFilesGoesDepthFirst)
{
    PackageBuilder package;
    package.Add("OFD.xml", "").Add("Doc_0/Document.xml", "").Add("Doc_0/Pages/Page_0/Content.xml", "");
    ASSERT_TRUE(package.WriteFolder(At("pkg")));
    std::vector<std::string> files{"kept"};
    std::vector<std::string> folders;
    ASSERT_EQ(0, zlibHelper::ListAllFiles(At("pkg"), files, folders));
    EXPECT_EQ((std::vector<std::string>{"kept", At("pkg/Doc_0/Pages/Page_0/Content.xml"), At("pkg/Doc_0/Document.xml"),
                                        At("pkg/OFD.xml")}),
              files);
    EXPECT_EQ((std::vector<std::string>{At("pkg/Doc_0"), At("pkg/Doc_0/Pages"), At("pkg/Doc_0/Pages/Page_0")}), folders);

    EXPECT_EQ(-1, zlibHelper::ListAllFiles(At("missing"), files, folders));
    EXPECT_EQ(4u, files.size());
}

TEST_F(ZipHelperTest, ReadAndWriteFiles)
{
    std::vector<unsigned char> bytes;
    EXPECT_EQ(-1, zlibHelper::ReadFile(At("missing"), bytes));
    const unsigned char data[] = {1, 2, 3};
    EXPECT_FALSE(zlibHelper::WriteFile(At("f"), data, 3)) << "WriteFile only appends to an existing file";
    ASSERT_TRUE(zlibHelper::CreateFile(At("f")));
    ASSERT_TRUE(zlibHelper::WriteFile(At("f"), data, 3));
    ASSERT_TRUE(zlibHelper::WriteFile(At("f"), data, 2));
    zlibHelper::CreateFile(At("f"));
    EXPECT_EQ(5, zlibHelper::ReadFile(At("f"), bytes));
    EXPECT_EQ((std::vector<unsigned char>{1, 2, 3, 1, 2}), bytes);

    ASSERT_TRUE(zlibHelper::CreateFolderPath(At("x/y/z")));
    EXPECT_TRUE(zlibHelper::DeleteFolder(At("x")));
    EXPECT_FALSE(Exists(At("x")));
}

}  // namespace
