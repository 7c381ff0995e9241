/*
 * Checks that traced text reaches the sink of the innermost live ScopedTraceSink, formatted, uncut
 * and whole even when threads trace at once. Tests install a recording sink for a scope, trace,
 * then read back what it kept.
 */
#include "platform/Trace.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(Trace, RecordingSinkGetsFormattedTextsAndScopeRestores)
{
    auto outer = std::make_shared<plat::RecordingTraceSink>();
    plat::ScopedTraceSink useOuter(outer);
    {
        auto inner = std::make_shared<plat::RecordingTraceSink>();
        plat::ScopedTraceSink useInner(inner);
        plat::tracef("Input state changed: 0x%08x\n", 0x8Eu);
        plat::trace("Waiting for input...\n");
        EXPECT_EQ(inner->texts(), (std::vector<std::string>{"Input state changed: 0x0000008e\n", "Waiting for input...\n"}));
    }
    plat::tracef("Motion should be stopped: Do Goto? [%s]\n", "Yes");
    // Equality with this one text also shows that nothing traced in the inner scope reached the
    // outer sink.
    EXPECT_EQ(outer->joined(), "Motion should be stopped: Do Goto? [Yes]\n");
    EXPECT_TRUE(outer->contains("Goto"));
    outer->clear();
    EXPECT_TRUE(outer->texts().empty());
}

TEST(Trace, LongTextIsNotCut)
{
    auto rec = std::make_shared<plat::RecordingTraceSink>();
    plat::ScopedTraceSink use(rec);
    const std::string big(5000, 'x');
    plat::tracef("[%s]%d", big.c_str(), 7);
    EXPECT_EQ(rec->joined(), "[" + big + "]7");
}

TEST(TraceThreads, ConcurrentTracersAndSinkSwaps)
{
    auto rec = std::make_shared<plat::RecordingTraceSink>();
    plat::ScopedTraceSink use(rec);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                plat::tracef("%d:%d\n", t, i);
        });
    std::thread swapper([&] {
        for (int i = 0; i < 50; ++i) {
            auto other = std::make_shared<plat::RecordingTraceSink>();
            // Texts traced while this is installed may land in a sink that is then dropped, so the
            // checks below test each text's form, not how many arrived.
            plat::ScopedTraceSink swap(other);
        }
    });
    for (auto& th : threads)
        th.join();
    swapper.join();
    // Texts arrive whole, never interleaved within one text.
    for (const std::string& text : rec->texts()) {
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        // The first newline must be the last character: "2:17\n" has size 5 and its newline at 4.
        EXPECT_EQ(text.find('\n'), text.size() - 1);
    }
}
