/*
 * Lets the user pick a root folder, walk its folder tree and open a TVL file from a panel of
 * thumbnails. A change of the root field rebuilds the tree; a change of the current node fills
 * infos with that folder's files, and UpdatePreviewPanel sorts them and draws one thumbnail each.
 * The position of a file in infos is its identity: sortOrder, the thumbnails' tags and
 * selectedIndex all hold such positions. So the thumbnails and the selection are dropped whenever
 * infos is refilled. Open reports the chosen path through openSub_, and each way of closing ends
 * in FormClose, which stores the sort order.
 */
#include "app/ui/DocumentBrowser.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>

#include "mesh/Rounding.h"
#include "mesh/SegmentShape.h"

TForm30* Form30 = nullptr;

namespace fs = std::filesystem;

namespace {

// CreateThumbnail draws with fixed positions that rely on this size: the drawing takes the upper
// 95 pixel rows, and the file name takes rows 102 to 117 of the 120.
constexpr int kThumbWidth = 150;
constexpr int kThumbHeight = 120;

// Item data of a folder node.
constexpr int kFolderRole = Qt::UserRole;        // folder path with trailing separator
constexpr int kCanonicalRole = Qt::UserRole + 1; // the folder with links resolved
constexpr int kFilledRole = Qt::UserRole + 2;    // sub-folders added
constexpr int kRootRole = Qt::UserRole + 3;      // the node of the root folder itself

// Shows the wait cursor for the life of a scope, early returns included. Qt stacks override
// cursors, so nested scopes such as a folder load inside another wait are fine; a copy would
// restore one time too many.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QString qstr(const std::string& text) {
    return QString::fromStdString(text);
}

std::string withSeparator(std::string folder) {
    // An empty folder stays empty; with a separator added it would turn into the file system's
    // root.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string canonicalOf(const std::string& path) {
    std::error_code ec;
    const fs::path p = fs::canonical(path, ec);
    // An empty result stands for a path that does not exist or cannot be resolved; callers have to
    // test for it.
    return ec ? std::string() : p.string();
}

bool hiddenName(const std::string& name) {
    return !name.empty() && name[0] == '.';
}

// Pixel positions of a hostile drawing stay within what the painter handles.
double pixel(int v) {
    return std::clamp(static_cast<double>(v), -100000.0, 100000.0);
}

// A folder holds at least one sub-folder the tree would show.
bool hasSubFolder(const std::string& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    // The loop's own error code ends the walk, while ec2 belongs to a single entry, so one
    // unreadable entry does not hide the folders after it.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code ec2;
        if (!hiddenName(name) && it->is_directory(ec2)) return true;
    }
    return false;
}

} // namespace

// ---- TThumbnail

TThumbnail::TThumbnail(QWidget* parent)
    : QWidget(parent), picture(kThumbWidth, kThumbHeight, QImage::Format_RGB32) {
    // A new QImage has undefined pixels until it is filled.
    picture.fill(Qt::white);
    setFixedSize(kThumbWidth, kThumbHeight);
}

void TThumbnail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, picture);
}

void TThumbnail::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) Q_EMIT clicked(this);
    QWidget::mousePressEvent(event);
}

void TThumbnail::mouseDoubleClickEvent(QMouseEvent* event) {
    // Not passed on: the base class would take it for a further press.
    if (event->button() == Qt::LeftButton) Q_EMIT doubleClicked(this);
    event->accept();
}

// ---- TFlowPanel

TFlowPanel::TFlowPanel(QWidget* parent) : QWidget(parent) {}

void TFlowPanel::Arrange(int width) {
    int x = 0, y = 0;
    for (TThumbnail* t : items) {
        // With a width of 500, three thumbnails stand at x = 0, 150 and 300; the fourth would end
        // at 600 and so starts the row at y = 120. The test x > 0 keeps one thumbnail in each row
        // even when the width is below 150, instead of leaving an empty row first.
        if (x > 0 && x + kThumbWidth > width) {
            x = 0;
            y += kThumbHeight;
        }
        t->move(x, y);
        x += kThumbWidth;
    }
}

