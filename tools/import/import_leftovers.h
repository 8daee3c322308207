// The names an import gives what it keeps beside a map folder while it works, in MAP_DIR's
// parent: the new map's folder ".NAME.egomap-import-PID" and the lock ".NAME.egomap-import.lock"
// (NAME the map folder's own name). A kill may leave the new map's folder behind; the next
// import and egomap-check find it by these names. Imports of earlier versions wrote
// "hd_*.csv.tmpPID" and "egomap_ids.csv.tmpPID" inside MAP_DIR: found here too. Header-only,
// so that egomap-check shares the rule without the importer's library.
#pragma once

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace egomap::import {

// Names of the entries of a folder, sorted (none when it cannot be read).
inline std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string stagingPrefix(const std::string& map_name) { return "." + map_name + ".egomap-import-"; }

inline std::string stagingFolderName(const std::string& map_name, long pid) {
    return stagingPrefix(map_name) + std::to_string(pid);
}

inline std::string lockFileName(const std::string& map_name) { return "." + map_name + ".egomap-import.lock"; }

// The process id that ends `text`, all digits, or nothing.
inline std::optional<long> processIdIn(const std::string& text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    long pid = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

// The process that made `entry` of MAP_DIR's parent as the new map's folder of map_name.
inline std::optional<long> stagingFolderPid(const std::string& entry, const std::string& map_name) {
    const std::string prefix = stagingPrefix(map_name);
    if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    return processIdIn(entry.substr(prefix.size()));
}

// The process that wrote `entry` of MAP_DIR as an earlier version's temporary table.
inline std::optional<long> oldTemporaryPid(const std::string& entry) {
    const std::size_t tmp = entry.rfind(".csv.tmp");
    const bool table = entry.compare(0, 3, "hd_") == 0 || entry.compare(0, 11, "egomap_ids.") == 0;
    if (!table || tmp == std::string::npos) return std::nullopt;
    return processIdIn(entry.substr(tmp + 8));
}

}  // namespace egomap::import
