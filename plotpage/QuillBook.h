#pragma once
// The pages of one plot window without the window: starting a page (plsizeEx,
// NewPage), the page array, the pen and font tables the pages share and the
// zoom new pages start with. The plot window owns one and adds the tabs and
// the printer through its hooks; the result pages and the tests use it alone.
#include "document/PlotAttr.h"
#include "plotpage/QuillPage.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class RQuillBook {
public:
    // The tables belong to the caller and must outlive the book.
    RQuillBook(TPenAttr* pens, TFontAttr* fonts) : pens(pens), fonts(fonts) {}

    // Starts a page of width x height in `unit` ("MM", "CM", "IN", "FT", "M",
    // any case) and records plsize, newpen 1 and plfont 1 on it. Null, with
    // nothing recorded, when the page cannot be made or the unit is unknown.
    // The page stays owned by the book.
    RQuillPage* plsizeEx(double width, double height, std::string_view unit);
    RQuillPage* plsizeEx(double width, double height, const char16_t* unit);

    // Appends a page numbered by the new count. An unknown unit shows
    // "Unrecognized unit :" + unit, calls onUnknownUnit and gives null (the
    // page stays appended); a page that cannot be allocated leaves the array
    // as it was and gives null without a message.
    RQuillPage* NewPage(double width, double height, const std::string& unit);

    int PageCount() const { return static_cast<int>(pages.size()); }
    RQuillPage* Page(int index) const {
        return index >= 0 && index < PageCount() ? pages[static_cast<size_t>(index)].get()
                                                 : nullptr;
    }

    TPenAttr* pens;
    TFontAttr* fonts;
    double zoom = 100; // percent, for new pages
    std::vector<std::unique_ptr<RQuillPage>> pages;

    // Window hooks: the first page's shape sets the printer's orientation;
    // a new page gets its tab and view; an unknown unit closes the window.
    std::function<void(bool landscape)> onOrientation;
    std::function<void(RQuillPage&)> onPageAdded;
    std::function<void()> onUnknownUnit;
};
