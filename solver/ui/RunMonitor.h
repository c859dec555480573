#pragma once
// The run monitor card and the run memo as a run's view: the value labels,
// the progress bar and the memo of the main window. What the window itself
// changes when a run starts and ends (menus, tool buttons, the card) it
// supplies as calls.
#include "solver/RunRoad.h"

#include <array>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;

class TRunMonitor : public RRunView {
public:
    TRunMonitor(QPlainTextEdit* memo, const std::array<QLabel*, 25>& labels,
                QProgressBar* progress);

    void ClearMemo() override;
    void AddMemoLine(const std::string& text) override;
    int MemoLineCount() const override;
    std::string MemoText() const override;
    void SetMemoText(const std::string& text) override;
    void ShowMonitor(const std::array<std::string, 25>& labels) override;
    void SetProgress(int position) override;
    void EnterRunState() override;
    void LeaveRunState() override;
    void UpdateCanvas() override;
    void RunEnded(const RRunSummary& summary) override;
    // Scrolls the memo to its last line.
    void ShowMemoEnd();
    // What the status bar says about how a run ended.
    static std::string EndText(const RRunSummary& summary);

    std::function<void(bool running)> setRunState;
    std::function<void()> repaint;
    std::function<void(const RRunSummary&)> ended;

private:
    QPlainTextEdit* memo_;
    std::array<QLabel*, 25> labels_;
    QProgressBar* progress_;
};
