#pragma once
// The plot window: recorded pages, one tab each, looked at with select, pan
// and zoom; copy to the clipboard, page set-up, print and export. Its creator
// constructs it with the pen and font tables, starts and records every page
// through plsizeEx, calls SetInteractiveMode(1) and shows it modally (exec).
// While it exists the global QuillMainForm points to it.
#include "document/PlotAttr.h"
#include "plotpage/QuillBook.h"

#include <QCursor>
#include <QDialog>
#include <QImage>
#include <QPen>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QStatusBar;
class QTabWidget;
class QToolBar;
class TQuillMainForm;
class TQuillPageView;

// The page's paint box: painting and mouse go to its page view.
class TQuillPaintBox : public QWidget {
    Q_OBJECT
public:
    TQuillPaintBox(TQuillPageView* view, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    TQuillPageView* view_;
};

// The screen view of one page: its tab, scroll bars, selection and drag
// state, and the replayed picture kept until page, zoom, scroll or size change.
class TQuillPageView : public QWidget {
    Q_OBJECT
public:
    TQuillPageView(TQuillMainForm* form, RQuillPage* page);

    RQuillPage* page;
    TQuillMainForm* form;
    bool dragging = false;
    QPen savedPen;
    QPoint selection[4]; // p0 drag start, p1 (p2.x, p0.y), p2 drag end, p3 (p0.x, p2.y)
    QPoint panLast;
    bool selectionShown = false;
    TQuillPaintBox* paintBox;
    QScrollBar* scrollBarH;
    QScrollBar* scrollBarV;
    // The page's pixel extent at its zoom: the class library's scroll maxima.
    int maxH = 0, maxV = 0;

    int H() const;
    int V() const;
    // Sets a bar's range 0..vclMax (page extent) and position.
    void SetBarRange(QScrollBar* bar, int vclMax, int position);
    void CalcBarSize();
    void SetSelection(QPoint p0, QPoint p2);

    void PBPaint(QPainter& painter);
    void PBMouseDown(Qt::MouseButton button, QPoint p);
    void PBMouseMove(QPoint p);
    void PBMouseUp(Qt::MouseButton button, QPoint p);
    void SBHScroll(int position);
    void SBVScroll(int position);
    void ZoomIn(QPoint p);
    void ZoomOut(QPoint p);

    // How many times the page has been replayed for the screen (tests and
    // the benchmark watch the cache with it).
    int replays = 0;

private:
    QImage cache_;
    struct Key {
        double zoom = -1;
        int h = -1, v = -1, width = -1, height = -1;
        bool complete = false;
        bool operator==(const Key&) const = default;
    } key_;
    int lastH_ = 0, lastV_ = 0;
};

class TQuillMainForm : public QDialog {
    Q_OBJECT
public:
    // fitWindow 1 sizes the window to the screen; otherwise startupRatio
    // (percent, 100 when 0 or less) gives the zoom, halved until it fits.
    // `screen` overrides the primary screen's size (tests).
    TQuillMainForm(QWidget* owner, TPenAttr* pens, TFontAttr* fonts, int fitWindow,
                   double startupRatio, QSize screen = {});
    ~TQuillMainForm() override;

    struct StartSize {
        int width = 0, height = 0;
        double zoom = 100;
    };
    static StartSize ComputeStartSize(int fitWindow, double startupRatio, int screenWidth,
                                      int screenHeight);

    // Starting pages (see RQuillBook); each new page gets its tab.
    RQuillPage* plsizeEx(double width, double height, std::string_view unit);
    RQuillPage* plsizeEx(double width, double height, const char16_t* unit);
    RQuillPage* NewPage(double width, double height, const std::string& unit);
    void SetInteractiveMode(int on);
    // A note about the pages for the user in the first status panel (the
    // others show the zoom and the pointer); empty clears it.
    void SetStatusNote(const QString& text);

    int PageCount() const { return book.PageCount(); }
    RQuillPage* Page(int index) const { return book.Page(index); }
    TQuillPageView* View(int index) const;
    TQuillPageView* ActiveView() const;

    void SetPenAttr(int index, const TPenAttr& a);
    void GetPenAttr(int index, TPenAttr& a) const;
    void SetFontAttr(int index, const TFontAttr& a);
    void GetFontAttr(int index, TFontAttr& a) const;
    void pl_Initialize();

    // The export and print dialogs, opened modally with this window as owner.
    static std::function<void(TQuillMainForm&)>& ExportDialogFactory();
    static std::function<void(TQuillMainForm&)>& PrintDialogFactory();

    int mouseMode = 0; // 0 select, 1 pan, 2 zoom in, 3 zoom out
    TPenAttr* pens;
    TFontAttr* fonts;
    RQuillBook book;
    std::string documentPath;
    double zoom = 100;

    QCursor cursorPan, cursorPanDrag, cursorZoomIn, cursorZoomOut;

    QMenuBar* MainMenu1;
    QMenu* File1;
    QMenu* Edit1;
    QAction* Export1;
    QAction* PageSetup1;
    QAction* Print1;
    QAction* Close1;
    QAction* Copy1;
    QAction* SelectAll1;
    QToolBar* ToolBar1;
    QActionGroup* toolGroup;
    QAction* ToolButton1;
    QAction* ToolButton2;
    QAction* ToolButton3;
    QTabWidget* PageControl1;
    QStatusBar* StatusBar1;
    QLabel* statusPanel[3];
    QWidget* Panel1;
    QLabel* Label1;
    QProgressBar* ProgressBar1;
    QPushButton* Button1;

    // The smallest zoom (percent) that zooming out can reach.
    static constexpr double kMinZoom = 0.001;

public Q_SLOTS:
    void File1Click();
    void Edit1Click();
    void Export1Click();
    void PageSetup1Click();
    void Print1Click();
    void Close1Click();
    void Copy1Click();
    void SelectAll1Click();
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void PageControl1Change(int index);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void SetPaintBoxCursor(TQuillPageView* v);
    std::vector<TQuillPageView*> views_;
};

// Draws the four cursors of the plot window (open and closed hand,
// magnifier with plus and minus).
QCursor MakeMagnifierCursor(bool plus);
