#include <gtest/gtest.h>

#include <QPainter>
#include <atomic>
#include <mutex>
#include <thread>

#include "PlayerFixtures.h"

namespace {

// The playback thread draws and replays under the window's lock while the
// user-interface thread paints, previews and copies the picture: the player's
// own lock keeps the picture whole, and neither thread waits for ever.
TEST(VerifyCenterLineThreads, PaintingWhileThePlaybackDraws) {
  TestWindow window(160, 120);
  window.screen = QImage(160, 120, QImage::Format_RGB32);
  window.painting = true;
  window.paintRegion = {0, 0, 160, 120};
  CCenterLinePlayer player;
  player.SetSetup(VerifySettings());
  player.Reset(&window);

  std::atomic<bool> done{false};
  std::thread playback([&] {
    for (int i = 0; i < 3000; ++i) {
      std::lock_guard<std::mutex> g(window.Lock());
      const double p[3] = {(i % 30) * 0.1, (i % 20) * 0.1, -(i % 15) * 0.1};
      const double o[3] = {-0.2, 0, 0};
      if (i % 500 == 499)
        player.Reset(&window);
      else if (i % 3 == 0)
        player.Arc(p, o, 7, 0, i & 1);
      else if (i % 3 == 1)
        player.RapidMove(p, 7);
      else
        player.FeedMove(p, 7);
    }
    done = true;
  });
  QImage preview(160, 120, QImage::Format_RGB32);
  int paints = 0;
  while (!done || paints < 10) {
    player.Paint();
    {
      QPainter painter(&preview);
      player.DrawTo(&painter);
    }
    EXPECT_EQ(player.Picture().size(), QSize(160, 120));
    ++paints;
  }
  playback.join();
  // Once drawing has stopped the window shows exactly the picture.
  player.Paint();
  EXPECT_EQ(window.screen, player.Picture());
}

}  // namespace
