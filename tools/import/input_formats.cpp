/*
 * Holds the table that ties a file extension to its import function and finds the entry for a path
 * by its ending.
 */
#include "input_formats.h"

#include <algorithm>
#include <cctype>

#include "lanelet2/lanelet2_import.h"
#include "opendrive/opendrive_import.h"

namespace egomap::import {

const std::vector<InputFormat>& inputFormats() {
    // Static, so the pointers formatOfFile returns into it stay valid.
    static const std::vector<InputFormat> formats = {
        {".xodr", "OpenDRIVE", &importOpenDrive},
        {".osm", "Lanelet2", &importLanelet2},
    };
    return formats;
}

const InputFormat* formatOfFile(const std::string& path) {
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const InputFormat& format : inputFormats()) {
        const std::string ext = format.extension;
        // The path must be longer than the extension: ".osm" alone matches nothing, "Town.XODR"
        // matches through its lower-case copy.
        if (lower.size() > ext.size() && lower.compare(lower.size() - ext.size(), ext.size(), ext) == 0) return &format;
    }
    return nullptr;
}

}  // namespace egomap::import
