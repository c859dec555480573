// The live velocity view: drawn on the UI thread from the picture the
// solver thread leaves at every step boundary, while the solver goes on.
// The solver's headers come before Qt's, whose `slots` macro they must not meet.
#include "solver/Vela.h"

#include "editor/ui/DomainEditor.h"

#include <QFont>
#include <QPainter>
#include <QTimer>

namespace {

class DrawingFlag {
public:
    explicit DrawingFlag(std::atomic<int32_t>& flag) : flag_(flag) { flag_.store(1); }
    ~DrawingFlag() { flag_.store(0); }
    DrawingFlag(const DrawingFlag&) = delete;
    DrawingFlag& operator=(const DrawingFlag&) = delete;

private:
    std::atomic<int32_t>& flag_;
};

} // namespace

void TDomainEditor::drawVelocity(QPainter& canvas) {
    canvas.fillRect(QRect(QPoint(0, 0), main.PaintBox1->size()), Qt::white);
    if (!main.coord) return;
    DrawingFlag busy(main.drawingVelocity);
    const RVelocityBuffer& buffer = main.run.velocityView;
    // The buffer's lock is held only for the copy, never for an iteration:
    // the picture is that of the last step begun. A new run's empty buffer
    // shows nothing, not the previous run's last picture.
    if (!main.run.solver) {
        velocityPicture_ = editor::RVelocityPicture{};
    } else if (buffer.CopyIfNew(velocityPicture_.serial, velocityFrame_)) {
        try {
            editor::VelocityPicture(*main.run.solver, velocityFrame_, velocityPicture_,
                                    velocityVectors_);
        } catch (const std::exception&) {
            velocityPicture_ = editor::RVelocityPicture{};
            velocityPicture_.serial = velocityFrame_.serial;
        }
    }
    // A step that began while this picture was drawn found no wake-up (the
    // solver does not wake the view while it draws): ask for it now.
    if (main.run.solver && buffer.Serial() != velocityPicture_.serial && !velocityRepaintPending_) {
        velocityRepaintPending_ = true;
        QTimer::singleShot(0, this, [this] {
            velocityRepaintPending_ = false;
            if (main.RunShown() && main.PaintBox1) main.PaintBox1->update();
        });
    }
    const RCoord& c = *main.coord;
    const editor::RVelocityPicture& pic = velocityPicture_;
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(QPen(QColor(166, 202, 240), 1));
    for (const auto& e : pic.edges)
        canvas.drawLine(c.calcPX(e[0]), c.calcPY(e[1]), c.calcPX(e[2]), c.calcPY(e[3]));
    canvas.setPen(QPen(pic.heatFlux ? QColor(255, 0, 0) : QColor(0, 0, 255), 1));
    for (const editor::RVelocityArrow& a : pic.arrows) {
        const QPoint q(c.calcPX(a.qx), c.calcPY(a.qy));
        canvas.drawLine(QPoint(c.calcPX(a.px), c.calcPY(a.py)), q);
        if (a.head) {
            const QPoint head[3] = {QPoint(c.calcPX(a.ax), c.calcPY(a.ay)), q,
                                    QPoint(c.calcPX(a.bx), c.calcPY(a.by))};
            canvas.drawPolyline(head, 3);
        }
    }
    if (!pic.timeText.empty()) {
        QFont font = canvas.font();
        font.setPointSize(10);
        canvas.setFont(font);
        canvas.setPen(Qt::black);
        const QString text = QString::fromStdString(pic.timeText);
        const QRect box = canvas.fontMetrics().boundingRect(text);
        canvas.drawText(QRect(10, 10, box.width() + 4, box.height() + 2),
                        Qt::AlignLeft | Qt::AlignTop, text);
    }
}
