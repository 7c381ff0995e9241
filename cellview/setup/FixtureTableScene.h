#pragma once
// FixtureTableScene: what every stock-and-clamps set-up scene has in common: the table the fixtures stand on and
// the stock with its spacer on it. The table is the preview control's own object when the preview is there;
// without one (no 3D control, nothing drawn) the scene reads the table's shape into a table of its own, so that
// the clamps are placed and checked the same way whether or not anything is drawn. The scenes add their clamps
// and say where the stock stands.
//
// Units: the stock and spacer in inches as the settings hold them; the models in metres with y up.
#include "core/base/ProfileRoutines.h"
#include "gfx/Clump.h"

#include <cstdint>
#include <string>

namespace clampsetup {

class FixtureTableScene {
public:
    virtual ~FixtureTableScene();
    FixtureTableScene(const FixtureTableScene&) = delete;
    FixtureTableScene& operator=(const FixtureTableScene&) = delete;

    // The preview's table (the scene's models are dropped from the old one first), or the table's shape read
    // into a table of the scene's own (false when the shape cannot be read).
    void SetTable(gfx::Clump* table);
    bool LoadTableShape(const std::string& shapeName);
    gfx::Clump* Table() const { return gfx::Clump::fromHandle(table_); }

    // The stock and the spacer as the settings hold them (inches) and the stock's colour value.
    ProfileVector stock{3, 2, 1.5};
    ProfileVector spacer{0, 0, 0};
    int stockColor = 255;

    gfx::Clump* StockModel() const { return gfx::Clump::fromHandle(stock_); }
    gfx::Clump* SpacerModel() const { return gfx::Clump::fromHandle(spacerModel_); }

protected:
    FixtureTableScene() = default;

    // Every model the scene made, the stock's and the fixtures' (a scene's destructor calls it: the table may
    // be the preview's and outlive the scene).
    void DropModels();
    // The fixtures' own models dropped; the stock's are the base's.
    virtual void DropFixtureModels() = 0;
    // A new table was taken: what the scene keeps on every table is made on it.
    virtual void TableTaken() {}

    // The stock and spacer blocks made again under `parent` (none without one): the stock's block `sizeX` by
    // `height` by `sizeZ` (metres, as laid in the parent), the spacer as long and wide and `spacerHeight` high
    // under it, both turned by `degrees` about the up axis, centred over (x, z) with the spacer's bottom `floor`
    // over the parent's origin.
    struct StockBlocks {
        double sizeX = 0, height = 0, sizeZ = 0, spacerHeight = 0;
        double x = 0, z = 0, floor = 0, degrees = 0;
    };
    void MakeStockBlocks(gfx::Clump* parent, const StockBlocks& blocks);

private:
    void DropStockModels();

    gfx::ClumpPtr ownTable_;
    std::uint32_t table_ = 0;
    // Kept by handle: the clamps' tags and their parts' tags are no way to find the stock again.
    std::uint32_t stock_ = 0, spacerModel_ = 0;
};

// A part of a turned fixture that keeps the table's orientation (a nut or a tee nut in the table's slot): put back
// under `holder` turned as `table` is, its origin kept at `world`.
void KeepSquareToTable(gfx::Clump* part, gfx::Clump* holder, gfx::Clump* table, gfx::Vec3 world);

}  // namespace clampsetup
