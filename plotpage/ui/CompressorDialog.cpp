/*
 * Builds a modal form for picking an AVI compressor and its settings, then turns the widgets into
 * an RAviChoice. Combo rows are added in the order of AviCodecs(), so the current row number is
 * also the index into that list. Each change of compressor or check box runs CompressorChange,
 * which greys out what the codec does not take. Choice repeats those tests when it reads the
 * values.
 */
#include "plotpage/ui/CompressorDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>

#include <algorithm>

TCompressorDialog::TCompressorDialog(QWidget* parent, QSize frame) : QDialog(parent) {
    setWindowTitle("Compressor");
    auto* l = new QGridLayout(this);
    Compressor = new QComboBox(this);
    auto* items = qobject_cast<QStandardItemModel*>(Compressor->model());
    for (const RVideoCodec& c : AviCodecs()) {
        Compressor->addItem(QString::fromStdString(c.name));
        // A frame with a side of zero or less skips the size test, leaving every compressor
        // selectable.
        const std::string refusal =
            frame.isEmpty() ? std::string() : c.FrameSizeRefusal(frame.width(), frame.height());
        if (!refusal.empty() && items) {
            // Shown, so the user learns why it cannot be had at this size.
            QStandardItem* item = items->item(Compressor->count() - 1);
            item->setEnabled(false);
            item->setToolTip(QString::fromStdString(refusal));
        }
    }
    Compressor->setCurrentIndex(0); // uncompressed, which takes every size
    l->addWidget(new QLabel("Compressor:", this), 0, 0);
    l->addWidget(Compressor, 0, 1, 1, 2);
    QualityLabel = new QLabel("Quality", this);
    Quality = new QSlider(Qt::Horizontal, this);
    Quality->setRange(0, 100);
    Quality->setValue(75);
    Quality->setPageStep(10);
    auto* qualityValue = new QLabel("75", this);
    // Connected after setValue(75), so the label has to start with the same number itself.
    connect(Quality, &QSlider::valueChanged, qualityValue,
            [qualityValue](int v) { qualityValue->setText(QString::number(v)); });
    l->addWidget(QualityLabel, 1, 0);
    l->addWidget(Quality, 1, 1);
    l->addWidget(qualityValue, 1, 2);
    KeyFrames = new QCheckBox("Key frame every", this);
    KeyFrameEvery = new QSpinBox(this);
    KeyFrameEvery->setRange(1, 9999);
    KeyFrameEvery->setValue(15);
    l->addWidget(KeyFrames, 2, 0);
    l->addWidget(KeyFrameEvery, 2, 1);
    l->addWidget(new QLabel("frames", this), 2, 2);
    DataRate = new QCheckBox("Data rate", this);
    DataRateValue = new QSpinBox(this);
    DataRateValue->setRange(1, 1000000);
    DataRateValue->setValue(300);
    l->addWidget(DataRate, 3, 0);
    l->addWidget(DataRateValue, 3, 1);
    l->addWidget(new QLabel("KB/sec", this), 3, 2);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    l->addWidget(box, 4, 0, 1, 3);
    connect(Compressor, &QComboBox::currentIndexChanged, this, &TCompressorDialog::CompressorChange);
    connect(KeyFrames, &QCheckBox::toggled, this, &TCompressorDialog::CompressorChange);
    connect(DataRate, &QCheckBox::toggled, this, &TCompressorDialog::CompressorChange);
    // The signals were connected after the widgets got their first values, so the initial enabled
    // states are set here.
    CompressorChange();
}

namespace {
// A combo box with no selection reports -1, which becomes row 0; the list always holds the
// uncompressed entry.
const RVideoCodec& CodecAt(int index) {
    const auto& codecs = AviCodecs();
    return codecs[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(codecs.size()) - 1))];
}
} // namespace

void TCompressorDialog::CompressorChange() {
    const RVideoCodec& c = CodecAt(Compressor->currentIndex());
    QualityLabel->setEnabled(c.quality);
    Quality->setEnabled(c.quality);
    KeyFrames->setEnabled(c.keyFrames);
    KeyFrameEvery->setEnabled(c.keyFrames && KeyFrames->isChecked());
    DataRate->setEnabled(c.dataRate);
    DataRateValue->setEnabled(c.dataRate && DataRate->isChecked());
    // Lowering the maximum also lowers the value: 500000 entered for H.264 becomes 262143 on
    // switching to Motion JPEG, and stays so on switching back.
    if (c.dataRate) DataRateValue->setMaximum(c.maxDataRate);
}

RAviChoice TCompressorDialog::Choice() const {
    RAviChoice r;
    r.codec = CodecAt(Compressor->currentIndex());
    // Settings not taken keep the RVideoOptions defaults (-1, 0, 0), which leave the choice to the
    // codec.
    if (r.codec.quality) r.options.quality = Quality->value();
    // A greyed-out check box can still be checked from an earlier codec, so the codec's own flag
    // is tested too.
    if (r.codec.keyFrames && KeyFrames->isChecked()) r.options.keyFrameEvery = KeyFrameEvery->value();
    if (r.codec.dataRate && DataRate->isChecked()) r.options.dataRate = DataRateValue->value();
    return r;
}
