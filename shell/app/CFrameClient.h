#pragma once
// CFrameClient: the main window's MDI client. It paints a light grey background (0xDCDCDC) with the
// edition's picture unscaled in its centre, behind the program windows (clipped on every side when the
// client is smaller than the picture).

#include <QMdiArea>
#include <QPixmap>

class CFrameClient final : public QMdiArea {
    Q_OBJECT
public:
    // runwell: the picture of the edition with the 3D cell view (331), else the plain one (343).
    explicit CFrameClient(bool runwell, QWidget* parent = nullptr);
    const QPixmap& Picture() const { return picture_; }
    // Where the picture stands in the client (centred).
    QRect PictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPixmap picture_;
};
