#pragma once
// The one running control program listens on a local socket in the user's runtime folder; a second
// start that finds the application mutex taken asks it, through that socket, to come forward (restored
// when minimised), waits for its answer, says why it goes in a box in front of it, and ends.
//
// The running program answers when it is in front, not when it has only asked the window system for it: a window
// being restored is activated only once the window manager has mapped it again, which on a busy machine can come
// after the second start's box, and would take the keyboard from the box.
//
//   connect(channel, &InstanceChannel::raiseRequested, ...);   // restore, raise and activate the main window
//   channel->Answer();                                         // once it has the keyboard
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
    // Asks the running program to come forward and waits until it has (it called Answer); false when none
    // answered within the time.
    bool RaiseRunning(int timeoutMs = 2000) const;
    // Tells every caller that asked since the last answer that the program is in front now.
    void Answer();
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
        bool asked = false;  // waits for the answer
    };
    std::map<int, Caller> callers_;  // connections not yet answered or hung up, by descriptor
};
