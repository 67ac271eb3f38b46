/*
 * Drives stamping with a signing key. Login checks the PIN and then reads the key's seals and
 * signing certificate, which every stamp needs. Stamp, StampPages and StampAcrossPages turn a
 * request into lists of placements, one list per signature. AddSignatures writes these into the
 * document's working folder one signature at a time and undoes them all if any fails. Before
 * writing, SealProblem checks the chosen seal and the certificate against the current time and
 * each other. Describe and the destructor log the key out, so stamping after either needs another
 * Login.
 */
#include "StampWorkflow.h"

#include "AlgorithmMgr.h"
#include "Ctm.h"
#include "GMSealParser.h"
#include "OFDStamper.h"
#include "PackageLoc.h"
#include "SealChecks.h"
#include "SealPictures.h"
#include "SignatureVerification.h"

#include <QByteArray>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>

namespace ofdSession {

namespace {

using Bytes = std::vector<unsigned char>;
// A seal drawn for preview is never larger than this, whatever size it claims.
constexpr double kMaxPreviewMm = 200;

// For example, 255 gives "0xFF"; a 32-bit code needs at most 11 characters including the
// terminator.
std::string Hex(unsigned int code)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", code);
    return text;
}

// The seal's picture for preview: a picture file as it is, an OFD document drawn at its size.
QImage Picture(const std::string& type, const Bytes& data, double widthMm, double heightMm)
{
    // Each side is capped at kMaxPreviewMm before scaling, so a seal claiming 500 mm renders as if
    // 200 mm.
    if (ofdRender::SealPictures::IsOfdPicture(type)) {
        const double scale = StampWorkflow::kPreviewPixelsPerMm;
        const QSize size(static_cast<int>(std::lround(std::min(widthMm, kMaxPreviewMm) * scale)),
                         static_cast<int>(std::lround(std::min(heightMm, kMaxPreviewMm) * scale)));
        return ofdRender::SealPictures::RenderSealDocument(data, size);
    }
    return ofdRender::SealPictures::ReadSealPicture(
        QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size())));
}

// A seal of either layout, decoded for preview and placement the way a stamped seal is
// drawn (a picture after a writer's own prefix included); nothing when it does not decode or
// has no size.
std::optional<KeySeal> DecodeSeal(const Bytes& bytes)
{
    ofdAlg::OFDStamp stamp;
    ofdAlg::SealFacts facts;
    // Both parsers must succeed. The negated comparisons also reject a NaN size, which a plain <=
    // 0 test would let through.
    if (ofdAlg::GMSealParser().AnalySESeal(bytes.data(), bytes.size(), stamp) != 0
        || !ofdAlg::ReadSealFacts(bytes, facts) || !(stamp.width > 0) || !(stamp.height > 0))
        return std::nullopt;
    KeySeal seal;
    seal.bytes = bytes;
    // Any layout other than GB is labelled "GM".
    seal.layout = facts.layout == ofdAlg::SealLayout::GB ? "GB" : "GM";
    seal.name = facts.name;
    seal.widthMm = stamp.width;
    seal.heightMm = stamp.height;
    seal.picture = Picture(stamp.imageType, stamp.pictureData, seal.widthMm, seal.heightMm);
    return seal;
}

// Why a login failed, in words a user can act on.
std::string LoginFailureText(const ofdSign::SigningKey& key, unsigned int code)
{
    using Failure = ofdSign::KeyFailure;
    // The message follows the key's last failure. The hex code is shown only for unreadable keys
    // and for unrecognised failures, and a wrong PIN states the remaining tries only when the key
    // reports a non-negative count.
    switch (key.LastFailure()) {
    case Failure::NoLibrary:
        return "UKey库缺少接口函数";
    case Failure::KeyMissing:
        return "未找到UKey，请检查UKey是否插好";
    case Failure::KeyUnreadable:
        return "UKey无法读取或已损坏（错误码 " + Hex(code) + "）";
    case Failure::NoCertificate:
        return "UKey中没有证书，请检查UKey是否插好";
    case Failure::Locked:
        return "UKey已锁定：PIN码错误次数过多";
    case Failure::WrongPin:
        return key.TriesLeft() >= 0 ? "PIN码错误，还可以再试 " + std::to_string(key.TriesLeft()) + " 次"
                                    : "PIN码错误";
    default:
        return "UKey登录失败（错误码 " + Hex(code) + "）";
    }
}

}  // namespace

