#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Orvik");
    QApplication::setApplicationName("Tarvo");
    QMainWindow window;
    window.setWindowTitle("Tarvo");
    window.resize(1024, 720);
    window.show();
    return app.exec();
}
