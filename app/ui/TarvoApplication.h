#pragma once
// The application object: an exception that leaves an event handler is
// shown through the prompt service instead of ending the program.
#include <QApplication>

class TTarvoApplication : public QApplication {
public:
    TTarvoApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an exception as the application's error report; an object that is
// not a standard exception is shown with an empty message.
void ShowException(const std::exception_ptr& error);
