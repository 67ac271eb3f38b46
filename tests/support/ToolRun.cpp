/*
 * Runs a tool with popen, reading its whole standard output before pclose and its standard error
 * afterwards, from the file the shell redirected it to.
 */
#include "ToolRun.h"

#include "TestFiles.h"

#include <sys/wait.h>

#include <cstdio>
#include <utility>

namespace ofdTest {

ToolRunner::ToolRunner(std::string tool, std::string tmpDir, std::string errFile)
    : m_tool(std::move(tool)), m_tmpDir(std::move(tmpDir)), m_errFile(std::move(errFile))
{
}

ToolRun ToolRunner::Run(const std::string& args, const std::string& environment) const
{
    const std::string command =
        environment + " XDG_RUNTIME_DIR='' TMPDIR='" + m_tmpDir + "' '" + m_tool + "' " + args + " 2>'" + m_errFile + "'";
    ToolRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    // If the shell cannot be started, status stays -1 and both outputs stay empty.
    if (!pipe)
        return run;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.out.append(buffer, n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadText(m_errFile);
    return run;
}

}  // namespace ofdTest
