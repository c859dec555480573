#pragma once
// The boundary condition of one boundary code inside the boundary-condition
// dialog: one collapsible panel with a flow box, a temperature box and a box
// per user-added scalar, each a kind list and the value edits the kind uses.
// A plain object: the panel widget owns the controls.
#include "document/Document.h"

#include <QLineEdit>

#include <string>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class RCategoryPanel;
class RCategoryPanelGroup;

// An edit with its label above it; showing or hiding the edit does the same
// to the label.
class TLabeledEdit : public QLineEdit {
    Q_OBJECT
public:
    // (left, top) is the edit's place; the label sits above it, or on its
    // left 5 pixels away.
    TLabeledEdit(QWidget* parent, int left, int top, const QString& label, const QString& text,
                 int width = 73, bool labelLeft = false);
    QLabel* EditLabel = nullptr;
    void setVisible(bool visible) override;
};

class RBCPanel {
public:
    RBCPanel(RCategoryPanelGroup* group, int code, int uasCount);
    ~RBCPanel();
    RBCPanel(const RBCPanel&) = delete;
    RBCPanel& operator=(const RBCPanel&) = delete;

    QGroupBox* flowBox = nullptr;
    QGroupBox* temperatureBox = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    TLabeledEdit* normalVelocityEdit = nullptr;
    TLabeledEdit* parallelVelocityEdit = nullptr;
    TLabeledEdit* pressureEdit = nullptr;
    TLabeledEdit* t0Edit = nullptr;
    TLabeledEdit* alphaEdit = nullptr;
    TLabeledEdit* betaEdit = nullptr;
    QLabel* fluxLabel = nullptr;
    const int code;
    const int uasCount;
    std::vector<QGroupBox*> scalarBoxes;
    std::vector<QComboBox*> UCB;
    std::vector<TLabeledEdit*> phi0Edits, scalarAlphaEdits, scalarBetaEdits;
    RCategoryPanel* panel = nullptr;

    void DisplayBC(const RBC& bc);
    // `bc` gets a scalar array of uasCount sets when it has none.
    void StoreBC(RBC* bc) const;
    void ComboBox1Click();
    void ComboBox2Click();
    void UCBClick(int index);
    void DrawCaption();

private:
    // Kinds loaded that no list item names; stored back unchanged.
    int loadedFlowType_ = 0;
    int loadedTempType_ = 0;
    std::vector<int> loadedScalarTypes_;
};
