// Documents made as a forger would make them, one family of attack to a row: each must verify
// as not "valid", with the exit status that says so, against a trust folder holding the genuine
// maker's root.

#include "CertificateMaker.h"
#include "PackageBuilder.h"
#include "SealMaker.h"
#include "SignedDataMaker.h"
#include "SignedPackage.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "ToolRun.h"
#include "zlibHelper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <ctime>
#include <functional>

using ofdTest::PackageBuilder;

namespace {

// "YYYYMMDDhhmmssZ", `days` from now.
std::string GeneralizedDays(long days)
{
    // The offset is in seconds, so days = -1 lands one day back and days = 1 one day ahead, both
    // in UTC through gmtime_r.
    const std::time_t when = std::time(nullptr) + days * 24 * 3600;
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[20];
    // The format yields 15 characters, four-digit year through the trailing Z, so the 20-byte
    // buffer holds them and the terminating null.
    std::strftime(text, sizeof text, "%Y%m%d%H%M%SZ", &utc);
    return text;
}

// A certification authority with a seal maker and a signer under it, and the seal the maker
// made for the signer: "演示用户" holding "演示专用章", as every demo key is.
struct Authority {
    // The default end is in the 13-character two-digit-year form; callers that build one from
    // GeneralizedDays drop the first two digits to match it.
    explicit Authority(const std::string& sealEnd = "340101000000Z")
    {
        ofdSign::CertSpec rootSpec;
        rootSpec.subject = {{"CN", "SolvaneOFD 演示CA"}};
        rootSpec.validFromDays = -30;
        // The root is made from its own key alone, while the signer below gets rootKey and
        // rootSpec as issuer, so the chain runs root to signer.
        root = ofdSign::MakeCertificate(rootSpec, rootKey.get());
        ofdSign::CertSpec signerSpec;
        signerSpec.subject = {{"CN", "演示用户"}};
        signerSpec.serial = 2;
        signerSpec.validFromDays = -30;
        signer = ofdSign::MakeCertificate(signerSpec, signerKey.get(), rootKey.get(), &rootSpec);
        ofdSign::SealSpec sealSpec;
        sealSpec.name = "演示专用章";
        sealSpec.picture = "\x89PNG same picture";
        sealSpec.certList = {signer};
        sealSpec.validEnd = sealEnd;
        // The seal is made by the root and lists the signer's certificate; since names and picture
        // are the same in every Authority, a second Authority yields a seal that differs only in
        // keys and certificates.
        seal = ofdSign::MakeGbSeal(sealSpec, root, rootKey.get());
    }

    // The returned callback hashes the XML it is given with SM3 and wraps that digest in a signed
    // value from the signer's key; it captures this, so the Authority must outlive every use of
    // it.
    std::function<std::string(const std::string&)> Signs(const ofdSign::SignedValueOptions& options = {}) const
    {
        return [this, options](const std::string& xml) {
            return ofdSign::MakeGbSignedValue(seal, ofdTest::Sm3Of(xml), signer, signerKey.get(), options);
        };
    }

    // Keys are declared before the certificate fields and are made by default member initializers,
    // so both exist before the constructor body uses them, and each Authority gets its own pair.
    ofdSign::PKey rootKey = ofdSign::MakeSm2Key();
    ofdSign::PKey signerKey = ofdSign::MakeSm2Key();
    std::string root;
    std::string signer;
    std::string seal;
};

struct Row {
    std::string name;
    std::function<PackageBuilder()> build;             // the signed document
    std::function<void(const std::string&)> tamper;  // what is done to its folder afterwards
    std::string status;                              // of the first signature; empty: none is listed
    // Across these rows 0 goes with a valid result, 1 with invalid, and 3 with unknown, with no
    // signature, or with a valid signature that comes with a finding.
    int exit;
};

class ForgeryTest : public ::testing::Test {
protected:
    // tmp is built under scratch.Path(), which works only because scratch is declared before tmp
    // and is therefore constructed first.
    ForgeryTest() : tmp("tmp-", scratch.Path())
    {
        EXPECT_TRUE(ofdZlib::zlibHelper::CreateFolderPath(At("trust")));
        // An empty trust folder, passed as a second --trust when a run should have nothing
        // trusted.
        EXPECT_TRUE(ofdZlib::zlibHelper::CreateFolderPath(At("nothing")));
        ofdTest::WriteText(At("trust/root.der"), genuine.root);
    }

