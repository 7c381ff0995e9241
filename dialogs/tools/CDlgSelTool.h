#pragma once
// CDlgSelTool: "Select Tool For Use" tells the control which tool is in the spindle ("&Select Tool", result
// 1241) or asks for one to be inserted ("&Insert Tool", result 1242). The list holds every tool of the library
// that has a type; the chosen one is drawn to scale beside its description.
//
// CBtnTool: the picture button that draws one tool to scale in a sunken white frame.

#include <QAbstractButton>
#include <QDialog>

class CToolLibrary;
class CTool;
class QComboBox;
class QLabel;

class CBtnTool final : public QAbstractButton {
    Q_OBJECT
public:
    explicit CBtnTool(QWidget* parent = nullptr);
    // The tool to draw (null: none) and the library's shaft height it hangs from; the scale follows.
    void SetTool(const CTool* tool, double shaftHeight);
    const CTool* Tool() const { return tool_; }
    double Scale() const { return scale_; }
    QSize sizeHint() const override { return {120, 160}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ComputeScale();

    const CTool* tool_ = nullptr;
    double shaftHeight_ = 1;
    double scale_ = 0;
};

class CDlgSelTool final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSelectTool = 1241;
    static constexpr int kInsertTool = 1242;

    // The library is read, not changed; tool is the current one; metric shows lengths in millimetres.
    CDlgSelTool(const CToolLibrary& library, int tool, bool metric, QWidget* parent = nullptr);

    int Tool() const { return tool_; }
    CBtnTool* Picture() const { return picture_; }
    QString Description() const;

private:
    void OnSelectionChange();

    const CToolLibrary& library_;
    int tool_;
    bool metric_;
    QComboBox* combo_;
    QLabel* description_;
    CBtnTool* picture_;
};
