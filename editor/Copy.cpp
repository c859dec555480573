#include "editor/Copy.h"

#include "editor/AddSegment.h"
#include "editor/CopyConnector.h"
#include "editor/EditLimits.h"
#include "editor/TransformTransaction.h"
#include "mesh/CheckIndex.h"
#include "mesh/DrawingFaces.h"

#include "platform/Prompt.h"

#include <algorithm>
#include <cmath>

namespace {

// The selection lists without entries that name nothing.
std::vector<int> validEntries(const std::vector<int>& list, size_t size) {
    std::vector<int> out;
    out.reserve(list.size());
    for (int i : list)
        if (i >= 0 && static_cast<size_t>(i) < size) out.push_back(i);
    return out;
}

// The candidate record of a segment's copy between two copied points.
RSegment copyCandidate(const RTriangleMesh& m, const RSegment& src, int a, int b, bool mirror) {
    RSegment c;
    c.radius = mirror ? -src.radius : src.radius;
    c.start = a;
    c.end = b;
    c.type = src.type;
    c.division = src.division;
    c.boundaryCode = src.boundaryCode;
    c.bias = src.bias;
    c.visited = -1;
    RTriangleMesh::segmentHandle(m.points[a].x, m.points[a].y, m.points[b].x, m.points[b].y,
                                 c.radius, c.hx, c.hy);
    return c;
}

// Appends a checked candidate and registers it at its ends.
void appendCopy(RTriangleMesh& m, RConnector& conn, RSegment&& c, int region) {
    const int a = c.start, b = c.end;
    m.segments.push_back(std::move(c));
    const int n = static_cast<int>(m.segments.size()) - 1;
    m.points[a].segments.push_back(n);
    m.points[b].segments.push_back(n);
    conn.connect(a, b, region);
}

class PlainCopy {
public:
    PlainCopy(RTriangleMesh& m, const RTransform& t) : m_(m), t_(t), conn_(m) {}

    int run() {
        const std::vector<int> selO = validEntries(m_.selOutlines, m_.outlines.size());
        const std::vector<int> selS = validEntries(m_.selSegments, m_.segments.size());
        const std::vector<int> selP = validEntries(m_.selPoints, m_.points.size());
        for (int k = 1; k <= t_.repeat; ++k) {
            if (k == 1) {
                for (RPoint& p : m_.points)
                    p.mark = -1;
                for (RSegment& s : m_.segments)
                    s.visited = -1;
            } else {
                // Copies are made with no mark, so only what the last
                // repetition marked needs clearing: a pass over the whole
                // growing drawing each time made many repeats quadratic.
                for (int p : markedPoints_)
                    m_.points[p].mark = -1;
                for (int s : markedSegments_)
                    m_.segments[s].visited = -1;
            }
            markedPoints_.clear();
            markedSegments_.clear();
            for (int o : selO) {
                const int reg = m_.outlines[o].region;
                const std::vector<int> loop = m_.outlines[o].segments;
                for (int s : loop)
                    if (s >= 0 && static_cast<size_t>(s) < m_.segments.size())
                        copySegment(s, k, reg);
            }
            // A loose segment's copy that closes a loop makes an outline
            // whose region code is the segment's boundary code.
            for (int s : selS)
                copySegment(s, k, m_.segments[s].boundaryCode);
            for (int p : selP)
                if (m_.points[p].mark < 0 && !copyPoint(p, k)) ++failures_;
        }
        conn_.finish();
        return failures_;
    }

private:
    bool copyPoint(int p, int k) {
        m_.points[p].mark = static_cast<int>(m_.points.size());
        markedPoints_.push_back(p);
        double x, y;
        t_.apply(k, m_.points[p].x, m_.points[p].y, x, y);
        if (!editor::Storable(x) || !editor::Storable(y) || m_.existingPt(x, y, -1) ||
            m_.isOnline(x, y)) {
            m_.points[p].mark = -1;
            return false;
        }
        conn_.addPoint(x, y, m_.points[p].code);
        return true;
    }

    void copySegment(int s, int k, int region) {
        if (m_.segments[s].visited >= 0) return;
        m_.segments[s].visited = static_cast<int>(m_.segments.size());
        markedSegments_.push_back(s);
        for (int p : {m_.segments[s].start, m_.segments[s].end}) {
            if (m_.points.at(p).mark >= 0) continue;
            if (!copyPoint(p, k)) {
                m_.segments[s].visited = -1;
                ++failures_;
                return;
            }
        }
        const RSegment& src = m_.segments[s];
        RSegment c =
            copyCandidate(m_, src, m_.points[src.start].mark, m_.points[src.end].mark, t_.mirror());
        if (!m_.SegmentTotalCheck(&c, -1)) {
            m_.segments[s].visited = -1;
            ++failures_;
            return;
        }
        appendCopy(m_, conn_, std::move(c), region);
    }

