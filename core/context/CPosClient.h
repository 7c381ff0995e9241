// A client of the position server: told, through its change word, which of the published values changed.
//
// Derived clients (the position window) override Init and Update. The server owns every client it
// accepted: it deletes one once the client has marked itself closed, never while the client's lock is
// held and never while another thread may still be calling the client.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

class PositionServer;

class CPosClient {
public:
    using Record = std::array<int32_t, 4>;
    using Position = std::array<double, 4>;

    CPosClient() = default;
    CPosClient(const CPosClient&) = delete;
    CPosClient& operator=(const CPosClient&) = delete;
    virtual ~CPosClient() = default;

    // Keeps what the owner hands over when it registers; 0 accepts the registration.
    virtual int Init(int32_t state, int32_t value, const Record& record1, const Record& record2,
                     const Position& position1, const Position& position2);
    // Called by NotifyClients with no lock held; the base takes and clears the change word.
    virtual int Update();
    // Does nothing; kept for derived clients that want a third entry point.
    virtual void Spare() {}

    // The change bits gathered since the last call, cleared in the same step.
    uint32_t TakeChanges();
    uint32_t PendingChanges();

    // The server skips Update while a client does not want updates.
    void SetWantsUpdates(bool on) { wantsUpdates_.store(on ? 1 : 0); }
    bool WantsUpdates() const { return wantsUpdates_.load() != 0; }

    // A closed client is removed and deleted by the server's next mark or notify pass.
    void Close();
    bool IsClosed() const { return (closed_.load() & 1u) != 0; }

    PositionServer* Server() const { return server_.load(); }

protected:
    int32_t state_ = 0;
    int32_t value_ = 0;
    Record record1_{};
    Record record2_{};
    Position position1_{};
    Position position2_{};

private:
    friend class PositionServer;

    // Both take the client's lock, so a client whose Close is still unlocking is never seen as closed
    // (and deleted) before that unlock is done. Both return false for a closed client.
    bool MarkChanged(uint32_t bits);
    bool CheckOpen(bool& wantsUpdate);
    void Attach(PositionServer* server);

    std::mutex lock_;
    std::atomic<PositionServer*> server_{nullptr};
    uint32_t changes_ = 0;  // guarded by lock_
    std::atomic<int32_t> wantsUpdates_{0};
    std::atomic<uint8_t> closed_{0};
};
