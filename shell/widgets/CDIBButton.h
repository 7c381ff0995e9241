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
    // The picture of the program's bitmaps by id; false (and the picture unchanged) when there is none.
    bool LoadBitmap(int id);
    // Takes the picture's size (place kept); false when there is no picture.
    bool SizeToBitmap();
    const QPixmap& Bitmap() const { return picture_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
};
