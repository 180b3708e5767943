#pragma once
// The main form in the utility's real main window, with the machine's serial ports as the test
// says, for offscreen widget tests of the window with and without a simulated console.

#include "support/MainFormFixture.h"

#include "transport/PortList.h"
#include "utility/MainWindow.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace zep::test {

class MainWindowTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        UsePorts({});
    }
    void TearDown() override {
        [[maybe_unused]] MainForm* held = form.release(); // the frame owns the form
        frame.reset();
        MainFormTest::TearDown();
        SetPortSource({});
        SetPortMap("");
    }

    void CreateFrame() {
        CreateForm();
        frame = std::make_unique<MainWindow>(app, form.get());
    }

    // The machine's serial ports as the test says.
    void UsePorts(std::vector<SerialPortEntry> ports) {
        SetPortSource([ports](std::vector<SerialPortEntry>& list) {
            list = ports;
            return static_cast<int>(ports.size());
        });
    }

    QStringList PortEntries() {
        QStringList entries;
        for (int i = 0; i < Ports().count(); ++i)
            entries << Ports().itemText(i);
        return entries;
    }

    std::unique_ptr<MainWindow> frame;
};

} // namespace zep::test
