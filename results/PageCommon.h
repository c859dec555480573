#pragma once
// What the field pages and the segment graphs share: the page starter, the
// outcome of a page run, the walk over the records a run plots, and the texts
// of the document as a page shows them.
#include "document/Document.h"
#include "platform/TextFile.h"
#include "results/ResultModel.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class RQuillPage;
class RRecordWalk;

// Starts a page (width, height, unit); null when it cannot be started.
using RPageStarter = std::function<RQuillPage*(double, double, std::string_view)>;

// Outcome of a page run.
struct RPageRunResult {
    int status = 0;      // 0 done, 1 expression failed, 2 a page could not be started, 3 no file
    std::string message; // the message to show ("Lack of memory", "[ERROR]\r...")
    int plottedRecords = 0;
    // The records ended at one that cannot be read; `note` says after which
    // time (DamagedFieldText). The pages show the complete records before it.
    bool damaged = false;
    std::string note;
    // What the run passed over and the user is told once (the plot window's
    // status line and the log): definition lines the pages cannot use,
    // definitions no labelled segment takes, records out of time order.
    std::vector<std::string> notes;
};

// Records the plot run passed over because their time is not after that of
// the record plotted before them.
struct RSkippedRecords {
    int count = 0;
    double firstTime = 0; // time of the first one passed over
};
// What the user is told about them; empty when there are none.
std::string SkippedRecordsText(const RSkippedRecords& skipped);

// Whether the document asks for the last record only: any stored value but 0,
// as the plot settings dialog shows it.
inline bool PlotLastStepOnly(const RDocument& doc) {
    return doc.plotLastStepOnly != 0;
}

// What the pages of the document will pass over in its plot settings, one
// text each: a definition line they cannot use (of "Field Plot" or of a
// labelled segment), a "last step only" value other than 0 or 1, and the
// definitions (with text) that no labelled segment takes. Called after the
// labelled segments were built.
std::vector<std::string> PlotSettingNotes(const RDocument& doc);

// Closes the model's field reader however the run leaves.
struct RReaderCloser {
    RResultModel& m;
    ~RReaderCloser() { m.CloseReader(); }
};

// Runs `plot` for the records of the open field file that the document
// plots: every record at least the interval after the last plotted one or,
// with "last step only", the last complete record once the walk has ended
// (read again through `reopen` after a damaged record). `ended` sees the walk
// when the records have ended, before the last record is read again;
// `skipped` counts the records passed over for their time order. False as
// soon as `plot` fails.
bool PlotRecords(RResultModel& m, const RDocument& doc, const std::function<int()>& reopen,
                 const std::function<bool()>& plot,
                 const std::function<void(const RRecordWalk&)>& ended = {},
                 RSkippedRecords* skipped = nullptr);

// The encoding of the document's text that is not UTF-8 (text of a document
// written in a Windows code page, kept as read): guessed over that text,
// Windows-1252 when nothing is recognised.
platform::TextEncoding DocumentTextEncoding(const RDocument& doc);
// A title or label of the document as a page shows it: UTF-8 text as it is,
// any other decoded with the document's encoding.
std::string PageText(const RDocument& doc, const std::string& text);

// The title line at the top of a page.
void DrawPageTitle(RQuillPage* page, const std::string& text);
