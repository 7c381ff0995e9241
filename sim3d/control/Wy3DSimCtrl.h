#pragma once
// The 3D control as its hosts see it: a control window in the host's window, one persistent property
// (Logo3D), a logo until a layout is given, and the dispatch interface of 76 methods. Each method
// makes the control's render window the engine's current one (except the few marked "no
// selection") and forwards to one engine operation; without a render window the engine's work
// answers 0.
//
// Arguments that the dispatch interface passes in variants: a view is named by a window (ViewArg:
// null, a window of 0 or the container name the main view; another window names the extra view made
// for it by SetHwndList); records are the caller's, passed by pointer (a null record gives 0).
#include "sim3d/control/ControlIds.h"
#include "sim3d/control/PropertyStore.h"
#include "sim3d/engine/LayoutFiles.h"
#include "sim3d/engine/SimConstants.h"
#include "sim3d/engine/ViewNavigation.h"
#include "sim3d/engine/WyObjectData.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace gfx {
class Raster;
}

namespace sim3d {

using ViewArg = const WindowId*;

class CWy3DSimCtrl {
public:
    CWy3DSimCtrl() = default;
    virtual ~CWy3DSimCtrl() = default;
    CWy3DSimCtrl(const CWy3DSimCtrl&) = delete;
    CWy3DSimCtrl& operator=(const CWy3DSimCtrl&) = delete;

    // --- the control window ---

    // The control's own window was created inside the host's window (parent kNoWindow: none). A
    // non-empty Logo3D then opens that layout as a CIM simulation, with the wait notice shown
    // meanwhile. False when the window is none.
    bool onCreate(WindowId ownWindow, WindowId parent);
    // Drawing: true while no layout name was given (the caller draws the logo centred in its
    // bounds); otherwise the main view is sized to the container and rendered, and the result is false.
    bool onDraw();

    // The persistent property, exchanged under the property version 1.0.
    const std::string& logo3D() const { return logo3D_; }
    void setLogo3D(std::string text) { logo3D_ = std::move(text); }
    // Saves the properties into the container's store, or loads them from it (before the control's window
    // is made, so that a Logo3D loaded opens its layout): "Version" 1.0, then "Logo3D" (empty when never
    // stored). A store of another version is read all the same: this version has nothing to convert.
    // False when saving failed.
    bool ExchangeProperties(PropertyStore& store, bool saving);

    WindowId renderWindow() const { return renderWindow_; }
    WindowId container() const { return container_; }
    const std::string& layoutName() const { return layoutName_; }

    // --- the dispatch interface, by identifier ---

