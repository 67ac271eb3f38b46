// Writes the first inputs of the fuzz targets into OUT/<target>/: packages holding every
// kind of content, seals, signed values, certificates, Base64 texts, path data and
// signature files. When the shared sample folder is present, its documents are added
// too, with the seals, signed values and signature files found inside them.
// Usage: make_seeds OUT

#include "AlgorithmMgr.h"
#include "CertificateMaker.h"
#include "GMSealParser.h"
#include "PackageBuilder.h"
#include "SealMaker.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "zlibHelper.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ofdTest::DocumentXml;
using ofdTest::OfdXml;
using ofdTest::PackageBuilder;
using ofdTest::PageContentXml;

// This namespace attribute is spliced in right after the element name of each root built by hand
// here. That is why it starts with a space, and it binds the ofd: prefix used in all the XML
// below.
const std::string kNs = R"( xmlns:ofd="http://www.ofdspec.org/2016")";
// The XML declaration is put in front of Res files, signature files, the signature list and page 0
// of the template document.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// These are the subfolder names under OUT, one per fuzz target, as in the OUT/<target>/ layout of
// the header.
const char* const kZip = "fuzz_zip_extract";
const char* const kLoad = "fuzz_load_package";
const char* const kRender = "fuzz_render_page";
const char* const kSeal = "fuzz_seal_readers";
const char* const kCert = "fuzz_certificate";
const char* const kBase64 = "fuzz_base64";
const char* const kPathData = "fuzz_path_data";
const char* const kSignatureFiles = "fuzz_signature_files";

// The seed folders of all targets; remembers whether every write succeeded.
class SeedFolder {
public:
    // The root is only remembered here; target folders under it are created on demand by Add.
    explicit SeedFolder(fs::path root) : m_root(std::move(root)) {}

    void Add(const std::string& target, const std::string& name, const std::string& bytes)
    {
        // A create_directories error is dropped, because a folder that could not be made shows up
        // as a failed WriteText just below.
        std::error_code ec;
        fs::create_directories(m_root / target, ec);
        // The write comes before m_ok, so every later seed is still written after one failure.
        // With m_ok first, && would skip all later writes.
        m_ok = ofdTest::WriteText((m_root / target / name).string(), bytes) && m_ok;
    }
    // A document goes to every target that reads documents.
    void AddPackage(const std::string& name, const std::string& bytes)
    {
        // The same bytes go under the same name to the archive extractor, the package loader and
        // the page renderer.
        for (const char* target : {kZip, kLoad, kRender})
            Add(target, name, bytes);
    }
    // This is false once any single write has failed; main turns that into exit status 1.
    bool Ok() const { return m_ok; }

private:
    fs::path m_root;
    bool m_ok = true;
};

std::string Zip(const PackageBuilder& package)
{
    const ofdZlib::TempFolder scratch("seeds-");
    const std::string file = scratch.Path() + "/package.ofd";
    // When WriteZip fails the result is an empty string, and Add then still writes an empty seed
    // file.
    return package.WriteZip(file) ? ofdTest::ReadText(file) : std::string();
}

std::string Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A format Qt cannot write leaves bytes empty, which again becomes an empty seed.
    image.save(&buffer, format);
    return bytes.toStdString();
}

QImage Picture(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    // The fill is needed because a freshly constructed QImage holds undefined pixel data, and only
    // the disc below is painted over it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setBrush(QColor(200, 30, 30));
    // The disc is inset by one pixel. For example, size 16 gives an ellipse at (1, 1) that is 14 ×
    // 14.
    painter.drawEllipse(1, 1, size - 2, size - 2);
    return image;
}

std::string Path(int id, const std::string& attributes, const std::string& data, const std::string& children = "")
{
    // Children go before AbbreviatedData. For example, Path(1, "Fill=\"true\"", "M 0 0 C") yields
    // <ofd:PathObject ID="1" Fill="true"><ofd:AbbreviatedData>M 0 0
    // C</ofd:AbbreviatedData></ofd:PathObject>.
    return "<ofd:PathObject ID=\"" + std::to_string(id) + "\" " + attributes + ">" + children
         + "<ofd:AbbreviatedData>" + data + "</ofd:AbbreviatedData></ofd:PathObject>";
}

std::string Res(const std::string& children)
{
    // BaseLoc="Res" is why ImageDocument puts its media files under Doc_0/Res/.
    return kDecl + "<ofd:Res" + kNs + " BaseLoc=\"Res\">" + children + "</ofd:Res>";
}

// These point Document.xml at both resource files, so OnePage writes both of them even when one
// has no children.
const std::string kResources = "<ofd:PublicRes>PublicRes.xml</ofd:PublicRes><ofd:DocumentRes>DocumentRes.xml</ofd:DocumentRes>";

// A one-page document whose page holds `objects`, with the resource files given.
PackageBuilder OnePage(const std::string& objects, const std::string& publicRes, const std::string& documentRes)
{
    PackageBuilder package;
    package.Add("OFD.xml", OfdXml())
        .Add("Doc_0/Document.xml", DocumentXml(1, kResources))
        .Add("Doc_0/PublicRes.xml", Res(publicRes))
        .Add("Doc_0/DocumentRes.xml", Res(documentRes))
        .Add("Doc_0/Pages/Page_0/Content.xml", PageContentXml(objects));
    return package;
}

