/* The solid-verification engine (libpreview.so): the five calls a host makes.
 *
 * One solid view at a time, process-wide. The host opens it on a project file
 * and its window, sets the view angles, and hands it the moves of a program as
 * record lines (a sequence number, a record code and its numbers, separated by
 * blanks); the engine cuts them into a height field of the stock and draws the
 * solid into a picture of the window's size, which it hands to the window when
 * the host asks it to refresh.
 *
 *   PreviewSetViewAngles(-(theta + 90), phi);
 *   if (PreviewOpen("/data/TESTPREV.PRJ", &window, 640, 480) == 0) {
 *     PreviewExecuteLine("1 7001 1.5 0 -0.25");   (0: the line was taken)
 *     PreviewRefresh();                            (from the window's paint)
 *     PreviewClose();
 *   }
 *
 * Every call may come from any thread; the engine serialises them, but for a
 * refresh's drawing, during which cuts go on (it draws from a copy of what
 * changed). On a large stock it cuts on threads of its own while the caller
 * goes on; a refresh first waits for every move taken. It calls the window
 * back only from inside its calls (invalidate from the thread handing it a
 * line, for the part a move may change as it is taken, or from a refresh;
 * paint from the refreshing thread, which may overlap): a callback must not
 * call the engine.
 *
 * Record lines:
 *   7000 x y z                     places the tool without cutting
 *   7001 x y z                     cuts a straight move from the tool's place to the point
 *   71pd cx cy cz ex ey ez         cuts an arc about the centre to the end: p 7 plane XY, 8 ZX, 9 YZ;
 *                                  d 2 clockwise, 3 counter-clockwise (about +Z, +Y, +X); a start
 *                                  that is its end is a full circle; the axis out of the plane
 *                                  moves evenly (a helix)
 *   200nn Tt shape diameter corner a b tip c length ...
 *                                  the tool: shape 1 flat end, 2 ball end, 3 bull nose (corner
 *                                  radius), 4 drill (tip: the point's edges rise that many degrees
 *                                  above the horizontal, so 30 is the common 120-degree point)
 *   24000 x y z dx dy dz           the stock: its lower corner and its size (a new, uncut stock)
 *   other 24xxx codes, empty lines taken and ignored
 * Anything else, a number missing or not finite, or a stock without size is refused.
 *
 * The project file (text, "Key=Value" lines, ";" comments, sections ignored):
 *   Header=PREVIEW.RVP        record lines run at every opening, beside the project file
 *   Cells=600                 cells of the height field along the stock's longer side (16..4096)
 *   StockColor=R,G,B          the uncut stock; CutColor=R,G,B the cut surfaces;
 *   Background=R,G,B          the window around the stock
 */
#ifndef PREVIEW_PREVIEWAPI_H
#define PREVIEW_PREVIEWAPI_H

#include <stdint.h>

#if defined(__GNUC__)
#define PREVIEW_API __attribute__((visibility("default")))
#else
#define PREVIEW_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The window the engine draws for. The engine keeps a copy from the opening to
 * the closing; host must stay valid as long. */
typedef struct PreviewWindow {
  void* host;
  /* A part of the window shows something new and is to be painted again. */
  void (*invalidate)(void* host, int x, int y, int width, int height);
  /* During a refresh: the picture (rows of 32-bit 0xffRRGGBB pixels, stride in
   * bytes) to be copied to the window. */
  void (*paint)(void* host, const uint32_t* pixels, int width, int height, int stride);
} PreviewWindow;

/* Opens a solid view on the project file (an absolute path) for a window of
 * that client size, closing one that is open. 0 on success. */
PREVIEW_API int PreviewOpen(const char* projectFile, const PreviewWindow* window, int width, int height);
PREVIEW_API void PreviewClose(void);
/* Draws what changed and hands the picture to the window. */
PREVIEW_API void PreviewRefresh(void);
/* The side the solid is seen from, in degrees: the stock turns by -(azimuth +
 * 90) about the vertical and tilts by -elevation about the window's horizontal
 * (elevation 0 looks straight down, 90 from the front). */
PREVIEW_API void PreviewSetViewAngles(float azimuth, float elevation);
/* Executes one record line. 0 when it was taken. */
PREVIEW_API int PreviewExecuteLine(const char* line);

/* The names of the five entry points, for hosts that look them up. */
#define PREVIEW_OPEN_ENTRY "PreviewOpen"
#define PREVIEW_CLOSE_ENTRY "PreviewClose"
#define PREVIEW_REFRESH_ENTRY "PreviewRefresh"
#define PREVIEW_ANGLES_ENTRY "PreviewSetViewAngles"
#define PREVIEW_EXECUTE_ENTRY "PreviewExecuteLine"

#ifdef __cplusplus
}
#endif

#endif
