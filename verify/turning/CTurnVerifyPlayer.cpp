/*
 * Holds what the lathe players share: the settings record, the viewport fitted to its view and the
 * window drawn for. FitViewport must have succeeded once, by way of Init for instance, before
 * OnSize or Zoom has an effect. Zoom writes its result back into the settings, so that the next
 * fit starts from the zoomed view.
 */
#include "verify/turning/CTurnVerifyPlayer.h"

#include "core/base/IOperator.h"

CTurnVerifyPlayer::CTurnVerifyPlayer(std::unique_ptr<TurnVerifySetup> settings) : settings_(std::move(settings)) {}

CTurnVerifyPlayer::~CTurnVerifyPlayer() = default;

void CTurnVerifyPlayer::SetContext(void* first, void* second) {
  first_ = first;
  second_ = second;
  dirty_ = true;
}

int CTurnVerifyPlayer::Data(int, const std::uint8_t*, int) { return 1; }

void CTurnVerifyPlayer::FitViewport(TurnDrawWindow* window) {
  window_ = window;
  if (!viewport_) {
    viewport_ = std::make_unique<CViewport>();
    // A viewport that could not be created is dropped, so that the next call tries again.
    if (!viewport_->Create(window, {{0, 0}, {1, 1}}, 15)) {
      viewport_.reset();
      return;
    }
  }
  const PixelRect client = window ? window->ClientRect() : PixelRect{};
  const TurnVerifySetup& s = *settings_;
  viewport_->Fit({{s.viewMin[0], s.viewMin[1]}, {s.viewMax[0], s.viewMax[1]}}, &client);
  if (s.toolAboveStock) viewport_->ApplyTransform(MakeScaleAbout({0, 0}, 1, -1));
}

int CTurnVerifyPlayer::Init(TurnDrawWindow* window) {
  FitViewport(window);
  return 1;
}

void CTurnVerifyPlayer::OnSize(int width, int height) {
  if (!viewport_) return;
  const PixelRect client{0, 0, width, height};
  viewport_->Fit(viewport_->GetWindow(), &client);
}

WorldBox CTurnVerifyPlayer::GetStockBox() const {
  const TurnVerifySetup& s = *settings_;
  // The origin's X is the middle of the diameter: origin (0, 0), length 100 and diameter 40 give
  // (0, -20) to (100, 20).
  const WorldPoint low{s.stockOrigin[0], s.stockOrigin[1] - s.stockDim[1] / 2};
  return {low, {low.x + s.stockDim[0], low.y + s.stockDim[1]}};
}

int CTurnVerifyPlayer::SerializeSettings(plat::Profile& file, std::string_view section, bool write) {
  if (write)
    settings_->Write(file, section);
  else
    settings_->Read(file, section);
  return 1;
}

void CTurnVerifyPlayer::Zoom(double factor) {
  if (factor <= 0 || !viewport_) return;
  double width = 0, height = 0;
  viewport_->GetSize(&width, &height);
  // Only shrinking is refused: at width 0.0015 a factor of 0.5 would give 0.00075 and stops, while
  // 2 still widens.
  if (width * factor <= 0.001 && factor < 1) {
    MessageBoxRequest box;
    box.text = "Maximum Zoom Reached";
    box.icon = MsgIcon::Information;
    Operator().MessageBox(box);
    return;
  }
  viewport_->SetSize(width * factor, height * factor);
  const WorldBox window = viewport_->GetWindow();
  settings_->viewMin = {window.min.x, window.min.y};
  settings_->viewMax = {window.max.x, window.max.y};
}
