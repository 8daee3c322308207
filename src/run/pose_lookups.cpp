#include "egomap/driver/pose_lookups.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace egomap {

namespace {

// Poses are handed out in blocks: few enough to keep every thread busy to the end, large
// enough that taking one costs nothing against its lookups.
constexpr std::size_t kBlock = 256;

}  // namespace

PoseColumns poseColumns(const LoadedMap& map, const Point& pose, LookupScratch& scratch) {
    DiscardedMessages reported;  // when the map was read
    const FrameLookups found = lookUpLoaded(map, pose, scratch, reported);
    PoseColumns c;
    c.frame = frameColumns(found);
    c.nearest = trafficlightRows(found.trafficlights).front();
    c.lights = trafficlightCount(found.trafficlights);
    return c;
}

void lookUpPoses(const LoadedMap& map, const PoseArrays& poses, std::size_t threads,
                 const std::function<void(std::size_t, const PoseColumns&)>& take) {
    const std::size_t n = poses.size;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto work = [&] {
        try {
            LookupScratch scratch;
            for (;;) {
                const std::size_t begin = next.fetch_add(kBlock);
                if (begin >= n || failed.load()) return;
                const std::size_t end = std::min(n, begin + kBlock);
                for (std::size_t i = begin; i < end; ++i) {
                    take(i, poseColumns(map, Point(poses.x[i], poses.y[i], poses.heading[i]), scratch));
                }
            }
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureMutex);
            if (!failure) failure = std::current_exception();
            failed = true;
        }
    };
    // The calling thread works too. A thread the system will not start leaves its share to
    // the others.
    threads = std::max<std::size_t>(1, std::min(threads, (n + kBlock - 1) / kBlock));
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    for (std::size_t t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    work();
    for (std::thread& t : helpers) t.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace egomap
