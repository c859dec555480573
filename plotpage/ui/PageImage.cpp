/*
 * Replays recorded pages onto white rasters through a canvas over QPainter and writes the pages of
 * a book as numbered PNG files. WritePagePictures takes the pages in order, has RenderPageImage
 * draw each one, encodes the raster in memory and only then opens the target file. The first
 * failure ends the run, and pictures written before it stay in the folder.
 */
#include "plotpage/ui/PageImage.h"

#include "platform/AtomicFile.h"
#include "platform/NumberFormat.h"
#include "plotpage/QuillBook.h"
#include "plotpage/ui/QtPlotCanvas.h"

#include <QBuffer>
#include <QPainter>

#include <filesystem>

int RenderPageImage(RQuillPage& page, int dpi, QImage& image) {
    // screenScale is pixels per page unit at 96 dpi, so a page 297 mm wide at 96 / 25.4 pixels per
    // mm and 300 dpi gives 3507.87, cut to 3507 pixels below.
    const double w = page.width * page.screenScale / 96 * dpi;
    const double h = page.height * page.screenScale / 96 * dpi;
    // Larger rasters than this cannot be held (Qt's limit is 2^31 bytes).
    if (!(w >= 1 && h >= 1 && w * h * 4 < 2147483647.0)) return 1;
    image = QImage(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
    if (image.isNull()) return 1;
    image.fill(Qt::white);
    bool broken;
    {
        QPainter p(&image);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        TQtPlotCanvas canvas(p, QRectF(0, 0, image.width(), image.height()));
        canvas.MoveTo(0, image.height());
        broken = page.DrawCanvas(canvas, 0, 0, 0, dpi, 100);
    }
    return broken ? 3 : 0;
}

std::string PagePictureName(int index) {
    return platform::Format("page-%03d.png", index + 1);
}

int WritePagePictures(const RQuillBook& book, const std::string& folder, int dpi,
                      std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        error = "Cannot create the folder " + folder + (ec ? ": " + ec.message() : "");
        return -1;
    }
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    for (int i = 0; i < book.PageCount(); ++i) {
        const std::string path = base + PagePictureName(i);
        QImage image;
        const int r = RenderPageImage(*book.Page(i), dpi, image);
        if (r != 0) {
            error = (r == 1 ? "Page too large to draw: " : "Page could not be drawn: ") + path;
            return -1;
        }
        // Encoding into memory first means that a failed encode leaves the target path untouched.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) {
            error = "Cannot encode " + path;
            return -1;
        }
        platform::AtomicFile file(path);
        if (file.open()) {
            file.write(bytes.constData(), static_cast<size_t>(bytes.size()));
            file.commit();
        }
        // Checked after the open and the commit together, so a failure of either one ends up here.
        if (file.status() != platform::WriteStatus::Ok) {
            error = "Cannot write " + path +
                    (file.errorText().empty() ? std::string() : " (" + file.errorText() + ")");
            return -1;
        }
    }
    return book.PageCount();
}