// ---- TForm30

std::string TForm30::CountText(size_t count) {
    return std::to_string(count) + (count == 1 ? " TVL file" : " TVL files");
}

TForm30::TForm30(QWidget* owner, RSettings& settings, int32_t& dialogAccepted, OpenDocument openSub)
    : QDialog(owner), settings_(settings), dialogAccepted_(dialogAccepted),
      openSub_(std::move(openSub)) {
    setWindowTitle(QStringLiteral("TVL Browser"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setMinimumSize(600, 500);
    resize(800, 600);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 0);
    auto* body = new QHBoxLayout();
    outer->addLayout(body, 1);

    // Left: the root folder and the folder tree.
    auto* left = new QVBoxLayout();
    body->addLayout(left, 1);
    auto* rootRow = new QHBoxLayout();
    Edit1 = new QLineEdit(this);
    SpeedButton1 = new QPushButton(QStringLiteral("Select Root ..."), this);
    // Enter belongs to the folder field; it must not open the folder chooser.
    SpeedButton1->setAutoDefault(false);
    rootRow->addWidget(Edit1, 1);
    rootRow->addWidget(SpeedButton1);
    left->addLayout(rootRow);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    left->addWidget(TreeView1, 1);

    // Right: sort buttons, thumbnails, information, Open and Cancel.
    auto* right = new QVBoxLayout();
    body->addLayout(right, 2);
    auto* sortRow = new QHBoxLayout();
    auto* sortGroup = new QButtonGroup(this);
    sortGroup->setExclusive(true);
    // The place in this array is also the index into kThumbnailSortNames and the value kept in
    // thumbnailSortType, so the order must agree with FormShow, UpdatePreviewPanel and FormClose.
    QToolButton** buttons[4] = {&ToolButton2, &ToolButton3, &ToolButton4, &ToolButton5};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(kThumbnailSortNames[i]));
        b->setToolTip(QString::fromUtf8(kThumbnailSortNames[i]));
        b->setCheckable(true);
        // Never narrower than the caption: the window widens instead.
        b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        sortGroup->addButton(b, i);
        sortRow->addWidget(b);
        *buttons[i] = b;
    }
    sortRow->addStretch(1);
    right->addLayout(sortRow);

    ScrollBox1 = new QScrollArea(this);
    // The panel's size is set by FlowPanel1CanResize; the scroll area must not stretch it.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FlowPanel1 = new TFlowPanel(ScrollBox1);
    FlowPanel1->resize(kThumbWidth, kThumbHeight);
    ScrollBox1->setWidget(FlowPanel1);
    // The viewport also changes width when the vertical scroll bar comes or goes, which gives the
    // dialog no resize event of its own.
    ScrollBox1->viewport()->installEventFilter(this);
    right->addWidget(ScrollBox1, 3);

    auto* info = new QGridLayout();
    auto caption = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
    Label2 = new QLabel(this);
    Label6 = new QLabel(this);
    Label4 = new QLabel(this);
    Label8 = new QLabel(this);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    Label9 = new QLabel();
    Label9->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label9->setTextFormat(Qt::PlainText);
    // Names, versions and descriptions come from files; as plain text, any tags in them are shown
    // and not interpreted.
    for (QLabel* l : {Label2, Label6, Label4, Label8})
        l->setTextFormat(Qt::PlainText);
    ScrollBox2 = new QScrollArea(this);
    ScrollBox2->setWidgetResizable(true);
    ScrollBox2->setWidget(Label9);
    ScrollBox2->setMinimumHeight(60);
    info->addWidget(caption("Name :"), 0, 0);
    info->addWidget(Label2, 0, 1);
    info->addWidget(Label8, 0, 2);
    info->addWidget(caption("Date :"), 1, 0);
    info->addWidget(Label6, 1, 1, 1, 2);
    info->addWidget(caption("Creator version :"), 2, 0);
    info->addWidget(Label4, 2, 1, 1, 2);
    info->addWidget(caption("Description :"), 3, 0, Qt::AlignTop);
    info->addWidget(ScrollBox2, 3, 1, 1, 2);
    info->setColumnStretch(1, 1);
    right->addLayout(info, 1);

    auto* buttonRow = new QHBoxLayout();
    buttonRow->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("Open"), this);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button1->setEnabled(false);
    buttonRow->addWidget(Button1);
    buttonRow->addWidget(Button2);
    right->addLayout(buttonRow);

    StatusBar1 = new QStatusBar(this);
    StatusPanel0 = new QLabel(StatusBar1);
    StatusBar1->addWidget(StatusPanel0, 1);
    outer->addWidget(StatusBar1);
    fitCaptions();

    connect(Edit1, &QLineEdit::textChanged, this, &TForm30::Edit1Change);
    Edit1->installEventFilter(this);
    connect(SpeedButton1, &QPushButton::clicked, this, &TForm30::SpeedButton1Click);
    connect(TreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { TreeView1Change(current); });
    connect(TreeView1, &QTreeWidget::itemExpanded, this, &TForm30::TreeView1Expanded);
    connect(TreeView1, &QTreeWidget::itemCollapsed, this, &TForm30::TreeView1Collapsed);
    // One handler serves all four buttons: the group has already moved the check mark when this
    // signal comes, and the sort reads the check marks. Checking a button from code, as FormShow
    // does, does not emit it.
    connect(sortGroup, &QButtonGroup::idClicked, this, [this](int) { ToolButton2Click(); });
    connect(Button1, &QPushButton::clicked, this, &TForm30::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm30::Button2Click);
}

