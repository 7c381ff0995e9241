#pragma once
// The one running control program listens on a local socket in the user's runtime folder; a second
// start that finds the application mutex taken asks it, through that socket, to come forward (restored
// when minimised) and then ends.

#include <QObject>
#include <QString>

class QLocalServer;

class InstanceChannel final : public QObject {
    Q_OBJECT
public:
    // name: a file name in the runtime folder, the same for every program sharing the mutex.
    InstanceChannel(QString folder, QString name, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Starts listening (the running program); false when the socket cannot be made.
    bool Listen();
    // Asks the running program to come forward; false when none answered.
    bool RaiseRunning(int timeoutMs = 2000) const;
    QString Path() const;

signals:
    void raiseRequested();

private:
    QString folder_;
    QString name_;
    QLocalServer* server_ = nullptr;
};
