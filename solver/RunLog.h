#pragma once
// The run log ".LOG": the condition summary that opens it and the texts of
// the lines the solver thread writes per step and at the end of a run.
#include <array>
#include <string>
#include <vector>

struct RDocument;
class RVela;

// Writes the condition summary of a prepared solver into a new UTF-8 file at
// `path` (an existing one is replaced when the summary is complete). Throws
// when the file cannot be written.
void ConditionSummary(const RDocument& doc, const RVela& vela, const std::string& path);

// The summary's lines, without the file; `date` is the text of the run's date.
std::vector<std::string> ConditionSummaryLines(const RDocument& doc, const RVela& vela,
                                               const std::string& date);

// Today's date as the log shows it.
std::string RunLogDate();

// The condition text of one boundary condition, as the summary shows it.
std::string FlowConditionText(int kind, const std::array<std::string, 10>& expr);
std::string ScalarConditionText(const char* symbol, int kind,
                                const std::array<std::string, 10>& expr);

// The monitor line of the step just completed. A zero momentum or heat scale
// is set to 1 in the solver before it divides; a zero scalar scale counts as 1.
std::string MonitorString(RVela& vela, bool noFlow, bool heat);

// Lines of the solver thread.
inline constexpr const char* kLogStoppedByUser = "> Stopped by user action";
inline constexpr const char* kLogNormalEndSteady = "> Normal end (steady)";
inline constexpr const char* kLogNormalEndTime = "> Normal end (time)";
std::string IterationLimitLine(const std::string& monitor);
std::string FatalErrorLine(int code);
// The line after "> FATAL ERROR :": what failed.
std::string FatalReasonLine(const std::string& reason);
// %PRINT lines of one step beyond this many are dropped, with a line that
// says how many.
inline constexpr int kMaxPrintLinesPerStep = 1000;
std::string PrintLinesDroppedLine(int dropped);
// True for a line of the evaluator's message list that %PRINT made.
bool IsPrintLine(const std::string& message);
std::string TotalWarningLine(int warningCount);
std::string FloatingPointWarningLine(int count);
std::string ElapsedTimeLine(double elapsedSeconds, double cpuSeconds);
// The evaluator's message list as one text, every line ended by CR LF.
std::string MessageListText(const std::vector<std::string>& messages);
