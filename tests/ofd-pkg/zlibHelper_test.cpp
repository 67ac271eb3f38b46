/*
 * Tests for zlibHelper's zip extraction and compression, for PackageExtraction's deferred
 * extraction, and for background folder removal by FolderDisposal. Each test builds archives or
 * source folders with PackageBuilder inside a per-test TempFolder, runs the code under test, and
 * inspects the result with TreeOf and ReadText. Extraction codes seen here are 0 for success, -1
 * for an unreadable archive, -3 for a failed write or a failed entry, -5 for a null argument, -6
 * for an entry leading outside the destination, and -7 for a passed limit. Saving is checked for
 * atomic replacement of the target: a full disk or a killed process, each run in a forked child,
 * must leave the old target in place.
 */
#include "FolderDisposal.h"
#include "PackageBuilder.h"
#include "PackageExtraction.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "zlibHelper.h"

#include <gtest/gtest.h>

#include <minizip/unzip.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <random>
#include <thread>

using ofdTest::Exists;
using ofdTest::PackageBuilder;
using ofdTest::ReadText;
using ofdTest::TreeOf;
using ofdTest::WriteText;
using ofdZlib::ExtractLimits;
using ofdZlib::TempFolder;
using ofdZlib::zlibHelper;

namespace {

class ZipHelperTest : public ::testing::Test {
protected:
    // Joins a name onto this test's scratch folder.
    std::string At(const std::string& name) const { return scratch.Path() + "/" + name; }

    // Always goes through the same scratch file in.ofd, so each call replaces the previous
    // archive.
    int Extract(const PackageBuilder& package, const std::string& destination)
    {
        EXPECT_TRUE(package.WriteZip(At("in.ofd")));
        return zlibHelper::ZipExtract(At("in.ofd").c_str(), destination.c_str());
    }

    // Bytes of every file below `folder`, in tree order.
    static std::vector<std::string> Contents(const std::string& folder)
    {
        std::vector<std::string> contents;
        for (const std::string& entry : TreeOf(folder))
            contents.push_back(entry.back() == '/' ? entry : entry + "=" + ReadText(folder + "/" + entry));
        return contents;
    }

    // Writes `package` with an entry `name` of noise whose bytes no longer match its checksum:
    // noise is stored as it is, so a changed byte still inflates.
    void WriteWithDamagedEntry(PackageBuilder package, const std::string& name, const std::string& archive)
    {
        // A fixed seed keeps the noise, and so the damaged byte, the same on every run.
        std::mt19937 random(3);
        std::string noise(3000, '\0');
        for (char& c : noise)
            c = static_cast<char>(random());
        package.Add(name, noise);
        ASSERT_TRUE(package.WriteZip(At("undamaged.ofd")));
        std::string bytes = ReadText(At("undamaged.ofd"));
        // The first 64 noise bytes locate the stored data inside the archive. Flipping the low bit
        // 100 bytes in changes one data byte (for example 0x41 to 0x40) while leaving every header
        // intact, so only the checksum check can catch it.
        const size_t data = bytes.find(noise.substr(0, 64));
        ASSERT_NE(std::string::npos, data);
        bytes[data + 100] = static_cast<char>(bytes[data + 100] ^ 1);
        WriteText(archive, bytes);
    }