    short Load3DFile(std::string_view fileName);                                          // 1
    short EscapeAll();                                                                    // 2
    short SetHwndList(const WindowId* windows, short count);                             // 3
    short On3DMouseMessage(ViewArg view, short message, short flags, long x, long y);     // 4
    void SetNextClick(ViewArg view, short mode);                                          // 5
    short Escape(ViewArg view);                                                           // 6
    short SetNextClickAll(short mode);                                                    // 7
    short On3DVScroll(ViewArg view, short code, short position);                          // 8
    short GetLabel(ViewArg view);                                                         // 9
    short GetEnv(ViewArg view, short intId);                                              // 10
    short SetLabel(ViewArg view, short mode);                                             // 11
    short SetEnv(ViewArg view, short intId, short show);                                  // 12
    short SetOrigin(ViewArg view, short show);                                            // 13
    short GetOrigin(ViewArg view);                                                        // 14
    short CreateAtLocation(const WyObjectData* record, float x, float y, float z, short render);  // 15
    short CreateOnNextClick(const WyObjectData* record);                                  // 16
    short CameraTopView(ViewArg view);                                                    // 17
    short CameraTopViewAll();                                                             // 18
    short GetObjectPosition(short intId, float* x, float* y, float* z, float* angle);     // 19
    short SetObjectPosition(short intId, float x, float y, float z, float angle);         // 20
    short GetObjectData(short intId, WyObjectData* out);                                  // 21
    short SetObjectName(short intId, std::string_view name);                              // 22
    short RotateObject(short intId, float angle);                                         // 23
    short SetObjectCapacity(short intId, short capacity);                                 // 24
    short ScaleObject(short intId, float fx, float fy, float fz);                         // 25
    short GetObjectShowText(short intId);                                                 // 26
    short SetObjectShowText(short intId, short show);                                     // 27
    short GetNewIntID();                                                                  // 28
    std::string GetNewName(std::string_view base);                                        // 29
    short Save3DFile(std::string_view fileName);                                          // 30
    short RenderView(ViewArg view);                                                       // 31
    // Creates the render window of the mode (1 to 5) in the container; its window, or kNoWindow.
    WindowId Open3D(short mode, std::string_view fileName, short reserved);               // 32
    short IsStationCanConnected(short robotIntId, const void* connItem);                 // 33
    short IsObjectCanConnected(short robotIntId, short objectIntId);                      // 34
    short Set2DConnectionShow(short centreIntId, short count, const void* connItems);    // 35
    short Remove2DConnectionShow();                                                       // 36
    short SetExternalID(short intId, short extId);                                        // 37
    short CreateCnvOnNextClick(const void* description);                                  // 38
    short GetNextClick(ViewArg view);                                                     // 39
    short SetFloorSize(float x, float z);                                                 // 40
    short SetObjectTecxture(std::string_view element, std::string_view texture);          // 41
    short GetFloorSize(float* x, float* z);                                               // 42
    short Get2DConnectionShow(short centreIntId);                                         // 43
    short GetRobotNumAxis(short intId);                                                   // 44
    short DrawProcessCtrlItem(const void* item);                                          // 45
    short SaveCameraPos();                                                                // 46
    short SetCameraPos(const CameraRecord* record);                                       // 47
    short ShowObjectCut(short intId, short tag, short show);                              // 48
    void SetRedrawDelay(short delay);                                                     // 49
    short GetCameraPos(CameraRecord* record);                                             // 50
    short ShowRobotXYZ(short intId, short show);                                          // 51
    short ShowRobotPath(short intId, short show);                                         // 52
    short GetShowRobotPath(short intId);                                                  // 53
    short GetShowRobotXYZ(short intId);                                                   // 54
    short ClearRobotPath(short intId);                                                    // 55
    short InitSerialPort();                                                               // 56
    short ExitSerialPort();                                                               // 57
    short Set3DMode(short mode, std::string_view fileName);                               // 58
    short ShowRobotJoints(short intId, short show);                                       // 59
    short GetShowRobotJoints(short intId);                                                // 60
    short StopDemoFile(std::string_view fileName);                                        // 61
    short GetObjectDataName(std::string_view name, WyObjectData* out);                    // 62
    // No selection: the main view's last image of this control's render window into the target.
    short DrawToDC(gfx::Raster* target, long left, long top, long width, long height, long reserved);  // 63
    short IsDemoRun();                                                                    // 64 (no selection)
    short SetSendOptions(short intId, const int* options);                               // 65 six integers
    short WeldSetting(short* voltage, short* wireDiameter, short* wireSpeed, short* gas, short* reserved,
                      short get);                                                         // 66
    short WeldCharacteristic(void* record, short get);                                    // 67
    short MoveClump(short intId, short tag, float ax, float ay, float az, float value, short rotate,
                    short replace);                                                       // 68
    // No selection: the RESOURCE folder into the caller's text.
    short GetResourcePath(std::string* path);                                             // 69
    short SaveCameraPosExt(std::string_view section, short number);                       // 70
    short ShowBuilding(short intId, short tag, short show);                               // 71
    // No selection: the text as a host command to this control's render window; always 0.
    short SendMsg(std::string_view text, short reserved);                                 // 72
    short SetLabelAll(short mode);                                                        // 73
    short SetObjectColor(short intId, long color);                                        // 74 (no selection)
    short GetPickedRecord(ViewArg view, PickRecord* record, short x, short y);            // 75
    short Set3DEnvironment(const EnvironmentRecord* record);                              // 76
    void AboutBox();                                                                      // -552

protected:
    // The modeless "Please wait while 3D initializes." notice around the opening of Logo3D, and the
    // about box: the windowing side of the control shows them.
    virtual void showWaitNotice(bool /*shown*/) {}
    virtual void showAboutBox() {}

private:
    // Makes this control's render window the engine's current one (none when it has none).
    void select();

    WindowId renderWindow_ = kNoWindow;
    WindowId container_ = kNoWindow;
    WindowId ownWindow_ = kNoWindow;
    WindowId parent_ = kNoWindow;
    std::string layoutName_;
    std::string logo3D_;
};

}  // namespace sim3d
