/*
 * Builds whole input files as strings, so a test can write or parse them without stored data. Grid
 * lays out points and cells and calls Mesh::Build, which derives the connectivity that Header and
 * RecordText rely on. Header writes the mesh part once; RecordText output is appended after it,
 * one call per time record, using the same Mesh so that row counts and indices agree. The small
 * formatters append to a caller's string and never clear it, which lets a row grow field by field.
 */
#pragma once
// Field files built in memory in the solver's formats, for the reader's
// tests and benchmark: a mesh of counter-clockwise triangles with the
// neighbours, faces and point-to-cell lists the solver writes, and records
// whose values come from functions of the cell or face.
#include <array>
#include <charconv>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fieldfixture {

// printf's "%23.14E" without the locale: 15 significant digits, a two-digit
// exponent at least.
inline void E23(std::string& out, double v) {
    char buf[64];
    // Precision 14 gives 20 characters for 1.0 (1.00000000000000E+00), so three blanks go in
    // front. Even a negative value with a three-digit exponent takes only 22, so neighbouring
    // numbers in a row stay separated.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    for (char* p = buf; p < r.ptr; ++p)
        if (*p == 'e') *p = 'E';
    const size_t n = static_cast<size_t>(r.ptr - buf);
    if (n < 23) out.append(23 - n, ' ');
    out.append(buf, n);
}

// "%<width>d" with the project's one blank before a value that fills its field.
inline void Int(std::string& out, long long v, int width) {
    const std::string s = std::to_string(v);
    // With width 5, 123 gets two blanks, while 12345 gets one and takes six characters; the row
    // then shifts right instead of running two numbers together.
    if (static_cast<int>(s.size()) < width)
        out.append(static_cast<size_t>(width) - s.size(), ' ');
    else
        out += ' ';
    out += s;
}

struct Mesh {
    std::vector<std::array<double, 2>> points;
    std::vector<std::array<int, 3>> cells; // counter-clockwise
    std::vector<int> region;
    // Derived by Build().
    std::vector<std::array<int, 3>> neighbor, face;
    // Each pair keeps the direction in which the owner cell walks the edge, so the owner lies on
    // its left.
    std::vector<std::array<int, 2>> faceNodes;
    // The owner is the cell that met the edge first; the neighbour stays -1 on the boundary.
    std::vector<int> faceOwner, faceNeighbor;
    std::vector<std::vector<std::pair<int, int>>> pointCells; // (cell, corner)

    // Numbers faces in the order their edges are first met and pairs cells in one pass. Needs
    // points and cells filled in, with every corner a valid point index.
    void Build() {
        const size_t n = cells.size();
        neighbor.assign(n, {-1, -1, -1});
        face.assign(n, {-1, -1, -1});
        pointCells.assign(points.size(), {});
        // Holds only edges still waiting for a second cell.
        std::map<std::pair<int, int>, std::pair<int, int>> edges; // (a,b) -> (cell, k)
        for (size_t c = 0; c < n; ++c) {
            for (int k = 0; k < 3; ++k) {
                pointCells[static_cast<size_t>(cells[c][static_cast<size_t>(k)])].push_back(
                    {static_cast<int>(c), k});
                // Slot k belongs to the edge opposite corner k, in neighbor and face alike.
                const int a = cells[c][static_cast<size_t>((k + 1) % 3)];
                const int b = cells[c][static_cast<size_t>((k + 2) % 3)];
                // Two counter-clockwise cells walk a shared edge in opposite directions, hence the
                // reversed key. In Grid(1, 1), cell 0 is {0,1,3} and stores edge (3,0) at k = 1 as
                // face 1; cell 1 is {0,3,2}, reaches (0,3) at k = 2, finds it, and both cells
                // record each other and share face 1.
                auto it = edges.find({b, a});
                if (it != edges.end()) {
                    const auto [oc, ok] = it->second;
                    neighbor[c][static_cast<size_t>(k)] = oc;
                    neighbor[static_cast<size_t>(oc)][static_cast<size_t>(ok)] =
                        static_cast<int>(c);
                    const int f = face[static_cast<size_t>(oc)][static_cast<size_t>(ok)];
                    face[c][static_cast<size_t>(k)] = f;
                    faceNeighbor[static_cast<size_t>(f)] = static_cast<int>(c);
                    // The pair is complete, so a later cell on the same edge cannot overwrite
                    // these links.
                    edges.erase(it);
                } else {
                    edges[{a, b}] = {static_cast<int>(c), k};
                    face[c][static_cast<size_t>(k)] = static_cast<int>(faceNodes.size());
                    faceNodes.push_back({a, b});
                    faceOwner.push_back(static_cast<int>(c));
                    faceNeighbor.push_back(-1);
                }
            }
        }
        // A caller's regions survive only if there is one per cell; otherwise all become 0.
        if (region.size() != n) region.assign(n, 0);
    }

