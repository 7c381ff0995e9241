#pragma once
// Messages between threads and the receivers that own them (windows, in the shell).
//
// A receiver registers a handler and gets a handle; its own thread runs the handler when it
// pumps its queue. Others post (queued, no answer) or send (the sender waits for the
// handler's result). A handle can be tested for being alive; a closed receiver's handle is
// never given out again. Closing a receiver, or cancelSends(), makes every send waiting on it
// return without an answer, so no thread stays blocked on a receiver that went away.
//
//   Receiver thread:  h = ch.open([](Message& m) { ...; return result; });
//                     while (ch.waitAndPump(h)) {}       // until someone closes h
//   Any thread:       ch.post(h, {1230, 0, 0, std::string("text")});
//                     std::optional<std::intptr_t> r = ch.send(h, {1237, 1, 0});
//
// The Qt shell implements the receiving side on the UI thread: its wake function posts an
// event to the UI thread that calls pump(h).

#include "platform/Clock.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

namespace plat {

using ReceiverHandle = std::uint64_t;  // 0 is no receiver
inline constexpr ReceiverHandle kNoReceiver = 0;

// The data a message owns: nothing, a text or bytes. The sender's copy travels with the
// message, so the sender may free its own at once.
using Payload = std::variant<std::monostate, std::string, std::vector<std::uint8_t>>;

struct Message {
    Message() = default;
    Message(std::uint32_t id_, std::uintptr_t wParam_ = 0, std::intptr_t lParam_ = 0, Payload payload_ = {})
        : id(id_), wParam(wParam_), lParam(lParam_), payload(std::move(payload_))
    {
    }

    std::uint32_t id = 0;       // message number (e.g. 1230)
    std::uintptr_t wParam = 0;  // first parameter
    std::intptr_t lParam = 0;   // second parameter
    Payload payload;            // owned data, if any

    const std::string* text() const { return std::get_if<std::string>(&payload); }
    const std::vector<std::uint8_t>* bytes() const { return std::get_if<std::vector<std::uint8_t>>(&payload); }
};

class MessageChannel {
public:
    // Runs on the receiver's thread; its result answers a send (ignored for a post).
    using Handler = std::function<std::intptr_t(Message&)>;
    // Called from the posting or sending thread when the receiver has new work: lets a UI
    // event loop schedule pump(). May be empty for a receiver that waits in waitAndPump().
    using Wake = std::function<void()>;

    // The process's channel, through which the core reaches the shell's windows.
    static MessageChannel& global();

    MessageChannel();
    ~MessageChannel();
    MessageChannel(const MessageChannel&) = delete;
    MessageChannel& operator=(const MessageChannel&) = delete;

    // Registers a receiver owned by the calling thread.
    ReceiverHandle open(Handler handler, Wake wake = {});
    // Unregisters: queued posts are dropped, sends waiting on it return without an answer.
    void close(ReceiverHandle h);
    bool isAlive(ReceiverHandle h) const;

    // Queues the message; false when the receiver does not exist.
    bool post(ReceiverHandle h, Message msg);

    // Runs the handler on the receiver's thread and returns its result; from the receiver's
    // own thread the handler runs at once. While it waits, the sending thread handles sends
    // addressed to receivers it owns itself, so two threads sending to each other both finish. nullopt when the receiver does not exist, closes
    // or cancels the send, or the time-out runs out before the handler ran.
    std::optional<std::intptr_t> send(ReceiverHandle h, Message msg, Duration timeout = kInfinite,
                                      Clock& clock = SystemClock::instance());

    // Makes every send now waiting on the receiver return without an answer (the receiver
    // stays registered).
    void cancelSends(ReceiverHandle h);

    // On the receiver's thread: handles the messages queued now; returns how many.
    std::size_t pump(ReceiverHandle h);
    // Waits until there is work (or the time-out runs out), then pumps. False once the
    // receiver is closed (or never existed).
    bool waitAndPump(ReceiverHandle h, Duration timeout = kInfinite, Clock& clock = SystemClock::instance());

private:
    struct SendSlot;
    struct Item;
    struct Receiver;

    std::shared_ptr<Receiver> find(ReceiverHandle h) const;
    void finishSends(Receiver& r);
    void answer(Receiver& r, Item& item, std::intptr_t result);
    bool hasIncomingSend(std::thread::id t) const;
    bool takeIncomingSend(std::thread::id t, std::shared_ptr<Receiver>& r, Item& item);

    mutable std::mutex mutex_;
    std::unordered_map<ReceiverHandle, std::shared_ptr<Receiver>> receivers_;
    ReceiverHandle next_ = 1;
    // Threads blocked in send(), with the condition they wait on: a send to one of their own
    // receivers wakes them to handle it.
    std::unordered_map<std::thread::id, std::condition_variable*> waitingSenders_;
};

}  // namespace plat
