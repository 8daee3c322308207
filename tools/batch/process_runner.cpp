/*
 * Runs a recording's programs as child processes and turns the way they ended into a RunOutcome.
 * run starts the main program and, once that exits 0, the tracking program if one is set; both go
 * through runProgram, which spawns the child and waits for it. A child is started and registered
 * under the mutex that stopAll takes, so a stop from another thread either finds it in the set or
 * keeps it from starting.
 */
#include "process_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool isExecutable(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string besideThisProgram(const std::string& name) {
    std::vector<char> self(PATH_MAX + 1);
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), PATH_MAX);
    if (length <= 0) return "";
    // readlink writes no terminating zero, so the string has to be built from the returned length.
    std::string path(self.data(), static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1) + name;
}

std::string onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return "";
    const std::string folders = path;
    std::size_t start = 0;
    // With <= a trailing colon still yields its last, empty entry, which stands for the current
    // folder: "/bin:" is searched as /bin, then as ".".
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = end == start ? "." : folders.substr(start, end - start);
        if (isExecutable(folder + "/" + name)) return folder + "/" + name;
        start = end + 1;
    }
    return "";
}

// The exit status as the shell tells it: a child killed by a signal gives 128 + the signal.
int exitStatusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return 255;
}

}  // namespace

void RunningChildren::finished(pid_t child) {
    const std::lock_guard<std::mutex> lock(mutex_);
    children_.erase(child);
}

void RunningChildren::stopAll() {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    for (const pid_t child : children_) ::kill(child, SIGTERM);
}

std::string findProgram(const std::string& given, const std::string& name) {
    // A given program is final: with a slash it is returned unchecked, and without one it is
    // looked up on the PATH alone, never replaced by `name`.
    if (!given.empty()) return given.find('/') == std::string::npos ? onPath(given) : given;
    std::string beside = besideThisProgram(name);
    if (!beside.empty() && isExecutable(beside)) return beside;
    return onPath(name);
}

RunOutcome ProcessRunner::run(const std::string& dir) {
    RunOutcome outcome = runProgram(egomap_, dir, dir + "/egomap.log");
    if (egomapTrack_.empty() || !outcome.failure.empty() || outcome.status != 0) return outcome;
    const RunOutcome tracking = runProgram(egomapTrack_, dir, dir + "/" + kTrackLog);
    outcome.tracked = true;
    outcome.trackStatus = tracking.status;
    outcome.trackFailure = tracking.failure;
    return outcome;
}

RunOutcome ProcessRunner::runProgram(const std::string& program, const std::string& dir, const std::string& log) {
    std::vector<std::string> words = {program, mapDir_, dir, xOffset_, yOffset_};
    // These pointers lead into the strings of words, which must stay unchanged until the spawn;
    // the null pointer marks the end of the list.
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    // The child gets the standard streams of `>log 2>&1`, nothing to read, and the signal
    // handling of a fresh process (the batch blocks INT and TERM in its own threads).
    posix_spawn_file_actions_t files;
    ::posix_spawn_file_actions_init(&files);
    ::posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ::posix_spawn_file_actions_adddup2(&files, 1, 2);
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    // An empty mask only unblocks signals. One that is ignored here would stay ignored across
    // exec, so these three are also put back to their default action.
    sigset_t none, fresh;
    sigemptyset(&none);
    sigemptyset(&fresh);
    sigaddset(&fresh, SIGINT);
    sigaddset(&fresh, SIGTERM);
    sigaddset(&fresh, SIGPIPE);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &fresh);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    int error = 0;
    const pid_t child = children_.startUnlessStopping([&] {
        pid_t pid = -1;
        error = ::posix_spawn(&pid, program.c_str(), &files, &attributes, argv.data(), environ);
        return error == 0 ? pid : -1;
    });
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&files);
    if (child <= 0) {
        // No child and no error means the lambda was never called. The outcome then looks like
        // that of a child killed by SIGTERM: 128 + 15 = 143.
        if (error == 0) return {128 + SIGTERM, ""};  // the batch is stopping
        return {0, "cannot run " + program + " with its log " + log + ": " + std::strerror(error)};
    }
    int status = 0;
    // A signal handled in this thread can interrupt the wait while the child still runs, so EINTR
    // means waiting again.
    while (::waitpid(child, &status, 0) == -1 && errno == EINTR) {
    }
    children_.finished(child);
    return {exitStatusOf(status), ""};
}
