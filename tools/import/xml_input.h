// Reading an importer's XML input: the whole file parsed, or refused with the file's name and
// the parser's position. Entities are never expanded beyond XML's own five and character
// references, and nothing outside the file is ever read (a document type declaration is
// skipped, not followed).
#pragma once

#include <pugixml.hpp>
#include <string>

namespace egomap::import {

// Parses the file into `document` and checks that its root element is `root`. Byte-order
// marks, UTF-16 and a Latin-1 declaration are taken; text comes out in UTF-8. Throws
// InputRefused (input_formats.h) for an unreadable or empty file, a NUL byte, XML that is
// not well formed or cut off, and another root element.
void loadXmlFile(const std::string& path, const char* root, const char* format_name, pugi::xml_document& document);

}  // namespace egomap::import
