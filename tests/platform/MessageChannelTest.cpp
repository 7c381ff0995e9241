/*
 * Checks a channel through which threads deliver messages to receivers, each known by a handle and
 * served by the thread that opened it. A typical test starts a receiver thread that opens a
 * handler, hands its handle back through a promise and pumps until closed. The test then posts,
 * which does not wait for the handler, or sends, which waits for its result. A send left
 * unanswered by a close, a cancel or a timeout gives nullopt. Where a send must already be waiting
 * before the next step, awaitBlocked on a virtual clock ensures it.
 */
#include "platform/MessageChannel.h"

#include <gtest/gtest.h>

#include "platform/Event.h"

#include <atomic>
#include <future>
#include <mutex>
#include <vector>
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
    // Needs no lock: the handler writes it before the send is answered, and the test reads it
    // after that.
    std::thread::id handlerThread;
    std::thread receiver([&] {
        const ReceiverHandle h = ch.open([&](Message& m) -> std::intptr_t {
            handlerThread = std::this_thread::get_id();
            return static_cast<std::intptr_t>(m.wParam) + static_cast<std::intptr_t>(m.text() ? m.text()->size() : 0);
        });
        opened.set_value(h);
        // waitAndPump gives false once the handle is closed, so the close below ends this loop and
        // lets the join finish.
        while (ch.waitAndPump(h)) {
        }
    });
    const ReceiverHandle h = opened.get_future().get();
    // 40 from wParam plus the 2 characters of the text make 42.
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
    // Holds back the close until the send is known to be blocked. Otherwise the send might find
    // the receiver already gone, and the waiting case would go untested.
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

namespace {

// A receiver on a thread of its own, pumping until closed; records what it handled.
class ReceiverThread {
public:
    // Without an extra handler a message is answered with twice its wParam. The constructor waits
    // for the handle from the new thread, so handle is ready for use when it returns.
    explicit ReceiverThread(MessageChannel& ch, MessageChannel::Handler extra = {}) : ch_(ch), extra_(std::move(extra))
    {
        std::promise<ReceiverHandle> opened;
        auto f = opened.get_future();
        thread_ = std::thread([this, &opened] {
            const ReceiverHandle h = ch_.open([this](Message& m) -> std::intptr_t {
                {
                    // The lock covers the recording only. extra_ runs after it is released, so an
                    // extra handler can call seen() or texts() without deadlock.
                    std::lock_guard g(mutex_);
                    seen_.push_back(m.id);
                    if (m.text())
                        texts_.push_back(*m.text());
                    // Once false it stays false, so a single message handled on the wrong thread
                    // is still visible at the end.
                    onThread_ = onThread_ && std::this_thread::get_id() == thread_.get_id();
                }
                return extra_ ? extra_(m) : static_cast<std::intptr_t>(m.wParam) * 2;
            });
            opened.set_value(h);
            while (ch_.waitAndPump(h)) {
            }
        });
        handle = f.get();
    }
    ~ReceiverThread()
    {
        // The close must come before the join, because the thread leaves its loop only when the
        // handle is closed.
        ch_.close(handle);
        thread_.join();
    }
    std::vector<std::uint32_t> seen()
    {
        std::lock_guard g(mutex_);
        return seen_;
    }
    std::vector<std::string> texts()
    {
        std::lock_guard g(mutex_);
        return texts_;
    }
    bool allOnOwnThread()
    {
        std::lock_guard g(mutex_);
        return onThread_;
    }

    ReceiverHandle handle = plat::kNoReceiver;

private:
    // Held by reference, so the channel must outlive this object, whose destructor still uses it.
    MessageChannel& ch_;
    MessageChannel::Handler extra_;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::uint32_t> seen_;
    std::vector<std::string> texts_;
    bool onThread_ = true;
};

}  // namespace

