/*
 * Covers reading OFD annotations: the index that maps page IDs to annotation files, each PageAnnot
 * file with its Annot entries and appearance blocks, the in-memory Annot model, and OFDReader
 * loading these files from a package. The fixture writes each XML text to its own file in a
 * temporary folder and returns an XmlHelper on it. Decoding stops at the first entry that lacks
 * its required ID and returns false, keeping what came before. A corpus test checks real documents
 * when the corpus folder exists.
 */
#include "Annotations.h"
#include "OFDReader.h"
#include "PackageBuilder.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "XmlHelper.h"

#include <gtest/gtest.h>

using namespace ofdBase;

namespace {

class AnnotationsTest : public ::testing::Test {
protected:
    XmlHelper Xml(const std::string& text)
    {
        // The counter gives every call in one test its own file, so an earlier helper's file is
        // never overwritten.
        const std::string path = scratch.Path() + "/file" + std::to_string(++files) + ".xml";
        ofdTest::WriteText(path, text);
        return XmlHelper(path);
    }

    ofdZlib::TempFolder scratch;
    int files = 0;
};

// Pasted into root tags so the ofd: prefixed elements resolve.
const std::string kNs = R"( xmlns:ofd="http://www.ofdspec.org/2016")";

TEST_F(AnnotationsTest, IndexStopsAtAnEntryWithoutPageId)
{
    Annotations index;
    // The second Page lacks PageID, so decoding fails there and the well-formed third Page is
    // never read.
    EXPECT_FALSE(Xml("<ofd:Annotations" + kNs + "><ofd:Page PageID=\"1\"><ofd:FileLoc>a.xml</ofd:FileLoc></ofd:Page>"
                     "<ofd:Page><ofd:FileLoc>b.xml</ofd:FileLoc></ofd:Page><ofd:Page PageID=\"3\"><ofd:FileLoc>c.xml</ofd:FileLoc></ofd:Page>"
                     "</ofd:Annotations>")
                     .DecodeAnnotationsXml(index));
    ASSERT_EQ(1u, index.GetPages().size());
    EXPECT_EQ("a.xml", index.GetPages()[0].GetFileLoc().GetLoc());
    EXPECT_EQ(1u, index.GetPages()[0].GetPageID().GetRefID().GetID());

    Annotations empty;
    // A childless root with no namespace still decodes successfully, to an empty list.
    EXPECT_TRUE(Xml("<Annotations/>").DecodeAnnotationsXml(empty));
    EXPECT_TRUE(empty.GetPages().empty());
    // An AnnPage without a FileLoc throws rather than returning an empty location.
    EXPECT_THROW(AnnPage().GetFileLoc(), std::invalid_argument);
}

TEST_F(AnnotationsTest, AnnotationFileStopsAtAnAnnotationWithoutId)
{
    PageAnnot page;
    std::vector<CT_PageBlock> appearances;
    // As with the index, the Annot without an ID stops decoding, so the third Annot is lost even
    // though it has an ID.
    EXPECT_FALSE(Xml("<ofd:PageAnnot" + kNs + "><ofd:Annot ID=\"1\" Type=\"Stamp\"/><ofd:Annot Type=\"Link\"/>"
                     "<ofd:Annot ID=\"3\"/></ofd:PageAnnot>")
                     .DecodeAnnotationXml(page, &appearances));
    ASSERT_EQ(1u, page.GetAnnots().size());
    EXPECT_EQ(1u, appearances.size()) << "one appearance block per annotation added";
}

TEST_F(AnnotationsTest, AnnotationFields)
{
    const std::string xml =
        "<PageAnnot xmlns=\"http://www.ofdspec.org/2016\">"
        "<Annot ID=\"7\" Type=\"Watermark\" Creator=\"me\" LastModDate=\"2024-01-01\" Subtype=\"x\" NoZoom=\"true\">"
        "<Remark>note</Remark><Parameters><Parameter Name=\"a\">1</Parameter><Parameter Name=\"a\">2</Parameter>"
        "<Parameter>nameless</Parameter></Parameters>"
        "<Appearance Boundary=\"10 20 30 40\"><ImageObject ID=\"8\" Boundary=\"0 0 30 40\" ResourceID=\"5\"/>"
        "<CompositeObject ID=\"9\" Boundary=\"0 0 5 5\" ResourceID=\"6\" CTM=\"1 0 0 1 0 0\"/></Appearance></Annot>"
        "<Annot ID=\"10\" Type=\"stamp\"/></PageAnnot>";
    PageAnnot page;
    std::vector<CT_PageBlock> appearances;
    ASSERT_TRUE(Xml(xml).DecodeAnnotationXml(page, &appearances));
    const std::vector<Annot> annots = page.GetAnnots();
    ASSERT_EQ(2u, annots.size());
    const Annot& first = annots[0];
    EXPECT_EQ(7u, first.GetID().GetID());
    EXPECT_EQ(4, first.GetType());
    EXPECT_EQ("me", first.GetCreator());
    EXPECT_EQ("note", first.GetRemaek());
    EXPECT_TRUE(first.GetVisible()) << "visible unless the file says otherwise";
    EXPECT_TRUE(first.GetNoZoom());
    EXPECT_FALSE(first.GetNoRotate());
    // Both parameters are named a, and the later value wins. The Parameter without a Name is
    // dropped.
    EXPECT_EQ((std::map<std::string, std::string>{{"a", "2"}}), first.GetParameters());
    EXPECT_EQ("10 20 30 40", first.GetAppearance().GetBoundary().ToString());
    const CompositeObject composite = first.GetAppearance().GetCompositeObject();
    EXPECT_EQ("9", composite.GetID());
    EXPECT_EQ(6u, composite.GetResourceID().GetRefID().GetID());

    // Type matching is case-sensitive: "stamp" gives -1, and the stored attribute is replaced by
    // "ERROR".
    EXPECT_EQ(-1, annots[1].GetType());
    EXPECT_EQ("ERROR", annots[1].GetAttribute("Type"));
    // With no Appearance element, asking for its composite object throws.
    EXPECT_THROW(annots[1].GetAppearance().GetCompositeObject(), std::invalid_argument);

    ASSERT_EQ(2u, appearances.size());
    EXPECT_EQ(1u, appearances[0].GetImageObjectList().size()) << "an appearance may hold objects directly";
    EXPECT_EQ(1u, appearances[0].GetCompositeObjectList().size());
    // The annotation without an Appearance still gets an empty block, so appearances stays aligned
    // index for index with annots.
    EXPECT_TRUE(appearances[1].IsEmpty());
}

TEST_F(AnnotationsTest, ModelOperations)
{
    EXPECT_EQ("Stamp", AnnotType(3).ToString());
    EXPECT_EQ(-1, AnnotType::GetInstance(""));

    Annot annot;
    // The second SetAppearance replaces the first rather than adding another Appearance element.
    // Both parameters land in one Parameters element. The two child names carry different
    // prefixes, as the expectation records.
    annot.SetAppearance(Appearance(ST_Box(1, 2, 3, 4)));
    annot.SetAppearance(Appearance(ST_Box(5, 6, 7, 8)));
    annot.AddParameter("a", "1");
    annot.AddParameter("b", "2");
    std::vector<std::string> children;
    for (const Element& child : annot.GetElements())
        children.push_back(child.GetName());
    EXPECT_EQ((std::vector<std::string>{"ofd:Appearance", "Parameters"}), children);
    EXPECT_EQ("5 6 7 8", annot.GetAppearance().GetBoundary().ToString());
    EXPECT_EQ((std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}), annot.GetParameters());

