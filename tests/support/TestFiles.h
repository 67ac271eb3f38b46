#pragma once

#include <string>
#include <vector>

namespace ofdTest {

std::string ReadText(const std::string& path);
bool WriteText(const std::string& path, const std::string& text);
bool Exists(const std::string& path);
// Every file and folder below `folder`, relative to it, sorted; folders end in "/".
std::vector<std::string> TreeOf(const std::string& folder);
// The .ofd files of the shared corpus; empty when the corpus is absent.
std::vector<std::string> CorpusFiles(const std::string& corpusDir);

}  // namespace ofdTest
