#include "preview/PreviewSession.h"

#include "preview/RecordNumber.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

namespace preview {

namespace {

// The blank-separated fields of a record line. A replay hands over millions
// of lines: the scan looks at each character once.
class Fields {
 public:
  explicit Fields(std::string_view line) : begin_(line.data()), at_(line.data()), end_(line.data() + line.size()) {}

  bool Next(std::string_view& token) {
    while (at_ < end_ && IsBlank(*at_)) ++at_;
    if (at_ >= end_) return false;
    const char* start = at_;
    while (at_ < end_ && !IsBlank(*at_)) ++at_;
    token = std::string_view(start, static_cast<std::size_t>(at_ - start));
    return true;
  }
  // Whether a field is left.
  bool Any() {
    while (at_ < end_ && IsBlank(*at_)) ++at_;
    return at_ < end_;
  }
  // A whole number (see ToInteger): a line's sequence number and record code
  // are read a word at a time where they can be.
  bool Integer(long& value) {
    if (!Any()) return false;
    if (const char* stop = ReadShortRecordInteger(at_, end_, value)) {
      at_ = stop;
      return true;
    }
    std::string_view token;
    return Next(token) && ToInteger(token, value);
  }
  // What std::from_chars reads (an optional minus and decimal digits, the
  // whole token), the usual few digits without its general machinery.
  static bool ToInteger(std::string_view token, long& value) {
    const bool negative = !token.empty() && token[0] == '-';
    const std::size_t first = negative ? 1 : 0;
    if (token.size() <= first || token.size() - first > 18) {
      const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
      return error == std::errc() && end == token.data() + token.size();
    }
    long n = 0;
    for (std::size_t k = first; k < token.size(); ++k) {
      const unsigned digit = static_cast<unsigned char>(token[k]) - unsigned{'0'};
      if (digit > 9) return false;
      n = n * 10 + static_cast<long>(digit);
    }
    value = negative ? -n : n;
    return true;
  }
  // Read as the characters are passed: a number must end at a blank.
  bool Number(double& value) {
    while (at_ < end_ && IsBlank(*at_)) ++at_;
    if (at_ >= end_) return false;
    const char* stop = ReadRecordNumber(at_, end_, value, begin_);
    if (!stop || (stop < end_ && !IsBlank(*stop))) return false;
    at_ = stop;
    return std::isfinite(value);
  }
  bool Numbers(double* values, int count) {
    for (int k = 0; k < count; ++k)
      if (!Number(values[k])) return false;
    return true;
  }

