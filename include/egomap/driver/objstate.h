// Reading ObjState.csv as a run reads it: the nine columns a run takes, in any order, with
// the run's number syntax, its errors and their messages.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

namespace egomap {

// One row of ObjState.csv; for an ego frame of a run posX and posY are already shifted.
struct ObjStateRow {
    double simTime = 0;
    double simFrame = 0;
    int playerId = 0;
    double posX = 0;
    double posY = 0;
    double posH = 0;
    double speedX = 0;
    double speedY = 0;
    double speedH = 0;
};

// Why ObjState.csv cannot be read, in the words a run writes (what()).
class ObjStateError : public std::runtime_error {
public:
    ObjStateError(const std::string& message, int openError) : std::runtime_error(message), openError_(openError) {}
    // The errno of a file that cannot be opened (ENOENT: it is not there); 0 for every other error.
    int openError() const { return openError_; }

private:
    int openError_;
};

// ObjState.csv, read row by row. Every call throws ObjStateError where a run stops.
class ObjStateFile {
public:
    // Opens the file.
    explicit ObjStateFile(const std::string& path);
    ~ObjStateFile();
    ObjStateFile(const ObjStateFile&) = delete;
    ObjStateFile& operator=(const ObjStateFile&) = delete;

    // Reads the header: the nine columns of ObjStateRow, any other column ignored; a missing
    // or repeated column, or no header, is an error.
    void readHeader();

    // Reads the next row; false at the end of the file.
    bool readRow(ObjStateRow& row);

    // The line of the file read last: of the last row, or of the error.
    std::size_t line() const;

private:
    struct Reader;
    std::unique_ptr<Reader> reader_;
};

}  // namespace egomap
