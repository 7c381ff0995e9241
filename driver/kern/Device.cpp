/*
 * Routes requests to a device's overridable routines and builds the requests behind opening,
 * closing, Plug and Play changes and buffered I/O. Dispatch takes stateMutex_ and then calls
 * Route, while OpenHandle and CloseHandle hold that mutex themselves and call Route directly. Both
 * take openMutex_ first, which also guards openHandles_, so this lock order must be kept. On an
 * exclusive device the lock file is taken before the create request and given back after the close
 * request. The Send functions copy input into one system buffer, and Transfer dispatches it and
 * copies the result out.
 */
#include "driver/kern/Device.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kern {

namespace {

std::string LockPath(const std::string& identity)
{
    std::string name = "wkav-dev-";
    // Replacing other characters, slashes included, keeps the identity a single file name: "card
    // 0:1" becomes "card_0_1".
    for (char c : identity) name += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.') ? c : '_';
    return RuntimeFolder() + "/" + name + ".lock";
}

// Takes the lock file of an identity without waiting. The file is removed when the lock is given back, so a
// taker checks that the file it locked is still the one under the name.
int TakeLock(const std::string& path)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return -1;
        // An flock lock belongs to one open of the file, so a second open conflicts even within
        // the same process.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return -1;
        }
        struct stat held {}, named {};
        // Inode numbers are unique only within one file system, so the device number must match
        // too.
        if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev)
            return fd;
        ::close(fd);   // the previous holder removed it between our open and our lock: try the new file
    }
    return -1;
}

void GiveBackLock(const std::string& path, int fd)
{
    // A negative descriptor means no lock was taken, as on a non-exclusive device. The name is
    // unlinked while the lock is still held; closing first would let another process lock this
    // file just before its name disappears, and a third could then lock a new file under the same
    // name.
    if (fd < 0) return;
    ::unlink(path.c_str());
    ::close(fd);
}

}  // namespace

std::string RuntimeFolder()
{
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    // An unset, empty or unwritable folder falls through to TMPDIR, and that to /tmp.
    if (dir && *dir && ::access(dir, W_OK) == 0) return dir;
    const char* tmp = std::getenv("TMPDIR");
    return (tmp && *tmp) ? tmp : "/tmp";
}

Device::Device(std::string name, bool exclusive) : name_(std::move(name)), exclusive_(exclusive) {}

Device::~Device() = default;

Status Device::Route(Request& r)
{
    switch (r.major) {
    case Major::Create: return Create(r);
    case Major::Close: return Close(r);
    case Major::CleanUp: return CleanUp(r);
    case Major::Read: return Read(r);
    case Major::Write: return Write(r);
    case Major::DeviceControl: return DeviceControl(r);
    // The minor code matters only for Pnp requests; major codes without a case, such as
    // FlushBuffers, end in Other.
    case Major::Pnp:
        switch (r.minor) {
        case PnpMinor::StartDevice: return OnStartDevice(r);
        case PnpMinor::StopDevice: return OnStopDevice(r);
        case PnpMinor::RemoveDevice: return OnRemoveDevice(r);
        default: return DefaultPnp(r);
        }
    case Major::Power: return DefaultPower(r);
    case Major::SystemControl: return SystemControl(r);
    default: return Other(r);
    }
}

// The state lock is held for the whole routine and is not recursive, so a dispatch routine must
// not call Dispatch, Start, Stop or Remove on its own device.
Status Device::Dispatch(Request& r)
{
    const bool changesState = r.major == Major::Pnp &&
                              (r.minor == PnpMinor::StartDevice || r.minor == PnpMinor::StopDevice ||
                               r.minor == PnpMinor::RemoveDevice);
    if (changesState) {
        std::unique_lock lock(stateMutex_);
        return Route(r);
    }
    std::shared_lock lock(stateMutex_);
    return Route(r);
}

Status Device::RunPnp(PnpMinor minor)
{
    Request r;
    r.major = Major::Pnp;
    r.minor = minor;
    return Dispatch(r);
}

Status Device::Start() { return RunPnp(PnpMinor::StartDevice); }
Status Device::Stop() { return RunPnp(PnpMinor::StopDevice); }
Status Device::Remove() { return RunPnp(PnpMinor::RemoveDevice); }

Status Device::OpenHandle(int& lockFd)
{
    lockFd = -1;
    std::lock_guard open(openMutex_);
    // Held until the create request has finished, so the device cannot be stopped or removed
    // between the readiness check and the create.
    std::shared_lock state(stateMutex_);
    if (!ReadyToOpen()) return kStatusNoSuchDevice;
    if (exclusive_) {
        // The count settles conflicts inside this object; the lock file covers other processes.
        if (openHandles_ > 0) return kStatusSharingViolation;
        lockFd = TakeLock(LockPath(LockIdentity()));
        if (lockFd < 0) return kStatusSharingViolation;
    }
    Request r;
    r.major = Major::Create;
    const Status s = Route(r);
    if (!IsSuccess(s)) {
        // A refused create must free the lock file, or later opens would fail with a sharing
        // violation.
        GiveBackLock(LockPath(LockIdentity()), lockFd);
        lockFd = -1;
        return s;
    }
    ++openHandles_;
    return s;
}

