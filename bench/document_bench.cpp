// Saving and opening the largest document the program makes: the mesh
// generator's largest mesh (1,000,000 grid points, 2,000,000 cells) over as
// many segments as it meshes, about 430 MB of text. Times the whole Save
// (checks, text, file written and synced) and the whole Open (file read and
// parsed) on one core, and the text alone each way, and prints the rates of
// Save and Open as the last two lines. Rates are of the process's CPU time
// (one thread), so that other work on the machine does not count; wall
// times are printed beside them.
//
//   document_bench [runs]     (default 3; the best run of each counts)
#include "document/DocumentIO.h"
#include "tests/document/document_largest_support.h"

#include "bench/BenchClock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <time.h>
#include <utility>
#include <unistd.h>

namespace {

using benchclock::Clock;
using benchclock::cpuSeconds;
using benchclock::since;

// Wall and CPU seconds of one call.
template <typename F> std::pair<double, double> timed(F&& f) {
    const auto t0 = Clock::now();
    const double c0 = cpuSeconds();
    f();
    return {since(t0), cpuSeconds() - c0};
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string folder = (std::filesystem::temp_directory_path() /
                                ("tarvo-document-bench-" + std::to_string(getpid())))
                                   .string();
    std::filesystem::create_directories(folder);
    const std::string cwd = std::filesystem::current_path().string();

    tarvo::RDocumentLimits largest = tarvo::kDocumentLimits;
    // The largest mesh over a drawing of 32,000 points and segments: about
    // 430 MB, the size the rates have been measured at.
    constexpr int kDrawing = 32000;
    largest.drawingPoints = kDrawing;
    largest.drawingSegments = kDrawing;
    RDocument doc;
    doctest_largest::fill(doc, largest, false);

    double bestWrite = 1e300, bestRead = 1e300, bestFormat = 1e300, bestParse = 1e300;
    size_t bytes = 0;
    for (int run = 0; run < runs; ++run) {
        int saved = -1, opened = -1;
        const auto save =
            timed([&] { saved = tarvo::SaveDocument(doc, folder, "Largest.TVL", 1010101); });
        if (saved != tarvo::saveOK) {
            std::fprintf(stderr, "save failed\n");
            return 1;
        }
        bytes = static_cast<size_t>(std::filesystem::file_size(folder + "/Largest.TVL"));
        RDocument back;
        const auto open = timed([&] { opened = tarvo::LoadDocument(back, folder, "Largest.TVL"); });
        std::filesystem::current_path(cwd);
        if (opened != tarvo::loadOK || back.mesh->cells.size() != doc.mesh->cells.size()) {
            std::fprintf(stderr, "open failed: %d\n", opened);
            return 1;
        }
        std::string text;
        const auto format = timed([&] { text = tarvo::WriteDocumentText(doc, 1010101); });
        RDocument again;
        const auto parse = timed([&] { opened = tarvo::ReadDocumentText(again, text); });
        std::printf("run %d: %zu bytes; save %.3f s (cpu %.3f), open %.3f s (cpu %.3f); "
                    "text alone: write cpu %.3f s, read cpu %.3f s\n",
                    run + 1, bytes, save.first, save.second, open.first, open.second, format.second,
                    parse.second);
        std::fflush(stdout);
        bestWrite = std::min(bestWrite, save.second);
        bestRead = std::min(bestRead, open.second);
        bestFormat = std::min(bestFormat, format.second);
        bestParse = std::min(bestParse, parse.second);
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    const double mb = static_cast<double>(bytes) / 1e6;
    std::printf("text alone: write MB/s %.1f, read MB/s %.1f\n", mb / bestFormat, mb / bestParse);
    std::printf("write MB/s: %.1f\n", mb / bestWrite);
    std::printf("read MB/s: %.1f\n", mb / bestRead);
    return 0;
}
