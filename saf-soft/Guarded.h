#pragma once

#include <cstdint>
#include <exception>
#include <mutex>

namespace softkey {

// Runs `action` under `mutex`, one call of a key library at a time; exceptions must not cross
// the C interface: they become `failure`.
template <typename Action>
uint32_t Guarded(std::mutex& mutex, uint32_t failure, Action action)
{
    try {
        const std::lock_guard<std::mutex> guard(mutex);
        return action();
    } catch (const std::exception&) {
        return failure;
    }
}

}  // namespace softkey
