// Writes a manual page NAME.1 for each program and the bash completion NAME.bash of each program
// with commands, from the programs' usage tables (cli/Usage.cpp), into the folder given.
// Fails when an option of a synopsis has no description, or a description no option.

#include "Usage.h"

#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

using usage::Entry;
using usage::Program;

// An option of a synopsis, with its value when it takes one: "-o DIR", "--format png|jpg",
// "--y MM|--x MM" (a bar before a dash separates options, not words).
const std::regex kOption(R"((^|[ \[|])(-{1,2}[a-z][a-z-]*)(?: ([^ \[\]|-](?:[^ \[\]|]|\|(?!-))*))?)");
const std::regex kWords("^[a-z]+(\\|[a-z]+)*$");

std::string Roff(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out.insert(0, "\\&");
    return out;
}

// The synopsis with its options in bold.
std::string RoffSynopsis(const std::string& text)
{
    std::string out;
    auto last = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), kOption), end; it != end; ++it) {
        const auto& match = *it;
        out += Roff(std::string(last, match[2].first)) + "\\fB" + Roff(match[2].str()) + "\\fR";
        last = match[2].second;
    }
    return out + Roff(std::string(last, text.cend()));
}

void Section(std::ostream& out, const std::string& title, const std::vector<Entry>& entries, bool bold = true)
{
    if (entries.empty())
        return;
    out << ".SH " << title << "\n";
    for (const Entry& entry : entries)
        out << ".TP\n" << (bold ? ".B " : ".I ") << Roff(entry.name) << "\n" << Roff(entry.description) << "\n";
}

std::vector<std::string> Synopses(const Program& program)
{
    std::vector<std::string> all;
    for (const auto& command : program.commands)
        all.insert(all.end(), command.synopses.begin(), command.synopses.end());
    all.insert(all.end(), program.synopses.begin(), program.synopses.end());
    return all;
}

bool OptionsDescribed(const Program& program)
{
    std::set<std::string> used;
    for (const std::string& synopsis : Synopses(program))
        for (std::sregex_iterator it(synopsis.begin(), synopsis.end(), kOption), end; it != end; ++it)
            used.insert((*it)[2].str());
    std::set<std::string> described;
    for (const Entry& option : program.options)
        described.insert(option.name);
    bool ok = true;
    for (const std::string& name : used)
        if (!described.count(name)) {
            std::cerr << program.name << ": option " << name << " has no description\n";
            ok = false;
        }
    for (const std::string& name : described)
        if (!used.count(name)) {
            std::cerr << program.name << ": option " << name << " is in no synopsis\n";
            ok = false;
        }
    return ok;
}

void WriteManual(const Program& program, std::ostream& out)
{
    std::string title = program.name;
    for (char& c : title)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    out << ".\\\" Generated from the programs' usage tables; do not edit.\n"
        << ".TH " << Roff(title) << " 1 \"\" \"SolvaneOFD " << usage::Version() << "\" \"User Commands\"\n.nh\n"
        << ".SH NAME\n" << Roff(program.name) << " \\- " << Roff(program.purpose) << "\n"
        << ".SH SYNOPSIS\n.ad l\n.in +4n\n";
    // Long synopses go on indented under their first line.
    for (const std::string& synopsis : Synopses(program))
        out << ".ti -4n\n\\fB" << Roff(program.name) << "\\fR " << RoffSynopsis(synopsis) << "\n";
    out << ".in\n.ad\n.SH DESCRIPTION\n";
    for (size_t i = 0; i < program.description.size(); ++i)
        out << (i ? ".PP\n" : "") << Roff(program.description[i]) << "\n";
    std::vector<Entry> commands;
    for (const auto& command : program.commands)
        commands.push_back({command.name, command.description});
    Section(out, "COMMANDS", commands);
    Section(out, "OPTIONS", program.options);
    Section(out, "EXIT STATUS", program.exitStatus);
    Section(out, "ENVIRONMENT", program.environment);
    Section(out, "FILES", program.files, false);
    if (!program.seeAlso.empty()) {
        out << ".SH SEE ALSO\n";
        for (size_t i = 0; i < program.seeAlso.size(); ++i) {
            const std::string& page = program.seeAlso[i];
            const size_t paren = page.find('(');
            out << ".BR " << Roff(page.substr(0, paren)) << " " << page.substr(paren)
                << (i + 1 < program.seeAlso.size() ? " ," : "") << "\n";
        }
    }
}

std::string BashName(const std::string& name)
{
    std::string out = "_";
    for (char c : name)
        out += c == '-' ? '_' : c;
    return out;
}

