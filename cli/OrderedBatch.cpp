#include "OrderedBatch.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// How many items a worker may start beyond the oldest one not yet printed, per job.
constexpr size_t kAheadPerJob = 8;

class Batch {
public:
    Batch(unsigned jobs, const std::function<bool(std::string&)>& next) : m_window(jobs * kAheadPerJob), m_next(next) {}

    // The next item and its place; false when there are no more.
    bool Take(std::string& item, size_t& index)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_room.wait(lock, [&] { return m_assigned < m_printed + m_window; });
        if (m_exhausted || !m_next(item)) {
            m_exhausted = true;
            m_ready.notify_all();
            return false;
        }
        index = m_assigned++;
        return true;
    }

    void Done(size_t index, ItemOutcome outcome)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done.emplace(index, std::move(outcome));
        m_ready.notify_all();
    }

    // Hands out the outcomes in order until every item is printed.
    void PrintAll(const std::function<void(const ItemOutcome&)>& print)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (true) {
            m_ready.wait(lock, [&] { return m_done.count(m_printed) || (m_exhausted && m_printed == m_assigned); });
            const auto found = m_done.find(m_printed);
            if (found == m_done.end())
                return;
            const ItemOutcome outcome = std::move(found->second);
            m_done.erase(found);
            lock.unlock();
            print(outcome);
            lock.lock();
            ++m_printed;
            m_room.notify_all();
        }
    }

private:
    const size_t m_window;
    const std::function<bool(std::string&)>& m_next;
    std::mutex m_mutex;
    std::condition_variable m_room;
    std::condition_variable m_ready;
    std::map<size_t, ItemOutcome> m_done;
    size_t m_assigned = 0;
    size_t m_printed = 0;
    bool m_exhausted = false;
};

}  // namespace

void RunInOrder(unsigned jobs, const std::function<bool(std::string& item)>& next,
                const std::function<ItemOutcome(const std::string& item)>& work,
                const std::function<void(const ItemOutcome& outcome)>& print)
{
    // One job needs no hand-off between threads: the items are worked and printed here.
    if (jobs <= 1) {
        std::string item;
        while (next(item))
            print(work(item));
        return;
    }
    Batch batch(jobs, next);
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < jobs; ++i) {
        workers.emplace_back([&] {
            std::string item;
            size_t index = 0;
            while (batch.Take(item, index))
                batch.Done(index, work(item));
        });
    }
    batch.PrintAll(print);
    for (std::thread& worker : workers)
        worker.join();
}
