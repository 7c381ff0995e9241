#pragma once
// CDockFloat: a docking window of the main frame (position, Machine Info, jog bar, operator panel,
// verification window). It holds one child window and either docks it at an edge of the main window
// or floats it in a small frame of its own (CFloatFrame), keeping the floating rectangle for the next
// float. Without its style bit 0x2 it moves only with Ctrl held (the status bar says how to dock while
// it moves). A right click anywhere on it (its title, a margin round its window, a gap between its
// window's buttons; docked or floating) brings up its window's own pop-up, which offers no "&Dockable":
// a floated bar would find no way back, and a docked one is cut to its dock's width. It remembers its
// state as a "FloatWindow" entry of the program INI.
//
//   auto* bar = new CDockFloat(Str(2198), frame);
//   bar->Create(view, 59400, 0);               // docked at the top, shown
//   bar->SetHideId(32868);                     // "&Hide" of the window's pop-up
//   bar->Float(false);                         // floats in its frame, sized around the child
//   bar->SerializePosition(profile, true, "PositionMain");

#include <QDockWidget>
#include <QPointer>
#include <cstdint>
#include <optional>
#include <string>

#include "shell/state/DockState.h"

class AppProfile;
class CFloatFrame;
class QMainWindow;
class QMenu;

class CDockFloat : public QDockWidget {
    Q_OBJECT
public:
    enum Style : std::uint16_t {
        kResizable = 0x1,        // the floating frame can be resized
        kDragWithoutCtrl = 0x2,  // the bar moves without the Ctrl key
    };

    CDockFloat(const QString& title, QMainWindow* frame);
    ~CDockFloat() override;

    // Takes the child (a CDockFloatWnd gets its bar), the bar id and the style; docks the bar at the top
    // of the main frame and shows it. False without a child.
    bool Create(QWidget* child, int barId, std::uint16_t style = 0);
    QWidget* Child() const { return child_; }
    int BarId() const { return barId_; }
    std::uint16_t StyleBits() const { return style_; }
    QMainWindow* MainFrame() const { return frame_; }

    bool IsDocked() const { return docked_; }
    // The bar (docked) or its floating frame (floating) is shown; false without a child.
    bool IsBarVisible() const;
    bool ShowBar(bool show);
    // Back into the bar at its dock bar; the floating frame goes, its rectangle kept. Shown unless hide.
    bool Dock(bool hide);
    // Into a floating frame (at the floating rectangle, or at the bar's place sized around the child the
    // first time); shown without activation unless hide. False without a child.
    bool Float(bool hide);
    // Floats the bar (when docked) with its frame at rect (screen coordinates), shown or hidden.
    void PlaceFloating(const QRect& rect, bool show);
    CFloatFrame* FloatingFrame() const { return floatFrame_; }
    // The floating frame stands where the user moved it (not where the program last placed it); a place kept from
    // the last run is the user's when the main frame says so.
    bool PlacedByUser() const { return placedByUser_; }
    void SetPlacedByUser(bool byUser) { placedByUser_ = byUser; }
    QRect FloatRect() const { return floatRect_; }

    // The dock bar the bar sits in or goes back to: 59419 top, 59420 left, 59421 right, 59422 bottom.
    int DockBarId() const;
    // Docked at that dock bar (the right one for an id the frame does not have).
    void DockAt(int dockBarId);

    // The "FloatWindow" entry: eleven integers (the child's rectangle, the dock bar, the floating
    // rectangle, docked, visible).
    FloatWindowEntry Position() const;
    // Applies an entry; without one (missing or malformed) the bar docks at the top and the result is
    // false.
    bool ApplyPosition(const std::optional<FloatWindowEntry>& entry);
    bool SerializePosition(AppProfile& profile, bool save, const std::string& key);

    // The pop-up's "&Hide" command.
    void SetHideId(int hideId) { hideId_ = hideId; }
    int HideId() const { return hideId_; }
    // A pop-up with "&Hide" alone (the position window's, Machine Info's, the operator panel's). The caller owns it.
    QMenu* MakeContextMenu(QWidget* parent);
    // The window whose right click brings up the bar's pop-up (the child unless set: the verification window's view).
    void SetPopupWindow(QWidget* window) { popupWindow_ = window; }
    // The bar's pop-up at a point of the screen, as a right click on its window brings it up.
    void ShowPopup(const QPoint& globalPos);

    // The frame's idle notification, passed on to the child.
    void OnIdleNotify();

    // The rectangle a Ctrl-drag tracks: the floating frame, or the bar in place.
    QRect TrackedRect() const;
    // A Ctrl-drag ended with the tracker at rect and the pointer at point: a floating frame moves there;
    // a docked bar docks at the edge of the main window under the pointer, or floats at rect when the
    // pointer is not over an edge or Ctrl is still held.
    void EndTracking(const QRect& rect, const QPoint& pointer, bool ctrlHeld);

signals:
    // Shown, hidden, or moved by the user: the frame's screen layout is no longer one of its own.
    void layoutChanged();

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class CFloatFrame;
    void Notice(bool shown);
    int AreaDockBar(Qt::DockWidgetArea area) const;

    QMainWindow* frame_;
    QWidget* child_ = nullptr;
    int barId_ = 0;
    std::uint16_t style_ = 0;
    bool docked_ = true;
    bool visible_ = false;
    QRect floatRect_;
    CFloatFrame* floatFrame_ = nullptr;
    int hideId_ = 0;
    QPointer<QWidget> popupWindow_;
    bool inPopup_ = false;  // a right click passed on to the window, which may hand it back unhandled
    bool ctrlDrag_ = false;
    bool placedByUser_ = false;
};
