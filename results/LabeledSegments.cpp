#include "results/LabeledSegments.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <unordered_map>

namespace {

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Lowest face index per unordered pair of grid points.
class FaceLookup {
public:
    explicit FaceLookup(const RResultModel& m) {
        map_.reserve(m.resultFaces.size());
        for (size_t f = 0; f < m.resultFaces.size(); ++f) {
            const RFaceResult& face = m.resultFaces[f];
            map_.try_emplace(key(face.node[0], face.node[1]), static_cast<int32_t>(f));
        }
    }
    int32_t find(int32_t a, int32_t b) const {
        auto it = map_.find(key(a, b));
        return it == map_.end() ? -1 : it->second;
    }

private:
    static uint64_t key(int32_t a, int32_t b) {
        const uint32_t lo = static_cast<uint32_t>(std::min(a, b));
        const uint32_t hi = static_cast<uint32_t>(std::max(a, b));
        return (static_cast<uint64_t>(lo) << 32) | hi;
    }
    std::unordered_map<uint64_t, int32_t> map_;
};

} // namespace

bool SameLabel(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

void DeleteLabeledSegment(RDocument& doc) {
    doc.DeleteLabeledSegment();
    doc.labeledSegmentCount = 0;
}

int SegSort(const RDocument& doc, int label, int& count, std::vector<int32_t>& points) {
    count = 0;
    points.clear();
    if (!doc.delaunay || label < 0 || label >= static_cast<int>(doc.integTable1().size())) return 0;
    const std::vector<int>& list = doc.integTable1()[static_cast<size_t>(label)].list;
    if (list.empty()) return 0;
    // The table's numbers are the domain model's; the file's are 3 less.
    auto point = [&list](size_t i) {
        const int64_t v = std::llabs(static_cast<int64_t>(list[i])) - 3;
        return static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(v, INT32_MAX), INT32_MIN));
    };
    // Runs end at the negated entries and at the end of the list.
    struct Run {
        size_t begin, end; // inclusive
        bool used = false;
    };
    std::vector<Run> runs;
    size_t begin = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] < 0 || i + 1 == list.size()) {
            runs.push_back({begin, i});
            begin = i + 1;
        }
    }
    std::deque<int32_t> chain;
    for (size_t i = runs[0].begin; i <= runs[0].end; ++i)
        chain.push_back(point(i));
    runs[0].used = true;
    bool joined = true;
    while (joined) {
        joined = false;
        for (size_t r = 1; r < runs.size(); ++r) {
            Run& run = runs[r];
            if (run.used) continue;
            const int32_t E = point(run.begin), I = point(run.end);
            if (E == chain.front()) {
                // In front, reversed: I ... E, E shared.
                for (size_t i = run.begin + 1; i <= run.end; ++i)
                    chain.push_front(point(i));
            } else if (I == chain.front()) {
                // In front in stored order: E ... I, I shared.
                for (size_t i = run.end; i-- > run.begin;)
                    chain.push_front(point(i));
            } else if (E == chain.back()) {
                for (size_t i = run.begin + 1; i <= run.end; ++i)
                    chain.push_back(point(i));
            } else if (I == chain.back()) {
                for (size_t i = run.end; i-- > run.begin;)
                    chain.push_back(point(i));
            } else {
                continue;
            }
            run.used = true;
            joined = true;
        }
    }
    points.assign(chain.begin(), chain.end());
    count = static_cast<int>(points.size());
    int unused = 0;
    for (const Run& r : runs)
        if (!r.used) ++unused;
    return unused;
}

void SetLabeledSegment(RDocument& doc, const RResultModel& model) {
    const size_t n = doc.delaunay ? doc.integTable1().size() : 0;
    doc.labeledSegments.assign(n, RLabeledSegment{});
    doc.labeledSegmentCount = static_cast<int32_t>(n);
    const FaceLookup faces(model);
    std::vector<int32_t> points;
    for (size_t k = 0; k < n; ++k) {
        RLabeledSegment& seg = doc.labeledSegments[k];
        seg.name = doc.integTable1()[k].name;
        int count = 0;
        if (SegSort(doc, static_cast<int>(k), count, points) != 0 || count < 2) continue;
        seg.faces.resize(static_cast<size_t>(count - 1));
        seg.orient.resize(static_cast<size_t>(count - 1));
        bool complete = true;
        for (size_t i = 0; i + 1 < static_cast<size_t>(count); ++i) {
            const int32_t f = faces.find(points[i], points[i + 1]);
            if (f < 0) {
                complete = false;
                break;
            }
            seg.faces[i] = f;
            seg.orient[i] = model.resultFaces[static_cast<size_t>(f)].node[0] == points[i] ? 0 : 1;
        }
        if (!complete) {
            // A chain must never name a face that does not exist.
            seg.faces.clear();
            seg.orient.clear();
            continue;
        }
        seg.count = count - 1;
    }

    // One plot definition per label, after "Field Plot"; a definition whose
    // name matches a label (without regard to case) is carried over under the
    // label's spelling, so that every later lookup finds it by the label.
    const size_t stored = std::min(doc.plotSettingName.size(), doc.plotSettingText.size());
    std::vector<bool> taken(stored, false);
    std::vector<std::string> names;
    std::vector<RStringList> texts;
    if (doc.plotSettingCount() > 0) {
        names.push_back(doc.plotSettingName[0]);
        texts.push_back(stored > 0 ? doc.plotSettingText[0] : RStringList{});
        if (stored > 0) taken[0] = true;
    } else {
        names.push_back("Field Plot");
        texts.emplace_back();
    }
    for (size_t k = 0; k < n; ++k) {
        const std::string& label = doc.labeledSegments[k].name;
        names.push_back(label);
        texts.emplace_back();
        for (size_t j = 1; j < stored; ++j) {
            if (!taken[j] && SameLabel(doc.plotSettingName[j], label)) {
                texts.back() = doc.plotSettingText[j];
                taken[j] = true;
                break;
            }
        }
    }
    // What the user wrote for a label the drawing no longer has (renamed,
    // deleted, or a second definition of one label) stays as stored, after
    // the current labels, so renaming the label back finds it again. A
    // definition without lines holds nothing to lose.
    for (size_t j = 1; j < stored; ++j) {
        if (taken[j] || doc.plotSettingText[j].empty()) continue;
        names.push_back(doc.plotSettingName[j]);
        texts.push_back(doc.plotSettingText[j]);
    }
    doc.plotSettingName = std::move(names);
    doc.plotSettingText = std::move(texts);
}
