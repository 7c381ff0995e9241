#include "shell/app/InstanceChannel.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace {
constexpr char kRaise[] = "raise\n";
}

InstanceChannel::InstanceChannel(QString folder, QString name, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), name_(std::move(name))
{
}

InstanceChannel::~InstanceChannel()
{
    if (server_) server_->close();
}

QString InstanceChannel::Path() const
{
    return QDir(folder_).filePath(name_);
}

bool InstanceChannel::Listen()
{
    if (server_) return true;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Only the holder of the application mutex listens, so a socket file left by a crash is stale.
    QLocalServer::removeServer(Path());
    if (!server_->listen(Path())) return false;
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().startsWith("raise")) emit raiseRequested();
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}

bool InstanceChannel::RaiseRunning(int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(Path());
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(kRaise);
    const bool written = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return written;
}
