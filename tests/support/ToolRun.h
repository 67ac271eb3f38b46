#pragma once

#include <string>

namespace ofdTest {

struct ToolRun {
    int status = -1;  // the exit status; -1 when the tool did not exit normally
    std::string out;
    std::string err;
};

// Runs a command-line tool through the shell with TMPDIR pointing at `tmpDir` (and no
// runtime folder of the session, which the tool would prefer), so that
// every file it writes there can be checked. Its standard error passes through `errFile`.
class ToolRunner {
public:
    ToolRunner(std::string tool, std::string tmpDir, std::string errFile);

    // `args` as the shell should see them; `environment` holds extra NAME='value' settings.
    ToolRun Run(const std::string& args, const std::string& environment = "") const;

private:
    std::string m_tool;
    std::string m_tmpDir;
    std::string m_errFile;
};

}  // namespace ofdTest
