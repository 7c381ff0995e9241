#pragma once
// CDIBButton: a button that shows a picture, centred in its place. A failed load keeps the old picture.

#include <QAbstractButton>
#include <QPixmap>

class CDIBButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CDIBButton(QWidget* parent = nullptr);

    // False (and the picture unchanged) when the picture is empty or the file cannot be read.
    bool SetBitmap(const QPixmap& picture);
    bool SetBitmap(const QString& file);
    const QPixmap& Bitmap() const { return picture_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
};
