/*
 * Turns the attribute texts of page objects into typed values. Line cap and join names become
 * small indexes, colours and graphic units parse their numbers through STBase, and text codes
 * expand their offset lists. The three InitGraphicUnit overloads build on one another, each
 * calling the shorter one first, so the boundary check runs before anything else is parsed. Offset
 * lists stay as text and are expanded on every request: in millimetres by ExpandDeltas, and in
 * pixels by GetAllDeltal through STBase::ConvertToPix.
 */
#include "GraphicUnits.h"

#include "STBase.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <sstream>
#include <stdexcept>

namespace ofdBase {

namespace {

// A list longer than any real line of text comes from a broken file; it is cut rather
// than allowed to exhaust memory, however many runs it is made of.
constexpr size_t kMaxDeltas = 1 << 16;

// Null becomes empty text, so the STBase parsers and ST_Array are never handed a null pointer.
std::string Text(const char* text)
{
    return text ? std::string(text) : std::string();
}

// Gives the position of text among names, counted from 0, or -1 when absent. Comparison is exact,
// so "round" gives -1.
int IndexOf(const std::string& text, std::initializer_list<const char*> names)
{
    int index = 0;
    for (const char* name : names) {
        if (text == name)
            return index;
        ++index;
    }
    return -1;
}

}  // namespace

LineCapType LineCapType::GetInstance(const std::string& text)
{
    // For example, "Square" gives 2 and an empty text gives -1.
    return LineCapType(IndexOf(text, {"Butt", "Round", "Square"}));
}

LineJoinType LineJoinType::GetInstance(const std::string& text)
{
    return LineJoinType(IndexOf(text, {"Miter", "Round", "Bevel"}));
}

// Sets all four plain fields; the pattern and shading pointers keep their current values.
void CT_Color::Init(const std::string& value, const std::string& index, const std::string& colorSpace,
                    const std::string& alpha)
{
    m_value = ST_Array(value);
    m_index = STBase::LeadingInt(index);
    m_colorSpace = ST_RefID::GetInstance(colorSpace);
    m_alpha = STBase::LeadingInt(alpha);
}

// Only the value and alpha change; index, colour space, pattern and shading are left as they were.
void CT_Color::Init(const std::string& value, int alpha)
{
    m_value = ST_Array(value);
    m_alpha = alpha;
}

void CT_GraphicUnit::SetBoundaryText(const char* boundary)
{
    // Checked here so a missing attribute gets its own message; an unparsable text is left for
    // ST_Box to reject.
    if (!boundary)
        throw std::invalid_argument("graphic unit without Boundary");
    m_boundary = ST_Box(boundary);
}

void CT_GraphicUnit::InitGraphicUnit(const char* boundary, const char* ctm)
{
    SetBoundaryText(boundary);
    // A null CTM gives an array built from empty text.
    m_ctm = ST_Array(Text(ctm));
}

void CT_GraphicUnit::InitGraphicUnit(const char* boundary, const char* ctm, const char* lineWidth,
                                     const char* miterLimit, const char* cap, const char* join)
{
    InitGraphicUnit(boundary, ctm);
    m_lineWidth = STBase::LeadingDouble(Text(lineWidth));
    m_miterLimit = STBase::LeadingDouble(Text(miterLimit));
    m_cap = LineCapType::GetInstance(Text(cap));
    m_join = LineJoinType::GetInstance(Text(join));
}

void CT_GraphicUnit::InitGraphicUnit(const char* boundary, const char* ctm, const char* drawParam,
                                     const char* lineWidth, const char* cap, const char* join, const char* miterLimit,
                                     const char* dashOffset, const char* dashPattern, const char* alpha)
{
    // This overload takes miterLimit after join, but passes it on in the six-argument overload's
    // order (lineWidth, miterLimit, cap, join).
    InitGraphicUnit(boundary, ctm, lineWidth, miterLimit, cap, join);
    m_drawParam = ST_RefID::GetInstance(Text(drawParam));
    SetDash(STBase::LeadingDouble(Text(dashOffset)), ST_Array(Text(dashPattern)));
    // An object without Alpha is opaque.
    m_alpha = alpha && *alpha ? STBase::LeadingInt(alpha) : 255;
}

void CT_GraphicUnit::SetDash(double offset, const ST_Array& pattern)
{
    m_dashOffset = offset;
    m_dashPattern = pattern;
}

void CT_CGTransfrom::Init(const std::string& codeCount, const std::string& codePosition,
                          const std::string& glyphCount, const std::string& glyphs)
{
    m_codeCount = STBase::LeadingInt(codeCount);
    m_codePosition = STBase::LeadingInt(codePosition);
    m_glyphCount = STBase::LeadingInt(glyphCount);
    m_glyphs = glyphs;
}

// The offsets stay as text here and are expanded on each call to a Deltal or Delta getter.
void TextCode::Init(const std::string& x, const std::string& y, const std::string& deltaX,
                    const std::string& deltaY, const std::string& content)
{
    m_x = STBase::LeadingDouble(x);
    m_y = STBase::LeadingDouble(y);
    m_deltaX = deltaX;
    m_deltaY = deltaY;
    m_content = content;
}

double TextCode::GetX() const
{
    // The stored millimetres are narrowed to float before conversion, so the pixel value carries
    // only float precision.
    return STBase::ConvertToPix(static_cast<float>(m_x));
}

double TextCode::GetY() const
{
    return STBase::ConvertToPix(static_cast<float>(m_y));
}

std::vector<double> TextCode::ExpandDeltas(const std::string& text)
{
    // Tokens are split on whitespace, and "g" marks a run: "g 3 1.5 2" gives 1.5, 1.5, 1.5, 2.
    std::istringstream in(text);
    std::vector<std::string> tokens{std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
    std::vector<double> offsets;
    // The loop stops once kMaxDeltas offsets exist, however many tokens remain.
    for (size_t i = 0; i < tokens.size() && offsets.size() < kMaxDeltas; ++i) {
        if (tokens[i] != "g") {
            offsets.push_back(STBase::LeadingDouble(tokens[i]));
            continue;
        }
        // A "g" lacking either a count or a value ends the list; the offsets read before it are
        // kept.
        if (i + 2 >= tokens.size())
            break;
        const int count = STBase::LeadingInt(tokens[i + 1]);
        // A zero or negative count inserts nothing but still skips its two tokens. A count larger
        // than the room left is cut to fit: 100000 with 10 offsets already stored adds 65526
        // copies.
        if (count > 0)
            offsets.insert(offsets.end(), std::min(static_cast<size_t>(count), kMaxDeltas - offsets.size()),
                           STBase::LeadingDouble(tokens[i + 2]));
        i += 2;
    }
    return offsets;
}

std::vector<float> TextCode::GetAllDeltal(const std::string& text)
{
    std::vector<float> pixels;
    // Each millimetre offset is narrowed to float before STBase::ConvertToPix.
    for (double mm : ExpandDeltas(text))
        pixels.push_back(STBase::ConvertToPix(static_cast<float>(mm)));
    return pixels;
}

namespace {

// An empty list gives 0 rather than dividing by zero; 1, 2 and 3 give 2.
float Average(const std::vector<float>& values)
{
    if (values.empty())
        return 0;
    return std::accumulate(values.begin(), values.end(), 0.0f) / static_cast<float>(values.size());
}

}  // namespace

// Re-expands the whole offset text on every call.
float TextCode::GetDeltalX_average() const
{
    return Average(GetDeltalXVec());
}

float TextCode::GetDeltalY_average() const
{
    return Average(GetDeltalYVec());
}

void CompositeObject::Init(const std::string& id, const std::string& resourceId, const std::string& boundary,
                           const std::string& ctm)
{
    // c_str of an empty boundary is not null, so the null check never fires here; only ST_Box can
    // reject the text.
    InitGraphicUnit(boundary.c_str(), ctm.c_str());
    SetID(id);
    SetResourceID(ST_RefID::GetInstance(resourceId));
}

void CT_Text::SetDirections(int readDirection, int charDirection)
{
    // Any value other than 90, 180 or 270 becomes 0, so 360 and -90 both read as 0.
    const auto normal = [](int degrees) { return degrees == 90 || degrees == 180 || degrees == 270 ? degrees : 0; };
    m_readDirection = normal(readDirection);
    m_charDirection = normal(charDirection);
}

float CT_Text::ConvertToPix(float mm)
{
    return STBase::ConvertToPix(mm);
}

}  // namespace ofdBase
