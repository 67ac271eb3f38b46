/*
 * Runs the command-line OFD tool as a separate process and checks its exit status, standard output
 * and error text for the info, render, text, topdf, sealinfo, softkey, key, stamp, verify and
 * trust commands. Every fixture derives from InfoCommandTest, which gives each test a scratch
 * folder, a tmp folder inside it that serves as the tool's TMPDIR, and a home folder under
 * scratch, so whatever the tool writes or trusts stays inside the test. Packages are built in
 * memory with PackageBuilder and written as zip files, and seals, certificates and keys come from
 * the signing helpers. Many tests end by requiring tmp to be empty, meaning every run removed its
 * temporary files. Several tests that need the shared corpus skip themselves when it is absent.
 */
#include "CertificateMaker.h"
#include "OpenSslCheck.h"
#include "PackageBuilder.h"
#include "SealMaker.h"
#include "SignedPackage.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "ToolRun.h"
#include "zlibHelper.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

using ofdTest::PackageBuilder;
using ofdTest::ToolRun;
using ofdTest::TreeOf;

namespace {

// Runs the tool with TMPDIR pointing into `tmp`, so every file it writes can be checked.
class InfoCommandTest : public ::testing::Test {
protected:
    // tmp is built from scratch.Path(). This works only because scratch is declared before tmp and
    // so is constructed first. Swapping the two member declarations would read the path of a
    // folder that is not yet constructed. tmp therefore always lies inside scratch.
    InfoCommandTest() : tmp("tmp-", scratch.Path()) {}

    // `environment` holds extra NAME='value' settings for the tool. The user's home is one of
    // the test's own, so that nothing is ever trusted, or written, in the real user's.
    ToolRun Run(const std::string& args, const std::string& environment = "") const
    {
        // The tool's HOME is scratch/home, which the base fixture never creates. XDG_DATA_HOME and
        // SOLVANE_TRUST are set empty so that the caller's data folder and trust setting do not
        // reach the run. VerifyCommandTest relies on this when it places its trusted certificate
        // under home/.local/share/SolvaneOFD/trust.
        const std::string home = "HOME='" + At("home") + "' XDG_DATA_HOME='' SOLVANE_TRUST='' ";
        // `environment` is appended after the defaults, so a test that passes SOLVANE_TRUST or
        // SOLVANE_SOFTKEY there supplies the value the run uses. Standard error is captured in a
        // file inside scratch, outside tmp, so it never counts against the checks that tmp is left
        // empty.
        return ofdTest::ToolRunner(SOLVANE_OFD_TOOL, tmp.Path(), scratch.Path() + "/stderr").Run(args, home + environment);
    }

    // Paths are plain concatenation. At("") is therefore the scratch folder with a trailing slash,
    // which some tests use as an output folder or as a path that is not a regular file.
    std::string At(const std::string& name) const { return scratch.Path() + "/" + name; }
    // Single quotes protect spaces and Chinese characters in the shell command line the tests
    // build. A name containing a single quote would break this quoting, and none of the names used
    // here has one.
    std::string Quoted(const std::string& name) const { return "'" + At(name) + "'"; }