PackageBuilder TextDocument()
{
    const std::string fonts = R"(<ofd:Fonts><ofd:Font ID="3" FontName="宋体" FamilyName="宋体"/>)"
                              R"(<ofd:Font ID="4" FontName="Times New Roman" Bold="true" Italic="true"/></ofd:Fonts>)";
    const std::string objects =
        R"(<ofd:TextObject ID="10" Boundary="10 10 100 20" Font="3" Size="5" HScale="0.8" Weight="700" Italic="true">)"
        R"(<ofd:FillColor Value="0 0 255" Alpha="128"/><ofd:TextCode X="0" Y="5" DeltaX="g 3 5 2 4">测试文字ABC</ofd:TextCode>)"
        R"(</ofd:TextObject>)"
        R"(<ofd:TextObject ID="11" Boundary="10 40 20 100" Font="4" Size="4" ReadDirection="90" CharDirection="90" CTM="1 0 0 1 2 2">)"
        R"(<ofd:CGTransform CodePosition="0" CodeCount="2" GlyphCount="2"><ofd:Glyphs>36 37</ofd:Glyphs></ofd:CGTransform>)"
        R"(<ofd:TextCode X="0" Y="4" DeltaY="5 5 g 2 6">Vertical</ofd:TextCode><ofd:TextCode X="8" Y="4">二</ofd:TextCode></ofd:TextObject>)"
        R"(<ofd:TextObject ID="12" Boundary="10 70 100 20" Font="99" Size="4" Stroke="true" Fill="false">)"
        R"(<ofd:StrokeColor Value="255 0 0"/><ofd:TextCode X="0" Y="4">missing font</ofd:TextCode></ofd:TextObject>)";
    // The fonts go into PublicRes, and the DocumentRes file stays empty. Object 12 refers to font
    // 99, which this list lacks, and object 11 maps two codes to glyphs through CGTransform.
    return OnePage(objects, fonts, "");
}

