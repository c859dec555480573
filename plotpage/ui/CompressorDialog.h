#pragma once
// The "Compressor" choice of the AVI export: one of the compressors the
// machine can write into AVI, with its quality, key-frame interval and data
// rate where the compressor takes them. Compressors that cannot take the
// frame size are listed but not selectable, and the data rate reaches only as
// far as the chosen compressor accepts.
#include "plotpage/VideoEncoder.h"

#include <QDialog>
#include <QSize>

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
    // `frame` is the size of the frames to compress; empty when not known.
    explicit TCompressorDialog(QWidget* parent, QSize frame = {});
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
