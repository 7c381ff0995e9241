/*
 * Passes messages to receivers: a post is queued and forgotten, while a send waits for the
 * handler's result. pump takes items off the queue, runs the handler and hands the result back
 * through the SendSlot that the item shares with its sender. One mutex guards receivers, queues
 * and slots; it is released while a handler or wake callback runs, so these may call back into the
 * channel. A waiting sender still handles sends addressed to its own thread, so two threads
 * sending to each other do not block each other.
 */
#include "platform/MessageChannel.h"

#include <algorithm>

namespace plat {

struct MessageChannel::SendSlot {
    std::condition_variable cv;
    bool done = false;  // answered, cancelled or given up by the sender
    std::optional<std::intptr_t> result;
};

struct MessageChannel::Item {
    Message msg;
    std::shared_ptr<SendSlot> slot;  // null for a post
};

struct MessageChannel::Receiver {
    Handler handler;
    Wake wake;
    std::thread::id thread;
    bool closed = false;
    std::deque<Item> queue;
    std::vector<std::shared_ptr<SendSlot>> sends;  // sends queued or being handled
    std::condition_variable work;                  // queue got an item, or closed
};

MessageChannel& MessageChannel::global()
{
    static MessageChannel channel;
    return channel;
}

MessageChannel::MessageChannel() = default;

MessageChannel::~MessageChannel()
{
    std::lock_guard g(mutex_);
    for (auto& [h, r] : receivers_) {
        r->closed = true;
        finishSends(*r);
        r->work.notify_all();
    }
}

std::shared_ptr<MessageChannel::Receiver> MessageChannel::find(ReceiverHandle h) const
{
    auto it = receivers_.find(h);
    return it == receivers_.end() ? nullptr : it->second;
}

// Wakes the senders without setting a result, so their sends return nothing.
void MessageChannel::finishSends(Receiver& r)
{
    for (auto& slot : r.sends) {
        slot->done = true;
        slot->cv.notify_all();
    }
    r.sends.clear();
}

ReceiverHandle MessageChannel::open(Handler handler, Wake wake)
{
    auto r = std::make_shared<Receiver>();
    r->handler = std::move(handler);
    r->wake = std::move(wake);
    // send uses this to choose between a direct call and the queue, and to let a waiting thread
    // answer its own receivers, so open must run on the thread that will pump.
    r->thread = std::this_thread::get_id();
    std::lock_guard g(mutex_);
    const ReceiverHandle h = next_++;
    receivers_.emplace(h, std::move(r));
    return h;
}

void MessageChannel::close(ReceiverHandle h)
{
    std::deque<Item> dropped;  // payloads freed outside the lock
    {
        std::lock_guard g(mutex_);
        auto r = find(h);
        if (!r)
            return;
        // A pump or sender may still hold the Receiver through its shared pointer; closed tells it
        // to stop, and the erased handle makes new posts and sends fail.
        receivers_.erase(h);
        r->closed = true;
        dropped.swap(r->queue);
        finishSends(*r);
        r->work.notify_all();
    }
}

bool MessageChannel::isAlive(ReceiverHandle h) const
{
    std::lock_guard g(mutex_);
    return receivers_.count(h) > 0;
}

bool MessageChannel::post(ReceiverHandle h, Message msg)
{
    std::shared_ptr<Receiver> r;
    {
        std::lock_guard g(mutex_);
        r = find(h);
        if (!r)
            return false;
        r->queue.push_back(Item{std::move(msg), nullptr});
        r->work.notify_all();
    }
    if (r->wake)
        r->wake();
    return true;
}

std::optional<std::intptr_t> MessageChannel::send(ReceiverHandle h, Message msg, Duration timeout, Clock& clock)
{
    std::unique_lock lock(mutex_);
    auto r = find(h);
    if (!r)
        return std::nullopt;
    // Queueing here would block the very thread that has to answer. The direct call has no
    // time-out and overtakes posts already queued.
    if (r->thread == std::this_thread::get_id()) {
        lock.unlock();
        return r->handler(msg);
    }
    const TimePoint deadline = deadlineAfter(clock.now(), timeout);
    auto slot = std::make_shared<SendSlot>();
    r->queue.push_back(Item{std::move(msg), slot});
    r->sends.push_back(slot);
    r->work.notify_all();
    // The receiver's thread may itself be waiting in send, on its slot's cv and not on work, so it
    // is woken there to take this item.
    if (auto it = waitingSenders_.find(r->thread); it != waitingSenders_.end())
        it->second->notify_all();
    if (r->wake) {
        lock.unlock();
        r->wake();
        lock.lock();
    }

    const std::thread::id self = std::this_thread::get_id();
    std::condition_variable* outer = nullptr;  // a send of this thread that this one is nested in
    // Maps the thread to the cv it is waiting on now. A nested send puts in its own and restores
    // the outer one below, because the inner cv goes away with its slot.
    if (auto [it, inserted] = waitingSenders_.try_emplace(self, &slot->cv); !inserted) {
        outer = it->second;
        it->second = &slot->cv;
    }
    for (;;) {
        // If thread 1 sends to thread 2 and that handler sends back to thread 1, thread 1 wakes
        // here, answers, and then waits on for its own result. A send queued before the cv was
        // registered is found by the condition, which looks at the queues.
        clock.waitUntil(lock, slot->cv, deadline, [&] { return slot->done || hasIncomingSend(self); });
        if (slot->done)
            break;
        std::shared_ptr<Receiver> mine;
        Item incoming;
        if (!takeIncomingSend(self, mine, incoming))
            break;  // timed out
        lock.unlock();
        const std::intptr_t result = mine->handler(incoming.msg);
        lock.lock();
        answer(*mine, incoming, result);
    }
    if (outer)
        waitingSenders_[self] = outer;
    else
        waitingSenders_.erase(self);

    if (!slot->done) {
        // Given up: the receiver skips it if it has not started on it yet.
        slot->done = true;
        std::erase(r->sends, slot);
    }
    return slot->result;
}

// A slot already done belongs to a sender that gave up or was cancelled, so a late result is
// dropped.
void MessageChannel::answer(Receiver& r, Item& item, std::intptr_t result)
{
    if (item.slot && !item.slot->done) {
        item.slot->result = result;
        item.slot->done = true;
        item.slot->cv.notify_all();
        std::erase(r.sends, item.slot);
    }
}

// Posts do not count: they stay queued for pump while the thread waits in a send.
bool MessageChannel::hasIncomingSend(std::thread::id t) const
{
    for (const auto& [h, r] : receivers_) {
        if (r->thread != t)
            continue;
        for (const Item& item : r->queue)
            if (item.slot && !item.slot->done)
                return true;
    }
    return false;
}

// Takes the oldest unanswered send of a receiver, even from behind posts queued before it.
bool MessageChannel::takeIncomingSend(std::thread::id t, std::shared_ptr<Receiver>& r, Item& item)
{
    for (const auto& [h, candidate] : receivers_) {
        if (candidate->thread != t)
            continue;
        auto& q = candidate->queue;
        for (auto it = q.begin(); it != q.end(); ++it) {
            if (it->slot && !it->slot->done) {
                r = candidate;
                item = std::move(*it);
                q.erase(it);
                return true;
            }
        }
    }
    return false;
}

// The items stay in the queue, but pump skips them because their slots are done; the receiver
// remains open.
void MessageChannel::cancelSends(ReceiverHandle h)
{
    std::lock_guard g(mutex_);
    if (auto r = find(h))
        finishSends(*r);
}

std::size_t MessageChannel::pump(ReceiverHandle h)
{
    std::unique_lock lock(mutex_);
    auto r = find(h);
    if (!r)
        return 0;
    std::size_t handled = 0;
    // Only what is queued now: a handler that posts to itself does not keep this pass going.
    std::size_t count = r->queue.size();
    // Both conditions are tested afresh because the handler ran without the lock: it may have
    // closed the receiver, or a nested send may have taken items out. With 3 items queued, a post
    // made by the first handler is the fourth and waits for the next pass.
    while (count-- > 0 && !r->closed && !r->queue.empty()) {
        Item item = std::move(r->queue.front());
        r->queue.pop_front();
        if (item.slot && item.slot->done)
            continue;  // its sender gave up or was cancelled
        lock.unlock();
        const std::intptr_t result = r->handler(item.msg);
        lock.lock();
        ++handled;
        answer(*r, item, result);
    }
    return handled;
}

bool MessageChannel::waitAndPump(ReceiverHandle h, Duration timeout, Clock& clock)
{
    {
        std::unique_lock lock(mutex_);
        auto r = find(h);
        if (!r)
            return false;
        const TimePoint deadline = deadlineAfter(clock.now(), timeout);
        clock.waitUntil(lock, r->work, deadline, [&] { return r->closed || !r->queue.empty(); });
        if (r->closed)
            return false;
    }
    pump(h);
    // A time-out also gives true while the receiver is open; false here means it was closed in the
    // meantime, for instance by a handler.
    return isAlive(h);
}

}  // namespace plat
