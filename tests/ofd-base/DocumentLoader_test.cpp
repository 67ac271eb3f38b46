/*
 * Tests how OFDReader loads an unpacked OFD package folder: its page list, page content and
 * objects, resource and template locations, attachments, invoices and signatures, and which
 * packages it refuses. Each test builds the package in memory with PackageBuilder. The fixture's
 * Load or Refusal writes it into a new folder under the fixture's scratch folder and parses it
 * with a new reader. Each call replaces the fixture's folder and reader, so a reference returned
 * by one Load must not be used after the next. The last test unzips real sample files when a
 * corpus folder is present and checks that every listed page loads.
 */
#include "OFDReader.h"
#include "PackageBuilder.h"
#include "STBase.h"
#include "TempFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>

using namespace ofdBase;
using ofdTest::DocumentXml;
using ofdTest::OfdXml;
using ofdTest::PackageBuilder;
using ofdTest::PageContentXml;

namespace {

// Smallest text object the tests treat as complete: ID, Boundary, Font, Size and one TextCode. The
// test on dropped objects keeps it while dropping variants that lack some of these.
const std::string kText =
    R"(<ofd:TextObject ID="11" Boundary="10 10 50 10" Font="3" Size="5"><ofd:TextCode X="0" Y="5">A</ofd:TextCode></ofd:TextObject>)";
// Path object whose drawing is given by AbbreviatedData. Several tests use it as the one object
// whose survival shows that a page or template was read.
const std::string kPath =
    R"(<ofd:PathObject ID="12" Boundary="0 0 10 10"><ofd:AbbreviatedData>M 0 0 L 10 10</ofd:AbbreviatedData></ofd:PathObject>)";
// Self-closing image object that points at resource 5. The resource-location test declares a
// MultiMedia with that ID.
const std::string kImage = R"(<ofd:ImageObject ID="13" Boundary="0 0 10 10" ResourceID="5"/>)";

// A package whose single page has the given Content.xml.
PackageBuilder OnePage(const std::string& contentXml)
{
    // OFD.xml, a one-page Document.xml from DocumentXml(1), and the given text as
    // Doc_0/Pages/Page_0/Content.xml, returned by value so callers can add or remove parts.
    PackageBuilder package;
    package.Add("OFD.xml", OfdXml()).Add("Doc_0/Document.xml", DocumentXml(1)).Add("Doc_0/Pages/Page_0/Content.xml", contentXml);
    return package;
}

// Each test gets a fresh fixture. Load and Refusal may run many times in one test, each time on a
// new folder and a new reader.
class DocumentLoaderTest : public ::testing::Test {
protected:
    // Writes the package into a fresh folder and loads it.
    const OFDReader& Load(const PackageBuilder& package)
    {
        // Assigning here destroys the previous TempFolder object before the reader that was built
        // on it. Nothing reads through the old reader afterwards, because it is replaced two lines
        // later.
        folder = std::make_unique<ofdZlib::TempFolder>("pkg-", scratch.Path());
        // EXPECT rather than ASSERT, because a helper that returns a value cannot use ASSERT_*. A
        // failed write still marks the test failed, and the later checks fail as well.
        EXPECT_TRUE(package.WriteFolder(folder->Path()));
        reader = std::make_unique<OFDReader>(folder->Path());
        // The method name is spelled PraseOFD in the reader's interface. A false result means the
        // package was refused, and Refusal checks that case instead.
        EXPECT_TRUE(reader->PraseOFD());
        return *reader;
    }

    // Why loading the package is refused.
    OFDReader::LoadError Refusal(const PackageBuilder& package)
    {
        // Built like Load, but the parse is expected to fail. The reader is kept in the fixture so
        // a test can inspect it further, as the too-many-pages case does.
        folder = std::make_unique<ofdZlib::TempFolder>("pkg-", scratch.Path());
        EXPECT_TRUE(package.WriteFolder(folder->Path()));
        reader = std::make_unique<OFDReader>(folder->Path());
        EXPECT_FALSE(reader->PraseOFD());
        // A refused package must leave no pages behind, whatever part of it was read before the
        // refusal.
        EXPECT_EQ(0, reader->GetPageCount());
        // Lets the caller check which refusal reason was recorded, such as NoDocument or
        // TooManyPages.
        return reader->GetLoadError();
    }

    // Object types of a page's layers, in drawing order, one string per layer.
    static std::vector<std::string> Drawn(const PageElement& page)
    {
        // One entry per layer, so an empty layer yields an empty string and the layer count is
        // still visible. A page with no layers at all yields an empty vector.
        std::vector<std::string> layers;
        for (const CT_Layer& layer : page.GetContent().GetLayers()) {
            std::string types;
            for (const auto& unit : layer.GetvecGraphicUnit())
                types += (types.empty() ? "" : " ") + unit->GetObjectType();
            layers.push_back(types);
        }
        return layers;
    }

