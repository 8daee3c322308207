// Streams an XML file through expat in pieces: no document tree is built, so memory follows
// what the handler keeps, not the markup. Refused as a whole (InputRefused naming the file and
// the parser's position): an empty file, a NUL character, XML that is not well formed, a root
// element of another name, and a document that declares an entity (none is ever expanded or
// fetched: the billion laughs and external files stay out).
#pragma once

#include <string>

namespace egomap::import {

// What the stream calls for each element; depth 1 is the root, which the stream has checked.
class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void start(int depth, const char* name, const char** attributes) = 0;
    virtual void end(int depth) = 0;

protected:
    // "line L, column C" of the element being handled.
    std::string position() const;

private:
    friend void streamXmlFile(const std::string&, const char*, const char*, XmlHandler&);
    void* parser_ = nullptr;
};

// Streams the file into the handler. root: the root element's name ("OpenDRIVE"); kind: what
// a file of another root is not ("OpenDRIVE", "an OSM file").
void streamXmlFile(const std::string& path, const char* root, const char* kind, XmlHandler& handler);

}  // namespace egomap::import
