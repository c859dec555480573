#pragma once
// The "Compressor" choice of the AVI export: one of the compressors the
// machine can write into AVI, with its quality, key-frame interval and data
// rate where the compressor takes them.
#include "plotpage/VideoEncoder.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class QSpinBox;

struct RAviChoice {
    RVideoCodec codec;
    RVideoOptions options;
};

class TCompressorDialog : public QDialog {
    Q_OBJECT
public:
    explicit TCompressorDialog(QWidget* parent);
    // The choice as the controls stand; a setting the compressor does not
    // take, or whose box is unchecked, is left at its default.
    RAviChoice Choice() const;

    QComboBox* Compressor;
    QLabel* QualityLabel;
    QSlider* Quality;
    QCheckBox* KeyFrames;
    QSpinBox* KeyFrameEvery;
    QCheckBox* DataRate;
    QSpinBox* DataRateValue;

public Q_SLOTS:
    void CompressorChange();
};
