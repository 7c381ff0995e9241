/*
 * Turns a host's calls on one 3D control into operations of the engine, which works on one global
 * current render window. A typical method calls select() to make this control's window current,
 * fetches its context with ctx(), checks the caller's pointers, forwards the call and narrows the
 * result to short. Open3D fills renderWindow_, on which that selection rests, and a method that
 * needs a context gives up early without one. Robot, conveyor and welding calls go on to the
 * context's cell, which may be absent. The layout name kept here decides in onDraw between the
 * host's logo and a rendered view.
 */
#include "sim3d/control/Wy3DSimCtrl.h"

#include "sim3d/engine/CellSimulation.h"
#include "sim3d/engine/DeviceKindTable.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/FileLoader.h"
#include "sim3d/engine/HostIntake.h"
#include "sim3d/engine/ISerialLibrary.h"
#include "sim3d/engine/IWindowSystem.h"
#include "sim3d/engine/ObjectCreation.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/ObjectOperations.h"
#include "sim3d/engine/OverlayDrawing.h"
#include "sim3d/engine/PartBuilders.h"
#include "sim3d/engine/RenderWindow.h"
#include "sim3d/engine/Scenery.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/World.h"

#include "gfx/Raster.h"

#include <algorithm>
#include <cstring>

namespace sim3d {

namespace {

// The window a view argument names: none for a null pointer.
WindowId viewWindow(ViewArg view)
{
    return view ? *view : kNoWindow;
}

// A text given as a string argument ends at its first NUL, as a string from the interface would.
std::string argText(std::string_view text)
{
    // Without a NUL, find gives npos and substr takes the whole text; "cell\0tail" becomes "cell".
    // The result is a copy, so it no longer depends on the caller's buffer.
    return std::string(text.substr(0, text.find('\0')));
}

// The context of the current render window, or null.
SimContext* ctx()
{
    return currentSimContext();
}

// The robot display flags: the object identifier is not used; 0 without a context.
// A robot display switch: turning the XYZ text or the echo on turns the other off (they share the
// message line), and a switch turned on shows the tool point's marks at once.
short setRobotDisplay(int SimContext::*flag, int SimContext::*other, short value)
{
    // The switch is stored before the cell updates its display, so that update runs with the new
    // state. With the joints on, a call for the XYZ text with value 1 leaves showRobotXyz at 1 and
    // showRobotJoints at 0. A call with value 0 clears only its own switch and asks for no update.
    SimContext* c = ctx();
    if (!c) return 0;
    c->*flag = value;
    if (value) {
        if (other) c->*other = 0;
        if (c->cell) c->cell->updateRobotDisplay(*c);
    }
    return 1;
}

short getFlag(int SimContext::*flag)
{
    SimContext* c = ctx();
    return c ? short(c->*flag) : short(0);
}

}  // namespace

void CWy3DSimCtrl::select()
{
    // The window is looked up by its identifier at each call, so the control holds no pointer to
    // it between calls. The current window is global to the engine, so ctx() is sure to concern
    // this control only after this step.
    makeCurrent(findRenderWindow(renderWindow_));
}

bool CWy3DSimCtrl::onCreate(WindowId ownWindow, WindowId parent)
{
    renderWindow_ = kNoWindow;
    container_ = kNoWindow;
    ownWindow_ = ownWindow;
    parent_ = parent;
    // The window members are set before this test and before the logo is opened, because Open3D
    // picks the container from parent_ and ownWindow_.
    if (ownWindow == kNoWindow) return false;
    if (!logo3D_.empty()) {
        showWaitNotice(true);
        // The result is not passed on: onCreate returns true even when the logo's layout cannot be
        // opened, and the notice is taken down in both cases.
        Open3D(kModeCimSimulation, logo3D_, 1);
        showWaitNotice(false);
    }
    return true;
}

bool CWy3DSimCtrl::ExchangeProperties(PropertyStore& store, bool saving)
{
    // The version is written first, and a failure there ends the save, so Logo3D is then not
    // written.
    if (saving) return store.put("Version", kPropertyVersion) && store.put(kLogo3DProperty, logo3D_);
    // A missing property clears an earlier logo text, so loading replaces the value and still
    // returns true.
    logo3D_ = store.get(kLogo3DProperty).value_or("");
    return true;
}

bool CWy3DSimCtrl::onDraw()
{
    // The name alone decides, not the success of a load. Load3DFile, Set3DMode and Open3D (once
    // past its container check) store the name before the engine uses it, so a failed load also
    // ends the logo, and an empty name brings it back.
    if (layoutName_.empty()) return true;
    RenderView(nullptr);
    return false;
}

short CWy3DSimCtrl::Load3DFile(std::string_view fileName)
{
    select();
    layoutName_ = argText(fileName);
    return short(LoadByFileType(layoutName_));
}

short CWy3DSimCtrl::EscapeAll()
{
    select();
    return short(sim3d::EscapeAll());
}

short CWy3DSimCtrl::SetHwndList(const WindowId* windows, short count)
{
    select();
    if (count > 0 && !windows) return 0;
    // A count of zero or less passes an empty list on, with or without a pointer. The test keeps a
    // negative count away from the cast: -1 as std::size_t would be the largest possible size.
    return short(sim3d::SetHwndList(std::span<const WindowId>(windows, count > 0 ? std::size_t(count) : 0)));
}

short CWy3DSimCtrl::On3DMouseMessage(ViewArg view, short message, short flags, long x, long y)
{
    // The coordinates arrive as long, but only their low 16 bits are used, read as signed: an x of
    // 65535 becomes -1. Positions left of or above the view therefore stay negative.
    select();
    // The message number arrives as a short: the mouse messages fit it.
    sim3d::HandleViewMouse(viewWindow(view), std::uint16_t(message), flags, std::int16_t(x), std::int16_t(y));
    // The engine's outcome is not reported, so the host gets 0 whatever became of the message.
    return 0;
}

void CWy3DSimCtrl::SetNextClick(ViewArg view, short mode)
{
    select();
    sim3d::SetNextClick(viewWindow(view), mode);
}

short CWy3DSimCtrl::Escape(ViewArg view)
{
    select();
    return short(sim3d::Escape(viewWindow(view)));
}

short CWy3DSimCtrl::SetNextClickAll(short mode)
{
    select();
    return short(sim3d::SetNextClickAll(mode));
}

short CWy3DSimCtrl::On3DVScroll(ViewArg view, short code, short position)
{
    select();
    return short(OnVScroll(viewWindow(view), code, position));
}

short CWy3DSimCtrl::GetLabel(ViewArg view)
{
    select();
    return short(sim3d::GetLabel(viewWindow(view)));
}

// The view is unnamed and unused: the state is asked of the context by object identifier, so it
// does not vary with the view given. SetEnv ignores its view in the same way.
short CWy3DSimCtrl::GetEnv(ViewArg, short intId)
{
    select();
    SimContext* c = ctx();
    return c ? short(sim3d::GetEnv(*c, intId)) : short(0);
}

short CWy3DSimCtrl::SetLabel(ViewArg view, short mode)
{
    select();
    return short(sim3d::SetLabel(viewWindow(view), mode));
}

short CWy3DSimCtrl::SetEnv(ViewArg, short intId, short show)
{
    select();
    SimContext* c = ctx();
    return c ? short(SetRobotEnvelope(*c, intId, show)) : short(0);
}

short CWy3DSimCtrl::SetOrigin(ViewArg view, short show)
{
    select();
    return short(sim3d::SetOrigin(viewWindow(view), show));
}

short CWy3DSimCtrl::GetOrigin(ViewArg view)
{
    select();
    return short(sim3d::GetOrigin(viewWindow(view)));
}

short CWy3DSimCtrl::CreateAtLocation(const WyObjectData* record, float x, float y, float z, short render)
{
    select();
    SimContext* c = ctx();
    // The checks come after select(), so a call refused for a null record has still changed the
    // engine's current window.
    if (!c || !record) return 0;
    return short(CreateObjectAtLocation(*c, *record, x, y, z, render));
}

short CWy3DSimCtrl::CreateOnNextClick(const WyObjectData* record)
{
    select();
    SimContext* c = ctx();
    if (!c || !record) return 0;
    return short(sim3d::CreateOnNextClick(*c, *record));
}

short CWy3DSimCtrl::CameraTopView(ViewArg view)
{
    select();
    return short(sim3d::CameraTopView(viewWindow(view)));
}

short CWy3DSimCtrl::CameraTopViewAll()
{
    select();
    return short(sim3d::CameraTopViewAll());
}

short CWy3DSimCtrl::GetObjectPosition(short intId, float* x, float* y, float* z, float* angle)
{
    select();
    SimContext* c = ctx();
    // All four outputs are required: if one is null, the engine is not called and none of the
    // others is written.
    if (!c || !x || !y || !z || !angle) return 0;
    return short(sim3d::GetObjectPosition(*c, intId, x, y, z, angle));
}

short CWy3DSimCtrl::SetObjectPosition(short intId, float x, float y, float z, float angle)
{
    select();
    SimContext* c = ctx();
    return c ? short(sim3d::SetObjectPosition(*c, intId, x, y, z, angle)) : short(0);
}

short CWy3DSimCtrl::GetObjectData(short intId, WyObjectData* out)
{
    select();
    SimContext* c = ctx();
    if (!c || !out) return 0;
    return short(sim3d::GetObjectData(*c, intId, *out));
}

short CWy3DSimCtrl::SetObjectName(short intId, std::string_view name)
{
    select();
    SimContext* c = ctx();
    return c ? short(sim3d::SetObjectName(*c, intId, argText(name))) : short(0);
}

short CWy3DSimCtrl::RotateObject(short intId, float angle)
{
    select();
    SimContext* c = ctx();
    return c ? short(sim3d::RotateObject(*c, intId, angle)) : short(0);
}

short CWy3DSimCtrl::SetObjectCapacity(short intId, short capacity)
{
    select();
    SimContext* c = ctx();
    return c ? short(sim3d::SetObjectCapacity(*c, intId, capacity)) : short(0);
}

short CWy3DSimCtrl::ScaleObject(short intId, float fx, float fy, float fz)
{
    select();
    SimContext* c = ctx();
    return c ? short(sim3d::ScaleObject(*c, intId, fx, fy, fz)) : short(0);
}

short CWy3DSimCtrl::GetObjectShowText(short intId)
{
    select();
    SimContext* c = ctx();
    return c ? short(sim3d::GetObjectShowText(*c, intId)) : short(0);
}

short CWy3DSimCtrl::SetObjectShowText(short intId, short show)
{
    select();
    SimContext* c = ctx();
    return c ? short(sim3d::SetObjectShowText(*c, intId, show)) : short(0);
}

short CWy3DSimCtrl::GetNewIntID()
{
    select();
    SimContext* c = ctx();
    // Object identifiers cross this interface as short, so a new one has to stay within that range
    // (up to 32767 for 16 bits) to come back unchanged.
    return c ? short(NewIntId(*c)) : short(0);
}

std::string CWy3DSimCtrl::GetNewName(std::string_view base)
{
    select();
    SimContext* c = ctx();
    if (!c) return {};
    // The engine call takes this text as its base and leaves the result in it, so it has to be a
    // modifiable copy. A refusal gives an empty text, the same answer as a missing context.
    std::string name = argText(base);
    return sim3d::GetNewName(*c, name) ? name : std::string();
}

short CWy3DSimCtrl::Save3DFile(std::string_view fileName)
{
    select();
    SimContext* c = ctx();
    if (!c) return 0;
    const std::string name = argText(fileName);
    // An empty name, or one that starts with a NUL, saves to the context's own layoutPath. The
    // control's layoutName_ stays as it is in both cases.
    return short(SaveLayout(name.empty() ? c->layoutPath : name));
}

short CWy3DSimCtrl::RenderView(ViewArg view)
{
    select();
    SimContext* c = ctx();
    IWindowSystem* windows = globals().windows;
    if (!c || !windows) return 0;
    const WindowId window = viewWindow(view);
    // The view's own window gives the size; the main view takes the container's.
    const WindowSize size = windows->clientSize(window == kNoWindow ? container_ : window);
    // The window is passed as the caller named it, even when the size came from the container.
    // With a container of 800 by 600 and a null view, the engine gets kNoWindow, 800 and 600.
    return short(RenderViewRect(*c, window, size.width, size.height));
}

WindowId CWy3DSimCtrl::Open3D(short mode, std::string_view fileName, short reserved)
{
    IWindowSystem* windows = globals().windows;
    // Without a parent the control's own window serves as the container. The choice is made again
    // at each call and stays even if the check below fails; RenderView sizes the main view by it.
    container_ = parent_ != kNoWindow ? parent_ : ownWindow_;
    if (!windows || container_ == kNoWindow || !windows->isWindow(container_)) {
        if (windows) windows->messageBox(kNoWindow, kOpenFailedText, kEngineCaption, kBoxIconError);
        // Leaving here keeps layoutName_ and renderWindow_ as they were. The message box needs the
        // window system, so without one the returned kNoWindow is the only sign of failure.
        return kNoWindow;
    }
    layoutName_ = argText(fileName);
    RenderWindow* w = CreateRenderWindow(container_, mode, layoutName_, reserved);
    // A failed creation clears the identifier, so later calls do not select a window from before.
    renderWindow_ = w ? w->id() : kNoWindow;
    // The window is tested once more before the caller gets it. If it is already gone, the caller
    // receives kNoWindow while renderWindow_ keeps the identifier.
    return renderWindow_ != kNoWindow && windows->isWindow(renderWindow_) ? renderWindow_ : kNoWindow;
}

short CWy3DSimCtrl::IsStationCanConnected(short robotIntId, const void* connItem)
{
    select();
    SimContext* c = ctx();
    // The cell is tested as well as the context, since either may be null. The 0 given then looks
    // the same to the host as a negative answer from the cell.
    return c && c->cell ? short(c->cell->isStationCanConnected(*c, robotIntId, connItem)) : short(0);
}

short CWy3DSimCtrl::IsObjectCanConnected(short robotIntId, short objectIntId)
{
    select();
    SimContext* c = ctx();
    return c && c->cell ? short(c->cell->isObjectCanConnected(*c, robotIntId, objectIntId)) : short(0);
}

short CWy3DSimCtrl::Set2DConnectionShow(short centreIntId, short count, const void* connItems)
{
    select();
    SimContext* c = ctx();
    // The count has to describe connItems, which arrives untyped and goes to the cell as it is.
    return c && c->cell ? short(c->cell->set2DConnectionShow(*c, centreIntId, count, connItems)) : short(0);
}

short CWy3DSimCtrl::Remove2DConnectionShow()
{
    select();
    SimContext* c = ctx();
    return c && c->cell ? short(c->cell->remove2DConnectionShow(*c)) : short(0);
}

short CWy3DSimCtrl::SetExternalID(short intId, short extId)
{
    select();
    SimContext* c = ctx();
    return c ? short(SetExternalId(*c, intId, extId)) : short(0);
}

short CWy3DSimCtrl::CreateCnvOnNextClick(const void* description)
{
    select();
    SimContext* c = ctx();
    return c && c->cell ? short(c->cell->createConveyorOnNextClick(*c, description)) : short(0);
}

short CWy3DSimCtrl::GetNextClick(ViewArg view)
{
    select();
    return short(sim3d::GetNextClick(viewWindow(view)));
}

short CWy3DSimCtrl::SetFloorSize(float x, float z)
{
    select();
    SimContext* c = ctx();
    return c ? short(sim3d::SetFloorSize(*c, x, z)) : short(0);
}

short CWy3DSimCtrl::SetObjectTecxture(std::string_view element, std::string_view texture)
{
    select();
    SimContext* c = ctx();
    return c ? short(SetObjectTexture(*c, argText(element), argText(texture))) : short(0);
}

short CWy3DSimCtrl::GetFloorSize(float* x, float* z)
{
    select();
    SimContext* c = ctx();
    // Both pointers must be given, or neither size is written. The sizes are read straight from
    // the context, without an engine call.
    if (!c || !x || !z) return 0;
    *x = c->floorX;
    *z = c->floorZ;
    return 1;
}

short CWy3DSimCtrl::Get2DConnectionShow(short centreIntId)
{
    select();
    SimContext* c = ctx();
    return c && c->cell ? short(c->cell->get2DConnectionShow(*c, centreIntId)) : short(0);
}

short CWy3DSimCtrl::GetRobotNumAxis(short intId)
{
    select();
    return short(sim3d::GetRobotNumAxis(intId));
}

short CWy3DSimCtrl::DrawProcessCtrlItem(const void* item)
{
    select();
    SimContext* c = ctx();
    return c && c->cell ? short(c->cell->drawProcessCtrlItem(*c, item)) : short(0);
}

short CWy3DSimCtrl::SaveCameraPos()
{
    select();
    return short(sim3d::SaveCameraPos());
}

short CWy3DSimCtrl::SetCameraPos(const CameraRecord* record)
{
    select();
    // The engine call takes no context, so ctx() is tested here just to answer 0 when there is
    // none.
    if (!record || !ctx()) return 0;
    return short(sim3d::SetCameraPos(*record));
}

short CWy3DSimCtrl::ShowObjectCut(short intId, short tag, short show)
{
    select();
    SimContext* c = ctx();
    return c ? short(sim3d::ShowObjectCut(*c, intId, tag, show)) : short(0);
}

void CWy3DSimCtrl::SetRedrawDelay(short delay)
{
    select();
    sim3d::SetRedrawDelay(delay);
}

short CWy3DSimCtrl::GetCameraPos(CameraRecord* record)
{
    select();
    if (!record || !ctx()) return 0;
    return short(sim3d::GetCameraPos(*record));
}

short CWy3DSimCtrl::ShowRobotXYZ(short, short show)
{
    select();
    // Naming the joints switch as the partner makes the two exclusive; ShowRobotJoints passes the
    // same pair the other way round.
    return setRobotDisplay(&SimContext::showRobotXyz, &SimContext::showRobotJoints, show);
}

short CWy3DSimCtrl::ShowRobotPath(short, short show)
{
    select();
    return setRobotDisplay(&SimContext::showRobotPath, nullptr, show);
}

short CWy3DSimCtrl::GetShowRobotPath(short)
{
    select();
    return getFlag(&SimContext::showRobotPath);
}

short CWy3DSimCtrl::GetShowRobotXYZ(short)
{
    select();
    return getFlag(&SimContext::showRobotXyz);
}

short CWy3DSimCtrl::ClearRobotPath(short)
{
    select();
    SimContext* c = ctx();
    if (!c) return 0;
    // A context without a cell has nothing to remove and still counts as success; only a missing
    // context gives 0.
    if (c->cell) c->cell->removeRobotPathPoints(*c);
    return 1;
}

short CWy3DSimCtrl::InitSerialPort()
{
    select();
    ISerialLibrary* serial = globals().serial;
    RenderWindow* w = findRenderWindow(renderWindow_);
    // The serial library is handed the receiver of this control's own render window, so Open3D
    // must have succeeded before the port is started.
    if (!serial || !w) return 0;
    return short(serial->initSerialPort(w->receiver()));
}

short CWy3DSimCtrl::ExitSerialPort()
{
    select();
    // The answer is 1 even when no serial library is set, so it does not tell whether a port was
    // open.
    if (ISerialLibrary* serial = globals().serial) serial->exitSerialPort();
    return 1;
}

short CWy3DSimCtrl::Set3DMode(short mode, std::string_view fileName)
{
    select();
    // The name is stored before the mode changes and is kept even if the engine then reports
    // failure.
    layoutName_ = argText(fileName);
    return short(sim3d::Set3DMode(mode, layoutName_));
}

short CWy3DSimCtrl::ShowRobotJoints(short, short show)
{
    select();
    return setRobotDisplay(&SimContext::showRobotJoints, &SimContext::showRobotXyz, show);
}

short CWy3DSimCtrl::GetShowRobotJoints(short)
{
    select();
    return getFlag(&SimContext::showRobotJoints);
}

// The file name is ignored: the engine is told to close its demo script whatever name is given,
// and the answer is 1 in each case.
short CWy3DSimCtrl::StopDemoFile(std::string_view)
{
    select();
    CloseDemoScript();
    return 1;
}

short CWy3DSimCtrl::GetObjectDataName(std::string_view name, WyObjectData* out)
{
    select();
    SimContext* c = ctx();
    if (!c || !out) return 0;
    return short(sim3d::GetObjectDataName(*c, argText(name), *out));
}

short CWy3DSimCtrl::DrawToDC(gfx::Raster* target, long, long, long, long, long)
{
    RenderWindow* w = findRenderWindow(renderWindow_);
    // The context comes from this control's window and not from ctx(), so the picture cannot be
    // another control's and the current window is left alone.
    SimContext* c = w ? w->context() : nullptr;
    if (!target || !c || !c->mainView.camera) return 0;
    // Drawing is finished before the image is copied, so the copy does not miss work still
    // pending. The place and size arguments are ignored: the target is assigned the whole image.
    if (IWindowSystem* windows = globals().windows) windows->finishDrawing(c->mainView.window);
    *target = c->mainView.camera->image();
    return 1;
}

short CWy3DSimCtrl::IsDemoRun()
{
    return sim3d::IsDemoRun() ? 1 : 0;
}

short CWy3DSimCtrl::SetSendOptions(short, const int* options)
{
    select();
    SimContext* c = ctx();
    if (!c || !options) return 0;
    // The number of integers copied comes from the context's sendOptions, not from the caller, so
    // options must point to at least that many.
    std::copy_n(options, c->sendOptions.size(), c->sendOptions.begin());
    return 1;
}

short CWy3DSimCtrl::WeldSetting(short* voltage, short* wireDiameter, short* wireSpeed, short* gas, short* reserved,
                                short get)
{
    select();
    SimContext* c = ctx();
    if (!c || !c->cell) return 0;
    // The array holds the caller's own pointers, voltage first and reserved last, so what the cell
    // writes through them lands in the caller's variables.
    std::int16_t* values[5] = {voltage, wireDiameter, wireSpeed, gas, reserved};
    // All five pointers must be given, the reserved one included, whatever the value of get.
    for (std::int16_t* v : values)
        if (!v) return 0;
    return short(c->cell->weldSetting(*c, values, get));
}

short CWy3DSimCtrl::WeldCharacteristic(void* record, short get)
{
    select();
    SimContext* c = ctx();
    if (!c || !c->cell || !record) return 0;
    return short(c->cell->weldCharacteristic(*c, record, get));
}

short CWy3DSimCtrl::MoveClump(short intId, short tag, float ax, float ay, float az, float value, short rotate,
                              short replace)
{
    select();
    SimContext* c = ctx();
    return c ? short(sim3d::MoveClump(*c, intId, tag, ax, ay, az, value, rotate, replace)) : short(0);
}

short CWy3DSimCtrl::GetResourcePath(std::string* path)
{
    // The folder comes from the engine's globals, so it can be asked for before Open3D has made a
    // render window.
    if (!path) return 0;
    *path = globals().resourceFolder;
    return 1;
}

short CWy3DSimCtrl::SaveCameraPosExt(std::string_view section, short)
{
    select();
    return short(sim3d::SaveCameraPosExt(argText(section)));
}

short CWy3DSimCtrl::ShowBuilding(short, short, short)
{
    select();
    return 0;
}

// The cut at the first NUL comes before the length limit: 1,500 characters with a NUL after the
// first 200 send 200, and without a NUL they send the first 1,023.
short CWy3DSimCtrl::SendMsg(std::string_view text, short)
{
    // The text travels in a buffer of 1,024 bytes: at most 1,023 characters reach the window.
    const std::string copy = argText(text).substr(0, 1023);
    // Without a render window the text is dropped, and the 0 returned does not show it.
    if (RenderWindow* w = findRenderWindow(renderWindow_)) w->hostCommand(copy);
    return 0;
}

short CWy3DSimCtrl::SetLabelAll(short mode)
{
    select();
    return short(sim3d::SetLabelAll(mode));
}

short CWy3DSimCtrl::SetObjectColor(short intId, long color)
{
    // This acts on whichever context is current at the time of the call, so intId is looked up
    // there. An earlier call that selects a window, on this control or another, decides which one
    // that is.
    SimContext* c = ctx();
    return c ? short(sim3d::SetObjectColor(*c, intId, std::int32_t(color))) : short(0);
}

short CWy3DSimCtrl::GetPickedRecord(ViewArg view, PickRecord* record, short x, short y)
{
    select();
    if (!record) return 0;
    // The engine takes x and y before the record, the reverse of this method's order.
    return short(sim3d::GetPickedRecord(viewWindow(view), x, y, record));
}

short CWy3DSimCtrl::Set3DEnvironment(const EnvironmentRecord* record)
{
    select();
    SimContext* c = ctx();
    if (!c || !record) return 0;
    return short(SetEnvironment(*c, *record));
}

void CWy3DSimCtrl::AboutBox()
{
    showAboutBox();
}

}  // namespace sim3d