    std::string At(const std::string& name) const { return scratch.Path() + "/" + name; }

    // The document as `row` makes it, verified against the trust folder.
    ofdTest::ToolRun Verify(const Row& row, const std::string& options = "")
    {
        // A new number per call keeps the folders and archives of rows run in one test from
        // overwriting each other.
        const std::string folder = At("doc" + std::to_string(++documents));
        const std::string file = folder + ".ofd";
        // Tampering needs real files, so the package goes to a folder, is changed there, and is
        // zipped again; ZipCompress returns 0 on success.
        if (row.tamper) {
            EXPECT_TRUE(row.build().WriteFolder(folder));
            row.tamper(folder);
            EXPECT_EQ(0, ofdZlib::zlibHelper::ZipCompress(folder.c_str(), file.c_str()));
        } else {
            // Writing the zip straight from the builder keeps entries a folder could not hold,
            // such as one name added twice.
            EXPECT_TRUE(row.build().WriteZip(file));  // entries exactly as built, repeated names too
        }
        // Extra options are placed after the file argument, and HOME points at a folder inside
        // scratch so the run does not touch the real home directory.
        return ofdTest::ToolRunner(SOLVANE_OFD_TOOL, tmp.Path(), At("stderr"))
            .Run("verify --json --trust '" + At("trust") + "' '" + file + "'" + options, "HOME='" + At("home") + "'");
    }

    // Two pages signed by the genuine authority with `recipe`.
    PackageBuilder Signed(const std::vector<std::string>& extra = {}, ofdTest::SignatureRecipe recipe = {},
                          const std::string& document = ofdTest::DocumentXml(2)) const
    {
        PackageBuilder package;
        package.Add("OFD.xml", ofdTest::OfdXml()).Add("Doc_0/Document.xml", document);
        // Both pages show the same genuine amount, 10600; forged rows swap in 90600 so a changed
        // page is easy to tell apart.
        for (int i = 0; i < 2; ++i)
            package.Add("Doc_0/Pages/Page_" + std::to_string(i) + "/Content.xml", ofdTest::PageContentXml(Price("10600")));
        // extra is read as name then content pairs; an odd final element has no partner and is
        // skipped, so three elements add one entry.
        for (size_t i = 0; i + 1 < extra.size(); i += 2)
            package.Add(extra[i], extra[i + 1]);
        // Whatever seal the caller put in the recipe is replaced, so every package from here
        // carries the genuine seal and genuine signer.
        recipe.seal = genuine.seal;
        ofdTest::AddSignature(package, recipe, genuine.Signs());
        return package;
    }

    static std::string Price(const std::string& amount)
    {
        // The amount is drawn as visible text after a yen sign, which is what the forged rows
        // change.
        return "<ofd:TextObject ID=\"10\" Boundary=\"10 10 80 10\" Font=\"1\" Size=\"5\"><ofd:TextCode X=\"0\" Y=\"5\">¥"
             + amount + "</ofd:TextCode></ofd:TextObject>";
    }

    static ofdTest::SignatureRecipe Recipe(const std::function<void(ofdTest::SignatureRecipe&)>& adjust)
    {
        ofdTest::SignatureRecipe recipe;
        adjust(recipe);
        return recipe;
    }

    static void Write(const std::string& root, const std::string& name, const std::string& bytes)
    {
        const std::string path = root + "/" + name;
        // Parent folders are made first so a tamper can write a file at any depth, such as under
        // Annots/Page_0.
        ofdZlib::zlibHelper::CreateFolderPath(path.substr(0, path.rfind('/')));
        ofdTest::WriteText(path, bytes);
    }

