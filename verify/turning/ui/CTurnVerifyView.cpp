/*
 * Puts the playback's picture on a widget and carries calls between its threads and this one.
 * Restart and error callbacks are posted to the window's thread, and Invalidate may be called from
 * any thread: it gathers rectangles under a lock, and a single-shot timer passes their union to
 * update. paintEvent then has the player draw into a canvas of the window's size and copies the
 * dirty part to the screen. Create must succeed before resizes and showings are passed on to the
 * playback.
 */
#include "verify/turning/ui/CTurnVerifyView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "core/base/IOperator.h"
#include "shell/docking/CDockFloat.h"
#include <QMainWindow>
#include "verify/turning/ui/TurnVerifyStrings.h"

namespace {

std::atomic<CTurnVerifyView*> g_turnView{nullptr};

// The function-local static makes the callback on first use and shares one among all views; it
// stays empty until SetStockRebuild is called, so callers test it first.
std::function<void()>& StockRebuild() {
  static std::function<void()> rebuild;
  return rebuild;
}

constexpr int kTurnFrameMs = 16;  // repaints gathered into one a frame
constexpr int kTurnStripHeight = 2;

void ShowTurnBox(const std::string& text) {
  MessageBoxRequest box;
  box.text = text;
  box.icon = MsgIcon::Error;
  Operator().MessageBox(box);
}

}  // namespace

CTurnVerifyView::CTurnVerifyView(VerifyEnvironment environment, QWidget* parent)
    : CDockFloatWnd(parent),
      environment_(std::move(environment)),
      playback_(this, environment_.dataFolder / "VERIFY.NCP", environment_.programIni,
                TurnPlaybackHost{
                    // The replay starts on this window's thread, once for any number of asks.
                    [this] { QMetaObject::invokeMethod(this, [this] { playback_.OnRestart(); }, Qt::QueuedConnection); },
                    // Posted: the playback thread tells of a failed write, and must not wait on a box meanwhile.
                    [this](const std::string& text) {
                      QMetaObject::invokeMethod(this, [text] { ShowTurnBox(text); }, Qt::QueuedConnection);
                    },
                    [this] { return isVisible(); },
                    [this] { return environment_.starting && environment_.starting(); },
                    [] {
                      if (StockRebuild()) StockRebuild()();
                    },
                    nullptr}) {
  RegisterTurnVerifyStrings();
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(50, 50);
  setFocusPolicy(Qt::ClickFocus);
  flushTimer_ = new QTimer(this);
  flushTimer_->setSingleShot(true);
  connect(flushTimer_, &QTimer::timeout, this, &CTurnVerifyView::FlushInvalid);
}

CTurnVerifyView::~CTurnVerifyView() {
  // This runs in the body because the lock, canvas and dirty rectangle are declared after
  // playback_ and so are destroyed before it, while the playback can still call Invalidate.
  playback_.OnDestroy();
  CTurnVerifyView* self = this;
  // Clears the pointer just when it still names this view, so a view created later stays current.
  g_turnView.compare_exchange_strong(self, nullptr);
}

CTurnVerifyView* CTurnVerifyView::Current() { return g_turnView.load(); }

void CTurnVerifyView::SetStockRebuild(std::function<void()> rebuild) { StockRebuild() = std::move(rebuild); }

bool CTurnVerifyView::Create() {
  // ClientRect answers from these two values on any thread, and they start at zero, so they are
  // set before the playback is made.
  width_ = width();
  height_ = height();
  if (!playback_.Create()) return false;
  if (environment_.registerWorker) environment_.registerWorker(playback_.EndWaiter());
  // Published after the playback exists, so a failed Create never makes this view the current one.
  g_turnView = this;
  created_ = true;
  return true;
}

int CTurnVerifyView::Setup() { return playback_.Setup(this); }

// --- The window ---

PixelRect CTurnVerifyView::ClientRect() const { return {0, 0, width_.load(), height_.load()}; }