    RTriangleMesh& m_;
    const RTransform& t_;
    RConnector conn_;
    int failures_ = 0;
    std::vector<int> markedPoints_, markedSegments_; // set by this repetition
};

class ChainCopy {
public:
    ChainCopy(RTriangleMesh& m, const RTransform& t, std::vector<RAutoConnect>& plan)
        : m_(m), t_(t), plan_(plan), conn_(m) {}

    int run(double delp) {
        plan_.clear();
        const std::vector<int> selO = validEntries(m_.selOutlines, m_.outlines.size());
        const std::vector<int> selS = validEntries(m_.selSegments, m_.segments.size());
        const std::vector<int> selP = validEntries(m_.selPoints, m_.points.size());
        for (ROutline& o : m_.outlines)
            o.copyLink = -1;
        for (RPoint& p : m_.points)
            p.mark = -1;
        for (RSegment& s : m_.segments)
            s.visited = -1;
        for (int r = 1; r <= t_.repeat && failures_ == 0; ++r) {
            for (int o : selO)
                copyOutline(o);
            for (int s : selS)
                if (m_.segments[s].selected) copySelectedSegment(s);
            for (int q : selP) {
                if (!m_.points[q].selected) continue;
                const int src = m_.points[q].mark >= 0 ? m_.points[q].mark : q;
                if (m_.points[src].mark >= 0) continue;
                if (!chainedCopy(src, false))
                    ++failures_;
                else
                    m_.points[q].mark = static_cast<int>(m_.points.size()) - 1;
            }
        }
        // Joining: a refused joining segment is simply missing.
        firstJoin_ = m_.segments.size();
        for (const RAutoConnect& e : plan_) {
            int d = 1;
            if (delp > 0.0) {
                const RPoint& a = m_.points[e.from];
                const RPoint& b = m_.points[e.to];
                double L = 0.0;
                RTriangleMesh::segmentLength(a.x, a.y, b.x, b.y, e.radius, L);
                d = DivisionCount(L / delp);
            }
            double unchanged = delp;
            editor::AddSegment(m_, unchanged, e.from, e.to, e.radius, 0.0, d, 0, 0, false, &conn_);
        }
        conn_.finish();
        return failures_;
    }

private:
    // Copies point p by one step; with deselect p loses its selected flag.
    bool chainedCopy(int p, bool deselect) {
        RPoint& pt = m_.points[p];
        pt.mark = static_cast<int>(m_.points.size());
        if (deselect) pt.selected = false;
        double x, y;
        t_.apply(1, pt.x, pt.y, x, y);
        RAutoConnect e;
        e.from = p;
        e.to = static_cast<int>(m_.points.size());
        if (t_.kind == RTransform::Rotate) {
            e.radius = std::hypot(pt.x - t_.cx, pt.y - t_.cy);
            if (t_.angle < 0) e.radius = -e.radius;
        }
        if (!editor::Storable(x) || !editor::Storable(y) || m_.existingPt(x, y, -1) ||
            m_.isOnline(x, y)) {
            m_.points[p].mark = -1;
            return false;
        }
        plan_.push_back(e);
        conn_.addPoint(x, y, m_.points[p].code);
        return true;
    }

    // Copies the end points of segment s that have no copy yet.
    bool copyEnds(int s) {
        for (int p : {m_.segments[s].start, m_.segments[s].end})
            if (m_.points.at(p).mark < 0 && !chainedCopy(p, true)) return false;
        return true;
    }

    // Builds and checks the copy of s; false when the check refused it.
    bool checkedCandidate(int s, RSegment& c) {
        const RSegment& src = m_.segments[s];
        c = copyCandidate(m_, src, m_.points[src.start].mark, m_.points[src.end].mark, t_.mirror());
        return m_.SegmentTotalCheck(&c, -1);
    }

    void copyOutline(int o) {
        const int src = m_.outlines[o].copyLink >= 0 ? m_.outlines[o].copyLink : o;
        if (src < 0 || static_cast<size_t>(src) >= m_.outlines.size()) return;
        const int reg = m_.outlines[src].region;
        const std::vector<int> loop = m_.outlines[src].segments;
        for (int s : loop) {
            if (s < 0 || static_cast<size_t>(s) >= m_.segments.size()) continue;
            if (m_.segments[s].visited >= 0) continue;
            m_.segments[s].visited = static_cast<int>(m_.segments.size());
            m_.segments[s].selected = false;
            RSegment c;
            if (!copyEnds(s) || !checkedCandidate(s, c)) {
                m_.segments[s].visited = -1;
                ++failures_;
                continue;
            }
            appendCopy(m_, conn_, std::move(c), reg);
            const int made = static_cast<int>(m_.outlines.size()) - 1;
            m_.outlines[src].copyLink = made;
            m_.outlines[o].copyLink = made;
        }
    }