// Keeps the library path, error and interface from opening so they can be shown. The key may be
// unusable; KeyLibraryLoaded checks for that.
StampWorkflow::StampWorkflow(const ofdSign::KeyLibraryRequest& request)
{
    ofdSign::OpenedKey opened = ofdSign::OpenSigningKey(request);
    m_key = std::move(opened.key);
    m_libraryPath = opened.libraryPath;
    m_libraryError = opened.error;
    m_libraryInterface = opened.keyInterface;
}

StampWorkflow::StampWorkflow(std::shared_ptr<ofdSign::SigningKey> key) : m_key(std::move(key)) {}

StampWorkflow::~StampWorkflow()
{
    // Ends any key session still open when the workflow goes away.
    Logout();
}

bool StampWorkflow::KeyLibraryLoaded() const
{
    // A null key counts as not loaded, so no method below dereferences m_key without this check or
    // a successful Login.
    return m_key && m_key->isLoadLabrarySucceed();
}

ofdSign::KeyDescription StampWorkflow::Describe()
{
    ofdSign::KeyDescription description;
    if (!KeyLibraryLoaded()) {
        description.failure = ofdSign::KeyFailure::NoLibrary;
        return description;
    }
    // Any open session is ended first, so after Describe the seals stay listed but AddSignatures
    // refuses until the next Login.
    Logout();
    description = m_key->Describe();
    // When the key cannot report its tries, the count from the last Login is used. Zero tries with
    // no other failure is reported as Locked.
    if (description.triesLeft < 0)
        description.triesLeft = m_lastTriesLeft;
    if (description.triesLeft == 0 && description.failure == ofdSign::KeyFailure::None)
        description.failure = ofdSign::KeyFailure::Locked;
    return description;
}

LoginResult StampWorkflow::Login(const std::string& pin)
{
    LoginResult result;
    // Cleared before anything else, so a failed login leaves no seal or certificate to stamp with.
    m_seals.clear();
    m_certificate.clear();
    if (!KeyLibraryLoaded()) {
        result.message = m_libraryError.empty() ? "UKey库缺少接口函数" : m_libraryError;
        return result;
    }
    result.code = static_cast<unsigned int>(
        m_key->PinCheck(reinterpret_cast<const unsigned char*>(pin.data()), static_cast<int>(pin.size())));
    if (result.code != 0) {
        // The count is stored for Describe, which falls back to it when the key reports none.
        result.triesLeft = m_lastTriesLeft = m_key->TriesLeft();
        result.locked = m_key->LastFailure() == ofdSign::KeyFailure::Locked;
        result.message = LoginFailureText(*m_key, result.code);
        return result;
    }
    // The session is open from here even if ReadKey then fails, so Logout still ends it on the
    // key.
    m_loggedIn = true;
    m_lastTriesLeft = m_key->TriesLeft();
    result.message = ReadKey();
    // ok is true only when the seals and the certificate were both read.
    result.ok = result.message.empty();
    return result;
}

// The seals and the signing certificate; a message when they cannot be had.
std::string StampWorkflow::ReadKey()
{
    std::vector<ofdSign::KeyBytes> stored;
    // Seals that do not decode are dropped without a message; the login fails only when none is
    // left.
    if (m_key->ReadSeals(stored) != 0)
        return "读取印章失败";
    for (const ofdSign::KeyBytes& bytes : stored) {
        if (std::optional<KeySeal> seal = DecodeSeal(bytes))
            m_seals.push_back(std::move(*seal));
    }
    if (m_seals.empty())
        return "印章数据解析失败，不支持此类印章类型！";
    if (m_key->ReadSigningCertificate(m_certificate) != 0)
        return "UKey中的证书不足，无法签章";
    return m_certificate.empty() ? "UKey中的签名证书无法读取" : std::string();
}

StampResult StampWorkflow::Stamp(DocumentSession& document, size_t sealIndex, int pageIndex,
                                 const ofdBase::ST_Box& boxMm)
{
    // A single signature with one placement and a default-constructed clip.
    return AddSignatures(document, sealIndex, {{ofdBase::StampPlacement{pageIndex, boxMm, ofdBase::ST_Box()}}});
}

StampResult StampWorkflow::StampPages(DocumentSession& document, size_t sealIndex, const std::vector<int>& pageIndexes,
                                      const ofdBase::ST_Box& boxMm)
{
    std::vector<std::vector<ofdBase::StampPlacement>> signatures;
    for (int page : pageIndexes)
        signatures.push_back({{page, MoveInsidePage(boxMm, document.PageBox(page)), ofdBase::ST_Box()}});
    if (signatures.empty())
        return {false, "没有选择页面"};
    return AddSignatures(document, sealIndex, signatures);
}

