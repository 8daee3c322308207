/*
 * Sets up the input of a whole-program benchmark, starts the measured program and inspects what it
 * wrote. prepareCity gives the folders and offsets, the argument builders turn them into a command
 * line, and runChild executes that and returns its cost. countLines and sameBytes then work on the
 * output files, which are complete because runChild returns only after the child has ended.
 * Failures in setup or in a child end the whole process with status 1, so callers get no error
 * value to check.
 */
#include "support/whole_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "synthetic_city.h"

extern char** environ;

namespace bench {

namespace {

bool exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// A table that cannot be found adds nothing to the sum.
std::uint64_t tableBytes(const std::string& map) {
    std::uint64_t total = 0;
    for (const char* name : {"hd_link.csv", "hd_lane.csv", "hd_intersections.csv", "hd_crosswalks.csv",
                             "hd_stopline.csv", "hd_trafficlight.csv", "hd_sign.csv"}) {
        struct stat info;
        if (::stat((map + "/" + name).c_str(), &info) == 0) total += static_cast<std::uint64_t>(info.st_size);
    }
    return total;
}

// 17 significant digits bring a double back unchanged when the child parses the text; the stream's
// default of 6 would turn 425732.339 into 425732.
std::string exact(double v) {
    std::ostringstream s;
    s.precision(17);
    s << v;
    return s.str();
}

}  // namespace

City prepareCity(const std::string& work, const std::string& preset) {
    egomap::synth::CityConfig config;
    if (!egomap::synth::presetConfig(preset, config)) {
        std::cerr << "unknown preset " << preset << "\n";
        std::exit(1);
    }
    City city{work + "/" + preset + "/map", work + "/" + preset + "/data", 0, config.originX, config.originY};
    // This one file decides whether the city is reused, so a changed preset takes effect only
    // after it is deleted. Parents are created before children, and a folder that exists already
    // just makes its mkdir fail harmlessly.
    if (!exists(city.data + "/ObjState.csv")) {
        ::mkdir(work.c_str(), 0777);
        ::mkdir((work + "/" + preset).c_str(), 0777);
        ::mkdir(city.map.c_str(), 0777);
        ::mkdir(city.data.c_str(), 0777);
        std::cerr << "generating the " << preset << " city in " << work << "\n";
        egomap::synth::writeCity(city.map, city.data, config);
    }
    city.tableBytes = tableBytes(city.map);
    return city;
}

std::vector<std::string> egomapArguments(const City& city) {
    return {EGOMAP_BINARY, city.map, city.data, exact(city.offsetX), exact(city.offsetY)};
}

std::vector<std::string> checkArguments(const City& city, double shiftX, double shiftY) {
    return {EGOMAP_CHECK_BINARY, city.map, city.data, exact(city.offsetX + shiftX), exact(city.offsetY + shiftY)};
}

Child runChild(const std::vector<std::string>& args, const std::string& out, const std::string& err,
               const std::vector<std::pair<std::string, std::string>>& environment, int okStatus) {
    // Inherited entries that the caller overrides are left out, so each such name is not defined
    // twice: with A=1 inherited and {A, 2} given, the child sees only A=2.
    std::vector<std::string> variables;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        const bool replaced =
            std::any_of(environment.begin(), environment.end(), [&](const auto& v) { return v.first == name; });
        if (!replaced) variables.push_back(entry);
    }
    for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
    // These pointers lead into the strings of args and variables, so variables must be complete
    // before they are taken and stay unchanged until the spawn.
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& v : variables) envp.push_back(const_cast<char*>(v.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        std::cerr << "cannot start " << args[0] << "\n";
        std::exit(1);
    }
    int status = 0;
    // wait4 reports the usage of this one child, whereas RUSAGE_CHILDREN would give the largest
    // peak among all children waited for so far.
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    const Child c{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), usage.ru_maxrss};
    // A child killed by a signal fails here whatever okStatus is.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != okStatus) {
        std::cerr << args[0] << " failed (see " << err << ")\n";
        std::exit(1);
    }
    return c;
}

// Counts line ends, so "a\nb" gives 1, and a file that cannot be opened gives 0.
long long countLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
}

bool sameBytes(const std::string& a, const std::string& b) {
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    if (!x || !y) return false;
    std::istreambuf_iterator<char> i(x), j(y), end;
    for (; i != end && j != end; ++i, ++j)
        if (*i != *j) return false;
    // The loop stops at the shorter file; "ab" against "abc" leaves j short of the end and gives
    // false.
    return i == end && j == end;
}

}  // namespace bench