 private:
  static bool IsBlank(char c) {
    // ' ', '\t', '\n', '\r' (9, 10, 13, 32) as bits of one word.
    const auto u = static_cast<unsigned char>(c);
    return u <= 32 && ((std::uint64_t{1} << u) & ((std::uint64_t{1} << 9) | (std::uint64_t{1} << 10) |
                                                   (std::uint64_t{1} << 13) | (std::uint64_t{1} << 32)));
  }
  const char* begin_;
  const char* at_;
  const char* end_;
};

}  // namespace

PreviewSession::PreviewSession(const PreviewWindow& window, int width, int height, double azimuth,
                               double elevation)
    : window_(window) {
  view_.Resize(width, height);
  view_.SetAngles(azimuth, elevation);
}

bool PreviewSession::Open(const std::filesystem::path& projectFile) {
  const auto project = PreviewProject::Read(projectFile);
  if (!project) return false;
  project_ = *project;
  std::ifstream header(project_.header);
  if (!header) return false;
  std::string line;
  while (std::getline(header, line))
    if (Execute(line) != 0) return false;
  return hasStock_;
}

PreviewSession::~PreviewSession() = default;

void PreviewSession::SetAngles(double azimuth, double elevation) {
  Drain();
  {
    std::lock_guard<std::mutex> g(drawing_);
    view_.SetAngles(azimuth, elevation);
    if (hasStock_) view_.Fit(field_);
  }
  InvalidateAll();
}

void PreviewSession::InvalidateAll() {
  if (window_.invalidate) window_.invalidate(window_.host, 0, 0, view_.Width(), view_.Height());
}

void PreviewSession::Changed(const CellRect& cells) {
  if (cells.Empty()) return;
  sincePicture_.Add(cells);
  const ScreenRect r = view_.MarkCells(field_, cells);
  if (!r.Empty() && window_.invalidate) window_.invalidate(window_.host, r.x, r.y, r.width, r.height);
}

BandCutters* PreviewSession::CuttersFor(const ToolShape& tool) {
  if (!cutters_ || field_.Bands() < 2) return nullptr;
  if (tool.kind() != ToolShape::Kind::Flat) return cutters_.get();
  // A flat tool's cut is too cheap to be worth cutting band by band on the
  // threads (each would set it up again for its bands), but not so cheap that
  // the reading thread should cut it: one thread cuts the flat moves whole, in
  // order, while the caller reads the next records.
  if (!lineCutter_ && !noLineCutter_) {
    lineCutter_ = BandCutters::Start(field_, 1);
    noLineCutter_ = !lineCutter_;
  }
  return lineCutter_.get();
}

void PreviewSession::Cut(const QueuedCut& cut) {
  BandCutters* const cutters = CuttersFor(tool_);
  if (!cutters) {
    if (active_) Drain();
    SweptCut sweep(field_, tool_);
    Changed(cut.plane < 0 ? sweep.Line(cut.from, cut.to) : sweep.Arc(cut.from, cut.to, cut.centre, cut.plane, cut.ccw));
    return;
  }
  // One set of threads holds moves at a time, so that moves cut on both
  // sides of a change of tool are cut in the order they came.
  if (cutters != active_) {
    Drain();
    active_ = cutters;
  }
  const CellRect reach = Reach(cut);
  if (reach.Empty()) return;
  if (queuedTool_ < 0) {
    queued_.tools.push_back(tool_);
    queuedTool_ = static_cast<int>(queued_.tools.size()) - 1;
  }
  queued_.cuts.push_back(cut);
  queued_.cuts.back().tool = queuedTool_;
  queued_.ReadyAhead();
  try {
    active_->Reaching(reach.j0 / HeightField::kBandRows, reach.j1 / HeightField::kBandRows, queued_);
  } catch (...) {
    queued_.cuts.pop_back();  // every queued cut has its bands
    throw;
  }
  // Told now, from this thread: the move may still wait for its cut when the
  // caller goes quiet, and a refresh cuts it before it draws. The window is
  // told of the whole rectangle of cells told of since the last refresh, so
  // that a move within it needs no word (windows join what they are told of
  // into one rectangle a frame anyway).
  if (!announced_.Contains(reach)) {
    announced_.Add(reach);
    const ScreenRect r = view_.Covering(field_, announced_);
    if (!r.Empty() && window_.invalidate) window_.invalidate(window_.host, r.x, r.y, r.width, r.height);
  }
  // A batch goes out when it is worth waking the threads for; a move that
  // comes alone (a slow replay) is cut by the refresh its word to the window
  // brings. When the threads are that far behind, the caller waits for the
  // oldest batch.
  if (queued_.cuts.size() >= kBatchMoves) {
    Collect(active_->Full() ? Await::kOldest : Await::kNone);
    Send();
  }
}

void PreviewSession::Send() {
  active_->Start(queued_);
  queuedTool_ = -1;
}

CellRect PreviewSession::Reach(const QueuedCut& cut) const {
  const HeightField& f = field_;
  const double r = tool_.Radius();
  double lo[3], hi[3];
  for (int k = 0; k < 3; ++k) lo[k] = std::min(cut.from[k], cut.to[k]), hi[k] = std::max(cut.from[k], cut.to[k]);
  if (cut.plane >= 0) {
    // The whole circle in the arc's plane; the axis out of it moves evenly.
    static constexpr int kAxes[3][2] = {{0, 1}, {2, 0}, {1, 2}};
    const int a = kAxes[cut.plane][0], b = kAxes[cut.plane][1];
    const double radius = std::hypot(cut.from[a] - cut.centre[a], cut.from[b] - cut.centre[b]);
    for (int k : {a, b}) lo[k] = std::min(lo[k], cut.centre[k] - radius), hi[k] = std::max(hi[k], cut.centre[k] + radius);
  }
  // The tip is the tool's lowest point: a move that keeps it within the
  // tolerance of the top lowers no cell.
  if (!(r > 0) || !(lo[2] + f.Tolerance() < f.Top())) return {};
  CellRect cells;
  cells.i0 = std::max(0, f.CellAtOrAboveX(lo[0] - r) - 1), cells.i1 = std::min(f.Nx() - 1, f.CellAtOrAboveX(hi[0] + r) + 1);
  cells.j0 = std::max(0, f.CellAtOrAboveY(lo[1] - r) - 1), cells.j1 = std::min(f.Ny() - 1, f.CellAtOrAboveY(hi[1] + r) + 1);
  return cells;
}

void PreviewSession::Collect(Await await) {
  if (!active_) return;
  outcome_.tally = CutTally();
  outcome_.changed.clear();
  outcome_.whole = false;
  if (await == Await::kAll)
    active_->CollectAll(outcome_);
  else
    active_->CollectCut(outcome_, await == Await::kOldest);
  field_.Count(outcome_.tally);
  if (outcome_.whole) {
    sincePicture_.Add(CellRect{0, 0, field_.Nx() - 1, field_.Ny() - 1});
    view_.MarkAll();
    InvalidateAll();
  }
  for (const CellRect& r : outcome_.changed) {
    sincePicture_.Add(r);
    view_.MarkCells(field_, r);
  }
}

void PreviewSession::Drain() {
  if (!active_) return;
  if (!queued_.Empty()) {
    if (active_->Full()) Collect(Await::kOldest);
    Send();
  }
  Collect(Await::kAll);
}

void PreviewSession::Refresh(const std::function<void()>& release) {
  std::lock_guard<std::mutex> drawing(drawing_);
  Drain();
  announced_ = CellRect();
  const bool any = view_.AnyMarked(), stock = hasStock_;
  std::vector<std::uint8_t> marks;
  if (any) {
    marks = view_.TakeMarks();
    // Only the tiles cut since the last refresh are copied: a refresh of a
    // fast replay holds the cuts up for a moment, not for the drawing.
    if (stock && pictureWhole_)
      picture_ = field_, pictureWhole_ = false;
    else if (stock)
      picture_.CopyTilesFrom(field_, sincePicture_);
    sincePicture_ = CellRect();
  }
  if (release) release();
  if (any) view_.Render(stock ? picture_ : HeightField(), project_.colours, marks);
  if (window_.paint && view_.Width() > 0 && view_.Height() > 0)
    window_.paint(window_.host, view_.Pixels(), view_.Width(), view_.Height(), view_.Stride());
}

int PreviewSession::Execute(std::string_view line) {
  Fields fields(line);
  long sequence = 0, code = 0;
  if (!fields.Any()) {
    ++lines_;
    return 0;
  }
  if (!fields.Integer(sequence) || !fields.Integer(code)) return 1;
  double v[7];
  if (code == 7000 || code == 7001) {
    if (!fields.Numbers(v, 3)) return 1;
    const Point3 to{v[0], v[1], v[2]};
    if (code == 7001 && hasStock_) Cut(QueuedCut{position_, to, {}, 0, -1, false});
    position_ = to;
  } else if (code >= 7100 && code < 7200) {
    const int plane = static_cast<int>(code / 10 % 10) - 7, direction = static_cast<int>(code % 10);
    if (plane < 0 || plane > 2 || (direction != 2 && direction != 3)) return 1;
    if (!fields.Numbers(v, 6)) return 1;
    const Point3 centre{v[0], v[1], v[2]}, to{v[3], v[4], v[5]};
    if (hasStock_) Cut(QueuedCut{position_, to, centre, 0, static_cast<std::int8_t>(plane), direction == 3});
    position_ = to;
  } else if (code >= 20000 && code < 20100) {
    std::string_view number;
    if (!fields.Next(number) || (number[0] != 'T' && number[0] != 't')) return 1;
    // shape, diameter, corner radius, two fields passed by, tip angle
    if (!fields.Numbers(v, 6)) return 1;
    tool_ = ToolShape::FromRecord(static_cast<int>(v[0]), v[1], v[2], v[5]);
    queuedTool_ = -1;
  } else if (code == 24000) {
    if (!fields.Numbers(v, 6)) return 1;
    Drain();
    std::lock_guard<std::mutex> g(drawing_);
    if (!field_.Reset(v[0], v[1], v[2], v[3], v[4], v[5], project_.cells)) return 1;
    hasStock_ = true;
    pictureWhole_ = true;
    sincePicture_ = CellRect();
    announced_ = CellRect();
    if (!cutters_ && field_.Bands() > 1) {
      const int threads = cutThreads_ < 0 ? BandCutters::Automatic() : cutThreads_;
      if (threads > 0) cutters_ = BandCutters::Start(field_, threads);
    }
    view_.Fit(field_);
    InvalidateAll();
  } else if (code < 24000 || code >= 25000) {
    return 1;
  }
  ++lines_;
  return 0;
}

}  // namespace preview