StampResult StampWorkflow::StampAcrossPages(DocumentSession& document, size_t sealIndex,
                                            const std::vector<int>& pageIndexes, RidingEdge edge, double positionMm,
                                            double widthMm)
{
    if (sealIndex >= m_seals.size())
        return {false, "尚未登录UKey或没有可用的印章"};
    const KeySeal& seal = m_seals[sealIndex];
    // The seal keeps its aspect ratio: a 40×40 seal asked for at 50 wide is 50 high. DecodeSeal
    // rejects a zero width, so the division is defined.
    const double heightMm = widthMm * seal.heightMm / seal.widthMm;
    if (pageIndexes.size() < 2)
        return {false, "骑缝章至少需要两页"};
    if (static_cast<int>(pageIndexes.size()) > MaxRidingPages(edge, widthMm, heightMm))
        return {false, "页数过多：印章分到每页不足1毫米，最多 " + std::to_string(MaxRidingPages(edge, widthMm, heightMm))
                    + " 页"};
    std::vector<RidingPage> pages;
    for (int page : pageIndexes) {
        if (page < 0 || page >= document.PageCount())
            return {false, "页码超出范围"};
        pages.push_back({page, document.PageBox(page)});
    }
    // The whole riding seal is one signature with one placement per page.
    return AddSignatures(document, sealIndex, {RidingSealStrips(pages, edge, widthMm, heightMm, positionMm)});
}

StampResult StampWorkflow::AddSignatures(DocumentSession& document, size_t sealIndex,
                                         const std::vector<std::vector<ofdBase::StampPlacement>>& signatures)
{
    StampResult result;
    if (!m_loggedIn || sealIndex >= m_seals.size() || m_certificate.empty()) {
        result.message = "尚未登录UKey或没有可用的印章";
        return result;
    }
    // Every page is checked before anything is written, so a bad index in a later signature cannot
    // leave earlier ones applied.
    for (const auto& placements : signatures)
        for (const ofdBase::StampPlacement& placement : placements)
            if (placement.pageIndex < 0 || placement.pageIndex >= document.PageCount()) {
                result.message = "页码超出范围";
                return result;
            }
    result.message = SealProblem(sealIndex);
    if (!result.message.empty())
        return result;
    const KeySeal& seal = m_seals[sealIndex];
    result.ok = document.ChangeWorkingFolder(
        [&](const std::shared_ptr<const ofdBase::OFDReader>& loaded, std::string& error) {
            // Each signature is written over the folder as the previous one left it, so the
            // document is read again between them; on failure the earlier ones are undone.
            std::vector<std::shared_ptr<const ofdBase::OFDReader>> readers{loaded};
            std::vector<std::unique_ptr<ofdBase::OFDStamper>> done;
            for (size_t i = 0; i < signatures.size(); ++i) {
                if (i > 0) {
                    // Read from the folder's path, which now holds the previous signatures.
                    auto reader = std::make_shared<ofdBase::OFDReader>(loaded->GetFilePath());
                    if (!reader->PraseOFD()) {
                        error = "重新读取文档失败";
                        break;
                    }
                    // Readers are kept because each stamper holds a raw pointer to one, and a
                    // stamper in done may still need Rollback.
                    readers.push_back(reader);
                }
                auto stamper = std::make_unique<ofdBase::OFDStamper>(readers.back().get());
                if (!AddSignature(*stamper, seal, signatures[i], error))
                    break;
                done.push_back(std::move(stamper));
            }
            if (done.size() == signatures.size())
                return true;
            if (signatures.size() > 1)
                error = "第 " + std::to_string(done.size() + 1) + " 个签章失败：" + error;
            // Reverse order, so each undo meets the folder as its own write left it.
            for (auto it = done.rbegin(); it != done.rend(); ++it)
                (*it)->Rollback();
            return false;
        },
        result.message);
    return result;
}