    // Entry names of an archive in stored order.
    static std::vector<std::string> EntryNames(const std::string& archive)
    {
        std::vector<std::string> names;
        // If the archive cannot be opened, the result is an empty list.
        unzFile zip = unzOpen64(archive.c_str());
        if (!zip)
            return names;
        // Walks the central directory entry by entry until minizip reports that there is no next
        // entry.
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
    // The backslash name lands as Doc_0/Document.xml. Pages/ and Page_0/ are created although no
    // entry names them. Both the zero-byte file and the explicit Empty/ folder survive extraction.
    ASSERT_EQ(0, Extract(package, At("out")));
    EXPECT_EQ((std::vector<std::string>{"Doc_0/", "Doc_0/Document.xml", "Doc_0/Pages/", "Doc_0/Pages/Page_0/",
                                        "Doc_0/Pages/Page_0/Content.xml", "Doc_0/Res/", "Doc_0/Res/zero.bin",
                                        "Empty/", "OFD.xml"}),
              TreeOf(At("out")));
    EXPECT_EQ("<page/>", ReadText(At("out/Doc_0/Pages/Page_0/Content.xml")));
}

TEST_F(ZipHelperTest, OfRepeatedEntryNamesTheLastWins)
{
    PackageBuilder package;
    package.Add("a.txt", "first,").Add("a.txt", "second").Add("Doc/b.txt", "one").Add("Doc\\b.txt", "two");
    ASSERT_TRUE(package.WriteZip(At("repeated.zip")));
    // The same archive runs once extracted directly and once with every entry deferred, and both
    // runs must agree on which duplicate wins.
    for (const bool deferred : {false, true}) {
        SCOPED_TRACE(deferred);
        const std::string out = At(deferred ? "deferred/" : "direct/");
        ofdZlib::PackageExtraction extraction;
        ASSERT_EQ(0, extraction.Extract(At("repeated.zip"), out, [deferred](const std::string&) { return deferred; }));
        ASSERT_TRUE(extraction.Finish());
        EXPECT_EQ("second", ReadText(out + "a.txt"));
        EXPECT_EQ("two", ReadText(out + "Doc/b.txt"));
        // Each repeated name is reported once, spelled as in the later entry ("Doc\\b.txt"),
        // together with the normalised path it was written to.
        const auto& repeated = extraction.RepeatedEntries();
        ASSERT_EQ(2u, repeated.size());
        EXPECT_EQ("a.txt", repeated[0].name);
        EXPECT_EQ(out + "a.txt", repeated[0].path);
        EXPECT_EQ("Doc\\b.txt", repeated[1].name);
        EXPECT_EQ(out + "Doc/b.txt", repeated[1].path);
    }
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
    // The missing parent of the destination only surfaces as -3, a write failure, once the first
    // file is extracted.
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
    // Each name leads outside the destination in a different way: parent references with either
    // slash, an absolute path, a leading backslash, a drive prefix, and a bare "..".
    for (const std::string name : {"../evil", "Doc_0/../../evil", "/evil", "\\evil", "C:evil", "Doc_0\\..\\..\\evil",
                                   "..", "Doc_0/.."}) {
        SCOPED_TRACE(name);
        // A fresh parent per case means TreeOf can show that only the destination and its OK entry
        // exist, with nothing written beside them.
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
    // An empty file, a non-zip file and a missing file all give -1, and the archive itself is
    // never removed.
    for (const std::string& path : {At("empty.ofd"), At("text.ofd"), At("missing.ofd")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(-1, zlibHelper::ZipExtract(path.c_str(), At("out").c_str()));
        EXPECT_TRUE(Exists(path) || path == At("missing.ofd")) << "the user's file stays where it was";
    }
    // A null archive path or a null destination gives -5 before anything is opened.
    EXPECT_EQ(-5, zlibHelper::ZipExtract(nullptr, At("out").c_str()));
    EXPECT_EQ(-5, zlibHelper::ZipExtract(At("text.ofd").c_str(), nullptr));
}

TEST_F(ZipHelperTest, TruncatedArchiveFailsWithoutCrashing)
{
    PackageBuilder package;
    package.Add("OFD.xml", std::string(5000, 'x')).Add("Doc_0/Document.xml", std::string(5000, 'y'));
    ASSERT_TRUE(package.WriteZip(At("whole.ofd")));
    const std::string whole = ReadText(At("whole.ofd"));
    // The three cut points drop the end record, drop half the archive, or keep only 30 bytes of
    // the first header; any non-zero result passes.
    for (const size_t keep : {whole.size() - 10, whole.size() / 2, size_t{30}}) {
        SCOPED_TRACE(keep);
        WriteText(At("cut.ofd"), whole.substr(0, keep));
        EXPECT_NE(0, zlibHelper::ZipExtract(At("cut.ofd").c_str(), At("cut").c_str()));
    }
}

// Builds an ExtractLimits value in one expression so each test row can carry its own limits.
ExtractLimits Limits(unsigned long long totalBytes, unsigned long long entries, unsigned long long ratio,
                     unsigned long long ratioFreeBytes)
{
    ExtractLimits limits;
    limits.totalBytes = totalBytes;
    limits.entries = entries;
    limits.compressionRatio = ratio;
    limits.ratioFreeBytes = ratioFreeBytes;
    return limits;
}

TEST_F(ZipHelperTest, ExtractionStopsBeforePassingItsLimits)
{
    const std::string zeros(100000, '\0');
    const std::string noise = [] {
        std::mt19937 random(7);
        std::string bytes(3000, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        return bytes;
    }();
    // All bits set; the rows below pass it wherever a limit should never trigger.
    const unsigned long long kNone = ~0ULL;
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> entries;
        ExtractLimits limits;
        int result;
        size_t mostWritten;
    } cases[] = {
        {"entries within", {{"a", "1"}, {"b/", ""}}, Limits(kNone, 2, kNone, 0), 0, 1},
        {"too many entries", {{"a", "1"}, {"b/", ""}, {"c", "3"}}, Limits(kNone, 2, kNone, 0), -7, 0},
        {"total within", {{"a", noise}, {"b", noise}}, Limits(6000, kNone, kNone, 0), 0, 6000},
        {"total passed", {{"a", noise}, {"b", noise}, {"c", "x"}}, Limits(6000, kNone, kNone, 0), -7, 6000},
        {"ratio passed", {{"a", zeros}}, Limits(kNone, kNone, 10, 1000), -7, 99999},
        {"small entries may compress well", {{"a", zeros}}, Limits(kNone, kNone, 10, zeros.size()), 0, zeros.size()},
        {"noise never passes a ratio", {{"a", noise}}, Limits(kNone, kNone, 2, 0), 0, noise.size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder parent("case-", scratch.Path());
        PackageBuilder package;
        for (const auto& [name, bytes] : c.entries)
            package.Add(name, bytes);
        ASSERT_TRUE(package.WriteZip(parent.Path() + "/in.zip"));
        const std::string out = parent.Path() + "/out";
        EXPECT_EQ(c.result, zlibHelper::ZipExtract((parent.Path() + "/in.zip").c_str(), out.c_str(), c.limits));
        // Adds up the file sizes left in the output to bound what reached the disk, even when
        // extraction failed partway.
        size_t written = 0;
        for (const std::string& entry : TreeOf(out))
            written += entry.back() == '/' ? 0 : ReadText(out + "/" + entry).size();
        EXPECT_LE(written, c.mostWritten);
    }
}

TEST_F(ZipHelperTest, EntriesFailingTheirChecksumFail)
{
    PackageBuilder package;
    WriteWithDamagedEntry(package, "noise.bin", At("damaged.ofd"));
    // The damaged entry still inflates but fails its checksum, which is reported as -3.
    EXPECT_EQ(-3, zlibHelper::ZipExtract(At("damaged.ofd").c_str(), At("out").c_str()));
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
    // Entries follow a depth-first walk: within each folder, the subfolders and everything below
    // them come before that folder's own files, and folders get their own entries. This is the
    // same order ListAllFiles returns.
    EXPECT_EQ((std::vector<std::string>{"Doc_0/", "Doc_0/Empty/", "Doc_0/Pages/", "Doc_0/Pages/Page_0/",
                                        "Doc_0/Pages/Page_0/Content.xml", "Doc_0/Res/", "Doc_0/Res/zero.bin",
                                        "Doc_0/.hidden", "Doc_0/Document.xml", "OFD.xml"}),
              EntryNames(At("out.ofd")));
    ASSERT_EQ(0, zlibHelper::ZipExtract(At("out.ofd").c_str(), At("back").c_str()));
    EXPECT_EQ(ReadText(At("src/Doc_0/Pages/Page_0/Content.xml")), ReadText(At("back/Doc_0/Pages/Page_0/Content.xml")));
    EXPECT_EQ("secret", ReadText(At("back/Doc_0/.hidden"))) << "files named with a leading dot belong to the package";
}

TEST_F(ZipHelperTest, NamesBeyondAsciiAreMarkedUtf8)
{
    PackageBuilder package;
    package.Add("OFD.xml", "<ofd/>").Add("文档/页面.xml", "<page/>").Add("Doc_0/\xce\xc4.xml", "not UTF-8");
    ASSERT_TRUE(package.WriteFolder(At("src")));
    ASSERT_EQ(0, zlibHelper::ZipCompress(At("src").c_str(), At("out.ofd").c_str()));
    std::map<std::string, bool> utf8;
    unzFile zip = unzOpen64(At("out.ofd").c_str());
    ASSERT_NE(nullptr, zip);
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        unz_file_info64 info;
        char name[256];
        ASSERT_EQ(UNZ_OK, unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0));
        // Bit 11 of the general-purpose flag is the zip standard's mark for a UTF-8 name.
        utf8[name] = (info.flag & (1 << 11)) != 0;
    }
    unzClose(zip);
    EXPECT_EQ((std::map<std::string, bool>{{"Doc_0/", false}, {"Doc_0/\xce\xc4.xml", false}, {"OFD.xml", false},
                                           {"文档/", true}, {"文档/页面.xml", true}}),
              utf8);
}

TEST_F(ZipHelperTest, FailedCompressLeavesTheTargetUntouched)
{
    WriteText(At("target.ofd"), "previous contents");
    // A missing source gives -2, and the target keeps its old bytes. TreeOf also shows that no
    // temporary file was left beside it.
    EXPECT_EQ(-2, zlibHelper::ZipCompress(At("no-such-folder").c_str(), At("target.ofd").c_str()));
    EXPECT_EQ("previous contents", ReadText(At("target.ofd")));
    EXPECT_EQ(std::vector<std::string>{"target.ofd"}, TreeOf(scratch.Path())) << "no temporary file is left";
    // Here the source is missing too, yet the result is -1, so the target's folder is checked
    // before the source is read.
    EXPECT_EQ(-1, zlibHelper::ZipCompress(At("src").c_str(), At("no-such-folder/target.ofd").c_str()));
}

// A source folder of `size` random bytes, which compress to about as many.
void WriteIncompressibleFolder(const std::string& folder, size_t size)
{
    // A fixed seed keeps the bytes the same on every run; random bytes barely compress.
    std::mt19937 random(11);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    ASSERT_TRUE(zlibHelper::CreateFolder(folder) && WriteText(folder + "/a.bin", bytes));
}

TEST_F(ZipHelperTest, SavingOntoAFullDiskLeavesTheTargetAlone)
{
    // 1 MiB of incompressible data is far beyond the 64 KiB file-size limit the child sets, so the
    // save must hit a write error.
    WriteIncompressibleFolder(At("src"), 1 << 20);
    WriteText(At("target.ofd"), "previous contents");
    const std::vector<std::string> before = Contents(scratch.Path());
    // Forking keeps the file-size limit and the ignored signal inside the child only.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No file may grow past 64 KiB: writes beyond fail as on a full disk.
        const rlimit small{64 << 10, 64 << 10};
        ::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &small);
        ::_exit(-zlibHelper::ZipCompress(At("src").c_str(), At("target.ofd").c_str()));
    }
    // The child exits with the negated return code, so -2 arrives as exit status 2.
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(2, WEXITSTATUS(status)) << "the save reports that writing failed";
    EXPECT_EQ(before, Contents(scratch.Path())) << "the target is intact and no temporary file is left";
}

TEST_F(ZipHelperTest, KillingASaveMidwayLeavesTheTargetAlone)
{
    // Opening a FIFO for reading blocks until a writer appears, so the save stalls after writing
    // a.bin.
    WriteIncompressibleFolder(At("src"), 256 << 10);
    // The save blocks reading this pipe, after the first file, until it is killed.
    ASSERT_EQ(0, ::mkfifo(At("src/b.pipe").c_str(), 0600));
    WriteText(At("target.ofd"), "previous contents");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(-zlibHelper::ZipCompress(At("src").c_str(), At("target.ofd").c_str()));

    int pipe = -1;
    // A non-blocking open for writing fails while no reader has the FIFO open, so the loop polls.
    // Each pass checks that the child is still running, since waitpid with WNOHANG returns 0 for a
    // live child.
    while ((pipe = ::open(At("src/b.pipe").c_str(), O_WRONLY | O_NONBLOCK)) < 0)
        ASSERT_EQ(0, ::waitpid(child, nullptr, WNOHANG)) << "the save ended before reaching the pipe";
    // The child keeps reading until the write end closes, and that close only happens after the
    // kill, so the save can never finish.
    EXPECT_EQ(4, ::write(pipe, "data", 4));
    ::kill(child, SIGKILL);
    ASSERT_EQ(child, ::waitpid(child, nullptr, 0));
    ::close(pipe);

    EXPECT_EQ("previous contents", ReadText(At("target.ofd")));
    // The save writes to a file named ".target.ofd.tmp-…" beside the target. A killed save leaves
    // that file behind, but every other file is untouched.
    std::vector<std::string> left = TreeOf(scratch.Path());
    const auto stale = std::find_if(left.begin(), left.end(),
                                    [](const std::string& name) { return name.rfind(".target.ofd.tmp-", 0) == 0; });
    ASSERT_NE(left.end(), stale) << "the save was killed midway, leaving its temporary file behind";
    left.erase(stale);
    EXPECT_EQ((std::vector<std::string>{"src/", "src/a.bin", "src/b.pipe", "target.ofd"}), left);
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
    // Each rename returns the new path.
    EXPECT_EQ(At("a.zip"), zlibHelper::RenameToZip(At("a.ofd")));
    EXPECT_EQ(At("a.ofd"), zlibHelper::RenameToOfd(At("a.zip")));

    WriteText(At("plain"), "p");
    // A file without the .ofd extension, a missing source, or an existing .zip at the destination
    // each give "". The three reads below confirm that no file moved.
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
    package.Add("OFD.xml", "").Add("Doc_0/Document.xml", "").Add("Doc_0/Pages/Page_0/Content.xml", "").Add(".extra", "");
    ASSERT_TRUE(package.WriteFolder(At("pkg")));
    // Results are appended, which is why the pre-filled "kept" stays first.
    std::vector<std::string> files{"kept"};
    std::vector<std::string> folders;
    ASSERT_EQ(0, zlibHelper::ListAllFiles(At("pkg"), files, folders));
    EXPECT_EQ((std::vector<std::string>{"kept", At("pkg/Doc_0/Pages/Page_0/Content.xml"), At("pkg/Doc_0/Document.xml"),
                                        At("pkg/.extra"), At("pkg/OFD.xml")}),
              files)
        << "every file that is zipped with the package is listed, hidden ones too";
    // Folders are listed parent before child, and the root itself is left out.
    EXPECT_EQ((std::vector<std::string>{At("pkg/Doc_0"), At("pkg/Doc_0/Pages"), At("pkg/Doc_0/Pages/Page_0")}), folders);

    // A missing folder gives -1 and leaves both vectors as they were: five files.
    EXPECT_EQ(-1, zlibHelper::ListAllFiles(At("missing"), files, folders));
    EXPECT_EQ(5u, files.size());
}

TEST_F(ZipHelperTest, ReadAndWriteFiles)
{
    std::vector<unsigned char> bytes;
    EXPECT_EQ(-1, zlibHelper::ReadFile(At("missing"), bytes));
    const unsigned char data[] = {1, 2, 3};
    // WriteFile only appends and fails when the file does not exist; CreateFile must come first.
    EXPECT_FALSE(zlibHelper::WriteFile(At("f"), data, 3)) << "WriteFile only appends to an existing file";
    ASSERT_TRUE(zlibHelper::CreateFile(At("f")));
    ASSERT_TRUE(zlibHelper::WriteFile(At("f"), data, 3));
    ASSERT_TRUE(zlibHelper::WriteFile(At("f"), data, 2));
    // Calling CreateFile on an existing file does not truncate it, so all 3 + 2 = 5 bytes remain.
    zlibHelper::CreateFile(At("f"));
    // ReadFile returns the number of bytes it read.
    EXPECT_EQ(5, zlibHelper::ReadFile(At("f"), bytes));
    EXPECT_EQ((std::vector<unsigned char>{1, 2, 3, 1, 2}), bytes);

    ASSERT_TRUE(zlibHelper::CreateFolderPath(At("x/y/z")));
    EXPECT_TRUE(zlibHelper::DeleteFolder(At("x")));
    EXPECT_FALSE(Exists(At("x")));
}

}  // namespace

