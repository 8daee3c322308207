#include "opendrive/network_file.h"

#include <cstring>

#include "xml_stream.h"

namespace egomap::import::odr {

namespace {

// The elements under the root that hold what the importer reads; the others are only named.
bool isRead(const char* name) {
    return std::strcmp(name, "road") == 0 || std::strcmp(name, "junction") == 0 || std::strcmp(name, "controller") == 0;
}

// Builds each child of the root as a tree of elements and attributes (the importer reads no
// text) and hands it to the reader once it is closed.
class ElementTrees : public XmlHandler {
public:
    explicit ElementTrees(NetworkReader& reader) : reader_(reader) {}

    void start(int depth, const char* name, const char** attributes) override {
        if (depth == 2) {
            building_ = isRead(name);
            open_ = tree_.append_child(name);
        } else if (depth > 2 && building_) {
            open_ = open_.append_child(name);
        } else {
            return;
        }
        for (const char** a = attributes; *a; a += 2) open_.append_attribute(a[0]).set_value(a[1]);
    }

    void end(int depth) override {
        if (depth == 2) {
            reader_.add(tree_.first_child());
            tree_.reset();
        } else if (depth > 2 && building_) {
            open_ = open_.parent();
        }
    }

private:
    NetworkReader& reader_;
    pugi::xml_document tree_;
    pugi::xml_node open_;
    bool building_ = false;
};

}  // namespace

Network readNetworkFile(const std::string& path, ImportReport& report) {
    NetworkReader reader(report);
    ElementTrees trees(reader);
    streamXmlFile(path, "OpenDRIVE", "OpenDRIVE", trees);
    return reader.take();
}

}  // namespace egomap::import::odr
