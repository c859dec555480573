#pragma once
// The box tree and ear test of the boundary recovery's polygon cutting; only
// the rough mesh uses it.
#include "mesh/DelaunayKernel.h"
#include "mesh/Orientation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace meshrecovery {

using meshturn::exactTurn;

// The corners of a side polygon of the boundary recovery while ears are cut
// from it, for the test whether an ear's cell holds another corner. A piece
// that crosses thousands of cells leaves polygons of thousands of corners:
// they are filed in a tree of boxes, so that the test looks at the corners
// near the cell only, and the answer is the one the test over every corner
// gives.
class EarCorners {
public:
    EarCorners(const std::vector<RGridPoint>& gp, const std::vector<RPoly>& list) {
        const int n = static_cast<int>(list.size());
        corners.resize(n);
        links.resize(n);
        count = n;
        fits = true;
        for (int k = 0; k < n; ++k) {
            const RGridPoint& g = gp[list[k].vertex];
            corners[k] = Corner{g.x, g.y, list[k].vertex};
            links[k] = {(k + n - 1) % n, (k + 1) % n};
            fits = fits && inRange(g.x) && inRange(g.y);
        }
        if (fits && n > kTreeFrom) {
            gone.assign(n, 0);
            leafOf.assign(n, -1);
            order.resize(n);
            for (int k = 0; k < n; ++k)
                order[k] = k;
            nodes.reserve(2 * (n / kLeaf) + 2);
            file(0, n, -1);
        }
    }
    // Corners are named by their place in the list at the start; the
    // polygon runs from the first corner left, in list order, round again.
    int size() const { return count; }
    int first() const { return head; }
    int next(int e) const { return links[e][1]; }
    int vertex(int e) const { return corners[e].v; }
    // Takes corner e out of the polygon.
    void erase(int e) {
        const auto [before, after] = links[e];
        links[before][1] = after;
        links[after][0] = before;
        if (e == head) head = after;
        --count;
        if (nodes.empty()) return;
        gone[e] = 1;
        for (int nd = leafOf[e]; nd >= 0; nd = nodes[nd].parent)
            --nodes[nd].alive;
    }
    // Whether corner e and the two after it make a cell that turns `turn`
    // and holds no other corner of the polygon, on its edges neither.
    bool wholeEar(int e, int turn) const {
        const Corner& p0 = corners[e];
        const Corner& p1 = corners[next(e)];
        const Corner& p2 = corners[next(next(e))];
        if (turnOf(p0, p1, p2) != turn) return false;
        if (!nodes.empty()) return !treeHolds(p0, p1, p2, turn);
        for (int j = 0, q = head; j < count; ++j, q = next(q))
            if (holds(p0, p1, p2, corners[q], turn)) return false;
        return true;
    }

private:
    struct Corner {
        double x, y;
        int v; // grid point
    };
    // A box of the tree over order[lo, hi), with its corners still in the polygon.
    struct Node {
        double x0, y0, x1, y1;
        int lo, hi;
        int left = -1, right = -1, parent = -1;
        int alive = 0;
    };
    static constexpr int kLeaf = 8;
    static constexpr int kTreeFrom = 32; // fewer corners are all looked at
    // Coordinates for which the rounded test's bound holds and the exact
    // one is exact: no product or bound comes near under- or overflow.
    static bool inRange(double c) {
        const double a = std::fabs(c);
        return a == 0.0 || (a >= 0x1p-400 && a <= 0x1p400);
    }
    int turnOf(const Corner& a, const Corner& b, const Corner& c) const {
        return fits ? meshturn::turn(a.x, a.y, b.x, b.y, c.x, c.y)
                    : exactTurn(a.x, a.y, b.x, b.y, c.x, c.y);
    }
    // Whether q, another corner than the cell's, lies in the cell or on its edges.
    bool holds(const Corner& p0, const Corner& p1, const Corner& p2, const Corner& q,
               int turn) const {
        if (q.v == p0.v || q.v == p1.v || q.v == p2.v) return false;
        return turnOf(p0, p1, q) != -turn && turnOf(p1, p2, q) != -turn &&
               turnOf(p2, p0, q) != -turn;
    }
    int file(int lo, int hi, int parent) {
        const int at = static_cast<int>(nodes.size());
        Node nd;
        nd.lo = lo;
        nd.hi = hi;
        nd.parent = parent;
        nd.alive = hi - lo;
        nd.x0 = nd.x1 = corners[order[lo]].x;
        nd.y0 = nd.y1 = corners[order[lo]].y;
        for (int k = lo + 1; k < hi; ++k) {
            const Corner& c = corners[order[k]];
            nd.x0 = std::min(nd.x0, c.x);
            nd.x1 = std::max(nd.x1, c.x);
            nd.y0 = std::min(nd.y0, c.y);
            nd.y1 = std::max(nd.y1, c.y);
        }
        nodes.push_back(nd);
        if (hi - lo <= kLeaf) {
            for (int k = lo; k < hi; ++k)
                leafOf[order[k]] = at;
            return at;
        }
        const bool byX = nd.x1 - nd.x0 >= nd.y1 - nd.y0;
        const int mid = lo + (hi - lo) / 2;
        std::nth_element(order.begin() + lo, order.begin() + mid, order.begin() + hi,
                         [&](int u, int w) {
                             return byX ? corners[u].x < corners[w].x
                                        : corners[u].y < corners[w].y;
                         });
        const int left = file(lo, mid, at);
        const int right = file(mid, hi, at);
        nodes[at].left = left;
        nodes[at].right = right;
        return at;
    }
    // Whether the whole box lies strictly beyond the line p -> q, on the side
    // away from a cell that turns `turn`: its corner deepest on the cell's
    // side is tested, and only a sure answer counts.
    static bool beyond(const Node& nd, const Corner& p, const Corner& q, int turn) {
        const double dx = q.x - p.x, dy = q.y - p.y;
        const double cx = (turn > 0 ? dy < 0.0 : dy > 0.0) ? nd.x1 : nd.x0;
        const double cy = (turn > 0 ? dx > 0.0 : dx < 0.0) ? nd.y1 : nd.y0;
        const double l = dx * (cy - p.y);
        const double r = dy * (cx - p.x);
        const double det = l - r;
        const double bound = meshturn::turnErrorBound(l, r);
        return turn > 0 ? det < -bound : det > bound;
    }
    bool treeHolds(const Corner& p0, const Corner& p1, const Corner& p2, int turn) const {
        const double x0 = std::min({p0.x, p1.x, p2.x}), x1 = std::max({p0.x, p1.x, p2.x});
        const double y0 = std::min({p0.y, p1.y, p2.y}), y1 = std::max({p0.y, p1.y, p2.y});
        int stack[128];
        int top = 0;
        stack[top++] = 0;
        while (top > 0) {
            const Node& nd = nodes[stack[--top]];
            if (nd.alive == 0 || nd.x1 < x0 || nd.x0 > x1 || nd.y1 < y0 || nd.y0 > y1) continue;
            if (beyond(nd, p0, p1, turn) || beyond(nd, p1, p2, turn) || beyond(nd, p2, p0, turn))
                continue;
            if (nd.left < 0) {
                for (int k = nd.lo; k < nd.hi; ++k) {
                    const int e = order[k];
                    if (gone[e]) continue;
                    const Corner& q = corners[e];
                    if (q.x < x0 || q.x > x1 || q.y < y0 || q.y > y1) continue;
                    if (holds(p0, p1, p2, q, turn)) return true;
                }
            } else {
                stack[top++] = nd.left;
                stack[top++] = nd.right;
            }
        }
        return false;
    }

    std::vector<Corner> corners;             // as the list had them at the start
    std::vector<std::array<int, 2>> links;   // the corners before and after, while in
    int head = 0;
    int count = 0;
    bool fits = false;
    // The tree, when made: corners by leaf, nodes (the root first), each
    // corner's leaf and whether it is cut away.
    std::vector<int> order;
    std::vector<Node> nodes;
    std::vector<int> leafOf;
    std::vector<unsigned char> gone;
};

} // namespace meshrecovery
