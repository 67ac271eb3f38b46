#pragma once

#include <thread>

// Reading the system's font configuration is the longest single step before the first page
// can be drawn. Started as the tool starts, it runs on a thread of its own while the Qt
// application is made; the font database then finds it read. The thread is waited for by
// Wait, else by the destructor.
class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

    // Returns once the configuration is read; the font database must not read it meanwhile,
    // or both would read it in full.
    void Wait();

private:
    std::thread m_thread;
};
