/*
 * Gives tests a scratch folder, whole-file reads and a way to run a program and collect its
 * output. runProgram forks, points the child's output at files in its own TempDir, waits, and
 * reads them back before that folder is removed. runEgomap puts the binary's path in front of the
 * arguments.
 */
#include "support/test_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace egomap::test {

TempDir::TempDir() {
    // mkdtemp fills in the X's in place, so it needs a writable string.
    std::string pattern = (fs::temp_directory_path() / "egomap-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Tests may leave read-only folders behind; make them writable so they can go.
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Permissions change before the iterator steps into the folder. Links are skipped because
        // fs::permissions would follow them out of the tree.
        if (it->is_directory(ec) && !it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, ec);
    }
    fs::permissions(path_, fs::perms::owner_all, ec);
    fs::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name, const std::string& text) const {
    fs::path p = fs::path(path_) / name;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << text;
    return p.string();
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool fileExists(const std::string& path) {
    // lstat does not follow links, so a dangling link counts as existing.
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

RunResult runProgram(const std::vector<std::string>& args, const RunSettings& settings) {
    TempDir capture;
    const std::string outPath = capture.file("stdout"), errPath = capture.file("stderr");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // One shared descriptor means one file offset, so the streams append in turn instead of
        // overwriting each other. errPath is then never created and reads back as empty.
        int err = settings.streamsInOneFile ? out : ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0) _exit(127);
        ::dup2(out, 1);
        ::dup2(err, 2);
        for (const auto& [name, value] : settings.environment) ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        // Reached only if execv fails; _exit skips the exit handlers and buffered output copied
        // from the parent.
        _exit(127);
    }
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    RunResult r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    r.out = readFile(outPath);
    r.err = readFile(errPath);
    return r;
}

RunResult runEgomap(const std::vector<std::string>& args, const RunSettings& settings) {
    std::vector<std::string> all{EGOMAP_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    return runProgram(all, settings);
}

}  // namespace egomap::test
