// The recording folders of a batch: read from a list, each run once.
#pragma once

#include <istream>
#include <string>
#include <unordered_set>
#include <vector>

// The folders of a list, one per line. A line keeps its text but loses its line end (a
// carriage return before the line feed included) and the blanks and tabs after it, as lists
// written on Windows or by hand carry them; blank lines are skipped.
std::vector<std::string> readFolderList(std::istream& in);

// The folders in their order, each once: a folder named twice (another spelling of the same
// folder included) is left out the second time and reported by `onDuplicate`.
template <typename OnDuplicate>
std::vector<std::string> eachFolderOnce(const std::vector<std::string>& folders, OnDuplicate onDuplicate);

// The key under which a folder is known: its resolved path, or its name when it does not exist.
std::string folderKey(const std::string& folder);

template <typename OnDuplicate>
std::vector<std::string> eachFolderOnce(const std::vector<std::string>& folders, OnDuplicate onDuplicate) {
    std::vector<std::string> once;
    std::unordered_set<std::string> seen;
    for (const std::string& folder : folders) {
        if (seen.insert(folderKey(folder)).second) {
            once.push_back(folder);
        } else {
            onDuplicate(folder);
        }
    }
    return once;
}
