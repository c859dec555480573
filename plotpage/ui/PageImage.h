#pragma once
// Recorded pages as pictures: the replay onto a white raster that the export
// dialog saves, and the pages of a book written one PNG file each, for
// looking at results without the window.
#include <QImage>

#include <string>

class RQuillBook;
class RQuillPage;

// Replays `page` onto a white raster of the page's size at `dpi`.
// 0 done, 1 the raster is too large to hold, 3 the list broke off before
// its end of page.
int RenderPageImage(RQuillPage& page, int dpi, QImage& image);

// Name of page `index` (0-based) among the written pictures: "page-001.png".
std::string PagePictureName(int index);

// Writes every page of `book` as `folder`/page-001.png, page-002.png, ...,
// making the folder (and its parents) when missing. Returns the number of
// pictures written, or -1 with `error` naming the path that failed and why.
int WritePagePictures(const RQuillBook& book, const std::string& folder, int dpi,
                      std::string& error);
