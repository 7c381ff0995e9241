/*
 * Turns moves, arcs and tools into numbered text lines and hands them to the solid engine, which
 * calls back through surface_ to invalidate and paint the window. Reset writes the header file,
 * loads the engine, opens the view and sends the tool, in that order; without an open view Send
 * refuses every line. The last position sent is kept with the engine, and arcs take their centre
 * from it, so each sending of a position or an arc updates it.
 */
#include "verify/mill/CSolidPlayer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "core/base/GeomLib.h"
#include "core/engine/MachineArcSettings.h"
#include "verify/mill/CVerifyWindow.h"
#include "verify/mill/GeneralNumber.h"
#include "verify/mill/SolidEngine.h"

namespace {

constexpr double kFullTurn = 2 * std::numbers::pi;

// fmod keeps the sign of its argument, so a negative rest gets a full turn added: -pi/2 becomes
// 3pi/2.
double WithinTurn(double angle) {
  angle = std::fmod(angle, kFullTurn);
  return angle < 0 ? angle + kFullTurn : angle;
}

// A record line: the sequence number, the record code and numbers written as
// "%g" writes them.
class RecordLine {
 public:
  RecordLine(long sequence, int code) {
    Integer(sequence);
    *at_++ = ' ';
    Integer(code);
  }
  // The sequence number by the player's counting text, the code as its text.
  RecordLine(long sequence, SequenceText& counter, const char (&code)[5]) {
    // The code's array type takes exactly four characters and the terminator, which is why four
    // bytes can be copied without measuring.
    at_ = counter.Write(at_, sequence);
    *at_++ = ' ';
    std::memcpy(at_, code, 4);
    at_ += 4;
  }
  RecordLine& operator<<(double value) {
    *at_++ = ' ';
    // A number is left out when 40 characters or fewer remain, so the text cannot run past the
    // array; the six numbers of an arc line stay well below that.
    if (end_ - at_ > 40) at_ = WriteGeneralNumber(at_, value);
    return *this;
  }
  RecordLine& Add(double value, GeneralNumberWriter& writer) {
    *at_++ = ' ';
    if (end_ - at_ > 40) at_ = writer.Write(at_, value);
    return *this;
  }
  const char* c_str() {
    *at_ = '\0';
    return text_;
  }

 private:
  void Integer(long value) { at_ = std::to_chars(at_, end_ - 1, value).ptr; }
  char text_[256];
  // Both pointers lead into this object's own text_, so a line is used where it was built; a copy
  // would write into the original.
  char* at_ = text_;
  char* const end_ = text_ + sizeof text_;
};

}  // namespace

CSolidPlayer::CSolidPlayer(std::filesystem::path dataFolder) : dataFolder_(std::move(dataFolder)) {
  // The engine gets this object's address back as host in both callbacks, so the player must stay
  // at one address while a view is open.
  surface_.host = this;
  surface_.invalidate = &CSolidPlayer::OnInvalidate;
  surface_.paint = &CSolidPlayer::OnPaint;
}

CSolidPlayer::~CSolidPlayer() { SolidEngine::Unload(); }

void CSolidPlayer::OnInvalidate(void* host, int x, int y, int width, int height) {
  auto* self = static_cast<CSolidPlayer*>(host);
  if (!self->window_) return;
  // The engine gives a size, the window wants edges: 10, 20 with size 30 x 40 becomes 10, 20, 40,
  // 60.
  const VerifyRect r{x, y, x + width, y + height};
  self->window_->Invalidate(&r);
}

void CSolidPlayer::OnPaint(void* host, const std::uint32_t* pixels, int width, int height, int stride) {
  auto* self = static_cast<CSolidPlayer*>(host);
  if (self->window_) self->window_->PaintPixels(pixels, width, height, stride);
}

// The stock's Z is lowered by its height, since the setting names the top: origin Z 0 with height
// 10 gives -10, followed by the three dimensions.
std::string CSolidPlayer::HeaderText(const VerifySettings& s) {
  char text[640];
  std::snprintf(text, sizeof text,
                "0 24003 0 0 9\n"
                "0 24002 0 0 0\n"
                "0 24100 %g %g\n"
                "0 24101 2\n"
                "0 24102 10\n"
                "0 24000 %g %g %g %g %g %g\n"
                "0 24005 0 0\n"
                "0 20001 T2 1 .05 0 0 0 0 0 2 .05 2 1 0 0 0 0\n"
                "0 7000  %g %g %g\n"
                "\n",
                1.0, 200.0, s.stockOrigin[0], s.stockOrigin[1], s.stockOrigin[2] - s.stockDim[2], s.stockDim[0],
                s.stockDim[1], s.stockDim[2], s.initToolPos[0], s.initToolPos[1], s.initToolPos[2]);
  return text;
}