    void copySelectedSegment(int s) {
        const int src = m_.segments[s].visited >= 0 ? m_.segments[s].visited : s;
        m_.segments[src].visited = static_cast<int>(m_.segments.size());
        RSegment c;
        if (!copyEnds(src) || !checkedCandidate(src, c)) {
            m_.segments[src].visited = -1;
            ++failures_;
            return;
        }
        const int region = m_.segments[src].boundaryCode;
        appendCopy(m_, conn_, std::move(c), region);
        m_.segments[s].visited = static_cast<int>(m_.segments.size()) - 1;
    }

public:
    size_t firstJoin() const { return firstJoin_; }

private:
    RTriangleMesh& m_;
    const RTransform& t_;
    std::vector<RAutoConnect>& plan_;
    RConnector conn_;
    int failures_ = 0;
    size_t firstJoin_ = 0; // the joining segments are the last ones appended
};

// What a copy starts from: the distinct points and segments it copies in
// each repetition (the selected outlines' segments, the selected segments,
// their end points and the selected points).
struct RCopySources {
    std::vector<int> points;
    long long segments = 0;
};

RCopySources copySources(const RTriangleMesh& m) {
    RCopySources src;
    std::vector<char> seenP(m.points.size(), 0), seenS(m.segments.size(), 0);
    auto takePoint = [&](int p) {
        if (p < 0 || static_cast<size_t>(p) >= m.points.size() || seenP[p]) return;
        seenP[p] = 1;
        src.points.push_back(p);
    };
    auto takeSegment = [&](int s) {
        if (s < 0 || static_cast<size_t>(s) >= m.segments.size() || seenS[s]) return;
        seenS[s] = 1;
        ++src.segments;
        takePoint(m.segments[s].start);
        takePoint(m.segments[s].end);
    };
    for (int o : validEntries(m.selOutlines, m.outlines.size()))
        for (int s : m.outlines[o].segments)
            takeSegment(s);
    for (int s : validEntries(m.selSegments, m.segments.size()))
        takeSegment(s);
    for (int p : validEntries(m.selPoints, m.points.size()))
        takePoint(p);
    return src;
}

// The drawing bound, before any work: every copy made, and for the
// auto-connected copy every joining segment too.
void requireCopyRoom(const RTriangleMesh& m, const RCopySources& src, const RTransform& t,
                     bool autoConnect) {
    const long long n = t.repeat < 1 ? 1 : t.repeat;
    const long long pts = n * static_cast<long long>(src.points.size());
    const long long segs = n * src.segments + (autoConnect ? pts : 0);
    editor::RequireRoom(m, pts, segs);
}

} // namespace

void CheckCopy(const RTriangleMesh& m, const RTransform& t, bool autoConnect) {
    const RCopySources src = copySources(m);
    requireCopyRoom(m, src, t, autoConnect);
    // Within the bound, so at most as many steps as the drawing may hold.
    for (int p : src.points) {
        double x = m.points[p].x, y = m.points[p].y;
        for (int k = 1; k <= t.repeat; ++k) {
            double X, Y;
            if (autoConnect) {
                // Each repetition copies the one before by one step.
                if (t.kind == RTransform::Rotate && !std::isfinite(std::hypot(x - t.cx, y - t.cy)))
                    throw editor::RRefusedEdit("Invalid Value");
                t.apply(1, x, y, X, Y);
                x = X;
                y = Y;
            } else {
                t.apply(k, m.points[p].x, m.points[p].y, X, Y);
            }
            if (!editor::Storable(X) || !editor::Storable(Y))
                throw editor::RRefusedEdit("Invalid Value");
            if (t.mirror()) break;
        }
    }
}

void CheckMove(const RTriangleMesh& m, const RTransform& t) {
    for (int p : validEntries(m.selPoints, m.points.size())) {
        double x, y;
        t.apply(1, m.points[p].x, m.points[p].y, x, y);
        if (!editor::Storable(x) || !editor::Storable(y))
            throw editor::RRefusedEdit("Invalid Value");
    }
}

