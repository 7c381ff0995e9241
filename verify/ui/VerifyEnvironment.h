#pragma once
// What the verification window needs of the program around it: where its
// files go, which settings file it reads and writes, the edition, whether the
// program is still starting, and where its playback thread registers to be
// waited for at exit. Tests fill it with folders of their own.

#include <filesystem>
#include <functional>

#include "shell/app/WorkerRegistry.h"

class CWKAV32App;

struct VerifyEnvironment {
  std::filesystem::path dataFolder;   // "VERIFY.NCP" and the solid engine's files (absolute)
  std::filesystem::path programIni;   // sections "Verify", "VerifyCLine", "VerifySolid", "Graphic"
  int edition = 0;                    // nonzero: the edition with the machine cell
  std::function<bool()> starting;     // the program is still starting up (none: it is not)
  std::function<void(WorkerRegistry::Waiter)> registerWorker;  // none: nobody waits

  static VerifyEnvironment OfApplication(CWKAV32App& app);
};
