/*
 * Checks how a position server passes machine values to the clients listed with it. Publishing
 * stores the new values and sets change bits at the clients; NotifyClients then calls Update on
 * those clients that want updates and have bits pending, and Update takes the bits. A client
 * belongs to the server once AddClient returns 1, and is deleted by RemoveClient, by the next
 * publish or notify after its Close, or with the server. The threaded tests run the same life
 * cycle under contention and check that two publishing threads leave the newest axis position in
 * the readout.
 */
#include "core/context/PositionServer.h"

#include "core/context/MachineContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

// A client that records what it was told and counts its own deletion.
class ProbeClient : public CPosClient {
public:
    // With initResult other than 0, Init reports failure and AddClient refuses the client. The
    // counter may be null for tests that don't follow deletion.
    explicit ProbeClient(std::atomic<int>* deleted = nullptr, int initResult = 0)
        : deleted_(deleted), initResult_(initResult) {}
    ~ProbeClient() override {
        if (deleted_) deleted_->fetch_add(1);
    }
    int Init(int32_t state, int32_t value, const Record& r1, const Record& r2, const Position& p1,
             const Position& p2) override {
        // The base class must run first: it keeps the initial data that State() and Position2()
        // read back.
        CPosClient::Init(state, value, r1, r2, p1, p2);
        return initResult_;
    }
    int Update() override {
        // TakeChanges hands over the pending bits and clears them. It runs before the hook, so
        // whatever the hook publishes stays pending for a later notify instead of being swallowed
        // by this one.
        seen_ |= TakeChanges();
        updates_.fetch_add(1);
        if (onUpdate) onUpdate();
        return 0;
    }
    uint32_t seen_ = 0;
    std::atomic<int> updates_{0};
    std::function<void()> onUpdate;
    int32_t State() const { return state_; }
    const Position& Position2() const { return position2_; }

private:
    std::atomic<int>* deleted_;
    int initResult_;
};

int Add(PositionServer& server, CPosClient* client) {
    return server.AddClient(client, 7, 9, {1, 2, 3, 4}, {5, 6, 7, 8}, {0.5, 0, 0, 0}, {0, 0, 0, 2.5});
}

TEST(PositionServer, NewClientStartsWithAllAxesAndKeepsInitData) {
    PositionServer server;
    auto* client = new ProbeClient;
    ASSERT_EQ(Add(server, client), 1);
    // A new client starts with one bit for each of the four axes, so its first update delivers all
    // positions even if nothing has been published since it was added.
    EXPECT_EQ(client->PendingChanges(), 0xFu);
    EXPECT_EQ(client->State(), 7);
    EXPECT_EQ(client->Position2()[3], 2.5);
    EXPECT_EQ(client->Server(), &server);
    EXPECT_FALSE(client->WantsUpdates());
    EXPECT_EQ(server.GetValues().units, 1);
}

TEST(PositionServer, RefusedClientIsNotListedAndStaysTheCallers) {
    PositionServer server;
    std::atomic<int> deleted{0};
    // The client lives on the stack, so a server that kept and deleted it after the refusal would
    // free memory it does not own.
    ProbeClient client(&deleted, 5);
    EXPECT_EQ(Add(server, &client), 0);
    EXPECT_EQ(server.ClientCount(), 0u);
    server.MarkClients(0x1);
    EXPECT_EQ(deleted.load(), 0);
}

