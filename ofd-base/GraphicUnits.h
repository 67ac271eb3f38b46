/*
 * Declares the typed page objects read from a page's content. A CT_GraphicUnit base holds the
 * boundary, CTM, line settings, alpha and clips every object shares; paths, texts, images and
 * composites add their own fields, and each of these four has a subclass that adds an ID. Colours,
 * borders and clip areas are plain values held inside those objects. Clip areas point to graphic
 * units through shared_ptr, so a path or text can serve as a clip shape. GetObjectType reports the
 * concrete kind to code that holds the base type.
 */
#pragma once

#include "ColorPaints.h"
#include "OFDElement.h"
#include "ST_Array.h"
#include "ST_Box.h"
#include "ST_ID.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ofdBase {

// Line cap "Butt" 0, "Round" 1, "Square" 2; anything else -1 (unset).
class LineCapType {
public:
    // Explicit, so a plain int never converts to a cap silently; the default is -1.
    explicit LineCapType(int value = -1) : m_value(value) {}
    static LineCapType GetInstance(const std::string& text);
    int GetValue() const { return m_value; }

private:
    int m_value;
};

// Line join "Miter" 0, "Round" 1, "Bevel" 2; anything else -1 (unset).
class LineJoinType {
public:
    explicit LineJoinType(int value = -1) : m_value(value) {}
    static LineJoinType GetInstance(const std::string& text);
    int GetValue() const { return m_value; }

private:
    int m_value;
};

// Components, palette index, colour-space reference and alpha; alpha reads 255 until an Init sets
// it.
class CT_Color : public OFDElement {
public:
    // Index and Alpha are decimal integers; an empty or unparsable one gives 0.
    void Init(const std::string& value, const std::string& index, const std::string& colorSpace,
              const std::string& alpha);
    // Only value and alpha are set; index and colour space keep what they held.
    void Init(const std::string& value, int alpha);
    const ST_Array& GetValue() const { return m_value; }
    int GetIndex() const { return m_index; }
    ST_RefID GetColorSpace() const { return m_colorSpace; }
    int GetAlpha() const { return m_alpha; }
    // A colour may paint with a pattern or a shading instead of its value.
    const std::shared_ptr<const CT_Pattern>& GetPattern() const { return m_pattern; }
    const std::shared_ptr<const CT_Shading>& GetShading() const { return m_shading; }
    void SetPattern(std::shared_ptr<const CT_Pattern> pattern) { m_pattern = std::move(pattern); }
    void SetShading(std::shared_ptr<const CT_Shading> shading) { m_shading = std::move(shading); }
    // Whether the element gave anything to paint with.
    bool IsGiven() const { return m_value.Size() > 0 || m_pattern || m_shading; }

private:
    ST_Array m_value;
    int m_index = 0;
    ST_RefID m_colorSpace;
    // Starts at 255, the same value used for an object without Alpha.
    int m_alpha = 255;
    std::shared_ptr<const CT_Pattern> m_pattern;
    std::shared_ptr<const CT_Shading> m_shading;
};

// Image border settings held in public fields; an absent colour is an empty optional.
class Border : public OFDElement {
public:
    double lineWidth = 0;
    double horizonalCornerRadius = 0;
    double verticalCornerRadius = 0;
    double dashOffset = 0;
    ST_Array dashPattern;
    std::optional<CT_Color> borderColor;
};

// Forward declaration, so CT_Area can refer to graphic units before their class is declared.
class CT_GraphicUnit;

// One clip area: a path or a text, under its own CTM and drawing parameters.
struct CT_Area {
    // Reference to this area's drawing parameters, kept unresolved.
    ST_RefID drawParam;
    ST_Array ctm;
    // Shared and const, so one path or text may back several areas, and copying a clip shares the
    // shape rather than duplicating it.
    std::shared_ptr<const CT_GraphicUnit> shape;
};

// A clip is the union of its areas; a unit is clipped by the intersection of its clips.
// Areas lie in the unit's own space (its boundary's origin); with the transformation flag
// they lie in the space the unit's CTM maps from, and go through that CTM too.
struct CT_Clip {
    std::vector<CT_Area> areas;
    bool throughCtm = false;
};

