// Block pool and block geometry: the run thread takes and gives back a block for every program line and
// measures every move for the runtime estimate.
#include "core/base/BlockList.h"
#include "core/base/BlockPool.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// One block taken and given back while most of the pool is in use: the freed record is found at once.
void BM_AllocFreeBusyPool(benchmark::State& state)
{
    std::vector<CommandBlock*> held;
    for (int i = 0; i < state.range(0); ++i) held.push_back(AllocBlock(BlockDwell));
    for (auto _ : state) {
        CommandBlock* b = AllocBlock(BlockFeedMove);
        benchmark::DoNotOptimize(b);
        FreeBlock(b);
    }
    for (CommandBlock* b : held) FreeBlock(b);
}
BENCHMARK(BM_AllocFreeBusyPool)->Arg(0)->Arg(64)->Arg(127);

// A queue of 100 blocks built, walked and freed.
void BM_ListRoundTrip(benchmark::State& state)
{
    BlockList list{};
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) BlockListAppend(&list, NewDwellBlock(i));
        while (BlockLink* b = BlockListPopFront(&list)) FreeBlock(AsBlock(b));
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_ListRoundTrip);

void BM_ArcMinutes(benchmark::State& state)
{
    double start[4] = {1, 0, 0, 0};
    AxisVector end{{0, 1, 0, 0}, CoordAbsolute, 0x3};
    AxisVector centre{{0, 0, 0, 0}, CoordAbsolute, 0x3};
    CommandBlock* arc = NewArcBlock(BlockArcCw, &end, &centre, 0, 5, 20, start, 0);
    for (auto _ : state) benchmark::DoNotOptimize(GetBlockMinutes(arc, 30));
    FreeBlock(arc);
}
BENCHMARK(BM_ArcMinutes);

}  // namespace
