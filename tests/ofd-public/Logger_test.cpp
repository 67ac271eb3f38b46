/*
 * Drives the Logger singleton and checks what reaches the log file and the terminal. Every test
 * gets the same object from GetObj and sets its file first; until SetFileLog is called nothing is
 * written anywhere. Each file line is a 20-character "YYYY-MM-DD HH:MM:SS " stamp followed by the
 * message, which is why tests read substr(20).
 */
#include "Logger.h"
#include "TempFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <thread>

using ofdPublic::Logger;

namespace {

// getline drops the final newline, so the count equals the number of log lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Each test runs in its own process, so each sees a fresh logger.
TEST(LoggerTest, LinesBeforeALogFileGoNowhere)
{
    Logger* log = Logger::GetObj();
    EXPECT_TRUE(log->NeededInit());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    log->Info("lost");
    EXPECT_EQ("", testing::internal::GetCapturedStdout()) << "library code never writes to the terminal";
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

TEST(LoggerTest, AppendsTimeStampedLines)
{
    ofdZlib::TempFolder scratch;
    const std::string path = scratch.Path() + "/SolvaneOFDReader_log.log";
    // A line from before SetFileLog must stay first: the log is appended to, not truncated.
    ofdTest::WriteText(path, "earlier run\n");
    Logger* log = Logger::GetObj();
    log->SetFileLog(true, path.c_str());
    EXPECT_FALSE(log->NeededInit());

    log->Info(QString::fromUtf8("打开 Open SolvaneOFDReader"));
    log->Debug(std::string("debug"));
    // A null message still yields a line, empty after its stamp, and the logger keeps working.
    log->Error(static_cast<const char*>(nullptr));
    log->Fatal("after a null message");

    const auto lines = Lines(ofdTest::ReadText(path));
    ASSERT_EQ(5u, lines.size());
    EXPECT_EQ("earlier run", lines[0]);
    // Ten date characters, a space, eight time characters and a space: 20 in all.
    const std::regex stamp(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} )");
    const std::string messages[] = {"打开 Open SolvaneOFDReader", "debug", "", "after a null message"};
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_GE(lines[i + 1].size(), 20u);
        EXPECT_TRUE(std::regex_match(lines[i + 1].substr(0, 20), stamp)) << lines[i + 1];
        EXPECT_EQ(messages[i], lines[i + 1].substr(20));
    }
}

TEST(LoggerTest, ThresholdAndConsole)
{
    ofdZlib::TempFolder scratch;
    const std::string path = scratch.Path() + "/log.log";
    Logger* log = Logger::GetObj();
    log->SetFileLog(true, path.c_str());
    // At threshold Warning the Info line reaches neither output; the console line carries only the
    // time of day.
    log->SetThreshole(ofdPublic::Warning);
    log->SetConsoleLog(true);
    testing::internal::CaptureStdout();
    log->Info("dropped");
    log->Warning("kept");
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(std::regex_match(console, std::regex(R"(\d{2}:\d{2}:\d{2} kept\n)"))) << console;
    EXPECT_EQ(1u, Lines(ofdTest::ReadText(path)).size());
}

TEST(LoggerTest, LinesFromManyThreadsStayWhole)
{
    ofdZlib::TempFolder scratch;
    const std::string path = scratch.Path() + "/log.log";
    Logger::GetObj()->SetFileLog(true, path.c_str());
    const std::string message(200, 'm');
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
                Logger::GetObj()->Info(message.c_str());
        });
    for (auto& thread : threads)
        thread.join();
    const auto lines = Lines(ofdTest::ReadText(path));
    // Eight threads of 200 lines make 1600; each must hold the whole 200-character message after
    // its stamp, so no two writes mixed within a line.
    ASSERT_EQ(1600u, lines.size());
    for (const std::string& line : lines)
        ASSERT_EQ(message, line.substr(20));
}

}  // namespace

TEST(LoggerTest, CappedFileRotatesOnce)
{
    ofdZlib::TempFolder scratch;
    const std::string path = scratch.Path() + "/capped.log";
    ofdTest::WriteText(path, std::string(300, 'x') + "\n");  // already over the cap: rotated at once
    Logger* log = Logger::GetObj();
    // The cap is set before the file is opened, so the 301-byte old file (300 'x' and a newline)
    // is moved to ".1" at once.
    log->SetMaxFileSize(200);
    log->SetFileLog(true, path.c_str());
    EXPECT_EQ(301u, ofdTest::ReadText(path + ".1").size());

    const std::string message(100, 'a');
    // Each line is 20 + 100 + 1 = 121 bytes; five of them split two, two and one across rotations,
    // and only one ".1" is ever kept.
    for (int i = 0; i < 5; ++i)
        log->Info(message.c_str());
    // Two lines of 121 bytes fill the file; the older rotation is replaced, nothing else is kept.
    const auto current = Lines(ofdTest::ReadText(path));
    const auto rotated = Lines(ofdTest::ReadText(path + ".1"));
    EXPECT_EQ(1u, current.size());
    EXPECT_EQ(2u, rotated.size());
    EXPECT_FALSE(ofdTest::Exists(path + ".2"));
}
