#include "verify/mill/RunRecording.h"

#include <atomic>
#include <utility>

#include "core/context/MachineContext.h"
#include "core/engine/RunListeners.h"
#include "verify/mill/MotionRecordingHooks.h"

namespace {

std::atomic<RunRecording*> g_active{nullptr};

}  // namespace

RunRecording::RunRecording(std::string file, const VerifySettings& settings)
    : recorder_(&window_, std::move(file), true) {
  window_.Settings() = settings;
  window_.SetRecorder(&recorder_);
  recorder_.KeepFile(true);
}

RunRecording::~RunRecording() { Detach(); }

void RunRecording::Listen(MachineContext*, int event, const std::string*) {
  RunRecording* self = g_active.load();
  if (!self) return;
  // Runs begin and end on the thread that starts them, while the run thread
  // stands: the hooks go in and out there.
  if (event == kRunBegins) HookMotionHandlers(&self->window_);
  if (event == kRunEnded) {
    UnhookMotionHandlers(&self->window_);
    self->recorder_.FlushFile();
  }
}

bool RunRecording::Attach(MachineContext* context) {
  if (!context || context_ || g_active.load()) return false;
  // Created now, so that a file that cannot be written is known before a run.
  if (!recorder_.Reset()) return false;
  context_ = context;
  g_active.store(this);
  SetVerifyWindowListener(&RunRecording::Listen);
  setVerifyWhileRunning_ = !(context->flags.load() & kFlagVerifyWhileRunning);
  if (setVerifyWhileRunning_) SetMachineFlags(context, kFlagVerifyWhileRunning, 1);
  return true;
}

void RunRecording::Detach() {
  if (!context_) return;
  SetVerifyWindowListener(nullptr);
  if (MotionHandlersHooked()) UnhookMotionHandlers(&window_);
  if (setVerifyWhileRunning_) SetMachineFlags(context_, kFlagVerifyWhileRunning, 0);
  g_active.store(nullptr);
  context_ = nullptr;
  recorder_.FlushFile();
}

bool RunRecording::Flush() { return recorder_.FlushFile(); }