    // Members are destroyed in reverse order of declaration: reader first, then folder, then
    // scratch. This keeps the reader from outliving the folder it reads, so keep this order.
    ofdZlib::TempFolder scratch;
    std::unique_ptr<ofdZlib::TempFolder> folder;
    std::unique_ptr<OFDReader> reader;
};

// Document.xml listing page IDs 5, 4, 7, 8 for the folders Page_1, Page_0, Page_2, Page_10;
// each page's width is its folder number.
PackageBuilder ListedPages()
{
    // The list order (1, 0, 2, 10) differs from both the order in which the folders are written
    // and their numeric order. Tests can therefore tell which order the reader follows.
    PackageBuilder package;
    package.Add("OFD.xml", OfdXml())
        .Add("Doc_0/Document.xml",
             R"(<ofd:Document xmlns:ofd="http://www.ofdspec.org/2016"><ofd:CommonData><ofd:PageArea><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:PageArea></ofd:CommonData><ofd:Pages>)"
             R"(<ofd:Page ID="5" BaseLoc="Pages/Page_1/Content.xml"/><ofd:Page ID="4" BaseLoc="Pages/Page_0/Content.xml"/>)"
             R"(<ofd:Page ID="7" BaseLoc="Pages/Page_2/Content.xml"/><ofd:Page ID="8" BaseLoc="Pages/Page_10/Content.xml"/></ofd:Pages></ofd:Document>)");
    // Writing the folders in a third order shows that the order of files in the package never sets
    // the page order.
    for (const char* name : {"Page_10", "Page_2", "Page_0", "Page_1"})
        package.Add(std::string("Doc_0/Pages/") + name + "/Content.xml",
                    R"(<ofd:Page xmlns:ofd="http://www.ofdspec.org/2016"><ofd:Area><ofd:PhysicalBox>0 0 )"
                        + std::string(name + 5) + R"( 10</ofd:PhysicalBox></ofd:Area><ofd:Content><ofd:Layer/></ofd:Content></ofd:Page>)");
    return package;
}

// Raw width of each loaded page, in the reader's page order. With ListedPages, this is the
// sequence of folder numbers.
std::vector<float> PageWidths(const OFDReader& doc)
{
    std::vector<float> widths;
    for (int i = 0; i < doc.GetPageCount(); ++i)
        widths.push_back(doc.GetPageSize(static_cast<unsigned>(i)).GetRawWidth());
    return widths;
}

TEST_F(DocumentLoaderTest, AnIdSharedByPagesNamesTheFirstOfThem)
{
    // Document.xml is removed and added again with three pages, two of which share ID 5.
    // CommonData is empty here, so no page area is given.
    PackageBuilder package = ListedPages();
    package.Remove("Doc_0/Document.xml")
        .Add("Doc_0/Document.xml",
             R"(<ofd:Document xmlns:ofd="http://www.ofdspec.org/2016"><ofd:CommonData/><ofd:Pages>)"
             R"(<ofd:Page ID="4" BaseLoc="Pages/Page_1/Content.xml"/><ofd:Page ID="5" BaseLoc="Pages/Page_0/Content.xml"/>)"
             R"(<ofd:Page ID="5" BaseLoc="Pages/Page_2/Content.xml"/></ofd:Pages></ofd:Document>)");
    const OFDReader& doc = Load(package);
    ASSERT_EQ(3, doc.GetPageCount());
    // FindPage returns a zero-based index. For the shared ID 5 it returns index 1, the first page
    // listed with that ID, not the later one at index 2.
    EXPECT_EQ(1, doc.FindPage("5"));
    // An empty ID matches no page, even though every page has an ID.
    EXPECT_EQ(-1, doc.FindPage(""));
}

TEST_F(DocumentLoaderTest, PagesAreTheDocumentsListInItsOrder)
{
    PackageBuilder package = ListedPages();
    // A folder the list does not name is not a page, whatever its number.
    package.Add("Doc_0/Pages/Page_/Content.xml", PageContentXml(kPath));
    const OFDReader& doc = Load(package);
    // Widths follow the list (Page_1, Page_0, Page_2, Page_10), not the folder numbers. Only four
    // pages exist, so the unnamed folder was not added.
    EXPECT_EQ((std::vector<float>{1, 0, 2, 10}), PageWidths(doc));

    EXPECT_EQ(0, doc.FindPage("5"));
    EXPECT_EQ(1, doc.FindPage("4"));
    EXPECT_EQ(-1, doc.FindPage("99"));
    // GetPageIndex is one-based where FindPage is zero-based: ID 5 is at FindPage 0 and
    // GetPageIndex 1. An unknown ID gives 1 from GetPageIndex but -1 from FindPage.
    EXPECT_EQ(1, doc.GetPageIndex("5"));
    EXPECT_EQ(2, doc.GetPageIndex("4"));
    EXPECT_EQ(1, doc.GetPageIndex("99"));
    EXPECT_EQ("5", doc.GetPageId(0));
    EXPECT_EQ("4", doc.GetPageId(2));
    // An index past the end gives the last page's ID ("8") rather than an empty string or an
    // error.
    EXPECT_EQ("8", doc.GetPageId(100));
    // Size and page lookups do not clamp the way GetPageId does. Index 4, one past the last page,
    // throws std::out_of_range.
    EXPECT_THROW(doc.GetPageSize(4), std::out_of_range);
    EXPECT_THROW(doc.GetPageInfo(4), std::out_of_range);
}

TEST_F(DocumentLoaderTest, PageFoldersCountOnlyWhenTheListNamesNothingReadable)
{
    // The only listed page points at a location that does not exist. The page folders written by
    // ListedPages are then the only readable pages.
    PackageBuilder package = ListedPages();
    package.Remove("Doc_0/Document.xml").Add("Doc_0/Document.xml",
                R"(<ofd:Document xmlns:ofd="http://www.ofdspec.org/2016"><ofd:CommonData><ofd:PageArea><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:PageArea></ofd:CommonData><ofd:Pages>)"
                R"(<ofd:Page ID="5" BaseLoc="Missing/Content.xml"/></ofd:Pages></ofd:Document>)");
    const OFDReader& doc = Load(package);
    // Numeric order puts Page_10 last. A plain string sort would put "Page_10" before "Page_2" and
    // give 0, 1, 10, 2.
    EXPECT_EQ((std::vector<float>{0, 1, 2, 10}), PageWidths(doc)) << "folder number order";
    EXPECT_EQ(0, doc.FindPage("5")) << "folders take the list's IDs by position";
}

TEST_F(DocumentLoaderTest, PagesNeverVanish)
{
    // Judging by the checks on indexes 0 to 5, AddStandardDocument gives one page per string.
    // Empty strings make pages with no objects.
    PackageBuilder package;
    package.AddStandardDocument({kText, "", kPath, "", "", ""})
        .Remove("Doc_0/Pages/Page_3/Content.xml")
        .Remove("Doc_0/Pages/Page_5/Content.xml")
        .Add("Doc_0/Pages/Page_3/Content.xml", "<ofd:Page><broken")
        .Add("Doc_0/Pages/Page_5/Content.xml",
             R"(<ofd:Page xmlns:ofd="http://www.ofdspec.org/2016"><ofd:Area><ofd:PhysicalBox>0 0 100 100</ofd:PhysicalBox></ofd:Area></ofd:Page>)");
    package.Remove("Doc_0/Pages/Page_4/Content.xml");
    // Page_3 is malformed XML, Page_4 has no Content.xml, and Page_5 has an Area but no Content
    // element. None of them may shrink the page count below six.
    const OFDReader& doc = Load(package);
    ASSERT_EQ(6, doc.GetPageCount());
    EXPECT_EQ(std::vector<std::string>{"TextObject"}, Drawn(*doc.GetPageInfo(0)));
    // A page with empty content still has one layer, which Drawn reports as an empty string.
    EXPECT_EQ(std::vector<std::string>{""}, Drawn(*doc.GetPageInfo(1))) << "a blank page keeps its place";
    EXPECT_EQ(std::vector<std::string>{"PathObject"}, Drawn(*doc.GetPageInfo(2)));
    // Page_5, which only lacks a Content element, is not counted as a page error. Only the
    // malformed file and the missing file are.
    EXPECT_EQ(2, doc.GetPageErrorCount()) << "the malformed and the missing Content.xml";
    for (unsigned i : {3u, 4u})
        EXPECT_EQ("0 0 210 297", doc.GetPageSize(i).ToString()) << "blank pages take the document's size";
    EXPECT_EQ("0 0 100 100", doc.GetPageSize(5).ToString());
    // Each unreadable page also leaves a PageUnreadable warning, so the diagnostics agree with
    // GetPageErrorCount.
    const std::vector<Warning> warnings = doc.GetDiagnostics().List();
    EXPECT_EQ(2, std::count_if(warnings.begin(), warnings.end(),
                               [](const Warning& w) { return w.kind == Warning::Kind::PageUnreadable; }));
}

// Page blocks nested `depth` deep around one path.
std::string NestedBlocks(int depth)
{
    // For depth 2 the result is two opening PageBlock tags, kPath, and two closing tags. Depth 0
    // gives kPath alone.
    std::string open;
    std::string close;
    for (int i = 0; i < depth; ++i) {
        open += "<ofd:PageBlock>";
        close += "</ofd:PageBlock>";
    }
    return open + kPath + close;
}

TEST_F(DocumentLoaderTest, NestingBeyondTheParsersLimitMakesABlankPage)
{
    // Depth 90 must still be read. Depths 150 and 100000 exceed the parser's nesting limit, so the
    // limit lies between 90 and 150.
    const struct {
        int depth;
        std::vector<std::string> drawn;
        int pageErrors;
    } cases[] = {{90, {"PathObject"}, 0}, {150, {}, 1}, {100000, {}, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        const OFDReader& doc = Load(OnePage(PageContentXml(NestedBlocks(c.depth))));
        // Even the 100000-deep case keeps the page, which then counts as one page error.
        ASSERT_EQ(1, doc.GetPageCount());
        EXPECT_EQ(c.drawn, Drawn(*doc.GetPageInfo(0)));
        EXPECT_EQ(c.pageErrors, doc.GetPageErrorCount());
    }
}

TEST_F(DocumentLoaderTest, OversizedPartsAreNotParsed)
{
    // First load, at normal size, proves that the page draws a PathObject before the file is
    // grown.
    const OFDReader& doc = Load(OnePage(PageContentXml(kPath)));
    EXPECT_EQ(std::vector<std::string>{"PathObject"}, Drawn(*doc.GetPageInfo(0)));
    const std::string content = folder->Path() + "/Doc_0/Pages/Page_0/Content.xml";
    // The page stays well-formed: the parser would stop at the first of the zero bytes.
    ASSERT_EQ(0, ::truncate(content.c_str(), (256LL << 20) + 1));
    // A second reader on the same folder, built outside Load so the folder is not replaced. It
    // sees the grown file.
    OFDReader again(folder->Path());
    // The document still loads. Only the oversized page turns blank and counts as one page error.
    ASSERT_TRUE(again.PraseOFD());
    EXPECT_TRUE(Drawn(*again.GetPageInfo(0)).empty());
    EXPECT_EQ(1, again.GetPageErrorCount());
}

// A page list as long as a document may have, listed against the order of the page folders
// and located in each of the ways a location may be written: every page is where the list
// puts it, and the pages' own sizes come from their own files.
TEST_F(DocumentLoaderTest, AFullLengthPageListIsReadInItsOrderWhateverItsLocations)
{
    // The list is exactly as long as the reader accepts. The refusal test uses one page more.
    const int count = static_cast<int>(OFDReader::kMaxPages);
    // The four ways a location is written: relative, relative with "./", absolute from the package
    // root, and with ".." steps that resolve back into Doc_0/Pages.
    const std::string forms[] = {"Pages/Page_N/Content.xml", "./Pages/Page_N/Content.xml",
                                 "/Doc_0/Pages/Page_N/Content.xml", "../Doc_0/Pages/x/../Page_N/Content.xml"};
    std::string list;
    for (int i = 0; i < count; ++i) {
        // Entries cycle through the four forms by i % 4, so page 0 uses the plain form, page 3 the
        // ".." form, and so on.
        std::string loc = forms[i % 4];
        // Entry i names folder count-1-i, so the list runs against the folder order. For example,
        // page 0 with ID "1" lives in folder Page_(count-1).
        loc.replace(loc.find('N'), 1, std::to_string(count - 1 - i));
        // IDs run from 1, so page i has ID i+1. FindPage later checks this mapping.
        list += "<ofd:Page ID=\"" + std::to_string(i + 1) + "\" BaseLoc=\"" + loc + "\"/>";
    }
    PackageBuilder package;
    package.Add("OFD.xml", OfdXml())
        .Add("Doc_0/Document.xml", R"(<ofd:Document xmlns:ofd="http://www.ofdspec.org/2016"><ofd:CommonData>)"
                                   R"(<ofd:PageArea><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:PageArea>)"
                                   "</ofd:CommonData><ofd:Pages>" + list + "</ofd:Pages></ofd:Document>");
    // Only these pages get a Content.xml. The rest have no file, which keeps the package small and
    // exercises the fallback size.
    const int shown[] = {0, 1, 2, 3, 50001, count - 1};
    for (int page : shown) {
        // Width 100 + page % 1000 differs among the shown pages. For example, page 50001 gets 101
        // and page 3 gets 103.
        const std::string width = std::to_string(100 + page % 1000);
        package.Add("Doc_0/Pages/Page_" + std::to_string(count - 1 - page) + "/Content.xml",
                    R"(<ofd:Page xmlns:ofd="http://www.ofdspec.org/2016"><ofd:Area><ofd:PhysicalBox>0 0 )" + width
                        + " 50</ofd:PhysicalBox></ofd:Area><ofd:Content/></ofd:Page>");
    }
    const OFDReader& doc = Load(package);
    ASSERT_EQ(count, doc.GetPageCount());
    for (int page : shown) {
        SCOPED_TRACE(page);
        EXPECT_EQ(100 + page % 1000, doc.GetPageSize(static_cast<unsigned>(page)).GetRawWidth());
        EXPECT_EQ(page, doc.FindPage(std::to_string(page + 1)));
    }
    // Page 7 is not among the shown pages, so its height comes from the document's 210 by 297 page
    // area.
    EXPECT_EQ(297, doc.GetPageSize(7).GetRawHeight()) << "a page without a file takes the document's size";
}

TEST_F(DocumentLoaderTest, PackagesWithoutADocumentOrWithTooManyPagesAreRefused)
{
    // OFD.xml and a page folder exist, but Doc_0/Document.xml does not.
    PackageBuilder noDocument;
    noDocument.Add("OFD.xml", OfdXml()).Add("Doc_0/Pages/Page_0/Content.xml", PageContentXml(kPath));
    EXPECT_EQ(OFDReader::LoadError::NoDocument, Refusal(noDocument));

    PackageBuilder malformed;
    // Unclosed XML counts as no document, like a missing file.
    malformed.Add("OFD.xml", OfdXml()).Add("Doc_0/Document.xml", "<ofd:Document><ofd:Pages>");
    EXPECT_EQ(OFDReader::LoadError::NoDocument, Refusal(malformed));

    PackageBuilder tooMany;
    // One page more than kMaxPages makes the reader refuse the package rather than cut the list.
    tooMany.Add("OFD.xml", OfdXml()).Add("Doc_0/Document.xml", DocumentXml(static_cast<int>(OFDReader::kMaxPages) + 1));
    EXPECT_EQ(OFDReader::LoadError::TooManyPages, Refusal(tooMany));
    // reader is the one left by the last Refusal call, the too-many-pages case.
    EXPECT_TRUE(reader->GetAllPageAnnot().empty()) << "a refused document holds no page list";

    // A reader built without a package path fails to parse.
    EXPECT_FALSE(OFDReader().PraseOFD());
    // A page with empty content still loads, and the load records no error.
    EXPECT_EQ(OFDReader::LoadError::None, Load(OnePage(PageContentXml(""))).GetLoadError());
}

TEST_F(DocumentLoaderTest, NamesMatchWhateverThePrefix)
{
    // Builds a one-text page with every element name given prefix p and the root element given the
    // attributes in open. With p empty, the names carry no prefix.
    const auto content = [](const std::string& open, const std::string& p) {
        return "<" + p + "Page " + open + "><" + p + "Content><" + p + "Layer><" + p + "TextObject ID=\"1\" Boundary=\"0 0 1 1\"><" + p
             + "TextCode X=\"0\" Y=\"1\">x</" + p + "TextCode></" + p + "TextObject></" + p + "Layer></" + p + "Content></" + p
             + "Page>";
    };
    const struct {
        const char* name;
        std::string xml;
    } cases[] = {
        {"ofd prefix", content("xmlns:ofd=\"http://www.ofdspec.org/2016\"", "ofd:")},
        {"other prefix", content("xmlns:o=\"http://www.ofdspec.org/2016\"", "o:")},
        {"default namespace", content("xmlns=\"http://www.ofdspec.org/2016\"", "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the namespace URI decides the match: an ofd prefix, another prefix and the default
        // namespace all yield one TextObject.
        EXPECT_EQ(std::vector<std::string>{"TextObject"}, Drawn(*Load(OnePage(c.xml)).GetPageInfo(0)));
    }
}

TEST_F(DocumentLoaderTest, EveryLayerAndPageBlockIsRead)
{
    // Layer 1 is empty and typed Background. Layer 2 has no Type, holds nested PageBlocks 3 and 4,
    // and has text objects both before and after the blocks.
    const std::string page =
        R"(<ofd:Page xmlns:ofd="http://www.ofdspec.org/2016"><ofd:Content><ofd:Layer ID="1" Type="Background"/>)"
        R"(<ofd:Layer ID="2" DrawParam="9">)" + kText + "<ofd:PageBlock ID=\"3\">" + kPath + "<ofd:PageBlock ID=\"4\">" + kImage
        + "</ofd:PageBlock></ofd:PageBlock>" + kText + "</ofd:Layer></ofd:Content></ofd:Page>";
    const OFDReader& doc = Load(OnePage(page));
    const auto first = doc.GetPageInfo(0);
    // Objects inside page blocks are flattened into their layer in document order: text, path, the
    // image from the inner block, then the last text.
    EXPECT_EQ((std::vector<std::string>{"", "TextObject PathObject ImageObject TextObject"}), Drawn(*first));
    const auto& layers = first->GetContent().GetLayers();
    ASSERT_EQ(2u, layers.size());
    EXPECT_EQ("Background", layers[0].GetType());
    // A layer without a Type attribute reports "Body".
    EXPECT_EQ("Body", layers[1].GetType());
    EXPECT_EQ(9u, layers[1].GetDrawParam().GetRefID().GetID());
    // The per-type lists hold both text objects and the one path, even though those objects sit at
    // different block depths.
    EXPECT_EQ(2u, layers[1].GetTextObjectList().size());
    EXPECT_EQ(1u, layers[1].GetPathObjectList().size());
}

TEST_F(DocumentLoaderTest, ObjectsLackingRequiredValuesAreDroppedAlone)
{
    // ID 20 has no Boundary. ID 21 has no Font, Size or TextCode. ID 22 has a non-numeric Boundary
    // value "x". Only these three are expected to go.
    const std::string objects =
        kText + R"(<ofd:TextObject ID="20" Font="3" Size="5"><ofd:TextCode>no boundary</ofd:TextCode></ofd:TextObject>)"
        + R"(<ofd:TextObject ID="21" Boundary="0 0 1 1"/>)"
        + R"(<ofd:ImageObject ID="22" Boundary="0 0 x 1" ResourceID="5"/>)" + kPath;
    PackageBuilder package;
    package.AddStandardDocument({objects});
    const OFDReader& doc = Load(package);
    EXPECT_EQ(std::vector<std::string>{"TextObject PathObject"}, Drawn(*doc.GetPageInfo(0)));
    // Dropping objects does not make the page an error. The two complete objects around them stay
    // in their order.
    EXPECT_EQ(3, doc.GetDroppedObjectCount());
    EXPECT_EQ(0, doc.GetPageErrorCount());
}

TEST_F(DocumentLoaderTest, ObjectsWithoutAnIdAreKept)
{
    // One object of each of four kinds, none with an ID. The reader must keep all of them.
    const std::string objects =
        R"(<ofd:PathObject Boundary="0 0 1 1"><ofd:AbbreviatedData>M 0 0 L 1 1</ofd:AbbreviatedData></ofd:PathObject>)"
        R"(<ofd:TextObject Boundary="0 0 1 1" Font="3" Size="5"><ofd:TextCode>A</ofd:TextCode></ofd:TextObject>)"
        R"(<ofd:ImageObject Boundary="0 0 1 1" ResourceID="5"/><ofd:CompositeObject Boundary="0 0 1 1" ResourceID="5"/>)";
    PackageBuilder package;
    package.AddStandardDocument({objects});
    const OFDReader& doc = Load(package);
    EXPECT_EQ(std::vector<std::string>{"PathObject TextObject ImageObject CompositeObject"}, Drawn(*doc.GetPageInfo(0)));
    EXPECT_EQ(0, doc.GetDroppedObjectCount());
}

TEST_F(DocumentLoaderTest, ObjectDetailsForDrawing)
{
    // One object of each kind carries many attributes. The checks below read them back through the
    // reader's accessors.
    const std::string objects =
        R"(<ofd:TextObject ID="1" Boundary="1 2 3 4" Font="3" Size="3.5" Italic="true" Weight="700" HScale="0.5" Alpha="128">)"
        R"(<ofd:FillColor Value="255 0 0" Alpha="100"/><ofd:CGTransform CodeCount="1" CodePosition="0" GlyphCount="1"><ofd:Glyphs>42</ofd:Glyphs></ofd:CGTransform>)"
        R"(<ofd:TextCode X="1" Y="2" DeltaX="g 3 1.5 0.5">abcde</ofd:TextCode></ofd:TextObject>)"
        R"(<ofd:PathObject ID="2" Boundary="0 0 10 10" Stroke="true" Join="Round" Cap="Square" DashOffset="1" DashPattern="2 1" Alpha="64" DrawParam="7">)"
        R"(<ofd:Clips><ofd:Clip><ofd:Area CTM="1 0 0 1 0 0"><ofd:Path Boundary="0 0 5 5"><ofd:AbbreviatedData>M 0 0 L 5 5 C</ofd:AbbreviatedData></ofd:Path></ofd:Area></ofd:Clip></ofd:Clips>)"
        R"(<ofd:StrokeColor Value="0 0 255"/><ofd:AbbreviatedData>M 0 0 L 10 10</ofd:AbbreviatedData></ofd:PathObject>)"
        R"(<ofd:ImageObject ID="3" Boundary="0 0 10 10" CTM="10 0 0 10 0 0" ResourceID="5"><ofd:Border LineWidth="0.5"><ofd:BorderColor Value="1 2 3"/></ofd:Border></ofd:ImageObject>)";
    PackageBuilder package;
    package.AddStandardDocument({objects});
    const auto page = Load(package).GetPageInfo(0);
    const CT_Layer& layer = page->GetContent().GetLayers().at(0);

    const TextObject& text = *layer.GetTextObjectList().at(0);
    EXPECT_TRUE(text.GetItalic());
    // No Fill attribute is given, so the text takes the default of being filled.
    EXPECT_TRUE(text.GetFill()) << "text is filled unless it says otherwise";
    EXPECT_EQ(700, text.GetWeight());
    EXPECT_DOUBLE_EQ(0.5, text.GetHScale());
    EXPECT_EQ(128, text.GetAlpha());
    ASSERT_TRUE(text.GetFillColor().has_value());
    EXPECT_EQ(100, text.GetFillColor()->GetAlpha());
    // Glyphs "42" reads back as "42 ", because ToString ends each value with a space.
    EXPECT_EQ("42 ", text.GetCGTransforms().at(0).GetGlyphs().ToString());
    // DeltaX "g 3 1.5 0.5" expands to three copies of 1.5 followed by 0.5, four values in all.
    EXPECT_EQ(4u, text.getTextCodes().at(0).GetDeltalXVec().size());

    const PathObject& path = *layer.GetPathObjectList().at(0);
    // Join "Round" maps to 1 and Cap "Square" to 2, the values the type classes give those names.
    EXPECT_EQ(1, path.GetJoin().GetValue());
    EXPECT_EQ(2, path.GetCap().GetValue());
    EXPECT_DOUBLE_EQ(1.0, path.GetDashOffset());
    EXPECT_EQ("2 1 ", path.GetDashPattern().ToString());
    EXPECT_EQ(64, path.GetAlpha());
    EXPECT_EQ(7u, path.GetDrawParam().GetRefID().GetID());
    // The path has only a StrokeColor. Its fill color is then an empty value with alpha 255 rather
    // than a missing one.
    EXPECT_EQ(255, path.GetFillColor().GetAlpha()) << "no FillColor: empty value, opaque";
    EXPECT_EQ(0u, path.GetFillColor().GetValue().Size());
    ASSERT_EQ(1u, path.GetClips().GetClips().size());
    // The clip's area shape is held as a graphic unit, and a clip Path reports itself as a
    // PathObject.
    EXPECT_EQ("PathObject", path.GetClips().GetClips()[0].areas.at(0).shape->GetObjectType());

    const ImageObject& image = *layer.GetImageObjectList().at(0);
    ASSERT_TRUE(image.GetBorder().has_value());
    EXPECT_DOUBLE_EQ(0.5, image.GetBorder()->lineWidth);
    EXPECT_EQ("10 0 0 10 0 0 ", image.GetCTM().ToString());
}

TEST_F(DocumentLoaderTest, DeltaExpansionAndLineTypes)
{
    // Each case pairs a DeltaX text with the millimetre values it should give. The values are
    // converted the same way GetAllDeltal converts them.
    const struct {
        const char* text;
        std::vector<float> mm;
    } cases[] = {
        {"1 2 3", {1, 2, 3}}, {"g 2 1", {1, 1}}, {"g 2", {}}, {"g", {}}, {"g 3 1.5 0.5", {1.5, 1.5, 1.5, 0.5}},
        {"1\t\n 2", {1, 2}}, {"x 1", {0, 1}}, {"g -1 5 2", {2}},
    };
    for (const auto& c : cases) {
        std::vector<float> expected;
        for (float mm : c.mm)
            expected.push_back(STBase::ConvertToPix(mm));
        EXPECT_EQ(expected, TextCode::GetAllDeltal(c.text)) << c.text;
    }
    // A count of two billion is cut to 65536 values instead of being expanded in full.
    EXPECT_EQ(65536u, TextCode::GetAllDeltal("g 2000000000 1").size()) << "absurd counts are cut";
    std::string runs;
    // 1000 runs of 65536 values each would give over 65 million values. The total is cut to 65536,
    // including the leading 2.
    for (int i = 0; i < 1000; ++i)
        runs += "g 65536 1 ";
    EXPECT_EQ(65536u, TextCode::GetAllDeltal("2 " + runs).size()) << "and so are lists of many runs";
    // Cutting keeps values from the front, so the leading plain value still comes first.
    EXPECT_EQ(STBase::ConvertToPix(2), TextCode::GetAllDeltal("2 " + runs).front());
    EXPECT_EQ(1, LineCapType::GetInstance("Round").GetValue());
    // An empty name is not a known cap and maps to -1.
    EXPECT_EQ(-1, LineCapType::GetInstance("").GetValue());
    EXPECT_EQ(2, LineJoinType::GetInstance("Bevel").GetValue());
}

TEST_F(DocumentLoaderTest, LocationsFollowThePackagePathRule)
{
    // PublicRes is relative to the document folder and the second DocumentRes is absolute.
    // Templates are written absolute, relative, and as a path climbing out of the package, which
    // must not be read.
    const std::string commonData =
        R"(<ofd:PublicRes>Res/Fonts.xml</ofd:PublicRes><ofd:DocumentRes>Res/Media.xml</ofd:DocumentRes><ofd:DocumentRes>/Doc_0/More.xml</ofd:DocumentRes>)"
        R"(<ofd:TemplatePage ID="2" BaseLoc="/Doc_0/Tpls/Tpl_0/Content.xml" ZOrder="Foreground"/><ofd:TemplatePage ID="3" BaseLoc="Tpls/Tpl_1/Content.xml"/>)"
        R"(<ofd:TemplatePage ID="4" BaseLoc="../../escape/Content.xml"/>)";
    PackageBuilder package;
    package.Add("OFD.xml", OfdXml())
        .Add("Doc_0/Document.xml", DocumentXml(1, commonData))
        .Add("Doc_0/Pages/Page_0/Content.xml", PageContentXml(kText, 2))
        .Add("Doc_0/Tpls/Tpl_0/Content.xml", PageContentXml(kPath))
        .Add("Doc_0/Tpls/Tpl_1/Content.xml", PageContentXml(kImage))
        .Add("Doc_0/Res/Fonts.xml",
             R"(<ofd:Res xmlns:ofd="http://www.ofdspec.org/2016" BaseLoc="Files"><ofd:Fonts>)"
             R"(<ofd:Font ID="3" FontName="A" FamilyName="Fam"><ofd:FontFile>a.ttf</ofd:FontFile></ofd:Font>)"
             R"(<ofd:Font ID="3" FontName="Second"/><ofd:Font ID="05" FontName="Five"/></ofd:Fonts></ofd:Res>)")
        .Add("Doc_0/Res/Files/a.ttf", "font")
        .Add("Doc_0/Res/Media.xml",
             R"(<ofd:Res xmlns:ofd="http://www.ofdspec.org/2016"><ofd:MultiMedias>)"
             R"(<ofd:MultiMedia ID="5" Type="Image"><ofd:MediaFile>Res/img.png</ofd:MediaFile></ofd:MultiMedia>)"
             R"(</ofd:MultiMedias></ofd:Res>)")
        .Add("Doc_0/Res/img.png", "png")
        .Add("Doc_0/More.xml",
             R"(<ofd:Res xmlns:ofd="http://www.ofdspec.org/2016" BaseLoc="/Doc_0/Media"><ofd:MultiMedias>)"
             R"(<ofd:MultiMedia ID="6"><ofd:MediaFile>b.png</ofd:MediaFile></ofd:MultiMedia></ofd:MultiMedias>)"
             R"(<ofd:CompositeGraphicUnits><ofd:CompositeGraphicUnit ID="7.0" Width="5" Height="6"><ofd:Content>)" + kPath
                 + R"(</ofd:Content></ofd:CompositeGraphicUnit></ofd:CompositeGraphicUnits>)"
             R"(<ofd:DrawParams><ofd:DrawParam ID="8" LineWidth="2"><ofd:StrokeColor Value="1 2 3"/></ofd:DrawParam></ofd:DrawParams>)"
             R"(<ofd:ColorSpaces><ofd:ColorSpace ID="9" Type="CMYK"/></ofd:ColorSpaces></ofd:Res>)")
        .Add("Doc_0/Media/b.png", "png");
    const OFDReader& doc = Load(package);
    const std::string root = folder->Path();

    ASSERT_EQ(2u, doc.GetTemplateList().size()) << "the escaping template is not read";
    // GetTemplatePage fills this element through its reference argument.
    PageElement tpl;
    ASSERT_TRUE(doc.GetTemplatePage("2", tpl));
    EXPECT_EQ(std::vector<std::string>{"PathObject"}, Drawn(tpl));
    // Template lookup does not treat "02" as "2".
    EXPECT_FALSE(doc.GetTemplatePage("02", tpl));
    EXPECT_EQ("Foreground", doc.GetDocument().GetCommonData().GetTemplatePages()[0].GetZOrder());
    // The page names template 2 through the second argument of PageContentXml.
    EXPECT_EQ("2", doc.GetPageInfo(0)->GetTemplatePage().GetIdStr());

    EXPECT_EQ(root + "/Doc_0/Res/Files/a.ttf", doc.GetFontFile("3"));
    Font font;
    ASSERT_TRUE(doc.GetFontInfo("3", font));
    EXPECT_EQ("Fam", font.GetFamilyName()) << "the first of two fonts with one ID wins";
    EXPECT_FALSE(doc.GetFontInfo("5", font)) << "IDs compare as text";
    // Media 5 has no BaseLoc, and media 6 sits under its Res file's absolute BaseLoc.
    EXPECT_EQ(root + "/Doc_0/Res/img.png", doc.GetMediaFile("5"));
    EXPECT_EQ(root + "/Doc_0/Media/b.png", doc.GetMediaFile("6"));
    // An unknown media ID gives an empty path.
    EXPECT_EQ("", doc.GetMediaFile("99"));

    const ResourceLocator& res = doc.GetResourceLocator();
    // The unit was declared with ID "7.0", yet a lookup by "7" must find it, unlike the font
    // lookup of "5" against "05".
    ASSERT_NE(nullptr, res.GetCompositeUnit("7"));
    EXPECT_EQ(1u, res.GetCompositeUnit("7")->GetContent().GetPathObjectList().size());
    ASSERT_NE(nullptr, res.GetDrawParam("8"));
    EXPECT_EQ(2.0, res.GetDrawParam("8")->lineWidth);
    // The draw parameter sets only LineWidth, so its optional miter limit stays unset.
    EXPECT_FALSE(res.GetDrawParam("8")->miterLimit) << "left to the defaults";
    ASSERT_NE(nullptr, res.GetColorSpace("9"));
    EXPECT_EQ("CMYK", res.GetColorSpace("9")->type);
}

TEST_F(DocumentLoaderTest, UsualResourceFilesWhenDocumentXmlNamesNone)
{
    // The standard Document.xml names no resource files, so the reader must find PublicRes.xml and
    // DocumentRes.xml in Doc_0 by their usual names.
    PackageBuilder package;
    package.AddStandardDocument({kImage})
        .Add("Doc_0/PublicRes.xml",
             R"(<ofd:Res xmlns:ofd="http://www.ofdspec.org/2016" BaseLoc="Fonts"><ofd:Fonts><ofd:Font ID="3" FontName="F"><ofd:FontFile>f.ttf</ofd:FontFile></ofd:Font></ofd:Fonts></ofd:Res>)")
        .Add("Doc_0/Res/f.ttf", "font")
        .Add("Doc_0/DocumentRes.xml",
             R"(<ofd:Res xmlns:ofd="http://www.ofdspec.org/2016" BaseLoc="Res"><ofd:MultiMedias><ofd:MultiMedia ID="5"><ofd:MediaFile>image_5.png</ofd:MediaFile></ofd:MultiMedia></ofd:MultiMedias></ofd:Res>)")
        .Add("Doc_0/Res/image_5.png", "png");
    const OFDReader& doc = Load(package);
    // DocumentRes.xml's BaseLoc "Res" resolves beside that file, to Doc_0/Res.
    EXPECT_EQ(folder->Path() + "/Doc_0/Res/image_5.png", doc.GetMediaFile("5"));
    EXPECT_EQ(folder->Path() + "/Doc_0/Res/f.ttf", doc.GetFontFile("3")) << "falls back to Res when BaseLoc misleads";
}

TEST_F(DocumentLoaderTest, DocumentFolderComesFromDocRoot)
{
    // DocRoot names Doc_1. Doc_0 is complete too, and its only page draws a path, so a wrong
    // choice shows up in the drawn types.
    PackageBuilder package;
    package.Add("OFD.xml", OfdXml("Doc_1/Document.xml"))
        .Add("Doc_0/Document.xml", DocumentXml(1))
        .Add("Doc_0/Pages/Page_0/Content.xml", PageContentXml(kPath))
        .Add("Doc_1/Document.xml", DocumentXml(1))
        .Add("Doc_1/Pages/Page_0/Content.xml", PageContentXml(kText))
        .Add("AAA_first_file.txt", "not the entry file");
    const OFDReader& doc = Load(package);
    EXPECT_EQ(folder->Path() + "/Doc_1", doc.GetDocumentFolder());
    EXPECT_EQ(std::vector<std::string>{"TextObject"}, Drawn(*doc.GetPageInfo(0)));
    EXPECT_EQ("Doc_1", doc.GetDocRoot());
}

TEST_F(DocumentLoaderTest, PagesOutsideAPagesFolder)
{
    // The page folder sits directly in Doc_0, with no Pages folder. The Res/x file gives Doc_0
    // another subfolder that is not a page.
    PackageBuilder direct;
    direct.Add("OFD.xml", OfdXml()).Add("Doc_0/Document.xml", DocumentXml(1))
        .Add("Doc_0/Page_0/Content.xml", PageContentXml(kText)).Add("Doc_0/Res/x", "");
    EXPECT_EQ(1, Load(direct).GetPageCount());

    PackageBuilder listed;
    // Both pages live under a folder named P, one located absolutely and one relatively.
    listed.Add("OFD.xml", OfdXml())
        .Add("Doc_0/Document.xml",
             R"(<ofd:Document xmlns:ofd="http://www.ofdspec.org/2016"><ofd:CommonData/><ofd:Pages>)"
             R"(<ofd:Page ID="1" BaseLoc="/Doc_0/P/a/Content.xml"/><ofd:Page ID="2" BaseLoc="P/b/Content.xml"/></ofd:Pages></ofd:Document>)")
        .Add("Doc_0/P/a/Content.xml", PageContentXml(kText))
        .Add("Doc_0/P/b/Content.xml", PageContentXml(kPath));
    const OFDReader& doc = Load(listed);
    ASSERT_EQ(2, doc.GetPageCount());
    EXPECT_EQ(std::vector<std::string>{"PathObject"}, Drawn(*doc.GetPageInfo(1)));
}

TEST_F(DocumentLoaderTest, EntryAndDocumentDecoders)
{
    // The first DocBody has only DocInfo, and the DocRoot appears in a second DocBody.
    PackageBuilder package;
    package.Add("OFD.xml", R"(<ofd:OFD xmlns:ofd="http://www.ofdspec.org/2016"><ofd:DocBody><ofd:DocInfo><ofd:DocID>abc</ofd:DocID></ofd:DocInfo></ofd:DocBody>)"
                           R"(<ofd:DocBody><ofd:DocRoot>Doc_9/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>)")
        .Add("Doc_0/Document.xml", DocumentXml(0, R"(<ofd:TemplatePage ID="2" BaseLoc="a"/><ofd:TemplatePage ID="3" BaseLoc="b"/>)"
                                                  R"(<ofd:PublicRes>PublicRes.xml</ofd:PublicRes>)"));
    const OFDReader& doc = Load(package);
    // Only the first body is decoded, so no DocRoot location is seen. The load still succeeds
    // using Doc_0.
    EXPECT_EQ("", doc.GetOFD().GetDocBody().GetDocRoot().GetLoc()) << "only the first body is read";
    EXPECT_EQ("abc", doc.GetOFD().GetDocBody().GetDocInfo().GetDocID());
    // The test expects Version "1.0" although this OFD.xml has no Version attribute.
    EXPECT_EQ("1.0", doc.GetOFD().GetOFDElementAttr("Version"));
    // DocumentXml(0, ...) lists no pages. Its two template entries are still decoded, even though
    // their locations lead to no files.
    EXPECT_EQ(2u, doc.GetDocument().GetCommonData().GetTemplatePages().size());
    EXPECT_EQ(0, doc.GetPageCount());
    EXPECT_EQ("", doc.GetPageId(1)) << "no page listed, no page ID";

    OFD noBody;
    // A Document.xml fed to the OFD.xml decoder fails to decode. The location then reads
    // "DocRoot", as checked below.
    XmlHelper xml(folder->Path() + "/Doc_0/Document.xml");
    EXPECT_FALSE(xml.DecodeOFDXml(noBody));
    EXPECT_EQ("DocRoot", noBody.GetDocBody().GetDocRoot().GetLoc());
    EXPECT_FALSE(OFDReader().PraseOFD());
}

TEST_F(DocumentLoaderTest, PageAreaWithOnlyAPhysicalBox)
{
    CT_PageArea area;
    // Only the physical box is given, and the other boxes are passed as null.
    area.Init("0 0 210 297", nullptr, nullptr, nullptr);
    EXPECT_EQ("", area.GetOFDElementText("BleedBox"));
    // The missing content box reads as all zeros rather than copying the physical box.
    EXPECT_EQ("0 0 0 0", area.GetContentBox().ToString());
    EXPECT_EQ("0 0 210 297", area.GetPhysicalBox().ToString());
}

TEST_F(DocumentLoaderTest, InvoicesComeFromXmlAttachmentsOnly)
{
    const std::string ns = R"( xmlns:ofd="http://www.ofdspec.org/2016")";
    const std::string invoice = "<eInvoice><InvoiceNo>1</InvoiceNo></eInvoice>";
    PackageBuilder package;
    package.Add("OFD.xml", OfdXml())
        .Add("Doc_0/Document.xml", DocumentXml(1, "", "<ofd:Attachments>Attachs/Attachments.xml</ofd:Attachments>"))
        .Add("Doc_0/Pages/Page_0/Content.xml", PageContentXml(kText))
        .Add("Doc_0/Attachs/Attachments.xml",
             "<ofd:Attachments" + ns + ">"
             "<ofd:Attachment Format=\"xml\"><ofd:FileLoc>invoice.xml</ofd:FileLoc></ofd:Attachment>"
             "<ofd:Attachment Format=\"XML\"><ofd:FileLoc>upper.xml</ofd:FileLoc></ofd:Attachment>"
             "<ofd:Attachment Format=\"xml\"/><ofd:Attachment Format=\"xml\"><ofd:FileLoc/></ofd:Attachment>"
             "<ofd:Attachment Format=\"xml\"><ofd:FileLoc>../../../outside.xml</ofd:FileLoc></ofd:Attachment>"
             "</ofd:Attachments>")
        .Add("Doc_0/Attachs/invoice.xml", invoice)
        .Add("Doc_0/Attachs/upper.xml", invoice);
    const OFDReader& doc = Load(package);
    // Every entry is listed as an attachment, but only the lowercase "xml" entry with a file
    // inside the package becomes an invoice.
    EXPECT_EQ(5u, doc.GetAttachments().GetAttachments().size());
    ASSERT_EQ(1u, doc.GetInvoices().size());
    // Invoices are keyed by the attachment's full path on disk and hold the parsed invoice.
    EXPECT_EQ(folder->Path() + "/Doc_0/Attachs/invoice.xml", doc.GetInvoices().begin()->first);
    EXPECT_EQ("1", doc.GetInvoices().begin()->second.GetInvoiceNO());
    EXPECT_FALSE(doc.AttachmentListUnreadable());
}

// A missing or broken attachment list is said, and the document still opens.
TEST_F(DocumentLoaderTest, AnUnreadableAttachmentListIsToldAndTheDocumentOpens)
{
    // An empty text means the list file is not written at all. The other text is a cut-off opening
    // tag.
    for (const char* list : {"", "<ofd:Attachments"}) {
        PackageBuilder package;
        package.Add("OFD.xml", OfdXml())
            .Add("Doc_0/Document.xml", DocumentXml(1, "", "<ofd:Attachments>Attachs/Attachments.xml</ofd:Attachments>"))
            .Add("Doc_0/Pages/Page_0/Content.xml", PageContentXml(kText));
        // Writes the attachment list only for the non-empty case.
        if (*list)
            package.Add("Doc_0/Attachs/Attachments.xml", list);
        const OFDReader& doc = Load(package);
        EXPECT_EQ(1, doc.GetPageCount()) << list;
        // Both cases raise the unreadable flag, while the page still loads and the attachment list
        // stays empty.
        EXPECT_TRUE(doc.AttachmentListUnreadable()) << list;
        EXPECT_TRUE(doc.GetAttachments().GetAttachments().empty());
    }
}

TEST_F(DocumentLoaderTest, SignaturesFollowTheirList)
{
    const std::string ns = R"( xmlns:ofd="http://www.ofdspec.org/2016")";
    // Builds a minimal Signature.xml whose only stamp annotation has the given ID, so each loaded
    // signature shows which file it came from.
    const auto signature = [&](const char* id) {
        return "<ofd:Signature" + ns + "><ofd:SignedInfo><ofd:SignatureMethod>m</ofd:SignatureMethod>"
               "<ofd:SignatureDateTime>t</ofd:SignatureDateTime><ofd:References><ofd:Reference FileRef=\"/OFD.xml\">"
               "<ofd:CheckValue>AA==</ofd:CheckValue></ofd:Reference></ofd:References><ofd:StampAnnot ID=\"" + std::string(id)
             + "\" PageRef=\"1\" Boundary=\"0 0 1 1\"/></ofd:SignedInfo><ofd:SignedValue>v.dat</ofd:SignedValue></ofd:Signature>";
    };
    const auto signatureIds = [](const OFDReader& doc) {
        std::vector<std::string> ids;
        for (const Signature& s : doc.GetSignatureList())
            ids.push_back(s.GetSignedInfo().GetStampAnnots().empty() ? "" : s.GetSignedInfo().GetStampAnnots()[0].GetID());
        return ids;
    };
    // Three entries: one with a real location, one at a missing location at position 1, and one at
    // a missing location at position 2.
    const std::string list = "<ofd:Signatures" + ns + "><ofd:MaxSignId>4</ofd:MaxSignId>"
        "<ofd:Signature ID=\"1\" BaseLoc=\"Sign_1/Signature.xml\"/><ofd:Signature ID=\"2\" BaseLoc=\"Missing/Signature.xml\"/>"
        "<ofd:Signature ID=\"3\" BaseLoc=\"Gone/Signature.xml\"/></ofd:Signatures>";
    PackageBuilder package;
    package.Add("OFD.xml", ofdTest::OfdXml("Doc_0/Document.xml", "/Doc_0/Signs/Signatures.xml"))
        .Add("Doc_0/Document.xml", ofdTest::DocumentXml(1))
        .Add("Doc_0/Pages/Page_0/Content.xml", ofdTest::PageContentXml(kText))
        .Add("Doc_0/Signs/Signatures.xml", list)
        .Add("Doc_0/Signs/Sign_0/Signature.xml", signature("zero"))
        .Add("Doc_0/Signs/Sign_1/Signature.xml", signature("one"));
    const OFDReader& doc = Load(package);
    // Entry 0 follows its BaseLoc to Sign_1 and reads "one". Entry 1's file is missing, so it
    // falls back to Sign_1, its own position, and also reads "one". Entry 2 falls back to Sign_2,
    // which does not exist, so it keeps an empty signature.
    EXPECT_EQ((std::vector<std::string>{"one", "one", ""}), signatureIds(doc))
        << "BaseLoc is followed; a missing file falls back to the Sign_N folder at the same place, if any";
    EXPECT_EQ("4", doc.GetMaxSignID());

    PackageBuilder leftover;
    // A standard OFD.xml that names no signature list, with a list file and signature written
    // anyway.
    leftover.AddStandardDocument({kText})
        .Add("Doc_0/Signs/Signatures.xml", list)
        .Add("Doc_0/Signs/Sign_1/Signature.xml", signature("one"));
    EXPECT_EQ(0, Load(leftover).GetSignatureCount()) << "a list file that OFD.xml does not name is no signature list";

    PackageBuilder unlisted;
    unlisted.AddStandardDocument({kText}).Add("Doc_0/Signs/Sign_0/Signature.xml", signature("zero"));
    const OFDReader& none = Load(unlisted);
    // Without a list file, the Sign_0 folder is ignored. The maximum signature ID then reads "1"
    // and the signatures path stays empty.
    EXPECT_EQ(0, none.GetSignatureCount()) << "signature folders without a list file are not signatures";
    EXPECT_EQ("1", none.GetMaxSignID());
    EXPECT_EQ("", none.GetSignaturesPath());
}

TEST_F(DocumentLoaderTest, PartsAreFoundIgnoringLetterCase)
{
    const std::string ns = R"( xmlns:ofd="http://www.ofdspec.org/2016")";
    // The template location is spelled "TPLS" while the folder on disk is Tpls.
    const std::string commonData = R"(<ofd:PublicRes>PublicRes.xml</ofd:PublicRes>)"
                                   R"(<ofd:TemplatePage ID="2" BaseLoc="TPLS/Tpl_0/Content.xml"/>)";
    const std::string documentParts = "<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>"
                                      "<ofd:Attachments>Attachs/Attachments.xml</ofd:Attachments>";
    PackageBuilder package;
    package.Add("OFD.xml", OfdXml("doc_0/document.xml", "/Doc_0/Signs/Signatures.xml"))
        .Add("Doc_0/Document.xml", DocumentXml(1, commonData, documentParts))
        .Add("Doc_0/Pages/Page_0/content.xml", PageContentXml(kText, 2))
        .Add("Doc_0/Tpls/Tpl_0/Content.xml", PageContentXml(kPath))
        .Add("Doc_0/publicres.xml", "<ofd:Res" + ns + R"( BaseLoc="Res"><ofd:Fonts><ofd:Font ID="3" FontName="F">)"
                                    R"(<ofd:FontFile>F.TTF</ofd:FontFile></ofd:Font></ofd:Fonts></ofd:Res>)")
        .Add("Doc_0/res/f.ttf", "font")
        .Add("Doc_0/annots/annotations.xml",
             "<ofd:Annotations" + ns + R"(><ofd:Page PageID="1"><ofd:FileLoc>Page_0/Annot_0.xml</ofd:FileLoc></ofd:Page></ofd:Annotations>)")
        .Add("Doc_0/annots/page_0/annot_0.xml", "<ofd:PageAnnot" + ns + R"(><ofd:Annot ID="1" Type="Link"><ofd:Appearance Boundary="0 0 1 1">)"
                                                    + kPath + "</ofd:Appearance></ofd:Annot></ofd:PageAnnot>")
        .Add("Doc_0/attachs/attachments.xml", "<ofd:Attachments" + ns + R"(><ofd:Attachment Format="xml">)"
                                              "<ofd:FileLoc>Invoice.XML</ofd:FileLoc></ofd:Attachment></ofd:Attachments>")
        .Add("Doc_0/attachs/invoice.xml", "<eInvoice><InvoiceNo>1</InvoiceNo></eInvoice>")
        .Add("Doc_0/signs/signatures.xml", "<ofd:Signatures" + ns + "><ofd:MaxSignId>1</ofd:MaxSignId>"
                                           R"(<ofd:Signature ID="1" BaseLoc="Sign_0/Signature.xml"/></ofd:Signatures>)")
        .Add("Doc_0/signs/sign_0/signature.xml",
             "<ofd:Signature" + ns + "><ofd:SignedInfo><ofd:SignatureMethod>m</ofd:SignatureMethod>"
             "<ofd:SignatureDateTime>t</ofd:SignatureDateTime><ofd:References><ofd:Reference FileRef=\"/OFD.xml\">"
             "<ofd:CheckValue>AA==</ofd:CheckValue></ofd:Reference></ofd:References>"
             R"(<ofd:StampAnnot ID="1" PageRef="1" Boundary="0 0 1 1"/></ofd:SignedInfo>)"
             "<ofd:SignedValue>/Doc_0/Signs/Sign_0/SignedValue.dat</ofd:SignedValue></ofd:Signature>")
        .Add("Doc_0/signs/sign_0/signedvalue.dat", "value");
    const OFDReader& doc = Load(package);
    const std::string root = folder->Path();
    ASSERT_EQ(1, doc.GetPageCount());
    EXPECT_EQ(std::vector<std::string>{"TextObject"}, Drawn(*doc.GetPageInfo(0))) << "page content";
    PageElement tpl;
    ASSERT_TRUE(doc.GetTemplatePage("2", tpl)) << "template";
    EXPECT_EQ(std::vector<std::string>{"PathObject"}, Drawn(tpl));
    // Resolved paths use the spelling found on disk, not the spelling in the XML.
    EXPECT_EQ(root + "/Doc_0/res/f.ttf", doc.GetFontFile("3")) << "resources and their font";
    ASSERT_EQ(1u, doc.GetPageAnnots().size());
    EXPECT_EQ(1u, doc.GetPageAnnots().begin()->second.GetAnnots().size()) << "annotations";
    EXPECT_EQ(1u, doc.GetInvoices().size()) << "attachments";
    ASSERT_EQ(1, doc.GetSignatureCount()) << "signatures";
    EXPECT_EQ(1u, doc.GetSignatureList()[0].GetSignedInfo().GetStampAnnots().size());
    // The absolute SignedValue path written in mixed case resolves to the lowercase file on disk.
    EXPECT_EQ(root + "/Doc_0/signs/sign_0/signedvalue.dat", doc.GetSignatureList()[0].GetSignedValuePath());
}

TEST(DocumentLoaderCorpusTest, EveryCorpusFileLoadsItsListedPages)
{
    // Page counts expected for the known sample files. Other corpus files are only checked for
    // consistency.
    const std::map<std::string, int> expectedPages = {
        {"AddAttachment.ofd", 1}, {"AddWatermarkAnnot.ofd", 6}, {"ano.ofd", 3}, {"containsJPEG.ofd", 2},
        {"n.ofd", 2}, {"path_unstd.ofd", 2}, {"helloworld_with_pageblock.ofd", 1}, {"namespace_no_std.ofd", 1},
    };
    const auto files = ofdTest::CorpusFiles(SOLVANE_CORPUS_DIR);
    // The sample files are optional, and the test is skipped when the folder yields none.
    if (files.empty())
        GTEST_SKIP() << "corpus not present";
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        // A plain TEST has no fixture, so each file gets its own TempFolder, which goes away at
        // the end of the iteration.
        ofdZlib::TempFolder folder;
        ASSERT_TRUE(OFDReader::UnZip(file, folder.Path() + "/pkg"));
        OFDReader doc(folder.Path() + "/pkg");
        ASSERT_TRUE(doc.PraseOFD());
        // Every page listed in Document.xml must be loaded, with no page errors and no dropped
        // objects.
        EXPECT_EQ(static_cast<int>(doc.GetDocument().GetPages().size()), doc.GetPageCount());
        EXPECT_EQ(0, doc.GetPageErrorCount());
        EXPECT_EQ(0, doc.GetDroppedObjectCount());
        // rfind returns npos when there is no slash, and npos + 1 wraps to 0, so the whole path is
        // then used as the name.
        const std::string name = file.substr(file.rfind('/') + 1);
        if (expectedPages.count(name)) {
            EXPECT_EQ(expectedPages.at(name), doc.GetPageCount());
            // For the known files, the first page must also contain at least one object.
            EXPECT_TRUE(doc.GetPageInfo(0)->GetContent().HasObjects());
        }
    }
}

}  // namespace
