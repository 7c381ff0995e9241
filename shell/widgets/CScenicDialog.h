#pragma once
// CScenicDialog: the base of the dialogs that sit in a docking bar and show a picture as their whole face
// (the jog pad, the operator panel). The dialog takes the size of its picture and paints it in place of
// a plain background; a press on the face goes to the bar (which can be dragged by it), and with Ctrl
// held the pointer over the face shows the move shape. It shows tool tips and status-bar prompts for
// itself and its controls from GetToolTipText ("prompt\ntip"), and gives its picture back while its bar
// is hidden. Enter and Esc do not close it.
//
//   class CDlgJog : public CScenicDialog {
//       CDlgJog() : CScenicDialog(140) { SetBackground(231); }
//       int GetToolTipText(QWidget* tool, QString& text) override;
//   };

#include <QPoint>

#include "shell/base/ResourceDib.h"
#include "shell/widgets/CDlgBase.h"

class CScenicDialog : public CDlgBase {
    Q_OBJECT
public:
    explicit CScenicDialog(int templateId, QWidget* parent = nullptr);
    ~CScenicDialog() override;

    // The picture's bitmap id; tool tips are on from now. 1.
    int SetBackground(int bitmapId);
    int BackgroundId() const { return backgroundId_; }
    // Loads the picture and takes its size; 0 when it cannot be loaded.
    int LoadBackground();
    void FreeBackground();
    const ResourceDib& Background() const { return background_; }
    bool ReleasePending() const { return releasePending_; }

    // The bar shows (true) or hides (false) the dialog: shown loads the picture at once, hidden gives it
    // back at the next idle notification.
    void OnShowNotify(bool shown);
    // The main frame's idle notification, with the pointer (dialog coordinates) and the keys held; the
    // first form asks the window system for both.
    void OnIdleNotify();
    void OnIdleNotify(const QPoint& pointer, Qt::KeyboardModifiers keys);

    // The text of a tool (this dialog or one of its controls): "prompt\ntip"; nonzero when given. The base
    // gives 1 and an empty text.
    virtual int GetToolTipText(QWidget* tool, QString& text);
    // What a tool tip request shows: the tip (at most 80 characters) and, when there is one, the prompt
    // sent to the status bar.
    QString ToolTipFor(QWidget* tool);
    bool PromptShowing() const { return promptOwner_; }

    void accept() override {}
    void reject() override {}
    QSize sizeHint() const override;

signals:
    // The main window's status-bar prompt.
    void statusPrompt(const QString& text);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void SetFaceCursor(bool overFace, Qt::KeyboardModifiers keys);

    int backgroundId_ = 0;
    ResourceDib background_;
    bool promptOwner_ = false;
    bool releasePending_ = false;
};
