#pragma once
// The one running control program listens on a local socket in the user's runtime folder; a second
// start that finds the application mutex taken asks it, through that socket, to come forward (restored
// when minimised), waits for its answer, says why it goes in a box in front of it, and ends.
//
// A plain Unix-domain socket watched by the event loop: the network library's local sockets would load that
// library and the security libraries behind it with every start, for one line sent once in a while.

#include <QObject>
#include <QString>

#include <map>

class QSocketNotifier;

class InstanceChannel final : public QObject {
    Q_OBJECT
public:
    // name: a file name in the runtime folder, the same for every program sharing the mutex.
    InstanceChannel(QString folder, QString name, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Starts listening (the running program); false when the socket cannot be made.
    bool Listen();
    // Asks the running program to come forward and waits until it has (its raiseRequested handlers have run);
    // false when none answered within the time.
    bool RaiseRunning(int timeoutMs = 2000) const;
    QString Path() const;

signals:
    void raiseRequested();

private:
    void Accept();
    void Read(int fd);
    void Drop(int fd);

    QString folder_;
    QString name_;
    int listenFd_ = -1;
    QSocketNotifier* listener_ = nullptr;
    struct Caller {
        QSocketNotifier* notifier = nullptr;
        QByteArray received;
    };
    std::map<int, Caller> callers_;  // connections not yet read to their end, by descriptor
};