TForm30::~TForm30() = default;

void TForm30::showEvent(QShowEvent* event) {
    fitCaptions();
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TForm30::fitCaptions() {
    // At least 600 x 500, and never less than the captions need at the
    // present font: the layout alone does not grow a window whose minimum
    // size is set.
    if (!layout()) return;
    // The larger value is taken for width and height separately: a layout that needs 640 x 480
    // gives 640 x 500. The resize below can only enlarge the window, so a size chosen by the user
    // is kept if it is big enough.
    const QSize least = layout()->totalMinimumSize().expandedTo(QSize(600, 500));
    setMinimumSize(least);
    if (width() < least.width() || height() < least.height()) resize(size().expandedTo(least));
}

void TForm30::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    arrangeThumbnails();
}

bool TForm30::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ScrollBox1->viewport() && event->type() == QEvent::Resize) arrangeThumbnails();
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Take the typed folder (read again, it may have been made
            // meanwhile) and press no button of the dialog.
            Edit1Change();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm30::FormShow() {
    // Arms FormClose again, which does its work once per show.
    closed_ = false;
    dialogAccepted_ = 0;
    // An order outside the four known ones counts as the built-in one.
    const int sort = settings_.thumbnailSortType >= 0 && settings_.thumbnailSortType <= 3
                         ? settings_.thumbnailSortType
                         : 0;
    QToolButton* buttons[4] = {ToolButton2, ToolButton3, ToolButton4, ToolButton5};
    buttons[sort]->setChecked(true);
    // The field reports only real changes of its text. Emptying it first makes the same root
    // folder load again on a second show. The sort button is checked before this, since loading
    // the folder already sorts by it.
    Edit1->setText(QString());
    Edit1->setText(qstr(settings_.treeRootFolder));
    Button1->setEnabled(false);
    Button1->setFocus();
}

void TForm30::Edit1Change() {
    {
        // Clearing the tree would otherwise report current-item changes while its nodes are being
        // deleted; the call below resets the right side once, with no node.
        const QSignalBlocker quiet(TreeView1);
        TreeView1->clear();
    }
    TreeView1Change(nullptr);

    std::string root = Edit1->text().trimmed().toStdString();
    if (root.empty()) return;
    root = withSeparator(root);
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return;

    // The root folder shows under its own name ("/" for the file system's).
    const std::string canonical = canonicalOf(root);
    std::string rootName = fs::path(canonical).filename().string();
    // The root of the file system has no file name part, so its full path "/" serves as the
    // caption. If the path could not be resolved, the typed text is shown.
    if (rootName.empty()) rootName = canonical.empty() ? root : canonical;
    auto* dot = new QTreeWidgetItem(TreeView1, QStringList{qstr(rootName)});
    dot->setData(0, kRootRole, true);
    dot->setData(0, kFolderRole, qstr(root));
    dot->setData(0, kCanonicalRole, qstr(canonical));
    // The root's sub-folders are added beside this node, not under it, so there is nothing to load
    // when it is expanded.
    dot->setData(0, kFilledRole, true);
    dot->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
    DisplayFolder(root, TreeView1, nullptr);
    // Comes last because it triggers TreeView1Change, which lists the root folder's own files.
    TreeView1->setCurrentItem(dot);
}

void TForm30::DisplayFolder(const std::string& folder, QTreeWidget* tree, QTreeWidgetItem* parent) {
    WaitCursor wait;
    // The folders above, with links resolved: a link back to one of them
    // would make the tree endless.
    std::vector<std::string> above;
    for (const QTreeWidgetItem* n = parent; n; n = n->parent())
        above.push_back(n->data(0, kCanonicalRole).toString().toStdString());
    const std::string root = withSeparator(Edit1->text().trimmed().toStdString());
    // The root node is a sibling of the top folders and not their parent, so the walk above does
    // not meet it. Without this entry a link back to the root would be shown as a sub-folder.
    above.push_back(canonicalOf(root));
    above.push_back(canonicalOf(folder));

    std::error_code ec;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code ec2;
        if (name == "." || name == ".." || hiddenName(name) || !it->is_directory(ec2)) continue;
        // The name is appended directly, so `folder` has to end with a separator; the new path
        // ends with one too and can be passed back in when this node is expanded.
        const std::string sub = folder + name + "/";
        const std::string canonical = canonicalOf(sub);
        // An empty path means a folder that cannot be resolved. Such a folder is left out, because
        // a loop through it could not be noticed.
        if (canonical.empty() || std::find(above.begin(), above.end(), canonical) != above.end())
            continue;
        QTreeWidgetItem* node = parent ? new QTreeWidgetItem(parent, QStringList{qstr(name)})
                                       : new QTreeWidgetItem(tree, QStringList{qstr(name)});
        node->setData(0, kFolderRole, qstr(sub));
        node->setData(0, kCanonicalRole, qstr(canonical));
        node->setData(0, kFilledRole, false);
        node->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
        // Looks one level ahead, so that the expand arrow is right although the node's children
        // are read only when it is first expanded.
        node->setChildIndicatorPolicy(hasSubFolder(sub)
                                          ? QTreeWidgetItem::ShowIndicator
                                          : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }
}

std::string TForm30::FullPathName(const QTreeWidgetItem* node) {
    std::string path;
    // Climbs from the node to the top and puts each name in front: "b" below "a" gives "a/b/". The
    // root node adds nothing, so its result is empty and the caller's root path stands alone.
    for (const QTreeWidgetItem* n = node; n; n = n->parent())
        if (!n->data(0, kRootRole).toBool()) path = n->text(0).toStdString() + "/" + path;
    return path;
}

void TForm30::TreeView1Change(QTreeWidgetItem* node) {
    WaitCursor wait;
    // The thumbnails go before infos is emptied, because their tags are positions in it; the
    // selection is such a position too and is reset with them.
    freeThumbnails();
    sortOrder.clear();
    sortNames.clear();
    sortDates.clear();
    infos.clear();
    selectedIndex = -1;
    clearInformation();
    Button1->setEnabled(false);

    if (node) {
        node->setIcon(0, style()->standardIcon(node->isExpanded() ? QStyle::SP_DirOpenIcon
                                                                  : QStyle::SP_DirClosedIcon));
        const std::string root = Edit1->text().trimmed().toStdString();
        if (!root.empty()) {
            // A relative root is made absolute, and "." and ".." are removed by text alone, so
            // links stay as the user sees them in the tree.
            const fs::path full =
                fs::absolute(fs::path(withSeparator(root) + FullPathName(node))).lexically_normal();
            DisplayPreviewPanel(withSeparator(full.string()));
        }
    }
    StatusPanel0->setText(QString::fromStdString(CountText(infos.size())));
}

void TForm30::TreeView1Expanded(QTreeWidgetItem* node) {
    if (!node) return;
    if (!node->data(0, kFilledRole).toBool()) {
        // Each node is read once. Folders made on disk later appear only after the root field is
        // read again and the tree is rebuilt.
        node->setData(0, kFilledRole, true);
        DisplayFolder(node->data(0, kFolderRole).toString().toStdString(), TreeView1, node);
        // The look ahead counts every visible sub-folder, but links back to a folder above are not
        // added, and folders may have vanished since. The arrow would then open nothing, so it is
        // removed.
        if (node->childCount() == 0)
            node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }
    if (node == TreeView1->currentItem())
        node->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
}

void TForm30::TreeView1Collapsed(QTreeWidgetItem* node) {
    if (node && node == TreeView1->currentItem())
        node->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
}

void TForm30::DisplayPreviewPanel(const std::string& folder) {
    infos.clear();
    clearInformation();
    std::error_code ec;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (hiddenName(name)) continue;
        std::string ext = it->path().extension().string();
        // Only the letters a to z are changed, which is enough for ".tvl" and ".Tvl" to match.
        for (char& c : ext)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (ext != ".TVL") continue;
        // Only regular files: a fifo or device with the extension would block.
        struct stat st {};
        if (::stat((folder + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        STVLInfo entry;
        entry.name = name;
        entry.folder = folder;
        // Seconds since 1970 with the nanoseconds as a fraction, so files saved within the same
        // second can still be told apart when sorting by date.
        entry.date = double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) * 1e-9;
        infos.push_back(std::move(entry));
    }
    if (infos.empty()) return;
    sortOrder.resize(infos.size());
    // Starts as 0, 1, 2 and so on, in the order the folder was read. Sorting works on these
    // positions and infos stays as it is, so a tag remains valid in any sort order.
    std::iota(sortOrder.begin(), sortOrder.end(), 0);
    sortDates.clear();
    sortNames.clear();
    for (const STVLInfo& e : infos) {
        sortDates.push_back(e.date);
        sortNames.push_back(e.name);
    }
    thumbnails.reserve(infos.size());
    UpdatePreviewPanel();
}

void TForm30::UpdatePreviewPanel() {
    // Also reached from the sort buttons when the folder has no files or no node is chosen; there
    // is nothing to draw then.
    if (sortOrder.empty() || sortNames.size() < infos.size() || sortDates.size() < infos.size())
        return;
    if (ToolButton2->isChecked())
        hsort(sortOrder, sortNames.data(), 1.0);
    else if (ToolButton3->isChecked())
        hsort(sortOrder, sortNames.data(), -1.0);
    else if (ToolButton4->isChecked())
        hsort(sortOrder, sortDates.data(), 1.0);
    else
        hsort(sortOrder, sortDates.data(), -1.0);

    for (int k : sortOrder) {
        auto* t = new TThumbnail(FlowPanel1);
        t->tag = k;
        // Has to be in the list before CreateThumbnail runs, which finds the widget by its tag.
        thumbnails.push_back(t);
        FlowPanel1->items.push_back(t);
        CreateThumbnail(k, infos[k].folder + infos[k].name);
        connect(t, &TThumbnail::clicked, this, &TForm30::ThumbnailClick);
        connect(t, &TThumbnail::doubleClicked, this, &TForm30::ThumbnailDblClick);
        // A child added to a parent that is already visible stays hidden until it is shown.
        t->show();
    }
    arrangeThumbnails();
}

TThumbnail* TForm30::thumbnailOf(int k) const {
    // Searches by tag because the list is in display order: with names "c", "a", "b" sorted
    // upwards, file 0 is the last thumbnail.
    for (TThumbnail* t : thumbnails)
        if (t->tag == k) return t;
    return nullptr;
}

void TForm30::CreateThumbnail(int k, const std::string& path) {
    TThumbnail* thumb = thumbnailOf(k);
    if (!thumb || k < 0 || k >= static_cast<int>(infos.size())) return;
    thumb->picture.fill(Qt::white);
    {
        // This painter must be gone before frameThumbnail opens its own, since an image takes one
        // painter at a time; that is the reason for the inner block.
        QPainter canvas(&thumb->picture);
        canvas.setPen(Qt::black);
        canvas.drawText(QRect(5, 102, kThumbWidth - 10, 16), Qt::AlignLeft | Qt::AlignTop,
                        qstr(infos[k].name));
        // The name is already drawn at this point, so a file that cannot be read still shows which
        // one it is.
        const int code = peekfile(k, path);
        if (code != peekOK) {
            // A grey circle with a stroke through its centre at (75, 60) marks the file as
            // unreadable. The disabled thumbnail can be neither selected nor opened.
            canvas.setPen(QPen(Qt::gray, 6));
            canvas.setBrush(Qt::NoBrush);
            canvas.drawLine(60, 75, 90, 45);
            canvas.drawEllipse(QRect(QPoint(53, 38), QPoint(97, 82)));
            thumb->setEnabled(false);
        } else {
            canvas.setRenderHint(QPainter::Antialiasing, false);
            // Exists only while this thumbnail is drawn; drawSegment and drawArcSegment do nothing
            // without it. The limits are those of the file, so each drawing is scaled on its own.
            previewCoord = std::make_unique<RCoord>(150, 95);
            previewCoord->margin = 0.15;
            previewCoord->xmax = infos[k].maxX;
            previewCoord->xmin = infos[k].minX;
            previewCoord->ymax = infos[k].maxY;
            previewCoord->ymin = infos[k].minY;
            previewCoord->calcScaleData();
            for (size_t i = 0; i < previewSegments.size(); ++i)
                drawSegment(static_cast<int>(i), 1,
                            previewSegments[i].type == 0 ? QColor(192, 192, 192)
                                                         : QColor(Qt::black),
                            canvas);
            previewCoord.reset();
        }
    }
    frameThumbnail(thumb, k == selectedIndex);
}

int TForm30::peekfile(int k, const std::string& path) {
    if (k < 0 || k >= static_cast<int>(infos.size())) return peekCannotOpen;
    const RPeekResult& r = thumbnailCache.Peek(path);
    STVLInfo& e = infos[k];
    // The fields are filled in whatever the result code is; the caller looks at the code. The
    // points and segments are overwritten by the next file, so they have to be drawn before
    // another peek.
    e.creatorVersion = r.info.creatorVersion;
    e.description = r.info.description;
    e.cells = r.info.cells;
    e.grids = r.info.grids;
    e.minX = r.info.minX;
    e.minY = r.info.minY;
    e.maxX = r.info.maxX;
    e.maxY = r.info.maxY;
    previewPoints = r.points;
    previewSegments = r.segments;
    return r.code;
}

void TForm30::drawSegment(int i, int width, const QColor& colour, QPainter& canvas) {
    if (!previewCoord || i < 0 || i >= static_cast<int>(previewSegments.size())) return;
    const SPrevSegment& s = previewSegments[i];
    const auto n = static_cast<int64_t>(previewPoints.size());
    // The ends are positions in the point list as read from the file: with 10 points, 0 to 9 are
    // valid. A segment outside that range is left out and the others are still drawn.
    if (s.start < 0 || s.start >= n || s.end < 0 || s.end >= n) return;
    canvas.setPen(QPen(colour, width));
    canvas.setBrush(Qt::NoBrush);
    const SPrevPoint& a = previewPoints[s.start];
    const SPrevPoint& b = previewPoints[s.end];
    drawArcSegment(canvas, a.x, a.y, b.x, b.y, s.radius, s.hx, s.hy);
}

// Every segment, straight or not, in the one shape the editor's canvas and
// the condition pictures give it: an arc too short for its chord is its half
// circle. The stored handle is where the writer put the arc's midpoint; the
// shape's own midpoint is used, as everywhere else.
void TForm30::drawArcSegment(QPainter& canvas, double x1, double y1, double x2, double y2, double r,
                             double /*hx*/, double /*hy*/) {
    if (!previewCoord) return;
    auto at = [this](double x, double y) {
        return QPointF(pixel(previewCoord->calcPX(x)), pixel(previewCoord->calcPY(y)));
    };
    RSegmentPicture pic;
    const bool shaped = SegmentPicture(x1, y1, x2, y2, r, pic);
    bool finite = shaped;
    // One infinite or undefined coordinate is enough to give up the curve and draw the straight
    // line instead. When no shape was made at all, `finite` is false from the start, so the pieces
    // are not used below.
    for (const RBezier& piece : pic.pieces)
        for (int i = 0; i < 4; ++i)
            finite = finite && std::isfinite(piece.x[i]) && std::isfinite(piece.y[i]);
    if (!finite || pic.straight) {
        // Numbers too large for any shape still show where the segment runs.
        canvas.drawLine(at(x1, y1), at(x2, y2));
        return;
    }
    QPainterPath path;
    path.moveTo(at(pic.pieces.front().x[0], pic.pieces.front().y[0]));
    // A cubic piece starts where the path stands, so each piece adds its two control points and
    // its end; only the first piece's start is needed, in the moveTo above.
    for (const RBezier& piece : pic.pieces)
        path.cubicTo(at(piece.x[1], piece.y[1]), at(piece.x[2], piece.y[2]),
                     at(piece.x[3], piece.y[3]));
    canvas.drawPath(path);
}

void TForm30::frameThumbnail(TThumbnail* thumbnail, bool selected) {
    if (!thumbnail) return;
    {
        QPainter canvas(&thumbnail->picture);
        canvas.setPen(QPen(selected ? QColor(Qt::red) : QColor(Qt::gray), 1));
        canvas.setBrush(Qt::NoBrush);
        // The frame is part of the picture, and deselecting paints grey over the same pixels. A
        // one pixel pen draws one pixel beyond the given width and height, hence the minus 1 to
        // keep the right and lower edges inside.
        canvas.drawRect(0, 0, kThumbWidth - 1, kThumbHeight - 1);
    }
    thumbnail->update();
}

void TForm30::ThumbnailClick(TThumbnail* sender) {
    if (!sender || !sender->isEnabled()) return;
    const int k = sender->tag;
    if (k < 0 || k >= static_cast<int>(infos.size())) return;
    // The old frame is cleared before the new one is drawn. In the other order, a click on the
    // thumbnail already selected would leave it grey.
    if (selectedIndex >= 0) frameThumbnail(thumbnailOf(selectedIndex), false);
    selectedIndex = k;
    frameThumbnail(sender, true);
    const STVLInfo& e = infos[k];
    Label2->setText(qstr(e.name));
    Label4->setText(qstr(e.creatorVersion));
    // Whole milliseconds, rounded down: 1.2345 seconds become 1234.
    const QDateTime when =
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(e.date * 1000.0)));
    const QLocale locale = QLocale::system();
    Label6->setText(locale.toString(when.date(), QLocale::ShortFormat) + QStringLiteral(" ") +
                    locale.toString(when.time(), QLocale::LongFormat));
    QString description = qstr(e.description);
    description.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Label9->setText(description);
    Label8->setText(e.cells > 0 ? QStringLiteral("(%1 Cells, %2 Grids)").arg(e.cells).arg(e.grids)
                                : QString());
    Button1->setEnabled(true);
}