void CTurnVerifyView::Invalidate(const PixelRect* rect) {
  const QRect r = rect ? QRect(rect->left, rect->top, rect->Width(), rect->Height())
                       : QRect(0, 0, width_.load(), height_.load());
  {
    std::lock_guard<std::mutex> g(invalidLock_);
    invalid_ = invalid_.united(r);
  }
  // The first caller posts the timer's start; later ones just enlarge the rectangle until the
  // flush clears the flag. The timer belongs to the window's thread, so it is started there and
  // not here.
  if (!flushQueued_.exchange(true))
    QMetaObject::invokeMethod(
        this, [this] { if (!flushTimer_->isActive()) flushTimer_->start(kTurnFrameMs); }, Qt::QueuedConnection);
}

void CTurnVerifyView::FlushInvalid() {
  QRect r;
  {
    std::lock_guard<std::mutex> g(invalidLock_);
    r = invalid_;
    invalid_ = QRect();
    // Cleared under the same lock that takes the rectangle: one added afterwards finds the flag
    // down and posts a new flush. Cleared after the lock, it could leave such a rectangle waiting
    // unseen.
    flushQueued_ = false;
  }
  if (!r.isEmpty()) update(r);
}

void CTurnVerifyView::paintEvent(QPaintEvent* event) {
  if (!isVisible()) return;
  const QRect area = event->rect();
  QPainter painter(this);
  CTurnSolidPlayer* player = playback_.Player();
  if (!canvas_ || canvas_->Width() != width() || canvas_->Height() != height())
    canvas_ = PixelCanvas::Create(width(), height(), TurnColours::background.load());
  if (player && canvas_) {
    // QRect's right and bottom are the last pixels inside, while PixelRect's lie one past them: an
    // area 100 wide at 0 has right() 99 and becomes 0 to 100.
    const PixelRect r{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
    canvas_->FillRect(r, TurnColours::background.load());
    player->Paint(*canvas_, &r);
    // The image wraps the canvas's pixels without copying them, so the canvas must stay alive and
    // unchanged in size until drawImage is done.
    const QImage image(reinterpret_cast<const uchar*>(canvas_->Pixels()), canvas_->Width(), canvas_->Height(),
                       canvas_->Width() * 4, QImage::Format_RGB32);
    painter.drawImage(area, image, area);
  } else {
    const ColourRef c = TurnColours::background.load();
    painter.fillRect(area, QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff));
  }
  // The progress strip: black as far as the replay has come, then the background.
  if (area.top() < kTurnStripHeight) {
    const int mark = playback_.ProgressMark();
    const ColourRef c = TurnColours::background.load();
    painter.fillRect(0, 0, width(), kTurnStripHeight, QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff));
    // A negative mark leaves the strip in the background colour, and a mark past the edge is cut
    // to the window: 500 in a window 300 wide fills 300.
    if (mark >= 0) painter.fillRect(0, 0, std::min(mark, width()), kTurnStripHeight, Qt::black);
  }
}

void CTurnVerifyView::resizeEvent(QResizeEvent* event) {
  CDockFloatWnd::resizeEvent(event);
  width_ = width();
  height_ = height();
  // The stored size is already up to date here, but the playback is not told of sizes before
  // Create or while the window is minimized.
  if (!created_ || window()->isMinimized()) return;
  playback_.OnSize(width(), height());
}

void CTurnVerifyView::showEvent(QShowEvent* event) {
  CDockFloatWnd::showEvent(event);
  if (created_) playback_.OnShow();
}

void CTurnVerifyView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit setupRequested();
}

void CTurnVerifyView::contextMenuEvent(QContextMenuEvent* event) { emit menuRequested(event->globalPos()); }

void CTurnVerifyView::keyPressEvent(QKeyEvent* event) {
  // Esc gives the keys back to the main window.
  if (event->key() == Qt::Key_Escape) {
    // Outside a docking bar the view falls back to its own top-level window.
    QWidget* main = Bar() ? static_cast<QWidget*>(Bar()->MainFrame()) : window();
    if (main) main->setFocus();
    return;
  }
  CDockFloatWnd::keyPressEvent(event);
}

int CTurnVerifyView::ToolIdAt(const QPoint&) const { return 32860; }
