// The position server: keeps the last published axis positions, coordinate-system table, current
// system, active offset and units, and tells its clients which of them changed.
//
// Publishing runs on the run thread, the poll thread and the user-interface thread. Every write takes
// the server's lock and marks each client under that client's own lock for a moment; the server's lock
// is never held while a client's Update runs. Lock order: server, then client.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "core/context/CPosClient.h"

// Change bits ORed into each client's change word.
inline constexpr uint32_t kPosChangedAxis0 = 0x1;  // 0x1 << axis for axes 0..3
inline constexpr uint32_t kPosChangedAllAxes = 0xF;
inline constexpr uint32_t kPosChangedUnits = 0x100;
inline constexpr uint32_t kPosChangedCoordSys = 0x400;
inline constexpr uint32_t kPosChangedOffsets = 0x2000;

class PositionServer {
public:
    static constexpr int kAxes = 4;
    static constexpr int kCoordRows = 7;
    using Vector = std::array<double, kAxes>;
    using CoordTable = std::array<Vector, kCoordRows>;

    // What a client reads back after it was told of a change.
    struct Values {
        Vector positions{};
        CoordTable coordSystems{};
        Vector offsets{};
        int32_t currentCoordSystem = 0;
        int32_t units = 1;  // 1 = inch
    };

    PositionServer();
    ~PositionServer();
    PositionServer(const PositionServer&) = delete;
    PositionServer& operator=(const PositionServer&) = delete;

    // Registers a client: its change word starts at 0xF and its Init gets the rest of the arguments.
    // Returns 1 when Init accepted (the server then owns and eventually deletes the client), 0 when it
    // refused (the caller keeps the client).
    int AddClient(CPosClient* client, int32_t state, int32_t value, const CPosClient::Record& record1,
                  const CPosClient::Record& record2, const CPosClient::Position& position1,
                  const CPosClient::Position& position2);
    // Unlists and deletes a client (deletion waits for an Update in progress on another thread).
    void RemoveClient(CPosClient* client);
    // ORs the bits into every open client's change word; drops closed clients.
    void MarkClients(uint32_t bits);

    void SetPositions(std::span<const double> values, uint32_t mask);
    void SetCoordSystems(std::span<const Vector> table);
    void SetCurrentCoordSystem(int32_t n);
    void SetOffsets(std::span<const double> offsets);
    void SetUnits(int32_t inch);
    // Calls Update of every client that has changes and wants updates; drops closed clients.
    void NotifyClients();

    Values GetValues() const;
    int32_t CurrentCoordSystem() const;
    size_t ClientCount() const;

    // Held by a publisher from reading the machine's axes to setting them here (PublishAxisPositions), so
    // that a value one thread read cannot land after a newer one another thread read and set meanwhile.
    // Taken before the server's lock, never while a client's Update runs.
    std::mutex& PublicationLock() { return publication_; }

private:
    using ClientList = std::vector<std::shared_ptr<CPosClient>>;
    // Under lock_: marks the open clients, moves closed ones into `dropped` (deleted by the caller
    // once every lock is released).
    void MarkLocked(uint32_t bits, ClientList& dropped);

    mutable std::mutex lock_;
    std::mutex publication_;
    Values values_;
    ClientList clients_;
};

// The context publishes to its server (PublishAxisPositions, PublishUnits in core/context/MachineContext.h): the
// server knows no context.
