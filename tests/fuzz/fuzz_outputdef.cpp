// The output dialog's texts: the first line is the time-header pattern, the
// next lines the field item's definition lines up to a line "@", the rest the
// definition lines of one labelled segment. Every line splits by its rules,
// the pattern formats within its bounds, and a text output of a small field
// file writes nothing or a file that starts with the header as formatted.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/NumberFormat.h"
#include "results/TextOutput.h"
#include "tests/fuzz/FuzzFolder.h"
#include "tests/results/field_fixture_support.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    for (;;) {
        const size_t eol = text.find('\n');
        lines.emplace_back(text.substr(0, eol));
        if (eol == std::string_view::npos) return lines;
        text.remove_prefix(eol + 1);
    }
}

void checkPattern(const std::string& pattern, double value) {
    const std::string out = platform::FormatFloatPattern(pattern, value);
    // One number of at most 100 digits of width and precision: a double's
    // 309 integer digits, the point and 100 decimals at the most.
    check(out.size() <= pattern.size() + 420);
    if (pattern.find('%') == std::string::npos) check(out == pattern);
}

void checkLine(const std::string& line) {
    std::string expr, title;
    int n = -1;
    if (SplitDefinitionLine(line, expr, title, n)) return;
    check(expr.size() >= 3 && expr.front() == '(' && expr.back() == ')');
    check(expr.find(' ') == std::string::npos);
    check(title.empty() || (static_cast<unsigned char>(title.front()) > ' ' &&
                            static_cast<unsigned char>(title.back()) > ' '));
    check(title.size() < line.size());
}

// Two cells' worth of mesh (Grid(2, 1)) with one record, and a labelled
// segment along its bottom edge.
struct Fixture {
    fieldfixture::Mesh mesh = fieldfixture::Grid(2, 1);
    std::string field = fuzzfolder::path("out.TVO");
    RLabeledSegment bottom;
    Fixture() {
        std::string text = fieldfixture::Header(mesh, 1, 1, 0, 0);
        fieldfixture::Record rec;
        rec.time = 0.125;
        rec.cell = [](size_t c) {
            return std::array<double, 10>{c + 1.0, 1, 0.25 * c, -1, 0, 0, 1, 0.001, 0, 0};
        };
        rec.face = [](size_t) { return std::array<double, 4>{1, -2, 0, 0}; };
        rec.temperature = [](size_t c) {
            return std::array<double, 5>{20 + 2.5 * c, 0.6, 0, 0, 4200};
        };
        text += fieldfixture::RecordText(mesh, rec);
        std::ofstream(field, std::ios::binary) << text;
        bottom.name = "bottom";
        for (size_t f = 0; f < mesh.faceNodes.size(); ++f)
            if (mesh.points[size_t(mesh.faceNodes[f][0])][1] == 0 &&
                mesh.points[size_t(mesh.faceNodes[f][1])][1] == 0) {
                bottom.faces.push_back(static_cast<int>(f));
                bottom.orient.push_back(mesh.faceNodes[f][0] < mesh.faceNodes[f][1] ? 0 : 1);
            }
        bottom.count = static_cast<int>(bottom.faces.size());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Fixture fixture;
    const std::string_view text(reinterpret_cast<const char*>(data), data ? size : 0);
    const std::vector<std::string> lines = splitLines(text);

    double value = 0.125;
    if (size >= 8) std::memcpy(&value, data + size - 8, 8);
    for (double v : {value, 0.0, -1.5e308, 4.9e-324, 1.0 / 0.0, 0.0 / 0.0})
        checkPattern(lines[0], v);

    RDocument doc;
    doc.docFolder = fuzzfolder::folder() + "/";
    doc.docFileName = "out.TVL";
    doc.hasFileName = true;
    doc.labeledSegments.push_back(fixture.bottom);
    doc.labeledSegmentCount = 1;
    RResultModel model;
    RTextOutput out(doc, model);
    out.fieldFilePath = fixture.field;
    out.settings.timeHeader = lines[0];
    out.settings.itemText.assign(2, {});
    out.settings.selCells = {0, 3, 1};
    size_t item = 0;
    for (size_t i = 1; i < lines.size() && i < 40; ++i) {
        checkLine(lines[i]);
        if (lines[i] == "@") item = 1;
        else out.settings.itemText[item].push_back(lines[i]);
    }
    const std::string target = fuzzfolder::path("out.txt");
    std::remove(target.c_str());
    const ROutputResult r = out.SaveTextFile(target, platform::TextEncoding::UTF8());
    std::ifstream in(target, std::ios::binary);
    const std::string written(std::istreambuf_iterator<char>(in), {});
    // What was written before a failing definition or record stays.
    if (r == ROutputResult::NoData || r == ROutputResult::WriteFailed) check(written.empty());
    if (written.empty()) {
        check(r != ROutputResult::Completed);
        return 0;
    }
    std::string head = "\xEF\xBB\xBF";
    if (!lines[0].empty()) head += platform::FormatFloatPattern(lines[0], 0.125) + "\r\n";
    check(written.compare(0, head.size(), head) == 0);
    return 0;
}
