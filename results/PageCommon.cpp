/*
 * Gathers what result pages share: choosing which records to plot, wording the notes about what
 * was left out, and turning document text into UTF-8 for drawing. PlotRecords drives the record
 * walk and calls back to the page's own plot function, filling the counts that SkippedRecordsText
 * later words. PlotSettingNotes relies on the order SetLabeledSegment gives the plot definitions,
 * so it has to run after that. PageText converts a string when it is not valid UTF-8, using an
 * encoding guessed from the document as a whole.
 */
#include "results/PageCommon.h"

#include "document/PlotDefinition.h"
#include "platform/EncodingDetect.h"
#include "platform/NumberFormat.h"
#include "plotpage/QuillPage.h"
#include "results/LabeledSegments.h"
#include "results/RecordWalk.h"

#include <algorithm>
#include <limits>

bool PlotRecords(RResultModel& m, const RDocument& doc, const std::function<int()>& reopen,
                 const std::function<bool()>& plot,
                 const std::function<void(const RRecordWalk&)>& ended, RSkippedRecords* skipped) {
    const bool lastOnly = PlotLastStepOnly(doc);
    // The lowest double lets the first record with a finite time pass the interval test.
    double prev = std::numeric_limits<double>::lowest();
    bool plottedOne = false;
    RRecordWalk walk(m, reopen);
    while (walk.Next()) {
        if (lastOnly) continue;
        // The factor just below 1 absorbs rounding: after a plot at 0.2 with interval 0.1, a
        // record at 0.29999999 is still plotted. A false from plot ends the walk without calling
        // ended.
        if (m.resultTime > prev + doc.plotInterval * 0.999999) {
            if (!plot()) return false;
            prev = m.resultTime;
            // With 1.0 plotted and interval 0.5, a record at 1.2 is passed over silently, while
            // one at 1.0 or 0.8 is counted. prev stays at 1.0 meanwhile, so plotting resumes once
            // the time has moved an interval beyond it.
            plottedOne = true;
        } else if (skipped && plottedOne && !(m.resultTime > prev)) {
            // Within the interval is the user's choice; going back in time
            // (a restart from an earlier record, say) is worth a word.
            if (skipped->count++ == 0) skipped->firstTime = m.resultTime;
        }
    }
    if (ended) ended(walk);
    // RestoreLast is called only if the walk met damage and at least one record was complete;
    // without a complete record there is nothing to plot last.
    const bool last = walk.Complete() > 0 && (!walk.Damaged() || walk.RestoreLast());
    m.CloseReader();
    // False means that the plot callback returned false. Having no usable last record still counts
    // as success.
    return !(lastOnly && last && !plot());
}

std::string SkippedRecordsText(const RSkippedRecords& skipped) {
    if (skipped.count == 0) return {};
    return platform::Format("%d", skipped.count) +
           (skipped.count == 1 ? " record is" : " records are") +
           " not plotted: their time is not after that of the record plotted before them "
           "(the first at time=" +
           platform::Format("%15.8E", skipped.firstTime) + ").";
}