    std::array<double, 2> centroid(size_t c) const {
        double x = 0, y = 0;
        for (int k = 0; k < 3; ++k) {
            x += points[static_cast<size_t>(cells[c][static_cast<size_t>(k)])][0];
            y += points[static_cast<size_t>(cells[c][static_cast<size_t>(k)])][1];
        }
        return {x / 3.0, y / 3.0};
    }
    std::array<double, 2> faceMid(size_t f) const {
        const auto& a = points[static_cast<size_t>(faceNodes[f][0])];
        const auto& b = points[static_cast<size_t>(faceNodes[f][1])];
        return {(a[0] + b[0]) * 0.5, (a[1] + b[1]) * 0.5};
    }
};

// An nx by ny grid of unit squares over [0, nx] x [0, ny], each split into
// two counter-clockwise triangles.
inline Mesh Grid(int nx, int ny, double h = 1.0) {
    Mesh m;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i)
            m.points.push_back({i * h, j * h});
    // Matches the order above, x running fastest: with nx = 2, id(1, 1) is 4.
    auto id = [nx](int i, int j) { return j * (nx + 1) + i; };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            // Both halves share the diagonal from lower left to upper right. Square (i, j) yields
            // cells 2 * (j * nx + i) and the next one, so with nx = 2 square (1, 0) gives cells 2
            // and 3.
            m.cells.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1)});
            m.cells.push_back({id(i, j), id(i + 1, j + 1), id(i, j + 1)});
        }
    m.Build();
    return m;
}

inline void line(std::string& out, const std::string& l) {
    out += l;
    out += "\r\n";
}

// Header and mesh: version, flags, counts, grid points, cells, faces.
inline std::string Header(const Mesh& m, int flow, int heat, int mode, int uas) {
    std::string out;
    line(out, "01010101");
    line(out, std::to_string(flow) + " " + std::to_string(heat) + " " + std::to_string(mode) + " " +
                  std::to_string(uas));
    line(out, std::to_string(m.points.size()) + "," + std::to_string(m.cells.size()) + "," +
                  std::to_string(m.faceNodes.size()));
    for (size_t i = 0; i < m.points.size(); ++i) {
        std::string l;
        Int(l, static_cast<long long>(i), 5);
        E23(l, m.points[i][0]);
        E23(l, m.points[i][1]);
        E23(l, 0.5);
        Int(l, 0, 6);
        // The count comes before its (cell, corner) pairs because the row length varies from point
        // to point.
        Int(l, static_cast<long long>(m.pointCells[i].size()), 6);
        for (const auto& [c, k] : m.pointCells[i]) {
            Int(l, c, 6);
            Int(l, k, 6);
        }
        line(out, l);
    }
    for (size_t c = 0; c < m.cells.size(); ++c) {
        std::string l;
        Int(l, static_cast<long long>(c), 5);
        for (int k = 0; k < 3; ++k)
            Int(l, m.cells[c][static_cast<size_t>(k)], 6);
        // A side without a neighbour is written as -1, in the same corner order as the vertices
        // and faces.
        for (int k = 0; k < 3; ++k)
            Int(l, m.neighbor[c][static_cast<size_t>(k)], 6);
        for (int k = 0; k < 3; ++k)
            Int(l, m.face[c][static_cast<size_t>(k)], 6);
        const auto ctr = m.centroid(c);
        E23(l, ctr[0]);
        E23(l, ctr[1]);
        E23(l, 0.5);
        Int(l, m.region[c], 6);
        line(out, l);
    }
    // Face rows are comma-separated without padding, unlike the fixed-width rows above.
    for (size_t f = 0; f < m.faceNodes.size(); ++f)
        line(out, std::to_string(f) + "," + std::to_string(m.faceNodes[f][0]) + "," +
                      std::to_string(m.faceNodes[f][1]) + ",1," + std::to_string(m.faceOwner[f]) +
                      "," + std::to_string(m.faceNeighbor[f]));
    return out;
}

