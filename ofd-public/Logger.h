#pragma once

#include <QString>

#include <fstream>
#include <memory>
#include <mutex>
#include <string>

namespace ofdPublic {

enum ESeverity { Debug = 1, Info = 2, Warning = 3, Error = 4, Fatal = 5 };

// Process-wide log: one time-stamped line per event, appended to one file.
// Lines from different threads are written whole, one after the other.
class Logger {
public:
    static Logger* GetObj();

    void Debug(const QString& message);
    void Debug(const char* message);
    void Debug(const std::string& message);
    void Info(const QString& message);
    void Info(const char* message);
    void Warning(const QString& message);
    void Warning(const char* message);
    void Error(const QString& message);
    void Error(const char* message);
    void Fatal(const QString& message);
    void Fatal(const char* message);

    void Write(ESeverity severity, const char* message);

    void SetFileLog(bool enable, const char* path);
    // Caps the log file: when it reaches `bytes` it is renamed to the same name plus ".1"
    // (replacing an older one) and a new file is started. 0, the default, never caps.
    void SetMaxFileSize(long long bytes);
    void SetConsoleLog(bool enable);
    void SetThreshole(ESeverity threshold);
    bool NeededInit() const;

    ~Logger();

private:
    Logger() = default;
    void WriteWithSeverity(ESeverity severity, const QString& message);
    void OpenStream();
    void RotateIfFull();

    static Logger* _instance;

    bool m_console = false;
    bool m_fileOpen = false;
    ESeverity m_threshold = ESeverity::Debug;
    std::unique_ptr<std::ofstream> m_stream;
    std::string m_path;
    long long m_maxBytes = 0;
    mutable std::mutex m_mutex;
};

}  // namespace ofdPublic
