/*
 * Runs posted jobs one by one on a worker the constructor starts: Post queues them under m_mutex
 * and wakes it, Loop runs them in order outside the lock, and the destructor stops and joins it.
 */
#include "RenderThread.h"

namespace ofdRender {

RenderThread::RenderThread(std::function<void()> atExit) : m_atExit(std::move(atExit))
{
    m_thread = std::thread([this] { Loop(); });
}

RenderThread::~RenderThread()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void RenderThread::Post(std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push(std::move(job));
    }
    m_wake.notify_one();
}

void RenderThread::Loop()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            // Stopping still runs every queued job first; only an empty queue ends the loop.
            if (m_jobs.empty())
                break;
            job = std::move(m_jobs.front());
            m_jobs.pop();
        }
        job();
    }
    if (m_atExit)
        m_atExit();
}

}  // namespace ofdRender
