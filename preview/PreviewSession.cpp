#include "preview/PreviewSession.h"

#include "preview/RecordNumber.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

namespace preview {

namespace {

// The blank-separated fields of a record line.
class Fields {
 public:
  explicit Fields(std::string_view line) : text_(line) {}

  bool Next(std::string_view& token) {
    while (at_ < text_.size() && IsBlank(text_[at_])) ++at_;
    if (at_ >= text_.size()) return false;
    const std::size_t start = at_;
    while (at_ < text_.size() && !IsBlank(text_[at_])) ++at_;
    token = text_.substr(start, at_ - start);
    return true;
  }
  bool Integer(long& value) {
    std::string_view token;
    if (!Next(token)) return false;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    return error == std::errc() && end == token.data() + token.size();
  }
  bool Number(double& value) {
    std::string_view token;
    if (!Next(token)) return false;
    return ParseRecordNumber(token.data(), token.data() + token.size(), value) && std::isfinite(value);
  }
  bool Numbers(double* values, int count) {
    for (int k = 0; k < count; ++k)
      if (!Number(values[k])) return false;
    return true;
  }

 private:
  static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  std::string_view text_;
  std::size_t at_ = 0;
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

void PreviewSession::SetAngles(double azimuth, double elevation) {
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

void PreviewSession::Refresh(const std::function<void()>& release) {
  std::lock_guard<std::mutex> drawing(drawing_);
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
  {
    std::string_view probe;
    if (!Fields(line).Next(probe)) {
      ++lines_;
      return 0;
    }
  }
  if (!fields.Integer(sequence) || !fields.Integer(code)) return 1;
  double v[7];
  if (code == 7000 || code == 7001) {
    if (!fields.Numbers(v, 3)) return 1;
    const Point3 to{v[0], v[1], v[2]};
    if (code == 7001 && hasStock_) Changed(SweptCut(field_, tool_).Line(position_, to));
    position_ = to;
  } else if (code >= 7100 && code < 7200) {
    const int plane = static_cast<int>(code / 10 % 10) - 7, direction = static_cast<int>(code % 10);
    if (plane < 0 || plane > 2 || (direction != 2 && direction != 3)) return 1;
    if (!fields.Numbers(v, 6)) return 1;
    const Point3 centre{v[0], v[1], v[2]}, to{v[3], v[4], v[5]};
    if (hasStock_) Changed(SweptCut(field_, tool_).Arc(position_, to, centre, plane, direction == 3));
    position_ = to;
  } else if (code >= 20000 && code < 20100) {
    std::string_view number;
    if (!fields.Next(number) || (number[0] != 'T' && number[0] != 't')) return 1;
    // shape, diameter, corner radius, two fields passed by, tip angle
    if (!fields.Numbers(v, 6)) return 1;
    tool_ = ToolShape::FromRecord(static_cast<int>(v[0]), v[1], v[2], v[5]);
  } else if (code == 24000) {
    if (!fields.Numbers(v, 6)) return 1;
    std::lock_guard<std::mutex> g(drawing_);
    if (!field_.Reset(v[0], v[1], v[2], v[3], v[4], v[5], project_.cells)) return 1;
    hasStock_ = true;
    pictureWhole_ = true;
    sincePicture_ = CellRect();
    view_.Fit(field_);
    InvalidateAll();
  } else if (code < 24000 || code >= 25000) {
    return 1;
  }
  ++lines_;
  return 0;
}

}  // namespace preview
