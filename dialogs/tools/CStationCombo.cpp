/*
 * Shows the tools of one station as pictures, in the drop-down list and in the closed field alike.
 * The two fill methods put the tool number into each item's data; DrawItem turns it into a picture
 * and Tool reads it back as the choice. The turret fill also sets a flag that selects the kind and
 * size of picture. That flag stays set, so one combo serves one kind of station.
 */
#include "dialogs/tools/CStationCombo.h"

#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include "core/machine/CToolLibrary.h"
#include "dialogs/common/DialogPictures.h"
#include "dialogs/common/LatheToolPictures.h"
#include "lathe/LatheTools.h"

// The picture centred in the rectangle; the button face around it.
void CStationCombo::DrawItem(QPainter& painter, const QRect& room, int tool, const QPalette& palette) const
{
    painter.fillRect(room, palette.color(QPalette::Button));
    // The picture is requested with the device's pixel ratio but drawn into a rectangle of logical
    // size.
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize size = PictureSize();
    const QPixmap picture = turret_ ? TurretToolPicture(tool, size, scale) : HolderPicture(tool, scale);
    // A picture 60 wide in a room 100 wide starts 20 pixels in; one larger than the room sticks
    // out on both sides.
    const QPoint at(room.left() + (room.width() - size.width()) / 2, room.top() + (room.height() - size.height()) / 2);
    painter.drawPixmap(QRect(at, size), picture);
}

QSize CStationCombo::PictureSize() const
{
    return turret_ ? kTurretListPictureSize : QSize(kHolderPictureWidth, kHolderPictureHeight);
}

class CStationCombo::Delegate final : public QStyledItemDelegate {
public:
    explicit Delegate(CStationCombo* combo) : QStyledItemDelegate(combo), combo_(combo) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), kItemHeight};
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        combo_->DrawItem(*painter, option.rect, index.data(Qt::UserRole).toInt(), option.palette);
        if (option.state & QStyle::State_Selected) {
            painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
            // The inset keeps the two-pixel pen within the item, so no trace is left on its
            // neighbours.
            painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
        }
        painter->restore();
    }

private:
    CStationCombo* combo_;
};

CStationCombo::CStationCombo(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new Delegate(this));
}

void CStationCombo::FillForStation(const CToolLibrary* library, int station, int tool)
{
    clear();
    // The empty place sits at index 0, which makes 0 a valid fallback for the selection below.
    addItem("Empty", 0);
    if (library)
        for (int i = 1; i < library->ToolCount(); ++i) {
            const CTool& t = library->GetTool(i);
            if (t.IsDefined() && t.station == station + 1) addItem(QString("Tool %1").arg(i), i);
        }
    // findData gives -1 for a tool that is not listed, for instance one assigned to another
    // station; the combo then shows Empty and Tool returns 0.
    const int index = tool > 0 ? findData(tool) : 0;
    setCurrentIndex(index < 0 ? 0 : index);
}

void CStationCombo::FillForTurretStation(int station, int tool)
{
    // The flag is still false only on the first turret fill, so the tip handler is connected once
    // however often the list is refilled. This test must stay ahead of the assignment.
    if (!turret_)
        connect(this, &QComboBox::currentIndexChanged, this,
                [this](int i) { setToolTip(itemData(i, Qt::ToolTipRole).toString()); });
    turret_ = true;
    clear();
    addItem("Empty", 0);
    setItemData(0, "No tool", Qt::ToolTipRole);
    for (int i = 1; i <= GetLatheToolCount(); ++i)
        if (IsLatheToolDefined(i) && GetToolStationIndex(i) == station) {
            addItem(QString("Tool %1").arg(i), i);
            setItemData(count() - 1, TurretToolName(i), Qt::ToolTipRole);
        }
    const int index = tool > 0 ? findData(tool) : 0;
    setCurrentIndex(index < 0 ? 0 : index);
    // Adding the first item already makes it current, before its tip is stored, and choosing index
    // 0 again sends no signal. The tip is therefore set here directly.
    setToolTip(itemData(currentIndex(), Qt::ToolTipRole).toString());
    // The size hint depends on the turret flag, so the layout has to ask for it again.
    updateGeometry();
}

int CStationCombo::ToolAt(int index) const
{
    // An index out of range, such as the -1 of an empty combo, reads as 0, the same as the empty
    // place.
    return index >= 0 && index < count() ? itemData(index).toInt() : 0;
}

int CStationCombo::Tool() const
{
    return ToolAt(currentIndex());
}

QSize CStationCombo::sizeHint() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QSize content(PictureSize().width() + 16, kFieldHeight - 8);
    QSize size = style()->sizeFromContents(QStyle::CT_ComboBox, &option, content, this);
    // The style may add its own margins to the content, so the height is fixed afterwards; only
    // the width follows the style.
    size.setHeight(kFieldHeight);
    return size;
}

void CStationCombo::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Text and icon are cleared so that the style supplies just the frame and arrow; the picture
    // is drawn over the field afterwards.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    if (count() == 0) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = field;
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        return;
    }
    DrawItem(painter, field, Tool(), palette());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = field.adjusted(1, 1, -1, -1);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