TEST(PositionServer, EachPublishSetsExactlyItsChangeBits) {
    const PositionServer::Vector values{1.0, 2.0, 3.0, 4.0};
    const PositionServer::CoordTable table{};
    struct Case {
        const char* what;
        std::function<void(PositionServer&)> publish;
        uint32_t bits;
    };
    // Each case names the bits that one publish must set. The mask 0x308 must give only 0x8: bits
    // above the low byte are dropped, or its 0x100 would reach the client as a change of units.
    const std::vector<Case> cases = {
        {"axes 0 and 2", [&](PositionServer& s) { s.SetPositions(values, 0x5); }, 0x1 | 0x4},
        {"mask above the low byte", [&](PositionServer& s) { s.SetPositions(values, 0x308); }, 0x8},
        {"units", [](PositionServer& s) { s.SetUnits(0); }, 0x100},
        {"coordinate table", [&](PositionServer& s) { s.SetCoordSystems(table); }, 0x400},
        {"current system", [](PositionServer& s) { s.SetCurrentCoordSystem(2); }, 0x400},
        {"offsets", [&](PositionServer& s) { s.SetOffsets(values); }, 0x2000},
    };
    for (const auto& c : cases) {
        PositionServer server;
        auto* client = new ProbeClient;
        ASSERT_EQ(Add(server, client), 1);
        // Discards the 0xF set on adding, so that only the bits of this case's publish are
        // compared.
        client->TakeChanges();
        c.publish(server);
        EXPECT_EQ(client->PendingChanges(), c.bits) << c.what;
    }
}

TEST(PositionServer, SetPositionsCopiesOnlyTheMaskedAxes) {
    PositionServer server;
    server.SetPositions(PositionServer::Vector{1, 2, 3, 4}, 0xF);
    server.SetPositions(PositionServer::Vector{10, 20, 30, 40}, 0x5);
    // Mask 0x5 picks axes 0 and 2, so 10 and 30 are taken while 2 and 4 stay from the first call.
    EXPECT_EQ(server.GetValues().positions, (PositionServer::Vector{10, 2, 30, 4}));
    // Fewer values than axes: only those given are read.
    const double two[2] = {7, 8};
    server.SetPositions(two, 0xF);
    EXPECT_EQ(server.GetValues().positions, (PositionServer::Vector{7, 8, 30, 4}));
}

TEST(PositionServer, NotifyUpdatesOnlyClientsThatWantUpdatesAndHaveChanges) {
    PositionServer server;
    auto* quiet = new ProbeClient;
    auto* wanting = new ProbeClient;
    ASSERT_EQ(Add(server, quiet), 1);
    ASSERT_EQ(Add(server, wanting), 1);
    wanting->SetWantsUpdates(true);
    server.NotifyClients();
    EXPECT_EQ(quiet->updates_.load(), 0);
    EXPECT_EQ(wanting->updates_.load(), 1);
    EXPECT_EQ(wanting->seen_, 0xFu);
    server.NotifyClients();  // nothing changed since
    EXPECT_EQ(wanting->updates_.load(), 1);
    // A client that doesn't want updates keeps its bits until it takes them itself.
    EXPECT_EQ(quiet->PendingChanges(), 0xFu);
}

TEST(PositionServer, UpdateMayPublishWithoutDeadlock) {
    PositionServer server;
    auto* client = new ProbeClient;
    ASSERT_EQ(Add(server, client), 1);
    client->SetWantsUpdates(true);
    // Update calls back into the server from within NotifyClients. This would hang if the server
    // held a non-recursive lock across the call to Update.
    client->onUpdate = [&] { server.SetUnits(0); };
    server.NotifyClients();
    EXPECT_EQ(client->PendingChanges(), 0x100u);
    EXPECT_EQ(server.GetValues().units, 0);
}

TEST(PositionServer, ClosedClientIsDeletedByTheNextPublishOrNotify) {
    for (int viaNotify = 0; viaNotify < 2; ++viaNotify) {
        std::atomic<int> deleted{0};  // outlives the server, which deletes the staying client at its end
        PositionServer server;
        auto* closing = new ProbeClient(&deleted);
        auto* staying = new ProbeClient(&deleted);
        ASSERT_EQ(Add(server, closing), 1);
        ASSERT_EQ(Add(server, staying), 1);
        // Close only marks the client. The deletion waits until the server next goes through its
        // clients, hence the count of 0 right after it.
        closing->Close();
        EXPECT_EQ(deleted.load(), 0);
        if (viaNotify) {
            server.NotifyClients();
        } else {
            server.SetOffsets(PositionServer::Vector{});
        }
        EXPECT_EQ(deleted.load(), 1) << viaNotify;
        EXPECT_EQ(server.ClientCount(), 1u);
    }
}

