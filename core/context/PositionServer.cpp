/*
 * Keeps the current position values and the list of clients that display or use them, both under
 * one lock. The setters store new values and mark the clients as changed; NotifyClients later
 * calls Update on those that want it, so a setter never waits for an update. Clients found closed
 * while marking or notifying are unlisted. Client destructors run after the lock is released, so
 * lists of removed clients are declared before the guard.
 */
#include "core/context/PositionServer.h"

#include <algorithm>

PositionServer::PositionServer() = default;

// The list is swapped out under the lock and destroyed after it, when the inner block has ended.
PositionServer::~PositionServer() {
    ClientList doomed;
    {
        std::lock_guard<std::mutex> guard(lock_);
        doomed.swap(clients_);
    }
}

// The server owns the client only once this returns 1; it must then be a heap object that nobody
// else deletes. On 0 the client stays with the caller. Init succeeds when the low 16 bits of its
// result are zero, and it runs before the client is listed, so no mark or update reaches a
// half-prepared client.
int PositionServer::AddClient(CPosClient* client, int32_t state, int32_t value, const CPosClient::Record& record1,
                              const CPosClient::Record& record2, const CPosClient::Position& position1,
                              const CPosClient::Position& position2) {
    if (client == nullptr) return 0;
    client->Attach(this);
    if (static_cast<int16_t>(client->Init(state, value, record1, record2, position1, position2)) != 0) return 0;
    std::lock_guard<std::mutex> guard(lock_);
    clients_.emplace_back(client);
    return 1;
}

// An unlisted pointer is ignored. A client already collected by NotifyClients on another thread
// may still get one Update after this returns.
void PositionServer::RemoveClient(CPosClient* client) {
    std::shared_ptr<CPosClient> doomed;
    std::lock_guard<std::mutex> guard(lock_);
    auto it = std::find_if(clients_.begin(), clients_.end(), [client](const auto& c) { return c.get() == client; });
    if (it == clients_.end()) return;
    doomed = std::move(*it);
    clients_.erase(it);
    // `doomed` is declared before the guard, so the client goes after the server's lock is released.
}

// The caller must hold the lock. A client whose MarkChanged returns false is moved to dropped,
// which has to outlive the caller's guard.
void PositionServer::MarkLocked(uint32_t bits, ClientList& dropped) {
    for (auto it = clients_.begin(); it != clients_.end();) {
        if ((*it)->MarkChanged(bits)) {
            ++it;
        } else {
            dropped.push_back(std::move(*it));
            it = clients_.erase(it);
        }
    }
}

void PositionServer::MarkClients(uint32_t bits) {
    ClientList dropped;
    std::lock_guard<std::mutex> guard(lock_);
    MarkLocked(bits, dropped);
}

// Bit i of the mask selects axis i: 0x5 stores axes 0 and 2 and leaves the others. Only the low
// eight bits are passed on as change bits. Marking before storing is harmless, as GetValues waits
// for the same lock.
void PositionServer::SetPositions(std::span<const double> values, uint32_t mask) {
    ClientList dropped;
    std::lock_guard<std::mutex> guard(lock_);
    MarkLocked(mask & 0xFF, dropped);
    const size_t n = std::min<size_t>(values.size(), kAxes);
    for (size_t axis = 0; axis < n; ++axis) {
        if (mask & (1u << axis)) values_.positions[axis] = values[axis];
    }
}

void PositionServer::SetCoordSystems(std::span<const Vector> table) {
    ClientList dropped;
    std::lock_guard<std::mutex> guard(lock_);
    // Rows beyond kCoordRows are cut off, and a shorter table leaves the later rows as they were.
    const size_t n = std::min<size_t>(table.size(), kCoordRows);
    std::copy_n(table.begin(), n, values_.coordSystems.begin());
    MarkLocked(kPosChangedCoordSys, dropped);
}

void PositionServer::SetCurrentCoordSystem(int32_t n) {
    ClientList dropped;
    std::lock_guard<std::mutex> guard(lock_);
    values_.currentCoordSystem = n;
    MarkLocked(kPosChangedCoordSys, dropped);
}

void PositionServer::SetOffsets(std::span<const double> offsets) {
    ClientList dropped;
    std::lock_guard<std::mutex> guard(lock_);
    const size_t n = std::min<size_t>(offsets.size(), kAxes);
    std::copy_n(offsets.begin(), n, values_.offsets.begin());
    MarkLocked(kPosChangedOffsets, dropped);
}

void PositionServer::SetUnits(int32_t inch) {
    ClientList dropped;
    std::lock_guard<std::mutex> guard(lock_);
    values_.units = inch;
    MarkLocked(kPosChangedUnits, dropped);
}

void PositionServer::NotifyClients() {
    // Closed clients and the clients to update are taken out under the server's lock; Update runs and
    // the dropped clients are deleted only after it is released. The shared ownership keeps a client
    // alive while this thread calls it, even when another thread unlists it meanwhile.
    ClientList dropped;
    ClientList toUpdate;
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (auto it = clients_.begin(); it != clients_.end();) {
            bool wantsUpdate = false;
            if (!(*it)->CheckOpen(wantsUpdate)) {
                dropped.push_back(std::move(*it));
                it = clients_.erase(it);
                continue;
            }
            if (wantsUpdate) toUpdate.push_back(*it);
            ++it;
        }
    }
    // Closed clients are destroyed here, before the first Update and outside the lock.
    dropped.clear();
    for (auto& client : toUpdate) client->Update();
}

// Returns a copy made under the lock, so positions, offsets and units all belong to the same
// moment.
PositionServer::Values PositionServer::GetValues() const {
    std::lock_guard<std::mutex> guard(lock_);
    return values_;
}

int32_t PositionServer::CurrentCoordSystem() const {
    std::lock_guard<std::mutex> guard(lock_);
    return values_.currentCoordSystem;
}

// Clients that closed since the last mark or notify are still counted.
size_t PositionServer::ClientCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return clients_.size();
}
