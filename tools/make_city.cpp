// Writes a synthetic city: make_city <preset> <map folder> <data folder> [seed] [hostile]
// Presets: tiny, small, medium, large, city. Prints the offsets to run egomap with.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "synthetic_city.h"

using namespace egomap;

int main(int argc, char** argv) {
    synth::CityConfig config;
    if (argc < 4 || !synth::presetConfig(argv[1], config)) {
        std::fprintf(stderr, "Usage: %s tiny|small|medium|large|city <map folder> <data folder> [seed] [hostile]\n",
                     argc > 0 ? argv[0] : "make_city");
        return 1;
    }
    if (argc > 4) config.seed = std::strtoull(argv[4], nullptr, 10);
    if (argc > 5) config.hostile = std::string(argv[5]) == "hostile";
    ::mkdir(argv[2], 0777);
    ::mkdir(argv[3], 0777);
    try {
        const synth::CityFiles files = synth::writeCity(argv[2], argv[3], config);
        std::printf("%d links, %d lanes, %llu bytes of tables; run with offsets %.6f %.6f\n", files.links, files.lanes,
                    static_cast<unsigned long long>(files.tableBytes), config.originX, config.originY);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return 0;
}
