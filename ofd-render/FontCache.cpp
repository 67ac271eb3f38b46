/*
 * Supplies the raw fonts that text is drawn with and keeps them for reuse. Get caches one font per
 * font id, weight and italic flag. It loads the embedded file when it can be read, otherwise an
 * installed family chosen by FontSubstitution, and adds warnings to the reader's diagnostics.
 * Fallback finds a font for characters the chosen one lacks, loading script families only as
 * needed. Sized keeps copies of a font at particular pixel sizes, keyed by the address of the font
 * it was given.
 */
#include "FontCache.h"

#include "FontSubstitution.h"
#include "PackageLoc.h"

#include <QFile>
#include <QFont>

#include <cmath>
#include <iterator>

namespace ofdRender {

namespace {

constexpr size_t kMaxSizedFonts = 256;
// Families with the scripts the CJK stand-in lacks, as real documents use them.
const char* const kScriptFamilies[] = {"Noto Sans Thai", "Noto Sans Tamil", "Noto Sans", "DejaVu Sans"};

int QtWeight(int weight)
{
    // Maps the 100–900 weight scale onto Qt's steps, and zero or below means no weight given and
    // is drawn normal. For example, 650 becomes Bold.
    if (weight <= 0)
        return QFont::Normal;
    if (weight <= 200)
        return QFont::ExtraLight;
    if (weight <= 300)
        return QFont::Light;
    if (weight <= 400)
        return QFont::Normal;
    if (weight <= 500)
        return QFont::Medium;
    if (weight <= 600)
        return QFont::DemiBold;
    if (weight <= 700)
        return QFont::Bold;
    return weight <= 800 ? QFont::ExtraBold : QFont::Black;
}

QRawFont EmbeddedRawFont(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    // A missing path, or one IsRegularFile rejects, gives an invalid font, which Load takes to
    // mean the font is not embedded.
    if (!ofdBase::IsRegularFile(path) || !file.open(QIODevice::ReadOnly))
        return QRawFont();
    return QRawFont(file.readAll(), FontCache::kReferenceSize, QFont::PreferNoHinting);
}

}  // namespace

QRawFont InstalledRawFont(const std::string& family, int weight, bool italic)
{
    QFont font(QString::fromStdString(family));
    font.setPixelSize(static_cast<int>(FontCache::kReferenceSize));
    font.setWeight(QtWeight(weight));
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    return QRawFont::fromFont(font);
}

const FontCache::ResolvedFont& FontCache::Get(const ofdBase::OFDReader& reader, const std::string& fontId, int weight,
                                              bool italic)
{
    // Weight and italic are part of the key because an installed substitute differs by both. For
    // example, font 5 at weight 700 in italic is keyed "5|700|i".
    const std::string key = fontId + "|" + std::to_string(weight) + (italic ? "|i" : "");
    const auto found = m_fonts.find(key);
    if (found != m_fonts.end())
        return found->second;
    // Whatever Load returns is cached, including a substitute, so the same key is never loaded
    // twice before Clear.
    return m_fonts.emplace(key, Load(reader, fontId, weight, italic)).first->second;
}

FontCache::ResolvedFont FontCache::Load(const ofdBase::OFDReader& reader, const std::string& fontId, int weight,
                                        bool italic) const
{
    ResolvedFont font;
    const std::string file = reader.GetFontFile(fontId.c_str());
    font.raw = EmbeddedRawFont(file);
    font.embedded = font.raw.isValid();
    if (font.embedded)
        return font;
    ofdBase::Font info;
    reader.GetFontInfo(fontId.c_str(), info);
    // Uses the family name when FontSubstitution knows it, else the font's own name.
    const std::string& name = FontSubstitution::IsKnown(info.GetFamilyName()) ? info.GetFamilyName() : info.GetName();
    const std::string family = FontSubstitution::ResolveFamily(name);
    font.raw = InstalledRawFont(family, weight, italic);
    ofdBase::Diagnostics& diagnostics = reader.GetDiagnostics();
    // A non-empty path means the document embeds the font but it could not be read, which gets its
    // own warning apart from any substitution.
    if (!file.empty())
        diagnostics.Add(ofdBase::Warning::Kind::FontMissing, 0, "嵌入字体无法读取：" + info.GetName());
    const std::string drawn = font.raw.familyName().toStdString();
    // Substitution is judged by the family Qt actually loaded, so a font installed under the
    // requested name gives no warning.
    font.substituted = drawn != name;
    if (font.substituted)
        diagnostics.Add(ofdBase::Warning::Kind::FontSubstituted, 0, "字体 " + name + " 以 " + drawn + " 代替");
    return font;
}

const QRawFont& FontCache::Fallback(uint character)
{
    if (!m_fallback.isValid())
        m_fallback = InstalledRawFont(FontSubstitution::ResolveFamily("SimSun"), 400, false);
    if (m_fallback.supportsCharacter(character))
        return m_fallback;
    for (const QRawFont& font : m_scripts) {
        if (font.isValid() && font.supportsCharacter(character))
            return font;
    }
    // The families are loaded one at a time, as far as characters ask for them: each costs
    // reading a font file.
    while (m_scriptsTried < std::size(kScriptFamilies)) {
        const char* family = kScriptFamilies[m_scriptsTried++];
        // An uninstalled family is still counted in m_scriptsTried, so each family is checked only
        // once until Clear.
        if (!FontSubstitution::IsInstalled(family))
            continue;
        const QRawFont& font = m_scripts.emplace_back(InstalledRawFont(family, 400, false));
        if (font.isValid() && font.supportsCharacter(character))
            return font;
    }
    return m_fallback;
}

const QRawFont& FontCache::Sized(const QRawFont& font, double pixelSize)
{
    // Sizes closer than 1/64 pixel share one font.
    const auto key = std::make_pair(&font, std::lround(pixelSize * 64));
    auto found = m_sized.find(key);
    if (found == m_sized.end()) {
        // Zooming through many sizes should not keep every one of them.
        if (m_sized.size() >= kMaxSizedFonts)
            m_sized.clear();
        found = m_sized.emplace(key, font).first;
        // The size is set from the rounded key, so every request in the same 1/64-pixel step gets
        // exactly the same size. For example, 12.01 px rounds to 769 and is drawn at 12.015625.
        found->second.setPixelSize(static_cast<double>(key.second) / 64);
    }
    return found->second;
}

void FontCache::Clear()
{
    m_sized.clear();
    m_fonts.clear();
    m_fallback = QRawFont();
    m_scripts.clear();
    m_scriptsTried = 0;
}

}  // namespace ofdRender
