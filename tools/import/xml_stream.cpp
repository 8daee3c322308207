/*
 * Feeds a file to expat piece by piece and passes its element events on to an XmlHandler. Each
 * piece is searched for NUL bytes before expat gets it, unless the file is UTF-16. The callbacks
 * share one Stream, which keeps the depth and the reason for stopping, and streamXmlFile() turns
 * that reason into an exception once XML_Parse has returned. The handler may already have taken
 * many elements when a later piece is refused, so what it gathered counts only if the call returns
 * normally.
 */
#include "xml_stream.h"

#include <expat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <vector>

#include "input_formats.h"

namespace egomap::import {

namespace {

// 1 MiB; a piece's size must fit the int that XML_Parse takes.
constexpr std::size_t kPieceSize = std::size_t{1} << 20;

// expat counts lines from 1 but columns from 0, hence the + 1 on the column alone.
std::string positionOf(XML_Parser parser) {
    return "line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ", column " +
           std::to_string(XML_GetCurrentColumnNumber(parser) + 1);
}

struct ParserDeleter {
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

// Whether the file starts as UTF-16 does (a byte-order mark, or "<" with a zero byte).
bool looksLikeUtf16(const char* bytes, std::size_t size) {
    if (size < 2) return false;
    const auto a = static_cast<unsigned char>(bytes[0]), b = static_cast<unsigned char>(bytes[1]);
    return (a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF) || (a == '<' && b == 0) || (a == 0 && b == '<');
}

// Where the pieces read so far end, as a line and column, to name the place of a NUL byte
// (expat never sees one: it would stop at it with a less telling error).
struct TextPosition {
    std::size_t line = 1, column = 1;

    // Works on a copy, so the position of the piece's start is kept.
    std::string after(const char* text, std::size_t n) const {
        TextPosition p = *this;
        p.advance(text, n);
        return "line " + std::to_string(p.line) + ", column " + std::to_string(p.column);
    }
    void advance(const char* text, std::size_t n) {
        const char* end = text + n;
        const auto feeds = static_cast<std::size_t>(std::count(text, end, '\n'));
        if (feeds == 0) {
            column += n;
            return;
        }
        line += feeds;
        // The backward search needs no bound, as feeds > 0 means that there is a line feed to
        // find.
        const char* last = text + n - 1;
        while (*last != '\n') --last;
        column = static_cast<std::size_t>(end - last);
    }
};

// The stream's state, which expat hands to its callbacks.
struct Stream {
    XML_Parser parser;
    XmlHandler& handler;
    const char* root;
    const char* kind;
    int depth = 0;
    std::string refusal;
    std::exception_ptr failure;  // thrown by the handler: expat is C and must not be unwound

    // expat may still deliver a callback after XML_StopParser, such as the end of an empty element
    // stopped in its start, so the callbacks ask this before they call the handler.
    bool stopped() const { return !refusal.empty() || failure; }
    void refuse(std::string why) {
        // The first reason is kept; XML_FALSE below makes the stop final rather than a pause.
        if (refusal.empty()) refusal = std::move(why);
        XML_StopParser(parser, XML_FALSE);
    }
};

// Calls the handler; an exception stops the parse and is thrown again once expat returns.
template <class F>
void guarded(Stream& s, F&& call) {
    try {
        call();
    } catch (...) {
        s.failure = std::current_exception();
        XML_StopParser(s.parser, XML_FALSE);
    }
}

void onStart(void* user, const XML_Char* name, const XML_Char** attributes) {
    Stream& s = *static_cast<Stream*>(user);
    // Counted even when stopped, so that it stays paired with the decrement in onEnd().
    ++s.depth;
    if (s.stopped()) return;
    if (s.depth == 1 && std::strcmp(name, s.root) != 0)
        return s.refuse(std::string("not ") + s.kind + ": the root element is <" + name + ">, not <" + s.root + ">");
    guarded(s, [&] { s.handler.start(s.depth, name, attributes); });
}

void onEnd(void* user, const XML_Char*) {
    Stream& s = *static_cast<Stream*>(user);
    // The depth drops only after the call, so end() gets the same depth as the start() of its
    // element.
    if (!s.stopped()) guarded(s, [&] { s.handler.end(s.depth); });
    --s.depth;
}

// The declaration alone refuses the document, whether or not the entity is used.
void onEntityDeclaration(void* user, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                         const XML_Char*, const XML_Char*) {
    static_cast<Stream*>(user)->refuse("declares an entity, which egomap-import does not expand");
}

}  // namespace

std::string XmlHandler::position() const { return positionOf(static_cast<XML_Parser>(parser_)); }

void streamXmlFile(const std::string& path, const char* root, const char* kind, XmlHandler& handler) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw InputRefused(path + ": cannot open the file: " + std::strerror(errno));
    std::unique_ptr<XML_ParserStruct, ParserDeleter> owner(XML_ParserCreate(nullptr));
    XML_Parser parser = owner.get();
    if (!parser) throw InputRefused(path + ": not enough memory to read it");
    // Filled by position, so the values must follow the order of Stream's members.
    Stream stream{parser, handler, root, kind, 0, {}, {}};
    handler.parser_ = parser;
    XML_SetUserData(parser, &stream);
    XML_SetElementHandler(parser, onStart, onEnd);
    XML_SetEntityDeclHandler(parser, onEntityDeclaration);

    std::vector<char> piece(kPieceSize);
    bool first = true, utf16 = false;
    TextPosition read;  // where the piece starts
    while (true) {
        in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        if (in.bad()) throw InputRefused(path + ": cannot read the file");
        const auto got = static_cast<std::size_t>(in.gcount());
        // A short read marks the end. A file of exactly 1 MiB fills the first piece and takes a
        // second round with no bytes, which tells expat that the document is complete.
        const bool last = got < piece.size();
        if (first) {
            if (got == 0) throw InputRefused(path + ": the file is empty");
            utf16 = looksLikeUtf16(piece.data(), got);
            first = false;
        }
        // UTF-16 has zero bytes in ordinary text, so this search would refuse valid files.
        if (!utf16) {
            if (const void* nul = std::memchr(piece.data(), 0, got))
                throw InputRefused(path + ": not a text file: a NUL character at " +
                                   read.after(piece.data(), static_cast<const char*>(nul) - piece.data()));
            read.advance(piece.data(), got);
        }
        if (XML_Parse(parser, piece.data(), static_cast<int>(got), last) != XML_STATUS_OK) {
            // A stop from a callback also makes XML_Parse fail, with an error that says only that
            // parsing was aborted. The handler's exception and the refusal are therefore looked at
            // first.
            if (stream.failure) std::rethrow_exception(stream.failure);
            if (!stream.refusal.empty())
                throw InputRefused(path + ": " + stream.refusal + " (" + positionOf(parser) + ")");
            throw InputRefused(path + ": not well-formed XML at " + positionOf(parser) + ": " +
                               XML_ErrorString(XML_GetErrorCode(parser)));
        }
        if (last) break;
    }
}

}  // namespace egomap::import
