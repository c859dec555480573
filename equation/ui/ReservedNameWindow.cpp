/*
 * Shows a floating list of names usable in equations and types the one double-clicked into a
 * target memo. Each time the window is opened, the list is rebuilt from context and the current
 * scalar count, so both context and target should be set beforehand. The text before the first
 * colon of an entry is the name that gets inserted, which ties ItemsFor to ListBox1DblClick.
 */
#include "equation/ui/ReservedNameWindow.h"

#include "equation/ui/ExtraMemo.h"

#include <QFont>
#include <QListWidget>
#include <QShowEvent>

TForm26* Form26 = nullptr;

TForm26::TForm26(QWidget* owner, std::function<int32_t()> scalarCount)
    : QDialog(owner), scalarCount_(std::move(scalarCount)) {
    setWindowTitle(QStringLiteral("variable name"));
    // setWindowFlags replaces the whole set, so the title bar and close button must be named again
    // beside the tool and stay-on-top flags.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setModal(false);
    QFont face(QStringLiteral("Tahoma"));
    face.setPixelSize(11);
    setFont(face);
    resize(251, 293);

    ListBox1 = new QListWidget(this);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setGeometry(rect());
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TForm26::ListBox1DblClick);
}

TForm26::~TForm26() = default;

void TForm26::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for instance on restoring a minimised
    // window; then neither position nor list is touched.
    if (event->spontaneous()) return;
    if (QWidget* owner = parentWidget()) {
        const QRect frame = owner->frameGeometry();
        // At the initial size of 251 by 293 the corner lies 125 left of and 146 above the owner's
        // centre.
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
    FormShow();
}

void TForm26::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The list is in no layout, so it has to be resized by hand.
    ListBox1->setGeometry(rect());
}

// Context 0 to 9 adds DivGradRho, 10 adds omega and area, and 11 upwards adds omega and the face
// entries; a negative context gets none of these. Keep new entries in the form "name :
// description".
QStringList TForm26::ItemsFor(int32_t context, bool withScalars) {
    QStringList items = {
        "time : time",
        "x : coordinates (X-axis)",
        "y : coordinates (Y-axis)",
        "u : velocity (X-axis)",
        "v : velocity (Y-axis)",
        "p : pressure",
        "rho : density",
        "mu : vicousity",
        "epsilon : porosity",
        "force{1} : volume force (X-axis)",
        "force{2} : volume force (Y-axis)",
        "S : volume source",
        "T : temperature",
        "lambda : thermal conductivity",
        "Cp : specific heat",
        "H : enthalpy",
        "q : heat source",
    };
    if (withScalars)
        items << "phi{1} : user defined scalar"
              << "cphi{1} : diffusion coefficient of phi"
              << "Sphi{1} : source of phi"
              << "dphidx{1} : dphi/dx"
              << "dphidy{1} : dphi/dy";
    items << "region : region number"
          << "dudx : du/dx"
          << "dudy : du/dy"
          << "dvdx : dv/dx"
          << "dvdy : dv/dy"
          << "dpdx : dp/dx"
          << "dpdy : dp/dy";
    // Only the solver binds DivGradRho; only result hosts bind the rest.
    if (context >= 0 && context <= 9) items << "DivGradRho : div(grad(rho))";
    if (context > 9) {
        items << "omega : vorticity";
        if (context == 10)
            items << "area : element area";
        else
            items << "flux : volume flux"
                  << "dface : face length"
                  << "distance : distance from segment origin"
                  << "xnorm : normal vector (X-axis)"
                  << "ynorm : normal vector (Y-axis)";
    }
    return items;
}

void TForm26::FormShow() {
    ListBox1->clear();
    // An empty callback counts as no scalars, which leaves out the phi entries.
    const int32_t scalars = scalarCount_ ? scalarCount_() : 0;
    ListBox1->addItems(ItemsFor(context, scalars > 0));
}

void TForm26::ListBox1DblClick() {
    const QList<QListWidgetItem*> chosen = ListBox1->selectedItems();
    if (chosen.isEmpty()) return;
    const QString text = chosen.front()->text();
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // "force{1} : volume force (X-axis)" becomes "force{1}": the cut leaves a blank at the end
    // that trimmed removes. pickedName is set even without a target.
    pickedName = (colon < 0 ? text : text.left(colon)).trimmed().toStdString();
    if (target) target->EMType(pickedName);
}
