/*
 * Reads the folder list of a batch and gives each folder the key by which duplicates are found.
 */
#include "folder_list.h"

#include <climits>
#include <cstdlib>
#include <memory>

std::vector<std::string> readFolderList(std::istream& in) {
    std::vector<std::string> folders;
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t end = line.find_last_not_of(" \t\r");
        if (end == std::string::npos) continue;
        line.erase(end + 1);
        folders.push_back(line);
    }
    return folders;
}

std::string folderKey(const std::string& folder) {
    // realpath allocates the result with malloc, so it must be released with free.
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(folder.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : folder;
}
