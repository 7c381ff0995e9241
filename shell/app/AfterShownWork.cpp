#include "shell/app/AfterShownWork.h"

#include <QTimer>
#include <QWindow>

namespace {
// The window is looked at every 10 ms; after 100 looks the work runs whether it was exposed or not.
constexpr int kCheckMs = 10, kMostChecks = 100;
}  // namespace

AfterShownWork::AfterShownWork(QObject* parent) : QObject(parent)
{
    timer_ = new QTimer(this);
    timer_->setInterval(kCheckMs);
    connect(timer_, &QTimer::timeout, this, &AfterShownWork::Check);
}

void AfterShownWork::Add(std::function<void()> work)
{
    if (work) work_.push_back(std::move(work));
}

void AfterShownWork::Arm(QWidget* window)
{
    window_ = window;
    checks_ = 0;
    if (!work_.empty()) timer_->start();
}

void AfterShownWork::Check()
{
    QWindow* handle = window_ ? window_->windowHandle() : nullptr;
    const bool exposed = handle && handle->isExposed();
    if (!exposed && window_ && ++checks_ < kMostChecks) return;
    // Painted now, so that the window is whole on screen before the work holds the event loop.
    if (exposed) window_->repaint();
    RunNow();
}

void AfterShownWork::RunNow()
{
    timer_->stop();
    // Work may add work (and may spin an event loop that comes back here): take the list first.
    while (!work_.empty()) {
        std::vector<std::function<void()>> batch;
        batch.swap(work_);
        for (auto& work : batch) work();
    }
}

void AfterShownWork::Drop()
{
    timer_->stop();
    work_.clear();
}
