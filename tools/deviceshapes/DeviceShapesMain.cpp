// wkav_deviceshapes FOLDER: writes the stand-ins of the object types that no other generator writes, the
// labels they wear and the glyphs of the 3D lettering into FOLDER (resources/shapes).
#include "tools/deviceshapes/DeviceShapes.h"

#include "gfx/ShapeFile.h"

#include <cctype>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    using namespace deviceshapes;
    if (argc != 2) {
        std::fprintf(stderr, "usage: wkav_deviceshapes FOLDER\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    bool ok = true;
    for (auto* group : {&ArmShapes, &AxisShapes, &EquipmentShapes, &SceneryShapes})
        for (const NamedShape& s : group()) {
            const bool written = s.shape && gfx::writeShape(dir + s.file, *s.shape);
            if (!written) std::fprintf(stderr, "cannot write %s\n", s.file.c_str());
            ok = ok && written;
        }
    // The controllers' labels (the CNC controller's picture is the CNC machines' one).
    for (const char* kind : {"acl", "hyd", "pneu", "proc", "plc", "rvp", "vf", "lsm", "bcr", "uls", "usb", "scbs"}) {
        std::string text = kind;
        for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
        ok = ok && WriteLabel(dir + kind + ".bmp", 96, 48, {0.2f, 0.3f, 0.6f}, text, 4, {1, 1, 1});
    }
    // The state pictures of the CNC machine boxes and of the engraver's panel: idle (0) and running (1).
    for (const char* base : {"MILL_M", "MILL_L", "LATH_S", "LATH_M", "LATH_L", "LENGRV"}) {
        ok = ok && WriteLabel(dir + base + "0.BMP", 96, 24, {0.55f, 0.55f, 0.55f}, "IDLE", 2, {1, 1, 1});
        ok = ok && WriteLabel(dir + base + "1.BMP", 96, 24, {0.15f, 0.65f, 0.2f}, "RUN", 2, {1, 1, 1});
    }
    ok = ok && WriteGlyphs(argv[1]);
    if (!ok) std::fprintf(stderr, "cannot write every shape into %s\n", argv[1]);
    return ok ? 0 : 1;
}
