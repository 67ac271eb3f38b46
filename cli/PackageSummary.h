#pragma once

#include <string>
#include <vector>

// What the package directory model shows of an extracted package: each document
// folder (a root folder holding Document.xml) with its page and signature folders,
// in the order the loader takes them. Paths are relative to the package root.
struct DocumentSummary {
    std::string folder;
    std::vector<std::string> pages;
    std::vector<std::string> signatures;
};

std::vector<DocumentSummary> SummarizePackage(const std::string& root);