    static QJsonObject Parse(const std::string& out)
    {
        // Output that is not a JSON object gives an empty object, so the lookups that follow find
        // nothing rather than fail.
        return QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
    }

    Authority genuine;
    ofdZlib::TempFolder scratch;
    ofdZlib::TempFolder tmp;
    int documents = 0;
};

void ExpectRow(const Row& row, const ofdTest::ToolRun& run)
{
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.exit, run.status) << run.out << run.err;
    // A missing or non-array "signatures" member gives an empty array, which the empty-status
    // branch treats as none listed.
    const QJsonArray signatures = QJsonDocument::fromJson(QByteArray::fromStdString(run.out))["signatures"].toArray();
    if (row.status.empty()) {
        EXPECT_TRUE(signatures.isEmpty()) << run.out;
        return;
    }
    // ASSERT ends the check here, so signatures[0] is read only when at least one signature is
    // listed.
    ASSERT_FALSE(signatures.isEmpty()) << run.out;
    EXPECT_EQ(QString::fromStdString(row.status), signatures[0].toObject()["status"].toString()) << run.out;
}

TEST_F(ForgeryTest, GenuineStampsAreValidOnlyWithTheirMakerTrusted)
{
    const Row genuineRow{"genuine", [&] { return Signed(); }, nullptr, "valid", 0};
    ExpectRow(genuineRow, Verify(genuineRow));
    const ofdTest::ToolRun untrusted = Verify(genuineRow, " --trust '" + At("nothing") + "'");
    // This row only carries expectations: ExpectRow reads name, status and exit, and never calls
    // build or tamper.
    ExpectRow({"genuine, nothing trusted", {}, {}, "unknown", 3}, untrusted);
    // The message says the document is unchanged since signing but the signer's identity cannot be
    // confirmed because the certificate is not in the trust store.
    EXPECT_NE(std::string::npos, untrusted.out.find("文档自签章后未被修改，但签章人身份无法确认（证书不在信任库中）"));
}

