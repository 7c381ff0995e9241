/*
 * Builds the catalogue of object types and answers lookups in it by name or row number. Rows are
 * collected in a growing list, each starting from defaults that the code then overrides, and are
 * finally copied into the fixed-size table. The position of a row is its type index, so inserting
 * or reordering rows renumbers those after it. Lookups and builder changes work on the table held
 * in the engine globals, not on a fresh one.
 */
#include "sim3d/engine/ObjectTypeTable.h"

#include "sim3d/engine/Builders.h"
#include "sim3d/engine/EngineGlobals.h"

#include <cctype>
#include <vector>

namespace sim3d {

namespace {

constexpr const char* kBlank = " ";
constexpr const char* kEmpty = "";

struct RowMaker {
    std::vector<ObjectType> rows;

    // A row with the defaults: shape = name + ".RWX", blank bitmaps, level 1, capacity 1.
    ObjectType& add(const std::string& name, Builder builder)
    {
        ObjectType t;
        t.typeName = name;
        t.shapeFile = name + ".RWX";
        t.bitmap1 = kBlank;
        t.bitmap2 = kBlank;
        t.builder = builder;
        rows.push_back(t);
        return rows.back();
    }
};

// Replaces the default file name and hands back the same row, so calls can be nested and a field
// set at the end of the chain.
ObjectType& shape(ObjectType& t, const std::string& file)
{
    t.shapeFile = file;
    return t;
}

}  // namespace

ObjectTypeTable makeObjectTypeTable()
{
    RowMaker m;
    // Overrides the three defaults that differ for furnishings and control equipment, in the order
    // level, connectable, capacity.
    auto scenery = [](ObjectType& t, int level, int conn, int capacity) -> ObjectType& {
        t.level = level;
        t.alwaysConnectable = conn;
        t.capacity = capacity;
        return t;
    };

    // Rows count from 0 in the order added: this one is 0, "DIGITALIO" is 1 and the thirteen
    // drivers that follow take 2 to 14.
    shape(scenery(m.add("ANALOGREP", BuildTypeShape), 1, 1, 0), "ANALOG.RWX");
    shape(scenery(m.add("DIGITALIO", BuildDigitalIo), 1, 1, 0), kBlank);
    // "ACL" becomes the type "ACLDRIVER" with the bitmap "acl.bmp" for both states, while the
    // drivers share one shape file.
    for (const char* d : {"ACL", "HYD", "PNEU", "PROC", "PLC", "CNC", "RVP", "VF", "LSM", "BCR", "ULS", "USB", "SCBS"}) {
        ObjectType& t = shape(scenery(m.add(std::string(d) + "DRIVER", BuildTypeShape), 1, 1, 0), "DRIVER.RWX");
        std::string bmp;
        // The cast is needed because tolower is undefined for a negative char.
        for (const char* c = d; *c; ++c) bmp += char(std::tolower(static_cast<unsigned char>(*c)));
        t.bitmap1 = t.bitmap2 = bmp + ".bmp";
    }
    for (const char* n : {"WS", "MANAGER", "COMPUTER"}) {
        ObjectType& t = scenery(m.add(n, BuildTypeShape), 1, 1, 0);
        t.bitmap1 = t.bitmap2 = kEmpty;
    }
    {
        ObjectType& t = shape(scenery(m.add("PLCCAB", BuildTypeShape), 0, 0, 0), "PLCCABINET.RWX");
        t.bitmap1 = t.bitmap2 = kEmpty;
    }
    // Eleven rows, 0 to 10. "USEROBJ3" gets USER3.RWX, USER3.bmp and USER3A.bmp; row 7 takes its
    // first bitmap from number 5 but its second from its own.
    for (int n = 0; n <= 10; ++n) {
        ObjectType& t = shape(scenery(m.add("USEROBJ" + std::to_string(n), BuildTypeShape), 1, 0, 0),
                              "USER" + std::to_string(n) + ".RWX");
        t.bitmap1 = "USER" + std::to_string(n == 7 ? 5 : n) + ".bmp";
        t.bitmap2 = "USER" + std::to_string(n) + "A.bmp";
    }
    // These two families keep the defaults, so "PART1_0" loads PART1_0.RWX and has level 1 and
    // capacity 1.
    for (int n = 1; n <= 4; ++n) m.add("PART" + std::to_string(n) + "_0", BuildTypeShape);
    for (int n = 1; n <= 10; ++n) m.add("CIMPART" + std::to_string(n), BuildTypeShape);

    // A null file keeps the default of name plus ".RWX"; a file is given where the two differ, as
    // with "WY5P", which borrows the shape of "WY5". The row is returned so that further fields
    // can follow.
    auto robot = [&](const char* name, const char* file, float reach) -> ObjectType& {
        ObjectType& t = m.add(name, BuildRobot);
        if (file) t.shapeFile = file;
        t.reach = reach;
        return t;
    };
    robot("WY1", nullptr, 0.6f);
    robot("WY2", nullptr, 0.6f);
    robot("WY3", nullptr, 0.6f);
    robot("WY4", nullptr, 0.6f);
    robot("WY5", nullptr, 0.6f);
    robot("WY5P", "WY5.RWX", 0.6f);
    robot("WY7", nullptr, 0.6f);
    robot("WY9", nullptr, 0.6f);
    robot("WY14", "WY14.RWX", 0.5f);
    robot("TQ2", nullptr, 0.6f);
    robot("TQ3", nullptr, 0.6f);
    robot("WYXY", nullptr, 0.6f);
    robot("WY_X", "WYX.RWX", 0.6f);
    {
        // A storage unit built as a robot: the capacity is its number of places, and the longer
        // reach of 1.2 replaces the usual 0.6.
        ObjectType& t = robot("SQRAS", "SQRAS.RWX", 1.2f);
        t.level = 0;
        t.capacity = 72;
        t.servicePoint = {0, 0.8f, 0.12f};
    }
    // The type name begins with the digits and the file name ends with them, so the default file
    // name would not fit.
    for (auto [name, file, cap] : {std::tuple{"36ASRS", "ASRS36.RWX", 36}, std::tuple{"72ASRS", "ASRS72.RWX", 72}}) {
        ObjectType& t = robot(name, file, 1.2f);
        t.level = 0;
        t.capacity = cap;
    }
    {
        // No shape file is named, which leaves the model to the builder.
        ObjectType& t = m.add("GENTRY", BuildGantry);
        t.shapeFile = kBlank;
        t.reach = 0.6f;
        t.servicePoint = {0, 0.018f, 0};
    }
    robot("MR5", "MR5.RWX", 0.6f);
    robot("BRC", nullptr, 0.677f);
    robot("HP3", nullptr, 0.677f);
    robot("LR200iC", nullptr, 0.704f);
    robot("IRB140", nullptr, 0.81f);
    robot("HYDRAST", nullptr, 1.2f).level = 0;
    robot("PNEUST", nullptr, 1.2f).level = 0;
    {
        ObjectType& t = robot("PROCST", "PROCST.RWX", 1.2f);
        t.level = 0;
        t.servicePoint = {-0.675f, 0.86f, -0.31f};
    }
    // The seven variants share one shape file, so the type name is what sets them apart for the
    // builder.
    for (const char* n : {"LSB", "LSB_S_I_48", "LSB_S_M_1", "LSB_S_M_1_5", "LSB_B_M_1", "LSB_B_M_1_8", "LSB_B_M_0_3"}) {
        ObjectType& t = m.add(n, BuildSlideBase);
        t.shapeFile = "LSB.RWX";
        t.reach = 0.6f;
        t.servicePoint = {0, 0.018f, 0};
    }
    // The first has a shape of its own and 2 to 5 share WYXY.RWX. They use the plain shape builder
    // instead of the robot helper, so the reach is set here.
    for (int n = 1; n <= 5; ++n) {
        ObjectType& t = m.add("USERROB" + std::to_string(n), BuildTypeShape);
        t.shapeFile = n == 1 ? "USERROB1.RWX" : "WYXY.RWX";
        t.reach = 0.6f;
    }
    shape(m.add("NXMAS", BuildRack), kBlank);
    // The builder makes these without a shape file, unlike the two larger stores below, which load
    // one under their own name.
    for (auto [name, cap] : {std::pair{"BUFFER", 1}, std::pair{"M2AS", 2}, std::pair{"2BUFFER", 2}}) {
        ObjectType& t = shape(m.add(name, BuildBuffer), kBlank);
        t.capacity = cap;
        t.servicePoint = {0, 0.06f, 0};
    }
    for (auto [name, cap] : {std::pair{"M4AS", 4}, std::pair{"M6AS", 6}}) {
        ObjectType& t = m.add(name, BuildTypeShape);
        t.capacity = cap;
        t.servicePoint = {0, 0.06f, 0};
    }
    m.add("JIG", BuildTypeShape).servicePoint = {0, 0.018f, 0};
    shape(m.add("PNEUJIG", BuildPneuJig), "PNEUVISE.RWX").servicePoint = {-0.054f, 0.012f, 0.02f};
    m.add("RACK", BuildTypeShape).servicePoint = {0, 0.02f, 0};
    {
        ObjectType& t = m.add("RNDAS", BuildTypeShape);
        t.level = 0;
        t.servicePoint = {0, 1.0066f, 0.6f};
    }
    m.add("TRASH", BuildTypeShape).servicePoint = {0, 0.01f, 0};
    {
        ObjectType& t = m.add("WELDST", BuildWeldStation);
        t.bitmap1 = t.bitmap2 = kEmpty;
        t.level = 0;
        t.servicePoint = {-0.3f, 0.825f, 0};
    }
    {
        ObjectType& t = m.add("LENGRV", BuildShapeEquipment);
        t.bitmap1 = "LENGRV";
        t.bitmap2 = "LENGRV.BMP";
        t.level = 0;
        t.servicePoint = {0, 0.8f, 0.15f};
    }
    // The explicit Builder conversions give the tuples one common type, which a braced list in a
    // range loop needs.
    for (auto [name, builder, sp] : {std::tuple{"CMM", Builder(BuildShapeEquipment), gfx::Vec3{-0.3f, 0.081f, 0}},
                                     std::tuple{"CALPST", Builder(BuildTypeShape), gfx::Vec3{0.0045f, 0.035f, 0.01f}},
                                     std::tuple{"LSM", Builder(BuildShapeEquipment), gfx::Vec3{-0.11f, 0.11f, 0}}}) {
        ObjectType& t = m.add(name, builder);
        t.bitmap1 = name;
        t.bitmap2 = std::string(name) + ".BMP ";
        t.servicePoint = sp;
    }
    // One shape and one second bitmap serve all six sizes; the first bitmap is the type's own
    // name.
    for (const char* n : {"MILL_S", "MILL_M", "MILL_L", "LATH_S", "LATH_M", "LATH_L"}) {
        ObjectType& t = shape(m.add(n, BuildCncBox), "CNC.RWX");
        t.bitmap1 = n;
        t.bitmap2 = "cnc.bmp";
        t.servicePoint = {0, 0.1f, 0.07f};
    }
    // For machines whose file and bitmap names cannot be derived from the type name. Capacity and
    // reach are not set here and keep their defaults.
    auto maker = [&](const char* name, const char* file, const char* b1, const char* b2, int level, gfx::Vec3 sp) {
        ObjectType& t = shape(m.add(name, BuildShapeEquipment), file);
        t.bitmap1 = b1;
        t.bitmap2 = b2;
        t.level = level;
        t.servicePoint = sp;
    };
    // "PCMILL" below, and "KAVMILL" in the next group, are the names that MoveClump tests for, so
    // renaming either row means changing that test too.
    maker("BXFM", "BXF_MILL.RWX", "BXF_M", "BXF_M1.BMP", 1, {0.06f, 0.134f, 0});
    maker("BXFL", "BXF_LATH.RWX", "BXF_L", "BXF_L1.BMP", 1, {0, 0.125f, 0.002f});
    maker("PCMILL", "EMCOPCMILL125.RWX", "EMCOMILL125", "EMCOMILL125.BMP", 0, {-0.362f, 0.8885f, 0.367f});
    maker("PCTURN", "EMCOPCTURN120.RWX", "EMCOTURN120", "EMCOTURN120.BMP", 0, {-0.341f, 1.024f, 0.237f});
    // The machine models: the cell simulation installs their own builders (setTypeBuilder); until it
    // does they stand as their shapes.
    for (auto [name, sp] : {std::pair{"KAVMILL", gfx::Vec3{-0.242f, 0.223f, 0.09f}},
                            std::pair{"KAVLATHE", gfx::Vec3{-0.0625f, 0.22f, 0.142f}},
                            std::pair{"PELROUTER", gfx::Vec3{-0.38f, 0.245f, 0}},
                            std::pair{"ZORMILL", gfx::Vec3{-0.16f, 0.125f, -0.106f}},
                            std::pair{"ZORLATHE", gfx::Vec3{-0.1f, 0.196f, 0.09f}},
                            std::pair{"DOVEMILL", gfx::Vec3{-0.316f, 0.23f, 0.182f}},
                            std::pair{"QUILLMILL", gfx::Vec3{-0.242f, 0.223f, 0.09f}}}) {
        // Installing another builder later replaces just that field; the bitmaps, reach and
        // service point set here stay in force.
        ObjectType& t = m.add(name, BuildTypeShape);
        t.bitmap1 = name;
        t.bitmap2 = std::string(name) + ".BMP";
        t.reach = 0.6f;
        t.servicePoint = sp;
    }
    m.add("FEEDER", BuildTypeShape).servicePoint = {0, 0.03f, 0};
    shape(m.add("GRVFDR", BuildGravityFeeder), kEmpty);
    m.add("CALP", BuildShapeEquipment).servicePoint = {0, 0.15f, 0.0675f};
    m.add("VISION", BuildShapeEquipment).servicePoint = {0, 0, -0.237f};
    m.add("SCREWD", BuildTypeShape).servicePoint = {0, 0, -0.189f};
    shape(m.add("BALLFDR", BuildTypeShape), "BALLFEEDER.RWX").servicePoint = {-0.075f, 0.09f, 0};
    m.add("GLUE", BuildShapeEquipment).servicePoint = {0.087f, 0.17f, 0};
    // Each pair with and without the 12 shares a shape file, so the two differ in type name alone.
    for (auto [name, file] : {std::pair{"RTABLE", "RTABLE.RWX"}, std::pair{"RTABLE12", "RTABLE.RWX"},
                              std::pair{"BELTCVG", "BELTCVG.RWX"}, std::pair{"BELTCVG12", "BELTCVG.RWX"},
                              std::pair{"BELTCVO", "BELTCVO.RWX"}, std::pair{"BELTCVO12", "BELTCVO.RWX"}})
        shape(m.add(name, BuildTypeShape), file).servicePoint = {0, 0.06f, 0};
    m.add("READER", BuildShapeEquipment).servicePoint = {0, 0.32f, -0.24f};
    m.add("SENSOR", BuildSensor).servicePoint = {0, 0.28f, -0.2f};
    shape(scenery(m.add("TABLE", BuildTable), 1, 1, 0), kBlank);
    shape(scenery(m.add("POSTER", BuildTable), 1, 1, 0), kBlank);
    shape(scenery(m.add("TEXT", BuildText), 2, 1, 0), kBlank);
    shape(m.add("EXTABLE", BuildExTable), kBlank).servicePoint = {0, 0.06f, 0};
    // The one row here with a null builder. Code that builds from a row must test for this before
    // calling it.
    shape(m.add("PART", nullptr), kBlank).servicePoint = {0, 0.045f, 0};
    m.add("TEMPLATE", BuildTemplate).servicePoint = {0, 0.02f, 0};
    shape(m.add("CYLINDER", BuildCylinderShape), kBlank).servicePoint = {0, 0.045f, 0};
    shape(m.add("HCYLINDER", BuildCylinderShape), kBlank).servicePoint = {0, 0.045f, 0};
    shape(m.add("BOX", BuildBoxShape), kBlank).servicePoint = {0, 0.045f, 0};
    shape(m.add("BALL", BuildBall), kBlank);
    shape(m.add("DEMO_PART", BuildDemoPart), kBlank);
    m.add("RUBCUBE", BuildTypeShape).capacity = 0;
    {
        ObjectType& t = shape(m.add("WELDING", BuildWeldingMachine), "WELDMACH.RWX");
        t.level = 0;
        t.capacity = 0;
    }
    // Three types go through the same builder, but this one names no shape file while the stand
    // and the gun keep their default files.
    shape(m.add("WELDGUN", BuildWeldGun), kEmpty);
    m.add("GUNSTAND", BuildWeldGun);
    m.add("GUN", BuildWeldGun);
    m.add("WELDJIG1", BuildWeldJig);
    m.add("WELDJIG2", BuildTypeShape);
    m.add("WELDJIGA", BuildWeldJig);
    shape(m.add("WELDBOX", BuildBoxShape), kBlank).servicePoint = {0, 0.045f, 0};
    shape(m.add("WPLATE1", BuildWeldPlate), kBlank).servicePoint = {0, 0.045f, 0};
    shape(scenery(m.add("WTABLE", BuildTable), 1, 1, 0), kBlank);
    // ShowObjectCut recognises "LEVELFLOW", "TEMPER" and "PRESSURE" by these exact names and
    // relies on the part tags inside their models.
    for (auto [name, file] : {std::pair{"PROCESSLINE", "PROCESSLINE.RWX"}, std::pair{"LEVELFLOW", "LEVELFLOWCTRL.RWX"},
                              std::pair{"TEMPER", "TEMPERCTRL.RWX"}, std::pair{"PRESSURE", "PRESSURECTRL.RWX"}}) {
        ObjectType& t = shape(m.add(name, BuildGauge), file);
        t.bitmap1 = t.bitmap2 = kEmpty;
        t.capacity = 0;
    }
    // What these show comes from the builder rather than from a file named in the row, so shape
    // and bitmaps are left empty.
    for (auto [name, builder] :
         {std::pair{"TEXT3D", Builder(BuildText3D)}, std::pair{"RWXNAME", Builder(BuildNamedShape)},
          std::pair{"CNCCUBE", Builder(BuildCncCube)}}) {
        ObjectType& t = shape(m.add(name, builder), kEmpty);
        t.bitmap1 = t.bitmap2 = kEmpty;
        t.capacity = 0;
    }

    ObjectTypeTable table;
    // Copies as many rows as fit. Table entries beyond the list keep their default state, and list
    // rows beyond the table's size are dropped without a message, so the size must grow when an
    // added row no longer fits.
    for (std::size_t i = 0; i < table.size() && i < m.rows.size(); ++i) table[i] = m.rows[i];
    return table;
}

// Compares whole names with case, so "LR200IC" does not find "LR200iC". The scan goes from the
// front, and with two equal names the first row wins. An unknown name gives -1, which
// objectTypeRow accepts and turns into null.
int ObjectTypeIndex(std::string_view typeName)
{
    const ObjectTypeTable& t = globals().objectTypes;
    for (int i = 0; i < kObjectTypeRows; ++i)
        if (t[std::size_t(i)].typeName == typeName) return i;
    return -1;
}

// The pointer leads into the shared table, so a change made through it affects every later lookup
// of that type.
ObjectType* objectTypeRow(int index)
{
    if (index < 0 || index >= kObjectTypeRows) return nullptr;
    return &globals().objectTypes[std::size_t(index)];
}

// Meant to run before objects of the type are built, since it changes the row and touches no
// object already in the scene. An unknown name returns false and changes nothing; no row is added
// for it.
bool setTypeBuilder(std::string_view typeName, Builder builder)
{
    ObjectType* row = objectTypeRow(ObjectTypeIndex(typeName));
    if (!row) return false;
    row->builder = builder;
    return true;
}

}  // namespace sim3d