    // Only the text "true" counts as visible, so "yes" reads as false.
    annot.SetVisible(std::string("yes"));
    EXPECT_FALSE(annot.GetVisible());
}

TEST_F(AnnotationsTest, LoaderReadsIndexAndPageFilesRelativeToTheIndex)
{
    // The index lives in Doc_0/Annots. Its first FileLoc is resolved relative to that folder, and
    // the second, starting with /, from the package root. Both entries share PageID 1 and both are
    // kept. The maps of page annotations and appearances are keyed by the FileLoc text exactly as
    // written.
    ofdTest::PackageBuilder package;
    package.Add("OFD.xml", ofdTest::OfdXml())
        .Add("Doc_0/Document.xml", ofdTest::DocumentXml(1, "", "<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>"))
        .Add("Doc_0/Pages/Page_0/Content.xml", ofdTest::PageContentXml(""))
        .Add("Doc_0/Annots/Annotations.xml",
             "<ofd:Annotations" + kNs + "><ofd:Page PageID=\"1\"><ofd:FileLoc>Page_0/Annotation.xml</ofd:FileLoc></ofd:Page>"
             "<ofd:Page PageID=\"1\"><ofd:FileLoc>/Doc_0/Other.xml</ofd:FileLoc></ofd:Page></ofd:Annotations>")
        .Add("Doc_0/Annots/Page_0/Annotation.xml",
             "<ofd:PageAnnot" + kNs + "><ofd:Annot ID=\"1\" Type=\"Link\"/><ofd:Annot ID=\"2\" Type=\"Path\"/></ofd:PageAnnot>")
        .Add("Doc_0/Other.xml", "<ofd:PageAnnot" + kNs + "><ofd:Annot ID=\"3\" Type=\"Highlight\"/></ofd:PageAnnot>");
    ofdZlib::TempFolder folder;
    ASSERT_TRUE(package.WriteFolder(folder.Path()));
    OFDReader doc(folder.Path());
    ASSERT_TRUE(doc.PraseOFD());
    ASSERT_EQ(2u, doc.GetAnnotations().GetPages().size());
    EXPECT_EQ(2u, doc.GetPageAnnots().at("Page_0/Annotation.xml").GetAnnots().size());
    EXPECT_EQ(1u, doc.GetPageAnnots().at("/Doc_0/Other.xml").GetAnnots().size());
    EXPECT_EQ(2u, doc.GetAnnotAppearances().at("Page_0/Annotation.xml").size());
}

TEST(AnnotationsCorpusTest, AnnotationsOfRealDocuments)
{
    const auto files = ofdTest::CorpusFiles(SOLVANE_CORPUS_DIR);
    if (files.empty())
        GTEST_SKIP() << "corpus not present";
    for (const char* name : {"ano.ofd", "AddWatermarkAnnot.ofd", "hello_watermark.ofd"}) {
        SCOPED_TRACE(name);
        ofdZlib::TempFolder folder;
        ASSERT_TRUE(OFDReader::UnZip(std::string(SOLVANE_CORPUS_DIR) + "/ofd/" + name, folder.Path() + "/pkg"));
        OFDReader doc(folder.Path() + "/pkg");
        ASSERT_TRUE(doc.PraseOFD());
        size_t annots = 0;
        size_t drawable = 0;
        // For each annotation file, sums its annotations and the appearance blocks that hold
        // something to draw. Each document must have at least one of both.
        for (const auto& [loc, blocks] : doc.GetAnnotAppearances()) {
            annots += doc.GetPageAnnots().at(loc).GetAnnots().size();
            for (const CT_PageBlock& block : blocks)
                drawable += block.IsEmpty() ? 0 : 1;
        }
        EXPECT_GT(annots, 0u);
        EXPECT_GT(drawable, 0u);
    }
}

}  // namespace