PackageBuilder PathDocument()
{
    // Colour space 31 is referenced by path 20's fill colour, and draw parameter 30 by path 21.
    const std::string documentRes =
        R"(<ofd:ColorSpaces><ofd:ColorSpace ID="31" Type="CMYK" BitsPerComponent="8"/></ofd:ColorSpaces>)"
        R"(<ofd:DrawParams><ofd:DrawParam ID="30" LineWidth="2" Join="Round"><ofd:StrokeColor Value="255 0 0"/>)"
        R"(</ofd:DrawParam></ofd:DrawParams>)";
    // This clip goes in as a child of path 21, so that path is drawn through a 20 × 20 square.
    const std::string clip = R"(<ofd:Clips><ofd:Clip><ofd:Area><ofd:Path Boundary="0 0 20 20">)"
                             R"(<ofd:AbbreviatedData>M 0 0 L 20 0 L 20 20 L 0 20 C</ofd:AbbreviatedData></ofd:Path>)"
                             R"(</ofd:Area></ofd:Clip></ofd:Clips>)";
    // Six paths are built. Path 20 uses every abbreviated-data operator with dash, cap and join
    // settings. Path 22 has a second arc with zero radii and a # colour. Paths 23 to 25 fill with
    // a pattern, an axial stroke, a Gouraud shading and a radial shading.
    const std::string objects =
        Path(20,
             R"(Boundary="10 10 80 80" LineWidth="0.5" Stroke="true" Fill="true" Rule="Even-Odd" Cap="Round" )"
             R"(Join="Bevel" DashOffset="1" DashPattern="2 1" MiterLimit="4")",
             "S 0 0 M 5 5 L 20 5 30 10 Q 40 20 30 30 B 20 40 10 40 5 30 A 10 10 45 1 0 50 50 C",
             R"(<ofd:FillColor Value="0 255 255 0" ColorSpace="31"/><ofd:StrokeColor Value="0 0 0"/>)")
        + Path(21, R"(Boundary="10 100 50 50" CTM="0.5 0 0 0.5 5 5" DrawParam="30")", "M 0 0 L 50 50 M 50 0 L 0 50", clip)
        + Path(22, R"(Boundary="60 100 50 50" Fill="true")", "A 20 20 0 0 1 40 40 A 0 0 0 0 0 10 10",
               R"(<ofd:FillColor Value="#FF00FF"/>)")
        + Path(23, R"(Boundary="10 160 40 40" Fill="true")", "M 0 0 L 40 0 L 40 40 L 0 40 C",
               R"(<ofd:FillColor><ofd:Pattern Width="5" Height="5" XStep="6" ReflectMethod="RowAndColumn" CTM="1 0.2 0 1 0 0">)"
               R"(<ofd:CellContent><ofd:PathObject Boundary="0 0 5 5" Fill="true"><ofd:FillColor Value="255 0 0"/>)"
               R"(<ofd:AbbreviatedData>M 0 0 L 3 0 L 0 3 C</ofd:AbbreviatedData></ofd:PathObject></ofd:CellContent>)"
               R"(</ofd:Pattern></ofd:FillColor><ofd:StrokeColor><ofd:AxialShd StartPoint="0 0" EndPoint="40 0" Extend="1">)"
               R"(<ofd:Segment Position="0"><ofd:Color Value="255 0 0"/></ofd:Segment><ofd:Segment><ofd:Color Value="0 0 255"/>)"
               R"(</ofd:Segment></ofd:AxialShd></ofd:StrokeColor>)")
        + Path(24, R"(Boundary="60 160 40 40" Fill="true" Stroke="false")", "M 0 0 L 40 0 L 40 40 L 0 40 C",
               R"(<ofd:FillColor><ofd:GouraudShd Extend="1"><ofd:Point X="0" Y="0"><ofd:Color Value="255 0 0"/></ofd:Point>)"
               R"(<ofd:Point X="40" Y="0"><ofd:Color Value="0 255 0"/></ofd:Point><ofd:Point X="0" Y="40"><ofd:Color Value="0 0 255"/>)"
               R"(</ofd:Point><ofd:Point X="40" Y="40" EdgeFlag="1"><ofd:Color Value="0 0 0"/></ofd:Point>)"
               R"(<ofd:BackColor Value="200 200 200"/></ofd:GouraudShd></ofd:FillColor>)")
        + Path(25, R"(Boundary="110 160 40 40" Fill="true" Stroke="false")", "M 0 0 L 40 0 L 40 40 L 0 40 C",
               R"(<ofd:FillColor><ofd:RadialShd StartPoint="20 20" EndPoint="25 20" StartRadius="2" EndRadius="18" )"
               R"(Eccentricity="0.5" Angle="30" MapType="Reflect" MapUnit="4"><ofd:Segment><ofd:Color Value="255 255 0"/>)"
               R"(</ofd:Segment><ofd:Segment><ofd:Color Value="0 0 0"/></ofd:Segment></ofd:RadialShd></ofd:FillColor>)");
    return OnePage(objects, "", documentRes);
}

// A JBIG2 stream in the embedded form: a 16 × 16 page information segment whose default
// pixel is black, and the end of that page.
std::string Jbig2Page()
{
    const unsigned char bytes[] = {0, 0, 0, 0, 0x30, 0, 1, 0, 0, 0, 19, 0, 0, 0, 16, 0, 0, 0, 16, 0, 0, 0, 0,
                                   0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 1, 0x31, 0, 1, 0, 0, 0, 0};
    // std::begin and std::end take the whole array, so the zero bytes inside it are kept. A string
    // built from a C string would stop at the first zero.
    return std::string(std::begin(bytes), std::end(bytes));
}

PackageBuilder ImageDocument()
{
    // The four images are a PNG, a JPEG, a BMP and the JBIG2 stream, declared under IDs 40, 41, 42
    // and 46.
    const std::string documentRes =
        R"(<ofd:MultiMedias><ofd:MultiMedia ID="40" Type="Image" Format="PNG"><ofd:MediaFile>round.png</ofd:MediaFile>)"
        R"(</ofd:MultiMedia><ofd:MultiMedia ID="41" Type="Image" Format="JPEG"><ofd:MediaFile>round.jpg</ofd:MediaFile>)"
        R"(</ofd:MultiMedia><ofd:MultiMedia ID="42" Type="Image" Format="BMP"><ofd:MediaFile>mask.bmp</ofd:MediaFile>)"
        R"(</ofd:MultiMedia><ofd:MultiMedia ID="46" Type="Image" Format="GBIG2"><ofd:MediaFile>page.jb2</ofd:MediaFile>)"
        R"(</ofd:MultiMedia></ofd:MultiMedias>)";
    // Object 43 is drawn half transparent, 44 uses resource 42 as its mask, 45 has no CTM and a
    // dashed border with rounded corners, and 47 draws the JBIG2 page.
    const std::string objects =
        R"(<ofd:ImageObject ID="43" Boundary="10 10 40 40" CTM="40 0 0 40 0 0" ResourceID="40" Alpha="200"/>)"
        R"(<ofd:ImageObject ID="44" Boundary="60 10 40 40" CTM="40 0 0 40 0 0" ResourceID="41" ImageMask="42"/>)"
        R"(<ofd:ImageObject ID="45" Boundary="10 60 40 20" ResourceID="42"><ofd:Border LineWidth="1" )"
        R"(HorizonalCornerRadius="2" VerticalCornerRadius="3" DashOffset="1" DashPattern="1 2">)"
        R"(<ofd:BorderColor Value="0 128 0"/></ofd:Border></ofd:ImageObject>)"
        R"(<ofd:ImageObject ID="47" Boundary="60 60 40 40" CTM="40 0 0 40 0 0" ResourceID="46"/>)";
    PackageBuilder package = OnePage(objects, "", documentRes);
    package.Add("Doc_0/Res/round.png", Encoded(Picture(12), "PNG"))
        .Add("Doc_0/Res/round.jpg", Encoded(Picture(12), "JPEG"))
        .Add("Doc_0/Res/mask.bmp", Encoded(Picture(8).convertToFormat(QImage::Format_Mono), "BMP"))
        .Add("Doc_0/Res/page.jb2", Jbig2Page());
    return package;
}

// Units that nest, and one that holds itself.
PackageBuilder CompositeDocument()
{
    // The same square is filled by unit 50 and stroked by unit 51.
    const std::string square = "M 0 0 L 5 0 L 5 5 L 0 5 C";
    // Unit 50 holds a filled path and refers to unit 51. Unit 54's only object refers to unit 54
    // itself, so following its ResourceID leads back to the same unit.
    const std::string documentRes =
        R"(<ofd:CompositeGraphicUnits><ofd:CompositeGraphicUnit ID="50" Width="10" Height="10"><ofd:Content>)"
        + Path(1, R"(Boundary="0 0 10 10" Fill="true")", square)
        + R"(<ofd:CompositeObject ID="2" Boundary="5 5 5 5" ResourceID="51"/></ofd:Content></ofd:CompositeGraphicUnit>)"
          R"(<ofd:CompositeGraphicUnit ID="51" Width="5" Height="5"><ofd:Content>)"
        + Path(3, R"(Boundary="0 0 5 5" Stroke="true")", square)
        + R"(</ofd:Content></ofd:CompositeGraphicUnit><ofd:CompositeGraphicUnit ID="54" Width="5" Height="5">)"
          R"(<ofd:Content><ofd:CompositeObject ID="4" Boundary="0 0 5 5" ResourceID="54"/></ofd:Content>)"
          R"(</ofd:CompositeGraphicUnit></ofd:CompositeGraphicUnits>)";
    // Object 53 draws unit 50 scaled four times, and object 55 draws the self-referencing unit 54.
    const std::string objects = R"(<ofd:CompositeObject ID="53" Boundary="20 20 40 40" CTM="4 0 0 4 0 0" ResourceID="50"/>)"
                                R"(<ofd:CompositeObject ID="55" Boundary="70 20 10 10" ResourceID="54"/>)";
    return OnePage(objects, "", documentRes);
}

// A template under both pages, nested page blocks, a page with its own area, an outline.
PackageBuilder TemplateDocument()
{
    // The outline entry "一" jumps to page ID 1 on click, and its child "二" has no actions.
    const std::string outlines =
        R"(<ofd:Outlines><ofd:OutlineElem Title="一"><ofd:Actions><ofd:Action Event="CLICK"><ofd:Goto>)"
        R"(<ofd:Dest Type="XYZ" PageID="1" Left="0" Top="0"/></ofd:Goto></ofd:Action></ofd:Actions>)"
        R"(<ofd:OutlineElem Title="二"/></ofd:OutlineElem></ofd:Outlines>)";
    // Block 61 holds path 62 and the nested block 63, which holds path 64. Both pages use these
    // same blocks.
    const std::string blocks = R"(<ofd:PageBlock ID="61">)" + Path(62, R"(Boundary="0 0 10 10" Stroke="true")", "M 0 0 L 10 10")
                             + R"(<ofd:PageBlock ID="63">)" + Path(64, R"(Boundary="10 0 10 10" Fill="true")", "M 0 0 L 10 0 L 0 10 C")
                             + "</ofd:PageBlock></ofd:PageBlock>";
    // Page 0 has its own Content.xml with its own physical and crop boxes. It names template 60 in
    // the foreground, while Document.xml declares that template with ZOrder Background.
    const std::string ownArea = kDecl + "<ofd:Page" + kNs + R"(><ofd:Template TemplateID="60" ZOrder="Foreground"/>)"
                              + "<ofd:Area><ofd:PhysicalBox>0 0 100 50</ofd:PhysicalBox><ofd:CropBox>5 5 90 40</ofd:CropBox>"
                              + "</ofd:Area><ofd:Content><ofd:Layer ID=\"65\" Type=\"Foreground\">" + blocks
                              + "</ofd:Layer></ofd:Content></ofd:Page>";
    PackageBuilder package;
    package.Add("OFD.xml", OfdXml())
        .Add("Doc_0/Document.xml",
             DocumentXml(2, R"(<ofd:TemplatePage ID="60" BaseLoc="Tpls/Tpl_0/Content.xml" ZOrder="Background"/>)", outlines))
        .Add("Doc_0/Tpls/Tpl_0/Content.xml", PageContentXml(Path(66, R"(Boundary="0 0 200 5" Stroke="true")", "M 0 2 L 200 2")))
        .Add("Doc_0/Pages/Page_0/Content.xml", ownArea)
        .Add("Doc_0/Pages/Page_1/Content.xml", PageContentXml(blocks, 60));
    return package;
}

PackageBuilder AnnotatedDocument()
{
    // Annotations.xml maps page ID 1 to Page_0/Annotation.xml, a path relative to the Annots
    // folder. That file holds a watermark with a drawn appearance, a hidden link with no
    // appearance, and a NoZoom highlight whose appearance is empty.
    PackageBuilder package;
    package.Add("OFD.xml", OfdXml())
        .Add("Doc_0/Document.xml", DocumentXml(1, "", "<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>"))
        .Add("Doc_0/Pages/Page_0/Content.xml", PageContentXml(""))
        .Add("Doc_0/Annots/Annotations.xml",
             "<ofd:Annotations" + kNs + R"(><ofd:Page PageID="1"><ofd:FileLoc>Page_0/Annotation.xml</ofd:FileLoc></ofd:Page>)"
             + "</ofd:Annotations>")
        .Add("Doc_0/Annots/Page_0/Annotation.xml",
             "<ofd:PageAnnot" + kNs + R"(><ofd:Annot ID="1" Type="Watermark" Creator="seeds" LastModDate="2024-01-01">)"
             R"(<ofd:Remark>note</ofd:Remark><ofd:Parameters><ofd:Parameter Name="a">1</ofd:Parameter></ofd:Parameters>)"
             R"(<ofd:Appearance Boundary="50 50 20 20">)"
             + Path(2, R"(Boundary="0 0 20 20" Fill="true")", "M 0 0 L 20 0 L 20 20 C", R"(<ofd:FillColor Value="0 0 255"/>)")
             + R"(</ofd:Appearance></ofd:Annot><ofd:Annot ID="3" Type="Link" Visible="false"/>)"
               R"(<ofd:Annot ID="4" Type="Highlight" NoZoom="true"><ofd:Appearance Boundary="0 0 10 10"/></ofd:Annot>)"
               "</ofd:PageAnnot>");
    return package;
}

PackageBuilder AttachmentDocument()
{
    // Three attachments are declared: one whose FileLoc is relative to Attachs, one with a path
    // from the package root, and one with no FileLoc at all. The invoice holds one filled goods
    // entry and one empty one.
    PackageBuilder package;
    package.Add("OFD.xml", OfdXml())
        .Add("Doc_0/Document.xml", DocumentXml(1, "", "<ofd:Attachments>Attachs/Attachments.xml</ofd:Attachments>"))
        .Add("Doc_0/Pages/Page_0/Content.xml", PageContentXml(""))
        .Add("Doc_0/Attachs/Attachments.xml",
             "<ofd:Attachments" + kNs + R"(><ofd:Attachment ID="1" Name="invoice" Format="xml" Size="1.5" Visible="true")"
             R"( CreationDate="2024-01-01" Usage="invoice"><ofd:FileLoc>invoice.xml</ofd:FileLoc></ofd:Attachment>)"
             R"(<ofd:Attachment ID="2" Name="note" Format="txt"><ofd:FileLoc>/Doc_0/Attachs/note.txt</ofd:FileLoc>)"
             R"(</ofd:Attachment><ofd:Attachment ID="3" Name="nowhere"/></ofd:Attachments>)")
        .Add("Doc_0/Attachs/invoice.xml",
             R"(<fp:eInvoice xmlns:fp="http://www.edrm.org.cn/schema/e-invoice/2019"><fp:InvoiceCode>0123</fp:InvoiceCode>)"
             R"(<fp:InvoiceNo>1</fp:InvoiceNo><fp:Buyer><fp:BuyerName>甲</fp:BuyerName></fp:Buyer><fp:GoodsInfos>)"
             R"(<fp:GoodsInfo><fp:Item>货物</fp:Item></fp:GoodsInfo><fp:GoodsInfo/></fp:GoodsInfos></fp:eInvoice>)")
        .Add("Doc_0/Attachs/note.txt", "plain text");
    return package;
}

// The list holds one seal signature at Sign_0/Signature.xml. It serves both inside SignedDocument
// and as a seed for the signature-file reader. Here the element is spelled MaxSignId, while the
// signatures-nodes seed uses MaxSignID.
const std::string kSignatures = "<ofd:Signatures" + kNs + "><ofd:MaxSignId>2</ofd:MaxSignId>"
                                R"(<ofd:Signature ID="1" Type="Seal" BaseLoc="Sign_0/Signature.xml"/></ofd:Signatures>)";

std::string SignatureXml(const std::string& seal)
{
    // `seal` is inserted after the StampAnnot inside SignedInfo. SignedValue points at the file
    // that SignedDocument writes beside this one.
    return kDecl + "<ofd:Signature" + kNs + R"(><ofd:SignedInfo><ofd:Provider ProviderName="seeds" Version="1" Company="c"/>)"
         + "<ofd:SignatureMethod>1.2.156.10197.1.501</ofd:SignatureMethod>"
           "<ofd:SignatureDateTime>20240102030405Z</ofd:SignatureDateTime><ofd:References CheckMethod=\"SM3\">"
           R"(<ofd:Reference FileRef="/OFD.xml"><ofd:CheckValue>AA==</ofd:CheckValue></ofd:Reference>)"
           R"(<ofd:Reference FileRef="/Doc_0/Document.xml"><ofd:CheckValue>BBBB</ofd:CheckValue></ofd:Reference>)"
           R"(</ofd:References><ofd:StampAnnot ID="1" PageRef="1" Boundary="20 20 40 40" Clip="0 0 20 20"/>)"
         + seal + "</ofd:SignedInfo><ofd:SignedValue>/Doc_0/Signs/Sign_0/SignedValue.dat</ofd:SignedValue></ofd:Signature>";
}

// A one-page document with one seal signature over it.
PackageBuilder SignedDocument(const std::string& signedValue)
{
    PackageBuilder package;
    package.Add("OFD.xml", OfdXml("Doc_0/Document.xml", "/Doc_0/Signs/Signatures.xml"))
        .Add("Doc_0/Document.xml", DocumentXml(1))
        .Add("Doc_0/Pages/Page_0/Content.xml", PageContentXml(""))
        .Add("Doc_0/Signs/Signatures.xml", kDecl + kSignatures)
        .Add("Doc_0/Signs/Sign_0/Signature.xml", SignatureXml(""))
        .Add("Doc_0/Signs/Sign_0/SignedValue.dat", signedValue);
    return package;
}

// The key, certificate and seal pieces every signed seed is made from.
struct Signer {
    // key is declared before cert, so it is built first; cert's initializer uses key.get().
    ofdSign::PKey key = ofdSign::MakeSm2Key();
    std::string cert = ofdSign::MakeCertificate(ofdSign::CertSpec(), key.get());

    ofdSign::SealSpec SealSpecFor(const std::string& type, const std::string& picture) const
    {
        // The resulting spec carries only this signer's certificate and the given picture type and
        // bytes.
        ofdSign::SealSpec sealSpec;
        sealSpec.certList = {cert};
        sealSpec.pictureType = type;
        sealSpec.picture = picture;
        return sealSpec;
    }
    std::string GbValue(const ofdSign::SealSpec& sealSpec, bool withTimeStamp = false) const
    {
        ofdSign::SignedValueOptions options;
        if (withTimeStamp)
            options.timeStamp = [](const std::string&) { return std::string("time stamp"); };
        // A GB seal is made from the spec and then wrapped in a GB signed value over the fixed
        // text "digest".
        return ofdSign::MakeGbSignedValue(ofdSign::MakeGbSeal(sealSpec, cert, key.get()), "digest", cert, key.get(),
                                          options);
    }
    // The GM signed value this system writes.
    std::string GmValue(const ofdSign::SealSpec& sealSpec) const
    {
        const std::string seal = ofdSign::MakeGmSeal(sealSpec, cert, key.get());
        const std::string signature = ofdSign::Sm2Sign(key.get(), "to be signed");
        const ofdAlg::Bytes digest = {0x11, 0x22, 0x33};
        // out is a 65,536-byte buffer (1 << 16), and capacity is passed to ElectronicSignature
        // together with it.
        unsigned int capacity = 1 << 16;
        ofdAlg::Bytes out(capacity);
        const int result = ofdAlg::GMSealParser().ElectronicSignature(
            reinterpret_cast<const unsigned char*>(seal.data()), seal.size(), "1.2.156.10197.1.501", digest.data(),
            digest.size(), reinterpret_cast<const unsigned char*>(cert.data()), cert.size(),
            reinterpret_cast<const unsigned char*>(signature.data()), signature.size(), out.data(), capacity);
        // On success the first `capacity` bytes of out are kept. On failure the result is empty,
        // and it is still written as a seed.
        return result == 0 ? std::string(out.begin(), out.begin() + capacity) : std::string();
    }
};

void AddPackages(SeedFolder& seeds, const Signer& signer)
{
    const std::string png = Encoded(Picture(16), "PNG");
    // This is a zipped one-page document with a filled square. It serves as the picture of the
    // seal whose picture type is "ofd".
    const std::string sealDocument = Zip(OnePage(Path(1, R"(Boundary="0 0 40 40" Fill="true")", "M 0 0 L 40 0 L 40 40 L 0 40 C",
                                                      R"(<ofd:FillColor Value="255 0 0"/>)"), "", ""));
    const std::pair<const char*, PackageBuilder> packages[] = {
        {"text.ofd", TextDocument()},
        {"paths.ofd", PathDocument()},
        {"images.ofd", ImageDocument()},
        {"composite.ofd", CompositeDocument()},
        {"templates.ofd", TemplateDocument()},
        {"annotations.ofd", AnnotatedDocument()},
        {"attachments.ofd", AttachmentDocument()},
        {"signed-gb.ofd", SignedDocument(signer.GbValue(signer.SealSpecFor("png", png)))},
        {"signed-gm.ofd", SignedDocument(signer.GmValue(signer.SealSpecFor("png", png)))},
        {"signed-ofd-picture.ofd", SignedDocument(signer.GbValue(signer.SealSpecFor("ofd", sealDocument)))},
    };
    // Each of the ten packages goes to all three package targets, which makes thirty files.
    for (const auto& [name, package] : packages)
        seeds.AddPackage(name, Zip(package));

    PackageBuilder hostile;
    // These entry names cover parent references, an absolute path, backslash separators and a "."
    // segment. They go only to the extractor target, which aborts when anything lands outside its
    // destination.
    hostile.AddStandardDocument({""})
        .Add("../escape.txt", "x")
        .Add("/absolute.txt", "x")
        .Add("a/../../up.txt", "x")
        .Add("b\\..\\..\\back.txt", "x")
        .AddDir("dir/")
        .Add("dir/./dot.txt", "x");
    seeds.Add(kZip, "hostile-names.zip", Zip(hostile));
}

// The certificates a seal carries become certificate seeds.
void AddSealCertificates(SeedFolder& seeds, const std::string& name, const std::string& der)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
    const ofdAlg::GMSealParser parser;
    std::vector<ofdAlg::Bytes> certs;
    ofdAlg::Struct_SES_SESEAL gm;
    // Both layouts are tried, and each contributes only when its parse returns 0. A GM seal adds
    // its certList and then its own cert, so two list entries give name-0 and name-1 from the list
    // and name-2 from the cert.
    if (parser.Func_AnalySESeal_GMT0031(bytes, der.size(), &gm) == 0) {
        certs = gm.certList;
        certs.push_back(gm.cert);
    }
    ofdAlg::GB_SESEAL gb;
    if (parser.Func_AnalySESeal_GB(bytes, der.size(), &gb) == 0)
        certs.push_back(gb.cert);
    for (size_t i = 0; i < certs.size(); ++i)
        seeds.Add(kCert, name + "-" + std::to_string(i) + ".der", std::string(certs[i].begin(), certs[i].end()));
}

