/*
 * Works out the drawing style of one object by merging its own attributes with a chain of
 * DrawParam resources. The chain holds the object's own parameter and its Relative ancestors, then
 * the enclosing parameter and its ancestors. Each field takes the first value found along that
 * chain, so nearer parameters override farther ones. A field that no link gives keeps the
 * DrawStyle default.
 */
#include "DrawStyle.h"

#include <vector>

namespace ofdRender {

namespace {

// Relative chains longer than this only come from parameters that refer to each other.
constexpr int kMaxChain = 16;

void AppendChain(const ofdBase::ResourceLocator& resources, std::string id,
                 std::vector<const ofdBase::CT_DrawParam*>& chain)
{
    // The step limit also stops a cycle of Relative references. An unknown id ends the chain
    // quietly, keeping what was found so far.
    for (int step = 0; step < kMaxChain && !id.empty(); ++step) {
        const ofdBase::CT_DrawParam* param = resources.GetDrawParam(id);
        if (!param)
            return;
        chain.push_back(param);
        id = param->relative;
    }
}

// The first value the chain gives for a field.
template <typename Get>
auto First(const std::vector<const ofdBase::CT_DrawParam*>& chain, Get get) -> decltype(get(*chain.front()))
{
    // The fields are optionals and the first one that holds a value wins, so a parameter early in
    // the chain hides the same field further on.
    for (const ofdBase::CT_DrawParam* param : chain) {
        if (auto value = get(*param))
            return value;
    }
    return std::nullopt;
}

std::optional<int> Named(int value)
{
    // A negative value means the attribute is not given, so the field falls through to the chain.
    return value >= 0 ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

DrawStyle DrawStyle::Resolve(const ofdBase::ResourceLocator& resources, const ofdBase::CT_GraphicUnit& unit,
                             const std::optional<ofdBase::CT_Color>& fill,
                             const std::optional<ofdBase::CT_Color>& stroke, const std::string& enclosingParam)
{
    std::vector<const ofdBase::CT_DrawParam*> chain;
    // An ID of 0 means the object names no DrawParam. Only its own chain is skipped then; the
    // enclosing chain is still appended.
    if (unit.GetDrawParam().GetRefID().GetID() != 0)
        AppendChain(resources, unit.GetDrawParam().ToString(), chain);
    AppendChain(resources, enclosingParam, chain);

    using Param = ofdBase::CT_DrawParam;
    DrawStyle style;
    const auto join = [](const Param& p) { return Named(ofdBase::LineJoinType::GetInstance(p.join).GetValue()); };
    const auto cap = [](const Param& p) { return Named(ofdBase::LineCapType::GetInstance(p.cap).GetValue()); };
    // A line width of zero or less counts as not given. For example, an object width of 0 with its
    // parameter giving 0.5 yields 0.5.
    style.lineWidth = unit.GetLineWidth() > 0 ? unit.GetLineWidth()
                                              : First(chain, [](const Param& p) { return p.lineWidth; }).value_or(style.lineWidth);
    style.join = Named(unit.GetJoin().GetValue()).value_or(First(chain, join).value_or(style.join));
    style.cap = Named(unit.GetCap().GetValue()).value_or(First(chain, cap).value_or(style.cap));
    style.miterLimit = unit.GetMiterLimit() > 0
                         ? unit.GetMiterLimit()
                         : First(chain, [](const Param& p) { return p.miterLimit; }).value_or(style.miterLimit);
    // The object's own dash offset is used only together with its own pattern. Without one,
    // pattern and offset are each looked up along the chain.
    if (unit.GetDashPattern().Size() > 0) {
        style.dashPattern = unit.GetDashPattern();
        style.dashOffset = unit.GetDashOffset();
    } else {
        style.dashPattern = First(chain, [](const Param& p) { return p.dashPattern; }).value_or(style.dashPattern);
        style.dashOffset = First(chain, [](const Param& p) { return p.dashOffset; }).value_or(style.dashOffset);
    }
    const auto given = [](const std::optional<ofdBase::CT_Color>& color) { return color && color->IsGiven(); };
    // A colour counts as the object's own only when it is present and IsGiven says so. Otherwise
    // the chain's colour is used, or none.
    style.fillColor = given(fill) ? fill : First(chain, [](const Param& p) { return p.fillColor; });
    style.strokeColor = given(stroke) ? stroke : First(chain, [](const Param& p) { return p.strokeColor; });
    return style;
}

}  // namespace ofdRender
