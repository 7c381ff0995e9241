#pragma once
// The builders of the object types (each keeps the contract of Builder in ObjectTypeTable.h) and the
// helpers they share: the generic shape builder, the three placement rules, the surface of parts.
#include "sim3d/engine/ObjectTypeTable.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Modeller.h"

#include <string>

namespace sim3d {

// The generic builder: the row's shape file embedded in a clump with an origin vertex, its faces
// tagged 1 and 2 textured with the row's bitmaps, placed by the placement mode.
gfx::ClumpPtr BuildTypeShape(SimContext& ctx, gfx::Vec3 position, float angle);

// Part and primitive builders.
gfx::ClumpPtr BuildBall(SimContext& ctx, gfx::Vec3 position, float angle);
gfx::ClumpPtr BuildBoxShape(SimContext& ctx, gfx::Vec3 position, float angle);
gfx::ClumpPtr BuildCylinderShape(SimContext& ctx, gfx::Vec3 position, float angle);
gfx::ClumpPtr BuildTemplate(SimContext& ctx, gfx::Vec3 position, float angle);
gfx::ClumpPtr BuildDemoPart(SimContext& ctx, gfx::Vec3 position, float angle);
gfx::ClumpPtr BuildNamedShape(SimContext& ctx, gfx::Vec3 position, float angle);
gfx::ClumpPtr BuildWeldPlate(SimContext& ctx, gfx::Vec3 position, float angle);
gfx::ClumpPtr BuildCncCube(SimContext& ctx, gfx::Vec3 position, float angle);
gfx::ClumpPtr BuildCncBox(SimContext& ctx, gfx::Vec3 position, float angle);
gfx::ClumpPtr BuildText(SimContext& ctx, gfx::Vec3 position, float angle);
gfx::ClumpPtr BuildText3D(SimContext& ctx, gfx::Vec3 position, float angle);

// Robots, stations, slide bases and the gantry.
gfx::ClumpPtr BuildRobot(SimContext& ctx, gfx::Vec3 position, float angle);
gfx::ClumpPtr BuildSlideBase(SimContext& ctx, gfx::Vec3 position, float angle);
gfx::ClumpPtr BuildGantry(SimContext& ctx, gfx::Vec3 position, float angle);

// Cell equipment.
gfx::ClumpPtr BuildShapeEquipment(SimContext& ctx, gfx::Vec3 position, float angle);
gfx::ClumpPtr BuildPneuJig(SimContext& ctx, gfx::Vec3 position, float angle);
gfx::ClumpPtr BuildGauge(SimContext& ctx, gfx::Vec3 position, float angle);
gfx::ClumpPtr BuildWeldingMachine(SimContext& ctx, gfx::Vec3 position, float angle);
gfx::ClumpPtr BuildWeldGun(SimContext& ctx, gfx::Vec3 position, float angle);
gfx::ClumpPtr BuildWeldStation(SimContext& ctx, gfx::Vec3 position, float angle);
gfx::ClumpPtr BuildWeldJig(SimContext& ctx, gfx::Vec3 position, float angle);
gfx::ClumpPtr BuildTable(SimContext& ctx, gfx::Vec3 position, float angle);
gfx::ClumpPtr BuildRack(SimContext& ctx, gfx::Vec3 position, float angle);
gfx::ClumpPtr BuildBuffer(SimContext& ctx, gfx::Vec3 position, float angle);
gfx::ClumpPtr BuildGravityFeeder(SimContext& ctx, gfx::Vec3 position, float angle);
gfx::ClumpPtr BuildSensor(SimContext& ctx, gfx::Vec3 position, float angle);
gfx::ClumpPtr BuildExTable(SimContext& ctx, gfx::Vec3 position, float angle);
gfx::ClumpPtr BuildDigitalIo(SimContext& ctx, gfx::Vec3 position, float angle);

// The support frame of a slide (legs, cross pieces, four feet) under the clump, when the pending
// record's frame flag is set.
void AddSupportFrame(SimContext& ctx, gfx::Clump& under, float frameHeight);

// The welding cable between the machine's and the gun stand's sockets, when both exist.
void BuildWeldingCable(SimContext& ctx);

// --- shared by the builders ---

// The pending record's row (by its type index); null outside the table.
ObjectType* pendingRow(SimContext& ctx);

// Final placement: the clump's joint becomes a rotation about y by the angle, then a translation to
// (x, height, z).
void placeClump(SimContext& ctx, gfx::Clump& clump, gfx::Vec3 position, float height, float angle);
// Heights of the three placement rules.
float givenHeight(gfx::Vec3 position);
float placementHeight(const SimContext& ctx, const ObjectType& row);
float levelHeight(const ObjectType& row);

// Opacity and reflectance by part state, and the record's colour, as the surface of what follows.
void setPartSurface(gfx::Modeller& m, const WyObjectData& record);
// A Windows colour value as red, green and blue from 0 to 1.
gfx::Color ColorRefToRgb(std::int32_t colorRef);

// Ends the modelled clump; null (after the level-3 message "CREATOBJ Error: RwClumpEnd is NULL !")
// when that fails.
gfx::ClumpPtr endModelled(gfx::Modeller& m);
// A shape from the shape path; null (after the level-5 message "Cannot read script %s") when missing.
gfx::ClumpPtr readShapeOrReport(const std::string& name);
// The shape file can be opened in the resource folder.
bool resourceFileExists(const std::string& name);
// Puts a texture on every polygon of the clump (not its children).
void textureAllPolygons(gfx::Clump& clump, const gfx::TexturePtr& texture);

}  // namespace sim3d
