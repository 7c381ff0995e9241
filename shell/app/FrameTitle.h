#pragma once
// FrameTitle: keeps the main window's title. It is the program's own title and, while a window of the client area
// shows maximised, that window's title in brackets after it ("Runwell for Zormill - [3D Image]"), as a multiple-
// document frame shows it. The MDI area writes that suffix itself when a window is maximised, but on restoring or
// hiding the window it puts back the title it saw last, which may carry the suffix already (a window maximised at a
// start, before the title was complete): the title then named a window no longer in sight. The follower works the
// title out from the windows as they stand after every change of theirs (shown, hidden, maximised, restored,
// activated, renamed) and after every layout.
//
//   auto* title = new FrameTitle(frame, client);
//   title->SetBase("Runwell for Zormill");

#include <QObject>
#include <QString>

class QMainWindow;
class QMdiArea;

class FrameTitle final : public QObject {
    Q_OBJECT
public:
    FrameTitle(QMainWindow* frame, QMdiArea* client);

    void SetBase(const QString& title);
    const QString& Base() const { return base_; }
    // The title the windows call for now.
    QString Expected() const;
    // Puts it up once the change under way is done (the MDI area's own title handling included).
    void Follow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Apply();

    QMainWindow* frame_;
    QMdiArea* client_;
    QString base_;
    bool queued_ = false;
};
