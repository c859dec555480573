/*
 * Starts pages for a plot and opens each new page's display list. plsizeEx has NewPage append and
 * number the page, then records the size, pen 1 and font 1, so a later replay has its scale, pen
 * and font before the first drawing record. The orientation hook runs while the array is still
 * empty, before the unit has been checked.
 */
#include "plotpage/QuillBook.h"

#include "platform/Prompt.h"

#include <cstring>
#include <new>

RQuillPage* RQuillBook::plsizeEx(double width, double height, const char16_t* unit) {
    return plsizeEx(width, height, Utf16ToUtf8(unit ? std::u16string_view(unit) : u""));
}

RQuillPage* RQuillBook::plsizeEx(double width, double height, std::string_view unit) {
    if (pages.empty() && onOrientation) onOrientation(width > height);
    RQuillPage* page = NewPage(width, height, std::string(unit));
    if (!page) return nullptr;
    // The unit field holds at most seven bytes and a NUL; a character is
    // never cut in half.
    size_t n = std::min<size_t>(unit.size(), 7);
    while (n > 0 && n < unit.size() && (static_cast<unsigned char>(unit[n]) & 0xC0) == 0x80) --n;
    char field[8] = {};
    std::memcpy(field, unit.data(), n);
    RDisplayListWriter w(page->displayList);
    w.Code(PlotCommand::plsize);
    w.F64(width);
    w.F64(height);
    w.Bytes(field, 8);
    page->newpenEx(1);
    page->plfontEx(1);
    return page;
}

RQuillPage* RQuillBook::NewPage(double width, double height, const std::string& unit) {
    RQuillPage* page = nullptr;
    const size_t before = pages.size();
    try {
        pages.emplace_back();
        pages.back() = std::make_unique<RQuillPage>(PageCount(), width, height, unit, pens, fonts);
        page = pages.back().get();
        page->zoom = zoom;
        if (onPageAdded) onPageAdded(*page);
    } catch (const std::bad_alloc&) {
        // emplace_back may already have added an empty slot when allocating the page itself fails;
        // shrinking to the old count keeps a null entry out of the array.
        pages.resize(before);
        return nullptr;
    }
    if (page->screenScale == 0) {
        platform::ShowMessage("Unrecognized unit :" + unit);
        if (onUnknownUnit) onUnknownUnit();
        return nullptr;
    }
    return page;
}
