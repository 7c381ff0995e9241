// The engine's five entry points over one process-wide solid view.
#include <exception>
#include <memory>
#include <mutex>

#include "preview/PreviewApi.h"
#include "preview/PreviewEngine.h"
#include "preview/PreviewSession.h"

namespace {

std::mutex g_lock;
std::unique_ptr<preview::PreviewSession> g_session;
float g_azimuth = -150, g_elevation = 60;

}  // namespace

namespace preview {

EngineFigures CurrentFigures() {
  std::lock_guard<std::mutex> g(g_lock);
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
  std::lock_guard<std::mutex> g(g_lock);
  g_session.reset();
  if (!projectFile) return 1;
  try {
    auto session = std::make_unique<preview::PreviewSession>(window ? *window : PreviewWindow{}, width, height,
                                                             g_azimuth, g_elevation);
    if (!session->Open(projectFile)) return 1;
    g_session = std::move(session);
    return 0;
  } catch (const std::exception&) {
    return 1;
  }
}

PREVIEW_API void PreviewClose(void) {
  std::lock_guard<std::mutex> g(g_lock);
  g_session.reset();
}

PREVIEW_API void PreviewRefresh(void) {
  std::lock_guard<std::mutex> g(g_lock);
  if (!g_session) return;
  try {
    g_session->Refresh();
  } catch (const std::exception&) {
  }
}

PREVIEW_API void PreviewSetViewAngles(float azimuth, float elevation) {
  std::lock_guard<std::mutex> g(g_lock);
  g_azimuth = azimuth, g_elevation = elevation;
  if (g_session) g_session->SetAngles(azimuth, elevation);
}

PREVIEW_API int PreviewExecuteLine(const char* line) {
  std::lock_guard<std::mutex> g(g_lock);
  if (!g_session || !line) return 1;
  try {
    return g_session->Execute(line);
  } catch (const std::exception&) {
    return 1;
  }
}

}  // extern "C"
