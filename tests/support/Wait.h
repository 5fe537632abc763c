#pragma once

#include <chrono>
#include <thread>

namespace zarvo::test {

// Polls `condition` until it holds or `timeout` has passed; returns its last result. The program
// under test renders at 60 Hz, so state shows up some frames after the input that causes it.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds interval = std::chrono::milliseconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        std::this_thread::sleep_for(interval);
    }
    return true;
}

} // namespace zarvo::test
