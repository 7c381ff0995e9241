/*
 * Sends the address of the caller's function through a message channel, whose receiver runs it
 * when the channel delivers the message, for a waiting thread during Pump. The atomic receiver
 * handle marks the channel as open or closed for both sides.
 */
#include "cellview/scene/UiThreadCall.h"

namespace {
constexpr std::uint32_t kRunWork = 1;
}

UiThreadCall::~UiThreadCall() { Close(); }

void UiThreadCall::Open(plat::MessageChannel& channel, std::function<void()> wake)
{
    Close();
    channel_ = &channel;
    receiver_ = channel.open(
        [](plat::Message& m) {
            // The sender waits while the work runs, so the work it points at is alive.
            if (m.id == kRunWork) (*reinterpret_cast<const std::function<void()>*>(m.lParam))();
            return std::intptr_t(1);
        },
        std::move(wake));
}

void UiThreadCall::Close()
{
    // Swapping the handle out first makes later Run calls return false, and a second Close, such
    // as the destructor's, finds nothing left to close.
    const plat::ReceiverHandle h = receiver_.exchange(plat::kNoReceiver);
    if (h != plat::kNoReceiver && channel_) channel_->close(h);
}

bool UiThreadCall::IsOpen() const { return receiver_.load() != plat::kNoReceiver; }

bool UiThreadCall::Run(const std::function<void()>& work)
{
    const plat::ReceiverHandle h = receiver_.load();
    if (h == plat::kNoReceiver || !channel_) return false;
    return channel_->send(h, plat::Message(kRunWork, 0, reinterpret_cast<std::intptr_t>(&work))).has_value();
}

void UiThreadCall::Pump()
{
    const plat::ReceiverHandle h = receiver_.load();
    if (h != plat::kNoReceiver && channel_) channel_->pump(h);
}
