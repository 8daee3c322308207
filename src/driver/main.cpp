// egomap <mapCsv_path> <csv_data_path> <X_OFFSET> <Y_OFFSET>
// Annotates every ego frame of ObjState.csv with the map around it.
#include "driver/run.h"

int main(int argc, char** argv) { return runEgomap(argc, argv); }
