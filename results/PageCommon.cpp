#include "results/PageCommon.h"

#include "platform/EncodingDetect.h"
#include "plotpage/QuillPage.h"
#include "results/RecordWalk.h"

#include <limits>

bool PlotRecords(RResultModel& m, const RDocument& doc, const std::function<int()>& reopen,
                 const std::function<bool()>& plot,
                 const std::function<void(const RRecordWalk&)>& ended) {
    double prev = std::numeric_limits<double>::lowest();
    RRecordWalk walk(m, reopen);
    while (walk.Next()) {
        if (doc.plotLastStepOnly == 0 && m.resultTime > prev + doc.plotInterval * 0.999999) {
            if (!plot()) return false;
            prev = m.resultTime;
        }
    }
    if (ended) ended(walk);
    const bool last = walk.Complete() > 0 && (!walk.Damaged() || walk.RestoreLast());
    m.CloseReader();
    return !(doc.plotLastStepOnly == 1 && last && !plot());
}

namespace {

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
        if (sample.size() >= platform::kDetectBytes || isUtf8(s)) return;
        sample += s;
        sample += '\n';
    };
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
    if (k == Kind::ANSI || k == Kind::UTF8 || k == Kind::ASCII || !d.encoding.isSupported())
        return platform::TextEncoding::Named("CP1252"); // no guess: the Western page
    return d.encoding;
}

std::string PageText(const RDocument& doc, const std::string& text) {
    if (isUtf8(text)) return text;
    return platform::DecodeText(text, DocumentTextEncoding(doc));
}

void DrawPageTitle(RQuillPage* page, const std::string& text) {
    page->symbolEx(20.0, 200.0, 5.0, std::string_view(text), 0.0,
                   static_cast<int32_t>(text.size()));
}