void TForm30::ThumbnailDblClick(TThumbnail* sender) {
    if (!sender || !sender->isEnabled()) return;
    // The first press of a double click has normally selected the thumbnail already; this covers
    // the case where it has not. Button1Click then works on the selection.
    if (selectedIndex != sender->tag) ThumbnailClick(sender);
    Button1Click();
}

void TForm30::ToolButton2Click() {
    WaitCursor wait;
    // The widgets are made anew in the new order and the selected one goes with them, so the
    // selection is reset as well. infos is kept: the folder itself is not read again.
    freeThumbnails();
    selectedIndex = -1;
    Button1->setEnabled(false);
    clearInformation();
    UpdatePreviewPanel();
}

void TForm30::SpeedButton1Click() {
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Select root folder"), Edit1->text());
    // An empty result means the chooser was cancelled. Otherwise the new text loads the tree
    // through Edit1Change.
    if (!folder.isEmpty()) Edit1->setText(folder);
}

void TForm30::Button1Click() {
    if (selectedIndex < 0 || selectedIndex >= static_cast<int>(infos.size()) ||
        !Button1->isEnabled())
        return;
    // The root folder is stored only when a file is opened, unlike the sort order, which FormClose
    // stores after Cancel too.
    settings_.treeRootFolder = Edit1->text().toStdString();
    dialogAccepted_ = 1;
    // Put together before close(), which runs FormClose and resets selectedIndex.
    const std::string path = infos[selectedIndex].folder + infos[selectedIndex].name;
    if (openSub_) openSub_(path);
    // Closing a dialog this way ends it as rejected, even after Open; the outcome is carried by
    // dialogAccepted_.
    close();
}

