// Ctrl-C during long calls: the work runs without the interpreter lock and asks now and then
// whether a signal came, so that a call stops within a fraction of a second with the
// signal's exception (KeyboardInterrupt) instead of when it ends.
#pragma once

#include <pybind11/pybind11.h>

#include <chrono>

namespace egomap_python {

// Thrown through the engine when a signal came: it is no std::exception, so that the run does
// not take it for an error of its own. The Python exception stays set for the caller to raise
// (throw pybind11::error_already_set() once the lock is held again).
struct Interrupted {};

class InterruptCheck {
public:
    // Seconds between two checks, well below the 0.2 s a user waits at most.
    static constexpr double kInterval = 0.05;

    // Called without the interpreter lock, as often as it likes: at most every kInterval it
    // takes the lock and runs the pending signal handlers. True once one of them raised.
    bool interrupted() {
        if (raised_) return true;
        const auto now = std::chrono::steady_clock::now();
        if (std::chrono::duration<double>(now - last_).count() < kInterval) return false;
        last_ = now;
        pybind11::gil_scoped_acquire lock;
        raised_ = PyErr_CheckSignals() != 0;
        return raised_;
    }

private:
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
    bool raised_ = false;
};

}  // namespace egomap_python
