#include "shell/app/InstanceChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kRaise[] = "raise\n";
// The answer, once the running program has come forward.
constexpr char kRaised[] = "raised\n";
// A caller sends one short line; anything longer is not one of ours.
constexpr int kMostBytes = 64;

bool AddressOf(const QString& path, sockaddr_un& address)
{
    const QByteArray file = QFile::encodeName(path);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (file.isEmpty() || static_cast<std::size_t>(file.size()) >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, file.constData(), static_cast<std::size_t>(file.size()));
    return true;
}

// Waits for the descriptor to become ready for `events` until the deadline; false on time-out or error.
bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count())));
        if (n > 0) return (p.revents & (POLLERR | POLLNVAL)) == 0 && (p.revents & events) != 0;
        if (n == 0 || errno != EINTR) return false;
    }
}

}  // namespace

InstanceChannel::InstanceChannel(QString folder, QString name, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), name_(std::move(name))
{
}

InstanceChannel::~InstanceChannel()
{
    while (!callers_.empty()) Drop(callers_.begin()->first);
    if (listenFd_ >= 0) {
        delete listener_;
        ::close(listenFd_);
        ::unlink(QFile::encodeName(Path()).constData());
    }
}

QString InstanceChannel::Path() const
{
    return QDir(folder_).filePath(name_);
}

bool InstanceChannel::Listen()
{
    if (listenFd_ >= 0) return true;
    sockaddr_un address;
    if (!AddressOf(Path(), address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    // Only the holder of the application mutex listens, so a socket file left by a crash is stale.
    ::unlink(address.sun_path);
    // Only the user's own programs may call.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    listenFd_ = fd;
    listener_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(listener_, &QSocketNotifier::activated, this, &InstanceChannel::Accept);
    return true;
}

void InstanceChannel::Accept()
{
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return;  // none left (or a caller gone before it was taken)
        }
        Caller& caller = callers_[fd];
        caller.notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(caller.notifier, &QSocketNotifier::activated, this, [this, fd] { Read(fd); });
        Read(fd);  // the line is often there already
    }
}

void InstanceChannel::Read(int fd)
{
    auto it = callers_.find(fd);
    if (it == callers_.end()) return;
    char buffer[kMostBytes];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            // A caller that asked waits for the answer: what else it sends is not read.
            if (it->second.asked) continue;
            it->second.received.append(buffer, static_cast<qsizetype>(n));
            if (it->second.received.startsWith("raise")) {
                it->second.asked = true;
                // The handlers may answer at once, and so drop the caller.
                emit raiseRequested();
                it = callers_.find(fd);
                if (it == callers_.end()) return;
                continue;
            }
            if (it->second.received.size() >= kMostBytes) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // more to come
        break;  // the caller hung up
    }
    Drop(fd);
}

void InstanceChannel::Answer()
{
    std::vector<int> asked;
    for (const auto& [fd, caller] : callers_)
        if (caller.asked) asked.push_back(fd);
    for (int fd : asked) {
        // The caller waits for this before it shows its own window (best effort: a caller gone is no matter, and a
        // fresh socket takes one short line without blocking).
        [[maybe_unused]] const ssize_t sent = ::send(fd, kRaised, sizeof kRaised - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        Drop(fd);
    }
}

void InstanceChannel::Drop(int fd)
{
    auto it = callers_.find(fd);
    if (it == callers_.end()) return;
    delete it->second.notifier;
    ::close(fd);
    callers_.erase(it);
}

bool InstanceChannel::RaiseRunning(int timeoutMs) const
{
    sockaddr_un address;
    if (!AddressOf(Path(), address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool sent = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
        ((errno == EINPROGRESS || errno == EAGAIN) && WaitFor(fd, POLLOUT, deadline))) {
        std::size_t done = 0;
        const std::size_t size = sizeof kRaise - 1;
        while (done < size) {
            const ssize_t n = ::send(fd, kRaise + done, size - done, MSG_NOSIGNAL);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, POLLOUT, deadline)) {
                continue;
            } else {
                break;
            }
        }
        sent = done == size;
    }
    // The running program answers once it has come forward.
    bool answered = false;
    if (sent) {
        QByteArray answer;
        char buffer[16];
        while (!answered && answer.size() < kMostBytes && WaitFor(fd, POLLIN, deadline)) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            if (n <= 0) break;
            answer.append(buffer, static_cast<qsizetype>(n));
            answered = answer.startsWith(kRaised);
        }
    }
    ::close(fd);
    return answered;
}
