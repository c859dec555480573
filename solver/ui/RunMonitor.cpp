/*
 * Passes a run's log text, value labels and progress on to Qt widgets held by plain pointer, and
 * its start, end and repaint notices to callbacks that the window sets. A null widget or an unset
 * callback makes the call on it do nothing. Text crosses this boundary as UTF-8 in both
 * directions.
 */
#include "solver/ui/RunMonitor.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTextBlock>

namespace {
QString toQ(const std::string& s) {
    // The explicit length keeps embedded zero bytes, which a bare char pointer would cut at.
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
} // namespace

TRunMonitor::TRunMonitor(QPlainTextEdit* memo, const std::array<QLabel*, 25>& labels,
                         QProgressBar* progress)
    : memo_(memo), labels_(labels), progress_(progress) {}

void TRunMonitor::ClearMemo() {
    if (memo_) memo_->clear();
}

void TRunMonitor::AddMemoLine(const std::string& text) {
    if (!memo_) return;
    QString t = toQ(text);
    // Pairs go first: "a\r\nb" gives two lines, while replacing '\r' first would leave an empty
    // line between them.
    t.replace("\r\n", "\n");
    t.replace('\r', '\n');
    memo_->appendPlainText(t);
}

int TRunMonitor::MemoLineCount() const {
    // An empty document still holds one block, so its count would be 1, not 0.
    if (!memo_ || memo_->document()->isEmpty()) return 0;
    return memo_->document()->blockCount();
}

std::string TRunMonitor::MemoText() const {
    return memo_ ? memo_->toPlainText().toUtf8().toStdString() : std::string();
}

void TRunMonitor::SetMemoText(const std::string& text) {
    if (!memo_) return;
    memo_->setPlainText(toQ(text));
    // Setting the text scrolls to its start; a run's log is read from its end.
    ShowMemoEnd();
}

void TRunMonitor::ShowMemoEnd() {
    if (!memo_) return;
    QTextCursor end = memo_->textCursor();
    end.movePosition(QTextCursor::End);
    memo_->setTextCursor(end);
    memo_->ensureCursorVisible();
    if (QScrollBar* bar = memo_->verticalScrollBar()) bar->setValue(bar->maximum());
    // Following the cursor to the end of a long line can scroll sideways; this brings the line
    // starts back into view.
    if (QScrollBar* bar = memo_->horizontalScrollBar()) bar->setValue(bar->minimum());
}

void TRunMonitor::ShowMonitor(const std::array<std::string, 25>& labels) {
    // An empty string leaves that label's earlier text standing.
    for (size_t k = 0; k < labels.size(); ++k)
        if (labels_[k] && !labels[k].empty()) labels_[k]->setText(toQ(labels[k]));
}

void TRunMonitor::SetProgress(int position) {
    // Clamped to 0..100: 130 shows as 100, -5 as 0.
    if (progress_) progress_->setValue(std::max(0, std::min(100, position)));
}

void TRunMonitor::EnterRunState() {
    // The monitor shows this run's values from its first step on, never
    // the last ones of the run before.
    for (QLabel* label : labels_)
        if (label) label->clear();
    if (setRunState) setRunState(true);
}

void TRunMonitor::LeaveRunState() {
    if (setRunState) setRunState(false);
}

void TRunMonitor::UpdateCanvas() {
    if (repaint) repaint();
}

std::string TRunMonitor::EndText(const RRunSummary& summary) {
    std::string text;
    switch (summary.end) {
    case RRunEnd::Steady:
        text = "Run ended: steady state reached";
        break;
    case RRunEnd::Time:
        text = "Run ended: end time reached";
        break;
    case RRunEnd::Stopped:
        text = "Run stopped by the user";
        break;
    case RRunEnd::Failed:
        text = "Run failed: solver error";
        break;
    case RRunEnd::None:
        text = "Run ended";
        break;
    }
    text += summary.kept ? ", results saved" : ", results not saved";
    return text;
}

void TRunMonitor::RunEnded(const RRunSummary& summary) {
    // Scrolled before the callback, so its handler finds the log at its end.
    ShowMemoEnd();
    if (ended) ended(summary);
}