void TForm30::Button2Click() {
    close();
}

void TForm30::done(int result) {
    // Open, Cancel, Escape and the title bar's button all lead here, so the sort order is stored
    // on each of these ways.
    FormClose();
    QDialog::done(result);
}

void TForm30::FormClose() {
    if (closed_) return;
    closed_ = true;
    if (selectedIndex >= 0) {
        frameThumbnail(thumbnailOf(selectedIndex), false);
        clearInformation();
        selectedIndex = -1;
    }
    if (ToolButton2->isChecked())
        settings_.thumbnailSortType = 0;
    else if (ToolButton3->isChecked())
        settings_.thumbnailSortType = 1;
    else if (ToolButton4->isChecked())
        settings_.thumbnailSortType = 2;
    else if (ToolButton5->isChecked())
        settings_.thumbnailSortType = 3;
}

void TForm30::FlowPanel1CanResize() {
    int height = kThumbHeight;
    // The height reaches to the lowest thumbnail's bottom edge: seven thumbnails, three to a row,
    // end at 240 + 120 = 360. An empty panel keeps the height of one row.
    for (const TThumbnail* t : FlowPanel1->items)
        height = std::max(height, t->y() + kThumbHeight);
    FlowPanel1->resize(std::max(kThumbWidth, ScrollBox1->viewport()->width()), height);
}

void TForm30::arrangeThumbnails() {
    // The positions have to be set first, because the panel's height is worked out from them.
    FlowPanel1->Arrange(std::max(kThumbWidth, ScrollBox1->viewport()->width()));
    FlowPanel1CanResize();
}

void TForm30::freeThumbnails() {
    for (TThumbnail* t : thumbnails)
        delete t;
    // Both lists hold the same pointers. The widgets are deleted once, and both lists must be
    // empty before arrangeThumbnails goes through the panel's items.
    thumbnails.clear();
    FlowPanel1->items.clear();
    arrangeThumbnails();
}

void TForm30::clearInformation() {
    for (QLabel* l : {Label2, Label6, Label4, Label8, Label9})
        l->clear();
}
