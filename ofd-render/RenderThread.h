#pragma once

#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <queue>
#include <thread>

namespace ofdRender {

// One long-lived thread that runs jobs one at a time, in the order given. Qt ties the fonts it
// loads to the thread that loaded them (they die with it), so a renderer draws every page on
// a thread of its own that lives as long as the renderer: its fonts stay loaded from page to
// page, whichever thread asks for a page, and are dropped on that same thread at the end.
class RenderThread {
public:
    // `atExit` runs on the thread just before it ends.
    explicit RenderThread(std::function<void()> atExit = nullptr);
    ~RenderThread();
    RenderThread(const RenderThread&) = delete;
    RenderThread& operator=(const RenderThread&) = delete;

    // Runs `job` on the thread and returns its result (or rethrows what it threw); a job
    // given by the thread itself runs at once.
    template <typename Job>
    auto Run(Job job) -> decltype(job())
    {
        if (std::this_thread::get_id() == m_thread.get_id())
            return job();
        std::packaged_task<decltype(job())()> task(std::move(job));
        auto result = task.get_future();
        Post([&task] { task(); });
        return result.get();
    }

private:
    void Post(std::function<void()> job);
    void Loop();

    std::function<void()> m_atExit;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::queue<std::function<void()>> m_jobs;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace ofdRender