bool MoveSelection(RTriangleMesh& m, const RTransform& t) {
    return RunTransaction(m, [&] {
        const std::vector<int> selP = validEntries(m.selPoints, m.points.size());
        const std::vector<int> selS = validEntries(m.selSegments, m.segments.size());
        RModelSnapshot before;
        before.take(m);
        {
            RCheckIndexScope scope(m);
            for (RPoint& p : m.points)
                p.mark = -2;
            for (int i : selP) {
                double x, y;
                t.apply(1, m.points[i].x, m.points[i].y, x, y);
                // A shift beyond the range of numbers would leave a point nowhere.
                if (!editor::Storable(x) || !editor::Storable(y)) {
                    platform::ShowMessage("Invalid Value");
                    before.restore(m);
                    return false;
                }
                if (!m.PointTotalCheck(x, y, i, t.mirror() ? 1 : 0)) {
                    before.restore(m);
                    return false;
                }
            }
        }
        before.restore(m);
        m.PushFU();
        if (t.mirror())
            for (int s : selS) {
                RSegment& seg = m.segments[s];
                if (m.points.at(seg.start).selected || m.points.at(seg.end).selected)
                    seg.radius = -seg.radius;
            }
        for (int i : selP) {
            RPoint& p = m.points[i];
            t.apply(1, p.x, p.y, p.x, p.y);
            for (int s : p.segments) {
                RSegment& seg = m.segments.at(s);
                const RPoint& a = m.points.at(seg.start);
                const RPoint& b = m.points.at(seg.end);
                RTriangleMesh::segmentHandle(a.x, a.y, b.x, b.y, seg.radius, seg.hx, seg.hy);
            }
        }
        editor::RequireFinite(m, "Invalid Value");
        return true;
    });
}

namespace {

// The copies' faces, settled once the copy is done: points from np on are
// new, and so are segments from ns on; those from firstJoin on join copies
// to their sources. A copy of faces is faces where the walks are sure (a
// plain copy joins no old point, and its walks close its own loops). A join
// between two pieces that both hold faces (one may lie in a face of the
// other, whose outline the walks do not join to it) is settled, and so is
// every new point and every join where the walks are unsure.
void settleCopiedFaces(RTriangleMesh& m, size_t np, size_t ns, size_t firstJoin) {
    if (m.segments.size() == ns) return;
    std::vector<int> seeds;
    for (size_t p = np; p < m.points.size(); ++p)
        if (FacesUnsureAt(m, static_cast<int>(p))) seeds.push_back(static_cast<int>(p));
    if (firstJoin < m.segments.size()) {
        // The pieces as the segments were added: a piece with as many
        // segments as points or more holds a face.
        const size_t n = m.points.size();
        std::vector<int> parent(n), points(n, 1), segments(n, 0);
        for (size_t p = 0; p < n; ++p)
            parent[p] = static_cast<int>(p);
        auto root = [&](int p) {
            size_t q = static_cast<size_t>(p);
            while (parent[q] != static_cast<int>(q)) {
                parent[q] = parent[static_cast<size_t>(parent[q])];
                q = static_cast<size_t>(parent[q]);
            }
            return q;
        };
        for (size_t s = 0; s < m.segments.size(); ++s) {
            const RSegment& g = m.segments[s];
            const size_t a = root(g.start), b = root(g.end);
            if (s >= firstJoin) {
                const bool bridge = a != b && segments[a] >= points[a] && segments[b] >= points[b];
                if (bridge || FacesUnsureAt(m, g.start) || FacesUnsureAt(m, g.end)) {
                    seeds.push_back(g.start);
                    seeds.push_back(g.end);
                }
            }
            if (a != b) {
                parent[a] = static_cast<int>(b);
                points[b] += points[a];
                segments[b] += segments[a];
            }
            ++segments[b];
        }
    }
    if (!seeds.empty()) SettleOutlineFaces(m, &seeds);
}

} // namespace

int CopySelection(RTriangleMesh& m, const RTransform& t) {
    requireCopyRoom(m, copySources(m), t, false);
    return RunTransaction(m, [&] {
        m.PushFU();
        const size_t np = m.points.size(), ns = m.segments.size();
        int failures = 0;
        {
            RCheckIndexScope scope(m);
            PlainCopy copy(m, t);
            failures = copy.run();
        }
        settleCopiedFaces(m, np, ns, m.segments.size());
        editor::RequireFinite(m, "Invalid Value");
        return failures;
    });
}

int CopySelectionAutoConnect(RTriangleMesh& m, const RTransform& t, double delp,
                             std::vector<RAutoConnect>& plan) {
    requireCopyRoom(m, copySources(m), t, true);
    return RunTransaction(m, [&] {
        m.PushFU();
        const size_t np = m.points.size(), ns = m.segments.size();
        int failures = 0;
        size_t firstJoin = ns;
        {
            RCheckIndexScope scope(m);
            ChainCopy copy(m, t, plan);
            failures = copy.run(delp);
            firstJoin = copy.firstJoin();
        }
        settleCopiedFaces(m, np, ns, firstJoin);
        editor::RequireFinite(m, "Invalid Value");
        return failures;
    });
}