TEST_F(ForgeryTest, ShownContentOutsideTheSignature)
{
    const std::string annotations = "<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>";
    const std::string pageAnnotations =
        "<ofd:Annotations xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:Page PageID=\"1\"><ofd:FileLoc>Page_0/Annotation.xml"
        "</ofd:FileLoc></ofd:Page></ofd:Annotations>";
    const std::string coverUp =
        "<ofd:PageAnnot xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:Annot ID=\"50\" Type=\"Watermark\"><ofd:Appearance "
        "Boundary=\"0 0 210 297\">" + Price("90600") + "</ofd:Appearance></ofd:Annot></ofd:PageAnnot>";
    const std::string changedPage = ofdTest::PageContentXml(Price("90600"));
    std::string lowerCase = ofdTest::DocumentXml(2);
    // 24 is the length of "Pages/Page_0/Content.xml"; only page 0's location changes to lower
    // case.
    lowerCase.replace(lowerCase.find("Pages/Page_0/Content.xml"), 24, "pages/page_0/content.xml");
    std::string missingPages = ofdTest::DocumentXml(2);
    // 11 is the length of "Pages/Page_", and the loop rewrites every occurrence, so no listed page
    // location points into Pages; a Page_2 written there later is found only if a reader searches
    // the folder.
    for (size_t at; (at = missingPages.find("Pages/Page_")) != std::string::npos;)
        missingPages.replace(at, 11, "Gone/Page_");
    const std::string templated = ofdTest::DocumentXml(2, "<ofd:TemplatePage ID=\"7\" BaseLoc=\"Tpls/Tpl_0/Content.xml\"/>");

    // Each row alters what a reader shows without touching the signed bytes; all but the last must
    // be invalid, and the added attachment, which changes nothing shown, is expected as unknown
    // with exit 3.
    const std::vector<Row> rows = {
        {"page at the signature list's path",
         [&] {
             std::string document = ofdTest::DocumentXml(2);
             // Page 0 is pointed at the signature list's own path, so the tamper that appends a
             // space to the list also changes that page's bytes.
             document.replace(document.find("Pages/Page_0/Content.xml"), 24, "Signs/Signatures.xml");
             return Signed({}, {}, document);
         },
         [&](const std::string& root) {
             // Appending one space is enough to change the bytes read back as page 0.
             Write(root, "Doc_0/Signs/Signatures.xml", ofdTest::ReadText(root + "/Doc_0/Signs/Signatures.xml") + " ");
         },
         "invalid", 1},
        {"unprotected OFD.xml's DocRoot led to another document",
         [&] { return Signed({}, Recipe([](ofdTest::SignatureRecipe& r) { r.unprotected = {"OFD.xml"}; })); },
         [&](const std::string& root) {
             Write(root, "Doc_1/Document.xml", ofdTest::DocumentXml(1));
             Write(root, "Doc_1/Pages/Page_0/Content.xml", changedPage);
             // The rewritten OFD.xml keeps the original signature list location but sends DocRoot
             // to Doc_1, whose single page shows 90600.
             Write(root, "OFD.xml", ofdTest::OfdXml("Doc_1/Document.xml", "/Doc_0/Signs/Signatures.xml"));
         },
         "invalid", 1},
        {"unprotected OFD.xml's DocRoot in another letter case",
         [&] { return Signed({}, Recipe([](ofdTest::SignatureRecipe& r) { r.unprotected = {"OFD.xml"}; })); },
         [&](const std::string& root) {
             Write(root, "OFD.xml", ofdTest::OfdXml("doc_0/document.xml", "/Doc_0/Signs/Signatures.xml"));
         },
         "invalid", 1},
        {"default DocumentRes added", [&] { return Signed(); },
         [&](const std::string& root) {
             Write(root, "Doc_0/DocumentRes.xml",
                   "<ofd:Res xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:Fonts><ofd:Font ID=\"1\" FontName=\"X\"/>"
                   "</ofd:Fonts></ofd:Res>");
         },
         "invalid", 1},
        {"named but missing annotations added", [&] { return Signed({}, {}, ofdTest::DocumentXml(2, "", annotations)); },
         [&](const std::string& root) {
             Write(root, "Doc_0/Annots/Annotations.xml", pageAnnotations);
             Write(root, "Doc_0/Annots/Page_0/Annotation.xml", coverUp);
         },
         "invalid", 1},
        {"lower-case page location met by an exact copy", [&] { return Signed({}, {}, lowerCase); },
         [&](const std::string& root) { Write(root, "Doc_0/pages/page_0/content.xml", changedPage); }, "invalid", 1},
        {"page found by the folder fallback", [&] { return Signed({}, {}, missingPages); },
         [&](const std::string& root) { Write(root, "Doc_0/Pages/Page_2/Content.xml", changedPage); }, "invalid", 1},
        {"template the producer left unprotected",
         [&] {
             // The template content is added through extra and listed as unprotected, so no tamper
             // is needed: the signature itself leaves shown content uncovered.
             return Signed({"Doc_0/Tpls/Tpl_0/Content.xml", ofdTest::PageContentXml(Price("10600"))},
                           Recipe([](ofdTest::SignatureRecipe& r) { r.unprotected = {"Doc_0/Tpls/Tpl_0/Content.xml"}; }),
                           templated);
         },
         nullptr, "invalid", 1},
        {"attachment added, nothing shown changed", [&] { return Signed(); },
         [&](const std::string& root) { Write(root, "Doc_0/Attachs/added.xml", "<a/>"); }, "unknown", 3},
    };
    for (const Row& row : rows)
        ExpectRow(row, Verify(row));
}

