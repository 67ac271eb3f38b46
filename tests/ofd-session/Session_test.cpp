/*
 * Exercises the document session against packages built on the fly in a per-test scratch folder:
 * opening and its error lines, rendering at a given zoom and rotation, reloading, saving, undo,
 * warnings, lazy page extraction and use from several threads at once. SessionTest supplies the
 * shared helpers: At for paths in the scratch folder, Document for a package whose pages each hold
 * kText and kPath, Open that records a refused file as a failure, and Render for one page image.
 * StampWorkflowTest builds on it by creating a software key with the command-line tool before each
 * test, so its logins, stamps and seal checks run against that key and a trust folder inside
 * scratch. PageGeometry and the trusted-certificate helpers are checked on their own.
 */
#include "CertificateMaker.h"
#include "DocumentSession.h"
#include "FolderDisposal.h"
#include "PackageBuilder.h"
#include "PageGeometry.h"
#include "SealMaker.h"
#include "SignedPackage.h"
#include "StampWorkflow.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "ToolRun.h"
#include "TrustFolder.h"
#include "TrustStore.h"
#include "Units.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

using ofdSession::DocumentSession;
using ofdSession::RenderRequest;
using ofdTest::PackageBuilder;

namespace {

// Page content shared by most packages: one text object with a fixed font, size and fill colour,
// so renders of the same page can be compared pixel for pixel.
const std::string kText =
    R"(<ofd:TextObject ID="1" Boundary="10 10 150 20" Font="1" Size="8"><ofd:FillColor Value="0 0 128"/><ofd:TextCode X="0" Y="8">文档 Session</ofd:TextCode></ofd:TextObject>)";
// A path object of two separate line segments, giving renders and object counts a second, non-text
// object.
const std::string kPath =
    R"(<ofd:PathObject ID="2" Boundary="20 40 100 60" LineWidth="2"><ofd:StrokeColor Value="200 0 0"/><ofd:AbbreviatedData>M 0 0 L 100 60 M 0 60 L 50 0</ofd:AbbreviatedData></ofd:PathObject>)";

// The share of pixels whose colours differ clearly; 1 for images of different sizes.
double DifferingShare(const QImage& a, const QImage& b)
{
    // Images of other dimensions count as wholly different rather than being compared pixel by
    // pixel.
    if (a.size() != b.size())
        return 1;
    // Both images are brought to one 32-bit format, so pixel() returns comparable colours whatever
    // format each was rendered in.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    long differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            // A pixel differs when its summed channel differences exceed 96. White against pure
            // red gives 0 + 255 + 255 = 510 and counts, while a one-step shift in each channel (3)
            // from antialiasing does not. Alpha is ignored.
            differing += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 96;
        }
    }
    // Divides by the pixel count, so 1% of pixels differing gives 0.01, the unit the callers'
    // thresholds use.
    return static_cast<double>(differing) / (x.width() * x.height());
}

// Fixture whose scratch folder is created for each test and holds every package, saved copy and
// trust folder the tests write.
class SessionTest : public ::testing::Test {
protected:
    std::string At(const std::string& name) const { return scratch.Path() + "/" + name; }

    // Writes a package of `pages` identical pages and returns its path. A failed write is
    // recorded, but the path is still returned, so Open reports the problem next.
    std::string Document(const std::string& name, int pages = 3)
    {
        PackageBuilder package;
        package.AddStandardDocument(std::vector<std::string>(static_cast<size_t>(pages), kText + kPath));
        EXPECT_TRUE(package.WriteZip(At(name)));
        return At(name);
    }

    // Returns the session, or null after recording the open error text as a test failure.
    std::unique_ptr<DocumentSession> Open(const std::string& file)
    {
        std::string error;
        auto session = DocumentSession::Open(file, error);
        EXPECT_TRUE(session) << error;
        return session;
    }

    // Builds a fresh request on each call, so no cancel flag or earlier setting carries over. Only
    // the image is kept; a null image stands for a refusal or a cancellation.
    static QImage Render(const DocumentSession& session, int page, float zoom, int rotation = 0)
    {
        RenderRequest request;
        request.pageIndex = page;
        request.zoom = zoom;
        request.rotation = rotation;
        return session.Render(request).image;
    }

    ofdZlib::TempFolder scratch;
};

