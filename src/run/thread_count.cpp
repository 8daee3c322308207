/*
 * Settles how many threads a run uses: the whole number in EGOMAP_THREADS when that is set and not
 * empty, otherwise the processors this process may run on, and at least 1.
 */
#include "egomap/driver/thread_count.h"

#include <sched.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

namespace egomap {

unsigned processorsAvailable() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    // More processors than a cpu_set_t holds, or no answer: all of the machine's.
    const unsigned all = std::thread::hardware_concurrency();
    return all > 0 ? all : 1;
}

unsigned threadsFromEnvironment() {
    const char* text = std::getenv("EGOMAP_THREADS");
    if (text == nullptr || *text == '\0') return processorsAvailable();
    unsigned long value = 0;
    const char* c = text;
    // The bound on value ends the loop before a long run of digits can overflow; value is then
    // above kMostThreads and fails the check below.
    for (; *c >= '0' && *c <= '9' && value <= kMostThreads; ++c)
        value = value * 10 + static_cast<unsigned long>(*c - '0');
    if (*c != '\0' || value < 1 || value > kMostThreads) {
        throw std::runtime_error(std::string("Invalid EGOMAP_THREADS: \"") + text +
                                 "\" is not a whole number from 1 to " + std::to_string(kMostThreads));
    }
    return static_cast<unsigned>(value);
}

}  // namespace egomap