// An archive may name an entry twice: readers differ in which one they take, so a signature
// that matched one of them says nothing of what another reader shows.
TEST_F(ForgeryTest, EntriesTheArchiveNamesTwice)
{
    const std::string page = "Doc_0/Pages/Page_0/Content.xml";
    // Builds a package whose first page appears twice, the forged copy either ahead of or behind
    // the whole genuine package.
    const auto repeated = [&](bool forgedFirst) {
        return [this, page, forgedFirst] {
            const PackageBuilder genuinePackage = Signed();
            PackageBuilder package;
            // The lambda adds to package by reference, so it must run while package is still being
            // filled, before or after the genuine entries.
            const auto forged = [&] { package.Add(page, ofdTest::PageContentXml(Price("90600"))); };
            if (forgedFirst)
                forged();
            // Entries are copied in the builder's order, so the genuine page keeps its place
            // relative to the other genuine entries.
            for (const auto& [name, bytes] : genuinePackage.Entries())
                package.Add(name, bytes);
            if (!forgedFirst)
                forged();
            return package;
        };
    };
    // Puts one chosen entry ahead of all genuine entries, so a reader that takes the first of two
    // names sees the forged one.
    const auto withFirst = [this](const std::string& name, const std::string& bytes) {
        return [this, name, bytes] {
            PackageBuilder package;
            package.Add(name, bytes);
            const PackageBuilder genuinePackage = Signed();
            for (const auto& [entry, content] : genuinePackage.Entries())
                package.Add(entry, content);
            return package;
        };
    };
    const std::vector<Row> rows = {
        {"changed page before the signed one", repeated(true), nullptr, "invalid", 1},
        {"changed page after the signed one", repeated(false), nullptr, "invalid", 1},
        {"changed page named but for letter case", withFirst("doc_0/pages/page_0/content.xml", ofdTest::PageContentXml(Price("90600"))),
         nullptr, "invalid", 1},
        {"a first OFD.xml leading to another document",
         withFirst("OFD.xml", ofdTest::OfdXml("Doc_1/Document.xml", "/Doc_0/Signs/Signatures.xml")), nullptr, "invalid", 1},
    };
    for (const Row& row : rows) {
        const ofdTest::ToolRun run = Verify(row);
        ExpectRow(row, run);
        // Each row must also report that several archive entries share one name, found by this
        // fragment of the tool's message.
        EXPECT_NE(std::string::npos, run.out.find("压缩包中有多个条目都是")) << row.name << run.out;
    }
}

TEST_F(ForgeryTest, SealsAnyoneCanMake)
{
    // Same names, picture and structure as the genuine authority but different keys, and its root
    // is not in the trust folder.
    const Authority forger;
    const Authority otherDemo;
    const std::vector<Row> rows = {
        {"forged seal, same picture and holder name, by the forger's own maker",
         [&] {
             PackageBuilder package;
             package.AddStandardDocument({Price("90600")});
             // The content shows 90600 and is sealed and signed entirely by the forger, so the
             // signature checks out against keys nobody trusts.
             ofdTest::AddSignature(package, Recipe([&](ofdTest::SignatureRecipe& r) { r.seal = forger.seal; }), forger.Signs());
             return package;
         },
         nullptr, "unknown", 3},
        {"changed and re-signed with another demo key",
         [&] {
             PackageBuilder package;
             package.AddStandardDocument({Price("90600")});
             ofdTest::AddSignature(package, Recipe([&](ofdTest::SignatureRecipe& r) { r.seal = otherDemo.seal; }),
                                   otherDemo.Signs());
             return package;
         },
         nullptr, "unknown", 3},
        {"PKCS#7 from a self-signed certificate with the real seal copied in",
         [&] {
             PackageBuilder package;
             package.AddStandardDocument({Price("90600")});
             const ofdSign::PKey key = ofdSign::MakeSm2Key();
             // A default CertSpec and the key's own signature give a self-signed certificate that
             // no trusted root issued.
             const std::string self = ofdSign::MakeCertificate(ofdSign::CertSpec(), key.get());
             ofdTest::AddSignature(package, Recipe([&](ofdTest::SignatureRecipe& r) { r.seal = genuine.seal; }),
                                   [&](const std::string& xml) {
                                       ofdSign::SignedDataSpec recipe;
                                       recipe.messageDigest = ofdTest::Sm3Of(xml);
                                       // The signed data carries only a digest of the XML, while
                                       // the seal inside the signature is the genuine one.
                                       return ofdSign::MakeSignedData(recipe, self, key.get());
                                   });
             return package;
         },
         nullptr, "unknown", 3},
    };
    for (const Row& row : rows)
        ExpectRow(row, Verify(row));
}