std::string Join(const std::set<std::string>& words)
{
    std::string out;
    for (const std::string& word : words)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

// What bash completes for a value: a _filedir call, a list of words, or nothing.
std::string Completion(const Program& program, std::string value)
{
    if (value.size() > 3 && value.compare(value.size() - 3, 3, "...") == 0)
        value.resize(value.size() - 3);
    for (const auto& known : program.values)
        if (known.placeholder == value)
            return known.files.empty() ? "_filedir" : "_filedir '" + known.files + "'";
    if (std::regex_match(value, kWords)) {
        std::string words = value;
        for (char& c : words)
            if (c == '|')
                c = ' ';
        return "COMPREPLY=($(compgen -W '" + words + "' -- \"$cur\"))";
    }
    return "";
}

struct CommandCompletion {
    std::set<std::string> subcommands;
    std::set<std::string> options;
    std::map<std::string, std::string> values;  // option -> completion of its value
    std::string operand;                        // completion of the words that are not options
};

std::string CommandsList(const std::set<std::string>& names)
{
    std::string out;
    for (const std::string& name : names)
        out += (out.empty() ? "" : "|") + name;
    return out;
}

void WriteCompletion(const Program& program, std::ostream& out)
{
    std::map<std::string, CommandCompletion> commands;
    for (const auto& command : program.commands) {
        CommandCompletion& c = commands[command.name];
        for (const std::string& synopsis : command.synopses) {
            std::istringstream words(synopsis);
            std::string word;
            words >> word >> word;
            if (std::regex_match(word, std::regex("[a-z]+"))) {
                c.subcommands.insert(word);
                words >> word;
            }
            if (word[0] != '-' && word[0] != '[' && c.operand.empty())
                c.operand = Completion(program, word);
            for (std::sregex_iterator it(synopsis.begin(), synopsis.end(), kOption), end; it != end; ++it) {
                c.options.insert((*it)[2].str());
                if ((*it)[3].matched)
                    c.values[(*it)[2].str()] = Completion(program, (*it)[3].str());
            }
        }
    }
    std::set<std::string> names, global;
    for (const auto& [name, c] : commands)
        names.insert(name);
    for (const std::string& synopsis : program.synopses)
        for (std::sregex_iterator it(synopsis.begin(), synopsis.end(), kOption), end; it != end; ++it)
            global.insert((*it)[2].str());

    const std::string function = BashName(program.name);
    out << "# bash completion for " << program.name << "\n"
        << "# Generated from the programs' usage tables; do not edit.\n\n"
        << function << "()\n{\n"
        << "    local cur prev words cword\n"
        << "    _init_completion || return\n\n"
        << "    if ((cword == 1)); then\n"
        << "        COMPREPLY=($(compgen -W '" << Join(names) << " " << Join(global) << "' -- \"$cur\"))\n"
        << "        return\n"
        << "    fi\n"
        << "    local command=${words[1]}\n";
    std::map<std::string, std::set<std::string>> subcommands;
    for (const auto& [name, c] : commands)
        if (!c.subcommands.empty())
            subcommands[Join(c.subcommands)].insert(name);
    if (!subcommands.empty()) {
        out << "    case $command in\n";
        for (const auto& [words, names] : subcommands)
            out << "        " << CommandsList(names) << ")\n"
                << "            if ((cword == 2)); then\n"
                << "                COMPREPLY=($(compgen -W '" << words << "' -- \"$cur\"))\n"
                << "                return\n"
                << "            fi ;;\n";
        out << "    esac\n";
    }
    // The value of the option before the word completed.
    std::map<std::string, std::set<std::string>> values;
    for (const auto& [name, c] : commands)
        for (const auto& [option, completion] : c.values)
            values[completion].insert("'" + name + " " + option + "'");
    out << "    case \"$command $prev\" in\n";
    for (const auto& [completion, cases] : values)
        out << "        " << CommandsList(cases) << ")\n"
            << "            " << (completion.empty() ? "" : completion + "\n            ") << "return ;;\n";
    out << "    esac\n"
        << "    if [[ $cur == -* ]]; then\n"
        << "        case $command in\n";
    std::map<std::string, std::set<std::string>> options;
    for (const auto& [name, c] : commands)
        options[Join(c.options)].insert(name);
    for (const auto& [list, names] : options)
        out << "            " << CommandsList(names) << ") COMPREPLY=($(compgen -W '" << list << "' -- \"$cur\")) ;;\n";
    out << "        esac\n"
        << "        return\n"
        << "    fi\n";
    std::map<std::string, std::set<std::string>> operands;
    for (const auto& [name, c] : commands)
        if (!c.operand.empty())
            operands[c.operand].insert(name);
    out << "    case $command in\n";
    for (const auto& [completion, names] : operands)
        out << "        " << CommandsList(names) << ") " << completion << " ;;\n";
    out << "    esac\n"
        << "} &&\n"
        << "    complete -F " << function << " " << program.name << "\n";
}

bool Write(const std::string& path, void (*write)(const Program&, std::ostream&), const Program& program)
{
    std::ofstream out(path);
    write(program, out);
    out.close();
    if (!out) {
        std::cerr << "cannot write " << path << "\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make-manual FOLDER\n";
        return 64;
    }
    const std::string folder = std::string(argv[1]) + "/";
    bool ok = true;
    for (const Program* program : usage::Programs()) {
        ok = ok && OptionsDescribed(*program) && Write(folder + program->name + ".1", WriteManual, *program);
        if (!program->commands.empty())
            ok = ok && Write(folder + program->name + ".bash", WriteCompletion, *program);
    }
    return ok ? 0 : 1;
}
