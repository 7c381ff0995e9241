// The engine's five entry points over one process-wide solid view.
#include <exception>
#include <memory>
#include <mutex>

#include "preview/EngineLock.h"
#include "preview/PreviewApi.h"
#include "preview/PreviewEngine.h"
#include "preview/PreviewSession.h"

namespace {

// Guards the session pointer and the angles below; each entry point takes it first.
preview::EngineLock g_lock;
// Shared: a refresh that gives the lock back while it draws keeps its session.
std::shared_ptr<preview::PreviewSession> g_session;
// Kept outside the session, so angles set before an opening reach the session it makes.
float g_azimuth = -150, g_elevation = 60;

}  // namespace

namespace preview {

// Holds the lock while the volume is summed over every cell, so record lines wait that long.
// Without a session the figures keep their defaults.
EngineFigures CurrentFigures() {
  std::lock_guard<preview::EngineLock> g(g_lock);
  EngineFigures figures;
  if (!g_session) return figures;
  figures.open = true;
  figures.cellsVisited = g_session->Field().CellsVisited();
  figures.cellsLowered = g_session->Field().CellsLowered();
  figures.lines = g_session->LinesTaken();
  figures.removedVolume = g_session->Field().RemovedVolume();
  return figures;
}

}  // namespace preview

extern "C" {

PREVIEW_API int PreviewOpen(const char* projectFile, const PreviewWindow* window, int width, int height) {
  std::lock_guard<preview::EngineLock> g(g_lock);
  // A refresh may be drawing without the lock on its own reference, so dropping this one alone
  // would not end it.
  if (g_session) g_session->WaitForDrawing();
  // The earlier view is gone from here on, even when the new one fails to open.
  g_session.reset();
  if (!projectFile) return 1;
  try {
    auto session = std::make_shared<preview::PreviewSession>(window ? *window : PreviewWindow{}, width, height,
                                                             g_azimuth, g_elevation);
    if (!session->Open(projectFile)) return 1;
    // Set only once Open has succeeded, so no other call meets a half-opened session.
    g_session = std::move(session);
    return 0;
  } catch (const std::exception&) {
    return 1;
  }
}

PREVIEW_API void PreviewClose(void) {
  std::lock_guard<preview::EngineLock> g(g_lock);
  if (g_session) g_session->WaitForDrawing();
  g_session.reset();
}

PREVIEW_API void PreviewRefresh(void) {
  // The callback below can give this back early; if Refresh throws before that, the destructor
  // releases it.
  std::unique_lock<preview::EngineLock> g(g_lock);
  const std::shared_ptr<preview::PreviewSession> session = g_session;
  if (!session) return;
  try {
    // Cuts from the playback go on while the changes are drawn.
    session->Refresh([&g] { g.unlock(); });
  } catch (const std::exception&) {
  }
}

PREVIEW_API void PreviewSetViewAngles(float azimuth, float elevation) {
  std::lock_guard<preview::EngineLock> g(g_lock);
  g_azimuth = azimuth, g_elevation = elevation;
  if (g_session) g_session->SetAngles(azimuth, elevation);
}

PREVIEW_API int PreviewExecuteLine(const char* line) {
  std::lock_guard<preview::EngineLock> g(g_lock);
  if (!g_session || !line) return 1;
  try {
    return g_session->Execute(line);
  } catch (const std::exception&) {
    // Exceptions must not cross the C boundary, so the host sees one as a refused line.
    return 1;
  }
}

}  // extern "C"
