/*
 * Tests XmlHelper's reading and writing of an OFD package's signature files: each Signature.xml,
 * the Signatures.xml list, and the Signatures entry in OFD.xml. Each fixture test works in its own
 * TempFolder and builds its inputs from the string constants and helpers below. Writers are
 * checked byte for byte or by reading the result back through DecodeSignatureXml,
 * DecodeSignaturesXml or DecodeOFDXml. A refused or failed write must leave every file as it was
 * and add nothing to the folder, which TreeOf checks. Reader tests feed hand-built documents and
 * record which ones are accepted, and the corpus test decodes packages from other producers,
 * skipping when the corpus lacks them.
 */
#include "DocumentModel.h"
#include "PackageBuilder.h"
#include "SignatureModel.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "XmlHelper.h"
#include "zlibHelper.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ofdBase;
using ofdTest::ReadText;
using ofdTest::TreeOf;
using ofdTest::WriteText;

namespace {

// XML declaration that starts every hand-built document; the writers emit the same line, so the
// expected outputs begin with it too.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// The namespace URI with its double quotes included, so it can be concatenated directly after
// xmlns:ofd=.
const std::string kNs = "\"http://www.ofdspec.org/2016\"";

// The two SignedInfo children the reader requires; the "no signature method" and "no date-time"
// cases fail without them.
const std::string kMethodAndTime = "<ofd:SignatureMethod>1.2.156.10197.1.501</ofd:SignatureMethod>"
                                   "<ofd:SignatureDateTime>2024-01-02 03:04:05</ofd:SignatureDateTime>";
// Two complete Reference entries, each with a CheckValue, so a document built from it decodes with
// a reference count of 2.
const std::string kTwoRefs = R"(<ofd:References CheckMethod="SM3">)"
                             R"(<ofd:Reference FileRef="/OFD.xml"><ofd:CheckValue>AAAA</ofd:CheckValue></ofd:Reference>)"
                             R"(<ofd:Reference FileRef="/Doc_0/Document.xml"><ofd:CheckValue>BBBB</ofd:CheckValue></ofd:Reference>)"
                             R"(</ofd:References>)";
// A stamp annotation with a four-number Boundary and no Clip, which is enough for the reader to
// accept it.
const std::string kAnnot = R"(<ofd:StampAnnot ID="3" PageRef="1" Boundary="1 2 3 4"/>)";
const std::string kSeal = "<ofd:Seal><ofd:BaseLoc>/Doc_0/Signs/Sign_0/Seal.esl</ofd:BaseLoc></ofd:Seal>";
const std::string kSignedValue = "<ofd:SignedValue>/Doc_0/Signs/Sign_0/SignedValue.dat</ofd:SignedValue>";

// Puts signedInfo inside Signature/SignedInfo and appends tail after SignedInfo. The default tail
// is the SignedValue element; passing "" builds a document without one.
std::string SignatureXml(const std::string& signedInfo, const std::string& tail = kSignedValue)
{
    return kDecl + "<ofd:Signature xmlns:ofd=" + kNs + "><ofd:SignedInfo>" + signedInfo + "</ofd:SignedInfo>" + tail
         + "</ofd:Signature>";
}

// Wraps children in a Signatures root and adds nothing else, so each caller decides whether a
// MaxSignId element is present.
std::string ListXml(const std::string& children)
{
    return kDecl + "<ofd:Signatures xmlns:ofd=" + kNs + ">" + children + "</ofd:Signatures>";
}

// One existing list entry with a BaseLoc; together with a MaxSignId it makes a list the reader
// accepts.
const std::string kOneNode = R"(<ofd:Signature ID="1" Type="Seal" BaseLoc="/Doc_0/Signs/Sign_0/Signature.xml"/>)";

// Lets no file of this process grow past a few bytes while it lives, so every save fails
// in the middle of writing.
class FileSizeLimit {
public:
    FileSizeLimit()
    {
        // Both the soft and the hard limit are saved so that the destructor can put them back.
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // A write past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process.
        // Ignoring the signal makes the write fail with an error instead, and the writers under
        // test must handle that error.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        // Soft limit of 16 bytes; the hard limit stays as it was, so the destructor is still
        // allowed to raise the soft limit again.
        const rlimit tiny{16, m_saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~FileSizeLimit()
    {
        // Undone in reverse order, so the signal stays ignored for as long as the 16-byte limit is
        // in force.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved{};
    // Previous SIGXFSZ disposition as returned by std::signal, put back in the destructor.
    void (*m_handler)(int) = SIG_DFL;
};

// Each test gets its own TempFolder. PathOf names a file inside it, and that folder's content is
// what TreeOf compares after refused changes.
class SignatureFilesTest : public ::testing::Test {
protected:
    std::string PathOf(const std::string& name) const { return folder.Path() + "/" + name; }
    // A failed write is recorded as a test failure without stopping the test. The path is returned
    // so it can go straight into an XmlHelper.
    std::string Write(const std::string& name, const std::string& xml)
    {
        EXPECT_TRUE(WriteText(PathOf(name), xml));
        return PathOf(name);
    }

    // The file written by CreateSignatureXml for a stamp on page 7 with two references.
    std::string WriteSample()
    {
        References references;
        references.SetCheckMethod("SM3");
        references.AddReference(Reference("/OFD.xml", "uF/0kMSE+A=="));
        references.AddReference(Reference("/Doc_0/Signs/Sign_0/Seal.esl", "omkK61Mr/B=="));
        StampAnnot annot;
        // No clip is passed, so the written StampAnnot carries no Clip attribute.
        annot.Init("5", "7", "10.5 20 40.25 40", nullptr);
        const std::string path = PathOf("Signature.xml");
        // The first argument is the signature's folder inside the package. The Seal BaseLoc and
        // the SignedValue written below are that folder plus "/Seal.esl" and plus
        // "/SignedValue.dat".
        EXPECT_TRUE(XmlHelper(path).CreateSignatureXml("/Doc_0/Signs/Sign_0", "1.2.156.10197.1.501",
                                                        "2024.05.06 07:08:09.010", {annot}, references));
        return path;
    }

    ofdZlib::TempFolder folder;
};

// ---- Writers

TEST_F(SignatureFilesTest, SignatureXmlIsWrittenInTheFixedLayout)
{
    // Attributes come out in name order (Boundary, ID, PageRef), and children are indented by four
    // spaces per level. The Provider values come from the writer itself, since no provider is
    // passed in.
    const std::string expected = kDecl +
        "<ofd:Signature xmlns:ofd=" + kNs + ">\n"
        "    <ofd:SignedInfo>\n"
        "        <ofd:Provider Company=\"QVRA\" ProviderName=\"SolvaneReader\" Version=\"1.0\"/>\n"
        "        <ofd:SignatureMethod>1.2.156.10197.1.501</ofd:SignatureMethod>\n"
        "        <ofd:SignatureDateTime>2024.05.06 07:08:09.010</ofd:SignatureDateTime>\n"
        "        <ofd:References CheckMethod=\"SM3\">\n"
        "            <ofd:Reference FileRef=\"/OFD.xml\">\n"
        "                <ofd:CheckValue>uF/0kMSE+A==</ofd:CheckValue>\n"
        "            </ofd:Reference>\n"
        "            <ofd:Reference FileRef=\"/Doc_0/Signs/Sign_0/Seal.esl\">\n"
        "                <ofd:CheckValue>omkK61Mr/B==</ofd:CheckValue>\n"
        "            </ofd:Reference>\n"
        "        </ofd:References>\n"
        "        <ofd:StampAnnot Boundary=\"10.5 20 40.25 40\" ID=\"5\" PageRef=\"7\"/>\n"
        "        <ofd:Seal>\n"
        "            <ofd:BaseLoc>/Doc_0/Signs/Sign_0/Seal.esl</ofd:BaseLoc>\n"
        "        </ofd:Seal>\n"
        "    </ofd:SignedInfo>\n"
        "    <ofd:SignedValue>/Doc_0/Signs/Sign_0/SignedValue.dat</ofd:SignedValue>\n"
        "</ofd:Signature>\n";
    EXPECT_EQ(expected, ReadText(WriteSample()));
}

TEST_F(SignatureFilesTest, WrittenSignatureXmlReadsBackEveryField)
{
    Signature signature;
    ASSERT_TRUE(XmlHelper(WriteSample()).DecodeSignatureXml(signature));

    const SignedInfo& info = signature.GetSignedInfo();
    EXPECT_EQ("SolvaneReader", info.GetProvider().GetProviderName());
    EXPECT_EQ("1.0", info.GetProvider().GetVersion());
    EXPECT_EQ("QVRA", info.GetProvider().GetCompany());
    EXPECT_EQ("1.2.156.10197.1.501", info.GetSignatureMethod());
    EXPECT_EQ("2024.05.06 07:08:09.010", info.GetSignatureDateTime());

    const References& references = info.GetReferences();
    EXPECT_EQ("SM3", references.GetCheckMethod());
    ASSERT_EQ(2u, references.GetReferences().size());
    EXPECT_EQ("/OFD.xml", references.GetReferences()[0].GetFileRef().GetLoc());
    EXPECT_EQ("uF/0kMSE+A==", references.GetReferences()[0].GetCheckValue());
    EXPECT_EQ("/Doc_0/Signs/Sign_0/Seal.esl", references.GetReferences()[1].GetFileRef().GetLoc());
    EXPECT_EQ("omkK61Mr/B==", references.GetReferences()[1].GetCheckValue());
    EXPECT_TRUE(references.HasFile("/OFD.xml"));
    // HasFile compares whole locations: the same name without its leading slash does not match,
    // and an empty location matches nothing.
    EXPECT_FALSE(references.HasFile("OFD.xml"));
    EXPECT_FALSE(references.HasFile(""));

    ASSERT_EQ(1u, info.GetStampAnnots().size());
    const StampAnnot& annot = info.GetStampAnnots()[0];
    EXPECT_EQ("5", annot.GetID());
    // The PageRef text "7" is parsed into the numeric ID 7.
    EXPECT_EQ(7u, annot.GetPageRef().GetRefID().GetID());
    EXPECT_EQ("10.5 20 40.25 40", annot.GetBoundaryStr());
    // The raw width is the third number of the Boundary, 40.25 in "10.5 20 40.25 40".
    EXPECT_FLOAT_EQ(40.25f, annot.GetBoundary().GetRawWidth());
    // An annotation written without a Clip decodes with a zero-width clip.
    EXPECT_FLOAT_EQ(0.0f, annot.GetClip().GetRawWidth());

    EXPECT_EQ("/Doc_0/Signs/Sign_0/Seal.esl", info.GetSeal().GetBaseLoc().GetLoc());
    EXPECT_EQ("/Doc_0/Signs/Sign_0/SignedValue.dat", signature.GetSignedValue().GetLoc());
    // The resolved path sits next to the decoded Signature.xml in the temp folder, not at the
    // package location stored in SignedValue.
    EXPECT_EQ(PathOf("SignedValue.dat"), signature.GetSignedValuePath());
}

TEST_F(SignatureFilesTest, FirstSignatureCreatesTheListAndLaterOnesRaiseTheMaxId)
{
    const std::string path = PathOf("Signatures.xml");
    const XmlHelper helper(path);
    // A missing list is created with MaxSignId one above the added ID, so ID "1" gives 2.
    ASSERT_TRUE(helper.AddToSignaturesXml("/Doc_0/Signs/Sign_0/Signature.xml", "1", "Seal"));
    EXPECT_EQ(kDecl + "<ofd:Signatures xmlns:ofd=" + kNs + ">\n"
                  "    <ofd:MaxSignId>2</ofd:MaxSignId>\n"
                  "    <ofd:Signature BaseLoc=\"/Doc_0/Signs/Sign_0/Signature.xml\" ID=\"1\" Type=\"Seal\"/>\n"
                  "</ofd:Signatures>\n",
              ReadText(path));

    // Adding ID "2" to the existing list raises MaxSignId to 3 and appends a second node after the
    // first.
    ASSERT_TRUE(helper.AddToSignaturesXml("/Doc_0/Signs/Sign_1/Signature.xml", "2", "Seal"));
    Signatures list;
    ASSERT_TRUE(helper.DecodeSignaturesXml(list));
    EXPECT_EQ("3", list.GetMaxSignID());
    ASSERT_EQ(2u, list.GetSealCount());
    const SignatureNode& second = list.GetSignatureNodes()[1];
    EXPECT_EQ("2", second.GetID());
    EXPECT_EQ("Seal", second.GetType());
    EXPECT_EQ("/Doc_0/Signs/Sign_1/Signature.xml", second.GetBaseLoc().GetLoc());
}

TEST_F(SignatureFilesTest, MaxIdIsRaisedInTheElementTheListAlreadyHas)
{
    struct Case {
        const char* name;
        std::string maxElement;
        const char* id;
        const char* expectedElement;
        const char* expectedMax;
    };
    // Each case stores the same number as the current maximum and as the new ID, so the expected
    // maximum is that number plus one. "5" gives 6, "s7" gives 8 once the leading s is skipped,
    // and 4 with blanks around it gives 5. With no maximum element, the new ID 3 gives 4, and the
    // element is created with the MaxSignId spelling.
    const Case cases[] = {
        {"usual spelling", "<ofd:MaxSignId>5</ofd:MaxSignId>", "5", "ofd:MaxSignId", "6"},
        {"other spelling kept", "<ofd:MaxSignID>5</ofd:MaxSignID>", "5", "ofd:MaxSignID", "6"},
        {"leading s skipped", "<ofd:MaxSignId>s7</ofd:MaxSignId>", "s7", "ofd:MaxSignId", "8"},
        {"blanks around", "<ofd:MaxSignId>\n  4\n</ofd:MaxSignId>", "4", "ofd:MaxSignId", "5"},
        {"none: the new ID counts", "", "3", "ofd:MaxSignId", "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is rewritten in each iteration, so every case starts from its own list.
        const std::string path = Write("Signatures.xml", ListXml(c.maxElement + kOneNode));
        ASSERT_TRUE(XmlHelper(path).AddToSignaturesXml("/Doc_0/Signs/Sign_1/Signature.xml", c.id, "Seal"));

        tinyxml2::XMLDocument doc;
        ASSERT_EQ(tinyxml2::XML_SUCCESS, doc.LoadFile(path.c_str()));
        // The maximum must be, or become, the root's first child element, and it keeps whatever
        // spelling it already had.
        const tinyxml2::XMLElement* maxId = doc.RootElement()->FirstChildElement();
        EXPECT_STREQ(c.expectedElement, maxId->Name());
        EXPECT_STREQ(c.expectedMax, maxId->GetText());
        // The new entry is appended after every existing child.
        const tinyxml2::XMLElement* added = doc.RootElement()->LastChildElement();
        EXPECT_STREQ("ofd:Signature", added->Name());
        EXPECT_STREQ(c.id, added->Attribute("ID"));
    }
}

TEST_F(SignatureFilesTest, ElementsAddedToAFileTakeItsPrefix)
{
    struct Case {
        const char* name;
        std::string xml;
        const char* file;
        const char* expectedMax;   // first child of the root after the change; null to skip
        const char* expectedAdded; // the element added
    };
    const std::string uri = "http://www.ofdspec.org/2016";
    // New elements take the prefix the root already uses: "o:", or none under a default namespace.
    // A missing maximum is created as MaxSignId under that prefix.
    const Case cases[] = {
        {"list, o:", R"(<o:Signatures xmlns:o=")" + uri + R"("><o:MaxSignId>4</o:MaxSignId>)"
                         R"(<o:Signature ID="3" BaseLoc="/Doc_0/Signs/Sign_2/Signature.xml"/></o:Signatures>)",
         "Signatures.xml", "o:MaxSignId", "o:Signature"},
        {"list, default namespace", R"(<Signatures xmlns=")" + uri + R"("><MaxSignID>4</MaxSignID>)"
                                        R"(<Signature ID="3" BaseLoc="/Doc_0/Signs/Sign_2/Signature.xml"/></Signatures>)",
         "Signatures.xml", "MaxSignID", "Signature"},
        {"list without max ID, o:", R"(<o:Signatures xmlns:o=")" + uri + R"("><o:Signature ID="3" BaseLoc="/Doc_0/Signs/Sign_2/Signature.xml"/></o:Signatures>)",
         "Signatures.xml", "o:MaxSignId", "o:Signature"},
        {"OFD.xml, o:", R"(<o:OFD xmlns:o=")" + uri + R"("><o:DocBody><o:DocRoot>Doc_0/Document.xml</o:DocRoot></o:DocBody></o:OFD>)",
         "OFD.xml", nullptr, "o:Signatures"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const XmlHelper helper(Write(c.file, c.xml));
        tinyxml2::XMLDocument doc;
        // A null expectedMax marks the OFD.xml case, which goes through AppendToOFDXml instead of
        // the list writer.
        if (c.expectedMax) {
            ASSERT_TRUE(helper.AddToSignaturesXml("/Doc_0/Signs/Sign_3/Signature.xml", "4", "Seal"));
            Signatures list;
            ASSERT_TRUE(helper.DecodeSignaturesXml(list));
            // The list held ID 3 with a maximum of 4, and adding ID 4 raises the maximum to 5.
            EXPECT_EQ("5", list.GetMaxSignID());
            ASSERT_EQ(2u, list.GetSealCount());
            EXPECT_EQ("4", list.GetSignatureNodes()[1].GetID());
            ASSERT_EQ(tinyxml2::XML_SUCCESS, doc.LoadFile(helper.GetFilePath().c_str()));
            EXPECT_STREQ(c.expectedMax, doc.RootElement()->FirstChildElement()->Name());
            EXPECT_STREQ(c.expectedAdded, doc.RootElement()->LastChildElement()->Name());
        } else {
            ASSERT_TRUE(helper.AppendToOFDXml("/Doc_0/Signs/Signatures.xml"));
            OFD ofd;
            ASSERT_TRUE(helper.DecodeOFDXml(ofd));
            EXPECT_EQ("/Doc_0/Signs/Signatures.xml", ofd.GetDocBody().GetSignatures().GetLoc());
            ASSERT_EQ(tinyxml2::XML_SUCCESS, doc.LoadFile(helper.GetFilePath().c_str()));
            // The root's first child is DocBody, and the Signatures entry is appended as its last
            // child.
            EXPECT_STREQ(c.expectedAdded, doc.RootElement()->FirstChildElement()->LastChildElement()->Name());
        }
    }
}

TEST_F(SignatureFilesTest, OfdXmlGetsTheSignaturesEntryAsLastChildOfTheBody)
{
    const XmlHelper helper(Write("OFD.xml", ofdTest::OfdXml()));
    ASSERT_TRUE(helper.AppendToOFDXml("/Doc_0/Signs/Signatures.xml"));
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(tinyxml2::XML_SUCCESS, doc.LoadFile(helper.GetFilePath().c_str()));
    const tinyxml2::XMLElement* last = doc.RootElement()->FirstChildElement("ofd:DocBody")->LastChildElement();
    EXPECT_STREQ("ofd:Signatures", last->Name());
    EXPECT_STREQ("/Doc_0/Signs/Signatures.xml", last->GetText());
    // The body now names a list, so a second append is refused rather than adding another entry.
    EXPECT_FALSE(helper.AppendToOFDXml("/Doc_0/Signs/Signatures.xml"));
}

TEST_F(SignatureFilesTest, RefusedChangesLeaveTheFileAsItWas)
{
    struct Case {
        const char* name;
        const char* file;
        std::string content;
        std::function<bool(const XmlHelper&)> change;
    };
    const auto add = [](const XmlHelper& h) { return h.AddToSignaturesXml("/Doc_0/Signs/Sign_9/Signature.xml", "9", "Seal"); };
    const auto hook = [](const XmlHelper& h) { return h.AppendToOFDXml("/Doc_0/Signs/Signatures.xml"); };
    const auto create = [](const XmlHelper& h) { return h.CreateSignatureXml("/Doc_0/Signs/Sign_0", "m", "t", {StampAnnot()}, References()); };
    const auto list = [](const std::string& maxText) { return ListXml("<ofd:MaxSignId>" + maxText + "</ofd:MaxSignId>" + kOneNode); };
    // Every case must be refused. The maximum cases cover letters, a lone "s", empty text,
    // trailing text, a minus sign, a value beyond 32 bits, and 2147483647, whose successor does
    // not fit a signed 32-bit int. The other cases cover a list that does not parse, an OFD.xml
    // that already names a list or has no DocBody, and a Signature.xml that already exists,
    // whatever its content.
    const Case cases[] = {
        {"max ID of letters", "Signatures.xml", list("abc"), add},
        {"max ID only s", "Signatures.xml", list("s"), add},
        {"empty max ID", "Signatures.xml", list(""), add},
        {"max ID with trailing text", "Signatures.xml", list("7x"), add},
        {"negative max ID", "Signatures.xml", list("-1"), add},
        {"max ID beyond 32 bits", "Signatures.xml", list("4294967297"), add},
        {"max ID whose successor overflows", "Signatures.xml", list("2147483647"), add},
        {"malformed list", "Signatures.xml", "<ofd:Signatures><ofd:MaxSignId>1", add},
        {"OFD.xml already pointing to a list", "OFD.xml", ofdTest::OfdXml("Doc_0/Document.xml", "/Doc_0/Signs/Signatures.xml"), hook},
        {"OFD.xml without a body", "OFD.xml", "<ofd:OFD xmlns:ofd=" + kNs + "/>", hook},
        {"existing Signature.xml", "Signature.xml", "not even XML", create},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.file, c.content);
        EXPECT_FALSE(c.change(XmlHelper(path)));
        EXPECT_EQ(c.content, ReadText(path));
        // The folder must still hold only the case's own file, so any new or temporary file left
        // behind fails the case.
        EXPECT_EQ(std::vector<std::string>{c.file}, TreeOf(folder.Path()));
        // The file is removed so that the next case starts from an empty folder for its TreeOf
        // check.
        std::remove(path.c_str());
    }
}

TEST_F(SignatureFilesTest, RefusedChangesCreateNoFile)
{
    // OFD.xml is absent, and appending needs an existing file to change.
    EXPECT_FALSE(XmlHelper(PathOf("OFD.xml")).AppendToOFDXml("/Doc_0/Signs/Signatures.xml"));
    EXPECT_FALSE(XmlHelper("").AddToSignaturesXml("/Doc_0/Signs/Sign_0/Signature.xml", "1", "Seal"));
    // "one" is no number, so no new list is started for it.
    EXPECT_FALSE(XmlHelper(PathOf("Signatures.xml")).AddToSignaturesXml("/Doc_0/Signs/Sign_0/Signature.xml", "one", "Seal"));
    EXPECT_TRUE(TreeOf(folder.Path()).empty());
}

TEST_F(SignatureFilesTest, AFailedWriteLeavesTheTargetUntouchedAndNoTemporaryFile)
{
    const std::string list = Write("Signatures.xml", ListXml("<ofd:MaxSignId>2</ofd:MaxSignId>" + kOneNode));
    const std::string ofd = Write("OFD.xml", ofdTest::OfdXml());
    const std::string listBefore = ReadText(list);
    const std::string ofdBefore = ReadText(ofd);
    const std::vector<std::string> treeBefore = TreeOf(folder.Path());
    {
        // While the limit lives, every write stops after 16 bytes. Each writer must report failure
        // and leave its target as it was before.
        const FileSizeLimit limit;
        EXPECT_FALSE(XmlHelper(list).AddToSignaturesXml("/Doc_0/Signs/Sign_1/Signature.xml", "2", "Seal"));
        EXPECT_FALSE(XmlHelper(ofd).AppendToOFDXml("/Doc_0/Signs/Signatures.xml"));
        // Signature.xml does not exist yet, so this call would create a new file.
        EXPECT_FALSE(XmlHelper(PathOf("Signature.xml")).CreateSignatureXml("/Doc_0/Signs/Sign_0", "m", "t", {StampAnnot()}, References()));
    }
    EXPECT_EQ(listBefore, ReadText(list));
    EXPECT_EQ(ofdBefore, ReadText(ofd));
    // The tree is unchanged: no partly written Signature.xml and no temporary file left beside the
    // targets.
    EXPECT_EQ(treeBefore, TreeOf(folder.Path()));
}

TEST_F(SignatureFilesTest, NewFilesFollowTheUmaskAndReplacedFilesKeepTheirMode)
{
    // With umask 027, a new file gets 0666 & ~027 = 0640.
    const mode_t saved = umask(027);
    const std::string path = PathOf("Signatures.xml");
    const XmlHelper helper(path);
    struct stat st {};
    ASSERT_TRUE(helper.AddToSignaturesXml("/Doc_0/Signs/Sign_0/Signature.xml", "1", "Seal"));
    ASSERT_EQ(0, stat(path.c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 07777);

    // The mode 0604 could not come from that umask, so finding it after the rewrite shows that the
    // replaced file's mode is carried over.
    ASSERT_EQ(0, chmod(path.c_str(), 0604));
    ASSERT_TRUE(helper.AddToSignaturesXml("/Doc_0/Signs/Sign_1/Signature.xml", "2", "Seal"));
    ASSERT_EQ(0, stat(path.c_str(), &st));
    EXPECT_EQ(0604u, st.st_mode & 07777);
    umask(saved);
}

// ---- Readers

TEST_F(SignatureFilesTest, SignatureXmlNeedsItsRequiredParts)
{
    struct Case {
        const char* name;
        std::string xml;
        bool ok;
        size_t references;
    };
    const std::string all = kMethodAndTime + kTwoRefs + kAnnot;
    const auto refs = [](const std::string& inner) { return R"(<ofd:References CheckMethod="SM3">)" + inner + "</ofd:References>"; };
    const std::string ref = R"(<ofd:Reference FileRef="/OFD.xml"><ofd:CheckValue>AAAA</ofd:CheckValue></ofd:Reference>)";
    // Provider and Seal are optional, but a Seal that is present needs a BaseLoc. References needs
    // at least one Reference with a CheckValue: prefixless Reference elements count, and siblings
    // of another name do not. Stamp annotations may be absent. Boundary and Clip must parse as
    // floats, so 1e999, which is beyond float range, is rejected. The "malformed" case cuts the
    // document off after 200 characters.
    const Case cases[] = {
        {"complete", SignatureXml("<ofd:Provider/>" + all + kSeal), true, 2},
        {"provider and seal are optional", SignatureXml(all), true, 2},
        {"reference without check value skipped", SignatureXml(kMethodAndTime + refs(ref + R"(<ofd:Reference FileRef="/x"/>)") + kAnnot), true, 1},
        {"reference without prefix", SignatureXml(kMethodAndTime + refs(R"(<Reference FileRef="/OFD.xml"><ofd:CheckValue>AAAA</ofd:CheckValue></Reference>)") + kAnnot), true, 1},
        {"other siblings are no references", SignatureXml(kMethodAndTime + refs(ref + "<ofd:Note><ofd:CheckValue>C</ofd:CheckValue></ofd:Note>") + kAnnot), true, 1},
        {"no reference", SignatureXml(kMethodAndTime + refs("") + kAnnot), false, 0},
        {"no references element", SignatureXml(kMethodAndTime + kAnnot), false, 0},
        {"no stamp annotation, as digital signatures have none", SignatureXml(kMethodAndTime + kTwoRefs + kSeal), true, 2},
        {"seal without location", SignatureXml(all + "<ofd:Seal/>"), false, 0},
        {"no signature method", SignatureXml("<ofd:SignatureDateTime>t</ofd:SignatureDateTime>" + kTwoRefs + kAnnot), false, 0},
        {"no date-time", SignatureXml("<ofd:SignatureMethod>m</ofd:SignatureMethod>" + kTwoRefs + kAnnot), false, 0},
        {"boundary not a number", SignatureXml(kMethodAndTime + kTwoRefs + R"(<ofd:StampAnnot ID="3" PageRef="1" Boundary="1 2 x 4"/>)"), false, 0},
        {"clip out of range", SignatureXml(kMethodAndTime + kTwoRefs + R"(<ofd:StampAnnot ID="3" PageRef="1" Boundary="1 2 3 4" Clip="0 0 1e999 1"/>)"), false, 0},
        {"no signed value", SignatureXml(all, ""), false, 0},
        {"no signed info", kDecl + "<ofd:Signature xmlns:ofd=" + kNs + ">" + kSignedValue + "</ofd:Signature>", false, 0},
        {"malformed", SignatureXml(all).substr(0, 200), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Signature signature;
        EXPECT_EQ(c.ok, XmlHelper(Write("Signature.xml", c.xml)).DecodeSignatureXml(signature));
        // A rejected file leaves the fresh Signature with no references, so the expected count is
        // 0 in every failing case.
        EXPECT_EQ(c.references, signature.GetSignedInfo().GetReferences().GetReferences().size());
    }
}

TEST_F(SignatureFilesTest, SealAcrossPagesKeepsEveryAnnotationWithItsClip)
{
    std::vector<StampAnnot> annots(3);
    // The first two annotations show the two halves of one 40-wide seal on two pages, each clipped
    // to a 13.5-wide strip that starts at x 0 and at x 13.5 of its boundary.
    annots[0].Init("1", "1", "190 100 40 40", "0 0 13.5 40");
    annots[1].Init("2", "2", "176.5 100 40 40", "13.5 0 13.5 40");
    annots[2].Init("3", "3", "50 60 40 40", nullptr);
    References references;
    references.SetCheckMethod("SM3");
    references.AddReference(Reference("/OFD.xml", "uF/0kMSE+A=="));
    const std::string path = PathOf("Signature.xml");
    ASSERT_TRUE(XmlHelper(path).CreateSignatureXml("/Doc_0/Signs/Sign_0", "m", "t", annots, references));
    const std::string xml = ReadText(path);
    // Clip is written after PageRef, and only when the annotation has one.
    EXPECT_NE(std::string::npos, xml.find(R"(<ofd:StampAnnot Boundary="176.5 100 40 40" ID="2" PageRef="2" Clip="13.5 0 13.5 40"/>)"))
        << xml;
    EXPECT_NE(std::string::npos, xml.find(R"(<ofd:StampAnnot Boundary="50 60 40 40" ID="3" PageRef="3"/>)")) << xml;

    Signature read;
    ASSERT_TRUE(XmlHelper(path).DecodeSignatureXml(read));
    const std::vector<StampAnnot>& back = read.GetSignedInfo().GetStampAnnots();
    ASSERT_EQ(3u, back.size());
    EXPECT_EQ("2", back[1].GetPageRef().ToString());
    EXPECT_EQ("13.5 0 13.5 40", back[1].GetClip().ToString());
    EXPECT_FALSE(back[2].HasClip());
}

TEST_F(SignatureFilesTest, VisibleBoxOfAStampAnnotation)
{
    struct Case {
        const char* boundary;
        const char* clip;
        const char* visible;
    };
    // A clip is read relative to its boundary. "20 0 20 40" starts at x 10+20 = 30 with width 20.
    // "30 0 20 40" would span x 40 to 60, but the boundary ends at 50, so the width is 10.
    const Case cases[] = {
        {"10 20 40 40", nullptr, "10 20 40 40"},
        {"10 20 40 40", "20 0 20 40", "30 20 20 40"},   // relative to the boundary
        {"10 20 40 40", "30 0 20 40", "40 20 10 40"},   // what sticks out of the boundary is cut off
        {"10 20 40 40", "30 20 10 40", "30 20 10 40"},  // in page coordinates, as some producers write it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip ? c.clip : "no clip");
        StampAnnot annot;
        annot.Init("1", "1", c.boundary, c.clip);
        EXPECT_EQ(c.visible, annot.VisibleBox().ToString());
    }
}

TEST_F(SignatureFilesTest, SignedValueIsLookedForNextToItsSignatureXml)
{
    struct Case {
        const char* path;
        const char* signedValue;
        const char* expected;
    };
    // Only the file name of the SignedValue location is used, joined to the folder of
    // Signature.xml. Both "/Doc_7/Elsewhere/SignedValue.dat" and "../../../../etc/passwd" lose
    // their folder parts, and a Signature.xml path without a folder gives the bare name.
    const Case cases[] = {
        {"/pkg/Doc_0/Signs/Sign_0/Signature.xml", "/Doc_7/Elsewhere/SignedValue.dat", "/pkg/Doc_0/Signs/Sign_0/SignedValue.dat"},
        {"/pkg/Doc_0/Signs/Sign_0/Signature.xml", "../../../../etc/passwd", "/pkg/Doc_0/Signs/Sign_0/passwd"},
        {"Signature.xml", "/Doc_0/Signs/Sign_0/SignedValue.dat", "SignedValue.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signedValue);
        Signature signature;
        signature.Init(SignedInfo(), c.signedValue);
        signature.SetAbsPath(c.path);
        EXPECT_EQ(c.expected, signature.GetSignedValuePath());
        // The stored location itself is kept exactly as written.
        EXPECT_EQ(c.signedValue, signature.GetSignedValue().GetLoc());
    }

    Signature read;
    ASSERT_TRUE(XmlHelper(Write("Signature.xml", SignatureXml(kMethodAndTime + kTwoRefs + kAnnot,
                                                              "<ofd:SignedValue>/Doc_3/Other/SignedValue.dat</ofd:SignedValue>")))
                    .DecodeSignatureXml(read));
    EXPECT_EQ(PathOf("SignedValue.dat"), read.GetSignedValuePath());
}

TEST_F(SignatureFilesTest, ListReadsSignatureElementsWithALocation)
{
    // Only Signature elements with a BaseLoc become nodes, so ofd:Other and the Signature without
    // a BaseLoc are skipped. The maximum is found in the MaxSignID spelling at any position, and
    // its text stays "s5". Missing ID and Type attributes read as empty strings.
    const std::string xml = ListXml(R"(<ofd:Signature ID="1" Type="Seal" BaseLoc="/a/Signature.xml"/>)"
                                    R"(<ofd:Other ID="2" BaseLoc="/b/Signature.xml"/>)"
                                    R"(<ofd:Signature ID="3" Type="Seal"/>)"
                                    R"(<ofd:MaxSignID>s5</ofd:MaxSignID>)"
                                    R"(<ofd:Signature BaseLoc="/c/Signature.xml"/>)");
    Signatures list;
    ASSERT_TRUE(XmlHelper(Write("Signatures.xml", xml)).DecodeSignaturesXml(list));
    EXPECT_EQ("s5", list.GetMaxSignID());
    ASSERT_EQ(2u, list.GetSealCount());
    EXPECT_EQ("1", list.GetSignatureNodes()[0].GetID());
    EXPECT_EQ("/a/Signature.xml", list.GetSignatureNodes()[0].GetBaseLoc().GetLoc());
    EXPECT_EQ("", list.GetSignatureNodes()[1].GetID());
    EXPECT_EQ("", list.GetSignatureNodes()[1].GetType());
    EXPECT_EQ("/c/Signature.xml", list.GetSignatureNodes()[1].GetBaseLoc().GetLoc());
}

TEST_F(SignatureFilesTest, ListWithoutMaxIdOrSignaturesIsRejected)
{
    // These are rejected: a list without a maximum, one without any node, one with only
    // non-Signature children, and one that does not parse.
    const std::string cases[] = {
        ListXml(kOneNode),
        ListXml("<ofd:MaxSignId>1</ofd:MaxSignId>"),
        ListXml("<ofd:MaxSignId>1</ofd:MaxSignId><ofd:Other BaseLoc=\"/a/Signature.xml\"/>"),
        "<ofd:Signatures",
    };
    for (const std::string& xml : cases) {
        SCOPED_TRACE(xml);
        Signatures list;
        EXPECT_FALSE(XmlHelper(Write("Signatures.xml", xml)).DecodeSignaturesXml(list));
        // A rejected list reports no nodes.
        EXPECT_EQ(0u, list.GetSealCount());
    }
    Signatures none;
    EXPECT_FALSE(XmlHelper(PathOf("absent.xml")).DecodeSignaturesXml(none));
}

TEST(StampAnnotTest, ABoxThatDoesNotParseLeavesTheAnnotationAsItWas)
{
    StampAnnot annot;
    annot.Init("1", "2", "1 2 3 4", nullptr);
    // The Clip does not parse, so Init throws before changing any field, and the earlier ID, page
    // and boundary stay as they were.
    EXPECT_THROW(annot.Init("9", "9", "1 2 3 4", "0 0 x 1"), std::invalid_argument);
    EXPECT_EQ("1", annot.GetID());
    EXPECT_EQ(2u, annot.GetPageRef().GetRefID().GetID());
    EXPECT_EQ("1 2 3 4", annot.GetBoundaryStr());
    // All-null arguments clear the annotation: an empty ID and boundary, and a zero width.
    annot.Init(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ("", annot.GetID());
    EXPECT_EQ("", annot.GetBoundaryStr());
    EXPECT_FLOAT_EQ(0.0f, annot.GetBoundary().GetRawWidth());
}

// ---- Real files of other vendors

TEST(SignatureCorpusTest, SignatureFilesDecodeAsWritten)
{
    struct Case {
        const char* file;
        const char* list;
        const char* maxId;
        const char* nodeId;
        const char* nodeType;
        const char* method;
        const char* dateTime;
        const char* checkMethod;
        size_t references;
        const char* firstFile;
        const char* firstCheck;
        const char* annotId;
        uint64_t pageRef;
        const char* boundary;
    };
    const Case cases[] = {
        {"SESV4SignDoc.ofd", "Doc_0/Signs/Signatures.xml", "2", "1", "Seal", "1.2.156.10197.1.501",
         "2026-08-04 10:08:09", "SM3", 5, "/OFD.xml", "uF/0kMSEBTQkIWnGJH9z06l+4HXhrmbjlXMNYss0txI=", "2", 1,
         "50 50 40 40"},
        {"n.ofd", "Doc_0/Signatures.xml", "1", "0", "", "1.2.156.10197.1.501", "2020-01-25 15:31:56",
         "1.2.156.10197.1.401.2", 6, "/Doc_0/Document.xml", "4GmyGsh1rlwQOb+7XzoBEPV19fdQgqH4JHJGVvmoKCk=", "1", 1021,
         "122.94 37.0 33.0 33.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = std::string(SOLVANE_CORPUS_DIR) + "/ofd/" + c.file;
        if (!ofdTest::Exists(file)) {
            // The corpus is optional; without its files the whole test is skipped rather than
            // failed.
            GTEST_SKIP() << "corpus absent";
        }
        ofdZlib::TempFolder folder;
        // ZipExtract returns 0 on success.
        ASSERT_EQ(0, ofdZlib::zlibHelper::ZipExtract(file.c_str(), folder.Path().c_str()));

        Signatures list;
        // The list lies at a different place in each package, so its location comes from the case.
        ASSERT_TRUE(XmlHelper(folder.Path() + "/" + c.list).DecodeSignaturesXml(list));
        EXPECT_EQ(c.maxId, list.GetMaxSignID());
        ASSERT_EQ(1u, list.GetSealCount());
        const SignatureNode& node = list.GetSignatureNodes()[0];
        EXPECT_EQ(c.nodeId, node.GetID());
        EXPECT_EQ(c.nodeType, node.GetType());
        EXPECT_EQ("/Doc_0/Signs/Sign_0/Signature.xml", node.GetBaseLoc().GetLoc());

        Signature signature;
        // BaseLoc starts with a slash, so it is appended to the folder path as it is.
        ASSERT_TRUE(XmlHelper(folder.Path() + node.GetBaseLoc().GetLoc()).DecodeSignatureXml(signature));
        const SignedInfo& info = signature.GetSignedInfo();
        EXPECT_EQ(c.method, info.GetSignatureMethod());
        EXPECT_EQ(c.dateTime, info.GetSignatureDateTime());
        EXPECT_EQ(c.checkMethod, info.GetReferences().GetCheckMethod());
        ASSERT_EQ(c.references, info.GetReferences().GetReferences().size());
        EXPECT_EQ(c.firstFile, info.GetReferences().GetReferences()[0].GetFileRef().GetLoc());
        EXPECT_EQ(c.firstCheck, info.GetReferences().GetReferences()[0].GetCheckValue());
        EXPECT_TRUE(info.GetReferences().HasFile("/Doc_0/Signs/Sign_0/Seal.esl"));
        ASSERT_EQ(1u, info.GetStampAnnots().size());
        EXPECT_EQ(c.annotId, info.GetStampAnnots()[0].GetID());
        EXPECT_EQ(c.pageRef, info.GetStampAnnots()[0].GetPageRef().GetRefID().GetID());
        EXPECT_EQ(c.boundary, info.GetStampAnnots()[0].GetBoundaryStr());
        EXPECT_EQ("/Doc_0/Signs/Sign_0/Seal.esl", info.GetSeal().GetBaseLoc().GetLoc());
        EXPECT_EQ(folder.Path() + "/Doc_0/Signs/Sign_0/SignedValue.dat", signature.GetSignedValuePath());
    }
}

}  // namespace
