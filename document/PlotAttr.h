#pragma once
// Entries of the plot pen and font tables that the main window owns and hands
// to the plot window.
#include <cstdint>
#include <string>

using TColor = uint32_t; // 0x00BBGGRR, as the pages store colours

struct TPenAttr {
    double Width = 0; // points
    TColor Color = 0;
};

struct TFontAttr {
    bool Italic = false;
    int32_t Weight = 0; // 400 normal
    std::string FaceName;
    std::string PSFont; // PostScript font name
};
