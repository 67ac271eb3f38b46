/*
 * Generates the large package for the benchmarks. There are 3500 page parts of 40 short text lines
 * each, plus five 5 MiB images of pseudo-random bytes. The package is written as a folder, and its
 * size is reported as the sum of its parts' byte counts.
 */
#include "BenchPackage.h"

#include "PackageBuilder.h"

#include <random>

namespace {

constexpr int kPages = 3500;
constexpr int kImages = 5;
constexpr size_t kImageBytes = 5 * 1024 * 1024;

std::string PageObjects(int page)
{
    std::string objects;
    for (int line = 0; line < 40; ++line) {
        // The IDs are `page * 100 + line`, so they stay unique across pages as long as there are
        // fewer than 100 lines.
        objects += "<ofd:TextObject ID=\"" + std::to_string(page * 100 + line) + "\" Boundary=\"20 "
                 + std::to_string(20 + line * 6) + " 170 6\" Font=\"3\" Size=\"4.2\"><ofd:TextCode X=\"0\" Y=\"4\" "
                 "DeltaX=\"4.2 4.2 4.2 4.2 4.2 4.2 4.2 4.2 4.2\">合同条款第" + std::to_string(line) + "条</ofd:TextCode>"
                 "</ofd:TextObject>";
    }
    return objects;
}

std::string NoiseImage(unsigned seed)
{
    // The generator is seeded with the image index, so every run writes the same bytes. Casting
    // keeps only the low byte of each 32-bit draw.
    std::mt19937 random(seed);
    std::string bytes(kImageBytes, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

}  // namespace

long long WriteBenchPackage(const std::string& folder)
{
    std::vector<std::string> pages;
    for (int i = 0; i < kPages; ++i)
        pages.push_back(PageObjects(i));
    ofdTest::PackageBuilder package;
    package.AddStandardDocument(pages);
    for (int i = 0; i < kImages; ++i)
        package.Add("Doc_0/Res/scan_" + std::to_string(i) + ".png", NoiseImage(static_cast<unsigned>(i)));
    // The total counts the entries' bytes before writing. It returns -1 when `WriteFolder` fails.
    long long total = 0;
    for (const auto& entry : package.Entries())
        total += static_cast<long long>(entry.second.size());
    return package.WriteFolder(folder) ? total : -1;
}
