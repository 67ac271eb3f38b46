/*
 * Checks that the command-line tool handles hostile input: damaged, foreign and escaping archives,
 * XML entities, deep nesting, absurd numbers, damaged seals and signed values, and signature paths
 * that point outside the package. Each test builds its files in a scratch folder with
 * PackageBuilder or raw bytes, then runs the tool through BadInputTest::Expect. Expect checks the
 * exit status and message, and it checks that no file in the scratch folder changed and that the
 * tool's temporary folder is left empty. Standard error and rendered output go to a separate logs
 * folder so they never count as changes to the scratch folder.
 */
#include "AlgorithmMgr.h"
#include "OFDReader.h"
#include "PackageBuilder.h"
#include "SealMaker.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "ToolRun.h"
#include "zlibHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

using ofdTest::DocumentXml;
using ofdTest::OfdXml;
using ofdTest::PackageBuilder;
using ofdTest::PageContentXml;
using ofdTest::TreeOf;

namespace {

// The leading space lets it be appended straight after an element name, as in "<ofd:Res" + kNs, to
// form the start tag.
const std::string kNs = R"( xmlns:ofd="http://www.ofdspec.org/2016")";
// Digest code of SHA-256 for the signature checks.
constexpr unsigned long kSha256 = 672;

// Seeded generator, so a given seed gives the same bytes on every run; seeds 1 and 2 give the two
// random files different contents.
std::string RandomBytes(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// What the tool must answer: its exit status, and a piece of the one-line message on
// standard error when it refuses the file (status 2), else a piece of what it prints.
struct Expected {
    int status;
    // Matched as a substring, so an empty text matches any output, since find("") returns 0. The
    // render cases with {0, ""} therefore check only the status and the folder rules.
    std::string text;
};

// Runs the tool on hostile files kept in `scratch`, with its temporary folder inside it.
class BadInputTest : public ::testing::Test {
protected:
    // Members are built in declaration order, scratch before tmp, so scratch.Path() is ready when
    // tmp is created inside it.
    BadInputTest() : tmp("tmp-", scratch.Path()) {}

    std::string At(const std::string& name) const { return scratch.Path() + "/" + name; }
    // Single quotes keep a path with spaces as one argument in the command line built by Expect.
    std::string Quoted(const std::string& path) const { return "'" + path + "'"; }

    // Every file and folder of the scratch folder but the tool's temporary one, with the
    // bytes of each file.
    std::map<std::string, std::string> Snapshot() const
    {
        // The temporary folder's path relative to scratch, plus a slash; for scratch "/a/s" and
        // tmp "/a/s/tmp-x" this is "tmp-x/".
        const std::string tmpName = tmp.Path().substr(scratch.Path().size() + 1) + "/";
        std::map<std::string, std::string> files;
        for (const std::string& entry : TreeOf(scratch.Path())) {
            // Skips every entry that starts with tmpName, the temporary folder itself included.
            // Entries ending in '/' are taken as folders and recorded with empty contents, so a
            // new or removed folder still shows as a difference.
            if (entry.rfind(tmpName, 0) != 0)
                files[entry] = entry.back() == '/' ? "" : ofdTest::ReadText(At(entry));
        }
        return files;
    }

    // Runs `command` on the file `name` followed by `rest`; the tool must answer as
    // expected and leave every file outside its temporary folder as it was.
    ofdTest::ToolRun Expect(const std::string& command, const std::string& name, const Expected& expected,
                            const std::string& rest = "") const
    {
        SCOPED_TRACE(command + " " + name);
        // Taken before the run so that any file the tool writes, moves or deletes outside tmp
        // makes the final comparison fail.
        const std::map<std::string, std::string> before = Snapshot();
        // Standard error is sent to the logs folder, outside scratch, so capturing it does not
        // change the snapshot.
        const ofdTest::ToolRunner tool(SOLVANE_OFD_TOOL, tmp.Path(), logs.Path() + "/stderr");
        // The command, then the quoted file path, then any extra arguments such as the output
        // option.
        const ofdTest::ToolRun run = tool.Run(command + " " + Quoted(At(name)) + " " + rest);
        EXPECT_EQ(expected.status, run.status) << run.err;
        // Status 2 is a refusal. It must be exactly one line on standard error, it must name the
        // file's full path and hold the expected text, and nothing may go to standard output.
        if (expected.status == 2) {
            EXPECT_EQ(1, std::count(run.err.begin(), run.err.end(), '\n')) << run.err;
            EXPECT_NE(std::string::npos, run.err.find(At(name))) << "the message names the file: " << run.err;
            EXPECT_NE(std::string::npos, run.err.find(expected.text)) << run.err;
            EXPECT_TRUE(run.out.empty()) << run.out;
        } else {
            // For other statuses the text may appear on either stream.
            EXPECT_NE(std::string::npos, (run.out + run.err).find(expected.text)) << run.out << run.err;
        }
        EXPECT_EQ(before, Snapshot()) << "no file outside the temporary folder changed";
        EXPECT_TRUE(TreeOf(tmp.Path()).empty()) << "the temporary folder is left empty";
        // Returned so callers can search the output for text that must not appear.
        return run;
    }

    // Rendered pages go to logs, so rendering never alters the scratch snapshot.
    std::string RenderTo() const { return "-o " + Quoted(logs.Path()); }

    ofdZlib::TempFolder scratch;
    ofdZlib::TempFolder tmp;
    // Standard error and rendered pages, apart from the files under test.
    ofdZlib::TempFolder logs;
};

// Every case is refused with status 2 by all four commands, each with its own message and no file
// outside tmp touched.
TEST_F(BadInputTest, DamagedForeignAndHostileArchivesAreRefusedByEveryCommand)
{
    ofdTest::WriteText(At("empty.ofd"), "");
    PackageBuilder valid;
    // Two pages with empty content; this valid archive is the source for the truncated and damaged
    // copies.
    valid.AddStandardDocument({"", ""});
    ASSERT_TRUE(valid.WriteZip(At("whole.ofd")));
    const std::string whole = ofdTest::ReadText(At("whole.ofd"));
    // Keeps only the first half of the archive's bytes, so the directory at its end is missing.
    ofdTest::WriteText(At("truncated.ofd"), whole.substr(0, whole.size() / 2));
    // The first entry's data overwritten; the archive's directory at its end stays whole.
    ofdTest::WriteText(At("damaged-entry.ofd"), whole.substr(0, 40) + std::string(100, 'x') + whole.substr(140));
    // A folder bearing the package extension, which is not a readable file.
    ASSERT_TRUE(ofdZlib::zlibHelper::CreateFolder(At("folder.ofd")));
    PackageBuilder foreign;
    foreign.Add("readme.txt", "a zip, but not an OFD package");
    ASSERT_TRUE(foreign.WriteZip(At("foreign.ofd")));
    // From the tool's extraction folder, three levels up is the scratch folder itself.
    PackageBuilder parent;
    parent.AddStandardDocument({""}).Add("../../../escaped", "payload");
    ASSERT_TRUE(parent.WriteZip(At("parent.ofd")));
    PackageBuilder absolute;
    // An entry named by the absolute path of a file in scratch.
    absolute.AddStandardDocument({""}).Add(At("absolute-escaped"), "payload");
    ASSERT_TRUE(absolute.WriteZip(At("absolute.ofd")));
    // 64 MiB of zeros, which deflate about a thousandfold.
    PackageBuilder bomb;
    // size_t{64} << 20 is 67,108,864 bytes of zeros.
    bomb.AddStandardDocument({""}).Add("Doc_0/Res/zeros.bin", std::string(size_t{64} << 20, '\0'));
    ASSERT_TRUE(bomb.WriteZip(At("bomb.ofd")));
    PackageBuilder noDocument;
    // Has OFD.xml and a page but no Doc_0/Document.xml.
    noDocument.Add("OFD.xml", OfdXml()).Add("Doc_0/Pages/Page_0/Content.xml", PageContentXml(""));
    ASSERT_TRUE(noDocument.WriteZip(At("no-document.ofd")));
    PackageBuilder manyPages;
    // One page more than the reader's limit.
    manyPages.Add("OFD.xml", OfdXml()).Add("Doc_0/Document.xml", DocumentXml(static_cast<int>(ofdBase::OFDReader::kMaxPages) + 1));
    ASSERT_TRUE(manyPages.WriteZip(At("many-pages.ofd")));

    // "missing.ofd" is never written, so it covers a path that does not exist. The map runs the
    // cases in name order.
    const std::map<std::string, Expected> cases = {
        {"empty.ofd", {2, "不是OFD文件"}},
        {"truncated.ofd", {2, "压缩包不完整或已损坏"}},
        {"damaged-entry.ofd", {2, "压缩包已损坏"}},
        {"missing.ofd", {2, "文件不存在"}},
        {"folder.ofd", {2, "不是可读的文件"}},
        {"foreign.ofd", {2, "缺少OFD.xml"}},
        {"parent.ofd", {2, "指向包外的路径"}},
        {"absolute.ofd", {2, "指向包外的路径"}},
        {"bomb.ofd", {2, "压缩包过大或压缩比异常"}},
        {"no-document.ofd", {2, "缺少可读的文档"}},
        {"many-pages.ofd", {2, "页数过多"}},
    };
    // The stamp output goes to logs; page, position and pin values are given so that only the
    // input file can be at fault.
    const std::string stampRest = "-o " + Quoted(logs.Path() + "/out.ofd") + " --page 1 --x 1 --y 1 --pin 1";
    for (const auto& [name, expected] : cases) {
        Expect("info", name, expected);
        Expect("verify", name, expected);
        Expect("render", name, expected, RenderTo());
        Expect("stamp", name, expected, stampRest);
    }
}

TEST_F(BadInputTest, XmlEntitiesAreNeitherExpandedNorFetched)
{
    ofdTest::WriteText(At("secret.txt"), "SECRET-MARKER");
    // Ten entities, each lol_i repeating lol_(i-1) ten times, so &lol9; would expand to 10^9
    // copies of "lol".
    std::string laughs = R"(<!ENTITY lol0 "lol">)";
    for (int i = 1; i <= 9; ++i) {
        const std::string previous = "&lol" + std::to_string(i - 1) + ";";
        laughs += "<!ENTITY lol" + std::to_string(i) + " \"" + previous + previous + previous + previous + previous
                  + previous + previous + previous + previous + previous + "\">";
    }
    // The font's family shows in the report as the file writes it.
    const struct {
        const char* name;
        std::string doctype;
        std::string family;
    } cases[] = {
        {"internal.ofd", "<!DOCTYPE Res [" + laughs + "]>", "&lol9;"},
        {"external.ofd", "<!DOCTYPE Res [<!ENTITY xxe SYSTEM \"file://" + At("secret.txt") + "\">]>", "&xxe;"},
        {"external-dtd.ofd", "<!DOCTYPE Res SYSTEM \"file://" + At("secret.txt") + "\">", "x"},
    };
    for (const auto& c : cases) {
        PackageBuilder package;
        package.AddStandardDocument({""}).Add(
            "Doc_0/PublicRes.xml", "<?xml version=\"1.0\"?>" + c.doctype + "<ofd:Res" + kNs
                                       + "><ofd:Fonts><ofd:Font ID=\"3\" FontName=\"F\" FamilyName=\"" + c.family
                                       + "\"/></ofd:Fonts></ofd:Res>");
        ASSERT_TRUE(package.WriteZip(At(c.name)));
        // The family must be reported exactly as written, entity reference included, which shows
        // it was left unexpanded.
        const ofdTest::ToolRun run = Expect("info", c.name, {0, "\"family\":\"" + c.family + "\""}, "--json");
        // The marker would appear only if the external file were read.
        EXPECT_EQ(std::string::npos, run.out.find("SECRET")) << run.out;
        // Any expansion of the nested entities, even a partial one, would leave "lollol" in the
        // output.
        EXPECT_EQ(std::string::npos, run.out.find("lollol")) << run.out;
    }
}

// Page blocks nested `depth` deep around one path.
std::string NestedBlocks(int depth)
{
    // For depth 2 this gives two opening tags, the path object, then two closing tags.
    std::string open;
    std::string close;
    for (int i = 0; i < depth; ++i) {
        open += "<ofd:PageBlock>";
        close += "</ofd:PageBlock>";
    }
    return open + R"(<ofd:PathObject ID="9" Boundary="0 0 10 10"><ofd:AbbreviatedData>M 0 0 L 5 5</ofd:AbbreviatedData></ofd:PathObject>)"
         + close;
}

// The 20-deep page renders. The 200000-deep page counts as exactly one page error, and both
// commands still exit 0.
TEST_F(BadInputTest, PagesNestedTooDeeplyAreBlankPageErrors)
{
    PackageBuilder package;
    package.AddStandardDocument({NestedBlocks(20), NestedBlocks(200000)});
    ASSERT_TRUE(package.WriteZip(At("nested.ofd")));
    Expect("info", "nested.ofd", {0, "\"pageErrors\":1"}, "--json");
    Expect("render", "nested.ofd", {0, ""}, RenderTo());
}

TEST_F(BadInputTest, AbsurdNumbersRenderQuickly)
{
    // Coordinates, arc radii and curve operands at overflow, denormal, nan and infinity, reused in
    // several objects.
    const std::string path = "<ofd:AbbreviatedData>M 0 0 L 1e300 1e300 B nan inf -inf 1e308 2 2 A 1e300 1e-300 45 1 1 5 5 C"
                             "</ofd:AbbreviatedData>";
    const std::string objects =
        R"(<ofd:PathObject ID="1" Boundary="1e300 1e300 1e300 1e300" CTM="1e300 0 0 1e300 1e300 1e300">)" + path
        + R"(</ofd:PathObject><ofd:PathObject ID="2" Boundary="nan nan inf inf" CTM="nan 0 0 inf 0 0" LineWidth="nan">)" + path
        + R"(</ofd:PathObject><ofd:PathObject ID="3" Boundary="0 0 100 100" LineWidth="1e30" DashPattern="1e-300 1e-300" Fill="true">)"
        + path
        + R"(</ofd:PathObject><ofd:PathObject ID="4" Boundary="0 0 100 100" CTM="1e-300 0 0 1e-300 0 0" DashPattern="0.1 0.1">)"
        + "<ofd:AbbreviatedData>M 0 0 L 1e300 0</ofd:AbbreviatedData></ofd:PathObject>"
        + R"(<ofd:TextObject ID="5" Boundary="0 0 100 100" Font="3" Size="1e30" HScale="1e30" Stroke="true" LineWidth="1e30">)"
          R"(<ofd:TextCode X="1e300" Y="nan" DeltaX="1e30 g 2000000000 1e30">abc</ofd:TextCode></ofd:TextObject>)"
          R"(<ofd:TextObject ID="6" Boundary="0 0 100 100" Font="3" Size="5" CTM="1e30 0 0 1e30 0 0">)"
          R"(<ofd:CGTransform CodePosition="2147483647" CodeCount="2147483647" GlyphCount="2"><ofd:Glyphs>1 2</ofd:Glyphs></ofd:CGTransform>)"
          R"(<ofd:TextCode X="1" Y="1" DeltaY="g 65536 1e30 g 65536 1e30">abc</ofd:TextCode></ofd:TextObject>)"
          R"(<ofd:ImageObject ID="7" Boundary="0 0 1e300 1e300" CTM="1e300 1e300 1e300 1e300 0 0" ResourceID="8"/>)"
          R"(<ofd:CompositeObject ID="10" Boundary="0 0 100 100" CTM="inf 0 0 1e300 0 0" ResourceID="11"/>)";
    // Rendering must finish with status 0 despite transforms, line widths, dash patterns, glyph
    // positions and image bounds taken from the same extreme values.
    PackageBuilder package;
    package.AddStandardDocument({objects});
    ASSERT_TRUE(package.WriteZip(At("absurd.ofd")));
    Expect("render", "absurd.ofd", {0, ""}, RenderTo());

    const std::string hugePage = "<ofd:Page" + kNs + "><ofd:Area><ofd:PhysicalBox>0 0 1e300 1e300</ofd:PhysicalBox></ofd:Area></ofd:Page>";
    PackageBuilder pages;
    // Replaces the second page's content with a page whose physical box is 1e300 wide. Render then
    // exits 1 and names page 2 as failed.
    pages.AddStandardDocument({"", ""}).Remove("Doc_0/Pages/Page_1/Content.xml").Add("Doc_0/Pages/Page_1/Content.xml", hugePage);
    ASSERT_TRUE(pages.WriteZip(At("huge-page.ofd")));
    Expect("render", "huge-page.ofd", {1, "第 2 页渲染失败"}, RenderTo());
}

// A package with one signature over Document.xml whose signed value holds `signedValue`
// (none when empty); `baseLoc` locates the signature file from the list.
PackageBuilder SignedPackage(const std::string& signedValue,
                             const std::string& baseLoc = "/Doc_0/Signs/Sign_0/Signature.xml",
                             const std::string& dateTime = "20240101000000")
{
    // A one-page document, hashed below over the exact bytes written to Doc_0/Document.xml, so the
    // reference's check value matches that file.
    const std::string document = DocumentXml(1);
    std::string digest;
    ofdAlg::AlgorithmMgr().hashAlgorithm(kSha256, reinterpret_cast<const unsigned char*>(document.data()),
                                         static_cast<int>(document.size()), digest);
    // OFD.xml lists the signature list, the list points at the signature file by baseLoc, and the
    // signature refers to its signed value by a fixed path inside the package.
    PackageBuilder package;
    package.Add("OFD.xml", OfdXml("Doc_0/Document.xml", "/Doc_0/Signs/Signatures.xml"))
        .Add("Doc_0/Document.xml", document)
        .Add("Doc_0/Pages/Page_0/Content.xml", PageContentXml(""))
        .Add("Doc_0/Signs/Signatures.xml", "<ofd:Signatures" + kNs + "><ofd:MaxSignId>1</ofd:MaxSignId>"
                                               "<ofd:Signature ID=\"1\" Type=\"Seal\" BaseLoc=\"" + baseLoc
                                               + "\"/></ofd:Signatures>")
        .Add("Doc_0/Signs/Sign_0/Signature.xml",
             "<ofd:Signature" + kNs + "><ofd:SignedInfo><ofd:SignatureMethod>1.2.156.10197.1.501</ofd:SignatureMethod>"
             "<ofd:SignatureDateTime>" + dateTime + "</ofd:SignatureDateTime><ofd:References CheckMethod=\"SHA256\">"
             "<ofd:Reference FileRef=\"/Doc_0/Document.xml\"><ofd:CheckValue>" + digest + "</ofd:CheckValue></ofd:Reference>"
             "</ofd:References><ofd:StampAnnot ID=\"1\" PageRef=\"1\" Boundary=\"10 10 40 40\"/></ofd:SignedInfo>"
             "<ofd:SignedValue>/Doc_0/Signs/Sign_0/SignedValue.dat</ofd:SignedValue></ofd:Signature>");
    if (!signedValue.empty())
        package.Add("Doc_0/Signs/Sign_0/SignedValue.dat", signedValue);
    return package;
}

// The certificate list of a seal holding one element whose length field claims `claim`,
// followed by a single content byte.
std::string SealClaiming(const std::string& claim)
{
    // A fresh key and a certificate made from it; the seal is signed with the same key.
    const ofdSign::PKey key = ofdSign::MakeSm2Key();
    const std::string cert = ofdSign::MakeCertificate({}, key.get());
    ofdSign::SealSpec sealSpec;
    sealSpec.picture = "\x89PNG";
    // A single list element made of one leading byte, the claimed length and one content byte, so
    // its length field claims more than follows.
    sealSpec.certList = {"\x30" + claim + "x"};
    return ofdSign::MakeGmSeal(sealSpec, cert, key.get());
}

std::string SealWithCertificates(size_t count)
{
    // The same certificate repeated `count` times. The seal test accepts 64 and refuses 65.
    const ofdSign::PKey key = ofdSign::MakeSm2Key();
    const std::string cert = ofdSign::MakeCertificate({}, key.get());
    ofdSign::SealSpec sealSpec;
    sealSpec.picture = "\x89PNG";
    sealSpec.certList.assign(count, cert);
    return ofdSign::MakeGmSeal(sealSpec, cert, key.get());
}

// Length fields passed to SealClaiming for the seal files named after them.
const std::string kClaims2To31 = std::string("\x84\x80\x00\x00\x00", 5);
const std::string kClaims2To64 = std::string("\x88\xff\xff\xff\xff\xff\xff\xff\xff", 9);

TEST_F(BadInputTest, DamagedSealsAreRefused)
{
    ofdTest::WriteText(At("empty.esl"), "");
    ofdTest::WriteText(At("random.esl"), RandomBytes(4096, 1));
    ofdTest::WriteText(At("claims-2^31.esl"), SealClaiming(kClaims2To31));
    ofdTest::WriteText(At("claims-2^64.esl"), SealClaiming(kClaims2To64));
    ofdTest::WriteText(At("65-certificates.esl"), SealWithCertificates(65));
    ofdTest::WriteText(At("64-certificates.esl"), SealWithCertificates(64));
    // Each of these must be refused with the same message and status 2.
    for (const char* name : {"empty.esl", "random.esl", "claims-2^31.esl", "claims-2^64.esl", "65-certificates.esl"})
        Expect("sealinfo", name, {2, "不是印章文件或签名值文件"});
    // The case just below the refused count is read and its seal name is reported.
    Expect("sealinfo", "64-certificates.esl", {0, "印章名称：测试专用章"});
}

// Each broken value makes verify exit 1 and report signature 1 invalid, while render still exits
// 0.
TEST_F(BadInputTest, DamagedSignedValuesAreInvalid)
{
    const struct {
        const char* name;
        PackageBuilder package;
        Expected expected;
    } cases[] = {
        {"random-value.ofd", SignedPackage(RandomBytes(4096, 2)), {1, "签章 1：无效"}},
        {"seal-as-value.ofd", SignedPackage(SealClaiming(kClaims2To31)), {1, "签章 1：无效"}},
        {"missing-value.ofd", SignedPackage(""), {1, "签章 1：无效"}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.package.WriteZip(At(c.name)));
        Expect("verify", c.name, c.expected);
        Expect("render", c.name, {0, ""}, RenderTo());
    }
}

TEST_F(BadInputTest, SignaturesAreNeverReadOutsideThePackage)
{
    // A list and a signature that would show in the report, were they read.
    ASSERT_TRUE(SignedPackage("value", "/Doc_0/Signs/Sign_0/Signature.xml", "OUTSIDE").WriteFolder(At("outside")));
    // Paths inside the unpacked folder that the escaping references below try to reach.
    const std::string outsideList = "outside/Doc_0/Signs/Signatures.xml";
    const std::string outsideSignature = "outside/Doc_0/Signs/Sign_0/Signature.xml";
    // From the package's root, three levels up is the scratch folder.
    const auto listedAt = [](const std::string& signatures) {
        // A package whose OFD.xml points its signature list at `signatures`.
        PackageBuilder package;
        package.Add("OFD.xml", OfdXml("Doc_0/Document.xml", signatures))
            .Add("Doc_0/Document.xml", DocumentXml(1))
            .Add("Doc_0/Pages/Page_0/Content.xml", PageContentXml(""));
        return package;
    };
    const struct {
        const char* name;
        PackageBuilder package;
        Expected expected;
    } cases[] = {
        {"list-above-root.ofd", listedAt("/../../../" + outsideList), {3, "签章列表缺失或无法读取"}},
        {"list-up.ofd", listedAt("../../../" + outsideList), {3, "签章列表缺失或无法读取"}},
        {"list-absolute.ofd", listedAt(At(outsideList)), {3, "签章列表缺失或无法读取"}},
        {"signature-up.ofd", SignedPackage("value", "../../../../../" + outsideSignature), {1, "签章 1：无效"}},
        {"signature-absolute.ofd", SignedPackage("value", At(outsideSignature)), {1, "签章 1：无效"}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.package.WriteZip(At(c.name)));
        const ofdTest::ToolRun run = Expect("verify", c.name, c.expected);
        // "OUTSIDE" is the signing time written only in the folder's copy, so it would show only
        // if that file were read.
        EXPECT_EQ(std::string::npos, run.out.find("OUTSIDE")) << run.out;
    }
}

}  // namespace
