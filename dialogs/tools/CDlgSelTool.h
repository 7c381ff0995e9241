#pragma once
// CDlgSelTool: "Select Tool For Use" tells the control which tool is in the spindle ("&Select Tool", result
// 1241) or asks for one to be inserted ("&Insert Tool", result 1242). The list holds every tool of the library
// that has a type; the chosen one is drawn to scale beside its description. The lathes' build lists the defined
// tools of their tool library but the reference tool, each as "(T%02d) name", and draws the tool's outline.
//
// CBtnTool: the picture button that draws one tool to scale in a sunken white frame.

#include <QAbstractButton>
#include <QDialog>

#include "lathe/CTTool.h"

class CToolLibrary;
class CTool;
class CTToolLibrary;
class QComboBox;
class QLabel;

class CBtnTool final : public QAbstractButton {
    Q_OBJECT
public:
    explicit CBtnTool(QWidget* parent = nullptr);
    // The tool to draw (null: none) and the library's shaft height it hangs from; the scale follows.
    void SetTool(const CTool* tool, double shaftHeight);
    // A lathe tool (an empty CTTool: none), drawn by its outline in the frame shrunk by 4 pixels at the scale of
    // its extents (OutlinePictureScale).
    void SetLatheTool(const CTTool& tool);
    const CTool* Tool() const { return tool_; }
    double Scale() const { return scale_; }
    QSize sizeHint() const override { return {120, 160}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ComputeScale();

    const CTool* tool_ = nullptr;
    CTTool latheTool_;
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
    // The lathes' build over their tool library.
    CDlgSelTool(const CTToolLibrary& library, int tool, bool metric, QWidget* parent = nullptr);

    int Tool() const { return tool_; }
    CBtnTool* Picture() const { return picture_; }
    QString Description() const;

private:
    // The dialog's controls; the current tool's text and the list are filled by the constructors.
    void Build(const QString& currentTool);
    void Finish();
    void OnSelectionChange();

    const CToolLibrary* library_ = nullptr;
    const CTToolLibrary* latheLibrary_ = nullptr;
    int tool_;
    bool metric_;
    QComboBox* combo_ = nullptr;
    QLabel* description_ = nullptr;
    CBtnTool* picture_ = nullptr;
};
