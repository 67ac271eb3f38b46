#pragma once

#include <future>
#include <thread>

// Finding the installed fonts is the longest single step before the first page can be drawn:
// reading the system's font configuration, then listing every font in Qt's font database.
// Begun as the tool starts, both run on a thread of their own, the configuration while the Qt
// application is made, the list while the document is opened. A renderer that asks for the
// database meanwhile waits for it under Qt's lock rather than building it a second time.
class FontWarmUp {
public:
    FontWarmUp();
    // Waits for the thread. Destroy it before the application.
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    // The Qt application now exists: returns once the configuration is read (nothing else
    // may read it meanwhile, or it is read twice), and the thread goes on to the database.
    void ApplicationMade();

private:
    std::promise<void> m_configRead;
    std::promise<bool> m_applicationMade;
    bool m_told = false;
    std::thread m_thread;
};
