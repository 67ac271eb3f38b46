#pragma once

#include <string>
#include <vector>

// The files a command is given: each file as named, and the .ofd files (any letter case) below
// each folder, searched recursively in name order without following links to folders; a
// folder holding none is given as it stands, for opening it to fail and say so. Lazy, so that
// a folder of a million files costs the memory of one folder's listing at a time.
class OfdFileWalker {
public:
    explicit OfdFileWalker(std::vector<std::string> inputs);

    // The next file; false when there is none.
    bool Next(std::string& file);

private:
    struct Folder {
        std::vector<std::string> files;    // name order; taken from the back
        std::vector<std::string> folders;  // the same
    };
    void Enter(const std::string& folder);

    std::vector<std::string> m_inputs;  // taken from the back
    std::vector<Folder> m_stack;
    std::string m_input;       // the folder being searched
    bool m_foundAny = false;   // whether it held a file
};

// Whether the path names a folder (following a link).
bool IsFolder(const std::string& path);
