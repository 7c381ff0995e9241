/*
 * Holds the table, borrowed by handle or owned, and the stock and spacer blocks made for it.
 * Taking a table drops the models made on the old one, stores the new handle and then calls
 * TableTaken. Models are looked up by handle at each use, and a lookup that yields null is
 * skipped.
 */
#include "cellview/setup/FixtureTableScene.h"

#include "cellview/scene/SceneColor.h"
#include "cellview/scene/SceneParts.h"

#include "gfx/ShapeFile.h"

namespace clampsetup {

namespace {

constexpr int kStockBlockTag = 2, kSpacerBlockTag = 3;  // the preview's stock and spacer under the table

}  // namespace

// Only the stock can be dropped here: DropFixtureModels is pure virtual at this point, so derived
// destructors must call DropModels themselves.
FixtureTableScene::~FixtureTableScene() { DropStockModels(); }

void FixtureTableScene::DropStockModels()
{
    for (std::uint32_t* h : {&stock_, &spacerModel_}) {
        if (gfx::Clump* c = gfx::Clump::fromHandle(*h)) gfx::Clump::destroy(c);
        *h = 0;
    }
}

void FixtureTableScene::DropModels()
{
    DropStockModels();
    DropFixtureModels();
}

void FixtureTableScene::SetTable(gfx::Clump* table)
{
    DropModels();
    // Passing the scene's own table back in must not destroy it. The models go first, while their
    // table still stands.
    if (ownTable_ && ownTable_.get() != table) ownTable_.reset();
    table_ = table ? table->handle() : 0;
    TableTaken();
}

bool FixtureTableScene::LoadTableShape(const std::string& shapeName)
{
    // Read before anything is dropped, so a failed read leaves the present table and models in
    // place.
    gfx::ClumpPtr shape = gfx::readShape(shapeName);
    if (!shape) return false;
    DropModels();
    ownTable_ = std::move(shape);
    table_ = ownTable_->handle();
    TableTaken();
    return true;
}

void FixtureTableScene::MakeStockBlocks(gfx::Clump* parent, const StockBlocks& b)
{
    DropStockModels();
    if (!parent) return;
    auto place = [&](gfx::ClumpPtr block, int tag, double y) -> std::uint32_t {
        if (!block) return 0;
        block->setTag(tag);
        gfx::Clump* placed = parent->addChild(std::move(block));
        placed->setJoint(sceneparts::TurnThenMove(sceneparts::kUpAxis, gfx::Real(b.degrees),
                                                  {gfx::Real(b.x), gfx::Real(y), gfx::Real(b.z)}));
        return placed->handle();
    };
    const gfx::Real sx = gfx::Real(b.sizeX), sz = gfx::Real(b.sizeZ);
    // Blocks are placed by their centres: height 0.04, spacer 0.01 and floor 0.02 put the stock at
    // 0.05 and the spacer at 0.025.
    stock_ = place(sceneparts::LitBlock({sx, gfx::Real(b.height), sz}, SceneColor(stockColor)), kStockBlockTag,
                   b.height / 2 + b.floor + b.spacerHeight);
    spacerModel_ = place(sceneparts::LitBlock({sx, gfx::Real(b.spacerHeight), sz}, {0.85f, 0.85f, 0.7f}), kSpacerBlockTag,
                         b.spacerHeight / 2 + b.floor);
}

void KeepSquareToTable(gfx::Clump* part, gfx::Clump* holder, gfx::Clump* table, gfx::Vec3 world)
{
    gfx::ClumpPtr owned = part->detach();
    if (!owned) return;
    gfx::Matrix joint = table ? table->localToWorld() : gfx::Matrix();
    // Row 3 is the translation: the turn stays the table's and the place becomes `world`. The
    // holder's inverse then brings that matrix into the holder's space, as a child's joint needs.
    joint.setElement(3, 0, world.x);
    joint.setElement(3, 1, world.y);
    joint.setElement(3, 2, world.z);
    if (auto inverse = holder->localToWorld().inverse()) joint.combine(*inverse, gfx::Combine::Postcat);
    owned->setJoint(joint);
    holder->addChild(std::move(owned));
}

}  // namespace clampsetup