class Clips : public OFDElement {
public:
    // Clips are kept in the order added.
    void AddClip(const CT_Clip& clip) { m_clips.push_back(clip); }
    const std::vector<CT_Clip>& GetClips() const { return m_clips; }
    bool IsEmpty() const { return m_clips.empty(); }

private:
    std::vector<CT_Clip> m_clips;
};

class CT_GraphicUnit : public OFDElement {
public:
    // Overridden by the drawable subclasses to report their concrete kind.
    std::string GetObjectType() const override { return "CT_GraphicUnit"; }

    // Text arguments may be null (empty). The boundary is required: a null or
    // unparsable one throws std::invalid_argument. Numbers that do not parse give 0.
    void InitGraphicUnit(const char* boundary, const char* ctm);
    // Adds line width, miter limit, cap and join on top of the two-argument form.
    void InitGraphicUnit(const char* boundary, const char* ctm, const char* lineWidth, const char* miterLimit,
                         const char* cap, const char* join);
    // Mind the order: miterLimit comes after join here, unlike the six-argument overload. A null
    // or empty alpha gives 255.
    void InitGraphicUnit(const char* boundary, const char* ctm, const char* drawParam, const char* lineWidth,
                         const char* cap, const char* join, const char* miterLimit, const char* dashOffset,
                         const char* dashPattern, const char* alpha);

    // Parsed by Init; it is the only required value.
    const ST_Box& GetBoundary() const { return m_boundary; }
    const std::string& GetGraphicName() const { return m_name; }
    bool GetVisible() const { return m_visible; }
    // Empty when no CTM text was given.
    const ST_Array& GetCTM() const { return m_ctm; }
    ST_RefID GetDrawParam() const { return m_drawParam; }
    double GetLineWidth() const { return m_lineWidth; }
    LineCapType GetCap() const { return m_cap; }
    LineJoinType GetJoin() const { return m_join; }
    double GetMiterLimit() const { return m_miterLimit; }
    double GetDashOffset() const { return m_dashOffset; }
    const ST_Array& GetDashPattern() const { return m_dashPattern; }
    // No range check is made on the alpha here.
    int GetAlpha() const { return m_alpha; }
    const Clips& GetClips() const { return m_clips; }

    // These setters store values directly, with none of the parsing the Init overloads do.
    void SetCTM(const ST_Array& ctm) { m_ctm = ctm; }
    void SetClips(const Clips& clips) { m_clips = clips; }
    void SetName(const std::string& name) { m_name = name; }
    void SetVisible(bool visible) { m_visible = visible; }
    void SetDrawParam(const ST_RefID& id) { m_drawParam = id; }
    void SetJoin(const LineJoinType& join) { m_join = join; }
    // Offset and pattern are always set together, as one dash description.
    void SetDash(double offset, const ST_Array& pattern);
    void SetAlpha(int alpha) { m_alpha = alpha; }

private:
    void SetBoundaryText(const char* boundary);

    // Keeps its default ST_Box until an Init succeeds.
    ST_Box m_boundary;
    std::string m_name;
    bool m_visible = true;
    ST_Array m_ctm;
    ST_RefID m_drawParam;
    double m_lineWidth = 0;
    // Unset (-1) until the six- or ten-argument Init runs.
    LineCapType m_cap;
    LineJoinType m_join;
    double m_miterLimit = 0;
    double m_dashOffset = 0;
    ST_Array m_dashPattern;
    int m_alpha = 255;
    Clips m_clips;
};

class CT_Path : public CT_GraphicUnit {
public:
    std::string GetObjectType() const override { return "PathObject"; }
    // Stroke and fill are both false until set.
    bool GetStroke() const { return m_stroke; }
    bool GetFill() const { return m_fill; }
    // Fill rule text as written, unchecked.
    const std::string& GetRule() const { return m_rule; }
    // Abbreviated path data as written, kept unparsed.
    const std::string& GetAbbreviatedData() const { return m_data; }
    // Returned even when never set; CT_Color::IsGiven tells a default colour from a given one.
    const CT_Color& GetFillColor() const { return m_fillColor; }
    const CT_Color& GetStrokeColor() const { return m_strokeColor; }
    void SetStroke(bool stroke) { m_stroke = stroke; }
    void SetFill(bool fill) { m_fill = fill; }
    void SetRule(const std::string& rule) { m_rule = rule; }
    void SetAbbreviatedData(const std::string& data) { m_data = data; }
    void SetFillColor(const CT_Color& color) { m_fillColor = color; }
    void SetStrokeColor(const CT_Color& color) { m_strokeColor = color; }

private:
    bool m_stroke = false;
    bool m_fill = false;
    std::string m_rule;
    std::string m_data;
    CT_Color m_fillColor;
    CT_Color m_strokeColor;
};