    // Declared before tmp so that it is constructed first, as the constructor needs.
    ofdZlib::TempFolder scratch;
    ofdZlib::TempFolder tmp;
};

// One package that drives every counter of `info`: three pages, where the second has its own size
// and the third is malformed, plus a template, two fonts, one missing media file, a two-level
// outline and one object that lacks a required attribute.
TEST_F(InfoCommandTest, ReportsTheLoadedDocument)
{
    // Document.xml's common data points template ID 2 at Tpls/Tpl_0 and names the public and
    // document resource files, both relative to Doc_0.
    const std::string commonData =
        R"(<ofd:TemplatePage ID="2" BaseLoc="Tpls/Tpl_0/Content.xml"/><ofd:PublicRes>PublicRes.xml</ofd:PublicRes>)"
        R"(<ofd:DocumentRes>DocumentRes.xml</ofd:DocumentRes>)";
    // Two outline entries, one nested in the other. The expected count of 2 shows that nested
    // entries are counted, not only the top level.
    const std::string outline =
        R"(<ofd:Outlines><ofd:OutlineElem Title="a"><ofd:OutlineElem Title="b"/></ofd:OutlineElem></ofd:Outlines>)";
    // The first font reports its FamilyName, 宋体, as its family. The second has no FamilyName and a
    // FontName holding an escaped quote and a backslash. Its FontFile resolves through the
    // resource BaseLoc "Res" to Doc_0/Res/f.ttf, which exists, so it is reported as embedded.
    PackageBuilder package;
    package.Add("OFD.xml", ofdTest::OfdXml())
        .Add("Doc_0/Document.xml", ofdTest::DocumentXml(3, commonData, outline))
        .Add("Doc_0/Pages/Page_0/Content.xml",
             ofdTest::PageContentXml(R"(<ofd:PathObject ID="2"/><ofd:PathObject ID="1" Boundary="0 0 1 1"/>)"))
        .Add("Doc_0/Pages/Page_1/Content.xml",
             R"(<ofd:Page xmlns:ofd="http://www.ofdspec.org/2016"><ofd:Area><ofd:PhysicalBox>0 0 100 50.5</ofd:PhysicalBox></ofd:Area></ofd:Page>)")
        .Add("Doc_0/Pages/Page_2/Content.xml", "<broken")
        .Add("Doc_0/Tpls/Tpl_0/Content.xml", ofdTest::PageContentXml(""))
        .Add("Doc_0/PublicRes.xml",
             R"(<ofd:Res xmlns:ofd="http://www.ofdspec.org/2016" BaseLoc="Res"><ofd:Fonts><ofd:Font ID="3" FontName="Song" FamilyName="宋体"/>)"
             R"(<ofd:Font ID="4" FontName="Embedded &quot;\"><ofd:FontFile>f.ttf</ofd:FontFile></ofd:Font></ofd:Fonts></ofd:Res>)")
        .Add("Doc_0/Res/f.ttf", "font")
        .Add("Doc_0/DocumentRes.xml",
             R"(<ofd:Res xmlns:ofd="http://www.ofdspec.org/2016"><ofd:MultiMedias><ofd:MultiMedia ID="5"><ofd:MediaFile>a.png</ofd:MediaFile></ofd:MultiMedia></ofd:MultiMedias></ofd:Res>)");
    ASSERT_TRUE(package.WriteZip(At("doc.ofd")));

    const ToolRun json = Run("info --json " + Quoted("doc.ofd"));
    EXPECT_EQ(0, json.status) << json.err;
    // Pages 1 and 3 report 210 × 297: the unreadable third page still gets that size. The second
    // font's quote and backslash come out escaped. dropped is 1 because PathObject ID 2 has no
    // Boundary, and pageErrors is 1 because of "<broken". Warnings use page 0 for the
    // document-level missing a.png and 1-based numbers otherwise: the dropped object on page 1 and
    // the unreadable page as 3.
    EXPECT_EQ("{\"file\":\"" + At("doc.ofd") + "\",\"pages\":3,\"pageSizes\":[[210,297],[100,50.5],[210,297]],"
              "\"templates\":1,\"fonts\":[{\"id\":\"3\",\"family\":\"宋体\",\"embedded\":false},"
              "{\"id\":\"4\",\"family\":\"Embedded \\\"\\\\\",\"embedded\":true}],"
              "\"media\":1,\"outline\":2,\"dropped\":1,\"pageErrors\":1,\"annotations\":0,\"attachments\":[],"
              "\"invoices\":[],\"signatures\":[],\"warnings\":[{\"kind\":\"resourceMissing\",\"page\":0,\"message\":\"多媒体文件缺失：a.png\"},"
                  "{\"kind\":\"objectDropped\",\"page\":1,\"message\":\"1 个对象缺少必需的属性，未绘制\"},"
                  "{\"kind\":\"pageUnreadable\",\"page\":3,\"message\":\"页面内容无法读取\"}]}\n",
              json.out);

    // Without --json the same facts are printed as Chinese text. Only the page count and the
    // second page's size in millimetres are checked here.
    const ToolRun text = Run("info " + Quoted("doc.ofd"));
    EXPECT_EQ(0, text.status);
    EXPECT_NE(std::string::npos, text.out.find("页数：3")) << text.out;
    EXPECT_NE(std::string::npos, text.out.find("第2页：100 × 50.5 毫米")) << text.out;
    // Both runs must have removed what they wrote under TMPDIR.
    EXPECT_TRUE(TreeOf(tmp.Path()).empty()) << "the temporary folder is removed";
}

TEST_F(InfoCommandTest, JsonStaysValidForInvalidUtf8)
{
    // The font family is "x" followed by the control byte 0x01 and a lone 0xFF byte, which is not
    // valid UTF-8.
    PackageBuilder package;
    package.AddStandardDocument({""})
        .Add("Doc_0/PublicRes.xml", "<Res><Fonts><Font ID=\"1\" FamilyName=\"x\x01\xff\"/></Fonts></Res>");
    ASSERT_TRUE(package.WriteZip(At("odd.ofd")));
    const ToolRun run = Run("info --json " + Quoted("odd.ofd"));
    EXPECT_EQ(0, run.status);
    EXPECT_NE(std::string::npos, run.out.find("\"family\":\"x\\u0001\xEF\xBF\xBD\"")) << run.out;
}

TEST_F(InfoCommandTest, RejectsFilesThatAreNotOfdPackages)
{
    // Five inputs that must be refused: an empty file, plain text that is not a zip, a package
    // with an entry named above its root, a zip without OFD.xml, and a path that does not exist.
    ofdTest::WriteText(At("empty.ofd"), "");
    ofdTest::WriteText(At("text.ofd"), "plain text, not a zip");
    PackageBuilder evil;
    // The "../evil" entry points outside the package. After the loop the test checks that no file
    // named evil appeared in scratch.
    evil.AddStandardDocument({""}).Add("../evil", "escaped");
    ASSERT_TRUE(evil.WriteZip(At("evil.ofd")));
    PackageBuilder noRoot;
    noRoot.Add("Doc_0/Document.xml", "<doc/>");
    ASSERT_TRUE(noRoot.WriteZip(At("noroot.ofd")));

    for (const std::string name : {"empty.ofd", "text.ofd", "evil.ofd", "noroot.ofd", "missing.ofd"}) {
        SCOPED_TRACE(name);
        const ToolRun run = Run("info " + Quoted(name));
        EXPECT_EQ(2, run.status);
        // Each refusal gives status 2, exactly one newline in standard error, the file's full path
        // inside that message, and nothing at all on standard output.
        EXPECT_EQ(1, std::count(run.err.begin(), run.err.end(), '\n')) << run.err;
        EXPECT_NE(std::string::npos, run.err.find(At(name))) << "the message names the file: " << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    EXPECT_FALSE(ofdTest::Exists(At("evil"))) << "nothing is written outside the temporary folder";
    EXPECT_TRUE(TreeOf(tmp.Path()).empty());
}

TEST_F(InfoCommandTest, WrongUsage)
{
    // The cases are no arguments, a command without a file, an unknown command, two files, and an
    // unknown option. Each must give the usage status 64 together with the usage text.
    for (const std::string args : {"", "info", "frobnicate x.ofd", "info a.ofd b.ofd", "info --bogus a.ofd"}) {
        SCOPED_TRACE(args);
        const ToolRun run = Run(args);
        EXPECT_EQ(64, run.status);
        EXPECT_NE(std::string::npos, run.err.find("用法")) << run.err;
    }
}

TEST_F(InfoCommandTest, ReportsAnnotationsAttachmentsInvoicesAndSignatures)
{
    // Namespace attribute shared by every OFD part of this package.
    const std::string ns = R"( xmlns:ofd="http://www.ofdspec.org/2016")";
    // OFD.xml names a signatures list. Annotations are listed for page ID 1 and for page ID 99,
    // which has no page and no b.xml file. There are two attachments, one with an invoice XML and
    // one with neither FileLoc nor Size, and one seal signature whose stamp sits on page 1.
    PackageBuilder package;
    package.Add("OFD.xml", ofdTest::OfdXml("Doc_0/Document.xml", "/Doc_0/Signs/Signatures.xml"))
        .Add("Doc_0/Document.xml", ofdTest::DocumentXml(1, "",
                                                        "<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>"
                                                        "<ofd:Attachments>Attachs/Attachments.xml</ofd:Attachments>"))
        .Add("Doc_0/Pages/Page_0/Content.xml", ofdTest::PageContentXml(""))
        .Add("Doc_0/Annots/Annotations.xml",
             "<ofd:Annotations" + ns + "><ofd:Page PageID=\"1\"><ofd:FileLoc>a.xml</ofd:FileLoc></ofd:Page>"
             "<ofd:Page PageID=\"99\"><ofd:FileLoc>b.xml</ofd:FileLoc></ofd:Page></ofd:Annotations>")
        .Add("Doc_0/Annots/a.xml", "<ofd:PageAnnot" + ns + "><ofd:Annot ID=\"1\" Type=\"Link\"/><ofd:Annot ID=\"2\" Type=\"Stamp\"/></ofd:PageAnnot>")
        .Add("Doc_0/Attachs/Attachments.xml",
             "<ofd:Attachments" + ns + "><ofd:Attachment ID=\"1\" Name=\"inv\" Format=\"xml\" Size=\"1.5\"><ofd:FileLoc>inv.xml</ofd:FileLoc></ofd:Attachment>"
             "<ofd:Attachment Name=\"broken\" Format=\"xml\"/></ofd:Attachments>")
        .Add("Doc_0/Attachs/inv.xml",
             "<fp:eInvoice xmlns:fp=\"urn:x\"><fp:InvoiceCode>0320</fp:InvoiceCode><fp:Buyer><fp:BuyerName>甲</fp:BuyerName></fp:Buyer>"
             "<fp:GoodsInfos><fp:GoodsInfo><fp:Item>纸</fp:Item><fp:Amount>9.00</fp:Amount></fp:GoodsInfo></fp:GoodsInfos></fp:eInvoice>")
        .Add("Doc_0/Signs/Signatures.xml",
             "<ofd:Signatures" + ns + "><ofd:MaxSignId>2</ofd:MaxSignId><ofd:Signature ID=\"1\" Type=\"Seal\" BaseLoc=\"Sign_0/Signature.xml\"/></ofd:Signatures>")
        .Add("Doc_0/Signs/Sign_0/Signature.xml",
             "<ofd:Signature" + ns + "><ofd:SignedInfo><ofd:SignatureMethod>1.2.156.10197.1.501</ofd:SignatureMethod>"
             "<ofd:SignatureDateTime>2024</ofd:SignatureDateTime><ofd:References CheckMethod=\"SM3\"><ofd:Reference FileRef=\"/OFD.xml\">"
             "<ofd:CheckValue>AA==</ofd:CheckValue></ofd:Reference></ofd:References>"
             "<ofd:StampAnnot ID=\"1\" PageRef=\"1\" Boundary=\"10 20 40 40\"/></ofd:SignedInfo>"
             "<ofd:SignedValue>/Doc_0/Signs/Sign_0/SignedValue.dat</ofd:SignedValue></ofd:Signature>")
        .Add("Doc_0/Signs/Sign_0/SignedValue.dat", "value");
    ASSERT_TRUE(package.WriteZip(At("extras.ofd")));
    const ToolRun run = Run("info --json " + Quoted("extras.ofd"));
    EXPECT_EQ(0, run.status) << run.err;
    // annotations is 2, both from a.xml, and the entry for page 99 adds nothing. The attachment
    // without Size reports -1. The invoice's leaf elements appear under their local names, with
    // goods in an array of their own. The signature's boundary string becomes four numbers.
    EXPECT_NE(std::string::npos,
              run.out.find("\"annotations\":2,\"attachments\":[{\"name\":\"inv\",\"format\":\"xml\",\"size\":1.5},"
                           "{\"name\":\"broken\",\"format\":\"xml\",\"size\":-1}],"
                           "\"invoices\":[{\"InvoiceCode\":\"0320\",\"BuyerName\":\"甲\",\"goods\":[{\"Item\":\"纸\",\"Amount\":\"9.00\"}]}],"
                           "\"signatures\":[{\"id\":\"1\",\"type\":\"Seal\",\"pageId\":\"1\",\"boundary\":[10,20,40,40]}],"))
        << run.out;
    // In text form, annotations are grouped per page with their types in document order, and the
    // signature reports that its SignedValue.dat exists.
    const ToolRun text = Run("info " + Quoted("extras.ofd"));
    EXPECT_NE(std::string::npos, text.out.find("第1页：2 个（Link, Stamp）")) << text.out;
    EXPECT_NE(std::string::npos, text.out.find("签名值文件存在")) << text.out;
}

TEST_F(InfoCommandTest, ReportsCorpusInvoiceAndAttachmentsAsWritten)
{
    const std::string dir = std::string(SOLVANE_CORPUS_DIR) + "/ofd/";
    if (ofdTest::CorpusFiles(SOLVANE_CORPUS_DIR).empty())
        GTEST_SKIP() << "corpus not present";
    // Each field is searched for separately, so only the presence of each value is tested, not the
    // order of fields.
    const ToolRun invoice = Run("info --json '" + dir + "keyword2.ofd'");
    for (const char* field : {"\"name\":\"original_invoice\",\"format\":\"xml\"", "\"InvoiceCode\":\"032001600511\"",
                              "\"InvoiceNo\":\"31471858\"", "\"BuyerName\":\"上海后衍品牌管理有限公司钟楼分公司\"",
                              "\"TaxInclusiveTotalAmount\":\"200.00\"", "\"Item\":\"*印刷品*POP制作费\""})
        EXPECT_NE(std::string::npos, invoice.out.find(field)) << field;
    const ToolRun attachment = Run("info --json '" + dir + "AddAttachment.ofd'");
    // Size 35.638672 shows that the attachment's size is printed as stored, and an empty Format
    // stays an empty string.
    EXPECT_NE(std::string::npos, attachment.out.find("{\"name\":\"Gao\",\"format\":\"\",\"size\":35.638672}")) << attachment.out;
}

// Every --json output parses: over the corpus, its files damaged, and hostile packages. A
// refused file prints nothing on standard output.
TEST_F(InfoCommandTest, EveryJsonOutputParses)
{
    // Without the corpus this list is empty, and only the hostile files built below are checked.
    std::vector<std::string> files = ofdTest::CorpusFiles(SOLVANE_CORPUS_DIR);
    // `count` is fixed before the loop so the cut copies appended inside it are not themselves cut
    // again.
    for (size_t i = 0, count = files.size(); i < count; ++i) {
        const std::string bytes = ofdTest::ReadText(files[i]);
        const std::string cut = At("cut-" + std::to_string(i) + ".ofd");
        // Keeps the first two thirds of each file, using integer arithmetic: a file of 1000 bytes
        // keeps 2000 / 3 = 666 bytes.
        ofdTest::WriteText(cut, bytes.substr(0, bytes.size() * 2 / 3));
        files.push_back(cut);
    }
    // The page box holds inf and nan, and the attachment has size inf and a one-byte 0xFF name.
    // JSON has no literal for infinity or NaN, so these values must still come out as something
    // that parses.
    PackageBuilder infinite;
    infinite.AddStandardDocument({""}).Remove("Doc_0/Pages/Page_0/Content.xml")
        .Add("Doc_0/Pages/Page_0/Content.xml",
             R"(<ofd:Page xmlns:ofd="http://www.ofdspec.org/2016"><ofd:Area><ofd:PhysicalBox>0 0 inf nan</ofd:PhysicalBox></ofd:Area></ofd:Page>)")
        .Add("Doc_0/Attachments.xml",
             R"(<ofd:Attachments xmlns:ofd="http://www.ofdspec.org/2016"><ofd:Attachment ID="1" Name="\xff" Size="inf"/></ofd:Attachments>)");
    ASSERT_TRUE(infinite.WriteZip(At("infinite.ofd")));
    files.push_back(At("infinite.ofd"));
    // 300 bytes of 0x01, which is neither a zip nor text.
    ofdTest::WriteText(At("noise.ofd"), std::string(300, '\x01'));
    files.push_back(At("noise.ofd"));
    // Two seal files, fed to all three commands: info and verify meet a file that is not a
    // package, and sealinfo meets a real seal. Without the corpus the files do not exist and
    // produce no output.
    for (const char* key : {"UserV1.esl", "UserV4.esl"})
        files.push_back(std::string(SOLVANE_CORPUS_DIR) + "/keys/" + key);

    for (const std::string& file : files) {
        for (const char* command : {"info", "verify", "sealinfo"}) {
            const ToolRun run = Run(std::string(command) + " --json '" + file + "'");
            // A refused file prints nothing on standard output, so empty output is skipped. Any
            // output that is not empty must parse as one JSON document.
            if (run.out.empty())
                continue;
            QJsonParseError error{};
            QJsonDocument::fromJson(QByteArray::fromStdString(run.out), &error);
            EXPECT_EQ(QJsonParseError::NoError, error.error) << command << " " << file << ": " << run.out;
        }
    }
    EXPECT_TRUE(TreeOf(tmp.Path()).empty());
}

// An interrupted run leaves none of its files behind.
TEST_F(InfoCommandTest, AnInterruptedRunRemovesItsFiles)
{
    // 300 blank pages so that the render is still running when the signal comes half a second in.
    PackageBuilder package;
    package.AddStandardDocument(std::vector<std::string>(300, ""));
    ASSERT_TRUE(package.WriteZip(At("long.ofd")));
    for (const char* signal : {"INT", "TERM", "HUP"}) {
        // This does not use Run because `timeout` has to wrap the tool directly. TMPDIR and
        // XDG_RUNTIME_DIR are therefore set by hand in the command.
        const std::string command = std::string("XDG_RUNTIME_DIR='' TMPDIR='") + tmp.Path() + "' timeout -s " + signal
            + " 0.5 '" SOLVANE_OFD_TOOL "' render '" + At("long.ofd") + "' -o '" + At("pages") + "'";
        // std::system gives a non-zero status when the signal ended the run. A render that
        // finished within 0.5 s would return 0 and fail this check.
        EXPECT_NE(0, std::system(command.c_str())) << signal << ": the run ended by the signal";
        EXPECT_TRUE(TreeOf(tmp.Path()).empty()) << signal;
        // No file written into the pages folder may keep ".tmp-" in its name after the
        // interruption.
        for (const std::string& written : TreeOf(At("pages")))
            EXPECT_EQ(std::string::npos, written.find(".tmp-")) << written;
    }
}

TEST_F(InfoCommandTest, OpensEveryCorpusFile)
{
    const auto files = ofdTest::CorpusFiles(SOLVANE_CORPUS_DIR);
    if (files.empty())
        GTEST_SKIP() << "corpus not present";
    // Every corpus file must open with status 0, report at least one page, and drop no object and
    // hit no page error.
    for (const std::string& file : files) {
        const ToolRun run = Run("info --json '" + file + "'");
        EXPECT_EQ(0, run.status) << file << ": " << run.err;
        EXPECT_EQ(std::string::npos, run.out.find("\"pages\":0,")) << file;
        EXPECT_NE(std::string::npos, run.out.find("\"dropped\":0,\"pageErrors\":0,")) << file;
    }
    EXPECT_TRUE(TreeOf(tmp.Path()).empty());
}

}  // namespace

namespace {

// Reuses InfoCommandTest unchanged and only groups the render tests under their own name.
class RenderCommandTest : public InfoCommandTest {};

TEST_F(RenderCommandTest, WritesOnePngPerChosenPage)
{
    PackageBuilder package;
    package.AddStandardDocument({"", "", ""});
    ASSERT_TRUE(package.WriteZip(At("doc.ofd")));
    // The output folder is made beforehand here. WritesOnlyRegularFiles shows that render also
    // creates a missing folder itself.
    ASSERT_TRUE(ofdZlib::zlibHelper::CreateFolder(At("out")));

    const ToolRun all = Run("render " + Quoted("doc.ofd") + " -o " + Quoted("out"));
    EXPECT_EQ(0, all.status) << all.err;
    // One file per page, named page-N with N counted from 1.
    EXPECT_EQ((std::vector<std::string>{"page-1.png", "page-2.png", "page-3.png"}), TreeOf(At("out")));
    // 210 mm / 25.4 × 96.48 = 797.6 and 297 mm gives 1128.1. The expected 797 × 1128 shows that
    // the pixel size is truncated, not rounded.
    EXPECT_EQ(QSize(797, 1128), QImage(QString::fromStdString(At("out/page-1.png"))).size()) << "A4 at 96.48 pixels per inch";

    ASSERT_TRUE(ofdZlib::zlibHelper::CreateFolder(At("some")));
    // --pages takes a comma-separated list of pages and ranges, and 3-3 is a range of one page.
    // Zoom 0.5 gives 398.8 → 398 and 564.07 → 564, truncated as at full size.
    const ToolRun some = Run("render " + Quoted("doc.ofd") + " -o " + Quoted("some") + " --pages 1,3-3 --zoom 0.5");
    EXPECT_EQ(0, some.status) << some.err;
    EXPECT_EQ((std::vector<std::string>{"page-1.png", "page-3.png"}), TreeOf(At("some")));
    EXPECT_EQ(QSize(398, 564), QImage(QString::fromStdString(At("some/page-3.png"))).size());
    EXPECT_TRUE(TreeOf(tmp.Path()).empty());
}

TEST_F(RenderCommandTest, ExitStatus)
{
    PackageBuilder package;
    package.AddStandardDocument({""});
    ASSERT_TRUE(package.WriteZip(At("doc.ofd")));
    // A page 1e9 mm on each side opens, but rendering it fails, so its status is 1 rather than the
    // 2 of an unreadable file.
    PackageBuilder huge;
    huge.Add("OFD.xml", ofdTest::OfdXml())
        .Add("Doc_0/Document.xml", ofdTest::DocumentXml(1))
        .Add("Doc_0/Pages/Page_0/Content.xml",
             R"(<ofd:Page xmlns:ofd="http://www.ofdspec.org/2016"><ofd:Area><ofd:PhysicalBox>0 0 1e9 1e9</ofd:PhysicalBox></ofd:Area></ofd:Page>)");
    ASSERT_TRUE(huge.WriteZip(At("huge.ofd")));
    ofdTest::WriteText(At("text.ofd"), "not a zip");
    // Statuses: 2 when the file cannot be opened and 1 when rendering fails. 64 is expected for a
    // missing -o, page 2 of a one-page document, a malformed range and a non-numeric zoom.
    // Quoted("") is scratch itself, an existing folder.
    const struct {
        std::string args;
        int status;
    } cases[] = {
        {"render " + Quoted("text.ofd") + " -o " + Quoted(""), 2},
        {"render " + Quoted("huge.ofd") + " -o " + Quoted(""), 1},
        {"render " + Quoted("doc.ofd"), 64},
        {"render " + Quoted("doc.ofd") + " -o " + Quoted("") + " --pages 2", 64},
        {"render " + Quoted("doc.ofd") + " -o " + Quoted("") + " --pages 1-x", 64},
        {"render " + Quoted("doc.ofd") + " -o " + Quoted("") + " --zoom abc", 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(c.status, Run(c.args).status);
    }
}

// Wrong values are named in one line, without the whole usage text; help is not an error.
TEST_F(RenderCommandTest, MessagesSayWhatIsWrong)
{
    PackageBuilder package;
    package.AddStandardDocument({""});
    ASSERT_TRUE(package.WriteZip(At("doc.ofd")));
    // Each case compares the whole of standard error, so the message must be exactly this one
    // line. A --width of 0 lies outside 1 to 1000. A seal file that does not exist gives status 2,
    // like any input that cannot be read.
    const struct {
        std::string args;
        int status;
        std::string line;
    } cases[] = {
        {"render " + Quoted("doc.ofd") + " -o " + Quoted("out") + " --zoom 99", 64, "--zoom 的值无效：99（应大于 0.01 且不超过 16）\n"},
        {"render " + Quoted("doc.ofd") + " -o " + Quoted("out") + " --pages 5", 64, "页码范围无效：5（共 1 页）\n"},
        {"stamp " + Quoted("doc.ofd") + " -o " + Quoted("x.ofd") + " --page 1 --x 10 --y 10 --width 0", 64,
         "--width 的值无效：0（应在 1 到 1000 之间）\n"},
        {"sealinfo " + Quoted("none.esl"), 2, "无法读取 " + At("none.esl") + "：文件不存在\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const ToolRun run = Run(c.args);
        EXPECT_EQ(c.status, run.status);
        EXPECT_EQ(c.line, run.err);
    }
    // Help goes to standard output, beginning with the usage text at position 0, with status 0,
    // whether asked for globally or for one command.
    for (const char* help : {"--help", "-h", "render --help"}) {
        const ToolRun run = Run(help);
        EXPECT_EQ(0, run.status) << help;
        EXPECT_EQ(0u, run.out.find("用法：")) << help;
    }
}

// Pages go only into regular files: a missing folder is made, anything else in the way is
// refused, and a symbolic link keeps pointing at the file it names.
TEST_F(RenderCommandTest, WritesOnlyRegularFiles)
{
    PackageBuilder package;
    package.AddStandardDocument({""});
    ASSERT_TRUE(package.WriteZip(At("doc.ofd")));
    // A nested output folder that does not exist is created together with its parent.
    EXPECT_EQ(0, Run("render " + Quoted("doc.ofd") + " -o " + Quoted("made/here")).status);
    EXPECT_TRUE(ofdTest::Exists(At("made/here/page-1.png")));

    // The place of page-1.png is taken by a folder, not a file. The render must then fail with
    // status 1 and say the name is a folder.
    ASSERT_TRUE(ofdZlib::zlibHelper::CreateFolderPath(At("blocked/page-1.png")));
    const ToolRun blocked = Run("render " + Quoted("doc.ofd") + " -o " + Quoted("blocked"));
    EXPECT_EQ(1, blocked.status);
    EXPECT_NE(std::string::npos, blocked.err.find("是一个文件夹，不是文件")) << blocked.err;

    ASSERT_TRUE(ofdZlib::zlibHelper::CreateFolder(At("links")));
    ofdTest::WriteText(At("target.png"), "old");
    // links/page-1.png is a symbolic link to target.png, which holds "old".
    ASSERT_EQ(0, ::symlink(At("target.png").c_str(), At("links/page-1.png").c_str()));
    EXPECT_EQ(0, Run("render " + Quoted("doc.ofd") + " -o " + Quoted("links")).status);
    struct stat st;
    // lstat does not follow the link, so this checks the link itself. It must still be a link, and
    // the page bytes must have gone into target.png, which now begins with the PNG signature.
    ASSERT_EQ(0, ::lstat(At("links/page-1.png").c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(0u, ofdTest::ReadText(At("target.png")).find("\x89PNG"));
}

TEST_F(RenderCommandTest, DpiAndFormat)
{
    PackageBuilder package;
    package.AddStandardDocument({""});
    ASSERT_TRUE(package.WriteZip(At("doc.ofd")));
    // At --dpi 72 in JPEG: 210 / 25.4 × 72 = 595.3 and 297 gives 841.9, truncated to 595 × 841.
    const ToolRun run = Run("render " + Quoted("doc.ofd") + " -o " + Quoted("jpg") + " --dpi 72 --format jpg");
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ((std::vector<std::string>{"page-1.jpg"}), TreeOf(At("jpg")));
    EXPECT_EQ(QSize(595, 841), QImage(QString::fromStdString(At("jpg/page-1.jpg")), "JPEG").size()) << "A4 at 72 dots per inch";
    // Refused: a dpi too low and too high, an unsupported format, and --dpi combined with --zoom.
    // Each gives status 64 and a message of exactly one line.
    for (const char* bad : {" --dpi 5", " --dpi 1e9", " --format gif", " --dpi 100 --zoom 1"}) {
        const ToolRun refused = Run("render " + Quoted("doc.ofd") + " -o " + Quoted("x") + bad);
        EXPECT_EQ(64, refused.status) << bad;
        EXPECT_EQ(1, std::count(refused.err.begin(), refused.err.end(), '\n')) << bad << ": one line naming the option: " << refused.err;
    }
}

// Text and PDF export reuse InfoCommandTest unchanged.
class TextCommandTest : public InfoCommandTest {};

TEST_F(TextCommandTest, PrintsLinesAndJsonAndExportsPdf)
{
    PackageBuilder package;
    // In the XML the TextCode at Y 20 comes first, and the one at Y 10 comes second.
    const std::string text = R"(<ofd:TextObject ID="1" Boundary="10 10 100 50" Font="1" Size="5"><ofd:TextCode X="0" Y="20">second</ofd:TextCode>)"
                             R"(<ofd:TextCode X="0" Y="10">第一行</ofd:TextCode></ofd:TextObject>)";
    package.AddStandardDocument({text, text});
    ASSERT_TRUE(package.WriteZip(At("doc.ofd")));

    const ToolRun plain = Run("text " + Quoted("doc.ofd") + " --pages 2");
    EXPECT_EQ(0, plain.status) << plain.err;
    // Lines are ordered by Y, not by their order in the XML, so 第一行 comes before second. The page
    // ends with a form feed, and only page 2 is printed.
    EXPECT_EQ("第一行\nsecond\n\f", plain.out);

    // All pages by default: two entries, each carrying its page number counted from 1.
    const ToolRun json = Run("text --json " + Quoted("doc.ofd"));
    EXPECT_EQ(0, json.status) << json.err;
    QJsonParseError error{};
    const QJsonDocument parsed = QJsonDocument::fromJson(QByteArray::fromStdString(json.out), &error);
    ASSERT_EQ(QJsonParseError::NoError, error.error) << json.out;
    const QJsonArray pages = parsed.object()["pages"].toArray();
    ASSERT_EQ(2, pages.size());
    const QJsonObject first = pages[0].toObject()["lines"].toArray()[0].toObject();
    EXPECT_EQ(2, pages[1].toObject()["page"].toInt());
    EXPECT_EQ("第一行", first["text"].toString().toStdString());
    // The left edge is the Boundary's x of 10 plus the TextCode X of 0.
    EXPECT_NEAR(10, first["box"].toArray()[0].toDouble(), 0.01) << "millimetres from the page's left edge";
    // The top of the box is only bounded: it must lie below 10, the Boundary's top, and above 20,
    // that top plus the TextCode Y of 10.
    EXPECT_GT(first["box"].toArray()[1].toDouble(), 10);
    EXPECT_LT(first["box"].toArray()[1].toDouble(), 20);

    const ToolRun pdf = Run("topdf " + Quoted("doc.ofd") + " -o " + Quoted("out.pdf") + " --pages 2");
    EXPECT_EQ(0, pdf.status) << pdf.err;
    // topdf writes a PDF, recognised by its "%PDF" header.
    EXPECT_EQ("%PDF", ofdTest::ReadText(At("out.pdf")).substr(0, 4));

    ofdTest::WriteText(At("text.ofd"), "not a zip");
    // Unreadable input gives 2. A missing file or -o, or page 3 or page 0 of a two-page document,
    // gives 64. An output inside a folder that does not exist gives 1, whereas render creates its
    // output folder.
    const struct {
        std::string args;
        int status;
    } cases[] = {
        {"text " + Quoted("text.ofd"), 2},
        {"topdf " + Quoted("text.ofd") + " -o " + Quoted("x.pdf"), 2},
        {"text", 64},
        {"topdf " + Quoted("doc.ofd"), 64},
        {"text " + Quoted("doc.ofd") + " --pages 3", 64},
        {"topdf " + Quoted("doc.ofd") + " -o " + Quoted("x.pdf") + " --pages 0", 64},
        {"topdf " + Quoted("doc.ofd") + " -o " + Quoted("missing/x.pdf"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(c.status, Run(c.args).status);
    }
    // No failing topdf case may leave x.pdf in scratch.
    EXPECT_FALSE(ofdTest::Exists(At("x.pdf")));
    EXPECT_TRUE(TreeOf(tmp.Path()).empty());
}

TEST_F(TextCommandTest, EveryCorpusFileGivesParsableText)
{
    // Without the corpus the loop has nothing to check and the test passes.
    for (const std::string& file : ofdTest::CorpusFiles(SOLVANE_CORPUS_DIR)) {
        const ToolRun run = Run("text --json '" + file + "'");
        EXPECT_EQ(0, run.status) << file << ": " << run.err;
        QJsonParseError error{};
        QJsonDocument::fromJson(QByteArray::fromStdString(run.out), &error);
        EXPECT_EQ(QJsonParseError::NoError, error.error) << file;
    }
}

}  // namespace

namespace {

// Seal reading reuses InfoCommandTest unchanged.
class SealInfoCommandTest : public InfoCommandTest {};

TEST_F(SealInfoCommandTest, ReadsSealsAndSignedValuesInBothLayouts)
{
    // One SM2 key is used for everything: it makes the holder's certificate and signs both seals.
    // Only the holder's subject is set.
    const ofdSign::PKey key = ofdSign::MakeSm2Key();
    ofdSign::CertSpec holder;
    holder.subject = {{"C", "CN"}, {"CN", "印章持有人"}};
    const std::string cert = ofdSign::MakeCertificate(holder, key.get());
    ofdSign::SealSpec sealSpec;
    // The picture is just the PNG signature bytes, which is enough for the output to give
    // pictureType "png".
    sealSpec.picture = "\x89PNG";
    sealSpec.width = 42;
    ofdTest::WriteText(At("gm.esl"), ofdSign::MakeGmSeal(sealSpec, cert, key.get()));
    const std::string gbSeal = ofdSign::MakeGbSeal(sealSpec, cert, key.get());
    // The GB seal is wrapped in a signed value over the text "digest", so sealinfo meets a signed
    // value rather than a bare seal.
    ofdTest::WriteText(At("gb.dat"), ofdSign::MakeGbSignedValue(gbSeal, "digest", cert, key.get()));
    ofdTest::WriteText(At("junk.dat"), "not a seal");

    const ToolRun gm = Run("sealinfo --json " + Quoted("gm.esl"));
    EXPECT_EQ(0, gm.status) << gm.err;
    // The name and esID come from MakeGmSeal, because the spec sets only the picture and the
    // width.
    EXPECT_NE(std::string::npos, gm.out.find("\"layout\":\"GMStamp\",\"kind\":\"seal\",\"name\":\"测试专用章\","
                                             "\"esID\":\"11010000000001\",\"pictureType\":\"png\",\"width\":42"))
        << gm.out;
    // The subject lists each attribute as NAME=value followed by a space, including a trailing
    // space at the end.
    EXPECT_NE(std::string::npos, gm.out.find("\"subject\":\"C=CN CN=印章持有人 \"")) << gm.out;
    EXPECT_NE(std::string::npos, gm.out.find("\"cn\":\"印章持有人\"")) << gm.out;

    const ToolRun gb = Run("sealinfo --json " + Quoted("gb.dat"));
    EXPECT_EQ(0, gb.status) << gb.err;
    EXPECT_NE(std::string::npos, gb.out.find("\"layout\":\"GBStamp\",\"kind\":\"signedValue\"")) << gb.out;

    // A file that is neither a seal nor a signed value gives status 2, with its path in the error.
    const ToolRun junk = Run("sealinfo " + Quoted("junk.dat"));
    EXPECT_EQ(2, junk.status);
    EXPECT_NE(std::string::npos, junk.err.find(At("junk.dat")));
}

TEST_F(SealInfoCommandTest, ReadsTheCorpusSeals)
{
    const std::string keys = std::string(SOLVANE_CORPUS_DIR) + "/keys/";
    if (!ofdTest::Exists(keys + "UserV1.esl"))
        GTEST_SKIP() << "corpus not present";
    const ToolRun v1 = Run("sealinfo --json '" + keys + "UserV1.esl'");
    EXPECT_EQ(0, v1.status);
    EXPECT_NE(std::string::npos, v1.out.find("\"layout\":\"GMStamp\",\"kind\":\"seal\",\"name\":\"")) << v1.out;
    // Together with the previous check, the name must both start and end as expected, so it is
    // read whole and not cut short.
    EXPECT_NE(std::string::npos, v1.out.find("测试用印章\",\"esID\"")) << "the seal's own name, read whole: " << v1.out;
    // The picture type keeps the case stored in the corpus seal, PNG, whereas the seals made here
    // report png.
    EXPECT_NE(std::string::npos, v1.out.find("\"pictureType\":\"PNG\",\"width\":40,\"height\":40")) << v1.out;
    EXPECT_NE(std::string::npos, v1.out.find("\"cn\":\"Test Certificate\"")) << v1.out;
    const ToolRun v4 = Run("sealinfo --json '" + keys + "UserV4.esl'");
    EXPECT_EQ(0, v4.status);
    EXPECT_NE(std::string::npos, v4.out.find("\"layout\":\"GBStamp\",\"kind\":\"seal\",\"name\":\"OFD R&W 测试用印章\"")) << v4.out;
    EXPECT_NE(std::string::npos, v4.out.find("\"esID\":\"51f044b76510434e9bc67a1185c2fba5\"")) << v4.out;
}

}  // namespace

namespace {

std::string Base64(const std::string& bytes)
{
    // EVP_EncodeBlock writes four characters for every three bytes, padding included, and then a
    // terminating NUL, hence the +1. For 5 bytes: 4 × ((5 + 2) / 3) + 1 = 9, and the returned
    // length of 8 drops the NUL.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                       reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<size_t>(length));
    return text;
}

std::string FromBase64(const std::string& text)
{
    // Three bytes for every four characters, which is the most EVP_DecodeBlock writes.
    std::string bytes(text.size() / 4 * 3, '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                       reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    // EVP_DecodeBlock counts the bytes that come from '=' padding as data, so the trailing '='
    // signs are counted and removed. For "AA==": the buffer is 3, the length is 3, the padding is
    // 4 − 1 − 1 = 2, and the result is one byte.
    const size_t padding = text.size() - text.find_last_not_of('=') - 1;
    // A negative length, from text that is not Base64, gives an empty string.
    bytes.resize(length < 0 ? 0 : static_cast<size_t>(length) - padding);
    return bytes;
}

std::string Pem(const std::string& der)
{
    std::string body = Base64(der);
    // Breaks the body into lines of 64 characters. Each inserted newline shifts the rest by one,
    // so the next break comes 65 further on. For 130 characters the breaks go at 64 and 129,
    // giving lines of 64, 64 and 2.
    for (size_t at = 64; at < body.size(); at += 65)
        body.insert(at, "\n");
    return "-----BEGIN CERTIFICATE-----\n" + body + "\n-----END CERTIFICATE-----\n";
}

unsigned Mode(const std::string& path)
{
    struct stat st {};
    // Keeps the permission bits together with the set-user, set-group and sticky bits. A failed
    // stat gives 0, so a missing file fails any expected mode.
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Token files are written by the tool; a signer's files are made here.
class SoftKeyCommandTest : public InfoCommandTest {
protected:
    // The members are initialised before this body runs: key first, then cert from key, so their
    // declaration order matters. The body writes the signer's GM seal, which carries cert in its
    // list, the certificate as DER and as PEM, and the private key as PEM.
    SoftKeyCommandTest()
    {
        sealSpec.picture = "\x89PNG";
        sealSpec.certList = {cert};
        seal = ofdSign::MakeGmSeal(sealSpec, cert, key.get());
        ofdTest::WriteText(At("seal.esl"), seal);
        ofdTest::WriteText(At("cert.der"), cert);
        ofdTest::WriteText(At("cert.pem"), Pem(cert));
        ofdTest::WriteText(At("key.pem"), ofdSign::PrivateKeyPem(key.get()));
    }

    std::string Create(const std::string& token, const std::string& sealFile, const std::string& certFile,
                       const std::string& keyFile) const
    {
        // Builds a `softkey create` command with PIN 123456 and every file resolved under scratch.
        // An empty name therefore names the scratch folder itself.
        return "softkey create " + Quoted(token) + " --seal " + Quoted(sealFile) + " --cert " + Quoted(certFile)
               + " --key " + Quoted(keyFile) + " --pin 123456";
    }

    // Every file and folder of the token (the seal files of the SKF key are in one), which
    // must be readable by its owner only.
    void ExpectPrivateToken(const std::string& token)
    {
        const std::vector<std::string> files = TreeOf(At(token));
        // token.dat and userdata.34 must both be present among the token's files.
        EXPECT_NE(files.end(), std::find(files.begin(), files.end(), "token.dat"));
        EXPECT_NE(files.end(), std::find(files.begin(), files.end(), "userdata.34"));
        for (const std::string& file : files) {
            SCOPED_TRACE(file);
            const std::string path = At(token + "/" + file);
            // Folders must be exactly 0700 and files exactly 0600. Mode includes the special bits,
            // so a set-group or sticky bit also fails the check.
            EXPECT_EQ(std::filesystem::is_directory(path) ? 0700u : 0600u, Mode(path));
        }
    }

    ofdSign::PKey key = ofdSign::MakeSm2Key();
    std::string cert = ofdSign::MakeCertificate({}, key.get());
    ofdSign::SealSpec sealSpec;
    std::string seal;
};

TEST_F(SoftKeyCommandTest, DemoMakesAPrivateTokenHoldingARoundRedSealOfEitherLayout)
{
    // Without --layout, demo makes a GB seal.
    const struct {
        const char* options;
        const char* layout;
    } cases[] = {{"", "GBStamp"}, {" --layout gb", "GBStamp"}, {" --layout gm", "GMStamp"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        // The folder name includes the options, for example "token --layout gb", so each case
        // writes a token of its own.
        const std::string token = "token" + std::string(c.options);
        const ToolRun run = Run("softkey demo " + Quoted(token) + " --pin 123456" + c.options);
        ASSERT_EQ(0, run.status) << run.err;
        EXPECT_NE(std::string::npos, run.out.find(At(token))) << run.out;
        ExpectPrivateToken(token);

        // userdata.34 holds Base64 text ending in "@@@@". Removing the marker and decoding the
        // rest gives the seal, which is written to demo.esl for sealinfo to read.
        const std::string text = ofdTest::ReadText(At(token + "/userdata.34"));
        ASSERT_GT(text.size(), 4u);
        EXPECT_EQ("@@@@", text.substr(text.size() - 4));
        ofdTest::WriteText(At("demo.esl"), FromBase64(text.substr(0, text.size() - 4)));
        const ToolRun info = Run("sealinfo --json " + Quoted("demo.esl"));
        EXPECT_EQ(0, info.status) << info.err;
        EXPECT_NE(std::string::npos,
                  info.out.find("\"layout\":\"" + std::string(c.layout) + "\",\"kind\":\"seal\",\"name\":\"演示专用章\""))
            << info.out;
        EXPECT_NE(std::string::npos, info.out.find("\"pictureType\":\"png\"")) << info.out;
        EXPECT_NE(std::string::npos, info.out.find("\"cn\":\"SolvaneOFD 演示CA\"")) << info.out;
    }
}

TEST_F(SoftKeyCommandTest, AFolderHoldingAKeyIsOnlyReplacedWithForce)
{
    // The first token is made with create, and its token.dat is kept to compare against later.
    ASSERT_EQ(0, Run(Create("token", "seal.esl", "cert.der", "key.pem")).status);
    const std::string before = ofdTest::ReadText(At("token/token.dat"));
    // A second create and a demo into the same folder must both be refused with status 2, the
    // message must mention --force, and token.dat and userdata.34 must be left as they were.
    for (const std::string& args : {Create("token", "seal.esl", "cert.der", "key.pem"),
                                    "softkey demo " + Quoted("token") + " --pin 1"}) {
        SCOPED_TRACE(args);
        const ToolRun refused = Run(args);
        EXPECT_EQ(2, refused.status);
        EXPECT_NE(std::string::npos, refused.err.find("已有软件UKey")) << refused.err;
        EXPECT_NE(std::string::npos, refused.err.find("--force")) << refused.err;
        EXPECT_EQ(before, ofdTest::ReadText(At("token/token.dat")));
        EXPECT_EQ(Base64(seal) + "@@@@", ofdTest::ReadText(At("token/userdata.34")));
    }
    // With --force, demo replaces the token, and token.dat changes.
    const ToolRun forced = Run("softkey demo " + Quoted("token") + " --pin 1 --force");
    EXPECT_EQ(0, forced.status) << forced.err;
    EXPECT_NE(before, ofdTest::ReadText(At("token/token.dat")));
}

TEST_F(SoftKeyCommandTest, CreateStoresTheSealTextWithPemOrDerCertificates)
{
    // gb.esl is made before the picture grows to 30,000 bytes, so only large.esl carries the large
    // picture.
    ofdTest::WriteText(At("gb.esl"), ofdSign::MakeGbSeal(sealSpec, cert, key.get()));
    sealSpec.picture = std::string(30000, 'p');
    ofdTest::WriteText(At("large.esl"), ofdSign::MakeGmSeal(sealSpec, cert, key.get()));
    const struct {
        const char* seal;
        const char* cert;
    } cases[] = {{"seal.esl", "cert.der"}, {"seal.esl", "cert.pem"}, {"gb.esl", "cert.der"}, {"large.esl", "cert.der"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.seal) + " " + c.cert);
        // The token is named after both files, for example "token-seal.eslcert.pem", so each case
        // gets a folder of its own.
        const std::string token = std::string("token-") + c.seal + c.cert;
        const ToolRun run = Run(Create(token, c.seal, c.cert, "key.pem"));
        ASSERT_EQ(0, run.status) << run.err;
        ExpectPrivateToken(token);
        // Whatever the layout and the certificate form, userdata.34 is the Base64 of the seal
        // file's bytes exactly as given, followed by "@@@@".
        EXPECT_EQ(Base64(ofdTest::ReadText(At(c.seal))) + "@@@@", ofdTest::ReadText(At(token + "/userdata.34")));
    }
}

TEST_F(SoftKeyCommandTest, CreateTakesTheCorpusSealsOfBothLayouts)
{
    const std::string keys = std::string(SOLVANE_CORPUS_DIR) + "/keys/";
    if (!ofdTest::Exists(keys + "UserV1.esl"))
        GTEST_SKIP() << "corpus not present";
    PackageBuilder package;
    package.AddStandardDocument({""});
    ASSERT_TRUE(package.WriteZip(At("doc.ofd")));
    const struct {
        const char* seal;
    } cases[] = {{"UserV1.esl"}, {"UserV4.esl"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seal);
        const std::string token = std::string("token-") + c.seal;
        // The corpus certificate and key are used with each corpus seal, and PIN 2468 is needed
        // again for the stamp.
        const ToolRun run = Run("softkey create " + Quoted(token) + " --seal '" + keys + c.seal + "' --cert '" + keys
                                + "user_sm2_cert.pem' --key '" + keys + "user_sm2_key.pem' --pin 2468");
        ASSERT_EQ(0, run.status) << run.err;
        // Both seals expired in 2022: a stamp made with them would be invalid when written.
        const std::string out = std::string("signed-") + c.seal + ".ofd";
        // The stamp goes through the new token, named by SOLVANE_SOFTKEY.
        const ToolRun stamp = Run("stamp " + Quoted("doc.ofd") + " -o " + Quoted(out) + " --page 1 --x 10 --y 10 --pin 2468",
                                  "SOLVANE_SOFTKEY='" + At(token) + "'");
        // The expired seal stops signing with status 1 and a message giving the expiry date, and
        // no output file is written.
        EXPECT_EQ(1, stamp.status) << stamp.err;
        EXPECT_NE(std::string::npos, stamp.err.find("不能签章，印章有效期检查未通过：签章时间")) << stamp.err;
        EXPECT_NE(std::string::npos, stamp.err.find("印章已过期（到期时间 2022-04-22")) << stamp.err;
        EXPECT_FALSE(ofdTest::Exists(At(out)));
    }
}

TEST_F(SoftKeyCommandTest, CreateRefusesFilesItCannotUse)
{
    // A second SM2 key that does not match the certificate, an RSA key, and a file that is
    // neither.
    const ofdSign::PKey otherKey = ofdSign::MakeSm2Key();
    ofdTest::WriteText(At("other.pem"), ofdSign::PrivateKeyPem(otherKey.get()));
    const ofdSign::PKey rsaKey = ofdSign::MakeRsaKey();
    ofdTest::WriteText(At("rsa.pem"), ofdSign::PrivateKeyPem(rsaKey.get()));
    ofdTest::WriteText(At("junk"), "not what it should be");

    // Each file in turn is missing, junk, of the wrong kind or unmatched. An empty certificate
    // name resolves to the scratch folder.
    const std::vector<std::vector<std::string>> cases = {
        {"missing.esl", "cert.der", "key.pem"}, {"seal.esl", "missing.der", "key.pem"},
        {"seal.esl", "cert.der", "missing.pem"}, {"junk", "cert.der", "key.pem"},
        {"seal.esl", "junk", "key.pem"}, {"seal.esl", "cert.der", "junk"},
        {"seal.esl", "cert.der", "rsa.pem"}, {"seal.esl", "cert.der", "other.pem"},
        {"seal.esl", "", "key.pem"},
    };
    for (const auto& files : cases) {
        SCOPED_TRACE(files[0] + " " + files[1] + " " + files[2]);
        const ToolRun run = Run(Create("token", files[0], files[1], files[2]));
        EXPECT_EQ(2, run.status);
        EXPECT_FALSE(run.err.empty());
        // A refused create must leave no token folder behind.
        EXPECT_FALSE(ofdTest::Exists(At("token")));
    }
}

TEST_F(SoftKeyCommandTest, WrongUsage)
{
    const std::string token = Quoted("token");
    // The cases include a missing token or PIN, an empty PIN, --seal given to demo and --layout
    // given to create, create without its files, an unknown subcommand, two tokens, and a missing,
    // unknown or repeated --layout value.
    const std::vector<std::string> usages = {
        "softkey", "softkey demo", "softkey demo " + token, "softkey demo --pin 1",
        "softkey demo " + token + " --pin", "softkey demo " + token + " --pin ''",
        "softkey demo " + token + " --pin 1 --seal " + Quoted("seal.esl"), "softkey create " + token + " --pin 1",
        "softkey frob " + token + " --pin 1", "softkey demo " + token + " " + token + " --pin 1",
        "softkey demo " + token + " --pin 1 --layout", "softkey demo " + token + " --pin 1 --layout gbx",
        "softkey demo " + token + " --pin 1 --layout gb --layout gm",
        Create("token", "seal.esl", "cert.der", "key.pem") + " --layout gb",
    };
    for (const std::string& args : usages) {
        SCOPED_TRACE(args);
        const ToolRun run = Run(args);
        EXPECT_EQ(64, run.status);
        EXPECT_NE(std::string::npos, run.err.find("用法")) << run.err;
    }
    // None of the refused commands may have created the token.
    EXPECT_FALSE(ofdTest::Exists(At("token")));
}

}  // namespace

namespace {

// Stamping through the key library (the software token) and verifying the result.
class StampCommandTest : public InfoCommandTest {
protected:
    // Runs with SOLVANE_SOFTKEY set to scratch/token, the folder that `softkey demo` fills in
    // these tests.
    ToolRun WithToken(const std::string& args) { return Run(args, "SOLVANE_SOFTKEY='" + At("token") + "'"); }

    // The software keys beside the tool.
    static std::string SoftSafLibrary() { return LibraryBesideTool("libsolvane_softkey.so"); }
    // canonical throws std::filesystem::filesystem_error when the library does not exist, so a
    // missing module stops the test at this call.
    static std::string SoftSkfLibrary() { return LibraryBesideTool("libsolvane_softkey_skf.so"); }
    static std::string LibraryBesideTool(const std::string& name)
    {
        const std::string tool = SOLVANE_OFD_TOOL;
        // Drops the tool's file name and goes through ../lib: a tool at /p/bin/tool gives
        // /p/lib/<name>.
        return std::filesystem::canonical(tool.substr(0, tool.rfind('/')) + "/../lib/" + name).string();
    }
};

TEST_F(StampCommandTest, StampThenVerifyRoundTrips)
{
    PackageBuilder package;
    package.AddStandardDocument({"", ""});
    ASSERT_TRUE(package.WriteZip(At("doc.ofd")));
    // Demo adds the demo CA certificate to the trust store under the test home. That is why the
    // verify without options below passes.
    const ToolRun demo = Run("softkey demo " + Quoted("token") + " --pin 2468");
    ASSERT_EQ(0, demo.status);
    EXPECT_NE(std::string::npos, demo.out.find("已把演示制章者证书（SolvaneOFD 演示CA）加入信任库：" + At("home")))
        << demo.out;

    const ToolRun stamp = WithToken("stamp " + Quoted("doc.ofd") + " -o " + Quoted("signed.ofd")
                                    + " --page 2 --x 100 --y 150 --width 30 --pin 2468");
    ASSERT_EQ(0, stamp.status) << stamp.err;
    const ToolRun verify = Run("verify --json " + Quoted("signed.ofd"));
    EXPECT_EQ(0, verify.status) << verify.out;
    EXPECT_NE(std::string::npos, verify.out.find("\"valid\":true,\"layout\":\"GBStamp\",\"signer\":\"演示用户\""))
        << verify.out;
    // Elsewhere, where the demo maker is not trusted, the same stamp is unconfirmed.
    const ToolRun elsewhere = Run("verify --json " + Quoted("signed.ofd"), "SOLVANE_TRUST='" + At("nowhere") + "'");
    EXPECT_EQ(3, elsewhere.status) << elsewhere.out;
    EXPECT_NE(std::string::npos, elsewhere.out.find("\"status\":\"unknown\"")) << elsewhere.out;
    // This checks the first, trusted run: the stamp's page 2 appears both as its page and as its
    // page list.
    EXPECT_NE(std::string::npos, verify.out.find("\"page\":2,\"pages\":[2],\"scheme\":\"standard\"")) << verify.out;

    // A second stamp into the same file keeps the first valid.
    ASSERT_EQ(0, WithToken("stamp " + Quoted("signed.ofd") + " -o " + Quoted("signed.ofd")
                           + " --page 1 --x 10 --y 10 --pin 2468").status);
    // After stamping the same file in place, exactly two signatures are listed: index 2 is present
    // and index 3 is not. Status 0 means the first signature still verifies.
    const ToolRun both = Run("verify --json " + Quoted("signed.ofd"));
    EXPECT_EQ(0, both.status) << both.out;
    EXPECT_NE(std::string::npos, both.out.find("\"index\":2,")) << both.out;
    EXPECT_EQ(std::string::npos, both.out.find("\"index\":3,")) << both.out;

    const ToolRun wrong = WithToken("stamp " + Quoted("doc.ofd") + " -o " + Quoted("x.ofd") + " --page 1 --x 1 --y 1 --pin 1");
    // A wrong PIN fails with status 1 and writes no output.
    EXPECT_EQ(1, wrong.status);
    EXPECT_FALSE(ofdTest::Exists(At("x.ofd")));
    // Page 0 is a usage error. This run also gives no PIN.
    EXPECT_EQ(64, WithToken("stamp " + Quoted("doc.ofd") + " -o " + Quoted("x.ofd") + " --page 0 --x 1 --y 1").status);
    // Page 9 of a two-page document is a usage error even with the right PIN.
    EXPECT_EQ(64, WithToken("stamp " + Quoted("doc.ofd") + " -o " + Quoted("x.ofd") + " --page 9 --x 1 --y 1 --pin 2468").status);
    EXPECT_TRUE(TreeOf(tmp.Path()).empty());
}

// The software SKF module, chosen by the option, stamps what the tool and OpenSSL alone accept.
TEST_F(StampCommandTest, TheSoftwareSkfKeyChosenByOptionStampsWhatVerifies)
{
    PackageBuilder package;
    package.AddStandardDocument({""});
    ASSERT_TRUE(package.WriteZip(At("doc.ofd")));
    ASSERT_EQ(0, Run("softkey demo " + Quoted("token") + " --pin 2468").status);

    // --key-library chooses the SKF module, while the token is still the one named by
    // SOLVANE_SOFTKEY.
    const ToolRun stamp = WithToken("stamp " + Quoted("doc.ofd") + " -o " + Quoted("skf.ofd")
                                    + " --page 1 --x 50 --y 50 --pin 2468 --key-library '" + SoftSkfLibrary() + "'");
    ASSERT_EQ(0, stamp.status) << stamp.err;
    const ToolRun verify = Run("verify --json " + Quoted("skf.ofd"));
    // No parse error is checked here. Output that does not parse yields no signatures and fails
    // the size check.
    const QJsonArray signatures = QJsonDocument::fromJson(QByteArray::fromStdString(verify.out))["signatures"].toArray();
    ASSERT_EQ(1, signatures.size()) << verify.out;
    const QJsonObject checks = signatures[0].toObject()["checks"].toObject();
    EXPECT_TRUE(checks["integrity"].toBool()) << verify.out;
    EXPECT_TRUE(checks["signature"].toBool()) << verify.out;

    const std::string unpacked = At("unpacked");
    ASSERT_EQ(0, ofdZlib::zlibHelper::ZipExtract(At("skf.ofd").c_str(), unpacked.c_str()));
    const std::string sign = unpacked + "/Doc_0/Signs/Sign_0/";
    // The signed value and Signature.xml are taken from the package and given to OpenSslObjection.
    // An empty string means OpenSSL raised no objection.
    EXPECT_EQ("", ofdTest::OpenSslObjection(ofdTest::ReadText(sign + "SignedValue.dat"),
                                            ofdTest::ReadText(sign + "Signature.xml")));
}

// `key info` names the library and its interface and describes both software keys; each
// failure is one line and a failing status.
TEST_F(StampCommandTest, KeyInfoDescribesBothSoftwareKeysAndEachFailureInOneLine)
{
    ASSERT_EQ(0, Run("softkey demo " + Quoted("token") + " --pin 2468").status);
    for (const char* keyInterface : {"SAF", "SKF"}) {
        SCOPED_TRACE(keyInterface);
        // The SAF case loads the SAF library, and the SKF case the SKF one.
        const std::string library = std::string(keyInterface) == "SKF" ? SoftSkfLibrary() : SoftSafLibrary();
        const ToolRun info = WithToken("key info --json --key-library '" + library + "'");
        ASSERT_EQ(0, info.status) << info.err;
        const QJsonObject key = QJsonDocument::fromJson(QByteArray::fromStdString(info.out)).object();
        EXPECT_EQ(QString::fromStdString(library), key["library"].toString());
        EXPECT_EQ(keyInterface, key["interface"].toString());
        ASSERT_EQ(1, key["devices"].toArray().size()) << info.out;
        EXPECT_EQ((QJsonArray{"SM2_LOGIN", "SM2_SIGN"}), key["devices"][0]["containers"].toArray());
        EXPECT_NE(-1, key["certificate"]["subject"].toString().indexOf("演示用户")) << info.out;
        EXPECT_NE(-1, key["certificate"]["issuer"].toString().indexOf("SolvaneOFD 演示CA")) << info.out;
        ASSERT_EQ(1, key["seals"].toArray().size()) << info.out;
        EXPECT_EQ("演示专用章", key["seals"][0]["name"].toString());
        EXPECT_EQ("GBStamp", key["seals"][0]["layout"].toString());
        // 40 is the width of the demo seal.
        EXPECT_EQ(40, key["seals"][0]["width"].toInt());
        EXPECT_FALSE(key["locked"].toBool());
    }
    const ToolRun text = WithToken("key info --key-library '" + SoftSkfLibrary() + "'");
    EXPECT_NE(std::string::npos, text.out.find("标签：软件UKey")) << text.out;
    // A fresh token reports six PIN tries remaining.
    EXPECT_NE(std::string::npos, text.out.find("PIN码剩余尝试次数：6")) << text.out;

    const ToolRun noLibrary = WithToken("key info --key-library " + Quoted("missing.so"));
    EXPECT_EQ(1, noLibrary.status);
    // The failure message must start at position 0 and name the library's full path.
    EXPECT_EQ(0, noLibrary.err.find("无法加载UKey库 " + At("missing.so"))) << noLibrary.err;
    // SOLVANE_SOFTKEY names a folder that does not exist, so no key is found, and the message is
    // one line.
    const ToolRun noKey = Run("key info --key-library '" + SoftSkfLibrary() + "'", "SOLVANE_SOFTKEY='" + At("none") + "'");
    EXPECT_EQ(1, noKey.status);
    EXPECT_EQ(0, noKey.err.find("未找到UKey，请检查UKey是否插好")) << noKey.err;
    EXPECT_EQ(1, std::count(noKey.err.begin(), noKey.err.end(), '\n')) << noKey.err;

    PackageBuilder package;
    package.AddStandardDocument({""});
    ASSERT_TRUE(package.WriteZip(At("doc.ofd")));
    // Six stamps with a wrong PIN use up the six tries reported above. Their statuses are not
    // checked.
    for (int i = 0; i < 6; ++i)
        WithToken("stamp " + Quoted("doc.ofd") + " -o " + Quoted("x.ofd") + " --page 1 --x 1 --y 1 --pin 1");
    const ToolRun locked = WithToken("key info --json --key-library '" + SoftSkfLibrary() + "'");
    // Once the key is locked, key info fails with status 1 and exactly this error, yet still
    // prints JSON with locked set to true.
    EXPECT_EQ(1, locked.status);
    EXPECT_EQ("UKey已锁定：PIN码错误次数过多\n", locked.err);
    EXPECT_TRUE(QJsonDocument::fromJson(QByteArray::fromStdString(locked.out))["locked"].toBool()) << locked.out;
}

// --pages stamps each page with a signature of its own; --riding splits one signature's seal
// over the edge of the pages, and other verifiers accept it.
TEST_F(StampCommandTest, MultiPageAndCrossPageStampsVerify)
{
    PackageBuilder package;
    package.AddStandardDocument({"", "", "", ""});
    ASSERT_TRUE(package.WriteZip(At("doc.ofd")));
    ASSERT_EQ(0, Run("softkey demo " + Quoted("token") + " --pin 2468").status);

    // Pages 1 and 3 to 4 each get a signature of their own, found by their page numbers in the
    // verify output.
    const ToolRun pages = WithToken("stamp " + Quoted("doc.ofd") + " -o " + Quoted("pages.ofd")
                                    + " --pages 1,3-4 --x 20 --y 30 --pin 2468");
    ASSERT_EQ(0, pages.status) << pages.err;
    const ToolRun verifyPages = Run("verify --json " + Quoted("pages.ofd"));
    EXPECT_EQ(0, verifyPages.status) << verifyPages.out;
    for (const char* page : {"\"page\":1,", "\"page\":3,", "\"page\":4,"})
        EXPECT_NE(std::string::npos, verifyPages.out.find(page)) << verifyPages.out;

    // Riding the right edge of pages 1 to 3, 30 mm wide at y 100: the seal is cut into three 10 mm
    // slices, one per page.
    const ToolRun riding = WithToken("stamp " + Quoted("doc.ofd") + " -o " + Quoted("riding.ofd")
                                     + " --riding right --pages 1-3 --y 100 --width 30 --pin 2468");
    ASSERT_EQ(0, riding.status) << riding.err;
    const ToolRun verify = Run("verify --json " + Quoted("riding.ofd"));
    EXPECT_EQ(0, verify.status) << verify.out;
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(verify.out))["signatures"].toArray().size(), 1)
        << "one signature for the whole seal: " << verify.out;
    const std::string unpacked = At("unpacked");
    ASSERT_EQ(0, ofdZlib::zlibHelper::ZipExtract(At("riding.ofd").c_str(), unpacked.c_str()));
    const std::string sign = unpacked + "/Doc_0/Signs/Sign_0/";
    const std::string xml = ofdTest::ReadText(sign + "Signature.xml");
    EXPECT_EQ("", ofdTest::OpenSslObjection(ofdTest::ReadText(sign + "SignedValue.dat"), xml));
    // The page is 210 mm wide. Page 1 places the whole seal at x 200 and clips to its first 10 mm,
    // so only that slice lies on the page. Page 3 places it at 180 and shows the part from 20 to
    // 30.
    EXPECT_NE(std::string::npos, xml.find(R"(Boundary="200 100 30 30" ID="1" PageRef="1" Clip="0 0 10 30")")) << xml;
    EXPECT_NE(std::string::npos, xml.find(R"(Boundary="180 100 30 30" ID="3" PageRef="3" Clip="20 0 10 30")")) << xml;

    // Riding the bottom edge succeeds with only --x given.
    EXPECT_EQ(0, WithToken("stamp " + Quoted("doc.ofd") + " -o " + Quoted("bottom.ofd")
                           + " --riding bottom --x 50 --pin 2468").status);
    const std::string usages[] = {
        "--riding top --y 10",                // no such edge
        "--riding right --x 10",              // the height is missing
        "--page 1 --pages 1-2 --x 1 --y 1",   // one page or several
        "--riding left --page 1 --y 10",      // across pages, not on one
    };
    // Each of the combinations listed above is a usage error.
    for (const std::string& usage : usages) {
        SCOPED_TRACE(usage);
        EXPECT_EQ(64, WithToken("stamp " + Quoted("doc.ofd") + " -o " + Quoted("x.ofd") + " " + usage + " --pin 2468").status);
    }
    // Pages 2 to 9 of a four-page document is a usage error.
    EXPECT_EQ(64, WithToken("stamp " + Quoted("doc.ofd") + " -o " + Quoted("x.ofd") + " --pages 2-9 --x 1 --y 1 --pin 2468").status);
    const ToolRun one = WithToken("stamp " + Quoted("doc.ofd") + " -o " + Quoted("x.ofd") + " --riding right --pages 2 --y 10 --pin 2468");
    // A riding stamp on one page is refused with status 1, not as a usage error, and the message
    // says that at least two pages are needed.
    EXPECT_EQ(1, one.status);
    EXPECT_NE(std::string::npos, one.err.find("骑缝章至少需要两页")) << one.err;
    EXPECT_FALSE(ofdTest::Exists(At("x.ofd")));
}

TEST_F(StampCommandTest, GbAndGmDemoStampsVerifyWithOpenSslAlone)
{
    PackageBuilder package;
    package.AddStandardDocument({""}).Add("Doc_0/Res/印章说明.txt", "a resource with a Chinese name");
    ASSERT_TRUE(package.WriteZip(At("doc.ofd")));
    for (const std::string layout : {"gb", "gm"}) {
        SCOPED_TRACE(layout);
        const std::string token = "token-" + layout;
        // One token per layout, each made with PIN 2468.
        ASSERT_EQ(0, Run("softkey demo " + Quoted(token) + " --pin 2468 --layout " + layout).status);
        const std::string out = "signed-" + layout + ".ofd";
        const ToolRun stamp = Run("stamp " + Quoted("doc.ofd") + " -o " + Quoted(out) + " --page 1 --x 1 --y 1 --pin 2468",
                                  "SOLVANE_SOFTKEY='" + At(token) + "'");
        ASSERT_EQ(0, stamp.status) << stamp.err;
        const ToolRun verify = Run("verify --json " + Quoted(out));
        EXPECT_EQ(0, verify.status) << verify.out;
        EXPECT_NE(std::string::npos, verify.out.find(layout == "gb" ? "\"layout\":\"GBStamp\"" : "\"layout\":\"GMStamp\""))
            << verify.out;

        const std::string unpacked = At("unpacked-" + layout);
        ASSERT_EQ(0, ofdZlib::zlibHelper::ZipExtract(At(out).c_str(), unpacked.c_str()));
        const std::string sign = unpacked + "/Doc_0/Signs/Sign_0/";
        EXPECT_EQ("", ofdTest::OpenSslObjection(ofdTest::ReadText(sign + "SignedValue.dat"),
                                                ofdTest::ReadText(sign + "Signature.xml")));
        // The reference to the Chinese-named resource must appear as its absolute path inside the
        // package.
        EXPECT_NE(std::string::npos, ofdTest::ReadText(sign + "Signature.xml").find("/Doc_0/Res/印章说明.txt"));
    }
}

TEST_F(StampCommandTest, StampsOffThePageOrIntoNonFilesAreRefused)
{
    PackageBuilder package;
    package.AddStandardDocument({""});
    ASSERT_TRUE(package.WriteZip(At("doc.ofd")));
    ASSERT_EQ(0, Run("softkey demo " + Quoted("token") + " --pin 2468").status);
    // x 500 lies beyond the page, which gives a usage error and a message saying the stamp is not
    // on the page.
    const ToolRun off = WithToken("stamp " + Quoted("doc.ofd") + " -o " + Quoted("x.ofd") + " --page 1 --x 500 --y 10 --pin 2468");
    EXPECT_EQ(64, off.status);
    EXPECT_NE(std::string::npos, off.err.find("印章位置不在页面上")) << off.err;
    // An output path that is an existing folder fails with status 1, and the folder must stay
    // empty.
    ASSERT_TRUE(ofdZlib::zlibHelper::CreateFolder(At("folder.ofd")));
    const ToolRun folder = WithToken("stamp " + Quoted("doc.ofd") + " -o " + Quoted("folder.ofd") + " --page 1 --x 10 --y 10 --pin 2468");
    EXPECT_EQ(1, folder.status);
    EXPECT_NE(std::string::npos, folder.err.find("是一个文件夹，不是文件")) << folder.err;
    EXPECT_FALSE(ofdTest::Exists(At("x.ofd")));
    EXPECT_TRUE(TreeOf(At("folder.ofd")).empty());
}

TEST_F(StampCommandTest, TamperedFilesVerifyInvalid)
{
    PackageBuilder package;
    package.AddStandardDocument({""});
    ASSERT_TRUE(package.WriteZip(At("doc.ofd")));
    ASSERT_EQ(0, Run("softkey demo " + Quoted("token") + " --pin 2468").status);
    ASSERT_EQ(0, WithToken("stamp " + Quoted("doc.ofd") + " -o " + Quoted("signed.ofd") + " --page 1 --x 1 --y 1 --pin 2468")
                     .status);
    ASSERT_EQ(0, ofdZlib::zlibHelper::ZipExtract(At("signed.ofd").c_str(), At("unpacked").c_str()));
    const std::string page = At("unpacked/Doc_0/Pages/Page_0/Content.xml");
    // Appending a single space is enough to change the page content that the signature protects.
    ofdTest::WriteText(page, ofdTest::ReadText(page) + " ");
    // Repacked, the file must verify with status 1 and its output must say 无效.
    ASSERT_EQ(0, ofdZlib::zlibHelper::ZipCompress(At("unpacked").c_str(), At("tampered.ofd").c_str()));
    const ToolRun verify = Run("verify " + Quoted("tampered.ofd"));
    EXPECT_EQ(1, verify.status);
    EXPECT_NE(std::string::npos, verify.out.find("无效")) << verify.out;
}

}  // namespace

namespace {

// Verifying several files and folders, with a signer's certificate and a trust store given.
class VerifyCommandTest : public InfoCommandTest {
protected:
    VerifyCommandTest()
    {
        // The GB seal carries cert in its list and is signed with the matching key.
        ofdSign::SealSpec sealSpec;
        sealSpec.picture = "\x89PNG";
        sealSpec.certList = {cert};
        seal = ofdSign::MakeGbSeal(sealSpec, cert, key.get());
        ofdTest::WriteText(At("signer.der"), cert);
        // The test user trusts the certificate that made the seal and signs.
        EXPECT_TRUE(ofdZlib::zlibHelper::CreateFolderPath(At("home/.local/share/SolvaneOFD/trust")));
        ofdTest::WriteText(At("home/.local/share/SolvaneOFD/trust/ca.der"), cert);
    }

    // A document with a GB seal signature; `bare`: with a bare signature value instead.
    void WriteSigned(const std::string& name, bool bare = false) const
    {
        PackageBuilder package;
        package.AddStandardDocument({""});
        ofdTest::SignatureRecipe recipe;
        // A bare signature has type Sign, no stamp and no seal, and its value is an SM2 signature
        // over the signed XML itself. The seal case instead wraps the SM3 digest of that XML in a
        // GB signed value.
        recipe.type = bare ? "Sign" : "Seal";
        recipe.stamp = !bare;
        recipe.seal = bare ? "" : seal;
        ofdTest::AddSignature(package, recipe, [&](const std::string& xml) {
            return bare ? ofdSign::Sm2Sign(key.get(), xml)
                        : ofdSign::MakeGbSignedValue(seal, ofdTest::Sm3Of(xml), cert, key.get());
        });
        // ASSERT inside a void helper ends only the helper, and the calling test keeps going.
        ASSERT_TRUE(package.WriteZip(At(name)));
    }

    static std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        // Splits on '\n' and drops any text after the last newline: "a\nb\nc" gives {"a", "b"},
        // and empty text gives no lines.
        for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }

    static QJsonObject Parse(const std::string& line)
    {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        // A parse error is recorded as a failure, but an object is still returned, empty when
        // parsing failed, so callers need no checks of their own.
        EXPECT_EQ(QJsonParseError::NoError, error.error) << line;
        return document.object();
    }

    ofdSign::PKey key = ofdSign::MakeSm2Key();
    // Built from key, which must therefore be declared before it.
    std::string cert = ofdSign::MakeCertificate(ofdSign::CertSpec(), key.get());
    std::string seal;
};

TEST_F(VerifyCommandTest, FoldersGiveOneJsonLinePerFileInNameOrder)
{
    ASSERT_TRUE(ofdZlib::zlibHelper::CreateFolderPath(At("batch/sub")));
    WriteSigned("batch/b-signed.ofd");
    // A bare signature in a subfolder with an upper-case extension. Its line in the expected
    // output shows that subfolders are searched and that the extension is matched regardless of
    // case.
    WriteSigned("batch/sub/c-bare.OFD", true);
    PackageBuilder unsigned_;
    unsigned_.AddStandardDocument({""});
    ASSERT_TRUE(unsigned_.WriteZip(At("batch/a-unsigned.ofd")));
    ofdTest::WriteText(At("batch/d-broken.ofd"), "not a zip");
    // Not an OFD name, so it gets no output line.
    ofdTest::WriteText(At("batch/notes.txt"), "not looked at");

    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(jobs);
        const ToolRun run = Run("verify --json --jobs " + std::string(jobs) + " " + Quoted("batch"));
        // The status is 2 because d-broken.ofd cannot be opened, even though the other files are
        // verified.
        EXPECT_EQ(2, run.status) << "a file cannot be opened";
        const std::vector<std::string> lines = Lines(run.out);
        ASSERT_EQ(4u, lines.size()) << run.out;
        // Both job counts must give the lines sorted by path, which puts sub/c-bare.OFD after
        // d-broken.ofd.
        const std::string expected[] = {"a-unsigned.ofd", "b-signed.ofd", "d-broken.ofd", "sub/c-bare.OFD"};
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(QString::fromStdString(At("batch/" + expected[i])), Parse(lines[i])["file"].toString());
        EXPECT_TRUE(Parse(lines[0])["signatures"].toArray().isEmpty());
        EXPECT_EQ("valid", Parse(lines[1])["signatures"].toArray()[0].toObject()["status"].toString());
        EXPECT_TRUE(Parse(lines[2]).contains("error"));
        // The bare signature is unknown and not valid. Its signature check is null because it has
        // no signer certificate, while integrity still passes.
        const QJsonObject bare = Parse(lines[3])["signatures"].toArray()[0].toObject();
        EXPECT_EQ("unknown", bare["status"].toString());
        EXPECT_EQ("Sign", bare["type"].toString());
        EXPECT_FALSE(bare["valid"].toBool());
        EXPECT_TRUE(bare["checks"].toObject()["signature"].isNull());
        EXPECT_TRUE(bare["checks"].toObject()["integrity"].toBool());
        // The single error line is for the broken file.
        EXPECT_EQ(1, std::count(run.err.begin(), run.err.end(), '\n')) << run.err;
    }
    EXPECT_TRUE(TreeOf(tmp.Path()).empty());
}

TEST_F(VerifyCommandTest, ExitStatusAndPlainOutputOfEachVerdict)
{
    WriteSigned("signed.ofd");
    WriteSigned("bare.ofd", true);
    const ToolRun valid = Run("verify " + Quoted("signed.ofd"));
    EXPECT_EQ(0, valid.status) << valid.out;
    EXPECT_NE(std::string::npos, valid.out.find("签章 1：有效，GBStamp，签名者 Test Certificate")) << valid.out;

    // Without a certificate the bare signature cannot be confirmed, which gives status 3 and the
    // reason in text.
    const ToolRun unknown = Run("verify " + Quoted("bare.ofd"));
    EXPECT_EQ(3, unknown.status) << "unknown is not valid";
    EXPECT_NE(std::string::npos, unknown.out.find("签章 1：无法确认，Sign")) << unknown.out;
    EXPECT_NE(std::string::npos, unknown.out.find("无法检查 签名值：签名值中没有签名者证书")) << unknown.out;

    // --cert supplies the missing signer certificate, so the bare signature becomes valid. Each
    // file's result is headed by 文件： and its path.
    const ToolRun both = Run("verify " + Quoted("signed.ofd") + " " + Quoted("bare.ofd") + " --cert " + Quoted("signer.der"));
    EXPECT_EQ(0, both.status) << both.out;
    EXPECT_NE(std::string::npos, both.out.find("文件：" + At("bare.ofd") + "\n签章 1：有效，Sign")) << both.out;

    const ToolRun json = Run("verify --json " + Quoted("bare.ofd") + " --cert " + Quoted("signer.der"));
    EXPECT_EQ(1u, Lines(json.out).size()) << "one object for one file";
    const QJsonObject signature = Parse(json.out)["signatures"].toArray()[0].toObject();
    EXPECT_EQ("valid", signature["status"].toString());
    EXPECT_EQ("bare", signature["scheme"].toString());
    for (const char* key : {"index", "valid", "layout", "signer", "time", "digest", "method", "page", "scheme", "type",
                            "status", "checks", "reason"})
        EXPECT_TRUE(signature.contains(key)) << key;
    // Ten checks: integrity, signature, seal, sealPeriod, certificatePeriod, binding, trust,
    // timestamp, coverage and algorithm.
    EXPECT_EQ(10, signature["checks"].toObject().size());

    // The same document changed after signing.
    ASSERT_EQ(0, ofdZlib::zlibHelper::ZipExtract(At("signed.ofd").c_str(), At("unpacked").c_str()));
    // Replacing the page content makes the integrity check fail, naming the changed part.
    ofdTest::WriteText(At("unpacked/Doc_0/Pages/Page_0/Content.xml"), "changed");
    ASSERT_EQ(0, ofdZlib::zlibHelper::ZipCompress(At("unpacked").c_str(), At("changed.ofd").c_str()));
    const ToolRun invalid = Run("verify " + Quoted("changed.ofd"));
    EXPECT_EQ(1, invalid.status);
    EXPECT_NE(std::string::npos, invalid.out.find("未通过 文件完整性：签章保护的文件已被修改：/Doc_0/Pages/Page_0/Content.xml"))
        << invalid.out;
}

TEST_F(VerifyCommandTest, TrustComesFromTheFolderNamed)
{
    WriteSigned("signed.ofd");
    ASSERT_TRUE(ofdZlib::zlibHelper::CreateFolderPath(At("trust")));
    ofdTest::WriteText(At("trust/ca.der"), cert);
    // Gives the trust check of the first signature. For an untrusted certificate it is null, not
    // false.
    const auto trustOf = [&](const ToolRun& run) -> QJsonValue {
        return Parse(run.out)["signatures"].toArray()[0].toObject()["checks"].toObject().value("trust");
    };
    const ToolRun named = Run("verify --json " + Quoted("signed.ofd") + " --trust " + Quoted("trust"));
    EXPECT_TRUE(trustOf(named).toBool()) << named.out;
    const ToolRun fromEnvironment = Run("verify --json " + Quoted("signed.ofd"), "SOLVANE_TRUST='" + At("trust") + "'");
    EXPECT_TRUE(trustOf(fromEnvironment).toBool()) << fromEnvironment.out;
    const ToolRun untrusted = Run("verify --json " + Quoted("signed.ofd"), "SOLVANE_TRUST='" + At("nowhere") + "'");
    EXPECT_TRUE(trustOf(untrusted).isNull());
    EXPECT_EQ(3, untrusted.status) << "intact but untrusted is unknown, never valid";
    EXPECT_NE(std::string::npos, untrusted.out.find("文档自签章后未被修改，但签章人身份无法确认（证书不在信任库中）"))
        << untrusted.out;
}

TEST_F(VerifyCommandTest, TrustIsManagedByTheTool)
{
    WriteSigned("signed.ofd");
    const std::string folder = " --trust " + Quoted("mine");
    // The certificate lies deep under home/.local/share/SolvaneOFD/trust, so naming home alone
    // trusts nothing, and the verdict is unknown, status 3.
    EXPECT_EQ(3, Run("verify " + Quoted("signed.ofd") + " --trust " + Quoted("home")).status);
    const ToolRun add = Run("trust add " + Quoted("signer.der") + folder);
    ASSERT_EQ(0, add.status) << add.err;
    struct stat st {};
    ASSERT_EQ(0, ::stat(At("mine").c_str(), &st));
    // trust add creates the folder, readable by its owner only.
    EXPECT_EQ(0700u, st.st_mode & 0777u);
    EXPECT_EQ(0, Run("verify " + Quoted("signed.ofd") + folder).status);

    const ToolRun list = Run("trust list --json" + folder);
    ASSERT_EQ(0, list.status);
    const QJsonArray listed = Parse(list.out)["certificates"].toArray();
    ASSERT_EQ(1, listed.size()) << list.out;
    const QString fingerprint = listed[0].toObject()["fingerprint"].toString();
    // The fingerprint has 64 characters, and text mode prints it as well.
    EXPECT_EQ(64, fingerprint.size());
    EXPECT_EQ("CN=Test Certificate", listed[0].toObject()["subject"].toString());
    EXPECT_NE(std::string::npos, Run("trust list" + folder).out.find(fingerprint.toStdString()));

    // Removal also accepts the fingerprint in upper case, after which the signature is unknown
    // again.
    EXPECT_EQ(0, Run("trust remove " + fingerprint.toUpper().toStdString() + folder).status);
    EXPECT_EQ(3, Run("verify " + Quoted("signed.ofd") + folder).status);
    // Removing it a second time finds nothing and gives status 1.
    EXPECT_EQ(1, Run("trust remove " + fingerprint.toStdString() + folder).status) << "nothing left to remove";
    EXPECT_EQ(0, Run("trust add " + Quoted("signer.der") + folder).status);
    // A certificate can also be removed by naming its own file.
    EXPECT_EQ(0, Run("trust remove " + Quoted("signer.der") + folder).status) << "by the certificate's own file";
    // A certificate file that does not exist gives status 2.
    EXPECT_EQ(2, Run("trust add " + Quoted("missing.der") + folder).status);
    EXPECT_EQ(64, Run("trust frobnicate").status);
    // Without --trust, the user's folder.
    EXPECT_EQ(0, Run("trust add " + Quoted("signer.der")).status);
    // Without --trust, the certificate goes into the home trust folder next to the ca.der that the
    // fixture wrote.
    EXPECT_EQ(2u, TreeOf(At("home/.local/share/SolvaneOFD/trust")).size()) << "ca.der and the new file";
}

TEST_F(VerifyCommandTest, WrongValuesAreNamedInOneLine)
{
    WriteSigned("signed.ofd");
    ofdTest::WriteText(At("junk.pem"), "not a certificate");
    // Each bad value must give status 64, a single line naming the option and value, and nothing
    // on standard output.
    const struct {
        std::string args;
        std::string message;
    } cases[] = {
        {"--jobs 0", "--jobs 的值无效：0"},
        {"--jobs two", "--jobs 的值无效：two"},
        {"--cert " + Quoted("junk.pem"), "--cert 的值无效"},
        {"--cert " + Quoted("missing.der"), "--cert 的值无效"},
        {"--trust " + Quoted("missing"), "--trust 的值无效"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const ToolRun run = Run("verify " + Quoted("signed.ofd") + " " + c.args);
        EXPECT_EQ(64, run.status);
        EXPECT_EQ(1, std::count(run.err.begin(), run.err.end(), '\n')) << run.err;
        EXPECT_NE(std::string::npos, run.err.find(c.message)) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    // verify with no file is a usage error.
    EXPECT_EQ(64, Run("verify --json").status);
}

// The corpus's signed files, judged as an independent reading of their structures judges them.
TEST_F(VerifyCommandTest, CorpusVerdicts)
{
    const std::string dir = std::string(SOLVANE_CORPUS_DIR) + "/";
    if (!ofdTest::Exists(dir + "ofd/n.ofd"))
        GTEST_SKIP() << "corpus not present";
    // `failing` names the checks that must come out false, separated by spaces, in the order they
    // are tested below.
    const struct {
        const char* file;
        std::string options;
        int status;
        const char* verdict;
        const char* failing;  // the checks that fail, by name
    } cases[] = {
        // Intact, but its seal and certificate have expired since, no time stamp says when it
        // was signed, and its issuer is trusted by no one here.
        {"keyword2.ofd", "", 3, "unknown", ""},
        {"SESV4SignDoc.ofd", "", 1, "invalid", "sealPeriod certificatePeriod"},
        {"n.ofd", "", 1, "invalid", "integrity signature"},
        {"DigitalSign.ofd", "", 3, "unknown", ""},
        {"DigitalSign.ofd", " --cert '" + dir + "keys/user_sm2_cert.pem'", 3, "unknown", ""},
        {"DigitalSign.ofd", " --cert '" + dir + "keys/sign_cert.pem'", 1, "invalid", "signature certificatePeriod"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + c.options);
        const ToolRun run = Run("verify --json '" + dir + "ofd/" + c.file + "'" + c.options);
        EXPECT_EQ(c.status, run.status) << run.out;
        const QJsonObject signature = Parse(run.out)["signatures"].toArray()[0].toObject();
        EXPECT_EQ(c.verdict, signature["status"].toString());
        QStringList failing;
        const QJsonObject checks = signature["checks"].toObject();
        for (const char* name : {"integrity", "signature", "seal", "sealPeriod", "certificatePeriod", "binding",
                                 "trust", "timestamp", "coverage", "algorithm"}) {
            // Only a check that is boolean false counts. Null and true checks are left out, so
            // unknown verdicts such as keyword2.ofd list nothing.
            if (checks[name].isBool() && !checks[name].toBool())
                failing << name;
        }
        EXPECT_EQ(QString(c.failing), failing.join(" "));
    }
}

}  // namespace
