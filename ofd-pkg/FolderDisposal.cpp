/*
 * Deletes queued folder paths on one background thread, which the first Add starts, in the order
 * they were queued. One mutex guards the queue and both flags. One condition variable wakes the
 * worker for new work or shutdown, and wakes Wait after each deletion. The only Disposer is a
 * function-local static, so at normal exit its destructor lets the worker drain the queue and then
 * joins it.
 */
#include "FolderDisposal.h"

#include "zlibHelper.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace ofdZlib {

namespace {

class Disposer {
public:
    ~Disposer()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closing = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void Add(const std::string& folder)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_waiting.push_back(folder);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Run(); });
        m_changed.notify_all();
    }

    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The worker pops a folder before deleting it, so an empty queue alone would let Wait
        // return while the last folder is still being removed.
        m_changed.wait(lock, [this] { return m_waiting.empty() && !m_removing; });
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_closing || !m_waiting.empty(); });
            // Reached only when closing with nothing queued, so shutdown always drains the queue
            // first.
            if (m_waiting.empty())
                return;
            const std::string folder = m_waiting.front();
            m_waiting.pop_front();
            m_removing = true;
            // Unlocked while the disk works, so Add and Wait do not block on the deletion.
            lock.unlock();
            zlibHelper::DeleteFolder(folder);
            lock.lock();
            m_removing = false;
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::string> m_waiting;
    bool m_removing = false;
    bool m_closing = false;
    std::thread m_thread;
};

Disposer& TheDisposer()
{
    static Disposer disposer;
    return disposer;
}

}  // namespace

void FolderDisposal::Dispose(const std::string& folder)
{
    if (!folder.empty())
        TheDisposer().Add(folder);
}

void FolderDisposal::Wait()
{
    TheDisposer().Wait();
}

}  // namespace ofdZlib
