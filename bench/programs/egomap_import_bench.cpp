// egomap_import_bench [work folder] [file.xodr|file.osm ...]
// Import time and peak memory of egomap-import: on a generated large OpenDRIVE network
// (100,000 roads of lines, arcs and spirals, two lanes each side, a lane offset, a light on
// every tenth road), on a generated Lanelet2 map (200,000 lanelets in rows of 500, local
// coordinates) and on each file given. Each import runs as a child process, so its
// peak resident memory is its own; the figures are printed beside the file size, for one
// thread (EGOMAP_THREADS=1) and for all the processors.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Handed to posix_spawn, so the child sees the EGOMAP_THREADS value that report() has just set or
// removed.
extern char** environ;

namespace {

// A network of `roads` roads, each 100 m, in a grid of 100 m cells.
void writeNetwork(const std::string& path, int roads) {
    std::ofstream out(path);
    out << "<?xml version=\"1.0\"?>\n<OpenDRIVE>\n<header revMajor=\"1\" revMinor=\"6\"/>\n";
    const char* shapes[] = {"<line/>", "<arc curvature=\"0.005\"/>", "<spiral curvStart=\"0\" curvEnd=\"0.01\"/>"};
    const char* lane = "<width sOffset=\"0\" a=\"3.5\" b=\"0\" c=\"0\" d=\"0\"/></lane>\n";
    for (int i = 0; i < roads; ++i) {
        // Rows hold 300 roads: road 301 is row 1, column 1 and starts at x = 110, y = 40. The 110
        // m step leaves 10 m between one straight road's end and the next one's start.
        const int row = i / 300, col = i % 300;
        out << "<road id=\"" << i
            << "\" length=\"100\" junction=\"-1\">\n<type s=\"0\" type=\"town\"><speed max=\"50\" "
            << "unit=\"km/h\"/></type>\n<planView><geometry s=\"0\" x=\"" << col * 110 << "\" y=\"" << row * 40
            << "\" hdg=\"0\" length=\"100\">" << shapes[i % 3] << "</geometry></planView>\n<lanes>"
            << "<laneOffset s=\"0\" a=\"0.2\" b=\"0\" c=\"0\" d=\"0\"/><laneSection s=\"0\">\n<left>"
            << "<lane id=\"2\" type=\"driving\">" << lane << "<lane id=\"1\" type=\"driving\">" << lane
            << "</left><center><lane id=\"0\" type=\"none\"/></center><right>"
            << "<lane id=\"-1\" type=\"driving\">" << lane << "<lane id=\"-2\" type=\"driving\">" << lane
            << "</right></laneSection></lanes>\n";
        // The two right lanes end at t = 0.2 - 7 = -6.8, so a light at t = -8 stands just outside
        // the road, 5 m before its end.
        if (i % 10 == 0)
            out << "<signals><signal id=\"" << i << "\" s=\"95\" t=\"-8\" dynamic=\"yes\" orientation=\"+\" "
                << "type=\"1000001\" subtype=\"-1\"/></signals>\n";
        out << "</road>\n";
    }
    out << "</OpenDRIVE>\n";
}

// A Lanelet2 map of `lanelets` lanelets of 10 m, in rows of 500 that share their end nodes.
void writeLanelets(const std::string& path, int lanelets) {
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<osm version=\"0.6\">\n";
    // Rounds up, so a partly filled last row still gets its nodes: 2,000 lanelets need 4 rows,
    // 2,001 would need 5.
    const int per_row = 500, rows = (lanelets + per_row - 1) / per_row;
    // 500 lanelets in a line have 501 ends, each with two sides, so a row takes 1,002 ids. Row 0
    // uses 1 to 1002, and row 1 starts at 1003; no id repeats.
    auto node = [](int row, int k, int side) { return 1 + (row * (per_row + 1) + k) * 2 + side; };
    for (int row = 0; row < rows; ++row)
        for (int k = 0; k <= per_row; ++k)
            for (int side = 0; side < 2; ++side)
                out << "<node id=\"" << node(row, k, side) << "\" lat=\"0\" lon=\"0\"><tag k=\"local_x\" v=\"" << k * 10
                    << "\"/><tag k=\"local_y\" v=\"" << row * 20 + side * 3.5 << "\"/></node>\n";
    // Keeps the three id ranges apart: 200,000 lanelets use node ids up to 400,800 and way ids up
    // to 10,399,999.
    const long ways = 10000000, relations = 20000000;
    for (int i = 0; i < lanelets; ++i) {
        const int row = i / per_row, k = i % per_row;
        // Each way runs from column k to k + 1, so a lanelet ends on the same node ids its
        // successor starts on; that is what connects them.
        for (int side = 0; side < 2; ++side)
            out << "<way id=\"" << ways + 2 * i + side << "\"><nd ref=\"" << node(row, k, side) << "\"/><nd ref=\""
                << node(row, k + 1, side)
                << "\"/><tag k=\"type\" v=\"line_thin\"/><tag k=\"subtype\" v=\"solid\"/></way>\n";
        // The ways run towards larger x, so the left border is the one with larger y: side 1,
        // whose way id is the odd one.
        out << "<relation id=\"" << relations + i << "\"><member type=\"way\" ref=\"" << ways + 2 * i + 1
            << "\" role=\"left\"/><member type=\"way\" ref=\"" << ways + 2 * i
            << "\" role=\"right\"/><tag k=\"type\" v=\"lanelet\"/><tag k=\"subtype\" v=\"road\"/><tag k=\"one_way\" "
               "v=\"yes\"/></relation>\n";
    }
    out << "</osm>\n";
}

// A status of -1 means the import could not be started or did not exit normally; real exit codes
// are never negative.
struct Figures {
    int status = -1;
    double seconds = 0;
    long peak_kb = 0;
};

// Runs one import and waits for it, so the wall time includes process start and exit.
Figures runImport(const std::string& input, const std::string& map_dir) {
    std::vector<std::string> args = {EGOMAP_IMPORT_BINARY, input, map_dir, "--force"};
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which must stay unchanged until the spawn; the
    // list has to end in a null pointer.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard error goes to the log, which lies beside the map folder. Each import truncates
    // it, so the log left is that of the last one.
    posix_spawn_file_actions_addopen(&actions, 2, (map_dir + ".log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    Figures f;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return f;
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this child alone; the RUSAGE_CHILDREN figures of getrusage would
    // carry the largest peak of earlier imports into later ones.
    wait4(pid, &status, 0, &usage);
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Linux gives ru_maxrss in kilobytes, hence the division by 1e3 in report().
    f.peak_kb = usage.ru_maxrss;
    posix_spawn_file_actions_destroy(&actions);
    return f;
}

void report(const std::string& name, const std::string& input, const std::string& map_dir) {
    const double mb = static_cast<double>(std::filesystem::file_size(input)) / 1e6;
    double one_thread = 0;
    // The single-thread import comes first because its time is the base of the speed-up printed
    // with the second: 4 s against 1 s prints 4.00.
    for (const bool all : {false, true}) {
        if (all)
            unsetenv("EGOMAP_THREADS");
        else
            setenv("EGOMAP_THREADS", "1", 1);
        const Figures f = runImport(input, map_dir);
        if (!all) one_thread = f.seconds;
        std::printf("%-28s %-11s %8.1f MB  status %d  %7.3f s  %6.1f MB/s  peak %7.1f MB  (%.1f x the file)",
                    name.c_str(), all ? "all threads" : "1 thread", mb, f.status, f.seconds, mb / f.seconds,
                    f.peak_kb / 1e3, f.peak_kb / 1e3 / mb);
        if (all) std::printf("  %.2f x faster", one_thread / f.seconds);
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string work = argc > 1 ? argv[1] : "import-bench";
    std::filesystem::create_directories(work);
    // Two sizes, a hundredfold apart, let the rate and the memory per file size be compared as the
    // input grows.
    for (int roads : {1000, 100000}) {
        const std::string input = work + "/network-" + std::to_string(roads) + ".xodr";
        writeNetwork(input, roads);
        report("generated, " + std::to_string(roads) + " roads", input, work + "/map-" + std::to_string(roads));
    }
    for (int lanelets : {2000, 200000}) {
        const std::string input = work + "/lanelets-" + std::to_string(lanelets) + ".osm";
        writeLanelets(input, lanelets);
        report("generated, " + std::to_string(lanelets) + " lanelets", input,
               work + "/map-l" + std::to_string(lanelets));
    }
    // The first argument is always the work folder, so files can be given only after it.
    for (int i = 2; i < argc; ++i) {
        // The stem names both the printed line and the map folder: maps/town.xodr is reported as
        // "town" and imported into map-town.
        const std::string name = std::filesystem::path(argv[i]).stem().string();
        report(name, argv[i], work + "/map-" + name);
    }
    return 0;
}