TEST_F(ForgeryTest, TimesOnlyATrustedStampVouchesFor)
{
    // The seal's end is one day back, written in the two-digit-year form the Authority constructor
    // expects.
    const Authority expiring(GeneralizedDays(-1).substr(2));
    const ofdSign::PKey tsaKey = ofdSign::MakeSm2Key();
    // The time stamp certificate is self-made and is not in the trust folder until the last row of
    // this test.
    const std::string tsaCert = ofdSign::MakeCertificate(ofdSign::CertSpec(), tsaKey.get());
    const auto stampedAt = [&](const std::string& when) {
        ofdSign::SignedValueOptions options;
        // Signing is claimed ten days back, before the seal expired, so only the time stamp could
        // vouch for that time.
        options.signingTime = GeneralizedDays(-10);
        // when is copied, but tsaCert and tsaKey are captured by reference, so the options must be
        // used before this test body ends.
        options.timeStamp = [&, when](const std::string& signature) {
            return ofdSign::MakeTimeStampToken(signature, when, tsaCert, tsaKey.get());
        };
        return options;
    };
    const auto signedBy = [&](const Authority& authority, const ofdSign::SignedValueOptions& options) {
        PackageBuilder package;
        package.AddStandardDocument({Price("10600")});
        ofdTest::AddSignature(package, Recipe([&](ofdTest::SignatureRecipe& r) { r.seal = authority.seal; }),
                              authority.Signs(options));
        return package;
    };
    // Trusting the expiring root means the first row is unknown only because its time stamp comes
    // from an untrusted authority.
    ofdTest::WriteText(At("trust/expiring.der"), expiring.root);
    ofdSign::SignedValueOptions future;
    // A signing time one day ahead is a claim that cannot yet be true.
    future.signingTime = GeneralizedDays(1);
    const std::vector<Row> rows = {
        {"self-made time stamp on a seal expired since", [&] { return signedBy(expiring, stampedAt(GeneralizedDays(-10))); },
         nullptr, "unknown", 3},
        {"claimed time in the future", [&] { return signedBy(genuine, future); }, nullptr, "invalid", 1},
    };
    for (const Row& row : rows)
        ExpectRow(row, Verify(row));

    // A token of a trusted authority dated years ahead.
    ofdTest::WriteText(At("trust/tsa.der"), tsaCert);
    // With the time stamp authority now trusted, its token is believed, and a time so far ahead
    // makes the signature invalid rather than unknown.
    const Row ahead{"time stamp dated 2030", [&] { return signedBy(genuine, stampedAt("20300101000000Z")); }, nullptr,
                    "invalid", 1};
    ExpectRow(ahead, Verify(ahead));
}

TEST_F(ForgeryTest, WeakAndFalseAlgorithms)
{
    const auto with = [&](const std::function<void(ofdTest::SignatureRecipe&)>& adjust) {
        return [this, adjust] { return Signed({}, Recipe(adjust)); };
    };
    // MD5, a missing CheckMethod and an RSA signature method over an SM2 value are invalid, while
    // SHA-1 is only unknown with exit 3.
    const std::vector<Row> rows = {
        {"MD5 digests", with([](ofdTest::SignatureRecipe& r) { r.checkMethod = "MD5"; }), nullptr, "invalid", 1},
        {"SHA-1 digests", with([](ofdTest::SignatureRecipe& r) { r.checkMethod = "SHA1"; }), nullptr, "unknown", 3},
        {"no CheckMethod", with([](ofdTest::SignatureRecipe& r) { r.checkMethod = ""; }), nullptr, "invalid", 1},
        {"RSA SignatureMethod over an SM2 value",
         with([](ofdTest::SignatureRecipe& r) { r.signatureMethod = "1.2.840.113549.1.1.11"; }), nullptr, "invalid", 1},
    };
    for (const Row& row : rows)
        ExpectRow(row, Verify(row));
}

