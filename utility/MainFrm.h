#pragma once
// The utility's main window: the application title and the main form filling it. Closing it
// disconnects before anything is destroyed.

#include <QMainWindow>

namespace zep {

class CMainForm;

class CMainFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrm(CMainForm* form);
    CMainForm& Form() const { return *form_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CMainForm* form_;
};

} // namespace zep