TEST(MessageChannelThreads, PostsArriveInOrderWithOwnedPayloads)
{
    MessageChannel ch;
    ReceiverThread r(ch);
    for (std::uint32_t id = 1230; id < 1240; ++id) {
        std::string text = "text " + std::to_string(id);
        ASSERT_TRUE(ch.post(r.handle, Message{id, 0, 0, text}));
        // Had the channel kept a reference to the sender's string, this text would turn up in
        // texts() in place of "text 1230".
        text.assign("overwritten by the sender at once");
    }
    // A send queues behind the posts, so once it is answered they have all run.
    EXPECT_EQ(ch.send(r.handle, Message{1, 21, 0, std::vector<std::uint8_t>{1, 2, 3}}), 42);
    const auto seen = r.seen();
    // Ten posts and the send that follows them. The send carries bytes and no text, so the last
    // recorded text is still that of the tenth post.
    ASSERT_EQ(seen.size(), 11u);
    for (std::uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(seen[i], 1230 + i);
    EXPECT_EQ(r.texts().front(), "text 1230");
    EXPECT_EQ(r.texts().back(), "text 1239");
    EXPECT_TRUE(r.allOnOwnThread());
}

TEST(MessageChannel, HandlesAliveOnlyWhileOpenAndNeverReused)
{
    MessageChannel ch;
    const ReceiverHandle a = ch.open([](Message&) -> std::intptr_t { return 0; });
    EXPECT_TRUE(ch.isAlive(a));
    EXPECT_FALSE(ch.isAlive(plat::kNoReceiver));
    EXPECT_FALSE(ch.isAlive(a + 1000));
    ch.close(a);
    // Closing twice must be harmless.
    ch.close(a);
    EXPECT_FALSE(ch.isAlive(a));
    EXPECT_FALSE(ch.post(a, Message{1}));
    EXPECT_EQ(ch.pump(a), 0u);
    EXPECT_FALSE(ch.waitAndPump(a, std::chrono::seconds(0)));
    const ReceiverHandle b = ch.open([](Message&) -> std::intptr_t { return 0; });
    // A sender may keep a handle after its receiver has closed. A new receiver must not get the
    // same number, or such a sender would reach the wrong one.
    EXPECT_NE(a, b);
    EXPECT_FALSE(ch.isAlive(a));
}

TEST(MessageChannel, SendFromReceiversOwnThreadRunsAtOnce)
{
    MessageChannel ch;
    int handled = 0;
    const ReceiverHandle h = ch.open([&](Message& m) -> std::intptr_t {
        ++handled;
        return static_cast<std::intptr_t>(m.lParam) + 1;
    });
    // Nothing pumps on this thread while send waits, so a queued message would never be answered.
    // The handler has to be called directly, giving 41 + 1 = 42.
    EXPECT_EQ(ch.send(h, Message{5, 0, 41}), 42);
    EXPECT_EQ(handled, 1);
    // Posts wait for the pump.
    ch.post(h, Message{6});
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(ch.pump(h), 1u);
    EXPECT_EQ(handled, 2);
    ch.close(h);
}

TEST(MessageChannelThreads, CancelSendsReleasesWaitingSenderButKeepsReceiver)
{
    MessageChannel ch;
    plat::VirtualClock clock;
    int handled = 0;
    const ReceiverHandle h = ch.open([&](Message&) -> std::intptr_t { return ++handled; });
    // The test thread owns the receiver and does not pump yet, so this send can only sit in the
    // queue until it is cancelled.
    auto sender = std::async(std::launch::async, [&] { return ch.send(h, Message{1}, plat::kInfinite, clock); });
    clock.awaitBlocked(1);
    ch.cancelSends(h);
    EXPECT_EQ(sender.get(), std::nullopt);
    EXPECT_TRUE(ch.isAlive(h));
    // The cancelled send is not run later.
    EXPECT_EQ(ch.pump(h), 0u);
    EXPECT_EQ(handled, 0);
    ch.close(h);
}

TEST(MessageChannelThreads, SendTimesOutOnVirtualClockAndIsDropped)
{
    MessageChannel ch;
    plat::VirtualClock clock;
    int handled = 0;
    const ReceiverHandle h = ch.open([&](Message&) -> std::intptr_t { return ++handled; });
    auto sender = std::async(std::launch::async, [&] { return ch.send(h, Message{1}, std::chrono::seconds(5), clock); });
    clock.awaitBlocked(1);
    // 6 s is past the send's limit of 5 s.
    clock.advance(std::chrono::seconds(6));
    EXPECT_EQ(sender.get(), std::nullopt);
    // The message must have left the queue with the timeout, or the handler would run for a sender
    // that has stopped waiting.
    EXPECT_EQ(ch.pump(h), 0u);
    EXPECT_EQ(handled, 0);
    ch.close(h);
}

TEST(MessageChannelThreads, ReceiverClosingInsideHandlerReleasesQueuedSends)
{
    MessageChannel ch;
    plat::VirtualClock clock;
    std::promise<ReceiverHandle> opened;
    std::promise<void> bothQueued;
    std::thread receiver([&] {
        // Declared before open so that the handler can capture it by reference. It holds the real
        // handle by the time a message is handled, since pumping starts later.
        ReceiverHandle self = plat::kNoReceiver;
        self = ch.open([&](Message& m) -> std::intptr_t {
            if (m.id == 99)
                ch.close(self);  // a window destroyed while handling a message
            return 1;
        });
        opened.set_value(self);
        bothQueued.get_future().wait();
        while (ch.waitAndPump(self)) {
        }
    });
    const ReceiverHandle h = opened.get_future().get();
    auto closing = std::async(std::launch::async, [&] { return ch.send(h, Message{99}, plat::kInfinite, clock); });
    // Waiting for the first send before starting the second puts 99 ahead of 100. In the other
    // order 100 would be handled first and answered with 1.
    clock.awaitBlocked(1);
    auto behind = std::async(std::launch::async, [&] { return ch.send(h, Message{100}, plat::kInfinite, clock); });
    clock.awaitBlocked(2);
    bothQueued.set_value();
    // The send that closed the receiver has no answer either: the receiver is gone.
    EXPECT_EQ(closing.get(), std::nullopt);
    EXPECT_EQ(behind.get(), std::nullopt);
    receiver.join();
    EXPECT_FALSE(ch.isAlive(h));
}

TEST(MessageChannelThreads, WakeLetsAnEventLoopPump)
{
    // The shell's pattern: the wake function schedules a pump on the UI thread's loop.
    MessageChannel ch;
    // Auto reset suits this loop: a wake that arrives while pump is running leaves the event set,
    // so the next wait returns at once and the message is not missed.
    plat::Event work(plat::Event::Reset::Auto);
    std::atomic<bool> quit{false};
    std::promise<ReceiverHandle> opened;
    std::thread ui([&] {
        const ReceiverHandle h = ch.open([&](Message& m) -> std::intptr_t {
            if (m.id == 2)
                quit = true;
            return static_cast<std::intptr_t>(m.id) * 10;
        },
                                         [&] { work.set(); });
        opened.set_value(h);
        // Message 2 sets quit from inside pump, on this same thread, so the loop ends without
        // another wait that nothing would wake.
        while (!quit) {
            work.wait();
            ch.pump(h);
        }
        ch.close(h);
    });
    const ReceiverHandle h = opened.get_future().get();
    EXPECT_EQ(ch.send(h, Message{1}), 10);
    EXPECT_EQ(ch.send(h, Message{2}), 20);
    ui.join();
}

TEST(MessageChannelThreads, TwoThreadsSendingToEachOtherBothFinish)
{
    // The worker's handler asks the main thread something back while the main thread is
    // still waiting for the worker's answer.
    MessageChannel ch;
    // Opened on the test thread, which has no pump loop. Its handler can run only while that
    // thread is inside its own send below, so a waiting send must serve incoming sends.
    const ReceiverHandle mainReceiver = ch.open([](Message& m) -> std::intptr_t { return m.lParam + 1; });
    std::promise<ReceiverHandle> opened;
    std::thread worker([&] {
        const ReceiverHandle h = ch.open([&](Message& m) -> std::intptr_t {
            // The 60 s limit turns a deadlock into a failed check instead of a test that hangs.
            const auto back = ch.send(mainReceiver, Message{2, 0, m.lParam * 10}, 60s);
            return back ? *back : -1;
        });
        opened.set_value(h);
        while (ch.waitAndPump(h)) {
        }
    });
    const ReceiverHandle workerReceiver = opened.get_future().get();
    // The worker gets 4 and sends back 4 * 10 = 40, the main handler answers 41, and the worker
    // returns that as its own result.
    EXPECT_EQ(ch.send(workerReceiver, Message{1, 0, 4}, 60s), 41);
    ch.close(workerReceiver);
    worker.join();
    ch.close(mainReceiver);
}
