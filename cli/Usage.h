#pragma once

#include <ostream>
#include <string>
#include <vector>

// What the two programs say about themselves. `--help` prints from these tables, and the manual
// pages and the shell completion are generated from them at build time, so none can drift from
// another. Help is in Chinese, like the programs' messages; the manual pages are in English.
namespace usage {

// One command of the tool. A synopsis is written after the program's name with its options as
// `--name VALUE`; VALUE is a placeholder listed in Program::values, a list of words such as
// `png|jpg`, or a free value such as `MM`.
struct Command {
    std::string name;
    std::vector<std::string> synopses;
    std::string help;         // Chinese, one or more lines
    std::string description;  // English, for the manual page
};

struct Entry {
    std::string name;
    std::string description;
};

// A placeholder that names a file: what the shell completion offers for it, as an argument of
// bash-completion's _filedir ("-d" folders, "ofd" files ending in .ofd, "" any file).
struct Value {
    std::string placeholder;
    std::string files;
};

struct Program {
    std::string name;
    std::string purpose;                // the manual page's NAME line
    std::vector<std::string> synopses;  // forms other than commands, e.g. "--help | --version"
    std::vector<Command> commands;
    std::string help;                   // Chinese, after the synopses and commands
    std::vector<std::string> description;  // paragraphs
    std::vector<Entry> options;
    std::vector<Value> values;
    std::vector<Entry> exitStatus;
    std::vector<Entry> environment;
    std::vector<Entry> files;
    std::vector<std::string> seeAlso;
};

const Program& Tool();
const Program& Viewer();
// Every program installed in bin/, each with its manual page.
std::vector<const Program*> Programs();

// The version of the CMake project.
const char* Version();

void PrintUsage(const Program& program, std::ostream& out);
void PrintVersion(const Program& program, std::ostream& out);

}  // namespace usage