void AddSeals(SeedFolder& seeds, const Signer& signer)
{
    const std::string png = Encoded(Picture(16), "PNG");
    ofdSign::SealSpec extended = signer.SealSpecFor("png", png);
    // The second extension has an empty value.
    extended.extensions = {{"1.2.3.4", "extension"}, {"1.2.156.1", ""}};
    // The extra certificate comes from a fresh key, so the list holds two different certificates.
    extended.certList.push_back(ofdSign::MakeCertificate(ofdSign::CertSpec(), ofdSign::MakeSm2Key().get()));
    const std::pair<const char*, std::string> seals[] = {
        {"gm-seal.esl", ofdSign::MakeGmSeal(signer.SealSpecFor("png", png), signer.cert, signer.key.get())},
        {"gb-seal.esl", ofdSign::MakeGbSeal(signer.SealSpecFor("png", png), signer.cert, signer.key.get())},
        {"gm-seal-extensions.esl", ofdSign::MakeGmSeal(extended, signer.cert, signer.key.get())},
        {"gb-seal-ofd-picture.esl", ofdSign::MakeGbSeal(signer.SealSpecFor("ofd", "PK\x03\x04"), signer.cert, signer.key.get())},
    };
    for (const auto& [name, der] : seals) {
        // Each seal also hands the certificates inside it to the certificate target.
        seeds.Add(kSeal, name, der);
        AddSealCertificates(seeds, name, der);
    }
    seeds.Add(kSeal, "gb-value.dat", signer.GbValue(signer.SealSpecFor("png", png)));
    // This value has a time stamp, and its "jpg" picture is just a short text.
    seeds.Add(kSeal, "gb-value-timestamp.dat", signer.GbValue(signer.SealSpecFor("jpg", "jpeg"), true));
    seeds.Add(kSeal, "gm-value.dat", signer.GmValue(signer.SealSpecFor("png", png)));
}

