/*
 * Tests for the classes that find folders and files inside an unpacked OFD package. Each test uses
 * Layout to build a small tree under a scratch folder, builds a directory object on a path in that
 * tree, and checks the paths it returns. An empty string stands for an index out of range or a
 * lookup that found nothing. The page and signature folder classes also parse the number out of a
 * folder name.
 */
#include "PackageBuilder.h"
#include "PackageDirs.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <climits>

using namespace ofdPkg;
using ofdTest::PackageBuilder;

namespace {

class PackageDirsTest : public ::testing::Test {
protected:
    // Lays out the given names below the scratch folder and returns its path.
    std::string Layout(const std::vector<std::string>& names)
    {
        PackageBuilder package;
        for (const std::string& name : names)
            name.back() == '/' ? package.AddDir(name) : package.Add(name, "");
        // Every call writes into the same scratch folder, and the same path comes back each time.
        EXPECT_TRUE(package.WriteFolder(scratch.Path()));
        return scratch.Path();
    }

    ofdZlib::TempFolder scratch;
};

TEST_F(PackageDirsTest, PagesComeInNumberOrder)
{
    // The dot-prefixed folder is not counted, so five of the six folders are pages. "Page_10"
    // sorts after "Page_2", which shows the order is numeric rather than text order. "Page", with
    // no number, sorts first.
    const std::string root = Layout({"Page_10/", "Page_2/", "Page_0/", "Page_1/", "Page/", ".Page_3/"});
    const PagesDir pages(root);
    ASSERT_EQ(5, pages.GetPageDirCount());
    const std::vector<std::string> expected{"Page", "Page_0", "Page_1", "Page_2", "Page_10"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(root + "/" + expected[static_cast<size_t>(i)], pages.GetPageDir(i));
    // An index one past the end, or a negative index, yields an empty string rather than failing.
    EXPECT_EQ("", pages.GetPageDir(5));
    EXPECT_EQ("", pages.GetPageDir(-1));
}

TEST_F(PackageDirsTest, FolderNumbers)
{
    // Each row gives the number both classes should parse from a path. A non-numeric suffix or an
    // empty path gives 0, and a suffix too large for int is clamped to INT_MAX. Both parsers
    // accept page and signature paths alike.
    const struct {
        const char* path;
        int page;
        int sign;
    } cases[] = {
        {"/a/Pages/Page_12", 12, 12},
        {"/a/Signs/Sign_3", 3, 3},
        {"/a/Pages/Page_x", 0, 0},
        {"/a/Pages/Page_99999999999999999999", INT_MAX, INT_MAX},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.page, PagesDir::GetPageNum(c.path));
        EXPECT_EQ(c.sign, SignsDir::GetPageNum(c.path));
    }
}

TEST_F(PackageDirsTest, SignaturesFolder)
{
    // Signatures.xml sits beside the Sign_ folders, but GetSignDir indexes only the folders, in
    // numeric order.
    const std::string root = Layout({"Sign_1/", "Sign_0/", "Signatures.xml"});
    const SignsDir signs(root);
    EXPECT_EQ(root + "/Sign_0", signs.GetSignDir(0));
    EXPECT_EQ(root + "/Sign_1", signs.GetSignDir(1));
    EXPECT_EQ("", signs.GetSignDir(2));
    EXPECT_EQ(root + "/Signatures.xml", signs.GetSignaturesXml());
    EXPECT_EQ("", SignsDir(root + "/missing").GetSignaturesXml());

    // None of these three files exists, so SignDir is expected to build their paths from fixed
    // names without checking the disk.
    const SignDir sign(root + "/Sign_0");
    EXPECT_EQ(root + "/Sign_0/Signature.xml", sign.GetSignature());
    EXPECT_EQ(root + "/Sign_0/Seal.esl", sign.GetSeal());
    EXPECT_EQ(root + "/Sign_0/SignedValue.dat", sign.GetSignedValue());
}

TEST_F(PackageDirsTest, RootGivesEntryFileAndFirstDocumentFolder)
{
    // The hidden folder and file are skipped, which leaves GetDirList with two entries. GetDirPath
    // gives Doc_0 even though Doc_1 was laid out first.
    const std::string root = Layout({"OFD.xml", "Doc_1/", "Doc_0/", ".hidden/", ".hidden.xml"});
    const OFDDir package(root);
    EXPECT_EQ(root + "/OFD.xml", package.GetXmlFile());
    EXPECT_EQ(root + "/Doc_0", package.GetDirPath());
    EXPECT_EQ(2u, package.GetDirList().size());

    // After this second Layout, GetXmlFile is expected to name Aardvark.xml, so the entry file is
    // not looked up only under the name OFD.xml.
    Layout({"Aardvark.xml"});
    EXPECT_EQ(root + "/Aardvark.xml", OFDDir(root).GetXmlFile());
    EXPECT_EQ("", OFDDir(root + "/missing").GetXmlFile());
    EXPECT_EQ("", OFDDir(root + "/missing").GetDirPath());
}

TEST_F(PackageDirsTest, DocumentFolderFindsPagesByFolderName)
{
    // The working folder's own name contains "Page"; only the document's subfolders count.
    const std::string root = Layout({"MyPages.ofd/Doc_0/Annots/", "MyPages.ofd/Doc_0/Pages/Page_0/",
                                     "MyPages.ofd/Doc_0/Res/", "MyPages.ofd/Doc_1/Res/"});
    // Pages is found among the document's own subfolders. Document.xml and Signs are not on disk
    // yet still come back as paths.
    const DocDir doc(root + "/MyPages.ofd/Doc_0");
    EXPECT_EQ(root + "/MyPages.ofd/Doc_0/Pages", doc.GetPagesDir());
    EXPECT_EQ(root + "/MyPages.ofd/Doc_0/Document.xml", doc.GetDocument());
    EXPECT_EQ(root + "/MyPages.ofd/Doc_0/Signs", doc.GetSignsDir());
    // A document with no Pages subfolder gives an empty string.
    EXPECT_EQ("", DocDir(root + "/MyPages.ofd/Doc_1").GetPagesDir());

    // As with SignDir, Content.xml and Annotation.xml are composed paths; neither file was
    // created.
    const PageDir page(root + "/MyPages.ofd/Doc_0/Pages/Page_0");
    EXPECT_EQ(root + "/MyPages.ofd/Doc_0/Pages/Page_0/Content.xml", page.GetContent());
    EXPECT_EQ(root + "/MyPages.ofd/Doc_0/Pages/Page_0/Annotation.xml", page.GetPageAnnot());
}

}  // namespace
