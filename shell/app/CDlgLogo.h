#pragma once
// CDlgLogo: the logo window, a strip of the main frame below the jog bar's place that the screen layouts
// show; its picture is drawn centred (333, or 380 when the strip is lower than 22 pixels). It keeps its
// place as "WindowSettings"/"LogoWindowPos" and hides when it has no height. CBtnPreview: a picture in a
// sunken frame.

#include <QAbstractButton>
#include <QPixmap>
#include <QWidget>

class CDlgLogo final : public QWidget {
    Q_OBJECT
public:
    explicit CDlgLogo(QWidget* parent = nullptr);
    void SetBitmap(int bitmapId);
    int Bitmap() const { return bitmap_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int bitmap_ = 333;
    QPixmap picture_;
};

class CBtnPreview final : public QAbstractButton {
    Q_OBJECT
public:
    explicit CBtnPreview(QWidget* parent = nullptr);
    // false (picture kept) when the number has no picture.
    bool SetBitmap(int bitmapId);
    int Bitmap() const { return bitmap_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int bitmap_ = 0;
    QPixmap picture_;
};