TEST_F(ForgeryTest, StrippedAndPaddedSignatureLists)
{
    // Replaces page 0 with one showing 90600, the change each list tamper below tries to hide.
    const auto changePage = [](const std::string& root) {
        Write(root, "Doc_0/Pages/Page_0/Content.xml", ofdTest::PageContentXml(Price("90600")));
    };
    const std::vector<Row> rows = {
        {"list made unreadable after changing content", [&] { return Signed(); },
         [&](const std::string& root) {
             changePage(root);
             Write(root, "Doc_0/Signs/Signatures.xml", "<broken");
         },
         "", 3},
        {"list and its naming removed after changing content", [&] { return Signed(); },
         [&](const std::string& root) {
             changePage(root);
             // The result of std::remove is not checked; if the list stays, the OFD.xml written
             // next still no longer points to it.
             std::remove((root + "/Doc_0/Signs/Signatures.xml").c_str());
             // OfdXml gets no arguments here, unlike the calls above that pass a signature list
             // location.
             Write(root, "OFD.xml", ofdTest::OfdXml());
         },
         "", 3},
        {"a Sign folder the list does not name", [&] { return Signed(); },
         [&](const std::string& root) {
             // A copy of the genuine signature in a folder the list does not name must not count
             // as a second valid signature.
             Write(root, "Doc_0/Signs/Sign_1/Signature.xml", ofdTest::ReadText(root + "/Doc_0/Signs/Sign_0/Signature.xml"));
         },
         "unknown", 3},
        {"a stamp annotation no signature makes",
         [&] {
             // The stamp annotation is added before signing, so the listed signature stays valid,
             // yet the unexplained stamp alone lifts the exit status to 3.
             return Signed({"Doc_0/Annots/Annotations.xml",
                            "<ofd:Annotations xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:Page PageID=\"1\"><ofd:FileLoc>"
                            "a.xml</ofd:FileLoc></ofd:Page></ofd:Annotations>",
                            "Doc_0/Annots/a.xml",
                            "<ofd:PageAnnot xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:Annot ID=\"60\" Type=\"Stamp\">"
                            "<ofd:Appearance Boundary=\"10 10 40 40\"/></ofd:Annot></ofd:PageAnnot>"},
                           {}, ofdTest::DocumentXml(2, "", "<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>"));
         },
         nullptr, "valid", 3},
        {"one signature listed 4,000 times over changed content", [&] { return Signed(); },
         [&](const std::string& root) {
             changePage(root);
             // MaxSignId is 4001 and all 4000 entries point at the one Signature.xml, over a page
             // changed after signing.
             std::string list = "<ofd:Signatures xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:MaxSignId>4001</ofd:MaxSignId>";
             for (int i = 1; i <= 4000; ++i)
                 list += "<ofd:Signature ID=\"" + std::to_string(i) + "\" Type=\"Seal\" BaseLoc=\"/Doc_0/Signs/Sign_0/Signature.xml\"/>";
             Write(root, "Doc_0/Signs/Signatures.xml", list + "</ofd:Signatures>");
         },
         "invalid", 1},
    };
    for (const Row& row : rows) {
        const ofdTest::ToolRun run = Verify(row);
        ExpectRow(row, run);
        // Every row here must also produce at least one finding in the JSON, beyond the status and
        // exit checks.
        EXPECT_FALSE(Parse(run.out)["findings"].toArray().isEmpty()) << row.name << run.out;
    }
    // An unsigned document lists no signatures and exits with 3.
    const Row unsignedRow{"unsigned", [] { return PackageBuilder().AddStandardDocument({""}); }, nullptr, "", 3};
    ExpectRow(unsignedRow, Verify(unsignedRow));
    // The same unsigned document passes with exit 0 only when --allow-unsigned is given.
    ExpectRow({"unsigned, allowed", {}, {}, "", 0}, Verify(unsignedRow, " --allow-unsigned"));
}

}  // namespace