void AddCertificates(SeedFolder& seeds, const Signer& signer)
{
    ofdSign::CertSpec chinese;
    chinese.subject = {{"C", "CN"}, {"O", "测试单位"}, {"OU", "部门"}, {"CN", "张三"}};
    chinese.bmpStrings = true;
    // 0x7fffffff is the largest positive 32-bit serial.
    chinese.serial = 0x7fffffff;
    ofdSign::CertSpec old;
    old.version1 = true;
    ofdSign::CertSpec keyId;
    keyId.subjectKeyId = "id";
    // The 1024-bit RSA key is used both for the certificate that also takes the chinese spec and
    // for the plain RSA certificate.
    const ofdSign::PKey rsa = ofdSign::MakeRsaKey(1024);
    seeds.Add(kCert, "sm2.der", signer.cert);
    seeds.Add(kCert, "bmp-names.der", ofdSign::MakeCertificate(chinese, signer.key.get()));
    seeds.Add(kCert, "version1.der", ofdSign::MakeCertificate(old, signer.key.get()));
    seeds.Add(kCert, "issued.der", ofdSign::MakeCertificate(keyId, signer.key.get(), rsa.get(), &chinese));
    seeds.Add(kCert, "rsa.der", ofdSign::MakeCertificate(ofdSign::CertSpec(), rsa.get()));
}

