// Result viewing: reading a field file of about 10^5 cells with 10 records,
// recording a 20-level contour page of it, and the two searches that replace
// the literal scans (neighbour pairing of the contour engine, the face lookup
// of the labelled segments) against those scans.
//
//   results_bench [grid-side]     (default 224: 2 * 224^2 = 100352 cells)
//   results_bench x <file.TVO>    (reads that file only)
//
// Reading the 618 MB file (header, mesh, 10 records) on one core
// (taskset -c N), CPU seconds (user + sys), best of five, on a shared machine
// (load about 35), the same file for both:
//   item-by-item reader with the general number path    1.60 s
//   value lines in the writer's layout in one pass,
//   header without splitting, arrays on huge pages     1.05 s   (0.63 of it)
// On a quiet core the former reader took 0.9 - 1.0 s.
#include "plotpage/QuillPage.h"
#include "results/ContourEngine.h"
#include "results/LabeledSegments.h"
#include "results/ResultModel.h"
#include "tests/results/field_fixture_support.h"

#include "bench/BenchClock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using benchclock::Clock;
using benchclock::cpuSeconds;
using benchclock::since;

// The contour engine's pairing as the literal scan over later triangles.
void scanPairing(RContour& c) {
    for (RContourTriangle& t : c.triangles)
        t.neighbor[0] = t.neighbor[1] = t.neighbor[2] = -1;
    const int n = c.triangleCount;
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < 3; ++k) {
            RContourTriangle& t = c.triangles[static_cast<size_t>(j)];
            if (t.neighbor[k] != -1) continue;
            const int a = t.vertex[(k + 1) % 3], b = t.vertex[(k + 2) % 3];
            for (int l = j + 1; l < n; ++l) {
                RContourTriangle& u = c.triangles[static_cast<size_t>(l)];
                int slot = -1;
                for (int m = 0; m < 3 && slot < 0; ++m)
                    if (u.vertex[(m + 1) % 3] == b && u.vertex[(m + 2) % 3] == a) slot = m;
                if (slot < 0) continue;
                t.neighbor[k] = l;
                u.neighbor[slot] = j;
                break;
            }
        }
}

std::unique_ptr<RContour> contourOf(const RResultModel& m) {
    auto c = std::make_unique<RContour>(m.resultGridCount, m.resultCellCount, 0);
    for (int i = 0; i < m.resultGridCount; ++i)
        c->SetPointLocation(i, m.resultGrids[static_cast<size_t>(i)].x,
                            m.resultGrids[static_cast<size_t>(i)].y);
    for (int i = 0; i < m.resultCellCount; ++i) {
        const RCellResult& cell = m.resultCells[static_cast<size_t>(i)];
        c->SetTriangleDataEx(i, cell.node[0], cell.node[1], cell.node[2], 1, cell.p);
    }
    c->ElementValueToGridValue();
    return c;
}

} // namespace