// Values of one record. Cells: p, rho, u, v, S, omega, epsilon, mu, fx, fy;
// faces: uf, vf, gf, hf; temperature: T, lambda, q, H, Cp; scalars: phi,
// cphi, Sphi.
struct Record {
    double time = 0;
    int block = 0;
    // RecordText calls these for each index, and an empty std::function throws when called, so
    // cell, face and temperature must be set for a mesh with cells. scalar is needed only when
    // scalarNames has entries.
    std::function<std::array<double, 10>(size_t cell)> cell;
    std::function<std::array<double, 4>(size_t face)> face;
    std::function<std::array<double, 5>(size_t cell)> temperature;
    std::vector<std::string> scalarNames;
    std::function<std::array<double, 3>(size_t scalar, size_t cell)> scalar;
};

inline std::string Time(double t) {
    // "time=%15.7E"
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, t, std::chars_format::scientific, 7);
    for (char* p = buf; p < r.ptr; ++p)
        if (*p == 'e') *p = 'E';
    std::string s(buf, r.ptr);
    // The size test keeps the unsigned subtraction from wrapping. For 1.5 the text 1.5000000E+00
    // has 13 characters and gets two blanks.
    return "time=" + std::string(s.size() < 15 ? 15 - s.size() : 0, ' ') + s;
}

inline std::string RecordText(const Mesh& m, const Record& r) {
    std::string out;
    line(out, Time(r.time));
    line(out, "0,0,1," + std::to_string(r.block));
    line(out, "flow field");
    for (size_t c = 0; c < m.cells.size(); ++c) {
        // An alias, not a new string: the row is appended straight to the record.
        std::string& l = out;
        Int(l, static_cast<long long>(c), 5);
        for (double v : r.cell(c))
            E23(l, v);
        l += "\r\n";
    }
    for (size_t f = 0; f < m.faceNodes.size(); ++f) {
        Int(out, static_cast<long long>(f), 5);
        for (double v : r.face(f))
            E23(out, v);
        out += "\r\n";
    }
    // Each further section opens with its own four-number line and a name line, then has one row
    // per cell.
    line(out, "1,0,1,1");
    line(out, "temperature");
    for (size_t c = 0; c < m.cells.size(); ++c) {
        Int(out, static_cast<long long>(c), 5);
        for (double v : r.temperature(c))
            E23(out, v);
        out += "\r\n";
    }
    for (size_t s = 0; s < r.scalarNames.size(); ++s) {
        line(out, "2,0,1,1");
        line(out, r.scalarNames[s]);
        for (size_t c = 0; c < m.cells.size(); ++c) {
            Int(out, static_cast<long long>(c), 5);
            for (double v : r.scalar(s, c))
                E23(out, v);
            out += "\r\n";
        }
    }
    // Closes the record after however many scalar sections were written, including none.
    line(out, "-1,-1,-1,-1");
    return out;
}

} // namespace fieldfixture
