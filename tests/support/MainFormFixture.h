#pragma once
// The utility's real main form in a program folder of its own (language files, device list), with a
// simulated console on a loopback port, for offscreen widget tests.

#include "protocol/schema/FieldCodec.h"
#include "protocol/schema/Schema.h"
#include "simulator/ConsoleService.h"
#include "simulator/SimulatedConsole.h"
#include "simulator/UdpConsoleServer.h"
#include "support/QtApp.h"
#include "support/TempFolder.h"
#include "transport/SerialConsoleLink.h"
#include "transport/UdpConsoleLink.h"
#include "utility/MainForm.h"
#include "utility/UtilityApp.h"
#include "utility/controls/RoomyButtonStyle.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zep::test {

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        UseRoomyButtonStyle(); // as the utility draws its windows
        namespace fs = std::filesystem;
        // The program folder: language files as installed, and room for a device list.
        const char* bin = std::getenv("ZEP_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        fs::copy(fs::path(bin) / "language", fs::path(folder.path()) / "language", fs::copy_options::recursive);
        qputenv("ZEP_DATA_ROOT", QByteArray::fromStdString(folder.File("data")));
        ASSERT_TRUE(app.InitEnvironment(QString::fromStdString(folder.File("zep"))));
        serial.events = &function;
        udp.events = &function;
        // Disconnect's pauses only need the goodbye to be on its way.
        function.SetSleeper([this](std::chrono::milliseconds) {
            [[maybe_unused]] const bool sent = QTest::qWaitFor([this] { return udp.QueuedBytes() == 0; }, 1000);
        });
    }

    void TearDown() override {
        form.reset();
        if (server) server->Stop();
    }

    void StartConsole() {
        console = std::make_unique<sim::SimulatedConsole>(config);
        service = std::make_unique<sim::ConsoleService>(*console, config.faults);
        service->SetLog([this](const std::string& line) {
            std::lock_guard guard(logLock);
            log.push_back(line);
        });
        server = std::make_unique<sim::UdpConsoleServer>(*service);
        std::string error;
        ASSERT_TRUE(server->Start(0, error)) << error;
    }

    std::string Address() const { return "127.0.0.1:" + std::to_string(server->Port()); }

    // Stores a setting's value (in zep-cli's text form) in the console's memory.
    void Seed(const std::string& name, const std::string& value) {
        const schema::FieldRef ref = schema::Find(name);
        ASSERT_TRUE(ref) << name;
        SettingsImage image{};
        const size_t at = schema::ImageOffset(ref);
        const std::vector<uint8_t> bytes = console->Memory().Read(ref.Address(), ref->Size());
        std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
        std::string error;
        ASSERT_TRUE(schema::Parse(image.data(), ref, value, error)) << name << ": " << error;
        console->Memory().Write(ref.Address(), image.data() + at, ref->Size());
    }

    void CreateForm() {
        form = std::make_unique<MainForm>(app, function, serial, udp);
        QObject::connect(form.get(), &MainForm::statusTextChanged,
                         [this](const QString& text, const QColor& colour) { statuses.push_back({text, colour}); });
    }

    QComboBox& Ports() { return *qobject_cast<QComboBox*>(form->control(1135)); }
    QPushButton& ConnectButton() { return *qobject_cast<QPushButton*>(form->control(1136)); }

    // Types into the port list and presses the button, as a user would.
    void TypeAndConnect(const QString& text) {
        Ports().setCurrentIndex(-1);
        Ports().lineEdit()->setText(text);
        QTest::mouseClick(&ConnectButton(), Qt::LeftButton);
    }

    bool ConnectToConsole() {
        TypeAndConnect(QString::fromStdString(Address()));
        return QTest::qWaitFor([this] { return form->Pages().isEnabled() && function.IsDeviceReady(); }, 20000);
    }

    // Frames the console received that start with these bytes ("FA 11 0B 01").
    std::vector<std::string> Received(const std::string& start) {
        std::lock_guard guard(logLock);
        std::vector<std::string> found;
        for (const std::string& line : log)
            if (line.rfind("rx   " + start, 0) == 0 || line.rfind("rx  " + start, 0) == 0) found.push_back(line);
        return found;
    }

    struct Status {
        QString text;
        QColor colour;
    };

    testing_support::TempFolder folder;
    UtilityApp app;
    ConsoleFunctions function;
    SerialConsoleLink serial;
    UdpConsoleLink udp;
    std::unique_ptr<MainForm> form;
    std::vector<Status> statuses;

    sim::ConsoleConfig config;
    std::unique_ptr<sim::SimulatedConsole> console;
    std::unique_ptr<sim::ConsoleService> service;
    std::unique_ptr<sim::UdpConsoleServer> server;
    std::mutex logLock;
    std::vector<std::string> log;
};

} // namespace zep::test
