#pragma once
// The main frame's private messages to its windows, as events, and the status-bar prompt any window of
// the frame can show.
//
//   1224 WindowSettingsEvent   save (true) or restore (false) your window settings
//   1233 IdleNotifyEvent       the frame's idle pass: hover state and prompts
//   1236 RedockEvent           a docked tool bar's place after a layout restore (the wrap test)
//   1270 ShowNoticeEvent       a docking window was shown or hidden
//
//   QCoreApplication::sendEvent(widget, new WindowSettingsEvent(true, profile, counter));
//   FramePrompts* prompts = FramePromptsOf(this);  if (prompts) prompts->ShowPrompt(text);

#include <QEvent>
#include <QPoint>
#include <QString>

class AppProfile;
class QWidget;

namespace frame_msg {
inline const QEvent::Type kWindowSettings = static_cast<QEvent::Type>(QEvent::User + 1224);
inline const QEvent::Type kIdleNotify = static_cast<QEvent::Type>(QEvent::User + 1233);
inline const QEvent::Type kRedock = static_cast<QEvent::Type>(QEvent::User + 1236);
inline const QEvent::Type kShowNotice = static_cast<QEvent::Type>(QEvent::User + 1270);
}  // namespace frame_msg

// 1224: the windows keep what they want of their state in the program INI. A program window writes
// "NCDOC<n>" with the counter and increases it.
class WindowSettingsEvent final : public QEvent {
public:
    WindowSettingsEvent(bool save, AppProfile* profile, int* documentCounter)
        : QEvent(frame_msg::kWindowSettings), save_(save), profile_(profile), documentCounter_(documentCounter)
    {
    }
    bool Save() const { return save_; }
    AppProfile* Profile() const { return profile_; }
    int NextDocument() { return documentCounter_ ? (*documentCounter_)++ : 0; }

private:
    bool save_;
    AppProfile* profile_;
    int* documentCounter_;
};

class IdleNotifyEvent final : public QEvent {
public:
    IdleNotifyEvent() : QEvent(frame_msg::kIdleNotify) {}
};

class RedockEvent final : public QEvent {
public:
    explicit RedockEvent(QPoint place) : QEvent(frame_msg::kRedock), place_(place) {}
    QPoint Place() const { return place_; }
    bool Redocked() const { return redocked_; }
    void SetRedocked(bool on) { redocked_ = on; }

private:
    QPoint place_;
    bool redocked_ = false;
};

class ShowNoticeEvent final : public QEvent {
public:
    explicit ShowNoticeEvent(bool shown) : QEvent(frame_msg::kShowNotice), shown_(shown) {}
    bool Shown() const { return shown_; }

private:
    bool shown_;
};

// The main frame's status-bar prompt: a window shows the prompt of what the pointer rests on and gives
// the idle prompt back when it leaves.
class FramePrompts {
public:
    virtual ~FramePrompts() = default;
    virtual void ShowPrompt(const QString& text) = 0;
    virtual void RestorePrompt() = 0;
};
// The frame a window belongs to (through its parents; a floating frame's parent is the main frame).
FramePrompts* FramePromptsOf(const QWidget* widget);

// The two halves of a command's or control's string ("prompt\ntip"): the tip (at most 80 characters)
// and the prompt.
QString TipOfString(int id);
QString PromptOfString(int id);
