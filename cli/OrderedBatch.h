#pragma once

#include <functional>
#include <string>

// What the work on one item gives: text for standard output and standard error, and a status.
struct ItemOutcome {
    std::string out;
    std::string err;
    int status = 0;
};

// Works through items on `jobs` threads (one job: on the calling thread) and hands the
// outcomes to `print` on the calling thread in the order `next` gave the items. Workers run at most a bounded number of items
// ahead of the printing, so memory stays bounded however many items there are. `next` is
// called under a lock; `work` on the workers, concurrently.
void RunInOrder(unsigned jobs, const std::function<bool(std::string& item)>& next,
                const std::function<ItemOutcome(const std::string& item)>& work,
                const std::function<void(const ItemOutcome& outcome)>& print);
