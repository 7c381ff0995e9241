#include "platform/MessageChannel.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

using namespace std::chrono_literals;
using plat::Message;
using plat::MessageChannel;
using plat::ReceiverHandle;

TEST(MessageChannelThreads, SendRunsOnReceiverThreadAndReturnsResult)
{
    MessageChannel ch;
    std::promise<ReceiverHandle> opened;
    std::thread::id handlerThread;
    std::thread receiver([&] {
        const ReceiverHandle h = ch.open([&](Message& m) -> std::intptr_t {
            handlerThread = std::this_thread::get_id();
            return static_cast<std::intptr_t>(m.wParam) + static_cast<std::intptr_t>(m.text() ? m.text()->size() : 0);
        });
        opened.set_value(h);
        while (ch.waitAndPump(h)) {
        }
    });
    const ReceiverHandle h = opened.get_future().get();
    EXPECT_EQ(ch.send(h, Message{1, 40, 0, std::string("ab")}), 42);
    EXPECT_EQ(handlerThread, receiver.get_id());
    ch.close(h);
    receiver.join();
    EXPECT_FALSE(ch.isAlive(h));
    EXPECT_EQ(ch.send(h, Message{1, 0, 0, {}}), std::nullopt);
}

TEST(MessageChannelThreads, SendToReceiverThatClosesReturns)
{
    MessageChannel ch;
    std::promise<ReceiverHandle> opened;
    std::promise<void> sendQueued;
    std::thread receiver([&] {
        const ReceiverHandle h = ch.open([](Message&) -> std::intptr_t { return 1; });
        opened.set_value(h);
        // The receiver never pumps: it closes while the send is waiting.
        sendQueued.get_future().wait();
        ch.close(h);
    });
    const ReceiverHandle h = opened.get_future().get();
    plat::VirtualClock clock;
    auto sender = std::async(std::launch::async, [&] { return ch.send(h, Message{7, 0, 0, {}}, plat::kInfinite, clock); });
    clock.awaitBlocked(1);
    sendQueued.set_value();
    EXPECT_EQ(sender.get(), std::nullopt);
    receiver.join();
}