int CSolidPlayer::Send(const char* line) {
  if (!SolidEngine::ViewOpen()) return 0;
  try {
    // The engine reports success as 0, the players as 1; an exception counts as a refusal and goes
    // no further.
    return SolidEngine::Functions().execute(line) == 0 ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int CSolidPlayer::SetPosition(const double point[3], int) {
  RecordLine line(SolidEngine::NextSequence(), 7000);
  line << point[0] << point[1] << point[2];
  // Updated whether or not the engine takes the line, so the next arc's centre follows the
  // programmed path.
  SolidEngine::LastPosition() = {point[0], point[1], point[2]};
  return Send(line.c_str());
}

int CSolidPlayer::FeedMove(const double point[3], int) {
  RecordLine line(SolidEngine::NextSequence(), sequenceText_, "7001");
  line.Add(point[0], moveNumbers_[0]).Add(point[1], moveNumbers_[1]).Add(point[2], moveNumbers_[2]);
  SolidEngine::LastPosition() = {point[0], point[1], point[2]};
  return Send(line.c_str());
}

// A rapid cuts like a feed: the engine gets the same line.
int CSolidPlayer::RapidMove(const double point[3], int mask) { return FeedMove(point, mask); }

int CSolidPlayer::SendArc(int plane, int direction, const double centre[3], const double end[3]) {
  // Plane 1 counter-clockwise gives 7183, plane 0 clockwise 7172.
  RecordLine line(SolidEngine::NextSequence(), 7100 + 72 + 10 * plane + (direction == 1 ? 1 : 0));
  line << centre[0] << centre[1] << centre[2] << end[0] << end[1] << end[2];
  SolidEngine::LastPosition() = {end[0], end[1], end[2]};
  return Send(line.c_str());
}

int CSolidPlayer::Arc(const double end[3], const double offset[3], int, int plane, int direction) {
  const double tolerance = GetTolerance();
  // A whole circle where the engine cut one: the ends meet by the machine's "MinDist".
  const double minDist = MachineArcSettings().minDist;
  const auto last = SolidEngine::LastPosition();
  if (plane != 1 && plane != 2) {
    // XY: a full circle goes as two halves through the point opposite the start.
    const double centre[3] = {last[0] + offset[0], last[1] + offset[1], last[2] + offset[2]};
    // Both vectors run from the centre, to the start and to the end; when they meet, the arc is a
    // full circle.
    const Vec2 out{-offset[0], -offset[1]}, in{end[0] - centre[0], end[1] - centre[1]};
    if (ArcEndsMeet(&out, &in, minDist)) {
      // From (10, 0) with offset (-10, 0) the centre is (0, 0) and the opposite point (-10, 0);
      // taking the offset away from that point gives the same X and Y centre for the second half.
      const double opposite[3] = {last[0] + 2 * offset[0], last[1] + 2 * offset[1], last[2]};
      if (!SendArc(0, direction, centre, opposite)) return 0;
      const double back[3] = {opposite[0] - offset[0], opposite[1] - offset[1], opposite[2]};
      return SendArc(0, direction, back, end);
    }
    return SendArc(0, direction, centre, end);
  }

  // ZX and YZ: in the plane of the horizontal axis a and Z, cut at every
  // crossing of the centre's height strictly inside the arc.
  const int a = plane == 1 ? 0 : 1, third = plane == 1 ? 1 : 0;
  // Angles here run from axis a towards Z. In ZX that is the reverse of the plane's own sense from
  // Z to X, so the direction is swapped there.
  const bool ccw = plane == 2 ? direction == 1 : direction == 0;
  double from[3] = {last[0], last[1], last[2]};
  double o[3] = {0, 0, 0};
  o[a] = offset[a], o[2] = offset[2];
  const double startAngle = WithinTurn(std::atan2(-o[2], -o[a]));
  const Vec2 out{-o[a], -o[2]}, in{end[a] - (from[a] + o[a]), end[2] - (from[2] + o[2])};
  double sweep = ArcSweep(&out, &in, ccw, minDist);
  double angle = startAngle;
  // Each pass sends the piece up to the next crossing and goes on from there with the rest of the
  // sweep. Start at a 0, Z 10 about the origin, counter-clockwise through pi: the angle is pi/2
  // and the travel pi/2, so the first piece ends at a -10, Z 0. The next crossing is pi away with
  // only pi/2 left, so the last piece goes to the programmed end.
  for (;;) {
    const double centre[3] = {from[0] + o[0], from[1] + o[1], from[2] + o[2]};
    // The angle travelled to the next crossing (a multiple of pi).
    const double travel = ccw ? (std::floor((angle + tolerance) / std::numbers::pi) + 1) * std::numbers::pi - angle
                              : angle - (std::ceil((angle - tolerance) / std::numbers::pi) - 1) * std::numbers::pi;
    // The tolerance keeps a start or end lying on a crossing from producing an arc of no length.
    if (!(travel > tolerance && travel < sweep - tolerance)) return SendArc(plane, direction, centre, end);
    const double turn = ccw ? travel : -travel;
    // At the crossing the arc is at its centre's height, a radius to one side.
    const long half = std::lround((angle + turn) / std::numbers::pi);
    double cross[3];
    // Even multiples of pi lie on the positive side of axis a, odd ones on the negative side.
    cross[a] = centre[a] + (half % 2 == 0 ? 1 : -1) * std::hypot(o[a], o[2]);
    cross[2] = centre[2];
    // The first piece carries the whole movement along the third axis; later pieces stay at the
    // end's value.
    cross[third] = end[third];
    if (!SendArc(plane, direction, centre, cross)) return 0;
    for (int k = 0; k < 3; ++k) from[k] = cross[k];
    // The centre stays where it was, so the offset is taken anew from the crossing.
    o[a] = centre[a] - cross[a], o[2] = centre[2] - cross[2];
    angle = WithinTurn(angle + turn);
    sweep -= travel;
  }
}

int CSolidPlayer::ToolRecord(int tool, int secondTool, int shape, double diameter, double length, double cornerRadius,
                             double tipAngle) {
  char line[256];
  // The second tool number fills two digits of the code: 3 gives 20003.
  std::snprintf(line, sizeof line, "%ld 200%02d T%d %d %g %g 0 0 %g 0 %g %g %g 1 0 0 0 0", SolidEngine::NextSequence(),
                secondTool, tool, shape + 1, diameter, cornerRadius, tipAngle, length, diameter, length);
  return Send(line);
}

int CSolidPlayer::Reset(CVerifyWindow* window) {
  CVerifyPlayer::Reset(window);
  changed_ = false;
  failure_ = Failure::kNone;
  int result = 1;

  // Absolute paths: the playback must not move the process's current folder.
  {
    std::FILE* header = std::fopen((dataFolder_ / kHeaderFile).c_str(), "w");
    const std::string text = HeaderText(settings_);
    bool written = header && std::fwrite(text.data(), 1, text.size(), header) == text.size();
    // Buffered text may reach the disk only at the close, so a failed close counts as a header not
    // written.
    if (header && std::fclose(header) != 0) written = false;
    if (!written) failure_ = Failure::kHeader, result = 0;
  }
  // The first arc may come before any move, and its centre is then counted from the start
  // position.
  SolidEngine::LastPosition() = settings_.initToolPos;

  if (result && !SolidEngine::Load()) failure_ = Failure::kEngineMissing, result = 0;
  // Runs even when the header failed, so that an already loaded engine does not keep showing the
  // previous view.
  if (SolidEngine::Loaded()) {
    const SolidEngineFunctions& engine = SolidEngine::Functions();
    try {
      if (SolidEngine::ViewOpen()) engine.close();
      SolidEngine::SetViewOpen(false);
      if (result) {
        // A theta of 30 is handed over as -120.
        engine.setViewAngles(static_cast<float>(-(settings_.viewTheta + 90)), static_cast<float>(settings_.viewPhi));
        SolidEngine::RestartSequence();
        const VerifyRect client = window ? window->ClientRect() : VerifyRect{};
        const std::string project = (dataFolder_ / kProjectFile).string();
        SolidEngine::SetViewOpen(engine.open(project.c_str(), &surface_, client.Width(), client.Height()) == 0);
        if (!SolidEngine::ViewOpen()) failure_ = Failure::kViewNotOpened, result = 0;
      }
    } catch (...) {
      SolidEngine::SetViewOpen(false);
      failure_ = Failure::kViewNotOpened, result = 0;
    }
  }
  // Sent only now, because Send needs the open view.
  if (result && !ToolRecord(tool_.tool, tool_.secondTool, tool_.shape, tool_.diameter, tool_.length,
                            tool_.cornerRadius, tool_.tipAngle))
    failure_ = Failure::kToolRefused, result = 0;
  SetReady();
  return result;
}

int CSolidPlayer::Paint() {
  if (!window_ || !SolidEngine::ViewOpen()) return 1;
  try {
    // The engine may paint through OnPaint during this call, which needs window_; an exception is
    // dropped and the paint still reports 1.
    SolidEngine::Functions().refresh();
  } catch (...) {
  }
  return 1;
}
