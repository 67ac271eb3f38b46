/*
 * Writes time-stamped log lines to the console, a file, or both. Every setter and Write take the
 * same mutex, so a setting cannot change halfway through a line. Write drops lines below the
 * threshold, stamps the time, flushes the file after each line, then checks the file size and
 * rotates if needed. Nothing reaches a file until SetFileLog has been given a path.
 */
#include "Logger.h"

#include <cstdio>
#include <ctime>

namespace ofdPublic {

Logger* Logger::_instance = nullptr;

Logger* Logger::GetObj()
{
    static std::once_flag once;
    // call_once creates the instance exactly once, even when several threads ask for it at the
    // same moment.
    std::call_once(once, [] { _instance = new Logger(); });
    return _instance;
}

Logger::~Logger() = default;

void Logger::WriteWithSeverity(ESeverity severity, const QString& message)
{
    Write(severity, message.toUtf8().constData());
}

void Logger::Debug(const QString& message) { WriteWithSeverity(ESeverity::Debug, message); }
void Logger::Debug(const char* message) { Write(ESeverity::Debug, message); }
void Logger::Debug(const std::string& message) { Write(ESeverity::Debug, message.c_str()); }
void Logger::Info(const QString& message) { WriteWithSeverity(ESeverity::Info, message); }
void Logger::Info(const char* message) { Write(ESeverity::Info, message); }
void Logger::Warning(const QString& message) { WriteWithSeverity(ESeverity::Warning, message); }
void Logger::Warning(const char* message) { Write(ESeverity::Warning, message); }
void Logger::Error(const QString& message) { WriteWithSeverity(ESeverity::Error, message); }
void Logger::Error(const char* message) { Write(ESeverity::Error, message); }
void Logger::Fatal(const QString& message) { WriteWithSeverity(ESeverity::Fatal, message); }
void Logger::Fatal(const char* message) { Write(ESeverity::Fatal, message); }

void Logger::Write(ESeverity severity, const char* message)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Compares the enum values, Debug 1 to Fatal 5. For example, a threshold of Warning drops
    // Debug and Info lines.
    if (severity < m_threshold)
        return;

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills a local struct instead of a shared buffer, and the same time is used for
    // both outputs.
    localtime_r(&now, &local);
    // A null message logs an empty line rather than leaving the stream in a failed state.
    const char* text = message ? message : "";

    if (m_console)
        std::printf("%02d:%02d:%02d %s\n", local.tm_hour, local.tm_min, local.tm_sec, text);
    // Disabling the file log only clears this flag; a stream opened by an earlier SetFileLog stays
    // open.
    if (!m_fileOpen)
        return;

    char prefix[50];
    std::snprintf(prefix, sizeof prefix, "%04d-%02d-%02d %02d:%02d:%02d ", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    *m_stream << prefix << text << '\n';
    // Flushing every line gets it into the file before a crash, and makes tellp in RotateIfFull
    // match what has been written.
    m_stream->flush();
    RotateIfFull();
}

void Logger::OpenStream()
{
    m_stream = std::make_unique<std::ofstream>(m_path, std::ios::out | std::ios::app | std::ios::binary);
}

void Logger::RotateIfFull()
{
    // A cap of zero or less, no stream, or a failed stream skips rotation. For example, with a
    // 1000-byte cap, a line ending at offset 1010 triggers it.
    if (m_maxBytes <= 0 || !m_stream || !*m_stream || static_cast<long long>(m_stream->tellp()) < m_maxBytes)
        return;
    // The stream is closed before the rename so every buffered byte lands in the old file. The
    // reopened stream then starts a fresh file under the original name.
    m_stream.reset();
    std::rename(m_path.c_str(), (m_path + ".1").c_str());
    OpenStream();
}

void Logger::SetFileLog(bool enable, const char* path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fileOpen = false;
    if (!enable || !path)
        return;
    m_path = path;
    OpenStream();
    // A file that is already over the cap when logging is enabled is rotated at once, not after
    // the next line.
    RotateIfFull();
    m_fileOpen = true;
}

void Logger::SetMaxFileSize(long long bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_maxBytes = bytes;
}

void Logger::SetConsoleLog(bool enable)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_console = enable;
}

void Logger::SetThreshole(ESeverity threshold)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_threshold = threshold;
}

bool Logger::NeededInit() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns true until SetFileLog has opened a file stream.
    return !m_stream;
}

}  // namespace ofdPublic