int main(int argc, char** argv) {
    // With a second argument: only read that field file (for profiling).
    if (argc > 2) {
        RResultModel m;
        const auto t = Clock::now();
        const std::filesystem::path file(argv[2]);
        if (m.ReadFigData(file.parent_path().string() + "/", file.filename().string()) != figOK)
            return 1;
        int n = 0;
        while (m.ReadOutData() == outOK)
            ++n;
        std::printf("%d records in %.3f s\n", n, since(t));
        return 0;
    }
    const int side = argc > 1 ? std::atoi(argv[1]) : 224;
    const int records = 10;
    fieldfixture::Mesh mesh = fieldfixture::Grid(side, side, 1.0 / side);
    std::string dir =
        (std::filesystem::temp_directory_path() / "tarvo-results-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) return 1;
    const std::string path = dir + "/bench.TVO";
    {
        std::ofstream out(path, std::ios::binary);
        out << fieldfixture::Header(mesh, 1, 1, 0, 1);
        for (int r = 0; r < records; ++r) {
            fieldfixture::Record rec;
            rec.time = r * 0.1;
            rec.cell = [&](size_t c) {
                const auto ctr = mesh.centroid(c);
                const double p = std::sin(6 * ctr[0] + r) * std::cos(5 * ctr[1]);
                return std::array<double, 10>{p, 1000, ctr[1], -ctr[0], 0, 2, 1, 1e-3, 0, -9.8};
            };
            rec.face = [&](size_t f) {
                const auto m = mesh.faceMid(f);
                return std::array<double, 4>{m[1], -m[0], 1000 * m[1], -1000 * m[0]};
            };
            rec.temperature = [&](size_t c) {
                return std::array<double, 5>{20.0 + c % 7, 0.6, 0, 1.5, 4186};
            };
            rec.scalarNames = {"dye"};
            rec.scalar = [&](size_t, size_t c) {
                return std::array<double, 3>{double(c % 11), 0.1, 0};
            };
            out << fieldfixture::RecordText(mesh, rec);
        }
    }
    const double megabytes = std::filesystem::file_size(path) / 1e6;

    std::printf("| case | size | wall s | CPU s |\n|---|---|---|---|\n");
    RResultModel model;
    auto t0 = Clock::now();
    double c0 = cpuSeconds();
    if (model.ReadFigData(dir + "/", "bench.TVO") != figOK) return 1;
    int read = 0;
    while (model.ReadOutData() == outOK)
        ++read;
    model.CloseReader();
    std::printf(
        "| read field file (header, mesh, %d records) | %d cells, %.0f MB | %.3f | %.3f |\n", read,
        model.resultCellCount, megabytes, since(t0), cpuSeconds() - c0);

    auto contour = contourOf(model);
    for (int i = 1; i <= 20; ++i)
        contour->AddContourLevel(-1.0 + 2.0 * i / 21.0);
    TPenAttr pens[10]{};
    TFontAttr fonts[10]{};
    RQuillPage page(1, 297, 210, "mm", pens, fonts);
    t0 = Clock::now();
    c0 = cpuSeconds();
    contour->DrawContour(&page, 20, 20, 240, 190, 1, 2, 0, false, 1, 0, false, 1, 0, 0);
    std::printf("| record 20-level contour page (bands, lines, outline, legend) | %d triangles, "
                "%.1f MB list | %.3f | %.3f |\n",
                contour->triangleCount, page.displayList.size() / 1e6, since(t0),
                cpuSeconds() - c0);

    t0 = Clock::now();
    contour->SetCellAttribute();
    std::printf("| neighbour pairing, sorted directed edges | %d triangles | %.4f | |\n",
                contour->triangleCount, since(t0));
    // Generated meshes list their cells in no spatial order: the triangles are
    // shuffled (a fixed permutation), which is what makes the scan long.
    for (int s : {32, 64, 128}) {
        fieldfixture::Mesh small = fieldfixture::Grid(s, s);
        uint64_t seed = 12345;
        for (size_t i = small.cells.size(); i > 1; --i) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            std::swap(small.cells[i - 1], small.cells[(seed >> 33) % i]);
        }
        RContour a(static_cast<int>(small.points.size()), static_cast<int>(small.cells.size()), 0);
        for (size_t i = 0; i < small.points.size(); ++i)
            a.SetPointLocation(static_cast<int>(i), small.points[i][0], small.points[i][1]);
        for (size_t i = 0; i < small.cells.size(); ++i)
            a.SetTriangleData(static_cast<int>(i), small.cells[i][0], small.cells[i][1],
                              small.cells[i][2], 1);
        t0 = Clock::now();
        a.SetCellAttribute();
        const double sorted = since(t0);
        std::vector<std::array<int, 3>> nb;
        for (const auto& t : a.triangles)
            nb.push_back({t.neighbor[0], t.neighbor[1], t.neighbor[2]});
        t0 = Clock::now();
        scanPairing(a);
        const double scan = since(t0);
        bool same = true;
        for (size_t i = 0; i < nb.size(); ++i)
            for (int k = 0; k < 3; ++k)
                same = same && nb[i][static_cast<size_t>(k)] == a.triangles[i].neighbor[k];
        std::printf(
            "| pairing sorted / literal scan (%s) | %zu triangles | %.5f / %.4f | ratio %.0f |\n",
            same ? "same links" : "LINKS DIFFER", small.cells.size(), sorted, scan, scan / sorted);
    }

    // Face lookup along the whole boundary as one label (one run per side).
    RDocument doc;
    RIntegral label;
    label.name = "wall";
    auto d = [side](int i, int j) { return j * (side + 1) + i + 3; };
    for (int i = 0; i <= side; ++i)
        label.list.push_back(i == side ? -d(i, 0) : d(i, 0));
    for (int j = 0; j <= side; ++j)
        label.list.push_back(j == side ? -d(side, j) : d(side, j));
    for (int i = side; i >= 0; --i)
        label.list.push_back(i == 0 ? -d(i, side) : d(i, side));
    for (int j = side; j >= 0; --j)
        label.list.push_back(d(0, j));
    doc.integTable1().push_back(label);
    t0 = Clock::now();
    SetLabeledSegment(doc, model);
    const double mapped = since(t0);
    int count = 0;
    std::vector<int32_t> chain;
    SegSort(doc, 0, count, chain);
    t0 = Clock::now();
    int found = 0;
    for (int i = 0; i + 1 < count; ++i)
        for (int f = 0; f < model.resultFaceCount; ++f) {
            const RFaceResult& x = model.resultFaces[static_cast<size_t>(f)];
            if ((x.node[0] == chain[i] && x.node[1] == chain[i + 1]) ||
                (x.node[1] == chain[i] && x.node[0] == chain[i + 1])) {
                ++found;
                break;
            }
        }
    const double scanned = since(t0);
    std::printf("| labelled segment faces, map / scan in face order | %d faces on %d faces | "
                "%.4f / %.4f | ratio %.0f |\n",
                doc.labeledSegments[0].count, model.resultFaceCount, mapped, scanned,
                scanned / mapped);
    if (found != doc.labeledSegments[0].count) std::printf("FACE COUNTS DIFFER\n");

    std::error_code ec;
    if (!std::getenv("TARVO_BENCH_KEEP"))
        std::filesystem::remove_all(dir, ec);
    else
        std::printf("kept %s\n", path.c_str());
    return 0;
}