class PathObject : public CT_Path {
public:
    std::string GetObjectType() const override { return "PathObject"; }
    const std::string& GetID() const { return m_id; }
    void SetID(const std::string& id) { m_id = id; }

private:
    std::string m_id;
};

// Counts and position are parsed as integers at Init; the glyph list stays text and becomes an
// ST_Array on each GetGlyphs call.
class CT_CGTransfrom : public OFDElement {
public:
    void Init(const std::string& codeCount, const std::string& codePosition, const std::string& glyphCount,
              const std::string& glyphs);
    int GetCodeCount() const { return m_codeCount; }
    int GetCodePosition() const { return m_codePosition; }
    int GetGlyphCount() const { return m_glyphCount; }
    ST_Array GetGlyphs() const { return ST_Array(m_glyphs); }
    // The text code this mapping belongs to: the one that follows it in the object.
    size_t GetTextCodeIndex() const { return m_textCodeIndex; }
    // Defaults to 0, which points at the first text code.
    void SetTextCodeIndex(size_t index) { m_textCodeIndex = index; }

private:
    size_t m_textCodeIndex = 0;
    int m_codeCount = 0;
    int m_codePosition = 0;
    int m_glyphCount = 0;
    std::string m_glyphs;
};

// One run of characters with its start point and character offsets (millimetres as written).
class TextCode : public OFDElement {
public:
    // X and Y are decimal numbers; an empty or unparsable one gives 0.
    void Init(const std::string& x, const std::string& y, const std::string& deltaX, const std::string& deltaY,
              const std::string& content);
    // In pixels, through STBase::ConvertToPix; GetRawX and GetRawY give the millimetres as stored.
    double GetX() const;
    double GetY() const;
    double GetRawX() const { return m_x; }
    double GetRawY() const { return m_y; }
    const std::string& GetContent() const { return m_content; }
    // An ST_Array built from the stored text; the Vec and Mm getters give the expanded offsets.
    ST_Array GetDeltalX() const { return ST_Array(m_deltaX); }
    ST_Array GetDelealY() const { return ST_Array(m_deltaY); }
    std::vector<float> GetDeltalXVec() const { return GetAllDeltal(m_deltaX); }
    std::vector<float> GetDeltalYVec() const { return GetAllDeltal(m_deltaY); }
    // Mean of the expanded pixel offsets, or 0 for an empty list.
    float GetDeltalX_average() const;
    float GetDeltalY_average() const;

    // The offsets in pixels, "g COUNT VALUE" expanded to COUNT copies of VALUE.
    static std::vector<float> GetAllDeltal(const std::string& text);
    // The same offsets in millimetres.
    static std::vector<double> ExpandDeltas(const std::string& text);
    std::vector<double> GetDeltaXMm() const { return ExpandDeltas(m_deltaX); }
    std::vector<double> GetDeltaYMm() const { return ExpandDeltas(m_deltaY); }

private:
    double m_x = 0;
    double m_y = 0;
    std::string m_deltaX;
    std::string m_deltaY;
    std::string m_content;
};

// Text object settings; horizontal scale starts at 1.0 and both directions at 0.
class CT_Text : public CT_GraphicUnit {
public:
    std::string GetObjectType() const override { return "TextObject"; }
    // Font reference parsed from the stored text on every call.
    ST_RefID GetFont() const { return ST_RefID::GetInstance(m_font); }
    const std::string& GetFontStr() const { return m_font; }
    double GetSize() const { return m_size; }
    bool GetStroke() const { return m_stroke; }
    bool GetFill() const { return m_fill; }
    bool GetItalic() const { return m_italic; }
    int GetWeight() const { return m_weight; }
    double GetHScale() const { return m_hScale; }
    // Reading and character directions in degrees: 0, 90, 180 or 270.
    int GetReadDirection() const { return m_readDirection; }
    int GetCharDirection() const { return m_charDirection; }
    // Both directions go through the same fold: 90, 180 and 270 are kept, and any other value is
    // stored as 0.
    void SetDirections(int readDirection, int charDirection);
    // An empty optional when no colour was set, unlike CT_Path, which always holds a colour.
    const std::optional<CT_Color>& GetFillColor() const { return m_fillColor; }
    const std::optional<CT_Color>& GetStrokeColor() const { return m_strokeColor; }
    // Mappings and text codes are kept in separate lists; each mapping names its text code through
    // GetTextCodeIndex.
    const std::vector<CT_CGTransfrom>& GetCGTransforms() const { return m_cgTransforms; }
    // Runs in the order they were added.
    const std::vector<TextCode>& getTextCodes() const { return m_textCodes; }

