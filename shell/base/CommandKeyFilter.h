#pragma once
// CommandKeyFilter: the keys of the command table as the window system delivers them.
// - A command's enabled state is brought up to date the moment one of its keys is pressed, before Qt looks for the
//   shortcut. The table's update pass runs on a timer, and a key pressed right after the change that allows its
//   command (Shift+End then Ctrl+C, a letter typed then Ctrl+Z) would otherwise meet the command still greyed and do
//   nothing, now that the editor leaves those keys to the commands.
// - The numeric keypad's keys (Ctrl and the keypad's + and -, the feed override) run their command here: on X11 Qt
//   looks shortcuts up without the keypad modifier, so a shortcut that names the keypad is never found, and one
//   without it would take the main keyboard's + and - as well.

#include <QObject>

class CommandTable;

class CommandKeyFilter final : public QObject {
public:
    // Watches every key of the application for the table's life.
    explicit CommandKeyFilter(CommandTable& table);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CommandTable& table_;
};
