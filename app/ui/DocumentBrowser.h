#pragma once
// "TVL Browser": a folder tree under a root folder, one thumbnail per project
// document of the selected folder, an information panel, four sort orders and
// an Open button that opens the chosen document through the main window.
#include "document/DocumentPeek.h"
#include "document/Settings.h"
#include "mesh/Coord.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// One thumbnail: a 150 x 120 picture that reports clicks and double-clicks.
class TThumbnail : public QWidget {
    Q_OBJECT
public:
    explicit TThumbnail(QWidget* parent);
    QImage picture;
    int tag = -1;

Q_SIGNALS:
    void clicked(TThumbnail* sender);
    void doubleClicked(TThumbnail* sender);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// The panel the thumbnails flow on, left to right and wrapping.
class TFlowPanel : public QWidget {
    Q_OBJECT
public:
    explicit TFlowPanel(QWidget* parent);
    // Places the children in order for the given width.
    void Arrange(int width);
    std::vector<TThumbnail*> items;
};

class TForm30 : public QDialog {
    Q_OBJECT
public:
    // Opens a document for the browser (the main window's OpenSub).
    using OpenDocument = std::function<void(const std::string& path)>;

    // `settings` holds treeRootFolder and thumbnailSortType; `dialogAccepted`
    // is the main window's flag of the dialog protocol.
    TForm30(QWidget* owner, RSettings& settings, int32_t& dialogAccepted, OpenDocument openSub);
    ~TForm30() override;

    std::vector<STVLInfo> infos;
    std::vector<TThumbnail*> thumbnails; // owned by FlowPanel1
    int selectedIndex = -1;
    std::vector<int> sortOrder;
    std::vector<std::string> sortNames;
    std::vector<double> sortDates;
    std::vector<SPrevPoint> previewPoints;
    std::vector<SPrevSegment> previewSegments;
    std::unique_ptr<RCoord> previewCoord;
    // Peek results by path, size and modification time.
    RThumbnailCache thumbnailCache;

    QLineEdit* Edit1 = nullptr;
    QPushButton* SpeedButton1 = nullptr; // "Select Root ..."
    QTreeWidget* TreeView1 = nullptr;
    QToolButton* ToolButton2 = nullptr; // name A to Z
    QToolButton* ToolButton3 = nullptr; // name Z to A
    QToolButton* ToolButton4 = nullptr; // date old to new
    QToolButton* ToolButton5 = nullptr; // date new to old
    QScrollArea* ScrollBox1 = nullptr;
    TFlowPanel* FlowPanel1 = nullptr;
    QLabel* Label2 = nullptr; // name
    QLabel* Label6 = nullptr; // date
    QLabel* Label4 = nullptr; // creator version
    QLabel* Label8 = nullptr; // cell and grid counts
    QLabel* Label9 = nullptr; // description
    QScrollArea* ScrollBox2 = nullptr;
    QPushButton* Button1 = nullptr; // "Open"
    QPushButton* Button2 = nullptr; // "Cancel"
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel0 = nullptr;

    // The node's path relative to the root: ancestors' texts from the top
    // down, then its own, each followed by a separator.
    static std::string FullPathName(const QTreeWidgetItem* node);
    // The status bar's count of the folder's documents: "1 TVL file", "6 TVL files".
    static std::string CountText(size_t count);
    // Adds the sub-folders of `folder` (with trailing separator) under
    // `parent` (top level when null). One level: deeper levels are added
    // when their node is first expanded.
    void DisplayFolder(const std::string& folder, QTreeWidget* tree, QTreeWidgetItem* parent);
    void DisplayPreviewPanel(const std::string& folder);
    void UpdatePreviewPanel();
    void CreateThumbnail(int k, const std::string& path);
    int peekfile(int k, const std::string& path);
    void drawSegment(int i, int width, const QColor& colour, QPainter& canvas);
    void drawArcSegment(QPainter& canvas, double x1, double y1, double x2, double y2, double r,
                        double hx, double hy);

public Q_SLOTS:
    void FormShow();
    void Edit1Change();
    void TreeView1Change(QTreeWidgetItem* node);
    void TreeView1Expanded(QTreeWidgetItem* node);
    void TreeView1Collapsed(QTreeWidgetItem* node);
    void ThumbnailClick(TThumbnail* sender);
    void ThumbnailDblClick(TThumbnail* sender);
    void ToolButton2Click();
    void SpeedButton1Click();
    void Button1Click();
    void Button2Click();
    void FormClose();
    void FlowPanel1CanResize();

protected:
    void fitCaptions();
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void freeThumbnails();
    void clearInformation();
    void frameThumbnail(TThumbnail* thumbnail, bool selected);
    TThumbnail* thumbnailOf(int k) const;
    void arrangeThumbnails();

    RSettings& settings_;
    int32_t& dialogAccepted_;
    OpenDocument openSub_;
    bool closed_ = false;
};

extern TForm30* Form30;
