#pragma once
// Text and Tecplot output of the document's field file: the values of user
// expressions per selected cell and per face of every labelled segment, one
// block per time record (also the run's initial-value file), and Tecplot
// data files of the field item (triangle zones) or of one labelled segment
// (point zones).
//
// The writers re-read the field file from its start for every output. A file
// that replaces an older one goes through the atomic replace, so a failed or
// empty output leaves the older file as it was.
#include "document/Document.h"
#include "platform/TextFile.h"
#include "results/ResultModel.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Splits a definition line "expression [# title [# style]]". Returns true for
// a line to skip; for a valid one `expr` is the expression without blanks in
// parentheses and `title` the trimmed title.
bool SplitDefinitionLine(std::string_view line, std::string& expr, std::string& title, int& n);

// The state of the output dialog that the writers read.
struct ROutputSettings {
    // Definition lines; index 0 the field item, i + 1 labelled segment i.
    std::vector<std::vector<std::string>> itemText;
    std::string timeHeader = "<result time=%15.8E>";
    std::string timeFooter = "</result>";
    std::string fieldHeader = "<field_data>";
    std::string fieldFooter = "</field_data>";
    std::string segmentHeader = "<segment_data>";
    std::string segmentFooter = "</segment_data>";
    int32_t fieldLabelRecord = 1;
    int32_t segmentLabelRecord = 1;
    int32_t lastStepOnly = 0;
    std::vector<int32_t> selCells; // 0-based result cells, in output order
};

// How an output ended.
enum class ROutputResult {
    Completed,  // something written, the file is in place
    NoData,     // nothing written; "No data" was shown; an older file is untouched
    EvalFailed, // an expression failed; "[ERROR]" was shown, then "No data" when
                // nothing had been written (no file is left)
    BadField,   // the field file could not be read; its message was shown
    WriteFailed // the file could not be written; a message naming it was shown
};

class RTextOutput {
public:
    RTextOutput(RDocument& doc, RResultModel& model) : doc(doc), model(model) {}

    RDocument& doc;
    RResultModel& model;
    ROutputSettings settings;
    int32_t writtenCount = 0;
    // Shown modally when an output ends with something written (the
    // completion window); unset shows nothing.
    std::function<void()> onCompleted;
    // The busy cursor around an output (set by the window; unset in core).
    std::function<void(bool busy)> onBusy;
    // The field file read; by default the document's ".TVO".
    std::string fieldFilePath;

    ROutputResult SaveTextFile(const std::string& fileName, const platform::TextEncoding& enc);
    ROutputResult SaveTecplotFileField(const std::string& fileName,
                                       const platform::TextEncoding& enc);
    ROutputResult SaveTecplotFileSegment(const std::string& fileName,
                                         const platform::TextEncoding& enc, int segment);

private:
    struct Sink;
    enum class Kind { Text, TecplotField, TecplotSegment };
    ROutputResult run(Kind kind, const std::string& fileName, const platform::TextEncoding& enc,
                      int segment);
    int textOutScalarField(Sink& out);
    int textOutScalarSegment(Sink& out);
    int tecplotOutScalarField(Sink& out);
    int tecplotOutScalarSegment(Sink& out, int segment);
    bool failed(class REquationEval& eval);

    std::vector<std::string> validExprs(int item, std::vector<std::string>* titles) const;
};

// "%15.8E" without the locale, appended to `out` (with `lead` before it).
void AppendE158(std::string& out, double v, char lead);
// The comma-text label record "No.,title,...".
std::string LabelRecord(const std::vector<std::string>& titles);
// A text written between double quotes in a Tecplot file: its own double
// quotes become single quotes, so the reader's string never ends early.
std::string TecplotString(std::string_view text);