void AddTexts(SeedFolder& seeds, const Signer& signer)
{
    // Twelve texts cover empty input, each padding length, truncated and padding-only input, two
    // groups joined, CRLF line breaks, spaces, leading non-ASCII bytes, and unpadded input.
    const std::string texts[] = {"", "QQ==", "QUI=", "QUJD", "Q", "QQ=", "====", "QQ==QUI=", "QU\r\nJD\r\n",
                                 " Q U J D ", "\xff\xfe\x80QUJD", "4K6V5Lit5paH"};
    for (size_t i = 0; i < std::size(texts); ++i)
        seeds.Add(kBase64, "text-" + std::to_string(i), texts[i]);
    // The signer's certificate is encoded as a realistic long text.
    seeds.Add(kBase64, "certificate", ofdAlg::AlgorithmMgr().base64Encode(
                                          reinterpret_cast<const unsigned char*>(signer.cert.data()),
                                          static_cast<int>(signer.cert.size())));

    // Seven path strings cover every operator, arcs with zero radii, repeated operand groups,
    // exponent, signed and overflowing numbers, nan and inf, commas and lowercase letters, and
    // operators without operands.
    const std::string paths[] = {
        "M 0 0 L 10 10 C",
        "S 0 0 L 10 0 Q 15 5 10 10 B 5 15 0 15 0 10 C",
        "M 0 0 A 5 5 30 1 0 10 10 A 5 5 0 0 1 0 0 A 0 3 0 0 0 4 4",
        "M 0 0 L 1 1 2 2 3 3 Q 1 2 3 4 5 6 B 1 2 3 4 5 6 7 8 9 10 11 12",
        "M 1e3 -2.5E-1 L .5 -.5 L +3 4e L 1e400 -1e400 L nan inf",
        "M0,0L10,10l5 5 C C C L",
        "B 1 2 A 1 Q M",
    };
    for (size_t i = 0; i < std::size(paths); ++i)
        seeds.Add(kPathData, "path-" + std::to_string(i), paths[i]);

    seeds.Add(kSignatureFiles, "signatures.xml", kDecl + kSignatures);
    // This seed has one signature without attributes and one empty signature element.
    seeds.Add(kSignatureFiles, "signatures-nodes.xml",
              kDecl + "<ofd:Signatures" + kNs + "><ofd:MaxSignID>9</ofd:MaxSignID><ofd:Signature ID=\"1\"/>"
                  R"(<ofd:Signature ID="2" Type="Sign" BaseLoc="/Doc_0/Signs/Sign_1/Signature.xml"/><ofd:Signature/>)"
                  "</ofd:Signatures>");
    seeds.Add(kSignatureFiles, "signature.xml", SignatureXml(""));
    seeds.Add(kSignatureFiles, "signature-seal.xml",
              SignatureXml("<ofd:Seal><ofd:BaseLoc>/Doc_0/Signs/Sign_0/Seal.esl</ofd:BaseLoc></ofd:Seal>"));
}

