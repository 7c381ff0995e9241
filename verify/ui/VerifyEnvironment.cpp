/*
 * Fills the environment from the application: paths and edition are copied once, while the two
 * functions ask the application at each call, so it must outlive them.
 */
#include "verify/ui/VerifyEnvironment.h"

#include "shell/app/CWKAV32App.h"

VerifyEnvironment VerifyEnvironment::OfApplication(CWKAV32App& app) {
  VerifyEnvironment env;
  env.dataFolder = app.DataFolder();
  env.programIni = app.ProgramIniPath();
  env.edition = app.Edition();
  env.starting = [&app] { return (app.AppFlags() & kAppStarting) != 0; };
  env.registerWorker = [&app](WorkerRegistry::Waiter waiter) { app.Workers().Register(std::move(waiter)); };
  return env;
}
