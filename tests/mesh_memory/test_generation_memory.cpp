// A generation that runs out of memory, through the generate-mesh dialog: the
// worker ends with a worded message, the mesh is discarded and the program
// goes on. The memory runs out on the worker only: once its first stage has
// shown progress, every large allocation on that thread fails, as when the
// process reaches its address-space limit; the stages' own unwinding then
// meets the shortage again. This program replaces the allocation functions,
// so it runs apart from the other mesh tests.
#include "mesh/ui/MeshGenerationDialog.h"
#include "platform/Prompt.h"
#include "../mesh/delaunay_support.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <cstdlib>
#include <new>

namespace {

thread_local bool memoryShort = false;
// Smaller requests still succeed: the thread's own bookkeeping as it ends
// asks for less.
constexpr std::size_t kLargest = 4096;

void* allocate(std::size_t n) {
    if (memoryShort && n >= kLargest) throw std::bad_alloc();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t n) {
    return allocate(n);
}
void* operator new[](std::size_t n) {
    return allocate(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace {

using namespace meshtest;

// The dialog whose worker runs short of memory once the rough mesh has
// shown `from` of its progress.
class ShortOfMemory : public TForm4 {
public:
    ShortOfMemory(QWidget* owner, RDelaunay* g, int from) : TForm4(owner, g, {3}), from(from) {}
    void showProgress(int position) override {
        TForm4::showProgress(position);
        if (position >= from) memoryShort = true; // on the worker thread
    }

private:
    int from;
};

// A unit square finely divided: its rough mesh files hundreds of cells in
// the ordered list, which the stage must hand back as it unwinds.
void square(Drawing& d) {
    d.polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 300);
    d.finish();
}

TEST(GenerationMemory, RunningOutOfMemoryEndsTheGenerationWithAMessage) {
    QWidget window;
    window.show();
    Drawing d;
    square(d);
    RDelaunay g(&d.m);
    ASSERT_EQ(g.CheckPath(), 0);
    for (int from : {1, 3}) {
        platform::ScriptedPrompt prompt;
        prompt.answer(platform::resOK);
        ShortOfMemory dlg(&window, &g, from);
        EXPECT_EQ(dlg.exec(), QDialog::Rejected) << from;
        EXPECT_EQ(prompt.texts(),
                  (std::vector<std::string>{"There is not enough memory for this mesh."}))
            << from;
        EXPECT_EQ(prompt.unexpected, 0) << from;
        EXPECT_TRUE(g.cancelled()) << from;
        EXPECT_TRUE(d.m.gridPoints.empty()) << from;
        EXPECT_TRUE(d.m.cells.empty()) << from;
        EXPECT_TRUE(window.isVisible()) << from;
    }

    // The generator is whole: the next generation, with memory enough, makes
    // the mesh as one that never ran short.
    Drawing fresh;
    square(fresh);
    RDelaunay reference(&fresh.m);
    ASSERT_EQ(reference.CheckPath(), 0);
    ASSERT_TRUE(reference.generate({3}));
    TForm4 dlg(&window, &g, {3});
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_FALSE(g.cancelled());
    ASSERT_EQ(d.m.cells.size(), fresh.m.cells.size());
    for (size_t i = 0; i < d.m.cells.size(); ++i)
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(d.m.cells[i].vertex[k], fresh.m.cells[i].vertex[k]) << i;
}

} // namespace
