// wkav_cimshapes FOLDER: writes the CIM cell's stand-in shapes and pictures into FOLDER.
#include "sim3d/CellSim/cim/CimStandInShapes.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: wkav_cimshapes FOLDER\n");
        return 2;
    }
    if (!sim3d::WriteCimStandInShapes(argv[1])) {
        std::fprintf(stderr, "cannot write the CIM shapes into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