TEST(PositionServer, RemoveAndDestructionDeleteListedClients) {
    // Declared outside the block so that it can still be read after the server's destructor has
    // deleted b, which brings the count from 1 to 2.
    std::atomic<int> deleted{0};
    {
        PositionServer server;
        auto* a = new ProbeClient(&deleted);
        auto* b = new ProbeClient(&deleted);
        ASSERT_EQ(Add(server, a), 1);
        ASSERT_EQ(Add(server, b), 1);
        server.RemoveClient(a);
        EXPECT_EQ(deleted.load(), 1);
        // The object behind a is gone, so the server may compare this pointer with its list but
        // must not follow it.
        server.RemoveClient(a);  // no longer listed: nothing happens
        EXPECT_EQ(deleted.load(), 1);
    }
    EXPECT_EQ(deleted.load(), 2);
}

// Clients come and close on one thread while another publishes and a third notifies: every client is
// deleted exactly once and none is touched after its deletion (TSan and ASan watch the latter).
TEST(PositionServerThreads, ClientsCloseWhilePublishing) {
    constexpr int kRounds = 100000;
    PositionServer server;
    std::atomic<int> deleted{0};
    std::atomic<int> created{0};
    std::atomic<bool> done{false};

    std::thread publisher([&] {
        PositionServer::Vector v{};
        for (int i = 0; i < kRounds; ++i) {
            v[i & 3] = i;
            // Only the axis just changed is published: at i = 5 that is v[1] with mask 0x2.
            server.SetPositions(v, 1u << (i & 3));
            if ((i & 63) == 0) server.SetUnits(i & 1);
        }
        done = true;
    });
    std::thread notifier([&] {
        while (!done) server.NotifyClients();
    });
    std::thread owner([&] {
        std::vector<ProbeClient*> open;
        while (!done) {
            auto* client = new ProbeClient(&deleted);
            if (Add(server, client) == 1) {
                // Using the pointer after the add is allowed because only this thread closes the
                // client, and a listed client isn't deleted before that.
                client->SetWantsUpdates(true);
                created.fetch_add(1);
                open.push_back(client);
            } else {
                delete client;
            }
            if (open.size() > 4) {
                // From Close on, either of the other threads may delete the client at any moment,
                // so the pointer is dropped without being used again.
                open.front()->Close();
                open.erase(open.begin());
            }
        }
        for (auto* client : open) client->Close();
    });
    publisher.join();
    notifier.join();
    owner.join();
    // Sets no bits but still removes closed clients. It is needed because the owner's last Close
    // calls may come after the final publish and notify.
    server.MarkClients(0);
    EXPECT_EQ(server.ClientCount(), 0u);
    EXPECT_EQ(deleted.load(), created.load());
}

}  // namespace

// The poll thread moves an axis and publishes it while the run thread publishes whatever changed, as every
// engine step does: whichever thread publishes last, the readout ends on the position stored last, never on
// one the other thread read before it.
TEST(PositionServerThreads, TheReadoutEndsOnTheLastPositionStored) {
    MachineContext context;
    context.axisCount = 3;
    context.positionServer = std::make_unique<PositionServer>();
    int stale = 0;
    for (int round = 0; round < 2000 && stale == 0; ++round) {
        std::atomic<bool> go{false};
        // Each round has its own range of values: round 2 stores 2001 to 2050 and must end on
        // 2050, so a value left from an earlier round cannot pass for the last one.
        const double last = round * 1000.0 + 50;
        std::thread poll([&] {
            while (!go) std::this_thread::yield();
            for (int i = 1; i <= 50; ++i) {
                context.axes[0].position.store(round * 1000.0 + i);
                MarkAxesChanged(&context, 0x1);
                // Raised after the position is stored, so a run thread that sees the flag finds a
                // position at least as new as the one it announces.
                context.positionsChanged.store(1);
                PublishAxisPositions(&context, 0xFF);
            }
        });
        std::thread run([&] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < 60; ++i) PublishChangedPositions(&context);
        });
        go = true;
        poll.join();
        run.join();
        if (context.positionServer->GetValues().positions[0] != last) ++stale;
    }
    EXPECT_EQ(stale, 0);
}
