#pragma once
// The control's message boxes in the host. The host is driven by a serial line or a script as often as by a
// person, and a box that waits for a click would stop the cell for good: every box is written to the log and
// shown without waiting (answered OK). A yes-or-no question waits for a person only when one is there (the host
// started from a terminal, neither on a serial line nor to quit at the end of its input); otherwise it is
// answered No, so that nothing is done that nobody agreed to.
class HostLog;
class QWidget;

void AnswerControlBoxes(HostLog& log, QWidget* window, bool personPresent);