std::vector<std::string> PlotSettingNotes(const RDocument& doc) {
    std::vector<std::string> notes;
    if (doc.plotLastStepOnly != 0 && doc.plotLastStepOnly != 1)
        notes.push_back("\"last step only\" is " + platform::Format("%d", doc.plotLastStepOnly) +
                        " in the document: taken as ticked.");
    const size_t stored = std::min(doc.plotSettingName.size(), doc.plotSettingText.size());
    // Definition 0 is the general one and definition k + 1 belongs to label k. Five stored
    // definitions and two labels give used = 3, leaving 3 and 4 as leftovers. The count is clamped
    // by the vector sizes and a negative count is taken as 0, so the indexes stay in range.
    const size_t used =
        std::min(stored, 1 + std::min(static_cast<size_t>(std::max(0, doc.labeledSegmentCount)),
                                      doc.labeledSegments.size()));
    for (size_t k = 0; k < used; ++k)
        for (const std::string& line : doc.plotSettingText[k])
            if (auto why = tarvo::UnusablePlotDefinition(line))
                notes.push_back("Plot definition \"" + line + "\" of \"" + doc.plotSettingName[k] +
                                "\" is skipped: " + *why + ".");
    // Lines holding just blanks do not count as text, so such a leftover definition is not
    // reported.
    auto hasText = [](const RStringList& lines) {
        return std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find_first_not_of(" \t\r") != std::string::npos;
        });
    };
    // A second definition of a label the results have is not drawn either;
    // its reason differs from that of a label they do not have.
    auto labelled = [&doc, used](const std::string& name) {
        // Adding 1 to k instead of subtracting 1 from used avoids unsigned wrap-around when used
        // is 0.
        for (size_t k = 0; k + 1 < used; ++k)
            if (SameLabel(doc.labeledSegments[k].name, name)) return true;
        return false;
    };
    std::string unused, repeated;
    for (size_t k = std::max<size_t>(used, 1); k < stored; ++k) {
        if (!hasText(doc.plotSettingText[k])) continue;
        std::string& list = labelled(doc.plotSettingName[k]) ? repeated : unused;
        list += (list.empty() ? "\"" : ", \"") + doc.plotSettingName[k] + "\"";
    }
    if (!unused.empty())
        notes.push_back("Plot definitions of " + unused +
                        " are not drawn: no labelled segment of the results takes them.");
    if (!repeated.empty())
        notes.push_back("Plot definitions of " + repeated +
                        " are not drawn: an earlier definition of the same label is.");
    return notes;
}

namespace {

// Text counts as UTF-8 when decoding it as such changes nothing; plain ASCII passes too.
bool isUtf8(const std::string& s) {
    return platform::DecodeText(s, platform::TextEncoding::UTF8()) == s;
}

} // namespace

platform::TextEncoding DocumentTextEncoding(const RDocument& doc) {
    // The guess is made over the document's text that is not UTF-8 (a
    // document saved here keeps such text as it was read, under a UTF-8
    // byte-order mark, so the file's head says nothing about it).
    std::string sample;
    auto take = [&](const std::string& s) {
        // The limit is tested before appending, so the last string taken may carry the sample past
        // it.
        if (sample.size() >= platform::kDetectBytes || isUtf8(s)) return;
        sample += s;
        sample += '\n';
    };
    // Plot definitions go first, so they shape the guess if the sample fills up early.
    for (const auto& name : doc.plotSettingName) take(name);
    for (const auto& text : doc.plotSettingText)
        for (const auto& line : text) take(line);
    for (const auto& seg : doc.labeledSegments) take(seg.name);
    for (const auto& line : doc.fileDescription) take(line);
    for (const auto& list : doc.equationList)
        for (const auto& line : list) take(line);
    const platform::DetectedEncoding d = platform::DetectTextEncoding(sample);
    using Kind = platform::TextEncoding::Kind;
    const Kind k = d.encoding.kind();
    // The sample holds only strings that failed the UTF-8 test, so a verdict of UTF-8 or ASCII
    // cannot help decode them.
    if (k == Kind::ANSI || k == Kind::UTF8 || k == Kind::ASCII || !d.encoding.isSupported())
        return platform::TextEncoding::Named("CP1252"); // no guess: the Western page
    return d.encoding;
}

std::string PageText(const RDocument& doc, const std::string& text) {
    // Valid UTF-8 returns early, which spares the scan of the document that each other string
    // costs.
    if (isUtf8(text)) return text;
    return platform::DecodeText(text, DocumentTextEncoding(doc));
}

void DrawPageTitle(RQuillPage* page, const std::string& text) {
    page->symbolEx(20.0, 200.0, 5.0, std::string_view(text), 0.0,
                   static_cast<int32_t>(text.size()));
}