    void SetFont(const std::string& font) { m_font = font; }
    void SetSize(double size) { m_size = size; }
    void SetStroke(bool stroke) { m_stroke = stroke; }
    void SetFill(bool fill) { m_fill = fill; }
    void SetItalic(bool italic) { m_italic = italic; }
    void SetWeight(int weight) { m_weight = weight; }
    void SetHScale(double scale) { m_hScale = scale; }
    void SetFillColor(const CT_Color& color) { m_fillColor = color; }
    void SetStrokeColor(const CT_Color& color) { m_strokeColor = color; }
    void AddCGTransform(const CT_CGTransfrom& t) { m_cgTransforms.push_back(t); }
    void AddTextCode(const TextCode& code) { m_textCodes.push_back(code); }

    // Multiplies millimetres by 2.845; 10 mm gives 28.45.
    static double ConvertToPound(double mm) { return mm * 2.845; }
    // Forwards to STBase::ConvertToPix.
    static float ConvertToPix(float mm);

private:
    std::string m_font;
    double m_size = 0;
    bool m_stroke = false;
    bool m_fill = false;
    bool m_italic = false;
    int m_weight = 0;
    double m_hScale = 1.0;
    int m_readDirection = 0;
    int m_charDirection = 0;
    std::optional<CT_Color> m_fillColor;
    std::optional<CT_Color> m_strokeColor;
    std::vector<CT_CGTransfrom> m_cgTransforms;
    std::vector<TextCode> m_textCodes;
};

class TextObject : public CT_Text {
public:
    std::string GetObjectType() const override { return "TextObject"; }
    const std::string& GetID() const { return m_id; }
    void SetID(const std::string& id) { m_id = id; }

private:
    std::string m_id;
};

// References to the image resource, its substitute and its mask, kept unresolved; the border is
// present only once set.
class CT_Image : public CT_GraphicUnit {
public:
    std::string GetObjectType() const override { return "ImageObject"; }
    ST_RefID GetResourceID() const { return m_resourceId; }
    ST_RefID GetSubstitution() const { return m_substitution; }
    ST_RefID GetImageMask() const { return m_imageMask; }
    const std::optional<Border>& GetBorder() const { return m_border; }
    void SetResourceID(const ST_RefID& id) { m_resourceId = id; }
    void SetSubstitution(const ST_RefID& id) { m_substitution = id; }
    void SetImageMask(const ST_RefID& id) { m_imageMask = id; }
    void SetBorder(const Border& border) { m_border = border; }

private:
    ST_RefID m_resourceId;
    ST_RefID m_substitution;
    ST_RefID m_imageMask;
    std::optional<Border> m_border;
};

class ImageObject : public CT_Image {
public:
    std::string GetObjectType() const override { return "ImageObject"; }
    const std::string& GetID() const { return m_id; }
    void SetID(const std::string& id) { m_id = id; }

private:
    std::string m_id;
};

// Adds only a resource reference to the shared graphic unit fields.
class CT_Composite : public CT_GraphicUnit {
public:
    ST_RefID GetResourceID() const { return m_resourceId; }
    void SetResourceID(const ST_RefID& id) { m_resourceId = id; }

private:
    ST_RefID m_resourceId;
};

class CompositeObject : public CT_Composite {
public:
    std::string GetObjectType() const override { return "CompositeObject"; }
    // From attribute texts; a boundary that does not parse throws std::invalid_argument.
    void Init(const std::string& id, const std::string& resourceId, const std::string& boundary,
              const std::string& ctm);
    const std::string& GetID() const { return m_id; }
    void SetID(const std::string& id) { m_id = id; }

private:
    std::string m_id;
};

}  // namespace ofdBase
