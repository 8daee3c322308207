#include "opendrive/opendrive_import.h"

#include "xml_input.h"

namespace egomap::import {

ImportedMap importOpenDrive(const std::string& path, const ImportOptions& options, ImportReport& report) {
    (void)options;
    (void)report;
    pugi::xml_document document;
    loadXmlFile(path, "OpenDRIVE", "OpenDRIVE", document);
    return {};
}

}  // namespace egomap::import