namespace {

// Entries under "later/" wait until they are needed.
bool Later(const std::string& name)
{
    // rfind starting at position 0 only matches at the start, so this is a prefix test.
    return name.rfind("later/", 0) == 0;
}

TEST_F(ZipHelperTest, DeferredEntriesAreExtractedWhenNeeded)
{
    PackageBuilder package;
    package.Add("now.txt", "n").AddDir("later/").Add("later/a.txt", "a").Add("later/b.txt", "b1").Add("later/b.txt", "b2");
    ASSERT_TRUE(package.WriteZip(At("in.ofd")));
    const std::string out = At("out");
    ofdZlib::PackageExtraction extraction;
    ASSERT_EQ(0, extraction.Extract(At("in.ofd"), out, Later));
    // Only the entry the predicate does not defer is written by Extract.
    EXPECT_EQ(std::vector<std::string>{"now.txt=n"}, Contents(out));

    // Ensure extracts just the requested deferred file; of the two "later/b.txt" entries, the
    // second is the one written.
    EXPECT_TRUE(extraction.Ensure(out + "/later/b.txt"));
    EXPECT_EQ("b2", ReadText(out + "/later/b.txt")) << "the last entry of a name wins";
    EXPECT_TRUE(extraction.Ensure(out + "/elsewhere.txt")) << "a path that was never deferred";
    // Replacing the archive on disk (as saving does) changes nothing: it stays open until all is out.
    WriteText(At("new.ofd"), "gone");
    ASSERT_EQ(0, std::rename(At("new.ofd").c_str(), At("in.ofd").c_str()));
    // Finish writes every entry still waiting, reading from the original archive even though its
    // name now points at other bytes.
    EXPECT_TRUE(extraction.Finish());
    EXPECT_EQ((std::vector<std::string>{"later/", "later/a.txt=a", "later/b.txt=b2", "now.txt=n"}), Contents(out));
}

// A page wanted while every waiting entry is being extracted (verifying right after opening)
// is let in between two entries: it does not wait for the whole archive.
TEST_F(ZipHelperTest, ConcurrentlyAnEntryWantedDuringFinishIsNotKeptWaitingForTheRest)
{
    // Five thousand entries make Finish run long enough for a concurrent Ensure to land in the
    // middle of it.
    constexpr int kEntries = 5000;
    PackageBuilder package;
    for (int i = 0; i < kEntries; ++i)
        package.Add("later/" + std::to_string(i) + ".txt", std::to_string(i));
    ASSERT_TRUE(package.WriteZip(At("in.ofd")));
    const std::string out = At("out");
    ofdZlib::PackageExtraction extraction;
    ASSERT_EQ(0, extraction.Extract(At("in.ofd"), out, Later));
    const auto extracted = [&out](int i) { return ofdTest::Exists(out + "/later/" + std::to_string(i) + ".txt"); };

    std::thread finishing([&extraction] { EXPECT_TRUE(extraction.Finish()); });
    // Spin until Finish has written its first entry, so the Ensure below really overlaps it.
    while (!extracted(0))
        std::this_thread::yield();
    EXPECT_TRUE(extraction.Ensure(out + "/later/" + std::to_string(kEntries - 1) + ".txt"));
    EXPECT_TRUE(extracted(kEntries - 1));
    // If the last entry is out while the one before it is not, Ensure was served ahead of Finish's
    // own order.
    EXPECT_FALSE(extracted(kEntries - 2)) << "the wanted entry waited for every other one";
    finishing.join();
    EXPECT_TRUE(extracted(kEntries - 2));
}

// Another program that cuts the archive short in place while entries wait for extraction
// makes them fail to extract, not the process fail.
TEST_F(ZipHelperTest, AnArchiveCutShortMeanwhileFailsItsDeferredEntries)
{
    // A linear congruential sequence whose top byte is taken for each character, giving 300000
    // bytes that do not compress.
    std::string noise(300000, '\0');  // does not compress: the archive is larger than what is read ahead
    unsigned state = 1;
    for (char& c : noise)
        c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
    PackageBuilder package;
    package.Add("now.txt", "n").Add("later/a.bin", noise);
    ASSERT_TRUE(package.WriteZip(At("in.ofd")));
    ofdZlib::PackageExtraction extraction;
    ASSERT_EQ(0, extraction.Extract(At("in.ofd"), At("out"), Later));
    // The archive shrinks to 10 bytes while the deferred entry is still waiting; the entry already
    // extracted must stay.
    ASSERT_EQ(0, ::truncate(At("in.ofd").c_str(), 10));
    EXPECT_FALSE(extraction.Ensure(At("out/later/a.bin")));
    EXPECT_FALSE(extraction.Finish());
    EXPECT_EQ("n", ReadText(At("out/now.txt")));
}

TEST_F(ZipHelperTest, ADamagedDeferredEntryIsAbsentAndTheRestExtracts)
{
    PackageBuilder package;
    package.Add("later/fine.txt", "fine");
    WriteWithDamagedEntry(package, "later/noise.bin", At("damaged.ofd"));

    ofdZlib::PackageExtraction extraction;
    ASSERT_EQ(0, extraction.Extract(At("damaged.ofd"), At("out"), Later));
    // The damaged entry is reported as failed and no partial file is left; Finish repeats the
    // failure but still writes the intact entry.
    EXPECT_FALSE(extraction.Ensure(At("out/later/noise.bin")));
    EXPECT_FALSE(ofdTest::Exists(At("out/later/noise.bin")));
    EXPECT_FALSE(extraction.Finish()) << "a failed entry keeps failing";
    EXPECT_EQ("fine", ReadText(At("out/later/fine.txt")));
}

TEST_F(ZipHelperTest, TheStartOfAWaitingEntryIsReadWithoutExtractingIt)
{
    PackageBuilder package;
    package.Add("now.txt", "n").AddDir("later/").Add("later/Page.xml", "<Page><Area/><Content/></Page>");
    ASSERT_TRUE(package.WriteZip(At("in.ofd")));
    ofdZlib::PackageExtraction extraction;
    ASSERT_EQ(0, extraction.Extract(At("in.ofd"), At("out"), Later));
    std::string start;
    // The path is matched ignoring letter case, and at most the requested number of bytes is
    // returned.
    EXPECT_TRUE(extraction.Peek(At("out/LATER/page.xml"), 12, start)) << "found ignoring letter case";
    EXPECT_EQ("<Page><Area/", start);
    EXPECT_TRUE(extraction.Peek(At("out/later/Page.xml"), 1000, start));
    EXPECT_EQ("<Page><Area/><Content/></Page>", start) << "a short entry whole";
    // Peeking reads from the archive without creating the file.
    EXPECT_FALSE(ofdTest::Exists(At("out/later/Page.xml")));
    // Peek returns false for a folder, for an entry that was never deferred, and for an entry that
    // has already been extracted.
    EXPECT_FALSE(extraction.Peek(At("out/later"), 10, start)) << "a folder";
    EXPECT_FALSE(extraction.Peek(At("out/now.txt"), 10, start)) << "not deferred: read the file";
    ASSERT_TRUE(extraction.Ensure(At("out/later/Page.xml")));
    EXPECT_FALSE(extraction.Peek(At("out/later/Page.xml"), 10, start)) << "out already";
}

// Writers without zip64 records (the zip library's among them) put 65,535 in the end record
// for any larger count: every entry is extracted all the same.
TEST_F(ZipHelperTest, AnArchiveOfMoreThan65535EntriesExtractsWhole)
{
    // 70000 entries exceed 65535, the most the end record can hold without zip64. last.txt comes
    // after all of them, so reading it proves the whole central directory was walked.
    constexpr int kEntries = 70000;
    PackageBuilder package;
    for (int i = 0; i < kEntries; ++i)
        package.Add("later/" + std::to_string(i), std::to_string(i));
    package.Add("last.txt", "end");
    ASSERT_TRUE(package.WriteZip(At("many.ofd")));
    ofdZlib::PackageExtraction extraction;
    ASSERT_EQ(0, extraction.Extract(At("many.ofd"), At("out"), Later));
    EXPECT_EQ("end", ReadText(At("out/last.txt")));
    std::string last;
    EXPECT_TRUE(extraction.Peek(At("out/later/69999"), 10, last));
    EXPECT_EQ("69999", last);

    // With 70000 deferred entries plus last.txt, 70001 entries are found, one more than the limit
    // allows.
    ExtractLimits limits;
    limits.entries = kEntries;
    EXPECT_EQ(-7, ofdZlib::PackageExtraction(limits).Extract(At("many.ofd"), At("limited"), Later))
        << "the limit counts the entries found, not the count claimed";
}

TEST_F(ZipHelperTest, DisposedFoldersAreRemovedInTheBackground)
{
    std::vector<std::string> folders;
    for (int i = 0; i < 3; ++i) {
        TempFolder folder("disposed-", scratch.Path());
        ASSERT_TRUE(WriteText(folder.Path() + "/a.txt", "a"));
        // Release takes the path out of the TempFolder, so only Dispose will remove the folder.
        folders.push_back(folder.Release());
        ofdZlib::FolderDisposal::Dispose(folders.back());
    }
    // An empty path is accepted and does nothing.
    ofdZlib::FolderDisposal::Dispose("");
    // Wait blocks until every queued removal has finished, so the existence checks below are
    // reliable.
    ofdZlib::FolderDisposal::Wait();
    for (const std::string& folder : folders)
        EXPECT_FALSE(Exists(folder)) << folder;
    EXPECT_TRUE(Exists(scratch.Path()));
}

TEST_F(ZipHelperTest, HostileDeferredNamesAreRefusedAtOnceAndStoppedExtractionWritesNothing)
{
    PackageBuilder hostile;
    hostile.Add("later/../../escape.txt", "x");
    ASSERT_TRUE(hostile.WriteZip(At("hostile.ofd")));
    // A deferred entry is still checked for leading outside the destination, and is refused by
    // Extract with -6 rather than later, when it would be extracted.
    EXPECT_EQ(-6, ofdZlib::PackageExtraction().Extract(At("hostile.ofd"), At("out"), Later));

    PackageBuilder package;
    package.Add("later/a.txt", "a");
    ASSERT_TRUE(package.WriteZip(At("in.ofd")));
    ofdZlib::PackageExtraction extraction;
    ASSERT_EQ(0, extraction.Extract(At("in.ofd"), At("stopped"), Later));
    // After Stop, Ensure fails and writes nothing, not even the entry's folder.
    extraction.Stop();
    EXPECT_FALSE(extraction.Ensure(At("stopped/later/a.txt")));
    EXPECT_FALSE(ofdTest::Exists(At("stopped/later")));
}

}  // namespace
