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
};

// Closes the model's field reader however the run leaves.
struct RReaderCloser {
    RResultModel& m;
    ~RReaderCloser() { m.CloseReader(); }
};

// Runs `plot` for the records of the open field file that the document
// plots: every record at least the interval after the last plotted one or,
// with "last step only", the last complete record once the walk has ended
// (read again through `reopen` after a damaged record). `ended` sees the walk
// when the records have ended, before the last record is read again. False
// as soon as `plot` fails.
bool PlotRecords(RResultModel& m, const RDocument& doc, const std::function<int()>& reopen,
                 const std::function<bool()>& plot,
                 const std::function<void(const RRecordWalk&)>& ended = {});

// The encoding of the document's text that is not UTF-8 (text of a document
// written in a Windows code page, kept as read): guessed over that text,
// Windows-1252 when nothing is recognised.
platform::TextEncoding DocumentTextEncoding(const RDocument& doc);
// A title or label of the document as a page shows it: UTF-8 text as it is,
// any other decoded with the document's encoding.
std::string PageText(const RDocument& doc, const std::string& text);

// The title line at the top of a page.
void DrawPageTitle(RQuillPage* page, const std::string& text);
