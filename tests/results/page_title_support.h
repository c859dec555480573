#pragma once
// The title of a recorded result page: the last text placed at (20, 200),
// where the result pages put their titles.
#include "plotpage/DisplayList.h"
#include "plotpage/QuillPage.h"

#include <string>

inline std::string PageTitle(const RQuillPage& page) {
    RDisplayListReader reader(page.displayList);
    RPlotRecord r;
    std::string last;
    while (reader.Next(r) == RDisplayListReader::Status::Record)
        if (r.code == static_cast<int16_t>(PlotCommand::symbol) && r.f[0] == 20.0 &&
            r.f[1] == 200.0) {
            const std::u16string t = r.Text();
            last.assign(t.begin(), t.end());
        }
    return last;
}
