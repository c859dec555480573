#pragma once
// The "Conditional select" panel's controls below the property list.
#include <QObject>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TDomainEditor;

class TConditionalSelect : public QObject {
    Q_OBJECT
public:
    explicit TConditionalSelect(TDomainEditor& editor);

    QComboBox* ComboBox1 = nullptr; // mode
    QCheckBox* CheckBox1 = nullptr; // "Point"
    QCheckBox* CheckBox2 = nullptr; // "Segment"
    QCheckBox* CheckBox3 = nullptr; // "Closed path"
    QComboBox* ComboBox3 = nullptr; // operator
    QLineEdit* Edit2 = nullptr;     // value
    QPushButton* SpeedButton2 = nullptr;
};

// Builds the property list and the panel into the main window and hooks them
// to the editor.
void InstallSelectionPanels(TDomainEditor& editor);
