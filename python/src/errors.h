// The module's exceptions: C++ exceptions that the module translates into Python's, so that
// code running without the interpreter lock can raise them too.
#pragma once

#include <pybind11/pybind11.h>

#include <stdexcept>
#include <string>

namespace egomap_python {

// Bad input, with the run's own message: egomap.Error.
struct InputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A folder or file that is not there: FileNotFoundError (NotADirectoryError for a path that
// names something else than the folder asked for).
struct MissingPath : std::runtime_error {
    MissingPath(const std::string& message, std::string path, bool notADirectory = false)
        : std::runtime_error(message), path(std::move(path)), notADirectory(notADirectory) {}
    std::string path;
    bool notADirectory;
};

// Registers egomap.Error and egomap.MapWarning on the module and the translation of both
// exceptions above.
void registerErrors(pybind11::module_& m);

// Raises MissingPath unless path names a folder; what names the folder ("map folder").
void requireFolder(const std::string& path, const char* what);

// The text of a path argument (str or os.PathLike).
std::string pathText(const pybind11::object& path);

// Issues one Python warning (egomap.MapWarning) with the lines, when there are any.
void warnLines(const std::vector<std::string>& lines, const std::string& about);

}  // namespace egomap_python
