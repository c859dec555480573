#pragma once
// Plot pages as one PostScript file: a header, a prolog of three text
// procedures and one block per page, every line ending in CR LF. Page units
// are written as they are recorded, followed by the procedure `u` that turns
// them into points.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class RQuillPage;

// Points per page unit ("MM", "CM", "IN", "FT", "M", any case); 0 when unknown.
double PointsPerUnit(std::string_view unit);

// A number as "%15.7E" with a blank before it whatever its size, so it never
// runs into the token before; magnitudes below 1e-99 and values that are not
// finite are written as 0.
std::string PSNumber(double v);

// A font name safe inside "/name findfont": PostScript name characters only
// (printable ASCII without blanks and ()<>[]{}/%), else "Helvetica".
std::string PSFontName(std::string_view name);

// The title line's text with control characters replaced by "?".
std::string PSTitle(std::string_view title);

// Text as the prolog's fonts print it: ISO Latin-1 bytes, "?" for a
// character outside Latin-1.
std::string PSLatin1(std::u16string_view text);

// Where a page lands on the portrait sheet, in points: a landscape page is
// turned a quarter, so it covers height x width.
struct PSSheetBox {
    double width = 0, height = 0;
    bool landscape = false;
};
PSSheetBox PSSheetBoxOf(double width, double height, std::string_view unit);

// Header with the document's page count, bounding box and orientation (of
// the pages to be written, in order), prolog and "%%EndProlog"; CR LF line
// ends.
std::string PostScriptHeader(std::string_view title, const std::vector<PSSheetBox>& pages);

// Result of SavePostScript.
enum PostScriptResult : int32_t {
    psWritten = 0,
    psNoPage = 1,
    psCannotOpen = 2,
    psWriteFailed = 3,
    psDeclined = 4,
};

// Writes pages first, first + step, ... below end (0-based indices into
// `pages`) to `path`. An existing file is replaced only after the question
// path + " already exists. Overwrite?" is answered OK; the file is written
// under a working name and renamed when complete, so a failed write leaves
// no partial file ("Unable to write " + path is shown). `progress` receives
// the percentage after each page (the caller lets the window repaint).
int32_t SavePostScript(const std::string& path, std::string_view title,
                       const std::vector<RQuillPage*>& pages, int first, int end, int step,
                       const std::function<void(int percent)>& progress = {});
