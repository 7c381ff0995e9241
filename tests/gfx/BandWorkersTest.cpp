// The helpers that share out a pass over an image's rows: every band is done once per pass, what
// the bands wrote is seen by the caller when run returns, and the helpers sleep between passes.
#include "gfx/BandWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <vector>

namespace {

TEST(BandWorkersThreads, EveryBandIsDoneOncePassAfterPass)
{
    for (int helpers : {0, 1, 3}) {
        gfx::BandWorkers workers(helpers);
        EXPECT_LE(workers.helpers(), helpers);
        for (int bands : {0, 1, 4, 37}) {
            for (int pass = 0; pass < 50; ++pass) {
                // Plain writes, read after run returns: the pass's end publishes them.
                std::vector<int> done(std::size_t(bands), 0);
                workers.run(bands, [&](int band) { done[std::size_t(band)] += 1 + pass; });
                for (int b = 0; b < bands; ++b) ASSERT_EQ(done[std::size_t(b)], 1 + pass) << helpers << " " << bands;
            }
        }
    }
}

TEST(BandWorkersThreads, TheBandsOfAPassShareItsWork)
{
    gfx::BandWorkers workers(3);
    std::vector<std::uint64_t> sums(8, 0);
    const std::size_t rows = 1000;
    workers.run(8, [&](int band) {
        for (std::size_t y = rows * std::size_t(band) / 8; y < rows * std::size_t(band + 1) / 8; ++y) sums[std::size_t(band)] += y;
    });
    EXPECT_EQ(std::accumulate(sums.begin(), sums.end(), std::uint64_t(0)), rows * (rows - 1) / 2);
}

TEST(BandWorkersThreads, WorkersEndWhileAsleep)
{
    std::atomic<int> calls{0};
    {
        gfx::BandWorkers workers(2);
        workers.run(3, [&](int) { ++calls; });
    }
    EXPECT_EQ(calls.load(), 3);
}

}  // namespace
