#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace ofdBase {

// Text helpers shared by the value types, and the one conversion between
// document millimetres and screen pixels (72 pixels per inch at zoom 1).
class STBase {
public:
    // Display zoom used by every millimetre-to-pixel conversion.
    static float ZoomLevel;

    static void Split(const std::string& text, const std::string& delimiter, std::vector<std::string>& out);
    static void TrimLeft(std::string& text);
    static void TrimRight(std::string& text);
    static void Trim(std::string& text);
    static bool ToBoolen(const std::string& text);
    static float ConvertToPix(float mm);
    static float COnvertToMM(float pixels);

    // The value as a standard stream writes it by default (6 significant digits).
    template <typename T>
    static std::string Fmt(T value)
    {
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out << value;
        return out.str();
    }

    // Whole-text number conversions, independent of the process locale. Text that is not
    // entirely a number throws std::invalid_argument; a value outside the type throws
    // std::out_of_range.
    static double ParseDouble(const std::string& text);
    static int ParseInt(const std::string& text);
    // Attribute numbers: the leading number of the text (after blanks), 0 when there is none.
    static double LeadingDouble(const std::string& text);
    static int LeadingInt(const std::string& text);
};

}  // namespace ofdBase
