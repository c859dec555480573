// The live velocity view: drawn on the UI thread from the running solver's
// previous time level while the solver thread goes on.
// The solver's headers come before Qt's, whose `slots` macro they must not meet.
#include "solver/Vela.h"

#include "editor/ui/DomainEditor.h"

#include <QFont>
#include <QPainter>
#include <QTimer>

#include <mutex>

namespace {

// How long a paint that found the solver inside an iteration waits before
// it asks again.
constexpr int kRetryMs = 15;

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
    if (main.run.solver) {
        // The solver holds the lock for a whole iteration: never wait for it
        // here. The last complete picture is shown and a repaint follows.
        std::unique_lock<std::mutex> lock(main.velocityLock, std::try_to_lock);
        if (lock.owns_lock()) {
            try {
                editor::VelocityPicture(*main.run.solver, velocityPicture_, velocityVectors_);
            } catch (const std::exception&) {
                velocityPicture_ = editor::RVelocityPicture{};
            }
        } else if (!velocityRetryPending_) {
            velocityRetryPending_ = true;
            QTimer::singleShot(kRetryMs, this, [this] {
                velocityRetryPending_ = false;
                if (main.RunShown() && main.PaintBox1) main.PaintBox1->update();
            });
        }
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
