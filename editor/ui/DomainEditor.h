#pragma once
// The domain editor's controller: the main window's canvas, mouse modes,
// Edit menu, view fit and "make grid". It keeps the main window's member
// names for these commands; the main window owns it and forwards its
// canvas's paint to it, and it listens to the canvas's mouse and size itself.
#include "app/ui/TarvoMain.h"
#include "editor/PropertyList.h"
#include "editor/VelocityPicture.h"

#include <QObject>
#include <QPixmap>

#include <cstdint>
#include <functional>
#include <string>

class QAction;
class QMouseEvent;
class TPropertyList;
class TConditionalSelect;

class TDomainEditor : public QObject, public TEditorHooks {
    Q_OBJECT
public:
    explicit TDomainEditor(TTarvoMain& main);
    ~TDomainEditor() override;

    TTarvoMain& main;

    // ---- Edit menu items (in menu order; "Adjust Mesh Size ..." is the shell's)
    QAction* Undo1 = nullptr;
    QAction* Redo1 = nullptr;
    QAction* Move1 = nullptr;
    QAction* Copy1 = nullptr;
    QAction* Delete1 = nullptr;
    QAction* SelectAll1 = nullptr;
    QAction* Divide1 = nullptr;
    QAction* Roundcorner1 = nullptr;

    // ---- pictures (TEditorHooks)
    void PaintBox1Paint(QPainter& canvas) override;
    // Rebuilds the selection lists and draws the domain view.
    void drawDomain(QPainter& canvas) override;
    void drawMesh(QPainter& canvas) override;
    void DocumentReset() override;
    bool MustBeFixedPt(int point) const;
    // Per segment: listed in an outline's loop; remade with the selection
    // lists, so that the pinned test of a whole selection stays linear.
    std::vector<char> segmentInLoop;

    // ---- mouse modes and hit tests
    void checkMeshMode();
    void ToolButton3Click();
    void ToolButton4Click();
    void ToolButton5Click();
    void findObject(int X, int Y, int& kind, int& index) const;
    void findObjectInRange(int x0, int y0, int x1, int y1, bool shift);
    void PaintBox1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y);
    void PaintBox1MouseMove(Qt::KeyboardModifiers shift, int X, int Y);
    void PaintBox1MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y);
    void Panel3Resize();

    // ---- edit commands, view fit and "make grid"
    void Edit1Click();
    void Undo1Click();
    void Redo1Click();
    void Delete1Click();
    void SelectAll1Click();
    void Move1Click();
    void Copy1Click();
    void Divide1Click();
    void DivideSub();
    void Roundcorner1Click();
    void ToolButton7Click();
    void ToolButton8Click();
    void ToolButton1MouseUp(Qt::KeyboardModifiers shift);
    // The divide dialog's "Click on 2 points": mode 4 with the menus, tool
    // buttons and property list disabled until the pick ends. Esc or the
    // right button in mode 4 cancels it (the mode from the tool buttons,
    // everything enabled again).
    void StartDividePick();
    void CancelDividePick();

    // ---- the remake-grid question and the edit-done sequence
    bool AskRemakeGrid();
    // After a change of the drawing: modified and "Changed", mesh state 1,
    // tolerance and refit, selection lists, repaint.
    void EditDone();

    // After "Adjust Mesh Size ...": when the dialog was accepted, the
    // domain view ("make grid" released, status panel 2 cleared), the
    // property list and the conditional-select group anew.
    void AdjustMeshSizeDone();

    // The checked append (0 appended, 1 bad argument, 2 "Invalid Outline!",
    // 3 obstacles selected), with the document's default element length.
    int AddSegment(int start, int end, double radius, double bias, int division, int type,
                   int code, bool setStandard);

    // Rebuilds the selection lists from the flags (whatever the view shows),
    // refills the property list and repaints the canvas.
    void Repaint();

    // ---- places for the geometry dialogs of the move/copy, divide and
    // round-corner commands. Each shows its dialog modally (creating it into
    // its global form pointer and releasing it); dialogAccepted tells the
    // outcome. While unset the command does nothing.
    // Move/Copy: the caption ("Move" or "Copy") selects the command.
    std::function<void(TDomainEditor&, const std::string& caption)> showMoveCopyDialog;
    // Divide from the menu: edits "0", "0", "0", "1", "0".
    std::function<void(TDomainEditor&)> createDivideDialog;
    // The divide pick's end: the dialog with the two picked points' coordinates.
    std::function<void(TDomainEditor&, int first, int second)> createDivideDialogFromPick;
    // Shows the divide dialog made by one of the two above, and releases it.
    std::function<void(TDomainEditor&)> showDivideDialog;
    std::function<void(TDomainEditor&)> showRoundCornerDialog;
    // The property list's refill from the selection lists (domain view).
    std::function<void(TDomainEditor&)> RefillPropertyList;

    // ---- property list, rollback snapshot, conditional selection
    // (PropertyListUI.cpp, ConditionalSelectUI.cpp); set up by the installer.
    TPropertyList* propertyList = nullptr;
    TConditionalSelect* conditionalSelect = nullptr;
    editor::RRollbackSnapshot mwSnapshot;
    void PushMW();
    void PopMW();
    void ValueListEditor1Validate(const std::string& key, const std::string& value);
    void ComboBox2Click() override;
    void SpeedButton2Click();

    // ---- live velocity view (VelocityViewUI.cpp)
    void drawVelocity(QPainter& canvas) override;
    // What the live view drew last.
    const editor::RVelocityPicture& VelocityPictureShown() const { return velocityPicture_; }

    // The world position under pixel (X, Y) as status panel 1 shows it.
    std::string CursorText(int X, int Y) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool meshViewShown() const;
    void setViewTools(bool up);
    // A pending connect or divide pick steps back to its first point, so
    // that firstPoint never names a point that a change removed.
    void dropPendingPick();
    // The first point of a two-point pick: on a point hit, keep it and go on
    // to `nextMode` with the rubber line anchored there.
    void pickFirstPoint(int X, int Y, int nextMode);
    // Undo or Redo one frame, with the remake-grid question when a mesh exists.
    void stepUndoRing(bool (*step)(RTriangleMesh&));
    void connectRelease(Qt::MouseButton button, int X, int Y);
    void divideRelease(Qt::MouseButton button, int X, int Y);
    void addPointRelease(int X, int Y);
    void modeFromToolButtons();

    // The cached picture of the domain or mesh view; the band and rubber
    // line are painted over it.
    QPixmap picture_;
    std::uint64_t pictureKey_ = 0;
    bool pictureValid_ = false;
    std::uint64_t generation_ = 0;
    std::uint64_t pictureFingerprint(int view) const;

    // The live picture last drawn and the frame it was drawn from.
    editor::RVelocityPicture velocityPicture_;
    RVelocityFrame velocityFrame_;
    std::vector<std::array<double, 2>> velocityVectors_;
    bool velocityRepaintPending_ = false;
};

// The controller of the one main window while it exists.
extern TDomainEditor* DomainEditor;
