/*
 * Carries failures and reports from C++ to Python. Helpers throw plain C++ exceptions, which need
 * no interpreter lock, and the translator set up by registerErrors turns them into Python ones
 * when a call returns to the interpreter. registerErrors has to run before warnLines, which issues
 * its warnings with the class created there.
 */
#include "errors.h"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

namespace egomap_python {

namespace py = pybind11;

namespace {

// Keeps the reference that registerErrors creates; while it is null, PyErr_WarnEx would fall back
// to RuntimeWarning.
PyObject* mapWarning = nullptr;

}  // namespace

void registerErrors(py::module_& m) {
    // Static, because the translator below captures nothing and still uses it after this function
    // has returned.
    static py::exception<InputError> error(m, "Error");
    error.doc() =
        "Bad input to egomap (an unreadable recording, an output that cannot be written); "
        "the message is the one the egomap command prints.";
    mapWarning = PyErr_NewExceptionWithDoc("egomap.MapWarning",
                                           "What the map's tables give cause to report (bad rows, missing "
                                           "columns or tables, lanes with segments of length 0): the lines "
                                           "the egomap command prints for them.",
                                           PyExc_UserWarning, nullptr);
    m.attr("MapWarning") = py::reinterpret_borrow<py::object>(mapWarning);
    // pybind11 takes a translator of exactly this signature, the pointer by value.
    py::register_exception_translator([](std::exception_ptr p) {  // NOLINT(performance-unnecessary-value-param)
        try {
            // Other exception types leave the lambda uncaught, and pybind11 hands them to its next
            // translator.
            if (p) std::rethrow_exception(p);
        } catch (const MissingPath& e) {
            PyObject* type = e.notADirectory ? PyExc_NotADirectoryError : PyExc_FileNotFoundError;
            const int code = e.notADirectory ? ENOTDIR : ENOENT;
            // With three arguments OSError fills errno, strerror and filename.
            py::object exc = py::reinterpret_borrow<py::object>(type)(code, e.what(), e.path);
            PyErr_SetObject(type, exc.ptr());
        } catch (const InputError& e) {
            error(e.what());
        }
    });
}

void requireFolder(const std::string& path, const char* what) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) throw MissingPath(std::string("No such ") + what + ": " + path, path);
    if (!S_ISDIR(info.st_mode)) throw MissingPath(std::string("Not a folder: ") + path, path, true);
}

std::string pathText(const py::object& path) {
    return py::module_::import("os").attr("fspath")(path).cast<std::string>();
}

// Needs the interpreter lock. Under a filter that turns warnings into errors, this throws instead
// of returning.
void warnLines(const std::vector<std::string>& lines, const std::string& about) {
    if (lines.empty()) return;
    std::string text = about;
    for (const std::string& line : lines) text += "\n" + line;
    // Level 1: the warning names the Python line that called the module.
    if (PyErr_WarnEx(mapWarning, text.c_str(), 1) != 0) throw py::error_already_set();
}

}  // namespace egomap_python
