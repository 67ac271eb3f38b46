/*
 * Runs the built ofd tool as a child process through a shell and checks its `info` command. It
 * covers text and JSON summaries of documents, pages and signatures, JSON escaping of odd page
 * names, exit status 2 for inputs that are not OFD packages, and 64 for wrong usage. Each test
 * builds its packages with PackageBuilder in a scratch folder. The fixture points TMPDIR at a
 * folder inside that scratch folder, so after each run a test can check that the tool left nothing
 * behind.
 */
#include "PackageBuilder.h"
#include "TempFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>

using ofdTest::PackageBuilder;
using ofdTest::TreeOf;

namespace {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the tool with TMPDIR pointing into `tmp`, so every file it writes can be checked.
class InfoCommandTest : public ::testing::Test {
protected:
    // tmp is created inside scratch. scratch is declared before tmp, so it is built first and its
    // Path() is ready when tmp's constructor needs it.
    InfoCommandTest() : tmp("tmp-", scratch.Path()) {}

    ToolRun Run(const std::string& args)
    {
        const std::string errFile = scratch.Path() + "/stderr";
        // Arguments are spliced in as written, so callers quote paths themselves. stderr goes to a
        // file because popen reads only stdout.
        const std::string command = "TMPDIR='" + tmp.Path() + "' '" SOLVANE_OFD_TOOL "' " + args + " 2>'" + errFile + "'";
        ToolRun run;
        FILE* pipe = ::popen(command.c_str(), "r");
        char buffer[4096];
        // stdout is read to EOF before pclose, so a tool that writes more than the pipe buffer
        // holds cannot block.
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            run.out.append(buffer, n);
        const int status = ::pclose(pipe);
        // A run ended by a signal rather than an exit records -1, which fails every status check
        // below.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.err = ofdTest::ReadText(errFile);
        return run;
    }

    std::string At(const std::string& name) const { return scratch.Path() + "/" + name; }
    // The single quotes make the shell pass the whole path as one word.
    std::string Quoted(const std::string& name) const { return "'" + At(name) + "'"; }

    ofdZlib::TempFolder scratch;
    ofdZlib::TempFolder tmp;
};

TEST_F(InfoCommandTest, SummarisesDocumentsPagesAndSignatures)
{
    PackageBuilder package;
    package.AddStandardDocument({"", "", ""})
        .AddDir("Doc_0/Pages/Page_10/")
        .Add("Doc_0/Signs/Signatures.xml", "<s/>")
        .AddDir("Doc_0/Signs/Sign_0/");
    ASSERT_TRUE(package.WriteZip(At("doc.ofd")));

    const ToolRun text = Run("info " + Quoted("doc.ofd"));
    EXPECT_EQ(0, text.status) << text.err;
    EXPECT_NE(std::string::npos, text.out.find("文档 Doc_0：4 页，1 个签章")) << text.out;
    EXPECT_NE(std::string::npos, text.out.find("Doc_0/Pages/Page_2, Doc_0/Pages/Page_10")) << text.out;

    const ToolRun json = Run("info --json " + Quoted("doc.ofd"));
    EXPECT_EQ(0, json.status);
    // Page_10 comes after Page_2, so pages must be listed in numeric order rather than string
    // order. The bare Page_10 and Sign_0 folders count even though they hold no files.
    EXPECT_EQ("{\"file\":\"" + At("doc.ofd") + "\",\"documents\":[{\"folder\":\"Doc_0\",\"pages\":"
              "[\"Doc_0/Pages/Page_0\",\"Doc_0/Pages/Page_1\",\"Doc_0/Pages/Page_2\",\"Doc_0/Pages/Page_10\"],"
              "\"signatures\":[\"Doc_0/Signs/Sign_0\"]}]}\n",
              json.out);
    // This is checked after both runs: neither run may leave anything under TMPDIR.
    EXPECT_TRUE(TreeOf(tmp.Path()).empty()) << "the temporary folder is removed";
}

TEST_F(InfoCommandTest, JsonEscapesHostileNames)
{
    PackageBuilder package;
    package.AddStandardDocument({""}).AddDir("Doc_0/Pages/Page_1\"\x01\xff/");
    ASSERT_TRUE(package.WriteZip(At("odd.ofd")));
    const ToolRun run = Run("info --json " + Quoted("odd.ofd"));
    EXPECT_EQ(0, run.status);
    EXPECT_NE(std::string::npos, run.out.find("\"Doc_0/Pages/Page_1\\\"\\u0001\xEF\xBF\xBD\"")) << run.out;
}

TEST_F(InfoCommandTest, RejectsFilesThatAreNotOfdPackages)
{
    ofdTest::WriteText(At("empty.ofd"), "");
    ofdTest::WriteText(At("text.ofd"), "plain text, not a zip");
    PackageBuilder evil;
    evil.AddStandardDocument({""}).Add("../evil", "escaped");
    ASSERT_TRUE(evil.WriteZip(At("evil.ofd")));
    PackageBuilder noRoot;
    noRoot.Add("Doc_0/Document.xml", "<doc/>");
    ASSERT_TRUE(noRoot.WriteZip(At("noroot.ofd")));

    // missing.ofd is never created. Every bad input must exit with 2, print exactly one stderr
    // line holding the full path, and write nothing to stdout.
    for (const std::string name : {"empty.ofd", "text.ofd", "evil.ofd", "noroot.ofd", "missing.ofd"}) {
        SCOPED_TRACE(name);
        const ToolRun run = Run("info " + Quoted(name));
        EXPECT_EQ(2, run.status);
        EXPECT_EQ(1, std::count(run.err.begin(), run.err.end(), '\n')) << run.err;
        EXPECT_NE(std::string::npos, run.err.find(At(name))) << "the message names the file: " << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    // If the entry were extracted straight into tmp, "../evil" would land at scratch/evil, which
    // is the path At("evil") names.
    EXPECT_FALSE(ofdTest::Exists(At("evil"))) << "nothing is written outside the temporary folder";
    EXPECT_TRUE(TreeOf(tmp.Path()).empty());
}

TEST_F(InfoCommandTest, WrongUsage)
{
    // The cases are: no arguments, a command without a file, an unknown command, two files, and an
    // unknown option.
    for (const std::string args : {"", "info", "frobnicate x.ofd", "info a.ofd b.ofd", "info --bogus a.ofd"}) {
        SCOPED_TRACE(args);
        const ToolRun run = Run(args);
        // 64 is the usage-error exit status of the sysexits convention.
        EXPECT_EQ(64, run.status);
        EXPECT_NE(std::string::npos, run.err.find("用法")) << run.err;
    }
}

TEST_F(InfoCommandTest, OpensEveryCorpusFile)
{
    const auto files = ofdTest::CorpusFiles(SOLVANE_CORPUS_DIR);
    if (files.empty())
        GTEST_SKIP() << "corpus not present";
    for (const std::string& file : files) {
        const ToolRun run = Run("info --json '" + file + "'");
        EXPECT_EQ(0, run.status) << file << ": " << run.err;
        EXPECT_NE(std::string::npos, run.out.find("\"folder\":\"Doc_0\"")) << file;
    }
    EXPECT_TRUE(TreeOf(tmp.Path()).empty());
}

}  // namespace
