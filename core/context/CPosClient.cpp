/*
 * Gathers change bits for one client under its lock, so that marking and taking may happen on
 * different threads. Bits are or-ed together until TakeChanges reads and clears them in one step,
 * which keeps a mark made just afterwards for the next update. A closed client refuses new marks
 * until Attach opens it again.
 */
#include "core/context/CPosClient.h"

int CPosClient::Init(int32_t state, int32_t value, const Record& record1, const Record& record2,
                     const Position& position1, const Position& position2) {
    state_ = state;
    value_ = value;
    record1_ = record1;
    record2_ = record2;
    position1_ = position1;
    position2_ = position2;
    return 0;
}

int CPosClient::Update() {
    TakeChanges();
    return 0;
}

uint32_t CPosClient::TakeChanges() {
    std::lock_guard<std::mutex> guard(lock_);
    uint32_t bits = changes_;
    changes_ = 0;
    return bits;
}

uint32_t CPosClient::PendingChanges() {
    std::lock_guard<std::mutex> guard(lock_);
    return changes_;
}

void CPosClient::Close() {
    std::lock_guard<std::mutex> guard(lock_);
    closed_.fetch_or(1u);
}

bool CPosClient::MarkChanged(uint32_t bits) {
    std::lock_guard<std::mutex> guard(lock_);
    if (IsClosed()) return false;
    changes_ |= bits;
    return true;
}

bool CPosClient::CheckOpen(bool& wantsUpdate) {
    std::lock_guard<std::mutex> guard(lock_);
    if (IsClosed()) return false;
    wantsUpdate = changes_ != 0 && WantsUpdates();
    return true;
}

void CPosClient::Attach(PositionServer* server) {
    std::lock_guard<std::mutex> guard(lock_);
    wantsUpdates_.store(0);
    closed_.store(0);
    server_.store(server);
    // All four low bits start set, so the first take reports everything as changed.
    changes_ = 0xF;
}