void Device::CloseHandle(int lockFd)
{
    std::lock_guard open(openMutex_);
    {
        // Clean-up goes before close, and their statuses are dropped because closing cannot be
        // refused. openMutex_ stays held past this block, so no open can slip in before the count
        // and lock file are released.
        std::shared_lock state(stateMutex_);
        Request cleanUp;
        cleanUp.major = Major::CleanUp;
        Route(cleanUp);
        Request close;
        close.major = Major::Close;
        Route(close);
    }
    --openHandles_;
    if (exclusive_) GiveBackLock(LockPath(LockIdentity()), lockFd);
}

Handle::Handle(Handle&& other) noexcept : device_(other.device_), lockFd_(other.lockFd_)
{
    // Emptying the source keeps its destructor from closing the device a second time.
    other.device_ = nullptr;
    other.lockFd_ = -1;
}

Handle& Handle::operator=(Handle&& other) noexcept
{
    if (this != &other) {
        Close();
        device_ = other.device_;
        lockFd_ = other.lockFd_;
        other.device_ = nullptr;
        other.lockFd_ = -1;
    }
    return *this;
}

Status Handle::Open(Device& device, Handle& out)
{
    // Closing first lets the same handle reopen an exclusive device; if the open then fails, the
    // handle stays closed.
    out.Close();
    int fd = -1;
    const Status s = device.OpenHandle(fd);
    if (IsSuccess(s)) {
        out.device_ = &device;
        out.lockFd_ = fd;
    }
    return s;
}

void Handle::Close()
{
    if (!device_) return;
    device_->CloseHandle(lockFd_);
    device_ = nullptr;
    lockFd_ = -1;
}

namespace {

Status Transfer(Device& device, Request& r, void* out, std::size_t outLength, std::size_t& returned)
{
    const Status s = device.Dispatch(r);
    // The reported count is capped by both buffers: 12 bytes reported, room for 8 and a 16-byte
    // system buffer give 8.
    returned = std::min({r.information, outLength, r.systemBuffer.size()});
    if (returned > 0 && out) std::memcpy(out, r.systemBuffer.data(), returned);
    return s;
}

}  // namespace

Status SendDeviceControl(Device& device, std::uint32_t code, const void* in, std::size_t inLength, void* out,
                         std::size_t outLength, std::size_t& returned)
{
    Request r;
    r.major = Major::DeviceControl;
    r.ioControlCode = code;
    r.inputLength = in ? inLength : 0;
    r.outputLength = out ? outLength : 0;
    // With 4 bytes in and 16 out, the buffer has 16 bytes: the input first, then 12 zeros. A null
    // pointer counts as length 0.
    r.systemBuffer.assign(std::max(r.inputLength, r.outputLength), 0);
    if (r.inputLength > 0) std::memcpy(r.systemBuffer.data(), in, r.inputLength);
    return Transfer(device, r, out, r.outputLength, returned);
}

Status SendRead(Device& device, void* out, std::size_t length, std::size_t& returned)
{
    Request r;
    r.major = Major::Read;
    r.outputLength = out ? length : 0;
    r.systemBuffer.assign(r.outputLength, 0);
    return Transfer(device, r, out, r.outputLength, returned);
}

Status SendWrite(Device& device, const void* in, std::size_t length, std::size_t& returned)
{
    Request r;
    r.major = Major::Write;
    r.inputLength = in ? length : 0;
    r.systemBuffer.assign(r.inputLength, 0);
    if (r.inputLength > 0) std::memcpy(r.systemBuffer.data(), in, r.inputLength);
    std::size_t ignored = 0;
    const Status s = Transfer(device, r, nullptr, 0, ignored);
    // Transfer's count is 0 here because there is no output room, so the bytes written come from
    // the request itself.
    returned = IsSuccess(s) ? r.information : 0;
    return s;
}

Status Handle::DeviceControl(std::uint32_t code, const void* in, std::size_t inLength, void* out,
                             std::size_t outLength, std::size_t& returned)
{
    returned = 0;
    if (!device_) return kStatusInvalidHandle;
    return SendDeviceControl(*device_, code, in, inLength, out, outLength, returned);
}

Status Handle::Read(void* out, std::size_t length, std::size_t& returned)
{
    returned = 0;
    if (!device_) return kStatusInvalidHandle;
    return SendRead(*device_, out, length, returned);
}

Status Handle::Write(const void* in, std::size_t length, std::size_t& returned)
{
    returned = 0;
    if (!device_) return kStatusInvalidHandle;
    return SendWrite(*device_, in, length, returned);
}

}  // namespace kern