std::string StampWorkflow::SealProblem(size_t sealIndex) const
{
    if (sealIndex >= m_seals.size())
        return "没有可用的印章";
    ofdAlg::SealFacts seal;
    if (!ofdAlg::ReadSealFacts(m_seals[sealIndex].bytes, seal))
        return "印章数据解析失败，不支持此类印章类型！";
    // Seal and certificate validity are judged against the current clock at the time of stamping,
    // not at login.
    const long long now = static_cast<long long>(std::time(nullptr));
    const std::pair<ofdBase::Check, ofdAlg::CheckResult> checks[] = {
        {ofdBase::Check::Seal, ofdAlg::CheckMakerSignature(seal)},
        {ofdBase::Check::SealPeriod, ofdAlg::CheckSealPeriod(seal, now)},
        {ofdBase::Check::CertificatePeriod, ofdAlg::CheckCertificatePeriod(m_certificate, now)},
        {ofdBase::Check::Binding, ofdAlg::CheckBinding(seal, m_certificate)},
    };
    for (const auto& [check, result] : checks) {
        // NotApplicable counts as passing; the first check that does not hold stops stamping, and
        // its title and detail are reported.
        const bool holds = result.outcome == ofdAlg::CheckOutcome::Passed
            || result.outcome == ofdAlg::CheckOutcome::NotApplicable;
        if (!holds)
            return std::string("不能签章，") + ofdBase::CheckTitle(check) + "检查未通过：" + result.detail;
    }
    return {};
}

// Writes the stamp, has the key sign it and writes the signed value; on failure the working
// folder is as it was.
bool StampWorkflow::AddSignature(ofdBase::OFDStamper& stamper, const KeySeal& seal,
                                 const std::vector<ofdBase::StampPlacement>& placements, std::string& error)
{
    stamper.SetSealData(seal.bytes.data(), static_cast<int>(seal.bytes.size()));
    stamper.SetCertData(m_certificate.data(), static_cast<int>(m_certificate.size()));
    if (!stamper.AddStampsAt(placements)) {
        error = "写入签章文件失败";
        return false;
    }
    const Bytes toSign = ofdAlg::AlgorithmMgr().base64DecodeBytes(stamper.GetHashData());
    Bytes signature;
    // An empty digest maps to -1 so that the key is never asked to sign nothing; it is then
    // reported like a key failure.
    const int signedCode = toSign.empty() ? -1 : m_key->SignData(toSign, signature);
    if (signedCode != 0) {
        stamper.Rollback();
        error = "UKey签名失败（错误码 " + Hex(static_cast<unsigned int>(signedCode)) + "）";
        return false;
    }
    if (!stamper.AddSignedValue(signature.data(), static_cast<int>(signature.size()))) {
        stamper.Rollback();
        error = "写入签名值失败";
        return false;
    }
    return true;
}

std::vector<int> StampWorkflow::SignaturesBrokenByStamp(const DocumentSession& document)
{
    const auto reader = document.Document();
    // Lists the files that a new stamp would rewrite; a signature is affected when any of its
    // references resolves, against the package root, to one of them.
    const std::vector<std::string> changed = ofdBase::OFDStamper(reader.get()).FilesChangedByStamp();
    const std::string root = reader->GetFilePath();
    std::vector<int> covering;
    for (int i = 1; i <= reader->GetSignatureCount(); ++i) {
        const ofdBase::References& references =
            reader->GetSignatureList()[static_cast<size_t>(i) - 1].GetSignedInfo().GetReferences();
        bool covers = false;
        for (const ofdBase::Reference& reference : references.GetReferences()) {
            const std::string path = ofdBase::ResolveLoc(root, root, reference.GetFileRef().GetLoc());
            covers = covers || std::find(changed.begin(), changed.end(), path) != changed.end();
        }
        if (covers)
            covering.push_back(i);
    }
    if (covering.empty())
        return covering;
    // One run: each file is digested and the trust folder read once for all signatures.
    const std::vector<SignatureReport> reports = document.VerifyAll();
    std::vector<int> broken;
    for (int i : covering) {
        // The size check skips an index for which no report was returned.
        if (static_cast<size_t>(i) <= reports.size() && reports[static_cast<size_t>(i) - 1].result.valid)
            broken.push_back(i);
    }
    return broken;
}

bool StampWorkflow::LiesOnPage(const DocumentSession& document, int pageIndex, const ofdBase::ST_Box& boxMm)
{
    const ofdBase::ST_Box page = document.PageBox(pageIndex);
    const QRectF pageRect = ofdRender::BoxRect(page);
    const QRectF stampRect = ofdRender::BoxRect(boxMm);
    // Any overlap counts: a box only partly on the page still lies on it.
    return pageRect.intersects(stampRect);
}

void StampWorkflow::Logout()
{
    // The key is only told to log out when a session is open, so repeated calls are harmless.
    if (m_loggedIn)
        m_key->Logout();
    m_loggedIn = false;
}

}  // namespace ofdSession