// Covers each way opening can fail: a missing file, a directory, plain text, a zip without
// OFD.xml, and a real package cut to its first 300 bytes.
TEST_F(SessionTest, OpeningGivesOneLineNamingTheFileAndWhy)
{
    PackageBuilder noEntry;
    noEntry.Add("readme.txt", "x");
    ASSERT_TRUE(noEntry.WriteZip(At("plain.zip")));
    ofdTest::WriteText(At("text.ofd"), "not a zip");
    // Cutting a valid package keeps a zip start but loses the directory at its end, so this case
    // must be told apart from text that is no zip at all.
    ofdTest::WriteText(At("truncated.ofd"), ofdTest::ReadText(Document("whole.ofd")).substr(0, 300));
    ::mkdir(At("folder.ofd").c_str(), 0700);
    const struct {
        std::string file;
        std::string reason;
    } cases[] = {
        {At("missing.ofd"), "文件不存在"},
        {At("folder.ofd"), "不是可读的文件"},
        {At("text.ofd"), "不是OFD文件（无法识别的压缩包）"},
        {At("plain.zip"), "不是OFD文件（缺少OFD.xml）"},
        {At("truncated.ofd"), "压缩包不完整或已损坏"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(DocumentSession::Open(c.file, error));
        // Compares the whole message, so any change to the prefix, the full-width colon or the
        // reason wording fails here.
        EXPECT_EQ("无法打开文件 " + c.file + "：" + c.reason, error);
    }
}

TEST_F(SessionTest, ThePrivateFolderIsPrivateAndGoesWithTheSession)
{
    auto session = Open(Document("doc.ofd"));
    const std::string folder = session->PrivateFolder();
    struct stat st;
    ASSERT_EQ(0, ::stat(folder.c_str(), &st));
    // Only the owner's permission bits may be set on the private folder.
    EXPECT_EQ(0700u, st.st_mode & 0777);
    // The working folder must lie inside the private folder, so removing the private folder also
    // removes the extracted document.
    EXPECT_EQ(folder, session->WorkingFolder().substr(0, folder.size()));
    session.reset();
    // Waits for pending folder disposal before checking, so the result does not depend on when the
    // removal finishes.
    ofdZlib::FolderDisposal::Wait();
    EXPECT_FALSE(ofdTest::Exists(folder));
}

TEST_F(SessionTest, EachRenderUsesItsOwnZoomAndRotation)
{
    auto session = Open(Document("doc.ofd"));
    const QImage one = Render(*session, 0, 1.0f);
    const QImage two = Render(*session, 0, 2.0f);
    // At zoom 1 one point is one pixel. A4 is 210 × 297 mm: 210 / 25.4 × 72 = 595.3 and 297 / 25.4
    // × 72 = 841.9, both cut to whole pixels.
    EXPECT_EQ(QSize(595, 841), one.size()) << "A4 at 72 pixels per inch";
    // Doubling is applied before truncation: 1190.55 × 1683.78 gives 1190 × 1683, not twice 841.
    EXPECT_EQ(QSize(1190, 1683), two.size());
    const QImage turned = Render(*session, 0, 1.0f, 90);
    // The unturned render is turned with Qt and compared with the session's own turned render. Up
    // to 0.2% of the pixels may differ.
    EXPECT_LT(DifferingShare(one.transformed(QTransform().rotate(90)), turned), 0.002)
        << "a quarter turn draws the same page turned (glyph edges may fall on other pixels)";
}

TEST_F(SessionTest, RenderingStopsWhenCancelledAndRefusesPagesOutside)
{
    auto session = Open(Document("doc.ofd"));
    // The flag is set before rendering starts, so the render must return cancelled without an
    // image.
    std::atomic<bool> cancel{true};
    RenderRequest request;
    request.cancel = &cancel;
    const ofdSession::RenderResult cancelled = session->Render(request);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_TRUE(cancelled.image.isNull());

    // Resetting the request clears the cancel pointer, so the next refusal is judged on the page
    // index alone.
    request = RenderRequest();
    // Index 3 is one past the last page of the three-page document. It is reported as an error,
    // not as a cancellation.
    request.pageIndex = 3;
    const ofdSession::RenderResult outside = session->Render(request);
    EXPECT_TRUE(outside.image.isNull());
    EXPECT_FALSE(outside.cancelled);
    EXPECT_FALSE(outside.error.empty());
}

// Two documents rendered at two zooms on two threads, while a third is reloaded over and
// over, give exactly the images each gives alone.
// Sessions verify side by side, sharing one trust store, as the tool's batch does.
TEST_F(SessionTest, SessionsVerifyConcurrentlySharingATrustStore)
{
    // One SM2 key makes both the certificate and the seal, so putting that one certificate in the
    // trust store makes every signature trusted.
    const ofdSign::PKey key = ofdSign::MakeSm2Key();
    const std::string cert = ofdSign::MakeCertificate(ofdSign::CertSpec(), key.get());
    ofdSign::SealSpec sealSpec;
    sealSpec.picture = "\x89PNG";
    sealSpec.certList = {cert};
    const std::string seal = ofdSign::MakeGbSeal(sealSpec, cert, key.get());
    ofdTest::SignatureRecipe recipe;
    recipe.seal = seal;
    // Four packages each get one signature over kText. Its signed value is computed from the SM3
    // digest of the XML handed to the callback.
    std::vector<std::unique_ptr<DocumentSession>> sessions;
    for (int i = 0; i < 4; ++i) {
        PackageBuilder package;
        package.AddStandardDocument({kText});
        ofdTest::AddSignature(package, recipe, [&](const std::string& xml) {
            return ofdSign::MakeGbSignedValue(seal, ofdTest::Sm3Of(xml), cert, key.get());
        });
        const std::string file = At("signed-" + std::to_string(i) + ".ofd");
        ASSERT_TRUE(package.WriteZip(file));
        sessions.push_back(Open(file));
    }
    ofdBase::VerifyOptions options;
    // One trust store is built once and reaches every thread through the same options object,
    // which is captured by reference.
    options.trust = ofdAlg::TrustStore::FromCertificates({ofdAlg::Bytes(cert.begin(), cert.end())});
    std::atomic<int> trusted{0};
    std::vector<std::thread> threads;
    for (const auto& session : sessions) {
        threads.emplace_back([&, s = session.get()] {
            for (int round = 0; round < 3; ++round) {
                const std::vector<ofdSession::SignatureReport> reports = s->VerifyAll(options);
                // A round counts only when there is exactly one report, that report is valid, and
                // its trust check passed.
                trusted += reports.size() == 1 && reports[0].result.valid
                    && reports[0].result.Get(ofdBase::Check::Trust).outcome == ofdBase::CheckOutcome::Passed;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Four sessions times three rounds gives 12, so any failed or missing report lowers the count.
    EXPECT_EQ(12, trusted.load());
}

TEST_F(SessionTest, DocumentsRenderConcurrentlyWhileAnotherReloads)
{
    auto first = Open(Document("a.ofd"));
    auto second = Open(Document("b.ofd"));
    auto third = Open(Document("c.ofd"));
    const float zooms[] = {1.0f, 1.7f};
    DocumentSession* sessions[] = {first.get(), second.get()};
    // Reference images are rendered on one thread first, each document at its own zoom, so later
    // renders can be compared with exact QImage equality.
    std::vector<QImage> expected[2];
    for (int d = 0; d < 2; ++d) {
        for (int page = 0; page < 3; ++page)
            expected[d].push_back(Render(*sessions[d], page, zooms[d]));
    }
    std::atomic<int> mismatches{0};
    std::atomic<bool> done{false};
    // The reloader keeps replacing the third session's document and rendering from it until the
    // renderers are done.
    std::thread reloader([&] {
        while (!done) {
            std::string error;
            EXPECT_TRUE(third->Reload(error)) << error;
            Render(*third, 0, 0.5f);
        }
    });
    std::vector<std::thread> renderers;
    for (int d = 0; d < 2; ++d) {
        renderers.emplace_back([&, d] {
            for (int round = 0; round < 20; ++round) {
                for (int page = 0; page < 3; ++page)
                    mismatches += Render(*sessions[d], page, zooms[d]) == expected[d][page] ? 0 : 1;
            }
        });
    }
    for (std::thread& t : renderers)
        t.join();
    // done is set only after both renderers have joined, so the reloads overlap the whole
    // rendering period.
    done = true;
    reloader.join();
    EXPECT_EQ(0, mismatches);
}

TEST_F(SessionTest, AFailedReloadKeepsTheDocument)
{
    auto session = Open(Document("doc.ofd"));
    // Keeps the document pointer to check that a failed reload leaves that same object in place,
    // not merely an equal one.
    const auto before = session->Document();
    // Deleting the document's XML from the working folder makes the next reload fail.
    ASSERT_EQ(0, std::remove((session->WorkingFolder() + "/Doc_0/Document.xml").c_str()));
    std::string error;
    EXPECT_FALSE(session->Reload(error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(before, session->Document());
    // The page count still comes from the kept document.
    EXPECT_EQ(3, session->PageCount());
}

TEST_F(SessionTest, AFailedSaveLeavesTheFileAndTheChangeMark)
{
    const std::string file = Document("doc.ofd");
    const std::string original = ofdTest::ReadText(file);
    auto session = Open(file);
    std::string error;
    // The change writes an extra file through the document's path; success marks the session
    // modified.
    ASSERT_TRUE(session->ChangeWorkingFolder(
        [](const std::shared_ptr<const ofdBase::OFDReader>& doc, std::string&) {
            return ofdTest::WriteText(doc->GetFilePath() + "/Doc_0/extra.txt", "changed");
        },
        error));
    EXPECT_TRUE(session->IsModified());
    ::mkdir(At("folder.ofd").c_str(), 0700);
    // Saving onto a directory must fail, and the error must name the target path.
    EXPECT_FALSE(session->SaveAs(At("folder.ofd"), error));
    EXPECT_NE(std::string::npos, error.find(At("folder.ofd"))) << error;
    // A target whose parent folder does not exist also fails.
    EXPECT_FALSE(session->SaveAs(At("missing/out.ofd"), error));
    // Neither failed save may clear the change mark, move the session to the target path or alter
    // the original file.
    EXPECT_TRUE(session->IsModified());
    EXPECT_EQ(file, session->FilePath());
    EXPECT_EQ(original, ofdTest::ReadText(file));

    // Save writes back to the original path. The file then differs from before and still opens
    // with three pages.
    ASSERT_TRUE(session->Save(error)) << error;
    EXPECT_FALSE(session->IsModified());
    EXPECT_NE(original, ofdTest::ReadText(file));
    EXPECT_EQ(3, Open(file)->PageCount());
}

// A change that adds one file to the working folder, as a stamp does.
bool AddFile(DocumentSession& session, const std::string& name)
{
    std::string error;
    // Returns only whether the change succeeded; the error text stays local.
    return session.ChangeWorkingFolder(
        [&name](const std::shared_ptr<const ofdBase::OFDReader>& doc, std::string&) {
            return ofdTest::WriteText(doc->GetFilePath() + "/Doc_0/" + name, "changed");
        },
        error);
}

TEST_F(SessionTest, SavingAnUnchangedDocumentLeavesItsFileAsItIs)
{
    const std::string file = Document("doc.ofd");
    const std::string original = ofdTest::ReadText(file);
    auto session = Open(file);
    std::string error;
    ASSERT_TRUE(session->Save(error)) << error;
    // Saving with no change leaves the file's bytes untouched.
    EXPECT_EQ(original, ofdTest::ReadText(file));
    ASSERT_TRUE(session->SaveAs(At("copy.ofd"), error)) << error;
    EXPECT_EQ(original, ofdTest::ReadText(At("copy.ofd"))) << "an unchanged document is copied byte for byte";
    // SaveAs moves the session to the new path even when it only copies the file.
    EXPECT_EQ(At("copy.ofd"), session->FilePath());
}

// Past 65,535 entries the end record cannot count them: a saved document then carries the
// zip64 end records, without which strict zip tools refuse it.
TEST_F(SessionTest, ADocumentOfMoreThan65535EntriesIsSavedWithZip64EndRecords)
{
    // 35,000 pages give more than 70,000 entries, past the 65,535 that a classic end record can
    // count.
    constexpr int kPages = 35000;  // a folder and a content file each
    PackageBuilder package;
    package.AddStandardDocument(std::vector<std::string>(kPages, ""));
    ASSERT_TRUE(package.WriteZip(At("many.ofd")));
    auto session = Open(At("many.ofd"));
    // Making a change forces SaveAs to write a new package rather than copy the original bytes.
    ASSERT_TRUE(AddFile(*session, "extra.txt"));
    std::string error;
    ASSERT_TRUE(session->SaveAs(At("saved.ofd"), error)) << error;

    // The Python zipfile check exits 0 only when testzip finds no bad entry and at least 70,000
    // entries are listed.
    const std::string python = "python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                               "sys.exit(z.testzip() is not None or len(z.infolist()) < 70000)' ";
    EXPECT_EQ(0, std::system((python + At("saved.ofd")).c_str()));
    // unzip serves as a second reader only when it is installed.
    if (std::system("command -v unzip >/dev/null") == 0) {
        EXPECT_EQ(0, std::system(("unzip -tqq " + At("saved.ofd") + " >/dev/null").c_str()));
    }
    EXPECT_EQ(kPages, Open(At("saved.ofd"))->PageCount());
}

TEST_F(SessionTest, UndoTakesBackUnsavedChangesLatestFirst)
{
    const std::string file = Document("doc.ofd");
    auto session = Open(file);
    // Without this, pages extracted lazily later would show up as differences between the folder
    // trees.
    session->VerifyAll();  // every page extracted, as before any change
    const auto tree = ofdTest::TreeOf(session->WorkingFolder());
    std::string error;
    EXPECT_FALSE(session->CanUndo());
    // Undo with nothing to undo fails and gives a reason.
    EXPECT_FALSE(session->Undo(error));
    EXPECT_FALSE(error.empty());

    ASSERT_TRUE(AddFile(*session, "first.txt"));
    const auto afterFirst = ofdTest::TreeOf(session->WorkingFolder());
    ASSERT_TRUE(AddFile(*session, "second.txt"));
    // Undo takes back the latest change first, restoring the tree as it was after the first file.
    ASSERT_TRUE(session->Undo(error)) << error;
    EXPECT_EQ(afterFirst, ofdTest::TreeOf(session->WorkingFolder()));
    EXPECT_TRUE(session->IsModified()) << "the first change is still unsaved";
    ASSERT_TRUE(session->Undo(error)) << error;
    EXPECT_EQ(tree, ofdTest::TreeOf(session->WorkingFolder()));
    // Undoing back to the opened state clears the change mark.
    EXPECT_FALSE(session->IsModified());
    EXPECT_FALSE(session->CanUndo());
    EXPECT_EQ(3, session->PageCount());

    ASSERT_TRUE(AddFile(*session, "kept.txt"));
    // Saving commits the change and empties the undo history.
    ASSERT_TRUE(session->Save(error)) << error;
    EXPECT_FALSE(session->CanUndo()) << "a saved change is not taken back";
    EXPECT_FALSE(session->Undo(error));
}

TEST_F(SessionTest, AFailedChangeReloadsNothing)
{
    auto session = Open(Document("doc.ofd"));
    const auto before = session->Document();
    std::string error;
    // The change fails with its own reason, and the session passes that reason on unchanged.
    EXPECT_FALSE(session->ChangeWorkingFolder(
        [](const std::shared_ptr<const ofdBase::OFDReader>&, std::string& why) {
            why = "no";
            return false;
        },
        error));
    EXPECT_EQ("no", error);
    // A failed change must neither replace the document nor mark the session modified.
    EXPECT_EQ(before, session->Document());
    EXPECT_FALSE(session->IsModified());
}

TEST_F(SessionTest, OfRepeatedEntriesTheLastIsReadWithAWarning)
{
    PackageBuilder package;
    package.AddStandardDocument({kText}).Add("Doc_0/Pages/Page_0/Content.xml", ofdTest::PageContentXml(kPath));
    ASSERT_TRUE(package.WriteZip(At("repeated.ofd")));
    auto session = Open(At("repeated.ofd"));
    // The later entry's content is the one extracted.
    EXPECT_EQ(ofdTest::PageContentXml(kPath), ofdTest::ReadText(session->WorkingFolder() + "/Doc_0/Pages/Page_0/Content.xml"));
    const auto warnings = session->Warnings();
    ASSERT_EQ(1u, warnings.size());
    EXPECT_EQ(ofdBase::Warning::Kind::EntryRepeated, warnings[0].kind);
    // The warning's message names the repeated entry.
    EXPECT_NE(std::string::npos, warnings[0].message.find("Doc_0/Pages/Page_0/Content.xml"));
}

TEST_F(SessionTest, WarningsTellWhatCouldNotBeRead)
{
    // Page 1's content is replaced by a fragment that cannot be parsed, while page 0 stays
    // readable.
    PackageBuilder package;
    package.AddStandardDocument({kText, ""})
        .Remove("Doc_0/Pages/Page_1/Content.xml")
        .Add("Doc_0/Pages/Page_1/Content.xml", "<broken");
    ASSERT_TRUE(package.WriteZip(At("broken.ofd")));
    auto session = Open(At("broken.ofd"));
    // Rendering page index 1 is what reads the broken content, so the warning exists only after
    // this call.
    Render(*session, 1, 1.0f);
    const std::vector<ofdBase::Warning> warnings = session->Warnings();
    const auto unreadable = std::find_if(warnings.begin(), warnings.end(), [](const ofdBase::Warning& w) {
        return w.kind == ofdBase::Warning::Kind::PageUnreadable;
    });
    ASSERT_NE(warnings.end(), unreadable);
    // Warning pages count from 1, so index 1 is reported as 2.
    EXPECT_EQ(2, unreadable->page);
}

// Pages are extracted when first read; a page part named in another letter case than the
// document's list names it is still found.
TEST_F(SessionTest, PagesExtractedOnDemandAreFoundIgnoringLetterCase)
{
    // Both content entries are re-added under folder and file names in a different letter case
    // from the names in the document's page list.
    PackageBuilder package;
    package.AddStandardDocument({kText, kPath})
        .Remove("Doc_0/Pages/Page_0/Content.xml")
        .Remove("Doc_0/Pages/Page_1/Content.xml")
        .Add("Doc_0/pages/PAGE_0/content.xml", ofdTest::PageContentXml(kText))
        .Add("Doc_0/pages/PAGE_1/content.xml", ofdTest::PageContentXml(kPath));
    ASSERT_TRUE(package.WriteZip(At("cased.ofd")));
    auto session = Open(At("cased.ofd"));
    // Opening must not extract any page content yet.
    EXPECT_FALSE(ofdTest::Exists(session->WorkingFolder() + "/Doc_0/pages/PAGE_1/content.xml")) << "not read yet";
    // Asking for page index 1 extracts and parses it on demand, matching the entry despite the
    // letter case.
    const auto page = session->Document()->GetPageInfo(1);
    ASSERT_EQ(1u, page->GetContent().GetLayers().size());
    EXPECT_EQ(1u, page->GetContent().GetLayers()[0].GetPathObjectList().size());
    // The case mismatch is not reported as a warning.
    EXPECT_TRUE(session->Warnings().empty());
}

// Pages of their own widths (100 + the page's index, in millimetres), each with one path
// whose ID is 100 + the index; page `broken` is cut short after its size.
std::string PagesOfTheirOwn(const std::string& file, int pages, int broken)
{
    PackageBuilder package;
    package.AddStandardDocument(std::vector<std::string>(static_cast<size_t>(pages), ""));
    for (int i = 0; i < pages; ++i) {
        const std::string n = std::to_string(100 + i);
        // Each page's PhysicalBox gives it a width of 100 + i mm and a height of 50 mm, so index
        // 41 is 141 mm wide.
        const std::string head = R"(<?xml version="1.0" encoding="UTF-8"?><ofd:Page xmlns:ofd="http://www.ofdspec.org/2016">)"
                                 "<ofd:Area><ofd:PhysicalBox>0 0 " + n + " 50</ofd:PhysicalBox></ofd:Area><ofd:Content>";
        // The path's ID is also 100 + i, which lets PathId tell which page's content was read.
        const std::string body = R"(<ofd:Layer ID="900"><ofd:PathObject ID=")" + n + R"(" Boundary="10 10 20 20">)"
                                 "<ofd:AbbreviatedData>M 0 0 L 20 20</ofd:AbbreviatedData></ofd:PathObject></ofd:Layer></ofd:Content></ofd:Page>";
        // For the broken page the content ends after an unclosed Layer tag, so its size can be
        // read but its objects cannot. Passing -1 breaks no page.
        const std::string name = "Doc_0/Pages/Page_" + std::to_string(i) + "/Content.xml";
        package.Remove(name).Add(name, i == broken ? head + "<ofd:Layer" : head + body);
    }
    EXPECT_TRUE(package.WriteZip(file));
    return file;
}

// The page's only object's ID; empty for a page without one.
std::string PathId(const ofdBase::OFDReader& document, int page)
{
    // GetPageInfo reads the page's content if it has not been read yet, so calling this triggers
    // extraction.
    const auto content = document.GetPageInfo(static_cast<unsigned>(page));
    const auto& layers = content->GetContent().GetLayers();
    // Gives an empty string when there is no layer or the first layer has no path; otherwise the
    // first path's ID.
    return layers.empty() || layers[0].GetPathObjectList().empty() ? std::string() : layers[0].GetPathObjectList()[0]->GetID();
}

// A long document opens without reading its pages: their sizes come from the package, each
// page's objects when the page is first read, and a broken page is told when it is drawn.
TEST_F(SessionTest, PagesAreMeasuredInThePackageAndReadWhenFirstNeeded)
{
    constexpr int kPages = 60;
    // Index 41 is the broken page.
    auto session = Open(PagesOfTheirOwn(At("long.ofd"), kPages, 41));
    ASSERT_EQ(kPages, session->PageCount());
    EXPECT_TRUE(session->Warnings().empty());
    const std::string pages = session->WorkingFolder() + "/Doc_0/Pages/";
    // Pages are measured from last to first, so a size cannot depend on earlier pages having been
    // read.
    for (int i = kPages - 1; i >= 0; --i)
        EXPECT_EQ(100 + i, session->PageBox(i).GetRawWidth()) << i;
    // Measuring takes the sizes from the package without extracting content files.
    EXPECT_FALSE(ofdTest::Exists(pages + "Page_30/Content.xml")) << "measured without extracting";
    // Reading objects extracts the page; IDs 130 and 159 confirm that indices 30 and 59 got their
    // own content.
    EXPECT_EQ("130", PathId(*session->Document(), 30));
    EXPECT_EQ("159", PathId(*session->Document(), 59));
    EXPECT_TRUE(ofdTest::Exists(pages + "Page_30/Content.xml"));
    EXPECT_TRUE(session->Warnings().empty());

    // The broken page still yields an image, and only drawing it records its warning.
    EXPECT_FALSE(Render(*session, 41, 1.0f).isNull()) << "a broken page is drawn blank";
    const auto warnings = session->Warnings();
    ASSERT_EQ(1u, warnings.size());
    EXPECT_EQ(ofdBase::Warning::Kind::PageUnreadable, warnings[0].kind);
    // The 1-based page number: index 41 is page 42.
    EXPECT_EQ(42, warnings[0].page);
    // The broken page keeps its own width of 141 mm, because its PhysicalBox comes before the cut.
    EXPECT_EQ(141, session->PageBox(41).GetRawWidth());
}

// Measuring and reading pages from several threads at once (as the viewer's layout and its
// render thread do) gives every page its own size and objects.
TEST_F(SessionTest, PagesAreMeasuredAndReadConcurrently)
{
    constexpr int kPages = 80;
    constexpr int kSteps[] = {1, 3, 7, 9};  // prime to the page count: every page, in an order of its own
    auto session = Open(PagesOfTheirOwn(At("long.ofd"), kPages, -1));
    // One document handle is shared by all threads.
    const auto document = session->Document();
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int step : kSteps) {
        threads.emplace_back([&, step] {
            for (int n = 0; n < kPages; ++n) {
                // Each thread visits page step × (n + 1) mod 80. No step shares a factor with 80,
                // so n = 0 to 79 covers every page once; step 3, for example, goes 3, 6, 9 and
                // ends at 240 mod 80 = 0.
                const int page = (n * step + step) % kPages;
                // Threads measure and read pages in different orders, so measuring one page
                // overlaps reading others.
                wrong += session->PageBox(page).GetRawWidth() == 100 + page ? 0 : 1;
                wrong += PathId(*document, page) == std::to_string(100 + page) ? 0 : 1;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, wrong);
    EXPECT_TRUE(session->Warnings().empty());
}

// At this zoom a millimetre is one pixel.
const float kOnePixelPerMm = static_cast<float>(25.4 / 72);

TEST(PageGeometryTest, MapsPageMillimetresToTheTurnedImageAndBack)
{
    // An 800 × 600 mm page at one pixel per millimetre gives an 800 × 600 pixel image when
    // unturned.
    const ofdBase::ST_Box page(0, 0, 800, 600);
    const QRectF stamp(100, 50, 20, 30);
    // At 90 degrees the stamp at (100, 50), size 20 × 30, lands at x = 600 − 50 − 30 = 520, y =
    // 100, with width and height swapped. At 180 it lands at x = 800 − 100 − 20 = 680, y = 600 −
    // 50 − 30 = 520. Angles of −90 and 450 behave as 270 and 90.
    const struct {
        int rotation;
        QSize size;
        QRectF rect;
    } cases[] = {
        {0, {800, 600}, {100, 50, 20, 30}},
        {90, {600, 800}, {520, 100, 30, 20}},
        {180, {800, 600}, {680, 520, 20, 30}},
        {270, {600, 800}, {50, 680, 30, 20}},
        {-90, {600, 800}, {50, 680, 30, 20}},
        {450, {600, 800}, {520, 100, 30, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotation);
        const ofdRender::PageGeometry geometry(page, kOnePixelPerMm, c.rotation);
        EXPECT_EQ(c.size, geometry.ImageSize());
        const QRectF mapped = geometry.ToImage(stamp);
        EXPECT_NEAR(c.rect.x(), mapped.x(), 1e-3);
        EXPECT_NEAR(c.rect.y(), mapped.y(), 1e-3);
        EXPECT_NEAR(c.rect.width(), mapped.width(), 1e-3);
        EXPECT_NEAR(c.rect.height(), mapped.height(), 1e-3);
        // The mapped rect's centre maps back to the stamp's centre, (110, 65), at every rotation.
        const QPointF back = geometry.ToPage(mapped.center());
        EXPECT_NEAR(110, back.x(), 1e-3);
        EXPECT_NEAR(65, back.y(), 1e-3);
    }
    // A page box offset to (10, 20), at two pixels per mm, maps its own corner to the image
    // origin.
    const ofdRender::PageGeometry offset(ofdBase::ST_Box(10, 20, 100, 100), 2 * kOnePixelPerMm, 0);
    EXPECT_EQ(QPointF(0, 0), offset.PageToImage().map(QPointF(10, 20))) << "the page box's corner is the image's";
}

}  // namespace

namespace {

// Stamping with the software key, made by the tool's demo command.
class StampWorkflowTest : public SessionTest {
protected:
    // The demo key's maker goes into a trust folder of the test's own, never the user's.
    void SetUp() override
    {
        ::setenv("SOLVANE_TRUST", At("trust").c_str(), 1);
        // The tool runs in the scratch folder, with its standard error captured to a file there.
        const ofdTest::ToolRunner tool(SOLVANE_OFD_TOOL, scratch.Path(), At("stderr"));
        // Creates a software key at scratch/key with PIN 2468; the variable set next points the
        // workflow at it.
        ASSERT_EQ(0, tool.Run("softkey demo '" + At("key") + "' --pin 2468").status);
        ::setenv("SOLVANE_SOFTKEY", At("key").c_str(), 1);
    }
};

TEST_F(StampWorkflowTest, StampsTheChosenPlaceAndTheDocumentVerifies)
{
    auto session = Open(Document("doc.ofd"));
    ofdSession::StampWorkflow workflow;
    // A wrong PIN is refused with the remaining tries, five after the first failure.
    const ofdSession::LoginResult wrong = workflow.Login("1");
    EXPECT_FALSE(wrong.ok);
    EXPECT_EQ(5, wrong.triesLeft);
    EXPECT_EQ("PIN码错误，还可以再试 5 次", wrong.message);

    const ofdSession::LoginResult login = workflow.Login("2468");
    ASSERT_TRUE(login.ok) << login.message;
    // The demo key carries one seal, of layout GB, with a picture that decodes.
    ASSERT_EQ(1u, workflow.Seals().size());
    EXPECT_EQ("GB", workflow.Seals()[0].layout);
    EXPECT_FALSE(workflow.Seals()[0].picture.isNull());

    const auto tree = ofdTest::TreeOf(session->WorkingFolder());
    // The arguments are seal 0 and page index 7, which the three-page document lacks. The refused
    // stamp must write nothing to the working folder.
    EXPECT_FALSE(workflow.Stamp(*session, 0, 7, ofdBase::ST_Box(50, 60, 40, 40)).ok);
    EXPECT_EQ(tree, ofdTest::TreeOf(session->WorkingFolder())) << "a refused stamp writes nothing";

    // Seal 0 on page index 1, in a 40 × 40 mm box at (50, 60).
    const ofdSession::StampResult stamped = workflow.Stamp(*session, 0, 1, ofdBase::ST_Box(50, 60, 40, 40));
    ASSERT_TRUE(stamped.ok) << stamped.message;
    EXPECT_TRUE(session->IsModified());
    const std::vector<ofdSession::SignatureReport> reports = session->VerifyAll();
    ASSERT_EQ(1u, reports.size());
    EXPECT_TRUE(reports[0].result.valid) << reports[0].result.reason;
    // Reports count pages from 1: index 1 is page 2, and pages lists that same single page.
    EXPECT_EQ(2, reports[0].page);
    EXPECT_EQ(std::vector<int>{2}, reports[0].pages);
    // Checked against a trust folder with nothing in it, the same signature gets status Unknown
    // with the untrusted-signer reason.
    const ofdSession::SignatureReport untrusted = session->Verify(1, ofdSession::VerifyOptionsFor(At("nowhere")));
    EXPECT_EQ(ofdBase::VerifyStatus::Unknown, untrusted.result.status);
    EXPECT_EQ(ofdBase::kUntrustedSigner, untrusted.result.reason);
    const auto doc = session->Document();
    const ofdBase::StampAnnot& stamp = doc->GetSignatureList()[0].GetSignedInfo().GetStampAnnots().at(0);
    // The stamp annotation keeps the requested box unchanged.
    EXPECT_EQ("50 60 40 40", stamp.GetBoundary().ToString());
    // A lone stamp breaks no earlier signature.
    EXPECT_TRUE(ofdSession::StampWorkflow::SignaturesBrokenByStamp(*session).empty());
}

TEST_F(StampWorkflowTest, MultiPageStampsAreOneSignaturePerPageOrNone)
{
    auto session = Open(Document("doc.ofd", 4));
    ofdSession::StampWorkflow workflow;
    ASSERT_TRUE(workflow.Login("2468").ok);
    const auto tree = ofdTest::TreeOf(session->WorkingFolder());
    // Page index 9 does not exist in the four-page document, so the whole request fails and page 0
    // is not stamped either.
    EXPECT_FALSE(workflow.StampPages(*session, 0, {0, 9}, ofdBase::ST_Box(50, 60, 40, 40)).ok);
    EXPECT_EQ(tree, ofdTest::TreeOf(session->WorkingFolder()));

    // The box sticks out of the page at the bottom: it is moved inside on every page.
    const ofdSession::StampResult stamped = workflow.StampPages(*session, 0, {0, 1, 3}, ofdBase::ST_Box(50, 280, 40, 40));
    ASSERT_TRUE(stamped.ok) << stamped.message;
    const std::vector<ofdSession::SignatureReport> reports = session->VerifyAll();
    // One signature per stamped page, reported in page order 1, 2 and 4.
    ASSERT_EQ(3u, reports.size());
    const int pages[] = {1, 2, 4};
    for (size_t i = 0; i < reports.size(); ++i) {
        EXPECT_TRUE(reports[i].result.valid) << reports[i].result.reason;
        EXPECT_EQ(pages[i], reports[i].page);
        const auto& annots = session->Document()->GetSignatureList()[i].GetSignedInfo().GetStampAnnots();
        ASSERT_EQ(1u, annots.size());
        // The box would reach 320 mm on a 297 mm tall page, so y becomes 297 − 40 = 257, while x
        // and the size are kept.
        EXPECT_EQ("50 257 40 40", annots[0].GetBoundary().ToString());
    }
}

// The strips of a seal across three pages, cut from the rendered pages and laid side by side,
// show the seal as a stamp on one page draws it.
TEST_F(StampWorkflowTest, ASealAcrossPagesIsOneSignatureWhoseStripsMakeTheSeal)
{
    // The three-page document gets the seal split across its pages; the one-page document gets the
    // same seal whole, for comparison.
    auto riding = Open(Document("riding.ofd", 3));
    auto single = Open(Document("single.ofd", 1));
    ofdSession::StampWorkflow workflow;
    ASSERT_TRUE(workflow.Login("2468").ok);
    // Splits the 42 mm seal over three pages at the right edge, one 14 mm strip each, with y = 150
    // mm as the crops below use.
    const ofdSession::StampResult across =
        workflow.StampAcrossPages(*riding, 0, {0, 1, 2}, ofdSession::RidingEdge::Right, 150, 42);
    ASSERT_TRUE(across.ok) << across.message;
    // The whole seal at (100, 150), with the same 42 mm size.
    ASSERT_TRUE(workflow.Stamp(*single, 0, 0, ofdBase::ST_Box(100, 150, 42, 42)).ok);

    const std::vector<ofdSession::SignatureReport> reports = riding->VerifyAll();
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ((std::vector<int>{1, 2, 3}), reports[0].pages) << "one entry with the pages of all its strips";
    EXPECT_TRUE(reports[0].result.valid) << reports[0].result.reason;
    // One signature with three stamp annotations, one per strip.
    ASSERT_EQ(3u, riding->Document()->GetSignatureList()[0].GetSignedInfo().GetStampAnnots().size());

    const float zoom = 4 * kOnePixelPerMm;  // 4 pixels per millimetre: a 14 mm strip is 56 pixels
    // Three 56-pixel strips side by side make 168 × 168 pixels, the 42 mm seal at 4 pixels per mm.
    QImage joined(168, 168, QImage::Format_ARGB32);
    QPainter painter(&joined);
    for (int page = 0; page < 3; ++page)
        painter.drawImage(page * 56, 0, Render(*riding, page, zoom).copy(4 * 196, 4 * 150, 56, 168));
    painter.end();
    const QImage whole = Render(*single, 0, zoom).copy(4 * 100, 4 * 150, 168, 168);
    // Up to 2% of the pixels may differ between the joined strips and the whole seal.
    EXPECT_LT(DifferingShare(joined, whole), 0.02);
    QImage blank(whole.size(), whole.format());
    blank.fill(Qt::white);
    // The reference crop must differ from plain white, so an empty crop cannot pass the comparison
    // above.
    EXPECT_GT(DifferingShare(whole, blank), 0.05) << "the seal shows";
    // A seal across pages on a single page is refused.
    EXPECT_FALSE(workflow.StampAcrossPages(*riding, 0, {0}, ofdSession::RidingEdge::Left, 10, 42).ok);
}

TEST_F(StampWorkflowTest, SixWrongPinsLockTheKey)
{
    ofdSession::StampWorkflow workflow;
    // Six wrong PINs use up the tries; the first wrong one already leaves five.
    for (int i = 0; i < 6; ++i)
        workflow.Login("1");
    // Once the key is locked, even the correct PIN is refused, with locked set.
    const ofdSession::LoginResult locked = workflow.Login("2468");
    EXPECT_FALSE(locked.ok);
    EXPECT_TRUE(locked.locked);
    EXPECT_EQ("UKey已锁定：PIN码错误次数过多", locked.message);
}

}  // namespace

namespace {

// The signature list, whatever its name, is the one file a stamp leaves unprotected: the next
// stamp, which adds to it, breaks no signature of this system.
TEST_F(StampWorkflowTest, StampsLeaveTheSignatureListUnprotectedWhateverItsName)
{
    // OFD.xml is rewritten to point the signature list at Doc_0/Signs/List.xml, which starts
    // empty, so the list is found by the name OFD.xml gives it.
    PackageBuilder package;
    package.AddStandardDocument({kText})
        .Remove("OFD.xml")
        .Add("OFD.xml", ofdTest::OfdXml("Doc_0/Document.xml", "Doc_0/Signs/List.xml"))
        .Add("Doc_0/Signs/List.xml", R"(<ofd:Signatures xmlns:ofd="http://www.ofdspec.org/2016"/>)");
    ASSERT_TRUE(package.WriteZip(At("listed.ofd")));
    auto session = Open(At("listed.ofd"));
    ofdSession::StampWorkflow workflow;
    ASSERT_TRUE(workflow.Login("2468").ok);
    ASSERT_TRUE(workflow.Stamp(*session, 0, 0, ofdBase::ST_Box(10, 10, 40, 40)).ok);
    ASSERT_TRUE(session->Verify(1).result.valid);

    EXPECT_TRUE(ofdSession::StampWorkflow::SignaturesBrokenByStamp(*session).empty());
    // The second stamp adds to that list file, and both signatures must still verify.
    ASSERT_TRUE(workflow.Stamp(*session, 0, 0, ofdBase::ST_Box(60, 10, 40, 40)).ok);
    EXPECT_TRUE(session->Verify(1).result.valid);
    EXPECT_TRUE(session->Verify(2).result.valid);
}

}  // namespace

namespace {

// A stamp checks the seal it is about to use, and refuses one that would make an invalid
// signature, naming the check.
TEST_F(StampWorkflowTest, SealsThatWouldMakeInvalidStampsAreRefused)
{
    // Two key pairs: the maker's certificate makes seals, while the holder's certificate and key
    // go onto the software key.
    const ofdSign::PKey makerKey = ofdSign::MakeSm2Key();
    const std::string makerCert = ofdSign::MakeCertificate(ofdSign::CertSpec(), makerKey.get());
    const ofdSign::PKey holderKey = ofdSign::MakeSm2Key();
    const std::string holderCert = ofdSign::MakeCertificate(ofdSign::CertSpec(), holderKey.get());
    ofdTest::WriteText(At("holder.der"), holderCert);
    ofdTest::WriteText(At("holder.pem"), ofdSign::PrivateKeyPem(holderKey.get()));
    // Both certificates go into the trust folder that the fixture's environment names, so only the
    // seal checks can fail.
    ofdTest::WriteText(At("trust/maker.der"), makerCert);
    ofdTest::WriteText(At("trust/holder.der"), holderCert);
    ofdSign::SealSpec fresh;
    fresh.picture = "\x89PNG";
    fresh.validStart = fresh.createDate = "200101000000Z";
    fresh.validEnd = "491231000000Z";
    fresh.certList = {holderCert};
    // The expired seal differs from the fresh one only in validEnd. othersSeal lists the maker's
    // certificate as holder instead of the holder's.
    ofdSign::SealSpec expired = fresh;
    expired.validEnd = "210101000000Z";
    ofdSign::SealSpec othersSeal = fresh;
    othersSeal.certList = {makerCert};
    // In "another maker" the seal is signed with the holder's key while naming the maker's
    // certificate. "fine" is the only case with an empty expected message.
    const struct {
        const char* name;
        std::string seal;
        const char* message;
    } cases[] = {
        {"expired", ofdSign::MakeGbSeal(expired, makerCert, makerKey.get()),
         "不能签章，印章有效期检查未通过：签章时间"},
        {"another maker", ofdSign::MakeGbSeal(fresh, makerCert, holderKey.get()),
         "不能签章，印章制章人签名检查未通过：印章的制章人签名验证失败"},
        {"another holder", ofdSign::MakeGmSeal(othersSeal, makerCert, makerKey.get()),
         "不能签章，印章持有人检查未通过：签名者证书不在印章所列的持有人证书之中"},
        {"fine", ofdSign::MakeGbSeal(fresh, makerCert, makerKey.get()), ""},
    };
    auto session = Open(Document("doc.ofd", 1));
    const ofdTest::ToolRunner tool(SOLVANE_OFD_TOOL, scratch.Path(), At("stderr"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ofdTest::WriteText(At("seal.esl"), c.seal);
        // Recreates the software key with this case's seal and the holder's certificate and key,
        // forcing over the previous key.
        ASSERT_EQ(0, tool.Run("softkey create '" + At("key") + "' --seal '" + At("seal.esl") + "' --cert '"
                              + At("holder.der") + "' --key '" + At("holder.pem") + "' --pin 2468 --force")
                         .status);
        // A fresh workflow for each case, so its login reads the newly written key.
        ofdSession::StampWorkflow workflow;
        ASSERT_TRUE(workflow.Login("2468").ok);
        // Only the start of the problem text is compared, since more detail may follow it.
        EXPECT_EQ(c.message, workflow.SealProblem(0).substr(0, std::string(c.message).size()));
        const auto tree = ofdTest::TreeOf(session->WorkingFolder());
        const ofdSession::StampResult stamped = workflow.Stamp(*session, 0, 0, ofdBase::ST_Box(10, 10, 40, 40));
        // The stamp succeeds exactly when the expected message is empty.
        EXPECT_EQ(std::string(c.message).empty(), stamped.ok) << stamped.message;
        if (!stamped.ok) {
            // A refused stamp reports the same text as SealProblem.
            EXPECT_EQ(workflow.SealProblem(0), stamped.message);
            EXPECT_EQ(tree, ofdTest::TreeOf(session->WorkingFolder())) << "nothing written";
        }
    }
    // Only the fine case stamped, so signature 1 exists and verifies.
    EXPECT_TRUE(session->Verify(1).result.valid) << "the one stamp made";
}

// A seal on the key whose PNG picture follows a writer's own prefix is shown for preview as
// it is drawn once stamped.
TEST_F(StampWorkflowTest, ASealPictureAfterAWritersPrefixIsShown)
{
    // A 40 × 40 red picture, encoded as PNG in memory.
    QImage red(40, 40, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && red.save(&buffer, "PNG"));
    const ofdSign::PKey key = ofdSign::MakeSm2Key();
    const std::string cert = ofdSign::MakeCertificate(ofdSign::CertSpec(), key.get());
    ofdSign::SealSpec recipe;
    // The picture bytes begin with a text prefix before the PNG data, and the preview must still
    // find and decode the image.
    recipe.picture = "PICTURE:" + png.toStdString();
    recipe.validStart = recipe.createDate = "200101000000Z";
    recipe.validEnd = "491231000000Z";
    ofdTest::WriteText(At("seal.esl"), ofdSign::MakeGmSeal(recipe, cert, key.get()));
    ofdTest::WriteText(At("holder.der"), cert);
    ofdTest::WriteText(At("holder.pem"), ofdSign::PrivateKeyPem(key.get()));
    const ofdTest::ToolRunner tool(SOLVANE_OFD_TOOL, scratch.Path(), At("stderr"));
    ASSERT_EQ(0, tool.Run("softkey create '" + At("key") + "' --seal '" + At("seal.esl") + "' --cert '"
                          + At("holder.der") + "' --key '" + At("holder.pem") + "' --pin 2468 --force")
                     .status);
    ofdSession::StampWorkflow workflow;
    ASSERT_TRUE(workflow.Login("2468").ok);
    ASSERT_EQ(1u, workflow.Seals().size());
    EXPECT_EQ("GM", workflow.Seals()[0].layout);
    // The decoded picture keeps its 40 × 40 size.
    EXPECT_EQ(QSize(40, 40), workflow.Seals()[0].picture.size());
}

}  // namespace

TEST_F(SessionTest, ATrustedCertificateGoesIntoAPrivateFolderNamedByItsFingerprint)
{
    const ofdSign::PKey key = ofdSign::MakeSm2Key();
    const std::string der = ofdSign::MakeCertificate(ofdSign::CertSpec(), key.get());
    const std::vector<unsigned char> bytes(der.begin(), der.end());
    const std::string folder = At("home/trust");

    std::string error;
    // Adding the same certificate twice succeeds both times and still leaves one file, as the
    // count below shows.
    ASSERT_TRUE(ofdSession::AddTrusted(folder, bytes, &error)) << error;
    ASSERT_TRUE(ofdSession::AddTrusted(folder, bytes, &error)) << error;  // again: nothing new
    struct stat st;
    ASSERT_EQ(0, ::stat(folder.c_str(), &st));
    // The trust folder is created owner-only, and the certificate file is owner read-write only.
    EXPECT_EQ(0700u, st.st_mode & 0777);
    const std::string name = ofdSession::CertificateFingerprint(bytes);
    // The 64-character fingerprint names the file, with a .der suffix.
    EXPECT_EQ(64u, name.size());
    ASSERT_EQ(0, ::stat((folder + "/" + name + ".der").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    // Loading the folder as a trust store finds exactly one certificate.
    EXPECT_EQ(1u, ofdAlg::TrustStore::Load(folder)->Count());

    // Bytes that are no certificate, or one with bytes after it, are refused.
    for (const std::string& bad : {std::string("not a certificate"), der + "x", std::string()}) {
        // Each bad input must fail with a message: bytes that are no certificate, a valid
        // certificate followed by one extra byte, and nothing at all.
        error.clear();
        EXPECT_FALSE(ofdSession::AddTrusted(At("other"), std::vector<unsigned char>(bad.begin(), bad.end()), &error));
        EXPECT_FALSE(error.empty());
    }
    // Refused certificates must not create their target folder.
    EXPECT_FALSE(ofdTest::Exists(At("other")));
}
