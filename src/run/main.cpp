// egomap <mapCsv_path> <csv_data_path> <X_OFFSET> <Y_OFFSET>
// Annotates every ego frame of ObjState.csv with the map around it.
#include <fcntl.h>

#include <cerrno>

#include "egomap/driver/run.h"

using namespace egomap;

namespace {

// A standard descriptor left closed by the caller would be handed to the next file opened,
// and frame lines or messages would land in an output table: keep 0, 1 and 2 taken, by
// /dev/null where they are closed.
void keepStandardDescriptorsTaken() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lower descriptors are open, so this one is the lowest free and open() takes it.
        if (::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) == -1) return;
    }
}

}  // namespace

int main(int argc, char** argv) {
    keepStandardDescriptorsTaken();
    return runEgomap(argc, argv);
}