// The sample documents, and the seals, signed values and signature files inside them.
void AddSamples(SeedFolder& seeds, const std::string& folder)
{
    std::error_code ec;
    // Passing ec makes a missing keys folder end the loop at once instead of throwing, and any
    // iteration error stops the loop as well.
    for (fs::directory_iterator it(folder + "/keys", ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".esl") {
            const std::string der = ofdTest::ReadText(it->path().string());
            seeds.Add(kSeal, it->path().filename().string(), der);
            AddSealCertificates(seeds, it->path().stem().string(), der);
        }
    }
    for (const std::string& file : ofdTest::CorpusFiles(folder)) {
        const std::string stem = fs::path(file).stem().string();
        // The whole sample file also becomes a package seed under its own file name.
        seeds.AddPackage(fs::path(file).filename().string(), ofdTest::ReadText(file));
        const ofdZlib::TempFolder scratch("seeds-");
        // Each sample is extracted into its own scratch folder, so entries from different samples
        // never mix.
        ofdZlib::zlibHelper::ZipExtract(file.c_str(), scratch.Path().c_str());
        for (fs::recursive_directory_iterator it(scratch.Path(), ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            const std::string extension = it->path().extension().string();
            // The name is the stem plus the relative path with '/' turned into '_'. For example,
            // a.ofd holding Doc_0/Signs/Sign_0/SignedValue.dat gives
            // a-Doc_0_Signs_Sign_0_SignedValue.dat.
            std::string seed = stem + "-" + fs::relative(it->path(), scratch.Path()).string();
            std::replace(seed.begin(), seed.end(), '/', '_');
            // .esl and .dat files go to the seal target, and signature lists and signature files
            // go to the signature-file reader.
            if (extension == ".esl" || extension == ".dat")
                seeds.Add(kSeal, seed, ofdTest::ReadText(it->path().string()));
            else if (name == "Signatures.xml" || name == "Signature.xml")
                seeds.Add(kSignatureFiles, seed, ofdTest::ReadText(it->path().string()));
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_seeds OUT\n";
        // 64 is the usage-error exit status, the same one the ofd tool tests expect.
        return 64;
    }
    SeedFolder seeds(argv[1]);
    // A single signer means every signed seed shares one SM2 key and certificate.
    const Signer signer;
    AddPackages(seeds, signer);
    AddSeals(seeds, signer);
    AddCertificates(seeds, signer);
    AddTexts(seeds, signer);
    AddSamples(seeds, SOLVANE_CORPUS_DIR);
    // Every adder runs before this check, so one failed write still leaves all the other seeds
    // written.
    if (!seeds.Ok()) {
        std::cerr << "cannot write every seed into " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
